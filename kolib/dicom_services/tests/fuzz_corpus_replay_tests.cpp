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

namespace {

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

}  // namespace
