#include "utility/file_lists.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/isolated_folders.h"

namespace fs = std::filesystem;

namespace file_lists_test {

class FileListTrackerTest : public ::testing::Test {
protected:
    std::string MakeFile(const char* name)
    {
        const fs::path path = folder / name;
        std::ofstream(path) << "x";
        return path.string();
    }

    qm::test::TempFolder folder{"qm-file-list"};
    COSPFileListTracker tracker;
};

TEST_F(FileListTrackerTest, AddIgnoresCaseOfListedPaths)
{
    tracker.Add("/tmp/Import/File1.DCM");
    tracker.Add("/TMP/import/file1.dcm");
    tracker.Add("/tmp/Import/File2.DCM");
    ASSERT_EQ(tracker.GetPaths().GetSize(), 2);
    EXPECT_EQ(tracker.GetPaths()[0], "/tmp/Import/File1.DCM");
    EXPECT_EQ(tracker.Find("/tmp/import/FILE2.dcm"), 1);
    EXPECT_EQ(tracker.Find("/tmp/other"), -1);

    EXPECT_EQ(tracker.Remove("/TMP/IMPORT/FILE1.DCM"), 0);
    EXPECT_EQ(tracker.Remove("/tmp/Import/File1.DCM"), -1);
    ASSERT_EQ(tracker.GetPaths().GetSize(), 1);
    tracker.RemoveAll();
    EXPECT_EQ(tracker.GetPaths().GetSize(), 0);
}

TEST_F(FileListTrackerTest, DeleteAllKeepsTheListUntilMissingAreRemoved)
{
    const std::string first = MakeFile("a.tmp");
    const std::string second = MakeFile("b.tmp");
    const std::string bystander = MakeFile("c.tmp");
    tracker.Add(first.c_str());
    tracker.Add(second.c_str());
    tracker.Add((folder / "never-made.tmp").string().c_str());

    tracker.DeleteAll();
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists(bystander));
    EXPECT_EQ(tracker.GetPaths().GetSize(), 3);

    tracker.RemoveMissing();
    EXPECT_EQ(tracker.GetPaths().GetSize(), 0);
}

TEST_F(FileListTrackerTest, RemoveMissingKeepsExistingFiles)
{
    const std::string kept = MakeFile("kept.tmp");
    tracker.Add((folder / "gone.tmp").string().c_str());
    tracker.Add(kept.c_str());
    tracker.RemoveMissing();
    ASSERT_EQ(tracker.GetPaths().GetSize(), 1);
    EXPECT_EQ(tracker.GetPaths()[0], kept.c_str());
}

}  // namespace file_lists_test
