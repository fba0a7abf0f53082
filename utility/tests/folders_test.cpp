/*
 * Runs the folder and file helpers against real files under a temporary root and checks both what
 * they return and what is left on disk. A test builds its tree with Make, calls a helper with
 * absolute names from Path, and compares found entries one by one where order matters, or as a set
 * through Relative. Some tests also change process-wide state, such as the working folder, a
 * resource limit or a signal handler, and depend on the order of saving, changing and restoring
 * it.
 */
#include "utility/folders.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "utility/folders_scan.h"
#include "utility/last_error.h"
#include "utility/paths_status.h"

namespace folders_test {

namespace fs = std::filesystem;

class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-folders-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Permissions are widened before removal because entries of a folder left at 0555 cannot
        // be unlinked by an ordinary user. An entry is handled before the iterator steps into it.
        // Links are skipped, since fs::permissions follows them and would change the target.
        for (auto it = fs::recursive_directory_iterator(m_root, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored))
            if (!it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_root, ignored);
    }
    std::string Path(const std::string& relative) const { return (m_root / relative).string(); }
    std::string Make(const std::string& relative, const std::string& bytes = "x")
    {
        const fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its name is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // The set drops order and duplicates. lexically_relative works on the text alone, so a path
    // through a link keeps the link's name instead of its target's.
    std::set<std::string> Relative(const CStringArray& paths) const
    {
        std::set<std::string> names;
        for (const CString& path : paths)
            names.insert(fs::path(path.GetString()).lexically_relative(m_root).string());
        return names;
    }

    fs::path m_root;
};

TEST_F(FoldersTest, CreatesEveryMissingParent)
{
    EXPECT_TRUE(OSPCreateFolderPath(Path("a/b/c/").c_str()));
    EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
    EXPECT_TRUE(OSPCreateFolderPath(Path("a/b/c").c_str()));  // already there
    EXPECT_TRUE(OSPCreateFolderPath((m_root.string() + "\\x\\y").c_str()));  // a backslash separates too
    EXPECT_TRUE(fs::is_directory(Path("x/y")));

    Make("file");
    EXPECT_FALSE(OSPCreateFolderPath(Path("file/sub").c_str()));
    EXPECT_FALSE(OSPCreateFolderPath(Path("file").c_str()));
    EXPECT_FALSE(OSPCreateFolderPath(""));

    // A relative path starts at the working folder.
    const fs::path previous = fs::current_path();
    fs::current_path(m_root);
    EXPECT_TRUE(OSPCreateFolderPath("rel/one"));
    fs::current_path(previous);
    EXPECT_TRUE(fs::is_directory(Path("rel/one")));
}

// Two workstations storing their first images into one new database
// folder at once both make its images folder: the one that finds it made
// by the other between its look and its own make has it all the same.
TEST_F(FoldersTest, AFolderMadeByAnotherAtTheSameMomentCountsAsMade)
{
    constexpr int kRounds = 50;
    constexpr int kMakers = 4;
    for (int round = 0; round < kRounds; ++round) {
        const std::string path = Path("race" + std::to_string(round) + "/Database/Images");
        std::atomic<int> waiting{kMakers};
        std::atomic<int> made{0};
        std::vector<std::thread> makers;
        for (int i = 0; i < kMakers; ++i)
            makers.emplace_back([&] {
                // A spinning start gate: the counter falls from 4 to 0 as the makers arrive, and
                // none goes on before the last one has, so the calls start close together.
                waiting.fetch_sub(1);
                while (waiting.load() > 0) {
                }
                if (OSPCreateFolderPath(path.c_str()))
                    made.fetch_add(1);
            });
        for (std::thread& maker : makers)
            maker.join();
        // The threads are joined before this check because ASSERT returns at once, and destroying
        // a joinable std::thread ends the program.
        ASSERT_EQ(made.load(), kMakers) << "round " << round;
        EXPECT_TRUE(fs::is_directory(path));
    }
}

TEST_F(FoldersTest, DeletesFilesWhateverTheirAttributes)
{
    const std::string file = Make("ro.dat");
    chmod(file.c_str(), 0444);
    EXPECT_FALSE(DeleteFile(file.c_str()));  // the platform refuses read-only files
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(OSPDeleteFile(file.c_str()));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(OSPDeleteFile(Path("missing.dat").c_str()));

    const std::string other = Make("keep.dat");
    chmod(other.c_str(), 0444);
    EXPECT_TRUE(OSPClearReadOnly(other.c_str()));
    EXPECT_FALSE(OSPIsReadOnly(other.c_str()));
    // Clearing is repeatable: a file that is already writable gives TRUE, as does an empty path,
    // while a missing file gives FALSE.
    EXPECT_TRUE(OSPClearReadOnly(other.c_str()));
    EXPECT_TRUE(OSPClearReadOnly(""));
    EXPECT_FALSE(OSPClearReadOnly(Path("missing").c_str()));
    chmod(other.c_str(), 0444);
    EXPECT_TRUE(OSPClearFileAttributes(other.c_str()));
    EXPECT_FALSE(OSPIsReadOnly(other.c_str()));
    EXPECT_TRUE(OSPClearFileAttributes(""));
    EXPECT_FALSE(OSPClearFileAttributes(Path("missing").c_str()));
}

TEST_F(FoldersTest, DeletesMatchingFilesOnly)
{
    Make("a.tmp");
    Make("B.TMP");
    Make("c.dcm");
    fs::create_directory(Path("d.tmp"));
    // The pattern ignores case, so a.tmp and B.TMP make 2; the folder d.tmp matches by name but is
    // neither deleted nor counted.
    EXPECT_EQ(OSPDeleteFiles(m_root.c_str(), "*.tmp"), 2);
    EXPECT_FALSE(fs::exists(Path("a.tmp")));
    EXPECT_FALSE(fs::exists(Path("B.TMP")));
    EXPECT_TRUE(fs::exists(Path("c.dcm")));
    EXPECT_TRUE(fs::is_directory(Path("d.tmp")));
    EXPECT_EQ(OSPDeleteFiles(m_root.c_str(), "*.none"), 0);
    EXPECT_EQ(OSPDeleteFiles(Path("missing").c_str(), "*.*"), 0);
}

TEST_F(FoldersTest, DeletesATreeAndKeepsReadOnlyFilesUnlessAsked)
{
    Make("tree/a.dat");
    Make("tree/sub/b.dat");
    const std::string locked = Make("tree/sub/locked.dat");
    chmod(locked.c_str(), 0444);

    // With FALSE the read-only file makes the call fail, yet the deletion does not stop or roll
    // back: the files beside and above it are gone. A caller that gets FALSE may be left with a
    // partly emptied tree.
    EXPECT_FALSE(OSPDeleteFolderTree(Path("tree").c_str(), FALSE));
    EXPECT_TRUE(fs::exists(locked));
    EXPECT_FALSE(fs::exists(Path("tree/a.dat")));
    EXPECT_FALSE(fs::exists(Path("tree/sub/b.dat")));

    EXPECT_TRUE(OSPDeleteFolderTree(Path("tree").c_str(), TRUE));
    EXPECT_FALSE(fs::exists(Path("tree")));
    EXPECT_TRUE(OSPDeleteFolderTree(Path("never").c_str(), TRUE));  // nothing to list
}

TEST_F(FoldersTest, NeverFollowsALinkOutOfTheTree)
{
    const std::string outsideFile = Make("outside/precious.dcm");
    Make("outside/deeper/also.dcm");
    const std::string lonely = Make("lonely.dcm");
    Make("tree/own.dat");
    fs::create_directory_symlink(Path("outside"), Path("tree/link-to-folder"));
    fs::create_symlink(lonely, Path("tree/link-to-file"));
    fs::create_symlink(Path("gone"), Path("tree/dangling"));

    CStringArray found;
    // The result is empty for two reasons: the linked folder is not entered, and link-to-file is
    // matched by its own name, which lacks .dcm.
    OSPFindFilesRecursive(Path("tree").c_str(), "*.dcm", found, FALSE, TRUE);
    EXPECT_EQ(Relative(found), std::set<std::string>{});
    OSPFindFolders(Path("tree").c_str(), "*", found, TRUE, TRUE);
    EXPECT_EQ(Relative(found), std::set<std::string>{"tree/link-to-folder"});
    EXPECT_EQ(OSPGetFolderSize(Path("tree").c_str(), 0), 1u);  // own.dat only

    EXPECT_TRUE(OSPDeleteFolderTree(Path("tree").c_str(), TRUE));
    // symlink_status examines the entry itself, so a dangling link left behind would still count
    // as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path("tree"))));
    EXPECT_TRUE(fs::exists(outsideFile));
    EXPECT_TRUE(fs::exists(Path("outside/deeper/also.dcm")));
    EXPECT_TRUE(fs::exists(lonely));

    // A tree named by a link: only the link goes.
    fs::create_directory_symlink(Path("outside"), Path("named-link"));
    EXPECT_TRUE(OSPDeleteFolderTree(Path("named-link").c_str(), TRUE));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path("named-link"))));
    EXPECT_TRUE(fs::exists(outsideFile));
}

TEST_F(FoldersTest, FindsFilesAndFolders)
{
    Make("top/a.dcm");
    Make("top/b.DCM");
    Make("top/c.txt");
    Make("top/s1/d.dcm");
    Make("top/s1/s2/e.dcm");
    Make("top/x.dcm/f.dcm");  // a folder whose name matches

    CStringArray found;
    found.Add("kept");
    // The result is the array's size after the call, not the number added: the kept entry plus two
    // files make 3.
    EXPECT_EQ(OSPFindFiles(Path("top").c_str(), "*.dcm", found, FALSE, FALSE), 3);
    EXPECT_STREQ(found[0], "kept");
    EXPECT_STREQ(found[1], Path("top/a.dcm").c_str());
    EXPECT_STREQ(found[2], Path("top/b.DCM").c_str());
    // Here the array is emptied first and matching folders are included, so 3 now means two files
    // and the folder x.dcm.
    EXPECT_EQ(OSPFindFiles(Path("top").c_str(), "*.dcm", found, TRUE, TRUE), 3);
    EXPECT_EQ(Relative(found), (std::set<std::string>{"top/a.dcm", "top/b.DCM", "top/x.dcm"}));
    EXPECT_EQ(OSPFindFiles(Path("top").c_str(), "*.none", found, TRUE, TRUE), 0);
    EXPECT_EQ(OSPFindFiles(Path("missing").c_str(), "*", found, TRUE, TRUE), 0);

    EXPECT_EQ(OSPFindFilesRecursive(Path("top").c_str(), "*.dcm", found, FALSE, TRUE), 5);
    // Depth first in listing order: the folder's own files, then each subfolder.
    const char* expected[] = {"top/a.dcm", "top/b.DCM", "top/s1/d.dcm", "top/s1/s2/e.dcm", "top/x.dcm/f.dcm"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(found[i], Path(expected[i]).c_str());

    // The fourth argument clears the five earlier entries; the last one decides whether to go
    // below the top, which adds s1/s2.
    EXPECT_EQ(OSPFindFolders(Path("top").c_str(), "s*", found, TRUE, FALSE), 1);
    EXPECT_EQ(OSPFindFolders(Path("top").c_str(), "s*", found, TRUE, TRUE), 2);
    EXPECT_STREQ(found[1], Path("top/s1/s2").c_str());
    EXPECT_EQ(OSPFindFolders(Path("top").c_str(), "*", found, TRUE, TRUE), 3);
}

TEST_F(FoldersTest, LinksAreFoundAsWhatTheyNameAndLinkedFoldersAreNotEntered)
{
    Make("out/inner.dcm");
    Make("top/real.dcm");
    fs::create_symlink(Path("top/real.dcm"), Path("top/alias.dcm"));
    fs::create_directory_symlink(Path("out"), Path("top/linked.dcm"));
    fs::create_symlink(Path("gone.dcm"), Path("top/broken.dcm"));

    CStringArray found;
    // alias.dcm and the dangling broken.dcm count as files. linked.dcm names a folder, so it is
    // left out, and inner.dcm behind it is not reached.
    EXPECT_EQ(OSPFindFilesRecursive(Path("top").c_str(), "*.dcm", found, FALSE, TRUE), 3);
    const char* files[] = {"top/alias.dcm", "top/broken.dcm", "top/real.dcm"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(found[i], Path(files[i]).c_str());
    EXPECT_EQ(OSPFindFiles(Path("top").c_str(), "*.DCM", found, TRUE, TRUE), 4);
    EXPECT_STREQ(found[2], Path("top/linked.dcm").c_str());
}

TEST_F(FoldersTest, FolderSizeCountsAllowancesBelowTheTopTwice)
{
    // With an allowance of 10, f/a costs 10 + 100 = 110, f/s/b costs 10 + 10 + 10 = 30 and f/s/t/c
    // costs 21, so the total is 161. The extra 10 below the top does not grow with depth.
    Make("f/a", std::string(100, 'a'));
    Make("f/s/b", std::string(10, 'b'));
    Make("f/s/t/c", std::string(1, 'c'));
    // top: 10 + 100; s: 10 + (10 + 10); t: 10 + (10 + 1)
    EXPECT_EQ(OSPGetFolderSize(Path("f").c_str(), 10), 10u + 100u + 10u + (10u + 10u) + 10u + (10u + 1u));
    EXPECT_EQ(OSPGetFolderSize(Path("f/a").c_str(), 10), 100u);
    EXPECT_EQ(OSPGetFolderSize(Path("missing").c_str(), 10), 0u);
}

TEST_F(FoldersTest, SortsByTimeKeepingEqualTimesInOrder)
{
    const struct {
        const char* name;
        time_t modified;
    } files[] = {{"m", 300}, {"n", 100}, {"o", 300}, {"p", 200}};
    CStringArray paths;
    for (const auto& f : files) {
        const std::string path = Make(f.name);
        // Times are set explicitly in whole seconds, because creation times would not give an
        // exact tie between m and o.
        const struct timespec times[2] = {{f.modified, 0}, {f.modified, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        paths.Add(path);
    }
    paths.Add(Path("missing"));  // time 0

    OSPSortFilesByTime(paths, TRUE, TRUE);
    const char* newest[] = {"m", "o", "p", "n", "missing"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(paths[i], Path(newest[i]).c_str());
    OSPSortFilesByTime(paths, FALSE, TRUE);
    const char* oldest[] = {"missing", "n", "p", "m", "o"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(paths[i], Path(oldest[i]).c_str());

    CStringArray one;
    one.Add("x");
    OSPSortFilesByTime(one, TRUE, FALSE);
    EXPECT_STREQ(one[0], "x");
}

TEST_F(FoldersTest, WritableTestReportsEachFailure)
{
    // The text outlives a test, so it is cleared here to show that neither a success nor a missing
    // folder sets it.
    OSPLastError = "";
    EXPECT_TRUE(OSPTestFolderWritable(m_root.c_str(), TRUE));
    EXPECT_FALSE(fs::exists(Path("~~~OSPTest~~~.DAT")));
    EXPECT_STREQ(OSPLastError, "");
    EXPECT_FALSE(OSPTestFolderWritable(Path("missing").c_str(), FALSE));
    EXPECT_STREQ(OSPLastError, "");

    // The test file's name is taken by a folder: it cannot be created.
    fs::create_directories(Path("blocked/~~~OSPTest~~~.DAT"));
    EXPECT_FALSE(OSPTestFolderWritable(Path("blocked").c_str(), FALSE));
    EXPECT_STREQ(OSPLastError, "Unable to create RW files.");

    // Writing fails: the file-size limit is 0 bytes.
    struct rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    struct rlimit none = previous;
    // Only the soft limit is lowered, since an ordinary user could not raise a lowered hard limit
    // again.
    none.rlim_cur = 0;
    // SIGXFSZ by default ends the process; ignored, it lets the write fail with an error instead.
    void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    // The result is kept and checked after the limit is lifted, so that a failure report written
    // to a file is not itself blocked.
    const BOOL writable = OSPTestFolderWritable(m_root.c_str(), FALSE);
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, handler);
    EXPECT_FALSE(writable);
    EXPECT_STREQ(OSPLastError, "Unable to perform file I/O.");
    EXPECT_FALSE(fs::exists(Path("~~~OSPTest~~~.DAT")));
}

TEST_F(FoldersTest, UndeletableTestFileFailsOnlyWhenStrict)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    // Files may be made in a folder we may not delete from only through an
    // existing file: give the test file in advance and lock the folder.
    fs::create_directory(Path("sticky"));
    Make("sticky/~~~OSPTest~~~.DAT");
    // Mode 0555 stops entries from being added or removed, while the existing file stays writable,
    // so the helper gets as far as the deletion.
    chmod(Path("sticky").c_str(), 0555);
    // Without strictness the result is TRUE although the error text is set, so the text alone does
    // not mean failure. The file is still there for the strict call.
    EXPECT_TRUE(OSPTestFolderWritable(Path("sticky").c_str(), FALSE));
    EXPECT_STREQ(OSPLastError, "Unable to delete files.");
    EXPECT_FALSE(OSPTestFolderWritable(Path("sticky").c_str(), TRUE));
}

}  // namespace folders_test
