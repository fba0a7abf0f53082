// Two writers and a reader through the facade at once: every image added on
// either thread is found, counted and queryable afterwards, and the reader
// never sees an entry under another image's UID. scripts/tsan runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "image_database_fixture.h"

namespace {

using qm::test::ImageDatabaseTest;
using qm::test::MakeImage;

// Runs two writers and a reader against one facade object and checks the outcome once the threads
// have ended. Each writer adds images under its own UIDs, study and patient ID, so a mixed-up
// entry can be recognised. The reader loops over lookups, counts and queries until the writers are
// done. The threads count what goes wrong in atomics, and the assertions follow after the joins.
TEST_F(ImageDatabaseTest, TwoWritersAndAReaderThroughTheFacade)
{
    constexpr int kPerWriter = 15;
    std::atomic<int> writersLeft{2};
    std::atomic<int> failures{0};
    std::atomic<int> mismatches{0};
    auto writer = [&](int which) {
        for (int i = 0; i < kPerWriter; ++i) {
            const std::string n = std::to_string(which) + "." + std::to_string(i);
            if (!database.AddImage(MakeImage("3.1." + n, {{0x00100020, "W" + std::to_string(which)}},
                                             "3.9." + std::to_string(which))))
                ++failures;
        }
        // Stepped down after the last add, so the reader runs for as long as either writer does.
        --writersLeft;
    };
    auto reader = [&] {
        while (writersLeft.load() > 0) {
            for (int which = 0; which < 2; ++which) {
                // Samples 0, 4, 8 and 12 of each writer.
                for (int i = 0; i < kPerWriter; i += 4) {
                    const std::string uid = "3.1." + std::to_string(which) + "." + std::to_string(i);
                    _KRMImageRecord record;
                    // Not finding an image is fine, as it may not have been added yet; only a hit
                    // with another UID counts.
                    if (database.FindImage(uid.c_str(), &record) &&
                        std::string(KRMFieldText(record.entry.sopInstanceUid).GetString()) != uid)
                        ++mismatches;
                }
            }
            // The value is dropped: the call is here to run alongside the adds.
            database.GetNumberOfRecords();
            _KRMImageEntry filter{};
            KRMSetFieldText(filter.patientId, "W1");
            std::vector<_KRMImageEntry> found;
            database.QueryImage(&filter, nullptr, &found, FALSE, nullptr, nullptr);
            for (const _KRMImageEntry& entry : found)
                if (std::string(KRMFieldText(entry.patientId).GetString()) != "W1")
                    ++mismatches;
        }
    };
    std::thread a(writer, 0), b(writer, 1), r(reader);
    // The lambdas refer to locals of this test, so the threads must end before it does.
    a.join();
    b.join();
    r.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
    // 2 * 15 = 30, one record for each add.
    EXPECT_EQ(database.GetNumberOfRecords(), 2 * kPerWriter);
    std::vector<std::string> uids = StoredUids();
    std::sort(uids.begin(), uids.end());
    // In a sorted list duplicates are neighbours, so finding no equal pair means no UID was
    // entered twice.
    EXPECT_EQ(std::adjacent_find(uids.begin(), uids.end()), uids.end());
    EXPECT_EQ(uids.size(), static_cast<size_t>(2 * kPerWriter));
    for (const char* id : {"W0", "W1"}) {
        _KRMImageEntry filter{};
        KRMSetFieldText(filter.patientId, id);
        std::vector<_KRMImageEntry> found;
        ASSERT_TRUE(database.QueryImage(&filter, nullptr, &found, FALSE, nullptr, nullptr));
        EXPECT_EQ(found.size(), static_cast<size_t>(kPerWriter)) << id;
    }
}

}  // namespace
