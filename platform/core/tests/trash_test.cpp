/*
 * Moves real files to the trash and checks the result on disk: the data under files and a matching
 * record under info. The fixture points XDG_DATA_HOME into a temporary tree, so entries on that
 * volume land in m_root/data/Trash and not in the user's own trash. The test for a second volume
 * works outside that tree and cleans up by hand. Environment variables belong to the whole
 * process, so SetUp saves them before any change and TearDown puts them back.
 */
#include "platform/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>

#include "platform/win_error.h"

namespace trash_test {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so comparing with non-empty content also
// proves that the file exists.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the command through the shell and returns its standard output. Error output is included
// only if the command redirects it, the exit status is dropped, and a pipe that cannot be opened
// gives an empty string.
std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

// "command -v" prints something only for a command the shell can find, so empty output means the
// tool is absent.
bool HaveTool(const char* name) { return !RunCommand(std::string("command -v ") + name + " 2>/dev/null").empty(); }

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so it needs a writable string, which
        // afterwards holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "qm-trash-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "work");
        fs::create_directories(m_root / "data");
        // HOME is saved too, since a test changes it. nullopt keeps an unset variable apart from
        // one set to an empty string, and TearDown then unsets it instead of setting it empty.
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // The overload with an error code does not throw for file system errors, so a failed
        // cleanup does not fail the test.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    fs::path Trash() const { return m_root / "data" / "Trash"; }
    // Creates or overwrites a file under work and returns its full path. The stream is a temporary
    // that closes at the end of its statement, so the bytes are written before the path is used.
    // Folders inside the name must exist already.
    std::string Make(const std::string& name, const std::string& bytes)
    {
        const fs::path path = m_root / "work" / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // What the desktop's own tool lists from the trash (through its trash backend).
    std::string DesktopTrashList() const
    {
        // The tool gets a private D-Bus session and the fixture's data home. The 60-second limit
        // keeps a stuck tool from blocking the run, and merged error output makes its complaints
        // visible in the failure message.
        const std::string command = "cd '" + m_root.string() + "' && XDG_DATA_HOME='" + (m_root / "data").string() +
                                    "' LC_ALL=C.UTF-8 timeout 60 dbus-run-session -- gio trash --list 2>&1";
        return RunCommand(command);
    }

    fs::path m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(TrashTest, TheHomeTrashFollowsTheDataHome)
{
    EXPECT_STREQ(qm::platform::HomeTrashFolder(), (m_root / "data" / "Trash").c_str());
    // A relative data home counts as unset: both this case and the unset one below fall back to
    // .local/share under HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_STREQ(qm::platform::HomeTrashFolder(), "/home/someone/.local/share/Trash");
    unsetenv("XDG_DATA_HOME");
    EXPECT_STREQ(qm::platform::HomeTrashFolder(), "/home/someone/.local/share/Trash");
}

TEST_F(TrashTest, WritesTheDataAndItsTrashInfoRecord)
{
    const std::string path = Make("scan 100%.dcm", "pixels");
    const std::time_t before = std::time(nullptr);
    CString trashed;
    ASSERT_TRUE(qm::platform::MoveToTrash(path.c_str(), &trashed));
    EXPECT_FALSE(fs::exists(path));
    // The data keeps its name as it is, with the space and percent sign. Only the Path in the
    // record is encoded: "scan 100%.dcm" becomes "scan%20100%25.dcm".
    EXPECT_STREQ(trashed, (Trash() / "files" / "scan 100%.dcm").c_str());
    EXPECT_EQ(Read(Trash() / "files" / "scan 100%.dcm"), "pixels");

    const std::string info = Read(Trash() / "info" / "scan 100%.dcm.trashinfo");
    std::smatch match;
    // regex_match has to cover the whole text, so an extra line or a missing final newline fails.
    ASSERT_TRUE(std::regex_match(info, match,
                                 std::regex("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=(\\d{4})-(\\d\\d)-(\\d\\d)T"
                                            "(\\d\\d):(\\d\\d):(\\d\\d)\n")))
        << info;
    EXPECT_EQ(match[1].str(), (m_root / "work").string() + "/scan%20100%25.dcm");
    struct tm local {};
    localtime_r(&before, &local);
    // Only the year is compared with the clock; the other date fields are checked just for their
    // digit counts.
    EXPECT_EQ(std::stoi(match[2].str()), local.tm_year + 1900);
}

TEST_F(TrashTest, KeepsEntriesOfTheSameNameApart)
{
    const std::string path = Make("same.txt", "first");
    ASSERT_TRUE(qm::platform::MoveToTrash(path.c_str()));
    // The move has taken the file away, so the same path can be filled again. The counter starts
    // at 2 and goes before the extension: same.txt, same.2.txt, same.3.txt.
    Make("same.txt", "second");
    ASSERT_TRUE(qm::platform::MoveToTrash(path.c_str()));
    Make("same.txt", "third");
    ASSERT_TRUE(qm::platform::MoveToTrash(path.c_str()));
    EXPECT_EQ(Read(Trash() / "files" / "same.txt"), "first");
    EXPECT_EQ(Read(Trash() / "files" / "same.2.txt"), "second");
    EXPECT_EQ(Read(Trash() / "files" / "same.3.txt"), "third");
    EXPECT_TRUE(fs::exists(Trash() / "info" / "same.3.txt.trashinfo"));
}

TEST_F(TrashTest, TrashesFoldersWholeAndLinksAsLinks)
{
    fs::create_directories(m_root / "work" / "study" / "series");
    Make("study/series/1.dcm", "one");
    ASSERT_TRUE(qm::platform::MoveToTrash((m_root / "work" / "study").c_str()));
    EXPECT_EQ(Read(Trash() / "files" / "study" / "series" / "1.dcm"), "one");

    const std::string target = Make("target.dcm", "kept");
    fs::create_symlink(target, m_root / "work" / "link.dcm");
    // is_symlink looks at the link itself, and the target must still be readable at its old place.
    // Together they show that the move did not follow the link.
    ASSERT_TRUE(qm::platform::MoveToTrash((m_root / "work" / "link.dcm").c_str()));
    EXPECT_TRUE(fs::is_symlink(Trash() / "files" / "link.dcm"));
    EXPECT_EQ(Read(target), "kept");
}

TEST_F(TrashTest, RefusesMissingEntriesAndLeavesNoRecord)
{
    EXPECT_FALSE(qm::platform::MoveToTrash((m_root / "work" / "missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(qm::platform::MoveToTrash(""));
    EXPECT_FALSE(qm::platform::MoveToTrash(nullptr));
    // Passes when the info folder was never created as well as when it exists and is empty.
    EXPECT_FALSE(fs::exists(Trash() / "info") && !fs::is_empty(Trash() / "info"));
}

TEST_F(TrashTest, ATrashedFileIsListedByTheDesktopsTrashTool)
{
    ASSERT_TRUE(HaveTool("gio") && HaveTool("dbus-run-session"))
        << "install the packages of scripts/deps/utility-files.txt";
    // The name holds the two UTF-8 bytes c3 and bc, which exercise the escaped form in the
    // listing; plain.dcm covers the form without escapes.
    const std::string path = Make("M\xc3\xbcller chart.dcm", "pixels");
    ASSERT_TRUE(qm::platform::MoveToTrash(path.c_str()));
    const std::string plain = Make("plain.dcm", "x");
    ASSERT_TRUE(qm::platform::MoveToTrash(plain.c_str()));
    const std::string listed = DesktopTrashList();
    // The tool shows the original places, bytes beyond ASCII as "\xNN".
    std::string shown;
    // The loop variable is unsigned so that c3 prints as two digits and not as a sign-extended
    // number. Each such byte becomes four characters, which fit in the buffer with their
    // terminator.
    for (const unsigned char ch : path) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, ch < 0x80 ? "%c" : "\\x%02x", ch);
        shown += escaped;
    }
    // The tab before and the newline after make sure the path is a whole field at the end of a
    // line, not part of a longer one.
    EXPECT_NE(listed.find("\t" + shown + "\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("\t" + plain + "\n"), std::string::npos) << listed;
}

TEST_F(TrashTest, AnotherVolumeUsesItsOwnTrash)
{
    struct stat here {}, shm {};
    // Different device numbers prove that /dev/shm is another volume; otherwise there is nothing
    // to test.
    if (stat(m_root.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second volume at hand";
    const fs::path volumeTrash = "/dev/shm/.Trash-" + std::to_string(getuid());
    // Noted before the move, because the cleanup may remove the whole trash folder only if this
    // test brought it into being.
    const bool existed = fs::exists(volumeTrash);
    std::string pattern = "/dev/shm/qm-trash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string path = pattern + "/far.dcm";
    std::ofstream(path) << "far";
    CString trashed;
    const BOOL moved = qm::platform::MoveToTrash(path.c_str(), &trashed);
    // The record is read and everything is removed before the first ASSERT on the result, since a
    // failed ASSERT returns and would leave files behind on the shared volume.
    const std::string info = Read(volumeTrash / "info" / "far.dcm.trashinfo");
    if (moved && !existed) {
        fs::remove_all(volumeTrash);
    } else if (moved) {
        fs::remove(trashed.GetString());
        fs::remove(volumeTrash / "info" / "far.dcm.trashinfo");
    }
    fs::remove_all(pattern);
    ASSERT_TRUE(moved);
    // The returned path is absolute, while the record drops the leading "/dev/shm/":
    // /dev/shm/qm-trash-abc123/far.dcm is recorded as qm-trash-abc123/far.dcm.
    EXPECT_STREQ(trashed, (volumeTrash / "files" / "far.dcm").c_str());
    // Paths in a volume's trash are relative to the volume's top folder.
    EXPECT_NE(info.find("Path=" + pattern.substr(std::string("/dev/shm/").size()) + "/far.dcm\n"), std::string::npos)
        << info;
}

}  // namespace trash_test
