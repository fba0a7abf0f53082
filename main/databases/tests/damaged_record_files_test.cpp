// Damaged record files, one table row for each database of the engine: a
// file cut inside a record or exactly where a record ends, a record whose
// bytes became garbage or had one byte flipped, and a file emptied. Opening
// reports the damage with the file's name and what was kept, keeps the file
// as it was found beside it before anything writes (an emptied or unreadable
// one stays as it is and off-line), and never hands out the garbage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database_test_support.h"
#include "databases/calibrations_database.h"
#include "databases/doctors_database.h"
#include "databases/failed_store_queue.h"
#include "databases/groups.h"
#include "databases/images_database.h"
#include "databases/patient_extra_info_database.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "databases/users.h"
#include "databases/worklist_database.h"
#include "dicom_adapters/dicom_values.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "utility/last_error.h"

namespace {

using qm::test::DatabaseFolder;
using qm::test::ReadBytes;

// The expected texts spell out "11 records were kept", which is this count less the one damaged
// record, so changing it means changing those texts too. It must also stay above 5, the record at
// which the cuts are made.
constexpr int kRecords = 12;

// One row of the table. The tests work through the base class CKRMDatabaseFile, and a row holds
// what differs between the databases. Its add casts the file to the row's own class, so it may
// only be given a file that the same row's open returned.
struct Kind {
    const char* name;
    const char* fileName;
    // Bytes of the record alone. The four-byte flag word in front of each record is not counted
    // here; SlotOffset adds it.
    uint32_t recordSize;
    // The offset in the record of a field whose garbage makes it damaged.
    uint32_t damagedField;
    // Gives null when the database refuses the path, so a test can tell a refused open from one
    // that kept some records.
    std::function<std::unique_ptr<CKRMDatabaseFile>(const std::string& path)> open;
    // The number goes into the record's key, so a new number makes a new record where a repeated
    // one could update an old one. SetUp uses 0 to 11 and the tests add 99, which is never taken.
    std::function<bool(CKRMDatabaseFile&, int)> add;
};

// A distinct UID for each number: Uid(3) ends in ".100.3".
std::string Uid(int i) { return "1.2.826.0.1.3680043.10.1234.100." + std::to_string(i); }

// A new database joins all the tests by getting a row here. Its add must fill the field that
// damagedField points into or leave it zero, and must make a key that differs for each number.
const Kind kKinds[] = {
    {"forwarding queue", CKRMDatabaseToStore::kFileName, CKRMDatabaseToStore::kRecordSize,
     offsetof(_KRMToStoreEntry, sopInstanceUid),
     [](const std::string& path) -> std::unique_ptr<CKRMDatabaseFile> {
         auto queue = std::make_unique<CKRMDatabaseToStore>();
         // The choice yields a pointer to the concrete class, which becomes one to the base class
         // on return. After a failed open the object is destroyed here and the caller gets null.
         return queue->OpenPath(path.c_str()) ? std::move(queue) : nullptr;
     },
     [](CKRMDatabaseFile& file, int i) {
         _KRMToStoreEntry entry{};
         KRMSetFieldText(entry.sopInstanceUid, Uid(i).c_str());
         KRMSetFieldText(entry.serverNickname, "PACS");
         return static_cast<CKRMDatabaseToStore&>(file).AddRecord(&entry) != FALSE;
     }},
    {"failed stores", CKRMDatabaseFailedStores::kFileName, CKRMDatabaseFailedStores::kRecordSize,
     offsetof(_KRMFailedStoreEntry, toStore) + offsetof(_KRMToStoreEntry, sopInstanceUid),
     [](const std::string& path) -> std::unique_ptr<CKRMDatabaseFile> {
         auto queue = std::make_unique<CKRMDatabaseFailedStores>();
         return queue->OpenPath(path.c_str()) ? std::move(queue) : nullptr;
     },
     [](CKRMDatabaseFile& file, int i) {
         // The UID alone differs from call to call; server, code and text are the same for each
         // record.
         return static_cast<CKRMDatabaseFailedStores&>(file).AddFailure(Uid(i).c_str(), "PACS", 7, "refused", 1) !=
                FALSE;
     }},
    {"patients", CKRMDatabasePatients::kFileName, CKRMDatabasePatients::kRecordSize,
     offsetof(_KRMPatientEntry, birthDate),
     [](const std::string& path) -> std::unique_ptr<CKRMDatabaseFile> {
         auto patients = std::make_unique<CKRMDatabasePatients>();
         return patients->OpenPath(path.c_str()) ? std::move(patients) : nullptr;
     },
     [](CKRMDatabaseFile& file, int i) {
         _KRMPatientEntry entry{};
         const std::string id = "QM-" + std::to_string(i);
         // The birth date is the field the garbage test overwrites in this row, so it gets a
         // plausible value here that moves by one for each record.
         SetPatientEntryFields(&entry, id.c_str(), "DOE^JANE", 40000.0 + i, "F", nullptr, nullptr, nullptr);
         return static_cast<CKRMDatabasePatients&>(file).AddOrUpdatePatient(&entry) != FALSE;
     }},
    {"images", CKRMDatabaseImages::kFileName, CKRMDatabaseImages::kRecordSize,
     offsetof(_KRMImageEntry, patientId),
     [](const std::string& path) -> std::unique_ptr<CKRMDatabaseFile> {
         auto images = std::make_unique<CKRMDatabaseImages>();
         // This database is opened by folder, so the file name is cut off the path again. That
         // reaches the same file because SetUp builds the path from the folder and this row's
         // kFileName.
         const std::string folder = std::filesystem::path(path).parent_path().string();
         return images->MountDB(folder.c_str(), 0, TRUE) ? std::move(images) : nullptr;
     },
     [](CKRMDatabaseFile& file, int i) {
         _KRMImageEntry entry{};
         // The instance UID and the patient ID differ for each number, while all the images share
         // one study and one series.
         KRMSetFieldText(entry.sopInstanceUid, Uid(i).c_str());
         KRMSetFieldText(entry.studyInstanceUid, "1.2.826.0.1.3680043.10.1234.7");
         KRMSetFieldText(entry.seriesInstanceUid, "1.2.826.0.1.3680043.10.1234.8");
         KRMSetFieldText(entry.sopClassUid, "1.2.840.10008.5.1.4.1.1.1.3");
         KRMSetFieldText(entry.patientId, ("QM-" + std::to_string(i)).c_str());
         KRMSetFieldText(entry.modality, "IO");
         return static_cast<CKRMDatabaseImages&>(file).AddImageEntry(&entry) != FALSE;
     }},
    {"worklist", CKRMDatabaseWorklist::kFileName, CKRMDatabaseWorklist::kRecordSize, 100,
     [](const std::string& path) -> std::unique_ptr<CKRMDatabaseFile> {
         auto worklist = std::make_unique<CKRMDatabaseWorklist>();
         // Opened by folder like the images, so only the parent of the path is passed on.
         const std::string folder = std::filesystem::path(path).parent_path().string();
         return worklist->Open(folder.c_str()) ? std::move(worklist) : nullptr;
     },
     [](CKRMDatabaseFile& file, int i) {
         Ko::Dicom::Dataset item;
         // The entry is built from DICOM attributes and not from a record struct: Study Instance
         // UID and Patient ID vary with the number, Patient's Name is fixed.
         SetDicomString(item, 0x0020000D, Uid(i).c_str(), TRUE);
         SetDicomString(item, 0x00100020, ("WL-" + std::to_string(i)).c_str(), TRUE);
         SetDicomString(item, 0x00100010, "ROE^RITA", TRUE);
         return static_cast<CKRMDatabaseWorklist&>(file).AddEntry(item) != FALSE;
     }},
    {"calibrations", CKRMDatabaseCalibrations::kFileName, CKRMDatabaseCalibrations::kRecordSize,
     offsetof(_KRMCalibrationRecord, model),
     [](const std::string& path) -> std::unique_ptr<CKRMDatabaseFile> {
         auto calibrations = std::make_unique<CKRMDatabaseCalibrations>();
         return calibrations->OpenPath(path.c_str()) ? std::move(calibrations) : nullptr;
     },
     [](CKRMDatabaseFile& file, int i) {
         _KRMCalibrationRecord record{};
         KRMSetFieldText(record.manufacturer, "Maker");
         KRMSetFieldText(record.model, ("Sensor " + std::to_string(i)).c_str());
         // The small side stays below the large side of 1500 for each number in use: 1000 for the
         // first record, 1099 for the added record 99.
         record.sizeSmall = 1000 + static_cast<uint32_t>(i);
         record.sizeLarge = 1500;
         record.factor = 1.25;
         return static_cast<CKRMDatabaseCalibrations&>(file).AddCalibration(&record) != FALSE;
     }},
    {"doctors", CKRMDatabaseDoctors::kFileName, CKRMDatabaseDoctors::kRecordSize, offsetof(_KRMDoctorEntry, name),
     [](const std::string& path) -> std::unique_ptr<CKRMDatabaseFile> {
         auto doctors = std::make_unique<CKRMDatabaseDoctors>();
         return doctors->OpenPath(path.c_str()) ? std::move(doctors) : nullptr;
     },
     [](CKRMDatabaseFile& file, int i) {
         _KRMDoctorEntry entry{};
         KRMSetFieldText(entry.doctorId, ("DR-" + std::to_string(i)).c_str());
         KRMSetFieldText(entry.name, "GRAY^ALICE");
         return static_cast<CKRMDatabaseDoctors&>(file).AddOrUpdateDoctor(&entry) != FALSE;
     }},
    {"extra patient information", CKRMDatabasePatientExtraInfo::kFileName, CKRMDatabasePatientExtraInfo::kRecordSize,
     offsetof(tagExtendedDemographics, patientName),
     [](const std::string& path) -> std::unique_ptr<CKRMDatabaseFile> {
         auto extra = std::make_unique<CKRMDatabasePatientExtraInfo>();
         return extra->MountPath(path.c_str()) ? std::move(extra) : nullptr;
     },
     [](CKRMDatabaseFile& file, int i) {
         _KRMPatientExtraInfoEntry entry{};
         // The demographics block carries its own size, which is filled in before the record is
         // handed over.
         entry.demographics.size = sizeof(entry.demographics);
         KRMSetFieldText(entry.demographics.patientId, ("QM-" + std::to_string(i)).c_str());
         KRMSetFieldText(entry.demographics.patientName, "DOE^JANE");
         entry.demographics.hairColor = 3;
         return static_cast<CKRMDatabasePatientExtraInfo&>(file).AddOrUpdate(&entry) != FALSE;
     }},
    {"groups", CKRMDatabaseGroups::kFileName, sizeof(_OADPGroupPermissionsRecord), 40,
     [](const std::string& path) -> std::unique_ptr<CKRMDatabaseFile> {
         auto groups = std::make_unique<CKRMDatabaseGroups>();
         return groups->OpenPath(path.c_str()) ? std::move(groups) : nullptr;
     },
     [](CKRMDatabaseFile& file, int i) {
         const std::string dn = "cn=group" + std::to_string(i) + ",dc=example,dc=org";
         // The remainder keeps the shift within the low 16 bits: group 11 gets bit 11, and group
         // 99 gets bit 3, since 99 % 16 is 3.
         return static_cast<CKRMDatabaseGroups&>(file).AddGroup(dn.c_str(), "Group", 1u << (i % 16), 0) != FALSE;
     }},
    {"users", CKRMUsers::kFileName, CKRMDatabaseUsers::kRecordSize, offsetof(_OUPWDUserPasswordEntry, userName),
     [](const std::string& path) -> std::unique_ptr<CKRMDatabaseFile> {
         auto users = std::make_unique<CKRMDatabaseUsers>();
         return users->OpenPath(path.c_str()) ? std::move(users) : nullptr;
     },
     [](CKRMDatabaseFile& file, int i) {
         _OUPWDUserPasswordEntry entry{};
         KRMSetFieldText(entry.userId, ("user" + std::to_string(i)).c_str());
         KRMSetFieldText(entry.userName, "A User");
         // The users go in through the base class's own call, so no cast is needed. It answers
         // with a number, where -1 means that nothing was added, and not with a BOOL like the
         // other rows.
         return file.AddEncipheredRecord(&entry) != -1;
     }},
};

// Each test runs once for each row of kKinds, starting from a closed file of twelve intact records
// that SetUp wrote through the database itself. The tests then damage the bytes on disk and open
// the file again.
class DamagedRecordFiles : public ::testing::TestWithParam<Kind> {
protected:
    // The order matters: the message hook comes first so that no box goes unrecorded, and the data
    // root is set before the open because two of the databases look for their keys there.
    void SetUp() override
    {
        // Each box is kept as "caption: text" and answered No. The hook holds a pointer to this
        // fixture, so it has to be taken out before the fixture goes away.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDNO;
        });
        // The record keys of the users and the groups live under the data root.
        qm::platform::SetDataRootOverride(folder.Path());
        path = folder.File(GetParam().fileName);
        // A local on purpose: the database is destroyed when SetUp returns, so no open object
        // stands between the tests and the bytes they change.
        auto file = GetParam().open(path);
        ASSERT_TRUE(file);
        // Record numbers follow the order of these adds, starting at 0, so "record 3" in the tests
        // is the one added with i = 3.
        for (int i = 0; i < kRecords; ++i)
            ASSERT_TRUE(GetParam().add(*file, i)) << i;
        ASSERT_EQ(file->GetRecordCount(), kRecords);
        // Whatever was shown while the file was being filled must not count as a damage report.
        boxes.clear();
    }
    // The hook and the data root outlive the fixture, so both are undone here; otherwise the next
    // message box would call into a destroyed object.
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::platform::SetDataRootOverride(std::string());
    }

    // Sixteen header bytes come first, then slots of equal size, each a four-byte flag word
    // followed by the record. With a record size of 100, slot 5 starts at 16 + 5 * 104 = 536 and
    // its record at 540. SlotOffset(n) is also the file's length when it holds exactly n records.
    uint64_t SlotOffset(int record) const { return 16 + static_cast<uint64_t>(record) * (GetParam().recordSize + 4); }
    std::string Kept() const
    {
        // The word is joined straight to the full file name, extension included, with no
        // separator. The expected messages quote this same path.
        return path + "DAMAGED";
    }
    // What the open reported: its box, or where the database reports its
    // own damage (the users), the report it left.
    std::string Report(const CKRMDatabaseFile* file) const
    {
        // Only the first box is compared; ReportCount is what notices a second one.
        if (!boxes.empty())
            return boxes[0];
        // After a failed open there is no object to ask, so a null file means the report is taken
        // from OSPLastError.
        const CString report = file ? file->GetDamageReport() : OSPLastError;
        // The prefix has the form the hook gives to a box, so one expected text serves both ways
        // of reporting. With no report the result is empty, without the prefix.
        return report.IsEmpty() ? std::string() : "Damaged Database: " + std::string(report.GetString());
    }
    // Counts the boxes, or gives 1 or 0 for a report left without a box. Expecting exactly 1
    // therefore also fails a database that shows the same damage twice.
    size_t ReportCount(const CKRMDatabaseFile* file) const { return boxes.empty() ? !Report(file).empty() : boxes.size(); }

    DatabaseFolder folder;
    std::string path;
    // The boxes in the order they were shown. Tests that open the file more than once clear this
    // in between.
    std::vector<std::string> boxes;
};

TEST_P(DamagedRecordFiles, ACutInsideARecordIsReportedWithWhatWasKept)
{
    // The 17 bytes left of slot 5 are its flag word and 13 bytes of its record, so records 0 to 4
    // are whole and record 5 is not.
    std::filesystem::resize_file(path, SlotOffset(5) + 17);
    // Read after the cut and before the open: this is the state the kept copy must match, the
    // broken tail included.
    const std::vector<unsigned char> before = ReadBytes(path);
    auto file = GetParam().open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetRecordCount(), 5);
    ASSERT_EQ(ReportCount(file.get()), 1u);
    // The first 5 is the number of the cut record and the second the count of those before it.
    // They agree because numbering starts at 0.
    EXPECT_EQ(Report(file.get()), "Damaged Database: The database file '" + path +
                            "' is damaged: it ends inside record 5, which is lost with anything that followed it. 5 "
                            "records were kept.\n\nThe file as it was found is kept as '" + Kept() + "'.");
    EXPECT_EQ(ReadBytes(Kept()), before);
    // The next add fills the cut record's slot whole.
    EXPECT_TRUE(GetParam().add(*file, 99));
    // Five records kept and one added. A slot that was still counted as damaged or skipped would
    // show up here.
    EXPECT_EQ(file->GetRecordCount(), 6);
}

TEST_P(DamagedRecordFiles, ARecordOfGarbageIsNeitherCountedNorHandedOut)
{
    {
        // Opening for both reading and writing leaves the rest of the file in place; opening for
        // writing alone would empty it. The block closes the stream, so the bytes are on disk
        // before they are read back.
        std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
        // The 4 steps over the flag word, which stays as it was written; the row's field offset
        // counts from the start of the record.
        bytes.seekp(static_cast<std::streamoff>(SlotOffset(3) + 4 + GetParam().damagedField));
        const char garbage[] = "\x01\xfe\xff\x7f\xff\xff\xff\xff";
        // Exactly eight bytes: the terminating zero of the literal is not written.
        bytes.write(garbage, 8);
    }
    const std::vector<unsigned char> before = ReadBytes(path);
    auto file = GetParam().open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetRecordCount(), kRecords - 1);
    ASSERT_EQ(ReportCount(file.get()), 1u);
    EXPECT_EQ(Report(file.get()), "Damaged Database: 1 records of the database file '" + path +
                                      "' are damaged and are not used. 11 records were kept.");
    // Compared before anything is added, so it shows that opening alone writes nothing to the
    // file, not even a mark on the damaged record.
    EXPECT_EQ(ReadBytes(path), before) << "left as it is";
    LONG cursor = -1;
    // GetNext fills in eight bytes ahead of the record, so the buffer must be that much larger
    // than the record size. The first four of them are the record's number.
    std::vector<unsigned char> record(8 + GetParam().recordSize);
    std::vector<LONG> numbers;
    if (file->GetFirst(cursor))
        while (file->GetNext(cursor, record.data())) {
            int32_t number = 0;
            // Copied out because a byte buffer gives no promise of alignment for an int32_t.
            std::memcpy(&number, record.data(), 4);
            numbers.push_back(number);
        }
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 3), 0) << "the damaged record was handed out";
    // Together with the check above, this shows that the other eleven are all still handed out and
    // that the walk does not stop at the damaged record.
    EXPECT_EQ(numbers.size(), static_cast<size_t>(kRecords - 1));
}

// Cut exactly where record 5 ends: the change file beside the database,
// which every writer grows only after the record it reports is in the file,
// still knows every record number that was written.
TEST_P(DamagedRecordFiles, ACutWhereARecordEndsIsReportedWithWhatWasKept)
{
    // The length is now exactly that of an intact file of five records, so nothing inside the file
    // itself gives the cut away.
    std::filesystem::resize_file(path, SlotOffset(5));
    const std::vector<unsigned char> before = ReadBytes(path);
    {
        auto file = GetParam().open(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetRecordCount(), 5);
        ASSERT_EQ(ReportCount(file.get()), 1u);
        const std::string report = Report(file.get());
        // The report is checked at its start and its end only, which leaves open the number of
        // lost slots named between them. Searching backwards from position 0 is a test for "begins
        // with".
        const std::string start = "Damaged Database: The database file '" + path +
                                  "' is damaged: it is cut short before record 5, and the ";
        EXPECT_EQ(report.rfind(start, 0), 0u) << report;
        const std::string end = " record slots that followed are lost. 5 records were kept.\n\nThe file as it was "
                                "found is kept as '" + Kept() + "'.";
        // Without this a shorter report would make the subtraction below wrap around, and substr
        // would throw instead of the test failing with a message.
        ASSERT_GE(report.size(), end.size());
        EXPECT_EQ(report.substr(report.size() - end.size()), end) << report;
        EXPECT_EQ(ReadBytes(Kept()), before);
        EXPECT_TRUE(GetParam().add(*file, 99));
        EXPECT_EQ(file->GetRecordCount(), 6);
    }
    // Reported once: the next open finds the file and its change file agree.
    boxes.clear();
    // The first database was destroyed with the block above, so this open sees only what was left
    // on disk, the added record included.
    auto again = GetParam().open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetRecordCount(), 6);
    EXPECT_EQ(Report(again.get()), "");
}

// One byte of record 3 flipped, in a field no other check looks at: the
// check the record carries in its flag word finds it.
TEST_P(DamagedRecordFiles, AFlippedByteIsFoundAndTheRecordNotHandedOut)
{
    {
        std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
        // Just past the middle of the record. With a record size of 100 that is byte 51 of record
        // 3, at 16 + 3 * 104 + 4 + 51 = 383 in the file.
        const auto at = static_cast<std::streamoff>(SlotOffset(3) + 4 + GetParam().recordSize / 2 + 1);
        bytes.seekg(at);
        char byte = 0;
        bytes.read(&byte, 1);
        // Flipping one bit always gives a different byte, whatever was there, which writing a
        // fixed value would not.
        byte = static_cast<char>(byte ^ 0x10);
        // Reading moved the position on by one, so it is set back to overwrite the same byte. A
        // file stream also needs a seek between reading and writing.
        bytes.seekp(at);
        bytes.write(&byte, 1);
    }
    // Taken after the flip, so the comparison at the end is with the damaged bytes and not with
    // the record as first written.
    const std::vector<unsigned char> before = ReadBytes(path);
    auto file = GetParam().open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetRecordCount(), kRecords - 1);
    ASSERT_EQ(ReportCount(file.get()), 1u);
    EXPECT_EQ(Report(file.get()), "Damaged Database: 1 records of the database file '" + path +
                                      "' are damaged and are not used. 11 records were kept.");
    LONG cursor = -1;
    std::vector<unsigned char> record(8 + GetParam().recordSize);
    LONG handedOut = 0;
    if (file->GetFirst(cursor))
        while (file->GetNext(cursor, record.data())) {
            int32_t number = 0;
            std::memcpy(&number, record.data(), 4);
            EXPECT_NE(number, 3) << "the damaged record was handed out";
            ++handedOut;
        }
    // All the others must still come out: one bad record must not end the walk.
    EXPECT_EQ(handedOut, kRecords - 1);
    // An add never takes the damaged record's slot.
    EXPECT_TRUE(GetParam().add(*file, 99));
    const std::vector<unsigned char> after = ReadBytes(path);
    // Cuts out the whole of slot 3, flag word and record, up to where slot 4 starts. Equal slices
    // mean the add neither reused the slot nor repaired or cleared it.
    auto slotOf = [this](const std::vector<unsigned char>& bytes) {
        return std::vector<unsigned char>(bytes.begin() + static_cast<std::ptrdiff_t>(SlotOffset(3)),
                                          bytes.begin() + static_cast<std::ptrdiff_t>(SlotOffset(4)));
    };
    EXPECT_EQ(slotOf(after), slotOf(before));
}

// Emptied: the change file shows that records were written, so this is no
// new file: it stays as it is (no new header over it) and the database
// stays off-line, with the report saying so.
TEST_P(DamagedRecordFiles, AnEmptiedFileIsLeftAsItIsAndReported)
{
    std::filesystem::resize_file(path, 0);
    auto file = GetParam().open(path);
    EXPECT_FALSE(file) << "an emptied database was opened as a new one";
    // The open gave no object, so the text comes from a box or from OSPLastError.
    const std::string report = Report(nullptr);
    EXPECT_EQ(report.rfind("Damaged Database: The ", 0), 0u) << report;
    // The count of records that follows "shows that" is not checked, so the wording after it may
    // differ between databases.
    EXPECT_NE(report.find(path + "' is damaged: it is empty, though its change file shows that "), std::string::npos)
        << report;
    // Still zero bytes: a header written by the refused open would make the file longer.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

// A file an earlier release wrote (records without a check in their flag
// word) reads as it always did.
TEST_P(DamagedRecordFiles, RecordsWithoutACheckStillRead)
{
    {
        // The file is changed in memory and written back whole. In each of the twelve slots only
        // the four bytes of the flag word become zero; the header and the records keep their
        // bytes.
        std::vector<unsigned char> bytes = ReadBytes(path);
        for (int record = 0; record < kRecords; ++record)
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(SlotOffset(record)), 4, 0);
        qm::test::WriteBytes(path, bytes);
    }
    auto file = GetParam().open(path);
    ASSERT_TRUE(file);
    // A flag word of zero must mean "no check to compare" and not "the check failed", or all
    // twelve records would be dropped.
    EXPECT_EQ(file->GetRecordCount(), kRecords);
    EXPECT_EQ(Report(file.get()), "");
}

// Names each run after its row. GoogleTest takes only letters, digits and underscores in such
// names, so "extra patient information" becomes "extra_patient_information". Row names must stay
// distinct after this change.
INSTANTIATE_TEST_SUITE_P(EachKind, DamagedRecordFiles, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

}  // namespace
