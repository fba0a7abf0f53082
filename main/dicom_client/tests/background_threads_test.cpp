// The scratch file names of the background threads.
#include <gtest/gtest.h>

#include <filesystem>

#include "dicom_client/background_threads.h"
#include "utility/folders_names.h"

namespace {

TEST(BackgroundThreads, ThreadedTempFileNameLiesInTheTemporaryFolder)
{
    const std::filesystem::path path(GetThreadedTempFileName("PatientInfo").GetString());
    EXPECT_EQ(path.filename().string(), "~~KRMThreadedFile_PatientInfo.DIC");
    // The folders are compared on disk, so both must exist, and a trailing slash or symbolic link
    // makes no difference.
    EXPECT_TRUE(std::filesystem::equivalent(path.parent_path(), OSPGetTempFolder().GetString()));
    // Two calls must give the same object.
    EXPECT_EQ(&theBackgroundThreads(), &theBackgroundThreads());
}

}  // namespace
