#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/win_error.h"
#include "testsupport/isolated_folders.h"

namespace fs = std::filesystem;

namespace replace_file_test {
std::string Content(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReplaceFile, ReplacesThroughALinkAndKeepsThePermissions)
{
    qm::test::TempFolder folder("qm-replace");
    std::ofstream(folder / "real.cfg") << "old";
    ASSERT_EQ(chmod((folder / "real.cfg").c_str(), 0640), 0);
    fs::create_symlink(folder / "real.cfg", folder / "link.cfg");

    ASSERT_TRUE(qm::platform::ReplaceFileContents((folder / "link.cfg").string(), "new content", 11));
    EXPECT_TRUE(fs::is_symlink(folder / "link.cfg"));
    EXPECT_EQ(Content(folder / "real.cfg"), "new content");
    struct stat info {};
    ASSERT_EQ(stat((folder / "real.cfg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator{}), 2);
}

TEST(ReplaceFile, FailureKeepsTheOldFileAndLeavesNoTemporary)
{
    qm::test::TempFolder folder("qm-replace");
    fs::create_directory(folder / "target");  // a folder cannot be replaced by a file
    EXPECT_FALSE(qm::platform::ReplaceFileContents((folder / "target").string(), "x", 1));
    EXPECT_TRUE(fs::is_directory(folder / "target"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator{}), 1);

    EXPECT_FALSE(qm::platform::ReplaceFileContents((folder / "missing/file").string(), "x", 1));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace replace_file_test
