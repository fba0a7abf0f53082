// The upper-layer fuzz corpora replayed under the ordinary compiler: every
// seed and every crash kept as a regression input must end cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "dicom_association_peer.h"
#include "dicom_service_peer.h"
#include "dicom_services_inputs.h"

namespace fuzz_corpus_replay_tests {

std::size_t Replay(const char* target, void (*feed)(const std::uint8_t*, std::size_t))
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QM_DUL_FUZZ_CORPUS) / target)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        feed(bytes.data(), bytes.size());
        ++count;
    }
    return count;
}

TEST(FuzzCorpusReplay, EverySeedEndsCleanly)
{
    EXPECT_GT(Replay("fuzz_dicom_associate", dicom_fuzz::FeedAssociate), 0u);
    EXPECT_GT(Replay("fuzz_dicom_release", dicom_fuzz::FeedRelease), 0u);
    EXPECT_GT(Replay("fuzz_dicom_pdata", dicom_fuzz::FeedData), 0u);
    EXPECT_GT(Replay("fuzz_dicom_association_peer", dicom_fuzz::FeedAssociationPeer), 0u);
    EXPECT_GT(Replay("fuzz_dicom_service_peer", dicom_fuzz::FeedServicePeer), 0u);
}

// The seeds whose provider reports on an association to the job's listener:
// only the awaited report of the push model from the called AE title ends
// the job with a result; every other one leaves it to its report time-out.
TEST(FuzzCorpusReplay, ReportsBackToTheListenerAreTakenOnlyWhenTheyAreOurs)
{
    struct Case {
        const char* seed;
        LONG state;
        std::size_t written;
    };
    const Case cases[] = {
        {"commitment-report-back", Ko::JobCompleted, 1},
        {"commitment-report-back-roles-failed-instance", Ko::JobCompleted, 1},
        {"commitment-report-back-other-transaction", Ko::JobFailed, 0},
        {"commitment-report-back-other-caller", Ko::JobFailed, 0},
        {"commitment-report-back-echo-context", Ko::JobCompleted, 1},
        {"commitment-report-back-action-instead", Ko::JobFailed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        std::ifstream file(std::filesystem::path(QM_DUL_FUZZ_CORPUS) / "fuzz_dicom_service_peer" / c.seed, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        // A report that is ours ends the job as soon as it comes: give it time
        // enough on a busy machine. One that is not ours waits out the whole
        // report time-out, which no load can turn into a result.
        const double seconds = c.state == Ko::JobCompleted ? 15.0 : 2.0;
        const dicom_fuzz::ServicePeerOutcome outcome = dicom_fuzz::RunServicePeer(bytes.data(), bytes.size(), seconds);
        EXPECT_EQ(outcome.state, c.state);
        EXPECT_EQ(outcome.written, c.written);
    }
}

}  // namespace fuzz_corpus_replay_tests
