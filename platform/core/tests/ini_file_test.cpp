/*
 * Drives the private profile functions against real files in a temporary folder that is made for
 * each test and deleted after it. Tests put raw bytes in place with Write, call the profile
 * functions on m_path, and then check the answers through Get and SplitList or the whole file
 * through Read. Comparing whole files matters because comments, blank lines and line ends must
 * survive a write. The data root variable points into the same folder, so names without a folder
 * stay inside it as well.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include "testsupport/isolated_folders.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win_error.h"

namespace ini_file_test {

namespace fs = std::filesystem;

using qm::test::SavedEnvironment;

class IniFileTest : public ::testing::Test {
protected:
    // As a member it is constructed before SetUp runs, so it meets the variable before setenv
    // changes it.
    SavedEnvironment m_environment{"QUILLMOSS_DATA_ROOT"};

    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and it holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "qm-ini-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_path = (m_folder / "Site.INI").string();
        setenv("QUILLMOSS_DATA_ROOT", (m_folder / "root").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void Write(const std::string& text) const { std::ofstream(m_path, std::ios::binary) << text; }
    std::string Read() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Also checks that the returned length leaves out the terminator. That holds only for values
    // that fit the 256 bytes; truncated results are tested with direct calls.
    std::string Get(const char* section, const char* key, const char* fallback = "none") const
    {
        char buffer[256];
        const DWORD length = GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, m_path.c_str());
        EXPECT_EQ(length, std::strlen(buffer));
        return buffer;
    }
    // Splits a list of null-terminated items. The length counts each item's terminator but not the
    // extra one that closes the list: for "S", "T", "Longer" with length 11, at runs 0, 2, 4, 11
    // and the loop stops.
    static std::vector<std::string> SplitList(const char* buffer, DWORD length)
    {
        std::vector<std::string> items;
        for (DWORD at = 0; at < length;) {
            items.emplace_back(buffer + at);
            at += static_cast<DWORD>(items.back().size()) + 1;
        }
        return items;
    }

    fs::path m_folder;
    std::string m_path;
};

TEST_F(IniFileTest, ValuesFollowTheWindowsReadingRules)
{
    // The text opens with a UTF-8 byte order mark and mixes CRLF with LF line ends. Language
    // appears twice in one section, and the section itself returns at the end in another case, so
    // that the table can tell which occurrence is used.
    Write("\xEF\xBB\xBF; site defaults\r\n"
          "[CONFIGURATION]\r\n"
          "  Language = German  \r\n"
          "Quoted=\"  spaced  \"\r\n"
          "Single='x'\r\n"
          "Unbalanced=\"x\r\n"
          "Empty=\r\n"
          "NoEquals\r\n"
          "Language=Second\r\n"
          ";Hidden=1\r\n"
          "Inline=a ; not a comment\r\n"
          "[ database ]\n"
          "Path=/srv/db\n"
          "[Configuration]\n"
          "Late=1\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // A key with nothing after the equals sign exists and gives "", while a line without an equals
    // sign is no key and gives the fallback. Quotes are removed only as a matching pair, which
    // keeps the blanks inside them.
    const Case table[] = {
        {"configuration", "LANGUAGE", "German"},  // case-insensitive, trimmed, first wins
        {"CONFIGURATION", "Quoted", "  spaced  "},
        {"CONFIGURATION", "Single", "x"},
        {"CONFIGURATION", "Unbalanced", "\"x"},
        {"CONFIGURATION", "Empty", ""},
        {"CONFIGURATION", "NoEquals", "none"},
        {"CONFIGURATION", "Hidden", "none"},
        {"CONFIGURATION", "Inline", "a ; not a comment"},
        {"DATABASE", "Path", "/srv/db"},
        {"CONFIGURATION", "Late", "none"},  // only the first section of a name counts
        {"MISSING", "Path", "none"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.section) + "/" + row.key);
        EXPECT_EQ(Get(row.section, row.key), row.expected);
    }
}

TEST_F(IniFileTest, DefaultsAndMissingFiles)
{
    EXPECT_EQ(Get("A", "B", "fallback   "), "fallback");  // trailing blanks go
    EXPECT_EQ(Get("A", "B", nullptr), "");
    char buffer[8] = "x";
    // With a size of zero there is no room even for a terminator, so the buffer must stay
    // untouched.
    EXPECT_EQ(GetPrivateProfileString("A", "B", "d", buffer, 0, m_path.c_str()), 0u);
    EXPECT_STREQ(buffer, "x");
    // A folder where the file should be reads as a missing file.
    EXPECT_EQ(GetPrivateProfileString("A", "B", "d", buffer, sizeof buffer, m_folder.c_str()), 1u);
    EXPECT_STREQ(buffer, "d");
    EXPECT_EQ(GetPrivateProfileInt("A", "B", 5, m_folder.c_str()), 5u);
}

TEST_F(IniFileTest, TruncationAndReturnValues)
{
    Write("[S]\nKey=0123456789\nWide=a\xC3\xA9z\n[T]\n[Longer]\n");
    char buffer[6];
    EXPECT_EQ(GetPrivateProfileString("S", "Key", "", buffer, sizeof buffer, m_path.c_str()), 5u);
    EXPECT_STREQ(buffer, "01234");
    // "é" does not fit whole into three bytes: the cut falls before it.
    char three[3];
    // The return value is size - 1 = 2 even though only one byte of text was stored. After a
    // truncation it can't be used as the string length.
    EXPECT_EQ(GetPrivateProfileString("S", "Wide", "", three, sizeof three, m_path.c_str()), 2u);
    EXPECT_STREQ(three, "a");

    char list[64];
    DWORD length = GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, m_path.c_str());
    EXPECT_EQ(SplitList(list, length), (std::vector<std::string>{"S", "T", "Longer"}));
    // Each name counts with its terminator: 2 + 2 + 7 = 11. The closing null at list[11] is not
    // counted.
    EXPECT_EQ(length, 11u);
    EXPECT_EQ(list[length], '\0');

    char shortList[6];
    length = GetPrivateProfileSectionNames(shortList, sizeof shortList, m_path.c_str());
    EXPECT_EQ(length, 4u);  // size - 2
    // Both strings are built with an explicit length, because a plain C string would end at the
    // first null and hide the rest of the buffer.
    EXPECT_EQ(std::string(shortList, 6), std::string("S\0T\0\0\0", 6));
    // "S" and "T" fill five bytes exactly: "Longer" gets none of the last one.
    char fullList[5];
    length = GetPrivateProfileSectionNames(fullList, sizeof fullList, m_path.c_str());
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::string(fullList, 5), std::string("S\0T\0\0", 5));

    length = GetPrivateProfileString("S", nullptr, "", list, sizeof list, m_path.c_str());
    EXPECT_EQ(SplitList(list, length), (std::vector<std::string>{"Key", "Wide"}));
    length = GetPrivateProfileSection("S", list, sizeof list, m_path.c_str());
    EXPECT_EQ(SplitList(list, length), (std::vector<std::string>{"Key=0123456789", "Wide=a\xC3\xA9z"}));
}

TEST_F(IniFileTest, NumbersAsTheProfileFunctionsReadThem)
{
    Write("[N]\nPlain=42\nSpaced=  -17xyz\nHex=0x1F\nBinary=0b101\nWord=abc\nEmpty=\nPlus=+8\n");
    struct Case {
        const char* key;
        UINT expected;
    };
    // The default 99 applies to a missing key and to an empty value, but text without leading
    // digits reads as 0. A negative number wraps into the unsigned result, so -17 arrives as
    // 4294967279; trailing letters are ignored.
    const Case table[] = {
        {"Plain", 42u}, {"Spaced", static_cast<UINT>(-17)}, {"Hex", 31u}, {"Binary", 5u},
        {"Word", 0u},   {"Empty", 99u},                     {"Plus", 8u}, {"Missing", 99u},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(GetPrivateProfileInt("N", row.key, 99, m_path.c_str()), row.expected);
    }
}

TEST_F(IniFileTest, WritingKeepsTheRestOfTheFile)
{
    Write("; header\r\n[A]\r\nOne=1\r\n\r\n[B]\r\nTwo=2\r\n");
    // The lookup ignores case, yet the file keeps its own spelling "One". The new key Three goes
    // after the last entry of [A], before the blank line, and the new section C is set off by a
    // blank line of its own.
    ASSERT_TRUE(WritePrivateProfileString("a", "one", "uno", m_path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("A", "Three", "3", m_path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("C", "Four", "4", m_path.c_str()));
    EXPECT_EQ(Read(), "; header\r\n[A]\r\nOne=uno\r\nThree=3\r\n\r\n[B]\r\nTwo=2\r\n\r\n[C]\r\nFour=4\r\n");

    // A null value deletes the key, and a null key deletes the whole section. Deleting from a
    // section that doesn't exist succeeds and changes nothing.
    ASSERT_TRUE(WritePrivateProfileString("A", "One", nullptr, m_path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("B", nullptr, nullptr, m_path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Missing", "x", nullptr, m_path.c_str()));
    EXPECT_EQ(Read(), "; header\r\n[A]\r\nThree=3\r\n\r\n[C]\r\nFour=4\r\n");
    // The temporary file's name carries the process id; none may be left beside the target after
    // the writes.
    EXPECT_FALSE(fs::exists(m_path + ".~" + std::to_string(getpid()) + ".tmp"));
}

TEST_F(IniFileTest, NewFilesAndBareNames)
{
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "v", m_path.c_str()));
    // A newly created file gets CRLF line ends and no blank line before its first section.
    EXPECT_EQ(Read(), "[S]\r\nK=v\r\n");

    // A file name without a folder lies in the Windows folder, the data root.
    fs::create_directories(m_folder / "root");
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "bare", "Bare.INI"));
    EXPECT_TRUE(fs::exists(m_folder / "root/Bare.INI"));
    char buffer[16];
    GetPrivateProfileString("S", "K", "", buffer, sizeof buffer, "Bare.INI");
    EXPECT_STREQ(buffer, "bare");

    // Unix line ends stay Unix line ends.
    Write("[S]\nK=v\n");
    ASSERT_TRUE(WritePrivateProfileString("S", "L", "w", m_path.c_str()));
    EXPECT_EQ(Read(), "[S]\nK=v\nL=w\n");
}

TEST_F(IniFileTest, TextThatWouldAddOtherSettingsIsRefused)
{
    Write("[S]\nK=v\n");
    // Each row holds text that would read back as something else: a line break in the value would
    // start an [Admin] section, and the key "A=B" would come back as key A with the value "B=v".
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } table[] = {
        {"S", "K", "x\r\n[Admin]\r\nPassword=1"},
        {"S", "K=1\nX", "v"},
        {"S]\n[T", "K", "v"},
        {"S", "A=B", "v"},
    };
    for (const auto& row : table) {
        // Cleared on each round, so that the error code checked below must come from this call and
        // not from the previous row.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileString(row.section, row.key, row.value, m_path.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(Read(), "[S]\nK=v\n");
}

TEST_F(IniFileTest, AFailedWriteLeavesTheOldFile)
{
    Write("[S]\nK=v\n");
    // The target's folder cannot take the temporary file: a file stands in
    // place of the folder.
    const std::string impossible = m_path + "/Nested.INI";
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "w", impossible.c_str()));
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(Read(), "[S]\nK=v\n");
}

TEST_F(IniFileTest, WritersInTwoProcessesKeepEachOthersValues)
{
    Write("[S]\n");
    // Reports failure through its return value because the child can pass only an exit status to
    // the parent; a failed expectation there would not reach the parent's results.
    auto writeKeys = [this](const char* prefix) {
        for (int i = 0; i < 25; ++i) {
            const std::string key = prefix + std::to_string(i);
            if (!WritePrivateProfileString("S", key.c_str(), "v", m_path.c_str()))
                return 1;
        }
        return 0;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit. Returning from the test body would run TearDown in the
    // child, deleting the folder the parent is still writing to, and then go on with the remaining
    // tests.
    if (child == 0)
        _exit(writeKeys("child"));
    // Both loops overlap in time. If two writers started from the same old text, the later one
    // would drop the other's key and the final count would fall below 50.
    EXPECT_EQ(writeKeys("parent"), 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The 50 key names take 405 bytes with their terminators, so the list can't be truncated and
    // the count is exact.
    char list[4096];
    const DWORD length = GetPrivateProfileString("S", nullptr, "", list, sizeof list, m_path.c_str());
    EXPECT_EQ(SplitList(list, length).size(), 50u);
}

}  // namespace ini_file_test
