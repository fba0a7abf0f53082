// The tag dictionary and a dataset's elements in real controls: tag rows
// checked against pydicom's dictionary, and a pydicom-made dataset with
// nested sequences shown as a tree whose items agree with dcmdump.
#include "dicom_adapters/dicom_list_views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "controls/tree_view.h"
#include "controls/two_string_combo_box.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_test_support.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/ui_application.h"

namespace {

using qm::test::Capture;
using qm::test::Python;

// Gives each test a real popup window to hold its controls and a folder for the generated script
// and dataset.
class DicomListViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application has to exist before the first window is created.
        qm::platform::ui::EnsureApplication();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the parent
        // without checking it again.
        ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 500), nullptr, 0));
    }
    // The controls are locals of the test bodies and are gone by now, so the parent window goes
    // last.
    void TearDown() override { parent.DestroyWindow(); }

    // A dataset with an empty element, pixel data and a sequence of two
    // items, the second holding a sequence of its own.
    std::string MakeFile()
    {
        const std::string file = (folder / "nested.dcm").string();
        // The script's lines start at column 0 because Python gives meaning to leading blanks. The
        // element counts are checked later: the first item holds one element, the second three,
        // namely its UID, StudyID and the inner sequence.
        const std::string script = R"(
import sys
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian
ds = Dataset()
ds.SOPClassUID = '1.2.840.10008.5.1.4.1.1.7'
ds.SOPInstanceUID = '1.2.3.4'
ds.PatientName = 'DOE^JANE'
ds.PatientID = 'ID-7'
ds.AccessionNumber = ''
ds.OtherPatientIDs = ['A1', 'B2']
inner = Dataset(); inner.CodeValue = 'T-1'; inner.CodeMeaning = 'Tooth'
first = Dataset(); first.ReferencedSOPInstanceUID = '1.2.3.5'
second = Dataset(); second.ReferencedSOPInstanceUID = '1.2.3.6'; second.StudyID = 'S'
second.ConceptNameCodeSequence = Sequence([inner])
ds.ReferencedImageSequence = Sequence([first, second])
ds.Rows = 1; ds.Columns = 2; ds.BitsAllocated = 8; ds.BitsStored = 8; ds.HighBit = 7
ds.SamplesPerPixel = 1; ds.PixelRepresentation = 0; ds.PhotometricInterpretation = 'MONOCHROME2'
ds.PixelData = b'\x01\x02'
ds.file_meta = FileMetaDataset()
ds.file_meta.MediaStorageSOPClassUID = ds.SOPClassUID
ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds.is_little_endian = True; ds.is_implicit_VR = False
ds.save_as(sys.argv[1], write_like_original=False)
)";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before Python reads it.
        std::ofstream(folder / "make.py") << script;
        // Starts as a failure, so a status that is never filled in does not pass for success.
        int status = -1;
        const std::string output = Capture(Python() + " " + (folder / "make.py").string() + " " + file, &status);
        // ASSERT_EQ cannot be used in a function that returns a value. The path is returned even
        // after a failure, and the callers stop at their own check of the loaded dataset.
        EXPECT_EQ(status, 0) << output;
        return file;
    }

    CWnd parent;
    qm::test::TempFolder folder{"list-views"};
};

// Asks pydicom for the keyword and value representation of a few tags, compares them with the
// list's rows, then checks that the combo box offers the same tags in both of its text orders.
TEST_F(DicomListViews, TagRowsAgreeWithPydicomsDictionary)
{
    QM_REQUIRE_PEER(qm::test::HavePydicom(), "pydicom");
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 500, 400), &parent, 70));
    FillTagListCtrl(&list);
    // A loose lower bound: it catches a dictionary that was hardly filled but allows entries to be
    // added.
    ASSERT_GT(list.GetItemCount(), 1000);
    ASSERT_EQ(list.GetColumnCount(), 4);

    const uint32_t sample[] = {0x00100010, 0x00080016, 0x00280010, 0x00081140, 0x7FE00010, 0x00200013};
    std::string tags;
    // The tags travel as decimal numbers, which Python's int() reads without a base: 0x00100010 is
    // passed as 1048592.
    for (uint32_t tag : sample)
        tags += " " + std::to_string(tag);
    // One call prints one line per tag, in the order given. The split keeps the first word of a
    // representation such as "OB or OW"; further words would put the paired reads below out of
    // step.
    const std::string output = Capture(Python() +
                                       " -c \"import sys; from pydicom.datadict import keyword_for_tag, "
                                       "dictionary_VR; [print(keyword_for_tag(int(t)), dictionary_VR(int(t)).split(' ')[0]) "
                                       "for t in sys.argv[1:]]\"" +
                                       tags);
    std::istringstream lines(output);
    for (uint32_t tag : sample) {
        std::string keyword, vr;
        // If the output runs short both strings stay empty, and the comparisons below fail.
        lines >> keyword >> vr;
        SCOPED_TRACE(keyword);
        // Rows are found by the tag stored as item data, so the check does not depend on how the
        // list is sorted.
        const int row = list.FindItemByData(tag);
        ASSERT_GE(row, 0);
        EXPECT_EQ(list.GetItemText(row, 0), FormatTag(tag, ':'));
        EXPECT_EQ(LookupTagKeyword(tag), CString(keyword.c_str()));
        // Only the two-letter code at the start of the column is compared, whatever text follows
        // it.
        EXPECT_EQ(std::string(list.GetItemText(row, 2).GetString()).substr(0, 2), vr);
        EXPECT_EQ(list.GetItemText(row, 3), CString("FFFF:FFFF"));
    }

    COCTRLP2StringComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 300, 30), &parent, 71));
    // With false the first text is the keyword and the second the tag; with true, further down,
    // the first text is the tag. The last argument is the tag to select.
    FillTagCombo(&combo, false, 0x00100020);
    EXPECT_EQ(combo.GetCount(), list.GetItemCount());
    // GetCurSel gives -1 when nothing is selected, so the test has to stop here before a record is
    // read through that index.
    ASSERT_GE(combo.GetCurSel(), 0);
    EXPECT_STREQ(combo.RecordOf(combo.GetCurSel())->firstText, "PatientID");
    EXPECT_STREQ(combo.RecordOf(combo.GetCurSel())->secondText, "0010:0020");
    FillTagCombo(&combo, true, 0xFFFFFFFF);  // no such tag: the first item
    EXPECT_EQ(combo.GetCurSel(), 0);
    // Item 1 of the combo box carries the same tag as row 1 of the list, so both follow one order.
    EXPECT_STREQ(combo.RecordOf(1)->firstText, list.GetItemText(1, 0).GetString());
}

// Three of the six requested tags end up as rows. Each new row goes in at the top, so PatientName,
// requested first, is found in the last row.
TEST_F(DicomListViews, DatasetListShowsValuedElementsNewestOnTop)
{
    QM_REQUIRE_PEER(qm::test::HavePydicom(), "pydicom");
    const Ko::Dicom::Dataset dataset(Ko::Path(MakeFile().c_str()));
    ASSERT_FALSE(!dataset);
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 500, 400), &parent, 72));
    CDWordArray tags;
    // A nested tag, a missing one, a sequence and the pixels are left out or found deep.
    for (DWORD tag : {0x00100010u, 0x00101000u, 0x00080104u, 0x00100030u, 0x00081140u, 0x7FE00010u})
        tags.Add(tag);
    FillDatasetListCtrl(&list, dataset, &tags, kDatasetListSkipImages);
    ASSERT_EQ(list.GetItemCount(), 3);
    // This element lies two sequences deep, in the inner item of the second referenced image, so
    // the lookup has to descend into nested datasets.
    EXPECT_EQ(list.GetItemText(0, 0), CString("CodeMeaning"));
    EXPECT_EQ(list.GetItemText(0, 1), CString("Tooth"));
    // The values of a multi-valued element are joined with a semicolon and a blank.
    EXPECT_EQ(list.GetItemText(1, 1), CString("A1; B2"));
    EXPECT_EQ(list.GetItemText(2, 0), CString("PatientName"));
    EXPECT_EQ(list.GetItemText(2, 2), CString("0010:0010"));
    EXPECT_EQ(list.GetItemData(2), 0x00100010u);
    FillDatasetListCtrl(&list, dataset, nullptr, 0);
    EXPECT_EQ(list.GetItemCount(), 3);  // no tags: left as it was
}

// Flattens the tree into indented lines and looks for whole lines, so that each match proves the
// depth as well as the texts. The dataset is shown twice, first without empty elements and then
// with them.
TEST_F(DicomListViews, DatasetTreeNodesAndItemsAgreeWithDcmdump)
{
    QM_REQUIRE_PEER(qm::test::HavePydicom(), "pydicom");
    QM_REQUIRE_PEER(qm::test::HaveCommand("dcmdump"), "dcmdump");
    const std::string file = MakeFile();
    const Ko::Dicom::Dataset dataset(Ko::Path(file.c_str()));
    ASSERT_FALSE(!dataset);
    COCTRLPTreeViewCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 580, 480), &parent, 73));
    // The largest DWORD in both data arguments means that the caller gives no pair, so each item
    // keeps its own tag, as checked below.
    ShowDatasetTree(&tree, dataset, kDatasetTreeExpand, static_cast<DWORD>(-1), static_cast<DWORD>(-1));
    EXPECT_TRUE(tree.IsHeaderOn());

    std::vector<std::string> lines;
    int sequenceItems = 0;
    // A std::function, because the lambda calls itself by name. It captures by reference, so the
    // second walk sees the refilled tree and the cleared lines.
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM node, int depth) {
        for (HTREEITEM child = tree.GetChildItem(node); child; child = tree.GetNextSiblingItem(child)) {
            const std::string text = tree.GetItemText(child, 0).GetString();
            // Searching backwards from position 0 can only match at the start of the text; the
            // comparison adds 1 or 0 to the count.
            sequenceItems += text.rfind("Sequence Item #", 0) == 0;
            // Two blanks per level, then both columns with a bar between them. CodeMeaning sits at
            // depth 4 and so gets eight blanks.
            lines.push_back(std::string(depth * 2, ' ') + text + "|" + tree.GetItemText(child, 1).GetString());
            walk(child, depth + 1);
        }
    };
    walk(TVI_ROOT, 0);
    auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("PatientName|DOE^JANE"));
    EXPECT_TRUE(has("OtherPatientIDs|A1; B2"));
    EXPECT_TRUE(has("ReferencedImageSequence|<2 Item Sequence>"));
    EXPECT_TRUE(has("  Sequence Item #1 (1 Elements)|"));
    EXPECT_TRUE(has("  Sequence Item #2 (3 Elements)|"));
    EXPECT_TRUE(has("    ConceptNameCodeSequence|<1 Item Sequence>"));
    EXPECT_TRUE(has("        CodeMeaning|Tooth"));
    EXPECT_TRUE(has("PixelData|<Image>"));
    bool accession = false;
    // Compares only the start of the line, so a node for this element would be noticed whatever
    // its value column shows.
    for (const std::string& line : lines)
        accession |= line.rfind("AccessionNumber", 0) == 0;
    EXPECT_FALSE(accession);  // present but empty: no node

    // dcmdump counts the same items.
    const std::string dump = Capture("dcmdump " + file);
    int dumpItems = 0;
    // The search resumes one character after each match, so every item is counted once.
    for (size_t at = dump.find("(Item with"); at != std::string::npos; at = dump.find("(Item with", at + 1))
        ++dumpItems;
    EXPECT_EQ(sequenceItems, dumpItems);
    // Two referenced images and one inner concept. The fixed number keeps two counts of zero from
    // passing as agreement.
    EXPECT_EQ(dumpItems, 3);

    // Item data: the tag, or the caller's pair.
    HTREEITEM first = tree.GetChildItem(TVI_ROOT);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tree.GetItemData(first), static_cast<ULONGLONG>(dataset.GetAt(0).GetTag()));
    tree.DeleteAllItems();
    ShowDatasetTree(&tree, dataset, kDatasetTreeShowEmpty, 7, 9);
    // The earlier handle went with the deleted items, so it has to be fetched again.
    first = tree.GetChildItem(TVI_ROOT);
    ASSERT_NE(first, nullptr);
    // The second value goes into the upper 32 bits and the first into the lower: 9 and 7 give
    // 38654705671.
    EXPECT_EQ(tree.GetItemData(first), (9ull << 32) | 7u);
    // Only the lines are cleared. The item count keeps growing in the second walk, but it is not
    // read again.
    lines.clear();
    walk(TVI_ROOT, 0);
    EXPECT_TRUE(has("AccessionNumber|"));
}

}  // namespace
