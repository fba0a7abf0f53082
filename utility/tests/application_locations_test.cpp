// Application locations in the file-backed registry, the desktop entries that
// stand for shell links (checked with desktop-file-validate), and the 3D
// viewer found beside the program or through its registered location.
#include "utility/application_locations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/known_folders.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "testsupport/isolated_folders.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"
#include "utility/shortcuts.h"
#include "utility/viewer_3d_launcher.h"

#include "argument_recorder.h"
#include "file_contents.h"

namespace application_locations_test {

namespace fs = std::filesystem;
using qm::test::SavedEnvironment;
using qm::test::TempFolder;

// Returns the stored bytes unchanged, including the terminating NUL, which is why expected values
// are written with an added '\0'. The two marker strings tell a missing key from a value that
// could not be read.
std::string ReadValue(const char* keyPath, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    // A value longer than this buffer also ends up as "<no value>".
    char buffer[2048] = {};
    DWORD size = sizeof buffer;
    LSTATUS status = RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string(buffer, size) : "<no value>";
}

// Returns void because ASSERT_EQ leaves the function with a plain return. A failure there ends
// only this helper; the calling test goes on.
void WriteValue(const char* keyPath, const char* name, const std::string& text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

class ApplicationLocationsTest : public ::testing::Test {
protected:
    // Must list every variable that SetUp changes, or the change would leak into later tests. As a
    // member it saves the values before SetUp runs.
    SavedEnvironment m_environment{"QUILLMOSS_DATA_ROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME",
                                   "QM_RECORD_FILE"};
    TempFolder m_folder{"qm-applocations"};

    void SetUp() override
    {
        // Each test gets its own locations under the temporary folder, keeping the user's real
        // settings and desktop out of it. The subfolders are only named here, not created.
        setenv("QUILLMOSS_DATA_ROOT", (m_folder / "root").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
        setenv("HOME", (m_folder / "home").c_str(), 1);
        // The recorder program reads this variable from the environment it inherits when it is
        // launched.
        setenv("QM_RECORD_FILE", (m_folder / "record.bin").c_str(), 1);
        // The error text is shared by the whole process, so a message left by an earlier test
        // could otherwise satisfy a check.
        OSPLastError.Empty();
    }

    // A program that writes its working folder and arguments, NUL-separated.
    void MakeRecorder(const fs::path& path) const
    {
        WriteArgumentRecorder(path);
    }

    std::vector<std::string> Recorded() const
    {
        // Valid only after the launched program has finished writing its file.
        return ReadRecordedArguments(m_folder / "record.bin");
    }
};

TEST_F(ApplicationLocationsTest, RegisteredFolderCountsOnlyWhileItExists)
{
    // With nothing registered, the location is an empty string and not an error.
    EXPECT_STREQ(OSPGetApplicationLocation("Viewer"), "");
    EXPECT_FALSE(OSPIsApplicationInstalled("Viewer"));
    fs::create_directory(m_folder / "viewer");
    WriteValue(kOSPApplicationLocationsKey, "Viewer", (m_folder / "viewer").string());
    EXPECT_STREQ(OSPGetApplicationLocation("viewer"), (m_folder / "viewer").c_str());  // names ignore case
    EXPECT_TRUE(OSPIsApplicationInstalled("Viewer"));
    // Only the folder goes away; the registry value stays, so the next check shows that the disk
    // is consulted as well.
    fs::remove(m_folder / "viewer");
    EXPECT_FALSE(OSPIsApplicationInstalled("Viewer"));
    // Longer values are cut to 1023 characters.
    WriteValue(kOSPApplicationLocationsKey, "Long", std::string(1500, 'x'));
    // The 1500 characters stored above come back as the first 1023.
    EXPECT_EQ(OSPGetApplicationLocation("Long").GetLength(), 1023);
}

TEST_F(ApplicationLocationsTest, RegisteringWritesTheLocationWhenItChangedAndThePathEveryTime)
{
    const std::string folder = OSPGetApplicationFolder().str();
    const std::string fullPath = folder + "/" + OSPGetApplicationFileName().str();
    OSPRegisterApplicationLocation("Quillmoss");
    // Both values must hold the terminating NUL, hence the extra character in the comparison.
    EXPECT_EQ(ReadValue(kOSPApplicationLocationsKey, "Quillmoss"), folder + '\0');
    EXPECT_EQ(ReadValue(kOSPApplicationFullPathsKey, "Quillmoss"), fullPath + '\0');

    // The same folder in other letter case is not written again; the full path is.
    std::string upper = folder;
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // Plants a marker in each value: the upper-case folder must survive the second registration,
    // while "stale" must be overwritten.
    WriteValue(kOSPApplicationLocationsKey, "Quillmoss", upper);
    WriteValue(kOSPApplicationFullPathsKey, "Quillmoss", "stale");
    OSPRegisterApplicationLocation("Quillmoss");
    EXPECT_EQ(ReadValue(kOSPApplicationLocationsKey, "Quillmoss"), upper + '\0');
    EXPECT_EQ(ReadValue(kOSPApplicationFullPathsKey, "Quillmoss"), fullPath + '\0');

    // A folder that differs by more than letter case is replaced.
    WriteValue(kOSPApplicationLocationsKey, "Quillmoss", "/elsewhere");
    OSPRegisterApplicationLocation("Quillmoss");
    EXPECT_EQ(ReadValue(kOSPApplicationLocationsKey, "Quillmoss"), folder + '\0');
}

TEST_F(ApplicationLocationsTest, ShortcutPathsLieInTheSpecialFolders)
{
    COSPShellShortcut shortcut;
    CString path;
    // An empty subfolder puts the entry directly in the applications folder; "Orvane" below adds
    // one level.
    ASSERT_TRUE(shortcut.GetShortcutPath("Quillmoss KRM", CSIDL_STARTMENU, "", path));
    EXPECT_EQ(path.str(), (m_folder / "data" / "applications" / "Quillmoss KRM.desktop").string());
    ASSERT_TRUE(shortcut.GetShortcutPath("Quillmoss KRM", CSIDL_STARTMENU, "Orvane", path));
    EXPECT_EQ(path.str(), (m_folder / "data" / "applications" / "Orvane" / "Quillmoss KRM.desktop").string());

    // The favorites folder has no path here, so a shortcut in it cannot exist, and asking for the
    // folder sets the error text.
    EXPECT_FALSE(shortcut.ShortcutExists("Quillmoss KRM", CSIDL_FAVORITES, ""));
    EXPECT_FALSE(shortcut.GetSpecialFolderPath(CSIDL_FAVORITES, path));
    EXPECT_STREQ(OSPLastError,
                 "Unable to obtain the resources necessary to create a local shortcut to this application.");
}

TEST_F(ApplicationLocationsTest, ShortcutsAreValidDesktopEntriesNamingTheTarget)
{
    // The space, dollar, percent and quotes here, and the backtick in the program's name, all need
    // special treatment in an Exec line.
    const fs::path programFolder = m_folder / "Program $Files% \"x\"";
    fs::create_directories(programFolder);
    const fs::path target = programFolder / "Quill`moss KRM";
    MakeRecorder(target);

    COSPShellShortcut shortcut;
    const char* name = "Quillmoss KRM; \"review\"";
    EXPECT_FALSE(shortcut.ShortcutExists(name, CSIDL_DESKTOPDIRECTORY, ""));
    ASSERT_TRUE(shortcut.CreateShortcut(target.c_str(), name, CSIDL_DESKTOPDIRECTORY, "")) << OSPLastError.GetString();
    EXPECT_TRUE(shortcut.ShortcutExists(name, CSIDL_DESKTOPDIRECTORY, ""));
    // The second shortcut has a plain name and a subfolder; its file is the one taken apart
    // further down.
    ASSERT_TRUE(shortcut.CreateShortcut(target.c_str(), "Quillmoss", CSIDL_STARTMENU, "Orvane"));

    for (const fs::path& entry : {m_folder / "home" / "Desktop" / (std::string(name) + ".desktop"),
                                  m_folder / "data" / "applications" / "Orvane" / "Quillmoss.desktop"}) {
        ASSERT_TRUE(fs::exists(entry)) << entry;
        const fs::path report = m_folder / "validate.txt";
        // Single quotes are enough for the shell because neither path contains one, though the
        // first holds a semicolon and double quotes.
        const std::string command = "desktop-file-validate '" + entry.string() + "' > '" + report.string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadAll(report);
        // The report must be empty as well, since the validator can print warnings or hints and
        // still exit with 0.
        EXPECT_EQ(ReadAll(report), "") << entry;
    }

    // The name is shown; the Exec line, unquoted by the freedesktop rules for
    // desktop entries, gives back the target as one argument.
    const std::string text = ReadAll(m_folder / "data" / "applications" / "Orvane" / "Quillmoss.desktop");
    EXPECT_NE(text.find("\nName=Quillmoss\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPath=" + programFolder.string() + "\n"), std::string::npos) << text;
    // The 6 skips "\nExec=", and the leading line feed keeps the search from matching inside a
    // longer key such as TryExec.
    const size_t execStart = text.find("\nExec=") + 6;
    const std::string exec = text.substr(execStart, text.find('\n', execStart) - execStart);
    std::string unescaped;
    // Undoes the outer layer, the escaping of string values. A dollar sign stored as two
    // backslashes and "$" comes out as one backslash and "$", which the loop below reduces to "$".
    for (size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size())
            ++i;
        unescaped += exec[i];
    }
    std::string argument;
    ASSERT_EQ(unescaped.front(), '"');
    ASSERT_EQ(unescaped.back(), '"');
    // Undoes the inner layer, the quoting of one argument; the bounds leave out the enclosing
    // quotes.
    for (size_t i = 1; i + 1 < unescaped.size(); ++i) {
        if (unescaped[i] == '\\')
            ++i;
        else if (unescaped[i] == '%')
            ++i;  // "%%" is a literal '%'
        argument += unescaped[i];
    }
    EXPECT_EQ(argument, target.string());

    // A line feed in the name is refused with an error, as it would end the Name line early.
    EXPECT_FALSE(shortcut.CreateShortcut(target.c_str(), "two\nlines", CSIDL_STARTMENU, ""));
    EXPECT_STREQ(OSPLastError,
                 "Unable to create the link path.  There were not enough resources available to complete the "
                 "operation.");
}

TEST_F(ApplicationLocationsTest, ViewerIsFoundThroughItsRegisteredFolderOnly)
{
    // A viewer beside the test program would be found first and make every check below
    // meaningless.
    ASSERT_FALSE(fs::exists(OSPGetApplicationFolder().str() + "/Lumbrite.EXE"));
    EXPECT_STREQ(OSPGetLumbritePath(), "");
    EXPECT_FALSE(OSPLaunchLumbrite("/x.vol", TRUE));
    EXPECT_STREQ(OSPLastError, "The Lumbrite application could not be found on this computer.  Please install the "
                               "Lumbrite software and then retry the operation.");

    const fs::path installed = m_folder / "Lumbrite 3D";
    fs::create_directory(installed);
    WriteValue(kOSPApplicationLocationsKey, "Lumbrite", installed.string());
    EXPECT_FALSE(OSPIsLumbriteInstalled());  // the folder lacks the program
    MakeRecorder(installed / "Lumbrite.EXE");
    // The same registration now succeeds, because the program file has appeared in the folder.
    EXPECT_EQ(OSPGetLumbritePath().str(), (installed / "Lumbrite.EXE").string());

    // A shell would split or run parts of this name, so its arrival in one piece shows that the
    // path is passed on unchanged. The file is never created, so launching does not depend on its
    // existence.
    const std::string volume = (m_folder / "CT volumes" / "a \"b\"; $(touch x).vol").string();
    ASSERT_TRUE(OSPLaunchLumbriteForVolume(volume.c_str(), TRUE)) << OSPLastError.GetString();
    // The first entry is the working folder, which is the viewer's own; "/f" precedes the volume
    // path.
    EXPECT_EQ(Recorded(), (std::vector<std::string>{installed.string(), "/f", volume}));

    // Null and an empty path are both refused. The message checked below belongs to the empty
    // path, which stands for a volume not yet saved.
    EXPECT_FALSE(OSPLaunchLumbriteForVolume(nullptr, TRUE));
    EXPECT_TRUE(OSPIsUnsavedVolume(""));
    EXPECT_FALSE(OSPLaunchLumbriteForVolume("", TRUE));
    EXPECT_STREQ(OSPLastError, "The selected CT volume is a new image and cannot be viewed until it has been saved "
                               "to the database.");
}

// Run through a link to the test program in a folder that also holds a viewer.
TEST_F(ApplicationLocationsTest, DISABLED_ChildViewerBesideTheProgramWins)
{
    const char* expected = std::getenv("QM_EXPECTED_VIEWER");
    const char* registered = std::getenv("QM_REGISTERED_VIEWER_FOLDER");
    // Ends the test when it is run by hand without its variables, before a null pointer is used.
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(registered, nullptr);
    WriteValue(kOSPApplicationLocationsKey, "Lumbrite", registered);
    // Makes sure the registered folder is a real rival; otherwise the viewer beside the program
    // would win without a contest.
    ASSERT_TRUE(OSPIsApplicationInstalled("Lumbrite"));
    EXPECT_STREQ(OSPGetLumbritePath(), expected);
}

TEST_F(ApplicationLocationsTest, ViewerBesideTheProgramWinsOverTheRegisteredOne)
{
    const fs::path beside = m_folder / "bin";
    const fs::path registered = m_folder / "registered";
    fs::create_directories(beside);
    fs::create_directories(registered);
    MakeRecorder(beside / "Lumbrite.EXE");
    MakeRecorder(registered / "Lumbrite.EXE");
    // Starting the same test binary through this link gives the child a program path in the folder
    // that holds a viewer.
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), beside / "tests");
    // Saves both variables before they are set, so they are restored when this test ends; the
    // child inherits the new values.
    SavedEnvironment expected{"QM_EXPECTED_VIEWER", "QM_REGISTERED_VIEWER_FOLDER"};
    setenv("QM_EXPECTED_VIEWER", (beside / "Lumbrite.EXE").c_str(), 1);
    setenv("QM_REGISTERED_VIEWER_FOLDER", registered.c_str(), 1);

    qm::platform::ChildProcess child;
    // The filter must match the disabled test's name exactly: a run that selects no test also
    // exits with 0 and would pass here unnoticed.
    ASSERT_EQ(child.Start({(beside / "tests").string(), "--gtest_also_run_disabled_tests",
                           "--gtest_filter=ApplicationLocationsTest.DISABLED_ChildViewerBesideTheProgramWins"}),
              static_cast<DWORD>(ERROR_SUCCESS));
    // Waits up to 60 seconds, since the exit code means something only once the child has ended.
    ASSERT_EQ(child.Wait(60000), static_cast<DWORD>(WAIT_OBJECT_0));
    // Starts as a failure, so 0 can only come from the child, whose exit code is 0 when its checks
    // pass.
    DWORD code = 1;
    ASSERT_TRUE(child.GetExitCode(code));
    EXPECT_EQ(code, 0u);
}

}  // namespace application_locations_test
