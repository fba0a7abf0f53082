// The start-up steps of the capture scripts and the progressions fill the
// program's collection and manager from the program folder.
#include <gtest/gtest.h>

#include "capture/capture_scripts.h"
#include "capture/install.h"
#include "capture/progression_manager.h"
#include "capture_test_support.h"
#include "script_test_support.h"
#include "shell/startup_steps.h"
#include "configuration/ixdll_switches.h"
#include "capture/capture_session.h"

TEST(CaptureScriptStartup, TheStepsReadTheScriptsAndTheProgressions)
{
    qm::test::CaptureRoot root;
    // Both fixtures have to be in the program folder before the steps run, because the steps read
    // them from there.
    qm::test::WriteCaptureScriptsCase(root.Bin() / "CaptureScripts.DAT", "unsorted");
    const auto written = qm::test::RunCommand({"python3", std::string(QM_SOURCE_DIR) +
                                                              "/controls/tests/data/write_progressions.py",
                                               "--named", root.Bin().string(), "FMX_18.Progression=Full mouth"});
    ASSERT_EQ(written.exitCode, 0) << written.output;
    qm::capture::InstallCapture();
    ASSERT_TRUE(qm::shell::RunStartupStepAction(qm::shell::kCaptureScriptsStep));
    ASSERT_TRUE(qm::shell::RunStartupStepAction(qm::shell::kProgressionManagerStep));
    // Taken by reference: this is the program's own collection, which the step has filled and
    // which the end of the test empties.
    auto& scripts = qm::capture::GetCaptureScripts();
    ASSERT_EQ(scripts.GetCount(), 3);
    // The file holds b, A, c, so "A exam" in front shows that the step leaves the scripts sorted.
    EXPECT_STREQ(scripts.GetAt(0)->m_name, "A exam");
    auto& progressions = qm::capture::GetProgressionManager();
    ASSERT_EQ(progressions.GetCount(), 1);
    // The lookup uses the file name, while "Full mouth" is the name the writer was told to give
    // that progression.
    EXPECT_STREQ(progressions.FindByFileName("FMX_18.Progression")->name, "Full mouth");
    // The step actions, switches, session services and both collections outlive this test, so they
    // are cleared for whatever runs next in the same process.
    qm::shell::ClearStartupStepActions();
    InstallCaptureSwitches(nullptr);
    OSPSetCaptureSessionServices(nullptr);
    scripts.RemoveAll();
    progressions.RemoveAll();
}
