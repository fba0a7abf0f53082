// Two workstations on one database folder, as two processes started at the
// same moment: each patient they both add is recorded once, each of their
// own patients once, and a database folder that neither had created yet is
// mounted by both without a question.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database_test_support.h"
#include "databases/images_database.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "platform/ui/message_box.h"

namespace {

using qm::test::Child;
using qm::test::DatabaseFolder;

constexpr int kRounds = 12;
// Both children open the patients database, which neither has created yet,
// only at the go; the opens part the two workstations only when they meet
// within microseconds, so this test takes more rounds than the other.
constexpr int kPatientRounds = 20;

// Starts both children, lets them go at once, and returns their exit codes.
std::vector<int> RunTogether(const std::vector<std::vector<std::string>>& commands)
{
    std::vector<std::unique_ptr<Child>> children;
    for (const auto& arguments : commands)
        children.push_back(std::make_unique<Child>(arguments));
    for (auto& child : children)
        EXPECT_TRUE(child->WaitReady());
    for (auto& child : children)
        child->Release();
    std::vector<int> codes;
    for (auto& child : children)
        codes.push_back(child->Wait());
    return codes;
}

TEST(SharedDatabaseFolder, TwoWorkstationsAddingPatientsAtOnceRecordEachPatientOnce)
{
    for (int round = 0; round < kPatientRounds; ++round) {
        DatabaseFolder folder;
        const std::string path = folder.File(CKRMDatabasePatients::kFileName);
        std::vector<std::string> first{"patients-add", path};
        std::vector<std::string> second{"patients-add", path};
        std::vector<std::string> expected;
        for (int i = 0; i < 8; ++i) {
            const std::string shared = "SHARED" + std::to_string(i);
            first.push_back(shared);
            second.push_back(shared);
            first.push_back("FIRST" + std::to_string(i));
            second.push_back("SECOND" + std::to_string(i));
            expected.push_back(shared);
            expected.push_back("FIRST" + std::to_string(i));
            expected.push_back("SECOND" + std::to_string(i));
        }
        const std::vector<int> codes = RunTogether({first, second});
        ASSERT_EQ(codes, (std::vector<int>{0, 0})) << "round " << round;

        CKRMDatabasePatients patients;
        ASSERT_TRUE(patients.OpenPath(path.c_str()));
        std::map<std::string, int> seen;
        LONG cursor = -1;
        if (patients.GetFirst(cursor)) {
            _KRMPatientRecord record;
            while (patients.GetNext(cursor, &record))
                ++seen[KRMFieldText(record.entry.patientId).GetString()];
        }
        for (const std::string& id : expected)
            EXPECT_EQ(seen[id], 1) << id << " in round " << round;
        EXPECT_EQ(seen.size(), expected.size()) << "round " << round;
    }
}

TEST(SharedDatabaseFolder, TwoWorkstationsMountingANewImageDatabaseAtOnceAskNothing)
{
    // The moment between another workstation's creating the file and its
    // writing the header: the file is there with no bytes.
    {
        DatabaseFolder folder;
        qm::test::WriteBytes(folder.File(CKRMDatabaseImages::kFileName), {});
        std::vector<std::string> boxes;
        qm::platform::ui::SetMessageBoxHook([&boxes](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDYES;
        });
        CKRMDatabaseImages images;
        EXPECT_TRUE(images.MountDB(folder.Path().c_str(), 0, TRUE));
        qm::platform::ui::SetMessageBoxHook(nullptr);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
    for (int round = 0; round < kRounds; ++round) {
        DatabaseFolder folder;
        const std::vector<int> codes = RunTogether({{"images-add", folder.Path(), "1.2.3.1", "1.2.3.2"},
                                                    {"images-add", folder.Path(), "1.2.3.3", "1.2.3.4"}});
        ASSERT_EQ(codes, (std::vector<int>{0, 0})) << "round " << round;
        CKRMDatabaseImages images;
        ASSERT_TRUE(images.MountDB(folder.Path().c_str(), 0, TRUE));
        EXPECT_EQ(images.GetNumberOfRecords(), 4) << "round " << round;
    }
}

}  // namespace
