/*
 * Sets a file's times through SetFileTimes, reads them back with stat, and checks that a missing
 * file and an empty path are refused.
 */
#include "platform/file_times.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/win_error.h"
#include "testsupport/isolated_folders.h"

namespace file_times_test {

TEST(FileTimes, SetFileTimesSetsModificationAndAccessOnly)
{
    qm::test::TempFolder folder{"qm-file-times"};
    const std::string file = (folder / "timed").string();
    std::ofstream(file) << "x";
    // Beyond 2038 as well: the times are 64-bit seconds.
    for (const int64_t when : {int64_t{86400}, int64_t{1700000000}, int64_t{4102444800}}) {
        SCOPED_TRACE(when);
        // The access time is seven seconds later than the modification time, so swapped values
        // would show: 86400 must come back as 86407 and 86400.
        ASSERT_TRUE(SetFileTimes(file.c_str(), 5, when + 7, when));
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mtim.tv_sec, when);
        EXPECT_EQ(info.st_atim.tv_sec, when + 7);
    }
    EXPECT_FALSE(SetFileTimes((folder / "missing").c_str(), 0, 1, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(SetFileTimes("", 0, 1, 1));
}

}  // namespace file_times_test
