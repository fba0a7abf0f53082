// Damaged record files of the forwarding queue, the failed stores and the
// patients, one table row each: a file cut inside a record, and a record
// whose bytes became garbage. Opening reports the damage with the file's
// name and what was kept, keeps the file as it was found beside it before
// anything writes, and never hands out the garbage.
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
#include "databases/failed_store_queue.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "platform/ui/message_box.h"

namespace {

using qm::test::DatabaseFolder;
using qm::test::ReadBytes;

constexpr int kRecords = 12;

struct Kind {
    const char* name;
    const char* fileName;
    uint32_t recordSize;
    // The offset in the record of a field whose garbage makes it damaged.
    uint32_t damagedField;
    std::function<std::unique_ptr<CKRMDatabaseFile>(const std::string& path)> open;
    std::function<bool(CKRMDatabaseFile&, int)> add;
};

std::string Uid(int i) { return "1.2.826.0.1.3680043.10.1234.100." + std::to_string(i); }

const Kind kKinds[] = {
    {"forwarding queue", CKRMDatabaseToStore::kFileName, CKRMDatabaseToStore::kRecordSize,
     offsetof(_KRMToStoreEntry, sopInstanceUid),
     [](const std::string& path) -> std::unique_ptr<CKRMDatabaseFile> {
         auto queue = std::make_unique<CKRMDatabaseToStore>();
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
         SetPatientEntryFields(&entry, id.c_str(), "DOE^JANE", 40000.0 + i, "F", nullptr, nullptr, nullptr);
         return static_cast<CKRMDatabasePatients&>(file).AddOrUpdatePatient(&entry) != FALSE;
     }},
};

class DamagedRecordFiles : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
        path = folder.File(GetParam().fileName);
        auto file = GetParam().open(path);
        ASSERT_TRUE(file);
        for (int i = 0; i < kRecords; ++i)
            ASSERT_TRUE(GetParam().add(*file, i)) << i;
        ASSERT_EQ(file->GetRecordCount(), kRecords);
        boxes.clear();
    }
    void TearDown() override { qm::platform::ui::SetMessageBoxHook(nullptr); }

    uint64_t SlotOffset(int record) const { return 16 + static_cast<uint64_t>(record) * (GetParam().recordSize + 4); }
    std::string Kept() const
    {
        return path + "DAMAGED";
    }

    DatabaseFolder folder;
    std::string path;
    std::vector<std::string> boxes;
};

TEST_P(DamagedRecordFiles, ACutInsideARecordIsReportedWithWhatWasKept)
{
    std::filesystem::resize_file(path, SlotOffset(5) + 17);
    const std::vector<unsigned char> before = ReadBytes(path);
    auto file = GetParam().open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetRecordCount(), 5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Damaged Database: The database file '" + path +
                            "' is damaged: it ends inside record 5, which is lost with anything that followed it. 5 "
                            "records were kept.\n\nThe file as it was found is kept as '" + Kept() + "'.");
    EXPECT_EQ(ReadBytes(Kept()), before);
    // The next add fills the cut record's slot whole.
    EXPECT_TRUE(GetParam().add(*file, 99));
    EXPECT_EQ(file->GetRecordCount(), 6);
}

TEST_P(DamagedRecordFiles, ARecordOfGarbageIsNeitherCountedNorHandedOut)
{
    {
        std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(static_cast<std::streamoff>(SlotOffset(3) + 4 + GetParam().damagedField));
        const char garbage[] = "\x01\xfe\xff\x7f\xff\xff\xff\xff";
        bytes.write(garbage, 8);
    }
    const std::vector<unsigned char> before = ReadBytes(path);
    auto file = GetParam().open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetRecordCount(), kRecords - 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Damaged Database: 1 records of the database file '" + path +
                            "' are damaged and are not used. 11 records were kept.");
    EXPECT_EQ(ReadBytes(path), before) << "left as it is";
    LONG cursor = -1;
    std::vector<unsigned char> record(8 + GetParam().recordSize);
    std::vector<LONG> numbers;
    if (file->GetFirst(cursor))
        while (file->GetNext(cursor, record.data())) {
            int32_t number = 0;
            std::memcpy(&number, record.data(), 4);
            numbers.push_back(number);
        }
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 3), 0) << "the damaged record was handed out";
    EXPECT_EQ(numbers.size(), static_cast<size_t>(kRecords - 1));
}

INSTANTIATE_TEST_SUITE_P(EachKind, DamagedRecordFiles, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

}  // namespace
