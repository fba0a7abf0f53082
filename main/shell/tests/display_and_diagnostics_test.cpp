// DISPLAY, UIDDIAGNOSTICS and FORWARDNOW over a real image database: the
// images shown come from the local database through an installed
// retrieval; the diagnostics write one line per listed UID.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "dicom_adapters/dicom_values.h"
#include "import_export_interface/image_retrieval.h"
#include "platform/ole_date_time.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "recording_main_dialog.h"
#include "shell/application_command_line.h"
#include "testsupport/isolated_folders.h"
#include "utility/date_time_text.h"

namespace {

namespace fs = std::filesystem;

// Fetches from the local image database, as the import and export library will.
class LocalRetrieval : public IImageRetrieval {
public:
    // Refuses, as do the other sources here except the local database. An image that reaches the
    // dialog in these tests can therefore only have come through RetrieveFromLocalDatabase.
    BOOL RetrieveFromDICOMServer(const char*, const char*, const char*, const char*, CKoDicomImageWrapperList&,
                                 const CKoDicomServerEntry&, BOOL, BOOL, BOOL, BOOL) override
    {
        return FALSE;
    }
    BOOL RetrieveThroughProxyServer(const char*, const char*, const char*, CKoDicomImageWrapperList&,
                                    const CKoDicomServerEntry&, BOOL) override
    {
        return FALSE;
    }
    BOOL RetrieveFromLocalDatabase(const char* study, const char* series, const char* sop,
                                   CKoDicomImageWrapperList& images, BOOL) override
    {
        // RetrieveStudy's result is compared with zero, so a search that finds no image is
        // reported as a failure, and DISPLAY then shows nothing.
        return theImageDatabase.RetrieveStudy(study, series, sop, &images, FALSE) > 0;
    }
    BOOL RetrieveFromAdditionalDatabases(const char*, const char*, const char*, const char*,
                                         CKoDicomImageWrapperList&, BOOL) override
    {
        return FALSE;
    }
    BOOL ListImageFilesFromLocalDatabase(const char*, const char*, const char*, CStringArray&) override
    {
        return FALSE;
    }
    BOOL ListImageFilesFromAdditionalDatabase(const char*, const char*, const char*, const char*,
                                              CStringArray&) override
    {
        return FALSE;
    }
};

class DisplayAndDiagnostics : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_databaseEngines = 1;
        theConfiguration.m_requireLogin = 0;
        // A fatal failure in SetUp keeps gtest from running the test body, so no test works on a
        // database that isn't mounted.
        ASSERT_TRUE(theImageDatabase.Mount(folder.path().c_str()));
        for (const char* sop : {"1.7.1", "1.7.2"}) {
            // A new dataset for each image, so nothing carries over from the one before. The two
            // differ in the image UID alone.
            Ko::Dicom::Dataset dataset;
            SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
            SetDicomString(dataset, 0x0020000D, "1.7", TRUE);
            SetDicomString(dataset, 0x0020000E, "1.7.0", TRUE);
            SetDicomString(dataset, 0x00080018, sop, TRUE);
            SetDicomString(dataset, 0x00100010, "DOE^JANE", TRUE);
            SetDicomString(dataset, 0x00100020, "J-1", TRUE);
            SetDicomString(dataset, 0x00080020, "20240305", TRUE);
            ASSERT_TRUE(theImageDatabase.AddImage(dataset)) << sop;
        }
        // Caption and text are joined into one string so that a test can compare a whole box at
        // once. IDOK lets the command go on without a user.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        // A test installs a retrieval that is local to its body and already destroyed by now, so
        // the pointer must be dropped here.
        InstallImageRetrieval(nullptr);
        // Closed before the fixture's folder object, which holds the database files, is destroyed.
        theImageDatabase.GetLocalImages().Close();
        // The configuration is shared by the tests of the process, so the value SetUp changed
        // doesn't stay for the next one.
        theConfiguration.m_databaseAccessScheme = 1;
    }
    qm::test::TempFolder folder{"qm-display-db"};
    // Apart from the database folder, so that lists and results never lie among its files.
    qm::test::TempFolder scratch{"qm-display"};
    qm::test::RecordingMainDialog dialog;
    CApplicationCommandLine commandLine;
    std::vector<std::string> boxes;
};

// Walks DISPLAY from no retrieval through one image and a whole study to requests that match
// nothing. Dispatch returns TRUE in each case, so the difference lies in the dialog's recorded
// calls.
TEST_F(DisplayAndDiagnostics, DisplayShowsTheLocalImagesOfAStudy)
{
    // Nothing installed fetches nothing: nothing is shown.
    EXPECT_TRUE(commandLine.Dispatch("DISPLAY", "1.7"));
    EXPECT_TRUE(dialog.calls.empty());

    LocalRetrieval retrieval;
    InstallImageRetrieval(&retrieval);
    // The command's letter case and the blanks around the parts don't matter. The parts are study,
    // series and image, and naming the image narrows the two stored ones down to one.
    EXPECT_TRUE(commandLine.Dispatch("display", " 1.7 :: 1.7.0 :: 1.7.2 "));
    // The order counts: old temporary images go before the new ones are taken, and the page is
    // shown last.
    EXPECT_EQ(dialog.calls,
              (std::vector<std::string>{"DeleteTemporaryImages", "TakeImages 1", "ShowPage 156 viewing"}));
    ASSERT_EQ(dialog.current.GetCount(), 1);
    dialog.calls.clear();
    EXPECT_TRUE(commandLine.Dispatch("DISPLAY", "1.7"));
    EXPECT_EQ(dialog.calls.size(), 3u);
    // clear() empties the list of calls but not the images the recording dialog holds, so the
    // study's two images join the one from before: 1 + 2 = 3.
    EXPECT_EQ(dialog.current.GetCount(), 3);
    dialog.calls.clear();
    EXPECT_TRUE(commandLine.Dispatch("DISPLAY", "::1.7.0::1.7.1"));  // no study: nothing
    EXPECT_TRUE(commandLine.Dispatch("DISPLAY", "9.9"));             // no image: nothing
    EXPECT_TRUE(dialog.calls.empty());
}

// The argument holds the database folder, the UID list and the result file, separated by
// semicolons with blanks allowed around them.
TEST_F(DisplayAndDiagnostics, UidDiagnosticsWritesALinePerUid)
{
    const fs::path list = scratch / "uids.txt", results = scratch / "results.txt";
    // The UID is what stands before the colon: "1.7.2:extra" gives 1.7.2. A line without a colon
    // gives an empty UID but still gets its row, which is why the second expected row starts with
    // a tab.
    std::ofstream(list) << "1.7.2:extra\nno colon here\n9.9.9:\n";
    EXPECT_TRUE(commandLine.Dispatch("UIDDIAGNOSTICS",
                                     (folder.path().string() + " ; " + list.string() + " ; " + results.string()).c_str()));
    std::ifstream in(results);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Formatted with the program's own function, so the expected text follows the same date format
    // as the result and the test doesn't depend on a fixed spelling.
    const std::string date = OSPFormatDate(3328, COleDateTime(2024, 3, 5, 0, 0, 0)).GetString();
    EXPECT_EQ(text, "1.7.2\tDOE^JANE (J-1)\t" + date + "\n\t<Not Found> (<Not Found>)\t<Not Found>\n"
                    "9.9.9\t<Not Found> (<Not Found>)\t<Not Found>\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "UID Diagnostics: Results successfully written to '" + results.string() + "'");

    boxes.clear();
    EXPECT_TRUE(commandLine.Dispatch("UIDDIAGNOSTICS", (folder.path().string() + ";" + (scratch / "none").string() +
                                                        ";" + results.string()).c_str()));
    // Comparing the whole vector also proves that no success message follows the failure.
    EXPECT_EQ(boxes, (std::vector<std::string>{"UID Diagnostics: Could not open the UID list '" +
                                               (scratch / "none").string() + "'"}));
}

// Two separate reasons to refuse, one after the other: first the audit trail is demanded while the
// database is open, then the demand is lifted and the database is closed.
TEST_F(DisplayAndDiagnostics, ForwardNowRefusedWithoutTheDemandedAuditTrail)
{
    theConfiguration.m_enableAuditTrails = 1;
    theConfiguration.m_requireAuditTrailConnection = 1;
    EXPECT_FALSE(commandLine.Dispatch("FORWARDNOW", ""));
    theConfiguration.m_enableAuditTrails = 0;
    theImageDatabase.GetLocalImages().Close();
    EXPECT_FALSE(commandLine.Dispatch("forwardnow", ""));
}

}  // namespace
