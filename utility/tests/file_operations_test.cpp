#include "utility/file_operations.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/crt_file.h"

namespace file_operations_test {

namespace fs = std::filesystem;

class FileOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-fileops-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "work");
        fs::create_directories(m_root / "data");
        const char* previous = std::getenv("XDG_DATA_HOME");
        m_previousDataHome = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_previousDataHome)
            setenv("XDG_DATA_HOME", m_previousDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    std::string Work(const std::string& name) const { return (m_root / "work" / name).string(); }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> WorkEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_root / "work"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_root;
    std::optional<std::string> m_previousDataHome;
};

TEST_F(FileOperationsTest, WritesNewAndReplacesExistingFiles)
{
    const std::string path = Work("settings.bin");
    const std::string bytes("\x01\x00\x02\xff", 4);
    EXPECT_TRUE(OSPWriteWholeFile(path.c_str(), bytes.data(), 4));
    EXPECT_EQ(Read(path), bytes);

    chmod(path.c_str(), 0640);
    EXPECT_TRUE(OSPWriteWholeFile(path.c_str(), "new", 3));
    EXPECT_EQ(Read(path), "new");
    struct stat info {};
    stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);  // the file keeps its permissions

    EXPECT_TRUE(OSPWriteWholeFile(path.c_str(), nullptr, 0));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_TRUE(OSPWriteWholeFile(path.c_str(), nullptr, 10));  // no bytes given
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"settings.bin"});
}

TEST_F(FileOperationsTest, AFailedWriteKeepsTheOldFile)
{
    const std::string path = Work("data.bin");
    Write(path, "old contents");

    // The write itself fails: the file-size limit stops it midway.
    struct rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    struct rlimit small = previous;
    small.rlim_cur = 8;
    void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string longer(64, 'n');
    const BOOL written = OSPWriteWholeFile(path.c_str(), longer.data(), static_cast<DWORD>(longer.size()));
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, handler);

    EXPECT_FALSE(written);
    EXPECT_EQ(Read(path), "old contents");
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"data.bin"});  // no temporary file left
}

TEST_F(FileOperationsTest, RefusesFilesHeldReadOnlyOrMissingFolders)
{
    const std::string held = Work("held.bin");
    Write(held, "held");
    const int other = _sopen(held.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO);
    ASSERT_GE(other, 0);
    EXPECT_FALSE(OSPWriteWholeFile(held.c_str(), "x", 1));  // others are denied all access
    _close(other);
    EXPECT_EQ(Read(held), "held");
    EXPECT_TRUE(OSPWriteWholeFile(held.c_str(), "x", 1));

    const std::string locked = Work("locked.bin");
    Write(locked, "locked");
    chmod(locked.c_str(), 0444);
    EXPECT_FALSE(OSPWriteWholeFile(locked.c_str(), "x", 1));
    EXPECT_EQ(Read(locked), "locked");

    EXPECT_FALSE(OSPWriteWholeFile(Work("missing/x.bin").c_str(), "x", 1));
    EXPECT_FALSE(OSPWriteWholeFile((m_root / "work").c_str(), "x", 1));
    EXPECT_FALSE(OSPWriteWholeFile("", "x", 1));
    EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"held.bin", "locked.bin"}));
}

TEST_F(FileOperationsTest, WritesThroughALink)
{
    const std::string real = Work("real.bin");
    Write(real, "old");
    fs::create_symlink(real, Work("alias.bin"));
    EXPECT_TRUE(OSPWriteWholeFile(Work("alias.bin").c_str(), "new", 3));
    EXPECT_TRUE(fs::is_symlink(Work("alias.bin")));
    EXPECT_EQ(Read(real), "new");
}

TEST_F(FileOperationsTest, RecyclingMovesFilesIntoTheTrash)
{
    const std::string path = Work("image.dcm");
    Write(path, "pixels");
    EXPECT_TRUE(OSPDeleteToRecycleBin(path.c_str()));
    EXPECT_FALSE(fs::exists(path));
    const fs::path trash = m_root / "data" / "Trash";
    EXPECT_EQ(Read((trash / "files" / "image.dcm").string()), "pixels");
    EXPECT_NE(Read((trash / "info" / "image.dcm.trashinfo").string()).find("Path=" + path + "\n"), std::string::npos);

    Write(path, "again");
    EXPECT_TRUE(OSPRecycleFile(path.c_str(), ""));  // a local file goes straight to the trash
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Read((trash / "files" / "image.2.dcm").string()), "again");

    EXPECT_TRUE(OSPDeleteToRecycleBin(""));
    EXPECT_TRUE(OSPDeleteToRecycleBin(nullptr));
    EXPECT_FALSE(OSPDeleteToRecycleBin(Work("missing.dcm").c_str()));
}

TEST_F(FileOperationsTest, AMissingNetworkFileNeedsNoHoldingFolder)
{
    EXPECT_TRUE(OSPRecycleFile("\\\\srv\\share\\missing.dcm", (m_root / "work").c_str()));
    EXPECT_TRUE(OSPRecycleFile("//srv/share/missing.dcm", ""));
    EXPECT_TRUE(WorkEntries().empty());
    EXPECT_FALSE(fs::exists(m_root / "data" / "LocalRecycleBinDeletionFolder"));
}

}  // namespace file_operations_test
