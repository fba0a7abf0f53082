// Barcode plug-ins built by the tests (tests/plugins/barcode_plugin.cpp):
// the first plug-in found that recognises a text decodes it, the record it
// fills starts as 1328 and zeros, and the databases' interface answers
// through the installed manager.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "capture/bcdll_manager.h"
#include "capture/install.h"
#include "capture_test_support.h"
#include "databases/bcdll_manager.h"
#include "shell/startup_steps.h"

extern char** environ;

namespace {

using qm::capture::CBCDLLManager;
using qm::capture::CBCDLLObject;

class BarcodeExtensions : public ::testing::Test {
protected:
    qm::test::CaptureRoot root;
    CBCDLLManager manager;
};

TEST_F(BarcodeExtensions, TheFirstPlugInFoundDecodesIntoAZeroedRecord)
{
    root.Install("BarcodeA");
    root.Install("BarcodeB");
    root.Install("BarcodeC");
    manager.LoadExtensions();
    ASSERT_EQ(manager.GetCount(), 3);
    // The first of the two that read "ID:" in the order found.
    int first = -1;
    for (int i = 0; i < manager.GetCount() && first < 0; ++i)
        if (manager.GetAt(i)->GetDescription() != "Reader C")
            first = i;
    const std::string decoder = manager.GetAt(first)->GetDescription().GetString();

    struct Case {
        const char* text;
        const char* description;  // of the scanner found, "" for none
    };
    const Case cases[] = {{"ID:123/456/DOE/JANE", decoder.c_str()}, {"CARD99", "Reader C"}, {"typed text", ""}, {"", ""}};
    for (const Case& c : cases) {
        CBCDLLObject* scanner = manager.FindScannerForData(c.text);
        EXPECT_EQ(scanner ? std::string(scanner->GetDescription().GetString()) : std::string(), c.description)
            << c.text;
    }
    CBCDLLObject* scanner = manager.FindScannerForData("ID:123/456/DOE/JANE");
    ASSERT_NE(scanner, nullptr);
    BCDLLScannedData record;
    std::memset(&record, 0x5A, sizeof(record));
    ASSERT_EQ(scanner->GetData("ID:123/456/DOE/JANE", record), 1);
    EXPECT_NE(root.ReadLog().find(decoder + " record 1328 clean"), std::string::npos) << root.ReadLog();
    EXPECT_EQ(std::string(record.primaryId), "123");
    EXPECT_EQ(std::string(record.otherId), "456");
    EXPECT_EQ(std::string(record.lastName), "DOE");
    EXPECT_EQ(std::string(record.firstName), "JANE");
    EXPECT_EQ(record.birthDate, 30000.0);
    EXPECT_EQ(std::string(record.sex), "F");
    for (char c : record.reserved)
        EXPECT_EQ(c, 0);

    // Through the databases' interface.
    tagBCScannedPerson person;
    EXPECT_TRUE(manager.FindScannerForData("ID:9/8/ROE/RICHARD", person));
    EXPECT_EQ(person.primaryId, "9");
    EXPECT_EQ(person.otherId, "8");
    EXPECT_EQ(person.lastName, "ROE");
    EXPECT_EQ(person.firstName, "RICHARD");
    EXPECT_FALSE(manager.FindScannerForData("plain", person));
}

TEST_F(BarcodeExtensions, ARefusedDecodeLeavesTheTypedTextAndRoomsAreRespected)
{
    root.Install("BarcodeC");
    manager.LoadExtensions();
    tagBCScannedPerson person;
    person.primaryId = "typed";
    setenv("CAPTURE_TEST_STATUS", "0", 1);
    EXPECT_FALSE(manager.FindScannerForData("CARD1/2/X/Y", person));
    EXPECT_EQ(person.primaryId, "typed");
    unsetenv("CAPTURE_TEST_STATUS");
    // A family name that fills its room without a terminator is read to the
    // room's end, not into the next field.
    setenv("CAPTURE_TEST_FILL", "1", 1);
    EXPECT_TRUE(manager.FindScannerForData("CARD1/2/X/Y", person));
    EXPECT_EQ(person.lastName, CString(std::string(256, 'L').c_str()));
}

TEST_F(BarcodeExtensions, AMissingFileRecognisesNothingAndIsReportedOnce)
{
    const auto file = root.Install("BarcodeA");
    manager.LoadExtensions();
    std::filesystem::remove(file);
    EXPECT_EQ(manager.FindScannerForData("ID:1/2/3/4"), nullptr);
    EXPECT_EQ(manager.FindScannerForData("ID:1/2/3/4"), nullptr);
    BCDLLScannedData record;
    std::memset(&record, 0x5A, sizeof(record));
    EXPECT_EQ(manager.GetAt(0)->GetData("ID:1", record), 0);
    EXPECT_EQ(static_cast<unsigned char>(record.otherId[0]), 0x5A) << "untouched";
    EXPECT_EQ(manager.GetAt(0)->GetDescription(), "");
    EXPECT_EQ(root.BoxesWithCaption("Mount BCDLL File Error"), 1);
}

TEST_F(BarcodeExtensions, StartUpInstallsTheManagerForTheDatabases)
{
    root.Install("BarcodeC");
    qm::capture::InstallCapture();
    EXPECT_EQ(KRMGetBCDLLManager(), &qm::capture::GetBCDLLManager());
    ASSERT_TRUE(qm::shell::RunStartupStepAction(qm::shell::kBarcodeExtensionsStep));
    tagBCScannedPerson person;
    EXPECT_TRUE(KRMGetBCDLLManager()->FindScannerForData("CARD5/6/LEE/AMY", person));
    EXPECT_EQ(person.lastName, "LEE");
    for (int step : {qm::shell::kPatientListExtensionsStep, qm::shell::kWorklistExtensionsStep,
                     qm::shell::kWorklistServersStep})
        EXPECT_TRUE(qm::shell::HasStartupStepAction(step)) << step;
    qm::capture::GetBCDLLManager().UnloadAll();
    KRMInstallBCDLLManager(nullptr);
    qm::shell::ClearStartupStepActions();
}

// A process that loaded two barcode plug-ins (the first is kept by the
// loader for good: it holds a unique symbol the later ones bind to, the
// vendor SDK among them) and the vendor filter with its SDK ends with
// status 0: the filter's static objects, destroyed by the exit handlers,
// must not close the SDK, which would unmap the filter under them.
TEST(PlugInsAtExit, AProcessThatLoadedBarcodeAndFilterPlugInsExitsCleanly)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    struct Case {
        const char* tests;
    };
    const Case cases[] = {
        {"--gtest_filter=BarcodeExtensions.TheFirstPlugInFoundDecodesIntoAZeroedRecord:"
         "OutsidePlugins.VendorFilterAppliesWithTheSdkInItsFolder"},
        {"--gtest_filter=BarcodeExtensions.ARefusedDecodeLeavesTheTypedTextAndRoomsAreRespected:"
         "BarcodeExtensions.StartUpInstallsTheManagerForTheDatabases:OutsidePlugins.*"},
    };
    for (const Case& c : cases) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(c.tests), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << c.tests << " ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << c.tests;
    }
}

}  // namespace
