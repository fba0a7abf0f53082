// The image data correction dialog over a real image database: two studies
// of one patient written by pydicom and added by import. Query keys typed
// into the running dialog, rows expanded by double clicks (each queried
// once), studies and series merged by clicks and checked by pydicom (study
// UID, series numbers by sorted UID, instances 1 to 12, DX under "<uid>.2"),
// every file's database entry agreeing; a correction through the edit
// dialog; the refusals; the screenshot docs/image-data-correction-offscreen.png
// (docs/image-data-correction.png is the real program's, under Xvfb).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <map>

#include "dicom_adapters/dicom_values.h"
#include "editing_test_support.h"
#include "import_export/edit_image_information_dlg.h"
#include "import_export/image_data_correction_dlg.h"
#include "import_export/install.h"
#include "shell/start_page_tools.h"
#include "testsupport/event_loop.h"
#include "testsupport/mouse_events.h"

namespace qm::test::image_data_correction_dlg_test {
namespace {

namespace fs = std::filesystem;
using Dlg = CImageDataCorrectionDlg;

// The old study comes first both by date and by UID, "70" before "71". The merge tests rely on
// both: the oldest study is the target, and the sorted UIDs give the series numbers.
const char* const kOldStudy = "1.2.826.0.1.3680043.9.7777.70";
const char* const kNewStudy = "1.2.826.0.1.3680043.9.7777.71";

// Finds where to click by asking the tree itself: it goes down the column at x = 40 one pixel at a
// time until the hit test returns the row, then adds 2 to get off the top edge. A row starting at
// y = 36 gives 38. A row that is not found is reported and gives (0, 0).
CPoint PointOfRow(COCTRLPTreeViewCtrl& tree, HTREEITEM row)
{
    COCTRLPTreeCtrl& body = tree.GetBodyTree();
    body.EnsureLayout();
    // Scrolling the row into view can move the rows, so the layout is brought up to date again
    // before the hit tests.
    tree.EnsureVisible(row, FALSE);
    body.EnsureLayout();
    CRect client;
    body.GetClientRect(client);
    for (int y = 0; y < client.bottom; ++y)
        if (body.HitTest(40, y, nullptr) == row)
            return CPoint(40, y + 2);
    ADD_FAILURE() << "row not on the list";
    return CPoint(0, 0);
}

// Drives the dialog as an operator would, with typing and clicks, over images that went through a
// real import. A test adds its images, opens the dialog with RunModal, queries, selects rows and
// presses a button. Afterwards it compares the stored file, as pydicom reads it, with the database
// entry, because a correction has to change both.
class ImageDataCorrectionTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        RequireEditingPeers();
        qm::platform::ui::EnsureApplication();
        ImportExportTest::SetUp();
        theConfiguration.m_worklistManualEntryFields = 0;
        theConfiguration.m_patientIdPrefixFormat.Empty();
        theConfiguration.m_enableAuditTrails = 0;
    }

    // The attributes of an image of the study and series.
    struct Image {
        std::string sop;
        // Each one is written as keyword, equals sign and value, for instance "Modality=DX".
        std::vector<std::string> attributes;
    };
    // The SOP UID is the series UID plus the instance number, so the tests can get the series back
    // by cutting at the last dot. The extra attributes go at the end of the list.
    static Image Of(const std::string& study, const std::string& series, const std::string& modality, int instance,
                    const std::vector<std::string>& more = {})
    {
        const std::string sop = series + "." + std::to_string(instance);
        std::vector<std::string> attributes = {"StudyInstanceUID=" + study, "SeriesInstanceUID=" + series,
                                               "SOPInstanceUID=" + sop, "Modality=" + modality,
                                               "InstanceNumber=" + std::to_string(instance)};
        attributes.insert(attributes.end(), more.begin(), more.end());
        return {sop, attributes};
    }
    // The images written (by one start of pydicom) and added to the
    // database by import, in their order.
    void Add(const std::vector<Image>& images)
    {
        std::vector<std::pair<fs::path, std::vector<std::string>>> files;
        for (const Image& image : images)
            files.emplace_back(folder / (image.sop + ".dcm"), image.attributes);
        // All the files are written before the first import, so pydicom has to start once and not
        // once per image.
        WriteCorrectionImages(files);
        for (size_t i = 0; i < images.size(); ++i) {
            ASSERT_TRUE(theImageDatabase.AddImageFromFile(files[i].first.c_str())) << images[i].sop;
            // The order of sops is that of the import. Later loops use the same index for the SOP
            // UID, its file and the values read from it.
            sops.push_back(images[i].sop);
        }
    }
    // The older study (2019-05-01, one IO series) and the newer one
    // (2020-01-01, a DX and an IO series), four images each.
    void AddTwoStudies()
    {
        const std::vector<std::string> old = {"StudyDate=20190501", "SeriesDate=20190501", "AccessionNumber=OLD",
                                              "StudyDescription=First visit", "StudyID=11"};
        const std::vector<std::string> young = {"StudyDate=20200101", "SeriesDate=20200101", "AccessionNumber=NEW",
                                                "StudyDescription=Second visit", "StudyID=22"};
        // The order fixes the indexes: sops 0 to 3 are the old study, 4 to 7 the DX series and 8
        // to 11 the IO series of the new one. RefusalsChangeNothing counts on 0 and 5 lying in
        // different studies.
        std::vector<Image> images;
        for (int i = 1; i <= 4; ++i)
            images.push_back(Of(kOldStudy, std::string(kOldStudy) + ".3", "IO", i, old));
        for (int i = 1; i <= 4; ++i)
            images.push_back(Of(kNewStudy, std::string(kNewStudy) + ".1", "DX", i,
                                {"StudyDate=20200101", "SeriesDate=20200102", "AccessionNumber=NEW", "StudyID=22",
                                 "StudyDescription=Second visit"}));
        for (int i = 1; i <= 4; ++i)
            images.push_back(Of(kNewStudy, std::string(kNewStudy) + ".2", "IO", i, young));
        Add(images);
    }

    // Asks the database code for the path instead of building it, so the tests do not depend on
    // how the image folder is laid out.
    static fs::path Stored(const std::string& sop)
    {
        return fs::path(CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), sop.c_str()).GetString());
    }
    // A copy of the entry as it is now. An image that is not found is reported, and the zeroed
    // record is returned so that the test can go on.
    static _KRMImageEntry Entry(const std::string& sop)
    {
        _KRMImageRecord record{};
        EXPECT_TRUE(theImageDatabase.FindImage(sop.c_str(), &record)) << sop;
        return record.entry;
    }

    static void Type(Dlg& dialog, UINT id, const std::string& text) { ClearAndType(Item(dialog, id), text); }
    // The rows are read from the tree at the time of the call, so a new query needs a new call.
    static std::vector<HTREEITEM> TopRows(Dlg& dialog)
    {
        std::vector<HTREEITEM> rows;
        COCTRLPTreeViewCtrl& tree = dialog.GetResults();
        for (HTREEITEM row = tree.GetChildItem(TVI_ROOT); row; row = tree.GetNextSiblingItem(row))
            rows.push_back(row);
        return rows;
    }
    // Cell items are also children in the tree, beside the real rows. Counting them would spoil
    // the series and image counts.
    static std::vector<HTREEITEM> ChildRows(Dlg& dialog, HTREEITEM parent)
    {
        std::vector<HTREEITEM> rows;
        COCTRLPTreeViewCtrl& tree = dialog.GetResults();
        for (HTREEITEM row = tree.GetChildItem(parent); row; row = tree.GetNextSiblingItem(row))
            if (!tree.IsCellItem(row))
                rows.push_back(row);
        return rows;
    }
    // Returns the first row whose cell matches exactly. In this dialog column 12 of a study row
    // holds the study UID, and column 5 of a series or image row holds that row's own UID.
    static HTREEITEM RowWithText(Dlg& dialog, const std::vector<HTREEITEM>& rows, int column, const std::string& text)
    {
        for (HTREEITEM row : rows)
            if (std::string(dialog.GetResults().GetItemText(row, column).GetString()) == text)
                return row;
        ADD_FAILURE() << "no row " << text;
        return nullptr;
    }
    // With add set, the click is made with Ctrl held and extends the selection. Without it the row
    // becomes the new selection.
    static void ClickRow(Dlg& dialog, HTREEITEM row, bool add = false)
    {
        COCTRLPTreeViewCtrl& tree = dialog.GetResults();
        Click(tree.GetBodyTree(), PointOfRow(tree, row), add ? Qt::ControlModifier : Qt::NoModifier);
        Settle();
    }
    // The plain click first makes the row the sole selection. The point is looked up again for the
    // double click, in case the first one moved the rows.
    static void DoubleClickRow(Dlg& dialog, HTREEITEM row)
    {
        COCTRLPTreeViewCtrl& tree = dialog.GetResults();
        ClickRow(dialog, row);
        DoubleClick(tree.GetBodyTree(), PointOfRow(tree, row));
        Settle();
    }
    // Sets just the two name fields and presses the button. Birth date fields keep what they had,
    // so a test that needs them types them first.
    void Query(Dlg& dialog, const std::string& last, const std::string& first)
    {
        Type(dialog, Dlg::IDC_LAST_NAME, last);
        Type(dialog, Dlg::IDC_FIRST_NAME, first);
        ClickButton(dialog.GetQueryButton());
        Settle();
    }

    // Holds the files as pydicom wrote them. The dialog works on the database's copies, which
    // Stored finds.
    TempFolder folder{"qm-correction"};
    std::vector<std::string> sops;
};

TEST_F(ImageDataCorrectionTest, QueryKeysAreBuiltFromTheTypedFields)
{
    AddTwoStudies();
    struct Case {
        const char* last;
        const char* first;
        const char* year;
        const char* month;
        const char* day;
        const char* nameKey;
        const char* birthKey;
        const char* shownLast;
        const char* shownYear;
        const char* shownMonth;
        size_t rows;
    };
    // Names are trimmed and put in upper case, and a missing half becomes "*": " smith " alone
    // gives "SMITH^*". The birth date is a key only when complete: 1970 and 1 without a day give
    // no key and the fields fall back to YYYY and MM, while 1970, 1, 1 gives 19700101 and the
    // month is shown as 01.
    const Case cases[] = {
        {"", "john", "", "", "", "*^JOHN", "", "", "YYYY", "MM", 2},
        {" smith ", "", "", "", "", "SMITH^*", "", "SMITH", "YYYY", "MM", 2},
        {"smith", "john", "1970", "1", "", "SMITH^JOHN", "", "SMITH", "YYYY", "MM", 2},
        {"smith", "john", "1970", "1", "1", "SMITH^JOHN", "19700101", "SMITH", "1970", "01", 2},
        {"jones", "", "", "", "", "JONES^*", "", "JONES", "YYYY", "MM", 0},
    };
    Dlg dialog;
    RunModal<Dlg>(dialog, [&](Dlg& shown) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.last) + "/" + c.first);
            // The birth fields are typed for every case, even when empty, so that nothing is left
            // over from the case before. They come before Query because that presses the button.
            Type(shown, Dlg::IDC_BIRTH_YEAR, c.year);
            Type(shown, Dlg::IDC_BIRTH_MONTH, c.month);
            Type(shown, Dlg::IDC_BIRTH_DAY, c.day);
            Query(shown, c.last, c.first);
            // The key is read from the identifier the dialog built, tag (0010,0010) being the
            // patient's name and (0010,0030) the birth date. The row count alone would not show a
            // badly formed key.
            EXPECT_EQ(std::string(GetDicomString(shown.GetQueryIdentifier(), 0x00100010).GetString()), c.nameKey);
            const CString birth = GetDicomString(shown.GetQueryIdentifier(), 0x00100030);
            EXPECT_EQ(std::string(birth.GetString()), c.birthKey);
            EXPECT_EQ(TextOf(Item(shown, Dlg::IDC_LAST_NAME)), c.shownLast);
            EXPECT_EQ(TextOf(Item(shown, Dlg::IDC_BIRTH_YEAR)), c.shownYear);
            EXPECT_EQ(TextOf(Item(shown, Dlg::IDC_BIRTH_MONTH)), c.shownMonth);
            // Both studies belong to John Smith, so a key that matches him gives two rows.
            EXPECT_EQ(TopRows(shown).size(), c.rows);
        }
        // Nothing typed: the operator is asked first; No queries nothing.
        ClickButton(Item(shown, Dlg::IDC_CLEAR));
        // The count is taken before the button is pressed. An unchanged count proves that No
        // stopped the query itself, not just the display of its result.
        const int queries = shown.GetQueryCount();
        answers = {IDNO};
        boxes.clear();
        ClickButton(shown.GetQueryButton());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("Blank Query Specified: You are about to query for everything", 0), 0u);
        EXPECT_EQ(shown.GetQueryCount(), queries);
        EXPECT_TRUE(TopRows(shown).empty());
        ClickButton(Item(shown, IDCANCEL));
    });
}

TEST_F(ImageDataCorrectionTest, RowsAreQueriedOnceWhenFirstExpanded)
{
    AddTwoStudies();
    // A fifth image in the IO series, the one image with a comment. Its series therefore has five
    // rows where the others have four.
    Add({Of(kNewStudy, std::string(kNewStudy) + ".2", "IO", 5, {"StudyDate=20200101", "ImageComments=a note"})});
    Dlg dialog;
    RunModal<Dlg>(dialog, [&](Dlg& shown) {
        Query(shown, "smith", "");
        // Later counts are compared with this one, so the test does not depend on how many queries
        // the search itself took.
        const int afterQuery = shown.GetQueryCount();
        HTREEITEM study = RowWithText(shown, TopRows(shown), 12, kNewStudy);
        ASSERT_NE(study, nullptr);
        // With no row selected there is nothing to correct, and one click on a row enables the
        // button.
        EXPECT_FALSE(shown.GetCorrectButton().IsWindowEnabled());
        ClickRow(shown, study);
        EXPECT_TRUE(shown.GetCorrectButton().IsWindowEnabled());
        EXPECT_EQ(std::string(shown.GetCorrectTip().GetString()),
                  "Select this option to correct the selected studies, series and/or images.");
        DoubleClickRow(shown, study);
        // The first expansion costs exactly one query, for the series of this study.
        EXPECT_EQ(shown.GetQueryCount(), afterQuery + 1);
        std::vector<HTREEITEM> series = ChildRows(shown, study);
        ASSERT_EQ(series.size(), 2u);
        DoubleClickRow(shown, study);
        DoubleClickRow(shown, study);
        // The two further double clicks close and reopen the row. Neither the query count nor the
        // number of series may grow, or the children would have been fetched or added twice.
        EXPECT_EQ(shown.GetQueryCount(), afterQuery + 1);
        EXPECT_EQ(ChildRows(shown, study).size(), 2u);
        HTREEITEM io = RowWithText(shown, series, 5, std::string(kNewStudy) + ".2");
        DoubleClickRow(shown, io);
        EXPECT_EQ(shown.GetQueryCount(), afterQuery + 2);
        std::vector<HTREEITEM> images = ChildRows(shown, io);
        ASSERT_EQ(images.size(), 5u);
        HTREEITEM commented = RowWithText(shown, images, 5, std::string(kNewStudy) + ".2.5");
        // The image database's entries keep no comments: the row says so.
        EXPECT_EQ(std::string(shown.GetResults().GetItemText(commented, 4).GetString()), "Not Provided");
        // The two values of the image type are shown in one cell, joined by a semicolon and a
        // space.
        EXPECT_EQ(std::string(shown.GetResults().GetItemText(images[0], 1).GetString()), "ORIGINAL; PRIMARY");
        ClickRow(shown, commented);
        // The tip follows the selection: with an image row selected it speaks of images alone,
        // where the study row above gave the longer text.
        EXPECT_EQ(std::string(shown.GetCorrectTip().GetString()), "Select this option to correct the selected images.");
        ClickButton(Item(shown, IDCANCEL));
    });
}

TEST_F(ImageDataCorrectionTest, TwoStudiesMergeIntoTheOldest)
{
    AddTwoStudies();
    Dlg dialog;
    // Stands in for the popup menu: it receives the commands on offer and returns the chosen one,
    // 0 meaning that the menu was dismissed. Merging studies and merging series have to be offered
    // in this order.
    dialog.m_menuChoice = [](const std::vector<UINT>& offered) {
        EXPECT_EQ(offered, (std::vector<UINT>{Dlg::kMergeStudy, Dlg::kMergeSeries}));
        return Dlg::kMergeStudy;
    };
    answers = {IDYES};
    RunModal<Dlg>(dialog, [&](Dlg& shown) {
        Query(shown, "", "john");
        const std::vector<HTREEITEM> rows = TopRows(shown);
        ASSERT_EQ(rows.size(), 2u);
        // Nothing is selected yet. After the second row joins the selection there are two entries
        // to merge and the button comes on.
        EXPECT_FALSE(shown.GetCombineButton().IsWindowEnabled());
        ClickRow(shown, rows[0]);
        ClickRow(shown, rows[1], true);
        EXPECT_TRUE(shown.GetCombineButton().IsWindowEnabled());
        // Pictures are written only when the environment names a place for them, so an ordinary
        // run leaves no files behind.
        if (const char* docs = std::getenv("QM_IMPORT_EXPORT_DOC_DIR")) {
            shown.GetResults().GetBodyTree().UpdateWindow();
            EXPECT_TRUE(
                qm::platform::ui::RenderWindowToPng(&shown, std::string(docs) + "/image-data-correction-offscreen.png"));
        }
        ClickButton(shown.GetCombineButton());
        // The merge marks the rows in place instead of querying again, so the row handles taken
        // before it are still good.
        for (HTREEITEM row : rows)
            EXPECT_EQ(std::string(shown.GetResults().GetItemText(row, 0).GetString()), "<Item Changed>");
        if (const char* after = std::getenv("QM_CORRECTION_AFTER_PNG")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&shown, after));
        }
        ClickButton(Item(shown, IDCANCEL));
    });
    // A study merge asks one question; a series merge, tested below, asks two.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Merge Items: Are you sure you want to merge the selected entries into the same, oldest study?");
    // Series numbers by the sorted series UIDs: ...70.3, ...71.1, ...71.2.
    const std::map<std::string, std::string> numbers = {{std::string(kOldStudy) + ".3", "1"},
                                                        {std::string(kNewStudy) + ".1", "2"},
                                                        {std::string(kNewStudy) + ".2", "3"}};
    std::vector<fs::path> files;
    for (const std::string& sop : sops)
        files.push_back(Stored(sop));
    // One call reads all twelve files: values[i][k] is the k-th expression for sops[i]. Tag
    // (0400,0561) is the Original Attributes Sequence, in which an altered file records its
    // earlier values.
    const std::vector<std::vector<std::string>> values =
        PydicomValues(files, {"d.StudyInstanceUID", "d.StudyDate", "d.AccessionNumber", "d.StudyDescription",
                              "d.SeriesInstanceUID", "d.SeriesNumber",
                              "len(d[0x04000561].value) if 0x04000561 in d else 0", "d.Modality"});
    for (size_t i = 0; i < sops.size(); ++i) {
        const std::string& sop = sops[i];
        SCOPED_TRACE(sop);
        const std::vector<std::string>& value = values[i];
        // Cuts the instance number off the SOP UID, which the merge leaves alone. What is left is
        // the series the image started in, here also the one it must still be in.
        const std::string series = sop.substr(0, sop.rfind('.'));
        EXPECT_EQ(value[0], kOldStudy);
        EXPECT_EQ(value[1], "20190501");
        EXPECT_EQ(value[2], "OLD");
        EXPECT_EQ(value[3], "First visit");
        EXPECT_EQ(value[4], series);
        EXPECT_EQ(value[5], numbers.at(series));
        const _KRMImageEntry entry = Entry(sop);
        EXPECT_STREQ(entry.studyInstanceUid, kOldStudy);
        EXPECT_STREQ(entry.seriesNumber, numbers.at(series).c_str());
        const bool moved = series.rfind(kNewStudy, 0) == 0;
        const bool renumbered = numbers.at(series) != "1";
        // Only images that were changed may carry a record of earlier values. The four of the old
        // study keep their study and number 1, so they expect 0, and the eight that moved expect
        // 1.
        EXPECT_EQ(value[6], moved || renumbered ? "1" : "0");
        // The DX series keeps its modality: the merge copies study attributes only.
        if (sop == std::string(kNewStudy) + ".1.1") {
            EXPECT_EQ(value[7], "DX");
        }
    }
}

TEST_F(ImageDataCorrectionTest, ThreeSeriesMergeIntoTheOldestWithTheirInstancesNumbered)
{
    AddTwoStudies();
    Dlg dialog;
    dialog.m_menuChoice = [](const std::vector<UINT>&) { return Dlg::kMergeSeries; };
    answers = {IDYES, IDYES};
    std::vector<std::string> loadOrder;
    RunModal<Dlg>(dialog, [&](Dlg& shown) {
        Query(shown, "smith", "john");
        // Both study rows are looked up before either is opened, and the handles stay valid while
        // children are added below them.
        HTREEITEM oldStudy = RowWithText(shown, TopRows(shown), 12, kOldStudy);
        HTREEITEM newStudy = RowWithText(shown, TopRows(shown), 12, kNewStudy);
        DoubleClickRow(shown, oldStudy);
        DoubleClickRow(shown, newStudy);
        HTREEITEM first = ChildRows(shown, oldStudy).at(0);
        std::vector<HTREEITEM> others = ChildRows(shown, newStudy);
        ASSERT_EQ(others.size(), 2u);
        // The first click starts the selection with the old study's series. The other two are
        // added with Ctrl, so three series from two studies are selected.
        ClickRow(shown, first);
        ClickRow(shown, others[0], true);
        ClickRow(shown, others[1], true);
        ClickButton(shown.GetCombineButton());
        ClickButton(Item(shown, IDCANCEL));
    });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Merge Items: Are you ABSOLUTELY sure you want to merge the selected entries into the same, "
                        "oldest series?  These entries will be combined into a single Series (if possible)!");
    const std::string target = std::string(kOldStudy) + ".3";
    std::vector<std::string> instances;
    std::vector<fs::path> files;
    for (const std::string& sop : sops)
        files.push_back(Stored(sop));
    const std::vector<std::vector<std::string>> values =
        PydicomValues(files, {"d.StudyInstanceUID", "d.SeriesInstanceUID", "d.SeriesNumber", "d.InstanceNumber"});
    for (size_t i = 0; i < sops.size(); ++i) {
        const std::string& sop = sops[i];
        SCOPED_TRACE(sop);
        const std::vector<std::string>& value = values[i];
        // A DX image cannot join an IO series, so the DX images get a series of their own in the
        // old study: the target's UID with ".2" added, and number 2. The eight IO images share the
        // target itself under number 1.
        const bool dx = sop.rfind(std::string(kNewStudy) + ".1.", 0) == 0;
        EXPECT_EQ(value[0], kOldStudy);
        EXPECT_EQ(value[1], dx ? target + ".2" : target);
        EXPECT_EQ(value[2], dx ? "2" : "1");
        instances.push_back(value[3]);
        const _KRMImageEntry entry = Entry(sop);
        EXPECT_STREQ(entry.seriesInstanceUid, (dx ? target + ".2" : target).c_str());
        // The number in the database has to be the one written to the file, whichever number that
        // was.
        EXPECT_STREQ(entry.instanceNumber, instances.back().c_str());
    }
    // Numbered 1 to 12 in the load order (the rows in their order, each
    // row's images as the database returns them).
    std::vector<std::string> sorted = instances;
    // Compared as numbers, because as text "10" would come before "2".
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a) < std::stoi(b);
    });
    std::vector<std::string> expected;
    for (int i = 1; i <= 12; ++i)
        expected.push_back(std::to_string(i));
    // Every number from 1 to 12 occurs exactly once across both resulting series. Which image got
    // which number is not checked here.
    EXPECT_EQ(sorted, expected);
}

TEST_F(ImageDataCorrectionTest, RefusalsChangeNothing)
{
    AddTwoStudies();
    // A third study, of another patient. It makes a selection of all three rows a selection across
    // patients.
    Add({Of("1.2.826.0.1.3680043.9.7777.72", "1.2.826.0.1.3680043.9.7777.72.1", "IO", 1,
            {"PatientName=Jones^Ann", "PatientID=P-300"})});
    struct Case {
        const char* name;
        std::vector<int> answers;
        UINT menu;
        const char* box;
    };
    // All four cases select the same three rows, two patients among them. The cases that answer No
    // end at their question, which shows that the questions come before the check of the patients.
    // An empty box text means that no box may appear.
    const Case cases[] = {
        {"menu dismissed", {}, 0, ""},
        {"first question No", {IDNO}, Dlg::kMergeStudy,
         "Merge Items: Are you sure you want to merge the selected entries into the same, oldest study?"},
        {"second question No", {IDYES, IDNO}, Dlg::kMergeSeries,
         "Merge Items: Are you ABSOLUTELY sure you want to merge the selected entries into the same, oldest series?  "
         "These entries will be combined into a single Series (if possible)!"},
        {"two patients", {IDYES}, Dlg::kMergeStudy,
         "Multiple Patients Selected: You selected studies from multiple patients.  You may only select entries from "
         "the SAME patient in order to use this option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so that no selection or query result carries over from the
        // last one.
        Dlg dialog;
        dialog.m_menuChoice = [&](const std::vector<UINT>&) { return c.menu; };
        // Taken from one image of the old study and one of the new, and compared again after the
        // dialog has closed. A merge in either direction would change at least one of them.
        const std::string before = ShellOutput("cat " + Stored(sops[0]).string() + " " + Stored(sops[5]).string() +
                                               " | md5sum");
        RunModal<Dlg>(dialog, [&](Dlg& shown) {
            ClickButton(Item(shown, Dlg::IDC_CLEAR));
            answers = {IDYES};  // the blank query
            ClickButton(shown.GetQueryButton());
            const std::vector<HTREEITEM> rows = TopRows(shown);
            ASSERT_EQ(rows.size(), 3u);
            ClickRow(shown, rows[0]);
            ClickRow(shown, rows[1], true);
            ClickRow(shown, rows[2], true);
            // The case's answers replace the one used for the blank query, and the boxes are
            // cleared, so that the query's own question is not taken for part of the merge.
            answers.assign(c.answers.begin(), c.answers.end());
            boxes.clear();
            ClickButton(shown.GetCombineButton());
            for (HTREEITEM row : rows)
                EXPECT_NE(std::string(shown.GetResults().GetItemText(row, 0).GetString()), "<Item Changed>");
            ClickButton(Item(shown, IDCANCEL));
        });
        if (*c.box) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back(), c.box);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(ShellOutput("cat " + Stored(sops[0]).string() + " " + Stored(sops[5]).string() + " | md5sum"),
                  before);
    }
}

TEST_F(ImageDataCorrectionTest, ASeriesIsCorrectedThroughTheEditDialogAndWrittenBack)
{
    AddTwoStudies();
    Dlg dialog;
    RunModal<Dlg>(dialog, [&](Dlg& shown) {
        Query(shown, "smith", "");
        HTREEITEM study = RowWithText(shown, TopRows(shown), 12, kNewStudy);
        DoubleClickRow(shown, study);
        HTREEITEM dx = RowWithText(shown, ChildRows(shown, study), 5, std::string(kNewStudy) + ".1");
        ClickRow(shown, dx);
        // The button opens a second modal dialog and does not return until that closes. The first
        // function presses it, and the second works in the edit dialog while it is open.
        InDialog<CEditImageInformationDlg>([&] { ClickButton(shown.GetCorrectButton()); },
                                           [&](CEditImageInformationDlg& edit) {
                                               // The selected series row has been turned into its
                                               // four images, all from one series, although the row
                                               // itself was not expanded.
                                               EXPECT_EQ(edit.m_images.GetCount(), 4);
                                               EXPECT_FALSE(edit.HasMultipleSeries());
                                               ClearAndType(Item(edit, CEditImageInformationDlg::IDC_SERIES_DESCRIPTION),
                                                            "Bitewings right");
                                               ClickButton(Item(edit, IDOK));
                                           });
        EXPECT_EQ(std::string(shown.GetResults().GetItemText(dx, 0).GetString()), "<Item Changed>");
        ClickButton(Item(shown, IDCANCEL));
    });
    for (int i = 1; i <= 4; ++i) {
        const std::string sop = std::string(kNewStudy) + ".1." + std::to_string(i);
        // The correction has to reach all four files and their database entries alike.
        EXPECT_EQ(Pydicom(Stored(sop), "d.SeriesDescription"), "Bitewings right");
        EXPECT_STREQ(Entry(sop).seriesDescription, "Bitewings right");
    }
    // The other series of the same study keeps its description, so the edit did not spread beyond
    // the selection.
    EXPECT_EQ(Pydicom(Stored(std::string(kNewStudy) + ".2.1"), "d.SeriesDescription"), "Left");
}

TEST_F(ImageDataCorrectionTest, TheRowMenuCopiesACellOrTheWholeRow)
{
    AddTwoStudies();
    Dlg dialog;
    std::vector<std::vector<UINT>> offers;
    // The handler captures this by reference, so changing it between clicks selects another
    // command without a new handler.
    UINT choice = Dlg::kCopyRow;
    dialog.m_menuChoice = [&](const std::vector<UINT>& offered) {
        offers.push_back(offered);
        return choice;
    };
    RunModal<Dlg>(dialog, [&](Dlg& shown) {
        Query(shown, "smith", "");
        HTREEITEM study = RowWithText(shown, TopRows(shown), 12, kOldStudy);
        COCTRLPTreeViewCtrl& tree = shown.GetResults();
        Click(tree.GetBodyTree(), PointOfRow(tree, study), Qt::NoModifier, Qt::RightButton);
        Settle();
        ASSERT_EQ(offers.size(), 1u);
        EXPECT_EQ(offers[0], (std::vector<UINT>{Dlg::kCopyColumn, Dlg::kCopyRow, Dlg::kViewQueryItem}));
        const std::string row = QGuiApplication::clipboard()->text().toStdString();
        // The row is copied as its cells in column order, joined by a comma and a space, with the
        // birth date as it is displayed.
        EXPECT_EQ(row.rfind("P-100, Smith^John, M, 1970/01/01, ", 0), 0u) << row;
        EXPECT_NE(row.find(", First visit, " + std::string(kOldStudy) + ", "), std::string::npos) << row;
        choice = Dlg::kCopyColumn;
        Click(tree.GetBodyTree(), PointOfRow(tree, study), Qt::NoModifier, Qt::RightButton);
        Settle();
        // The column copied is the one under the mouse. PointOfRow clicks at x = 40, which lies in
        // the first column, the patient ID.
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "P-100");
        // An image row also offers its file's tags.
        DoubleClickRow(shown, study);
        HTREEITEM series = ChildRows(shown, study).at(0);
        DoubleClickRow(shown, series);
        // Dismisses the menu: this last click is made just to see what is offered for an image
        // row.
        choice = 0;
        Click(tree.GetBodyTree(), PointOfRow(tree, ChildRows(shown, series).at(0)), Qt::NoModifier, Qt::RightButton);
        Settle();
        ASSERT_EQ(offers.size(), 3u);
        EXPECT_EQ(offers[2], (std::vector<UINT>{Dlg::kCopyColumn, Dlg::kCopyRow, Dlg::kViewQueryItem, Dlg::kViewFile}));
        ClickButton(Item(shown, IDCANCEL));
    });
}

TEST_F(ImageDataCorrectionTest, AnEditAtOddsWithTheRestOfItsStudyIsAskedAboutAndNoWritesNothing)
{
    AddTwoStudies();
    // One of the four images of the old study. Its three neighbours keep accession number OLD,
    // which is what the edit will contradict.
    const std::string sop = std::string(kOldStudy) + ".3.1";
    const std::string before = ShellOutput("md5sum < " + Stored(sop).string());
    Dlg dialog;
    RunModal<Dlg>(dialog, [&](Dlg& shown) {
        Query(shown, "smith", "");
        HTREEITEM study = RowWithText(shown, TopRows(shown), 12, kOldStudy);
        DoubleClickRow(shown, study);
        HTREEITEM series = ChildRows(shown, study).at(0);
        DoubleClickRow(shown, series);
        HTREEITEM image = RowWithText(shown, ChildRows(shown, series), 5, sop);
        ClickRow(shown, image);
        // The No is for the question that follows the edit dialog's OK. Boxes seen up to here are
        // cleared so that this question can be counted alone.
        answers = {IDNO};
        boxes.clear();
        InDialog<CEditImageInformationDlg>([&] { ClickButton(shown.GetCorrectButton()); },
                                           [&](CEditImageInformationDlg& edit) {
                                               ASSERT_EQ(edit.m_images.GetCount(), 1);
                                               // The accession number belongs to the whole study,
                                               // so changing it in a single image puts that image
                                               // at odds with the others.
                                               ClearAndType(Item(edit, CEditImageInformationDlg::IDC_ACCESSION),
                                                            "OTHER");
                                               ClickButton(Item(edit, IDOK));
                                           });
        EXPECT_NE(std::string(shown.GetResults().GetItemText(image, 0).GetString()), "<Item Changed>");
        ClickButton(Item(shown, IDCANCEL));
    });
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].rfind("Edit Image(s): Please note that a potential problem was detected", 0), 0u) << boxes[0];
    // File and database entry both have to be as before. The row must not be marked as changed
    // either, which is checked above while the dialog is still open.
    EXPECT_EQ(ShellOutput("md5sum < " + Stored(sop).string()), before);
    EXPECT_STREQ(Entry(sop).accessionNumber, "OLD");
}

TEST_F(ImageDataCorrectionTest, TheStartPageToolOpensTheDialogWithTheFiveRights)
{
    qm::import_export::InstallImportExport();
    const qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    ASSERT_TRUE(tools.dataCorrection);
    // Two of the five rights are granted and the other three keep their defaults, which have to
    // arrive as not allowed. The mixed pattern would show most mix-ups between the fields.
    qm::shell::DataCorrectionAllowances allowances;
    allowances.imageInformation = TRUE;
    allowances.takenDates = TRUE;
    // Calls the tool just as the start page's table holds it, so the test covers both the
    // installation and the handing over of the rights to the dialog.
    InDialog<Dlg>([&] { tools.dataCorrection(nullptr, allowances); },
                  [](Dlg& shown) {
                      EXPECT_FALSE(shown.m_rights.patient);
                      EXPECT_TRUE(shown.m_rights.information);
                      EXPECT_FALSE(shown.m_rights.imageOperations);
                      EXPECT_TRUE(shown.m_rights.takenDates);
                      EXPECT_FALSE(shown.m_rights.imageType);
                      ClickButton(Item(shown, IDCANCEL));
                  });
}

}  // namespace
}  // namespace qm::test::image_data_correction_dlg_test
