/*
 * Checks a Windows-style registry that keeps its hives in SQLite files. The fixture points the
 * data and configuration folders at a fresh temporary folder before a test touches the registry,
 * so hive files start out missing. Its helpers create, open, fill and read keys, and remember
 * handles so that TearDown can close them before the folder goes. Some tests look at the hive
 * files from outside, with the sqlite3 tool or as raw bytes. Others start this test program again
 * as a second process, which gets the same folders through the environment and works on the same
 * hives.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "testsupport/isolated_folders.h"
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/data_folders.h"
#include "platform/known_folders.h"
#include "platform/win_error.h"

// posix_spawn takes the child's environment as an argument; this is how a child gets the
// redirected folders and its task.
extern char** environ;

namespace registry_test {

namespace fs = std::filesystem;

using qm::test::SavedEnvironment;

// Gives each test its own empty registry. The saved environment is a member, so it is constructed
// before SetUp replaces the variables and destroyed after TearDown is done.
class RegistryTest : public ::testing::Test {
protected:
    SavedEnvironment m_environment{"QUILLMOSS_DATA_ROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-registry-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        setenv("QUILLMOSS_DATA_ROOT", (m_folder / "root").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
    }
    void TearDown() override
    {
        // The handles are closed while the hive files are still there. Results are ignored, since
        // a test may have deleted the key behind a handle.
        for (HKEY key : m_open)
            RegCloseKey(key);
        fs::remove_all(m_folder);
    }

    // Creates or opens a key and returns a handle that TearDown closes, so callers must not close
    // it themselves. A failure is recorded but does not stop the test.
    HKEY Create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        m_open.push_back(key);
        return key;
    }
    // Hands back the status instead of checking it, so that tests can expect a failure. The handle
    // is cleared first, and only an opened one is kept for TearDown.
    LSTATUS Open(HKEY root, const char* path, REGSAM access, HKEY& key)
    {
        key = nullptr;
        const LSTATUS status = RegOpenKeyEx(root, path, 0, access, &key);
        if (status == ERROR_SUCCESS)
            m_open.push_back(key);
        return status;
    }
    // Stores exactly the bytes of the string, without a terminator. A test that wants one puts it
    // into the string, as with "abc\0" and a length of 4.
    static void SetText(HKEY key, const char* name, const std::string& text, DWORD type = REG_SZ)
    {
        ASSERT_EQ(RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(text.data()),
                                static_cast<DWORD>(text.size())),
                  ERROR_SUCCESS);
    }
    // Asks twice: a null buffer gives the size, then the data is read into a string of that
    // length. The final resize follows the size the second call reports.
    static std::string Query(HKEY key, const char* name, DWORD* type = nullptr)
    {
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueEx(key, name, nullptr, type, nullptr, &size), ERROR_SUCCESS);
        std::string bytes(size, '\0');
        EXPECT_EQ(RegQueryValueEx(key, name, nullptr, type, reinterpret_cast<BYTE*>(bytes.data()), &size),
                  ERROR_SUCCESS);
        bytes.resize(size);
        return bytes;
    }

    fs::path m_folder;
    std::vector<HKEY> m_open;
};

TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytes)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Test");
    const DWORD number = 0xFFFFFFFFu;
    const uint64_t wide = 0x1122334455667788ull;
    // The explicit lengths matter: built from the literal alone, the string would end at its first
    // zero byte. This one holds "a", "bc" and the closing empty string, six bytes in all.
    const std::string multi("a\0bc\0\0", 6);
    const std::string binary("\x00\x01\xFF\x80", 4);
    ASSERT_EQ(RegSetValueEx(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Wide", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&wide), 8), ERROR_SUCCESS);
    SetText(key, "Text", "hello");
    SetText(key, "Terminated", std::string("abc\0", 4));
    SetText(key, "List", multi, REG_MULTI_SZ);
    SetText(key, "Expand", "%Temp%\\x", REG_EXPAND_SZ);
    SetText(key, "Blob", binary, REG_BINARY);
    // A null name stands for the key's default value; the table below reads it back under an empty
    // name.
    SetText(key, nullptr, "default");

    struct Expected {
        const char* name;
        DWORD type;
        std::string bytes;
    };
    const Expected table[] = {
        {"Number", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)},
        {"Wide", REG_QWORD, std::string(reinterpret_cast<const char*>(&wide), 8)},
        {"Text", REG_SZ, "hello"},  // no terminator added
        {"Terminated", REG_SZ, std::string("abc\0", 4)},
        {"List", REG_MULTI_SZ, multi},
        {"Expand", REG_EXPAND_SZ, "%Temp%\\x"},  // never expanded
        {"Blob", REG_BINARY, binary},
        {"", REG_SZ, "default"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        DWORD type = 0;
        EXPECT_EQ(Query(key, row.name, &type), row.bytes);
        EXPECT_EQ(type, row.type);
    }
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirSpelling)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Acme\\Viewer");
    SetText(key, "InstallPath", "/opt/acme");
    SetText(key, "INSTALLPATH", "/opt/acme2");  // the same value

    HKEY again = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "SOFTWARE\\ACME\\viewer", KEY_READ, again), ERROR_SUCCESS);
    EXPECT_EQ(Query(again, "installpath"), "/opt/acme2");

    HKEY parent = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "software\\acme", KEY_READ, parent), ERROR_SUCCESS);
    char name[64];
    DWORD size = sizeof name;
    ASSERT_EQ(RegEnumKeyEx(parent, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Viewer");
    // On success the size is the length without the terminator, six for "Viewer". The name comes
    // back as first created, though the key was opened in other spellings.
    EXPECT_EQ(size, 6u);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(again, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    // Both spellings were written to one value; a second one would make this 2.
    EXPECT_EQ(values, 1u);
}

TEST_F(RegistryTest, BufferSizesFollowTheWindowsRules)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Sizes");
    SetText(key, "Text", "0123456789");

    DWORD type = 0, size = 0;
    // A null buffer asks for type and size and succeeds. A buffer that is too small fails but
    // reports the same 10 bytes, so a caller can allocate and try again. A buffer without a size
    // is refused.
    EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 10u);
    char small[4] = {'x', 'x', 'x', 'x'};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(small), nullptr),
              ERROR_INVALID_PARAMETER);

    // "LongerName" has ten letters, so a short buffer is answered with 11, the terminator
    // included. A success reports the length without it.
    Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Sizes\\LongerName");
    char name[5];
    DWORD nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(nameSize, 11u);
    // "Text" fits into five bytes but not into four, although it has only four letters.
    nameSize = 4;  // no room for the terminator
    EXPECT_EQ(RegEnumValue(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumValue(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Text");
    EXPECT_EQ(nameSize, 4u);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreNotFoundAndReadsCreateNoFile)
{
    HKEY key = nullptr;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", KEY_READ, key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    // An empty path opens the root itself, and this works even before a hive file exists.
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "", KEY_READ, key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Value", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    char name[16];
    DWORD nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    // The failed open, the open root and the lookups before this line must not have created the
    // file; the key created next may.
    EXPECT_FALSE(fs::exists(qm::platform::RegistryHivePath(HKEY_LOCAL_MACHINE)));

    HKEY created = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Something");
    EXPECT_EQ(RegQueryValueEx(created, "Value", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(created, "Value"), ERROR_FILE_NOT_FOUND);
    // A leading backslash is a malformed path and has its own error, unlike a well-formed path to
    // a missing key.
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "\\SOFTWARE", KEY_READ, key), ERROR_BAD_PATHNAME);
}

TEST_F(RegistryTest, HivesLieWhereTheDesignPutsThem)
{
    // Creating a key is what brings its hive file into being, so both files can be looked for
    // below.
    Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\A");
    Create(HKEY_CURRENT_USER, "SOFTWARE\\B");
    EXPECT_EQ(fs::path(qm::platform::RegistryHivePath(HKEY_LOCAL_MACHINE)), m_folder / "root/Registry/HKLM.db");
    EXPECT_EQ(fs::path(qm::platform::RegistryHivePath(HKEY_CURRENT_USER)),
              m_folder / "config/QuillmossKRM/Registry/HKCU.db");
    EXPECT_TRUE(fs::exists(m_folder / "root/Registry/HKLM.db"));
    EXPECT_TRUE(fs::exists(m_folder / "config/QuillmossKRM/Registry/HKCU.db"));

    // The user's key is not the machine's.
    HKEY key = nullptr;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\B", KEY_READ, key), ERROR_FILE_NOT_FOUND);

    // HKEY_CLASSES_ROOT is the machine's SOFTWARE\Classes.
    HKEY type = Create(HKEY_CLASSES_ROOT, ".dcm");
    // Written through one root and read through the other, which shows that both names lead to the
    // same key and not to a copy.
    SetText(type, nullptr, "DicomFile");
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.dcm", KEY_READ, key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, nullptr), "DicomFile");

    // HKEY_CURRENT_CONFIG is the machine's current hardware profile.
    Create(HKEY_CURRENT_CONFIG, "Software\\Fonts");
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts",
                   KEY_READ, key),
              ERROR_SUCCESS);
    // HKEY_USERS has a file of its own under the data root.
    Create(HKEY_USERS, ".DEFAULT");
    EXPECT_TRUE(fs::exists(m_folder / "root/Registry/HKU.db"));
}

TEST_F(RegistryTest, EnumerationOrders)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Order");
    // Subkeys are expected back sorted by name, values in the order in which they were first set.
    // Both lists are therefore filled out of alphabetical order.
    for (const char* name : {"zeta", "Alpha", "beta"})
        Create(key, name);
    for (const char* name : {"Second", "First", "Third"})
        SetText(key, name, name);
    SetText(key, "Second", "changed");  // keeps its place

    std::vector<std::string> keys, values;
    char name[32];
    for (DWORD i = 0;; ++i) {
        // The size is both input and output, so it is reset on each round. Otherwise "beta" would
        // leave 4 behind, and "zeta", which needs 5 with its terminator, would fail.
        DWORD size = sizeof name;
        const LSTATUS status = RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        // The end of the list is the normal way out of the loop. Another failure stops the test
        // instead of looping on.
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        keys.emplace_back(name);
    }
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        DWORD type = 0;
        const LSTATUS status = RegEnumValue(key, i, name, &size, nullptr, &type, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        values.emplace_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
    EXPECT_EQ(values, (std::vector<std::string>{"Second", "First", "Third"}));
}

TEST_F(RegistryTest, DeletingKeysAndValues)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Gone");
    // One call makes the missing parent "Child" as well as "Grandchild".
    HKEY child = Create(key, "Child\\Grandchild");
    SetText(child, "V", "x");
    SetText(key, "V", "y");

    EXPECT_EQ(RegDeleteValue(key, "v"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "V", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegDeleteKey(key, "Child"), ERROR_ACCESS_DENIED);  // it has a subkey
    EXPECT_EQ(RegDeleteKey(key, "Child\\Grandchild"), ERROR_SUCCESS);
    // The handle outlives its key. Using it reports a deleted key, while looking the path up again
    // reports that nothing is found.
    EXPECT_EQ(RegQueryValueEx(child, "V", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKey(key, "Child\\Grandchild"), ERROR_FILE_NOT_FOUND);

    // Adds new levels below "Child" so that the tree delete has several to remove, where
    // RegDeleteKey would refuse.
    Create(key, "Child\\Again\\Deeper");
    EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Gone"), ERROR_SUCCESS);
    HKEY reopened = nullptr;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Gone", KEY_READ, reopened), ERROR_FILE_NOT_FOUND);
    // A new key of the same name is not the deleted one.
    Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Gone");
    // This handle was opened before the deletion. It stays tied to the deleted key even though the
    // same path exists again, so a write through it must not reach the new key.
    EXPECT_EQ(RegSetValueEx(key, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>("z"), 1), ERROR_KEY_DELETED);
}

TEST_F(RegistryTest, HandlesAndAccessRights)
{
    Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights");
    HKEY reader = nullptr;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights", KEY_READ, reader), ERROR_SUCCESS);
    // The rights asked for at opening bind the handle: KEY_READ allows neither setting a value nor
    // creating a subkey.
    EXPECT_EQ(RegSetValueEx(reader, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>("z"), 1), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyEx(reader, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    HKEY writer = nullptr;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights", KEY_SET_VALUE, writer), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(writer, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>("z"), 1), ERROR_SUCCESS);
    DWORD size = 0;
    // KEY_SET_VALUE alone does not include reading, not even a value this handle has just written.
    EXPECT_EQ(RegQueryValueEx(writer, "V", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);

    HKEY closed = nullptr;
    // Opened without the fixture's helper, because the test closes this handle itself and TearDown
    // must not close it again.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights", 0, KEY_READ, &closed), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    // A second close and a later query have to be recognised as using a dead handle.
    EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(closed, "V", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    // The predefined roots are not opened by the caller, yet closing one still reports success.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryTest, TheThirtyTwoBitViewSeesWow6432Node)
{
    // The key is written at its real place by its full path. A plain open and one with the 64-bit
    // flag must miss it under SOFTWARE\\Vendor; only the 32-bit flag leads there.
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Vendor\\Viewer");
    SetText(key, "Path", "/opt/viewer32");

    HKEY opened = nullptr;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Viewer", KEY_READ, opened), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Viewer", KEY_READ | KEY_WOW64_64KEY, opened),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Viewer", KEY_READ | KEY_WOW64_32KEY, opened),
              ERROR_SUCCESS);
    EXPECT_EQ(Query(opened, "Path"), "/opt/viewer32");

    // Through the SOFTWARE key of the 32-bit view, too.
    HKEY software = nullptr;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", KEY_READ | KEY_WOW64_32KEY, software), ERROR_SUCCESS);
    // This open carries no view flag; the 32-bit place follows from the parent handle.
    ASSERT_EQ(Open(software, "Vendor\\Viewer", KEY_READ, opened), ERROR_SUCCESS);
    EXPECT_EQ(Query(opened, "Path"), "/opt/viewer32");
}

TEST_F(RegistryTest, AForeignFileIsNoHive)
{
    const fs::path hive = qm::platform::RegistryHivePath(HKEY_LOCAL_MACHINE);
    fs::create_directories(hive.parent_path());
    // The file exists but is plain text, so opening the hive has to report a bad database.
    std::ofstream(hive) << "this is not a database, just some text that is long enough to look like a header";
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BADDB);

    // Another program's SQLite database is no hive either.
    fs::remove(hive);
    // This file is valid SQLite, so the format alone cannot rule it out; it differs in its
    // application id and its tables.
    const std::string command = "sqlite3 '" + hive.string() + "' 'PRAGMA application_id=7; CREATE TABLE t(x);'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BADDB);
}

// In the data root a link in the machine hive's place is not followed: the
// file it names, another program's database, stays as it was.
TEST_F(RegistryTest, AMachineHiveThatIsALinkIsRefused)
{
    qm::platform::AddDataFolder((m_folder / "root").string());
    const fs::path hive = qm::platform::RegistryHivePath(HKEY_LOCAL_MACHINE);
    fs::create_directories(hive.parent_path());
    const fs::path outside = m_folder / "outside.db";
    ASSERT_EQ(std::system(("sqlite3 '" + outside.string() + "' 'CREATE TABLE t(x);'").c_str()), 0);
    // The bytes are taken before the registry call, to be compared with the file afterwards.
    std::ifstream in(outside, std::ios::binary);
    const std::string before(std::istreambuf_iterator<char>(in), {});
    fs::create_symlink(outside, hive);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    // TearDown does not undo AddDataFolder, so the test clears the registered folders itself.
    qm::platform::ForgetDataFolders();
    std::ifstream again(outside, std::ios::binary);
    // The strings are compared inside EXPECT_TRUE, so a failure prints the short message and not
    // the binary contents.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(again), {}) == before) << "the linked database changed";
    EXPECT_TRUE(fs::is_symlink(hive));
}

// The sqlite3 tool reads what we wrote: the stored form is plain rows of key
// names, value names, type numbers and the exact bytes.
TEST_F(RegistryTest, TheHiveFileReadsWithTheSqliteTool)
{
    HKEY key = Create(HKEY_CURRENT_USER, "SOFTWARE\\Orvane\\Tool");
    const DWORD number = 0x01020304;
    ASSERT_EQ(RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    const std::string command = "sqlite3 -separator '|' '" + qm::platform::RegistryHivePath(HKEY_CURRENT_USER) +
                                "' \"SELECT k.name, v.name, v.type, hex(v.data) FROM reg_values v JOIN reg_keys k "
                                "ON k.id = v.key;\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    EXPECT_EQ(pclose(pipe), 0);
    // REG_DWORD is type 4, and 0x01020304 lies in memory with its low byte first, hence 04030201.
    // The key's row holds just its last name, not the whole path.
    EXPECT_STREQ(line, "Tool|Count|4|04030201\n");
}

// Runs one of the child cases below in a new process of this test program.
int RunChildProcess(const char* testName, const std::string& task)
{
    // The task travels in this process's own environment, which the child receives as a copy. It
    // is removed right after the spawn so that later children do not inherit it.
    setenv("QM_REGISTRY_CHILD", task.c_str(), 1);
    const std::string filter = std::string("--gtest_filter=RegistryChildProcess.") + testName;
    char* const argv[] = {const_cast<char*>("registry-child"), const_cast<char*>(filter.c_str()), nullptr};
    pid_t child = 0;
    // /proc/self/exe starts the running test program again without knowing its path; the filter
    // limits it to the one child test.
    const int spawned = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ);
    unsetenv("QM_REGISTRY_CHILD");
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    // Gives the child's exit code, 0 if its test passed. A child that could not be started gives
    // -1 and one that did not exit normally gives -2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// Starts a child in the same way but returns its process id at once, so that several can run
// together. The caller must wait for it; -1 means that none was started.
pid_t StartChildProcess(const char* testName, const std::string& task)
{
    setenv("QM_REGISTRY_CHILD", task.c_str(), 1);
    const std::string filter = std::string("--gtest_filter=RegistryChildProcess.") + testName;
    char* const argv[] = {const_cast<char*>("registry-child"), const_cast<char*>(filter.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ);
    unsetenv("QM_REGISTRY_CHILD");
    return spawned == 0 ? child : -1;
}

// An unset variable counts as an empty task, which is how the child tests know that they are in a
// normal run.
std::string ChildTask()
{
    const char* task = std::getenv("QM_REGISTRY_CHILD");
    return task ? task : "";
}

// The halves that run in the second process; skipped in a normal run.
TEST(RegistryChildProcess, ReadsTheParentsValueAndWritesOne)
{
    // These child tests do not use the fixture: it would redirect the folders to a new empty
    // registry. They take over the parent's folders from the environment. Here the task's text
    // only marks the second process.
    if (ChildTask().empty())
        GTEST_SKIP() << "runs only as a second process";
    HKEY shared = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, KEY_ALL_ACCESS, &shared), ERROR_SUCCESS);
    char text[8] = {};
    DWORD size = sizeof text;
    ASSERT_EQ(RegQueryValueEx(shared, "FromParent", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(text, size), "p");
    EXPECT_EQ(RegSetValueEx(shared, "FromChild", 0, REG_SZ, reinterpret_cast<const BYTE*>("c"), 1), ERROR_SUCCESS);
    RegCloseKey(shared);
}

TEST(RegistryChildProcess, WritesManyValues)
{
    // The task is the prefix of the value names, so each child writes names of its own, such as a0
    // to a49.
    const std::string prefix = ChildTask();
    if (prefix.empty())
        GTEST_SKIP() << "runs only as a second process";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Busy", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    for (int i = 0; i < 50; ++i) {
        const std::string name = prefix + std::to_string(i);
        ASSERT_EQ(RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, AnotherProcessSeesTheValues)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared");
    SetText(key, "FromParent", "p");
    // The call returns after the child has ended. The value it wrote must then be readable through
    // the handle that was opened here before.
    ASSERT_EQ(RunChildProcess("ReadsTheParentsValueAndWritesOne", "1"), 0);
    EXPECT_EQ(Query(key, "FromChild"), "c");
}

TEST_F(RegistryTest, ConcurrentWritersInTwoProcessesAllLand)
{
    Create(HKEY_CURRENT_USER, "SOFTWARE\\Busy");
    // Both children are started before either is waited for, so that their writes can overlap.
    const pid_t first = StartChildProcess("WritesManyValues", "a");
    const pid_t second = StartChildProcess("WritesManyValues", "b");
    // The ids are checked first because waitpid takes -1 as "any child".
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    for (pid_t child : {first, second}) {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    HKEY key = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "SOFTWARE\\Busy", KEY_READ, key), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    // Two children with 50 differently named values each make 100; a lost write would lower the
    // count.
    EXPECT_EQ(values, 100u);
}

}  // namespace registry_test
