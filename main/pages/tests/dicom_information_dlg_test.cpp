// The DICOM information dialog over files written by pydicom and by DCMTK's
// dump2dcm: every row's tag and VR against dcmdump's listing (through a
// python3 check), the sequence item rows, the remembered hide-empty box by a
// real click, the title suffix, an empty dataset; the print image's series UID.
#include "pages/dicom_information_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/uid_generation.h"
#include "page_test_files.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "utility/last_error.h"
#include "viewing_test_support.h"

namespace {

// The script has two modes, picked by its first argument: "make" writes the test files into a
// folder, and "dump" prints the element list of one file for comparison with the tree.
std::string Script() { return std::string(QM_TEST_DATA_DIR) + "/dicom_information_files.py"; }

// Each command answers by its exit code alone. The shell line joins both lookups with &&, so one
// missing tool is enough to make the result false.
bool HavePeers()
{
    return qm::test::RunCommand({qm::test::SystemPython(), "-c", "import pydicom"}).exitCode == 0 &&
           qm::test::RunCommand({"sh", "-c", "command -v dcmdump && command -v dump2dcm"}).exitCode == 0;
}

// The hide-empty setting lives in the process-wide configuration, so this fixture puts it into a
// known state before each test and gives the earlier value back afterwards.
class DicomInformation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before a test creates a dialog. The old setting must
        // be read before SetHide(0) overwrites it, or TearDown would restore the zero.
        qm::platform::ui::EnsureApplication();
        saved = theConfiguration.m_hideEmptyDicomElements;
        SetHide(0);
    }
    void TearDown() override { SetHide(saved); }

    static void SetHide(int32_t hide)
    {
        theConfiguration.Change([hide](CProgramConfigurationFields& f) { f.m_hideEmptyDicomElements = hide; });
    }
    // The script's output is reported here and the result returned, so a caller can stop with
    // ASSERT_TRUE instead of going on with missing files.
    bool MakeFiles()
    {
        const auto result = qm::test::RunCommand({qm::test::SystemPython(), Script(), "make", folder.path().string()});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.exitCode == 0;
    }
    Ko::Dicom::Dataset Load(const char* name)
    {
        // The path is kept in a named string because c_str() points into it; the pointer has to
        // stay valid while the dataset is built.
        const std::string path = (folder.path() / name).string();
        return Ko::Dicom::Dataset(Ko::Path(path.c_str()));
    }
    // The rows as the python check prints dcmdump's elements.
    static std::vector<std::string> Rows(COCTRLPTreeViewCtrl& tree)
    {
        std::vector<std::string> rows;
        // The lambda is held in a std::function so that it can call itself by name. Each node is
        // written before its children, which keeps the rows in the top-to-bottom order of the
        // listing.
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM node, int depth) {
            for (HTREEITEM child = tree.GetChildItem(node); child; child = tree.GetNextSiblingItem(child)) {
                const std::string name = tree.GetItemText(child, 0).GetString();
                std::string row = std::to_string(depth) + " ";
                // The prefix "Sequence Item #" is 15 characters long, so the number starts at
                // index 15 and runs to the next blank. "Sequence Item #2 (3 Elements)" has that
                // blank at 16 and gives "item 2", with the element count left out.
                if (name.rfind("Sequence Item #", 0) == 0)
                    row += "item " + name.substr(15, name.find(' ', 15) - 15);
                else
                    // The VR column reads "PN - Person Name".
                    row += std::string(tree.GetItemText(child, 2).GetString()) + " " +
                           std::string(tree.GetItemText(child, 4).GetString()).substr(0, 2);
                rows.push_back(row);
                walk(child, depth + 1);
            }
        };
        // Top-level rows get depth 0 and each level below adds one, so a patient name at the top
        // reads "0 0010:0010 PN".
        walk(TVI_ROOT, 0);
        return rows;
    }
    // A failed run is recorded but whatever was printed is still returned; the caller's check on
    // the number of lines stops a test that got too little.
    std::vector<std::string> Dump(const char* name)
    {
        const auto result =
            qm::test::RunCommand({qm::test::SystemPython(), Script(), "dump", (folder.path() / name).string()});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::vector<std::string> lines;
        std::istringstream in(result.output);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }
    // Unlike Rows, this keeps the full first-column text and no depth, which is what the checks on
    // the item captions need.
    static std::vector<std::string> Names(COCTRLPTreeViewCtrl& tree)
    {
        std::vector<std::string> names;
        for (HTREEITEM node = tree.GetChildItem(TVI_ROOT); node; node = tree.GetFollowingItem(node))
            names.push_back(tree.GetItemText(node, 0).GetString());
        return names;
    }
    // The whole string must match, depth included: "0 0008:0050 SH" is not found if that element
    // occurs only inside a sequence item.
    static bool Has(const std::vector<std::string>& rows, const std::string& row)
    {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    }

    qm::test::TempFolder folder{"qm-dicom-info"};
    int32_t saved = 0;
};

TEST_F(DicomInformation, RowsCarryTheTagsAndVrsDcmdumpLists)
{
    QM_REQUIRE_PEER(HavePeers(), "pydicom, dcmdump and dump2dcm");
    ASSERT_TRUE(MakeFiles());
    for (const char* name : {"pydicom.dcm", "dcmtk.dcm"}) {
        CDICOMInformationDlg dialog;
        dialog.dataset = Load(name);
        // A file that did not load ends the test here, not later as a puzzling difference between
        // two lists.
        ASSERT_FALSE(!dialog.dataset) << name;
        ASSERT_TRUE(dialog.Create(CDICOMInformationDlg::IDD, nullptr)) << name;
        EXPECT_EQ(dialog.GetHideEmptyBox().GetCheck(), BST_UNCHECKED);
        const std::vector<std::string> dump = Dump(name);
        // Without this floor, an empty listing and an empty tree would compare equal and the test
        // would pass with nothing checked.
        ASSERT_GT(dump.size(), 10u) << name;
        // Comparing the vectors checks order, nesting depth and number of rows as well as each tag
        // and VR.
        EXPECT_EQ(Rows(dialog.GetTree()), dump) << name;
        dialog.DestroyWindow();
    }
}

TEST_F(DicomInformation, SequenceItemsAreNumberedWithTheirElementCounts)
{
    QM_REQUIRE_PEER(HavePeers(), "pydicom, dcmdump and dump2dcm");
    ASSERT_TRUE(MakeFiles());
    CDICOMInformationDlg dialog;
    dialog.dataset = Load("pydicom.dcm");
    ASSERT_TRUE(dialog.Create(CDICOMInformationDlg::IDD, nullptr));
    const std::vector<std::string> names = Names(dialog.GetTree());
    EXPECT_TRUE(Has(names, "Sequence Item #1 (2 Elements)"));
    EXPECT_TRUE(Has(names, "Sequence Item #2 (3 Elements)"));
    EXPECT_TRUE(Has(names, "Sequence Item #3 (2 Elements)"));
    EXPECT_FALSE(Has(names, "Sequence Item #4 (2 Elements)"));
    CString summary;
    dialog.GetSummary().GetWindowText(summary);
    // Find gives the position of the match, or -1 for none. Zero here means the summary begins
    // with "Name: ", while the two checks below accept any position.
    EXPECT_TRUE(summary.Find("Name: ") == 0) << summary.GetString();
    EXPECT_GE(summary.Find("ID: INF-1"), 0) << summary.GetString();
    EXPECT_GE(summary.Find("Modality: IO"), 0) << summary.GetString();
    dialog.DestroyWindow();
}

TEST_F(DicomInformation, TheHideEmptyChoiceByClickSurvivesReopening)
{
    QM_REQUIRE_PEER(HavePeers(), "pydicom, dcmdump and dump2dcm");
    ASSERT_TRUE(MakeFiles());
    // This element is in the file without a value, so its row comes and goes with the box and
    // serves as the probe for the filter.
    const std::string accession = "0 0008:0050 SH";
    {
        CDICOMInformationDlg dialog;
        dialog.dataset = Load("pydicom.dcm");
        ASSERT_TRUE(dialog.Create(CDICOMInformationDlg::IDD, nullptr));
        EXPECT_TRUE(Has(Rows(dialog.GetTree()), accession));
        // The click goes through the control itself, so the box, the stored setting and the tree
        // must all change as a result of it; nothing is set directly.
        qm::test::Click(dialog.GetHideEmptyBox(), CPoint(6, 8));
        EXPECT_EQ(dialog.GetHideEmptyBox().GetCheck(), BST_CHECKED);
        EXPECT_EQ(theConfiguration.m_hideEmptyDicomElements, 1);
        EXPECT_FALSE(Has(Rows(dialog.GetTree()), accession));
        // An element with a value must remain, which rules out that the tree was merely emptied.
        EXPECT_TRUE(Has(Rows(dialog.GetTree()), "0 0010:0010 PN"));
        dialog.DestroyWindow();
    }
    // A second dialog object shares nothing with the first but the configuration, so a checked box
    // here shows that the choice was read back from there.
    CDICOMInformationDlg again;
    again.dataset = Load("pydicom.dcm");
    ASSERT_TRUE(again.Create(CDICOMInformationDlg::IDD, nullptr));
    EXPECT_EQ(again.GetHideEmptyBox().GetCheck(), BST_CHECKED);
    EXPECT_FALSE(Has(Rows(again.GetTree()), accession));
    qm::test::Click(again.GetHideEmptyBox(), CPoint(6, 8));
    EXPECT_EQ(theConfiguration.m_hideEmptyDicomElements, 0);
    EXPECT_TRUE(Has(Rows(again.GetTree()), accession));
    // The picture is written only when the variable names a folder; an ordinary run skips it.
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&again, std::string(docs) + "/dicom-information.png"));
    }
    again.DestroyWindow();
}

TEST_F(DicomInformation, TheTitleSuffixFollowsACaptionAndADash)
{
    // An empty suffix must leave the bare caption, without a trailing dash.
    const struct {
        const char* suffix;
        const char* title;
    } cases[] = {{"", "DICOM Information"}, {"Image 3", "DICOM Information - Image 3"}};
    for (const auto& c : cases) {
        CDICOMInformationDlg dialog;
        dialog.dataset = Ko::Dicom::Dataset();
        // One element is enough for the dialog to accept the dataset, so this test needs neither
        // files nor outside tools.
        SetDicomStringList(dialog.dataset, 0x00100010, "TITLE^CASE", TRUE, "\\");
        dialog.titleSuffix = c.suffix;
        ASSERT_TRUE(dialog.Create(CDICOMInformationDlg::IDD, nullptr));
        CString title;
        dialog.GetWindowText(title);
        EXPECT_EQ(title, c.title);
        dialog.DestroyWindow();
    }
}

TEST_F(DicomInformation, AnEmptyDatasetEndsCancelledWithTheReason)
{
    // The last error is a global text. Emptying it first makes sure that the message compared
    // below comes from this run.
    OSPLastError.Empty();
    CDICOMInformationDlg dialog;
    // The dataset is left as constructed. Nothing is scheduled to close the dialog, so DoModal has
    // to return by itself.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(OSPLastError, "An invalid dataset was specified.");
}

TEST_F(DicomInformation, OkEndsTheDialog)
{
    CDICOMInformationDlg dialog;
    SetDicomStringList(dialog.dataset, 0x00100010, "OK^CASE", TRUE, "\\");
    // DoModal does not return until the dialog ends, so the click has to be arranged before the
    // call. The client rectangle gives the centre in the button's own coordinates.
    qm::test::WhenShown(dialog, [&] {
        CRect rect;
        dialog.GetOkButton().GetClientRect(&rect);
        qm::test::Click(dialog.GetOkButton(), rect.CenterPoint());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

// DICOM limits a UID to 64 characters and the suffix ".1" takes two, so 62 is the longest study
// UID that can still be extended.
TEST(PrintSeriesUid, ALongStudyUidTakesTheSpareUidInstead)
{
    const CString spare = "1.2.826.0.1.3680043.10.3333.7";
    // The root with its final dot has 28 characters, so 34 nines fill it up to 62. One more
    // character would make the extended UID 65 long, and the spare is expected instead.
    const std::string sixtyTwo = "1.2.826.0.1.3680043.10.3333." + std::string(62 - 28, '9');
    const std::string sixtyThree = sixtyTwo + "1";
    ASSERT_EQ(sixtyTwo.size(), 62u);
    EXPECT_EQ(PrintSeriesUid("1.2.3", spare), "1.2.3.1");
    EXPECT_EQ(PrintSeriesUid(sixtyTwo.c_str(), spare), (sixtyTwo + ".1").c_str());  // exactly 64
    EXPECT_EQ(PrintSeriesUid(sixtyThree.c_str(), spare), spare);
    // Whatever the generator gives, the series UID is a valid length.
    for (int i = 0; i < 20; ++i)
        EXPECT_LE(PrintSeriesUid(GenerateUid(), GenerateUid()).GetLength(), 64);
}

}  // namespace
