// The worklist database: records, entry files, the patient they record.
#include <filesystem>
#include <fstream>

#include "databases/worklist_database.h"
#include "image_database_fixture.h"
#include "utility/last_error.h"

namespace {

using qm::test::ImageDatabaseTest;
using qm::test::RunKrmdb;

Ko::Dicom::Dataset WorklistItem(const char* study, const char* comments = "A comment")
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x0020000D, study, TRUE);
    SetDicomString(dataset, 0x00100020, "WL1", TRUE);
    SetDicomString(dataset, 0x00100010, "ROE^RITA", TRUE);
    SetDicomString(dataset, 0x00104000, comments, TRUE);
    SetDicomString(dataset, 0x00400007, "Bitewing series", TRUE);
    SetDicomString(dataset, 0x00400002, "20240401", TRUE);  // top level only
    SetDicomString(dataset, 0x00400003, "0930", TRUE);
    return dataset;
}

class WorklistTest : public ImageDatabaseTest {
protected:
    void SetUp() override
    {
        ImageDatabaseTest::SetUp();
        ASSERT_TRUE(worklist.Open(folder.Path().c_str()));
    }
    void TearDown() override
    {
        worklist.Close();
        ImageDatabaseTest::TearDown();
    }
    std::string EntryFile(const std::string& uid) const { return folder.Path() + "/Worklist/" + uid + ".DIC"; }
    CKRMDatabaseWorklist worklist;
};

TEST_F(WorklistTest, TwoImportsLeaveOneRecordAndOneFileWithItsReservedBytes)
{
    ASSERT_TRUE(worklist.AddEntry(WorklistItem("1.5.1")));
    const std::string database = folder.File(CKRMDatabaseWorklist::kFileName);
    // Another release wrote something into the reserved bytes.
    const std::string dump = RunKrmdb("dump '" + database + "'");
    const std::string slotStart = "slot 0 flags checked data ";
    const size_t at = dump.find(slotStart);
    ASSERT_NE(at, std::string::npos) << dump;
    std::string hex = dump.substr(at + slotStart.size(), 968 * 2);
    hex.replace(0, 16, "0102030405060708");
    RunKrmdb("write '" + database + "' 0 " + hex);

    ASSERT_TRUE(worklist.AddEntry(WorklistItem("1.5.1", "Second comment")));
    EXPECT_EQ(worklist.GetRecordCount(), 1);
    _KRMWorklistRecord record;
    ASSERT_EQ(worklist.FindByStudyUid("1.5.1", &record), 0);
    const BYTE expected[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(record.entry.reserved, expected, 8), 0);
    EXPECT_STREQ(KRMFieldText(record.entry.patientComments), "Second comment");
    int files = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(folder.Path() + "/Worklist"))
        ++files;
    EXPECT_EQ(files, 1);
    const Ko::Dicom::Dataset written{Ko::Path(EntryFile("1.5.1").c_str())};
    EXPECT_STREQ(GetDicomString(written, 0x00104000), "Second comment");
    EXPECT_EQ(thePatientsDatabase.GetRecordCount(), 1);
}

TEST_F(WorklistTest, FieldsFallBackAndAreCut)
{
    const std::string longComment(300, 'c');
    ASSERT_TRUE(worklist.AddEntry(WorklistItem("1.5.2", longComment.c_str())));
    _KRMWorklistRecord record;
    ASSERT_NE(worklist.FindByStudyUid("1.5.2", &record), -1);
    EXPECT_EQ(std::string(KRMFieldText(record.entry.patientComments).GetString()), longComment.substr(0, 223));
    EXPECT_STREQ(KRMFieldText(record.entry.requestedProcedureLocation), "Bitewing series");
    EXPECT_STREQ(KRMFieldText(record.entry.scheduledStepDescription), "Bitewing series");
    EXPECT_DOUBLE_EQ(record.entry.scheduledStart, COleDateTime(2024, 4, 1, 9, 30, 0));

    // A step item's start wins over the top level's.
    Ko::Dicom::Dataset dataset = WorklistItem("1.5.3");
    Ko::Dicom::Dataset step;
    SetDicomString(step, 0x00400002, "20240505", TRUE);
    SetDicomString(step, 0x00400001, "STATION1", TRUE);
    ASSERT_TRUE(dataset.GetOrCreate(0x00400100, qm::dicom::VrCode("SQ")).SetItem(0, step));
    SYSTEMTIME scheduled{};
    _KRMWorklistEntry entry;
    ASSERT_TRUE(BuildWorklistEntryFromDataset(dataset, &entry, &scheduled));
    EXPECT_DOUBLE_EQ(entry.scheduledStart, COleDateTime(2024, 5, 5, 0, 0, 0));
    EXPECT_EQ(scheduled.wYear, 2024);
    EXPECT_EQ(scheduled.wMonth, 5);
    EXPECT_EQ(scheduled.wDay, 5);
    EXPECT_STREQ(KRMFieldText(entry.scheduledStationAeTitle), "STATION1");
}

TEST_F(WorklistTest, FailuresAndMissingRecords)
{
    // A "Worklist" that is a file: no folder, nothing recorded anywhere.
    std::ofstream(folder.Path() + "/Worklist") << "in the way";
    OSPLastError.Empty();
    EXPECT_FALSE(worklist.AddEntry(WorklistItem("1.5.4")));
    EXPECT_EQ(std::string(OSPLastError.GetString()), "Unable to create target image path " + folder.Path() + "/Worklist");
    EXPECT_EQ(worklist.GetRecordCount(), 0);
    EXPECT_EQ(thePatientsDatabase.GetRecordCount(), 0);
    std::filesystem::remove(folder.Path() + "/Worklist");

    // A file left without its record: the record is added all the same.
    std::filesystem::create_directories(folder.Path() + "/Worklist");
    std::ofstream(EntryFile("1.5.5")) << "left over";
    ASSERT_TRUE(worklist.AddEntry(WorklistItem("1.5.5")));
    EXPECT_NE(worklist.FindByStudyUid("1.5.5"), -1);
    const Ko::Dicom::Dataset written{Ko::Path(EntryFile("1.5.5").c_str())};
    EXPECT_STREQ(GetDicomString(written, 0x0020000D), "1.5.5");

    // A Study Instance UID that would name a file elsewhere.
    EXPECT_FALSE(worklist.AddEntry(WorklistItem("../1.5.6")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/1.5.6.DIC"));
}

}  // namespace
