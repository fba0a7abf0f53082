// Revisions recorded into the Original Attributes Sequence as dcmdump shows
// them, the legacy packed text migrated, and the audit lines.
#include <gtest/gtest.h>

#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/revision_history.h"
#include "dicom_test_support.h"

namespace {

using qm::test::Capture;

// Seconds are fixed at 0 and an omitted hour and minute mean midnight, so the expected text
// follows directly from the arguments: Day(2024, 5, 6, 7, 8) must show as 20240506070800 in the
// dump.
DATE Day(int year, int month, int day, int hour = 0, int minute = 0)
{
    return static_cast<DATE>(COleDateTime(year, month, day, hour, minute, 0));
}

TEST(RevisionHistory, RecordedRevisionsShowInDcmdumpWithTheirVrs)
{
    QM_REQUIRE_PEER(qm::test::HaveCommand("dcmdump"), "dcmtk");
    qm::test::TempFolder folder;
    const Ko::Dicom::Dataset old;
    SetDicomString(old, 0x00080080, "North Clinic", TRUE);
    SetDicomString(old, 0x00100010, "Old^Name", TRUE);
    SetDicomString(old, 0x00100030, "19700101", TRUE);
    // The clone is taken before the edits, so the two datasets differ in exactly the three patient
    // elements set below. The institution stays equal in both; it is expected as the source of the
    // previous values, (0400,0564), and not as a change.
    const Ko::Dicom::Dataset present = old.Clone();
    SetDicomString(present, 0x00100010, "New^Name", TRUE);
    SetDicomString(present, 0x00100030, "19710202", TRUE);
    SetDicomString(present, 0x00100020, "PID-1", TRUE);
    Ko::Dicom::Dataset item(nullptr);
    ASSERT_TRUE(RecordDatasetChangesInItem(old, present, "alice", Day(2024, 5, 6, 7, 8), item));
    // The item filled by the call above is passed on, so the rotation and the inversion join
    // alice's item as one text, "Rotate 90.00; Invert". Their date argument is 0, and the audit
    // line still carries the item's 2024/05/06.
    ASSERT_TRUE(RecordRotation(present, "alice", 0, 90, item));
    ASSERT_TRUE(RecordInvert(present, "alice", 0, item));
    // A fresh null handle makes the flip start an item of its own; passing the first one again
    // would mix bob's operation into alice's revision.
    Ko::Dicom::Dataset second(nullptr);
    ASSERT_TRUE(RecordFlipHorizontal(present, "bob", Day(2024, 6, 1), second));
    const std::string file = (folder.path() / "revised.dcm").string();
    ASSERT_TRUE(qm::test::WriteDataset(present, file));
    int status = 0;
    // +L prints long values in full; a shortened line could lose the closing bracket that the
    // expected texts include.
    const std::string dump = Capture("dcmdump +L " + file, &status);
    ASSERT_EQ(status, 0) << dump;
    // Elements stand in tag order inside each item.
    const char* expected[] = {
        "(0400,0561) SQ",
        "(0008,1070) PN [alice]",
        "(0400,0550) SQ",
        "(0010,0010) PN [Old^Name]",
        "(0010,0020) LO (no value available)",
        "(0010,0030) DA [19700101]",
        "(c000,000f) LT [Rotate 90.00; Invert]",
        "(0400,0562) DT [20240506070800",
        "(0400,0563) LO (no value available)",
        "(0400,0564) LO [North Clinic]",
        "(0400,0565) CS [CORRECT]",
        "(0008,1070) PN [bob]",
        "(c000,000f) LT [FlipH]",
        "(0400,0565) CS [CORRECT]",
    };
    // Each search resumes at the previous match, so the list checks order while letting other
    // lines stand between. That is how the second CORRECT line is told from the first: it must
    // come after the one with bob.
    size_t at = 0;
    for (const char* line : expected) {
        const size_t found = dump.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " (in order) not in\n" << dump;
        at = found;
    }
    const struct {
        int index;
        const char* line;
    } audit[] = {
        {0, "2024/05/06 - User(alice) - (0010:0010) - PatientName - OriginalValue(Old^Name)"},
        {1, "2024/05/06 - User(alice) - (0010:0020) - PatientID - OriginalValue()"},
        {2, "2024/05/06 - User(alice) - (0010:0030) - PatientBirthDate - OriginalValue(19700101)"},
        {3, "2024/05/06 - User(alice) - OP(Image) - OriginalValue(Rotate 90.00; Invert)"},
        {4, "2024/06/01 - User(bob) - OP(Image) - OriginalValue(FlipH)"},
    };
    // With a null item the audit covers the whole history, here five lines from two items. Further
    // down, passing the second item limits it to bob's single line.
    const CString lines = FormatRevisionAudit(present, "\n", Ko::Dicom::Dataset(nullptr));
    std::string all = lines.GetString();
    for (const auto& a : audit) {
        const size_t end = all.find('\n');
        EXPECT_EQ(all.substr(0, end), a.line) << a.index;
        // The compared line is cut off the front. After the last line no newline is found and the
        // rest becomes empty, so the check behind the loop fails on surplus lines.
        all = end == std::string::npos ? std::string() : all.substr(end + 1);
    }
    EXPECT_TRUE(all.empty()) << all;
    EXPECT_EQ(FormatRevisionAudit(present, "|", second), CString("2024/06/01 - User(bob) - OP(Image) - OriginalValue(FlipH)"));
}

TEST(RevisionHistory, TheLegacyTextIsReadAndMigratedByTheNextRevision)
{
    QM_REQUIRE_PEER(qm::test::HaveCommand("dump2dcm"), "dcmtk");
    qm::test::TempFolder folder;
    const Ko::Dicom::Dataset dataset = qm::test::DatasetFromDump(folder, "legacy_revisions.dump");
    ASSERT_NE(dataset.Get(), nullptr);
    CKoDicomRevisionArray entries;
    ASSERT_TRUE(CollectAllRevisions(dataset, entries));
    // One block can yield several entries. An entry with tag 0 stands for an image operation and
    // carries its text in the description.
    ASSERT_EQ(entries.GetSize(), 4);  // the unmatched item and the empty block are skipped
    EXPECT_EQ(entries[0].tag, 0x00100010u);
    EXPECT_EQ(entries[0].user, CString("alice"));
    EXPECT_EQ(entries[0].modified, Day(2020, 1, 5));
    EXPECT_EQ(entries[1].description, CString("Invert"));
    EXPECT_EQ(entries[1].tag, 0u);
    EXPECT_EQ(entries[2].description, CString("FlipH"));
    EXPECT_TRUE(entries[2].user.IsEmpty());
    EXPECT_EQ(entries[3].tag, 0x00100020u);

    Ko::Dicom::Dataset item(nullptr);
    // Recording a new value is what triggers the migration. The four old entries must then appear
    // in the audit ahead of carol's. Within the 2021 revision PatientID now precedes FlipH, the
    // reverse of entries[2] and entries[3], because the operations text has the higher tag in its
    // item.
    ASSERT_TRUE(RecordPreviousValue(dataset, "carol", Day(2024, 1, 1), 0x00100010, "New^Name", item));
    EXPECT_FALSE(!!dataset.GetElement(0xC0000005)) << "the legacy text stays after its migration";
    const CString audit = FormatRevisionAudit(dataset, "\n", Ko::Dicom::Dataset(nullptr));
    EXPECT_EQ(audit, CString("2020/01/05 - User(alice) - (0010:0010) - PatientName - OriginalValue(Old^Name)\n"
                             "2020/01/05 - User(alice) - OP(Image) - OriginalValue(Invert)\n"
                             "2021/03/01 - (0010:0020) - PatientID - OriginalValue(PID-6)\n"
                             "2021/03/01 - OP(Image) - OriginalValue(FlipH)\n"
                             "2024/01/01 - User(carol) - (0010:0010) - PatientName - OriginalValue(New^Name)"));
    // A text that leaves characters outside blocks cannot be migrated.
    const Ko::Dicom::Dataset broken;
    SetDicomString(broken, 0xC0000005, "<<REV(20200105):Invert(1)", TRUE);
    Ko::Dicom::Dataset none(nullptr);
    // A failed migration makes the whole recording fail, so the caller has to check the result. A
    // null dataset is refused in the same way.
    EXPECT_FALSE(RecordInvert(broken, "x", 0, none));
    EXPECT_FALSE(RecordInvert(Ko::Dicom::Dataset(nullptr), "x", 0, none));
}

}  // namespace
