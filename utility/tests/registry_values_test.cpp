/*
 * Exercises reading text values from the registry, from splitting a full path to opening the key
 * and converting the stored bytes. The root and path tests work on names and types alone. The
 * RegistryValuesTest cases first store values through Write, in a data root redirected to a
 * temporary folder, and then read them back. Failures are reported twice, by the return value and
 * by a message in the shared OSPLastError.
 */
#include "utility/registry_values.h"

#include <gtest/gtest.h>

#include "testsupport/isolated_folders.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win_error.h"
#include "utility/last_error.h"

namespace registry_values_test {

namespace fs = std::filesystem;

using qm::test::SavedEnvironment;

class RegistryValuesTest : public ::testing::Test {
protected:
    // As a member it is built before SetUp changes these variables, and it is destroyed after
    // TearDown has removed the folder.
    SavedEnvironment m_environment{"QUILLMOSS_DATA_ROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-regvalues-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // The redirection has to come before the first registry call of a test, so that what Write
        // stores lands below m_folder.
        setenv("QUILLMOSS_DATA_ROOT", (m_folder / "root").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
        // The message is global state, so one left by an earlier test must not be mistaken for
        // this test's own.
        OSPLastError.Empty();
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Stores the bytes exactly as given, with their own length and no terminator added, which lets
    // a test store unterminated or multi-part text. The key is created if needed. A failed ASSERT
    // leaves only this helper, so the calling test still runs on.
    static void Write(HKEY root, const char* keyPath, const char* name, DWORD type, const std::string& bytes)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(root, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    fs::path m_folder;
};

TEST(RegistryRootTest, RootNamesAreComparedExactly)
{
    // There is no error result: a name that does not match exactly, whether short form, lower
    // case, empty or null, stands for HKEY_LOCAL_MACHINE. A misspelt root therefore reads from the
    // machine branch and does not fail.
    const struct {
        const char* name;
        HKEY key;
    } table[] = {
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", HKEY_USERS},
        {"hkey_current_user", HKEY_LOCAL_MACHINE},
        {"HKCU", HKEY_LOCAL_MACHINE},
        {"", HKEY_LOCAL_MACHINE},
        {nullptr, HKEY_LOCAL_MACHINE},
    };
    for (const auto& row : table)
        EXPECT_EQ(OSPParseRegistryRoot(row.name), row.key) << (row.name ? row.name : "(null)");
}

TEST(RegistryRootTest, TextTypes)
{
    for (DWORD type : {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ})
        EXPECT_TRUE(OSPIsRegistryTextType(type)) << type;
    for (DWORD type : {REG_NONE, REG_BINARY, REG_DWORD, REG_DWORD_BIG_ENDIAN, REG_LINK, REG_QWORD})
        EXPECT_FALSE(OSPIsRegistryTextType(type)) << type;
}

TEST(RegistryPathTest, SplittingAFullPath)
{
    // The first backslash ends the root and the last one starts the value name, with the key path
    // between them. "HKEY_USERS\\S-1\\Name" gives "HKEY_USERS", "S-1" and "Name". Key path and
    // value name must not be empty, but the root text is not checked, so "anything" passes. On
    // failure all three outputs are emptied.
    const struct {
        const char* path;
        bool ok;
        const char* root;
        const char* key;
        const char* value;
    } table[] = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\X\\Path", true, "HKEY_LOCAL_MACHINE", "SOFTWARE\\X", "Path"},
        {"HKEY_CURRENT_USER\\Volatile Environment\\1\\CLIENTNAME", true, "HKEY_CURRENT_USER",
         "Volatile Environment\\1", "CLIENTNAME"},
        {"anything\\Key\\Value", true, "anything", "Key", "Value"},
        {"HKEY_LOCAL_MACHINE\\Path", false, "", "", ""},          // one backslash
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\X\\", false, "", "", ""},  // ends with a backslash
        {"HKEY_LOCAL_MACHINE\\\\Path", false, "", "", ""},         // empty key path
        {"NoBackslash", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.path);
        CString root = "stale", key = "stale", value = "stale";
        EXPECT_EQ(OSPSplitRegistryValuePathText(row.path, root, key, value), row.ok ? TRUE : FALSE);
        EXPECT_EQ(root, row.root);
        EXPECT_EQ(key, row.key);
        EXPECT_EQ(value, row.value);
    }
    HKEY root = nullptr;
    CString key, value;
    ASSERT_TRUE(OSPSplitRegistryValuePath("HKEY_USERS\\S-1\\Name", root, key, value));
    EXPECT_EQ(root, HKEY_USERS);
    // The split itself succeeds, and only the turning of the root text into a handle falls back to
    // the machine branch.
    ASSERT_TRUE(OSPSplitRegistryValuePath("hkey_users\\S-1\\Name", root, key, value));
    EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
}

TEST_F(RegistryValuesTest, ReadsATextValueByItsFullPath)
{
    Write(HKEY_LOCAL_MACHINE, "SOFTWARE\\X", "Path", REG_SZ, "/opt/x/bin/x");
    CString text;
    ASSERT_TRUE(OSPReadRegistryTextByPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\X\\Path", text));
    EXPECT_EQ(text, "/opt/x/bin/x");

    // A root written in lower case stands for HKEY_LOCAL_MACHINE.
    Write(HKEY_CURRENT_USER, "SOFTWARE\\UserOnly", "Path", REG_SZ, "user");
    // The lower-case path names the user root but finds the machine's X key. UserOnly exists only
    // for the user, so the same spelling fails there.
    text = "";
    ASSERT_TRUE(OSPReadRegistryTextByPath("hkey_current_user\\SOFTWARE\\X\\Path", text));
    EXPECT_EQ(text, "/opt/x/bin/x");
    EXPECT_FALSE(OSPReadRegistryTextByPath("hkey_current_user\\SOFTWARE\\UserOnly\\Path", text));
    ASSERT_TRUE(OSPReadRegistryTextByPath("HKEY_CURRENT_USER\\SOFTWARE\\UserOnly\\Path", text));
    EXPECT_EQ(text, "user");
    EXPECT_FALSE(OSPReadRegistryTextByPath("HKEY_LOCAL_MACHINE\\Path", text));
}

TEST_F(RegistryValuesTest, AKeyOnlyInTheThirtyTwoBitViewIsFound)
{
    // The value is stored only below WOW6432Node, yet the reads ask for the plain path, so they
    // succeed only through a second look in the 32-bit view.
    Write(HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Vendor\\Viewer", "Path", REG_SZ, "/opt/viewer32");
    CString text;
    ASSERT_TRUE(OSPReadRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Viewer", "Path", text));
    EXPECT_EQ(text, "/opt/viewer32");
    HKEY key = nullptr;
    ASSERT_TRUE(OSPOpenRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Viewer", KEY_READ, key));
    EXPECT_NE(key, nullptr);
    // A key opened by OSPOpenRegistryKey belongs to the caller, who has to close it.
    RegCloseKey(key);
}

TEST_F(RegistryValuesTest, TextFormsOfTheThreeTextTypes)
{
    // The lengths are spelled out because a std::string built from a bare literal would stop at
    // the first zero byte: "first", "second" and their three zeros make 14. Of a multi-string only
    // the first part is returned, and %TEMP% in an expandable string is left as it is.
    const struct {
        const char* name;
        DWORD type;
        std::string bytes;
        const char* expected;
    } table[] = {
        {"Plain", REG_SZ, std::string("abc\0", 4), "abc"},
        {"Unterminated", REG_SZ, "abc", "abc"},
        {"Multi", REG_MULTI_SZ, std::string("first\0second\0\0", 14), "first"},
        {"Expand", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9), "%TEMP%\\x"},
        {"Empty", REG_SZ, "", ""},
    };
    for (const auto& row : table)
        Write(HKEY_LOCAL_MACHINE, "SOFTWARE\\Texts", row.name, row.type, row.bytes);
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        CString text = "stale";
        ASSERT_TRUE(OSPReadRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Texts", row.name, text));
        EXPECT_EQ(text, row.expected);
    }
}

TEST_F(RegistryValuesTest, FailuresLeaveTheirMessages)
{
    const DWORD number = 7;
    Write(HKEY_LOCAL_MACHINE, "SOFTWARE\\X", "Count", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4));
    // The rows fail at successive stages: the key is missing, the value is missing, the type is
    // not text. Unlike the path splitter, the reader leaves the caller's text alone on failure, so
    // a default set beforehand survives.
    const struct {
        const char* key;
        const char* value;
        const char* message;
    } table[] = {
        {"SOFTWARE\\Missing", "Path", "Unable to open the key SOFTWARE\\Missing"},
        {"SOFTWARE\\X", "Path", "Unable to open the value 'Path' under the key SOFTWARE\\X"},
        {"SOFTWARE\\X", "Count", "The specified key and value contained an incompatible type"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.message);
        OSPLastError.Empty();
        CString text = "untouched";
        EXPECT_FALSE(OSPReadRegistryText(HKEY_LOCAL_MACHINE, row.key, row.value, text));
        EXPECT_EQ(text, "untouched");
        EXPECT_EQ(OSPLastError, row.message);
    }
    // The handle starts as a non-null dummy to show that a failed open resets it to null.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_FALSE(OSPOpenRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\None", KEY_READ, key));
    EXPECT_EQ(key, nullptr);
}

}  // namespace registry_values_test
