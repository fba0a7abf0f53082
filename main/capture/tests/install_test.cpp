// The capture layer's start-up steps and installations.
#include <gtest/gtest.h>

#include <filesystem>

#include "capture/install.h"
#include "capture/istdll_manager.h"
#include "capture/ixdll_manager.h"
#include "capture/retake_reasons.h"
#include "capture_test_support.h"
#include "configuration/ixdll_switches.h"
#include "shell/startup_steps.h"
#include "capture/capture_session.h"

// Installs the capture layer, runs its three start-up steps against a folder with one plug-in of
// each kind, and checks the managers, the retake reasons file and the switches that result.
// InstallCapture has to come before the steps, and the switches work on the plug-in list that the
// first step fills. All of this lives in process-wide objects, so the test ends by taking it down
// again.
TEST(CaptureInstall, TheStartupStepsLoadThePlugInsAndSeedTheRetakeReasons)
{
    qm::test::CaptureRoot root;
    root.Install("SensorA");
    root.Install("StorageA");
    qm::capture::InstallCapture();
    EXPECT_NE(OSPGetCaptureSessionServices(), nullptr);
    ASSERT_TRUE(qm::shell::RunStartupStepAction(qm::shell::kCaptureExtensionsStep));
    ASSERT_TRUE(qm::shell::RunStartupStepAction(qm::shell::kStorageExtensionsStep));
    ASSERT_TRUE(qm::shell::RunStartupStepAction(qm::shell::kRetakeReasonsStep));
    EXPECT_NE(qm::capture::GetIXDLLManager().FindByFileName("SensorA.IXDLL"), nullptr);
    EXPECT_EQ(qm::capture::GetISTDLLManager().GetCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(qm::capture::CRetakeReasons::GetFileName().GetString()));
    // The configuration switches the plug-in through the installed list.
    EXPECT_TRUE(GetCaptureSwitches().Set("sensora.ixdll", FALSE));
    // Set answers whether the name is installed: "sensora.ixdll" finds SensorA.IXDLL whatever its
    // case, an unlisted name gives FALSE.
    EXPECT_FALSE(GetCaptureSwitches().Set("Unknown.IXDLL", FALSE));
    EXPECT_TRUE(qm::capture::GetIXDLLManager().GetOnOffList().IsDisabled("SensorA.IXDLL"));
    EXPECT_TRUE(GetCaptureSwitches().Save());
    qm::shell::ClearStartupStepActions();
    InstallCaptureSwitches(nullptr);
    OSPSetCaptureSessionServices(nullptr);
    qm::capture::GetIXDLLManager().UnloadAll();
    qm::capture::GetISTDLLManager().UnloadAll();
}
