// The other-applications list file against an independent writer, the
// expansion of variables and file specifications, and launching real
// programs: every value must reach the program as plain text in one
// argument, and nothing may run through a shell.
#include "utility/other_applications.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "testsupport/isolated_folders.h"
#include "utility/application_variables.h"
#include "utility/last_error.h"

#include "argument_recorder.h"
#include "file_contents.h"

namespace other_applications_test {

namespace fs = std::filesystem;
using qm::test::SavedEnvironment;
using qm::test::TempFolder;

std::string Le32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

class OtherApplicationsTest : public ::testing::Test {
protected:
    SavedEnvironment m_environment{"QUILLMOSS_DATA_ROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "QM_RECORD_FILE"};
    TempFolder m_folder{"qm-otherapps"};

    void SetUp() override
    {
        setenv("QUILLMOSS_DATA_ROOT", (m_folder / "root").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
        OSPLastError.Empty();
        OSPSetVariableHook(nullptr);
    }
    void TearDown() override { OSPSetVariableHook(nullptr); }

    fs::path RunWriter(const char* kind) const
    {
        const fs::path output = m_folder / (std::string(kind) + ".bin");
        const std::string command = std::string("python3 '") + QM_TEST_DATA_DIR + "/other_applications.py' " + kind +
                                    " '" + output.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return output;
    }

    // A program that writes its working folder and each argument, separated
    // by NUL bytes, to the file named by QM_RECORD_FILE.
    fs::path MakeRecorder(const char* name) const
    {
        const fs::path path = m_folder / name;
        WriteArgumentRecorder(path);
        return path;
    }

    // The recorded working folder followed by the arguments.
    std::vector<std::string> Recorded() const
    {
        return ReadRecordedArguments(m_folder / "record.bin");
    }
};

TEST_F(OtherApplicationsTest, ListFileOfTheIndependentWriterLoadsAndSavesBackInTheNewVersion)
{
    COSPOtherApplicationList list;
    const fs::path fixture = RunWriter("fixture");
    ASSERT_TRUE(list.Load(fixture.c_str())) << OSPLastError.GetString();
    // The third entry equals the first in all but enabled, so it replaces it.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetPath(), fixture.c_str());
    EXPECT_NE(list.GetFileTime(), 0);

    const COSPOtherApplicationEntry& viewer = *list.GetAt(0);
    EXPECT_STREQ(viewer.m_name, "Volume viewer \xC3\xA9");
    EXPECT_TRUE(viewer.m_enabled);
    EXPECT_TRUE(viewer.m_waitForExit);
    EXPECT_EQ(viewer.m_location, OSPLocationRegistryKeyAndProgram);
    EXPECT_STREQ(viewer.m_program, "viewer.EXE");
    EXPECT_STREQ(viewer.m_workingFolder, "/opt/viewer");
    EXPECT_STREQ(viewer.m_registryKey, "HKEY_LOCAL_MACHINE\\Software\\Orvane\\Viewer\\Folder");
    EXPECT_STREQ(viewer.m_arguments, "/f \"<<FILE(JPEG; ; NONE; <<TEMP>>/a.jpg)>>\"");
    EXPECT_TRUE(viewer.m_onlyIfNotRunning);
    EXPECT_STREQ(viewer.m_windowTitle, "Viewer");
    EXPECT_STREQ(viewer.m_windowClass, "QWidget");

    const COSPOtherApplicationEntry& editor = *list.GetAt(1);
    EXPECT_STREQ(editor.m_name, "Editor");
    EXPECT_TRUE(editor.m_enabled);
    EXPECT_FALSE(editor.m_waitForExit);
    EXPECT_EQ(editor.m_location, OSPLocationProgramPath);
    EXPECT_STREQ(editor.m_registryKey, "");
    EXPECT_STREQ(editor.m_arguments, "<<PATIENTNAME>>");
    EXPECT_STREQ(editor.m_windowClass, "Edit");

    const fs::path saved = m_folder / "saved.bin";
    ASSERT_TRUE(list.Save(saved.c_str()));
    EXPECT_EQ(ReadAll(saved), ReadAll(RunWriter("resaved")));

    COSPOtherApplicationList again;
    ASSERT_TRUE(again.Load(saved.c_str()));
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_TRUE(again.GetAt(0)->IsEqual(viewer));
    EXPECT_TRUE(again.GetAt(1)->IsEqual(editor));
}

TEST_F(OtherApplicationsTest, FailedLoadsSayWhyAndKeepNoPath)
{
    const std::string oldEntry = Le32(0x30000) + Le32(1) + "A" + std::string(24, '\0');  // name "A", then empty texts and a flag
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
        int entriesKept;
    } cases[] = {
        {"empty", "", "Unable to read data from the file", 0},
        {"newer list", Le32(0x40001) + Le32(0), "Unsupported version detected", 0},
        {"unknown entry version", Le32(0x40000) + Le32(1) + Le32(0x20000), "Unable to read data from the file", 0},
        {"count beyond the data", Le32(0x40000) + Le32(2) + oldEntry, "Unable to read data from the file", 1},
    };
    for (const auto& c : cases) {
        const fs::path path = m_folder / "bad.bin";
        WriteAll(path, c.bytes);
        COSPOtherApplicationList list;
        OSPLastError.Empty();
        EXPECT_FALSE(list.Load(path.c_str())) << c.name;
        EXPECT_STREQ(OSPLastError, c.message) << c.name;
        EXPECT_STREQ(list.GetPath(), "") << c.name;
        EXPECT_EQ(list.GetCount(), c.entriesKept) << c.name;
    }
    COSPOtherApplicationList list;
    EXPECT_FALSE(list.Load((m_folder / "missing.bin").c_str()));
    EXPECT_STREQ(OSPLastError, "Unable to open file");
    EXPECT_FALSE(list.Save((m_folder / "no-such-folder" / "list.bin").c_str()));
    EXPECT_STREQ(OSPLastError, "Unable to open file");
}

TEST_F(OtherApplicationsTest, ListOperations)
{
    COSPOtherApplicationList list;
    COSPOtherApplicationEntry b;
    b.m_name = "beta";
    b.m_program = "/bin/b";
    COSPOtherApplicationEntry a = b;
    a.m_name = "Alpha";
    a.m_location = OSPLocationRegistryKeyAndProgram;
    a.m_registryKey = "HKEY_LOCAL_MACHINE\\K\\V";
    a.m_onlyIfNotRunning = TRUE;
    COSPOtherApplicationEntry b2 = b;
    b2.m_program = "/bin/b2";
    b2.m_location = OSPLocationRegistryKey;
    b2.m_registryKey = "HKEY_CURRENT_USER\\K\\V";

    EXPECT_FALSE(list.AddOrReplace(b));
    EXPECT_FALSE(list.AddOrReplace(a));
    EXPECT_FALSE(list.AddOrReplace(b2));
    COSPOtherApplicationEntry bDisabled = b;
    bDisabled.m_enabled = FALSE;
    EXPECT_TRUE(list.AddOrReplace(bDisabled));  // equal but for enabled: replaced
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.CountEnabled(), 2);

    list.SortByName();  // case-sensitive: "Alpha" < "beta"; the two betas keep their order
    EXPECT_STREQ(list.GetName(0), "Alpha");
    EXPECT_STREQ(list.GetAt(1)->m_program, "/bin/b");
    EXPECT_STREQ(list.GetAt(2)->m_program, "/bin/b2");
    EXPECT_STREQ(list.GetName(7), "Unknown Name");

    int index = -1;
    EXPECT_FALSE(list.FindByName("BETA", index));
    EXPECT_TRUE(list.FindByName("beta", index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.FindByNameNoCase("BETA"), 1);
    EXPECT_EQ(list.FindByNameNoCase("gamma"), -1);

    EXPECT_STREQ(list.GetLocationText(0), "Registry Key And EXE: HKEY_LOCAL_MACHINE\\K\\V (/bin/b)");
    EXPECT_STREQ(list.GetLocationText(1), "EXE: /bin/b");
    EXPECT_STREQ(list.GetLocationText(2), "Registry Key: HKEY_CURRENT_USER\\K\\V");
    EXPECT_STREQ(list.GetLocationText(3), "<Unknown>");
    list.GetAt(2)->m_location = 9;
    EXPECT_STREQ(list.GetLocationText(2), "");
    EXPECT_STREQ(list.GetWhenText(0), "Only if not already running");
    EXPECT_STREQ(list.GetWhenText(1), "Always");
    EXPECT_STREQ(list.GetWhenText(-1), "");
    EXPECT_FALSE(list.IsEnabled(5));

    EXPECT_FALSE(list.LaunchByName("gamma", 0));
    EXPECT_STREQ(OSPLastError, "No application of the given name could be located");
    EXPECT_FALSE(list.Launch(3, 0));
    EXPECT_FALSE(list.RemoveAt(3));
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(OtherApplicationsTest, ExecutablePathFollowsTheLocation)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Orvane\\Viewer", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    const std::string folder = "/opt/viewer";
    RegSetValueEx(key, "Folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                  static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);

    COSPOtherApplicationEntry entry;
    entry.m_program = "viewer";
    entry.m_registryKey = "HKEY_LOCAL_MACHINE\\Software\\Orvane\\Viewer\\Folder";
    EXPECT_STREQ(entry.GetExecutablePath(), "viewer");
    entry.m_location = OSPLocationRegistryKey;
    EXPECT_STREQ(entry.GetExecutablePath(), "/opt/viewer");
    entry.m_location = OSPLocationRegistryKeyAndProgram;
    EXPECT_STREQ(entry.GetExecutablePath(), "/opt/viewer/viewer");
    entry.m_registryKey = "HKEY_LOCAL_MACHINE\\Software\\Orvane\\Viewer\\Missing";
    EXPECT_STREQ(entry.GetExecutablePath(), "");
    entry.m_location = 3;
    EXPECT_STREQ(entry.GetExecutablePath(), "");
}

int PatientHook(CString& value, const char* name, BOOL /*preview*/, uintptr_t userValue)
{
    if (strcasecmp(name, "PATIENTNAME") != 0)
        return strcasecmp(name, "FAIL") == 0 ? -1 : 0;
    value = reinterpret_cast<const std::string*>(userValue)->c_str();
    return 1;
}

TEST_F(OtherApplicationsTest, VariablesExpand)
{
    OSPSetVariableHook(PatientHook);
    const std::string patient = "Doe^Jane";
    const uintptr_t user = reinterpret_cast<uintptr_t>(&patient);
    const struct {
        const char* text;
        const char* expected;
        bool ok;
    } cases[] = {
        {"a <<PatientName>> b", "a Doe^Jane b", true},
        {"<<NOSUCHNAME>>", "", true},
        {"x >> y", "x >> y", true},
        {"end <<PATIENT", "end PATIENT", true},
        {"<<PATIENT<<NOSUCHNAME>>NAME>>", "Doe^Jane", true},  // a nested value becomes part of the name
        {"before <<FAIL>> after", "before ", false},
    };
    for (const auto& c : cases) {
        CString result;
        EXPECT_EQ(OSPExpandVariables(c.text, user, FALSE, result) != FALSE, c.ok) << c.text;
        EXPECT_STREQ(result, c.expected) << c.text;
    }

    OSPSetVariableHook(nullptr);
    CString result;
    EXPECT_TRUE(OSPExpandVariables("[<<PATIENTNAME>>]", user, FALSE, result));
    EXPECT_STREQ(result, "[]");

    ASSERT_TRUE(OSPExpandVariables("<<TIMETAG>>|<<datetag>>|<<Time>>", 0, FALSE, result));
    ASSERT_EQ(result.GetLength(), 6 + 1 + 8 + 1 + 6);
    for (int i : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14})
        EXPECT_TRUE(isdigit(static_cast<unsigned char>(result[i]))) << result.GetString();
    EXPECT_TRUE(result.Left(2) >= CString("00") && result.Left(2) <= CString("23"));
    EXPECT_TRUE(result.Mid(7, 2) == CString("20"));  // this century

    SavedEnvironment client{"CLIENTNAME"};
    setenv("CLIENTNAME", "thin-client-7", 1);
    ASSERT_TRUE(OSPExpandVariables("<<CLIENTNAME>>", 0, FALSE, result));
    EXPECT_STREQ(result, "thin-client-7");
    CString known;
    EXPECT_TRUE(OSPGetVariableValue("exepath", FALSE, known));
    EXPECT_FALSE(known.IsEmpty());
    EXPECT_FALSE(OSPGetVariableValue("PATIENTNAME", FALSE, known));
}

TEST_F(OtherApplicationsTest, DeeplyNestedVariablesFailInsteadOfExhaustingTheStack)
{
    auto nested = [](int depth) {
        return std::string(static_cast<size_t>(2 * depth), '<') + "X" + std::string(static_cast<size_t>(2 * depth), '>');
    };
    CString result;
    EXPECT_TRUE(OSPExpandVariables(nested(kOSPMaxVariableNesting).c_str(), 0, FALSE, result));
    EXPECT_FALSE(OSPExpandVariables(nested(kOSPMaxVariableNesting + 1).c_str(), 0, FALSE, result));
    EXPECT_NE(OSPLastError.Find("nested"), -1);
    // A crafted text far deeper than any stack could take.
    std::string crafted;
    for (int i = 0; i < 1000000; ++i)
        crafted += "<<";
    EXPECT_FALSE(OSPExpandVariables(crafted.c_str(), 0, FALSE, result));
}

TEST_F(OtherApplicationsTest, FileSpecifications)
{
    EXPECT_TRUE(OSPIsFileSpecification("<<file(a)"));
    EXPECT_TRUE(OSPIsFileSpecification("FILENAME(x)"));
    EXPECT_FALSE(OSPIsFileSpecification("<<TEMPFILE(x)"));
    EXPECT_TRUE(OSPIsTempFileSpecification("<<TempFileName(x)"));
    EXPECT_TRUE(OSPIsTempFileSpecification("TEMPORARYFILENAME(x)"));

    const char* hint = "Should be of the form PARAMETER(format; compression; filename)";
    const struct {
        const char* text;
        bool ok;
        const char* format;
        const char* flag;
        const char* compression;
        const char* fileName;
        bool temporary;
        const char* message;  // before the hint; null for no message
    } cases[] = {
        {"FILE( JPEG ; ; NONE ; C:\\a;b.jpg )", true, "JPEG", "", "NONE", "C:\\a;b.jpg", false, nullptr},
        {"\"<<TEMPFILE(DCM;1;LZW;x.dcm)>>\"", true, "DCM", "1", "LZW", "x.dcm", true, nullptr},
        {"FILE(JPEG)", false, "", "", "", "", false, "Unable to find filename format specification.  "},
        {"FILE( ; a; b; c)", false, "", "", "", "", false, "Unable to find filename format specification.  "},
        {"FILE(JPEG; a)", false, "JPEG", "", "", "", false, "Unable to find filename flag specification.  "},
        {"FILE(JPEG; a; b)", false, "JPEG", "a", "", "", false, "Unable to find filename compression specification.  "},
        {"FILE(JPEG; a; b;  )", false, "JPEG", "a", "b", "", false, "Unable to find filename file specification.  "},
        {"FILE JPEG", false, "", "", "", "", false, "Unable to find filename specification.  "},
        {"PATIENT(a;b;c;d)", false, "", "", "", "", false, ""},
        {"\"\"", false, "", "", "", "", false, ""},
    };
    for (const auto& c : cases) {
        CString format, flag, compression, fileName;
        BOOL temporary = FALSE;
        OSPLastError.Empty();
        EXPECT_EQ(OSPParseFileSpecification(c.text, format, flag, compression, fileName, temporary) != FALSE, c.ok)
            << c.text;
        EXPECT_STREQ(format, c.format) << c.text;
        EXPECT_STREQ(flag, c.flag) << c.text;
        EXPECT_STREQ(compression, c.compression) << c.text;
        EXPECT_STREQ(fileName, c.fileName) << c.text;
        EXPECT_EQ(temporary != FALSE, c.temporary) << c.text;
        const std::string message = c.message && *c.message ? std::string(c.message) + hint : std::string();
        EXPECT_EQ(std::string(OSPLastError.GetString()), message) << c.text;
    }
}

TEST_F(OtherApplicationsTest, ArgumentTemplatesSplitBeforeExpansion)
{
    const struct {
        const char* text;
        std::vector<const char*> arguments;
    } cases[] = {
        {"  /f   \"a b\"  c ", {"/f", "a b", "c"}},
        {"-x \"\" y", {"-x", "", "y"}},
        {"<<PATIENT NAME>> --id=<<ID>>", {"<<PATIENT NAME>>", "--id=<<ID>>"}},
        {"\"<<A>> and <<B>>\"", {"<<A>> and <<B>>"}},
        {"<<A \"q\" <<B C>> D>> tail", {"<<A \"q\" <<B C>> D>>", "tail"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<CString> split = OSPSplitArgumentTemplate(c.text);
        ASSERT_EQ(split.size(), c.arguments.size()) << c.text;
        for (size_t i = 0; i < split.size(); ++i)
            EXPECT_STREQ(split[i], c.arguments[i]) << c.text;
    }
}

TEST_F(OtherApplicationsTest, LaunchPassesHostileValuesAsPlainArgumentsAndRunsNothingElse)
{
    setenv("QM_RECORD_FILE", (m_folder / "record.bin").c_str(), 1);
    fs::create_directory(m_folder / "work");
    const fs::path marker = m_folder / "marker";
    const std::string m = marker.string();
    OSPSetVariableHook(PatientHook);

    COSPOtherApplicationEntry entry;
    entry.m_program = MakeRecorder("recorder").c_str();
    entry.m_workingFolder = ("  " + (m_folder / "work").string() + " ").c_str();
    entry.m_arguments = "--patient=<<PATIENTNAME>> \"<<PATIENTNAME>>\" plain";
    entry.m_waitForExit = TRUE;

    const std::vector<std::string> hostile = {
        "O'Brien \"Jr\"",
        "x; touch " + m,
        "x && touch " + m,
        "x | touch " + m,
        "$(touch " + m + ")",
        "`touch " + m + "`",
        "\" ; touch " + m + " ; \"",
        "<<PATIENTNAME>>",
    };
    for (const std::string& patient : hostile) {
        fs::remove(m_folder / "record.bin");
        ASSERT_TRUE(entry.Launch(reinterpret_cast<uintptr_t>(&patient))) << patient << ": " << OSPLastError.GetString();
        const std::vector<std::string> recorded = Recorded();
        ASSERT_EQ(recorded.size(), 4u) << patient;
        EXPECT_EQ(recorded[0], (m_folder / "work").string());
        EXPECT_EQ(recorded[1], "--patient=" + patient);
        EXPECT_EQ(recorded[2], patient);
        EXPECT_EQ(recorded[3], "plain");
        EXPECT_FALSE(fs::exists(marker)) << patient;
    }

    // Control characters in a value are refused: nothing starts.
    for (const std::string& patient : {std::string("x\ntouch ") + m, std::string("x\rY"), std::string("a\tb")}) {
        fs::remove(m_folder / "record.bin");
        EXPECT_FALSE(entry.Launch(reinterpret_cast<uintptr_t>(&patient)));
        EXPECT_NE(OSPLastError.Find("control character"), -1);
        EXPECT_FALSE(fs::exists(m_folder / "record.bin"));
        EXPECT_FALSE(fs::exists(marker));
    }

    // Without a working folder the program's own folder is used.
    const std::string patient = "Doe";
    entry.m_workingFolder = "";
    ASSERT_TRUE(entry.Launch(reinterpret_cast<uintptr_t>(&patient)));
    EXPECT_EQ(Recorded()[0], m_folder.path().string());
}

TEST_F(OtherApplicationsTest, OnlyFilesThatMayRunAreStarted)
{
    setenv("QM_RECORD_FILE", (m_folder / "record.bin").c_str(), 1);
    COSPOtherApplicationEntry entry;
    entry.m_waitForExit = TRUE;
    entry.m_arguments = "one";

    // A batch file that may not run is not handed to any interpreter.
    WriteAll(m_folder / "run.BAT", "touch " + (m_folder / "marker").string() + "\n");
    entry.m_program = (m_folder / "run.BAT").c_str();
    EXPECT_FALSE(entry.Launch(0));
    EXPECT_STREQ(OSPLastError, "The specified executable name was not valid");
    EXPECT_FALSE(fs::exists(m_folder / "marker"));

    entry.m_program = (m_folder / "missing").c_str();
    EXPECT_FALSE(entry.Launch(0));
    EXPECT_STREQ(OSPLastError, "The specified executable name was not valid");

    // A script that may run gets its argument vector.
    const fs::path script = MakeRecorder("script.BAT");
    entry.m_program = script.c_str();
    ASSERT_TRUE(entry.Launch(0)) << OSPLastError.GetString();
    EXPECT_EQ(Recorded().back(), "one");
}

BOOL g_windowFound = FALSE;
CString g_titleSeen;
BOOL FakeFinder(const char* title, const char* /*windowClass*/)
{
    g_titleSeen = title;
    return g_windowFound;
}

TEST_F(OtherApplicationsTest, RunningWindowDecidesOnlyForOnlyIfNotRunning)
{
    setenv("QM_RECORD_FILE", (m_folder / "record.bin").c_str(), 1);
    OSPSetRunningWindowFinder(FakeFinder);
    COSPOtherApplicationEntry entry;
    entry.m_program = MakeRecorder("recorder").c_str();
    entry.m_waitForExit = TRUE;
    entry.m_windowTitle = CString('T', 200);
    g_windowFound = TRUE;

    entry.m_onlyIfNotRunning = TRUE;
    EXPECT_TRUE(entry.Launch(0));
    EXPECT_EQ(g_titleSeen.GetLength(), 127);
    EXPECT_FALSE(fs::exists(m_folder / "record.bin"));

    entry.m_onlyIfNotRunning = FALSE;  // "Always": focuses and still starts
    EXPECT_TRUE(entry.Launch(0));
    EXPECT_TRUE(fs::exists(m_folder / "record.bin"));

    entry.m_windowTitle = "";
    entry.m_onlyIfNotRunning = TRUE;
    fs::remove(m_folder / "record.bin");
    EXPECT_TRUE(entry.Launch(0));  // with no patterns nothing matches
    EXPECT_TRUE(fs::exists(m_folder / "record.bin"));
    OSPSetRunningWindowFinder(nullptr);
}

}  // namespace other_applications_test

namespace other_applications_test {

TEST_F(OtherApplicationsTest, SaveLeavesTheOldFileWholeWhenTheWriteFails)
{
    COSPOtherApplicationList list;
    COSPOtherApplicationEntry entry;
    entry.m_name = "Viewer";
    list.AddOrReplace(entry);
    const fs::path path = m_folder / "list.bin";
    ASSERT_TRUE(list.Save(path.c_str()));
    const std::string before = ReadAll(path);
    // Writes beyond the size limit fail (also for root): the longer list
    // cannot be written, and the file on disk must stay the shorter one.
    entry.m_name = "Second";
    list.AddOrReplace(entry);
    struct rlimit saved_limit {};
    getrlimit(RLIMIT_FSIZE, &saved_limit);
    const sighandler_t saved_handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved_limit;
    small.rlim_cur = before.size() + 4;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = list.Save(path.c_str()) != FALSE;
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    signal(SIGXFSZ, saved_handler);
    EXPECT_FALSE(saved);
    EXPECT_STREQ(OSPLastError, "Unable to write data to the file");
    EXPECT_EQ(ReadAll(path), before);
}

TEST_F(OtherApplicationsTest, HookValuesInsideFileSpecificationsCannotLeaveTheirFolder)
{
    OSPSetVariableHook(PatientHook);
    const std::string patient = "A/B:C\\D*?\"<>|E";
    const uintptr_t user = reinterpret_cast<uintptr_t>(&patient);
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<<FILE(JPEG; NONE; NONE; /x/<<PatientName>>.JPG)>>", "FILE(JPEG; NONE; NONE; /x/A_B_C_D______E.JPG)"},
        {"<<TEMPFILE(JPEG; NONE; NONE; <<PatientName>>.JPG)>>", "TEMPFILE(JPEG; NONE; NONE; A_B_C_D______E.JPG)"},
        {"<<OTHER<<PatientName>>>>", "OTHERA/B:C\\D*?\"<>|E"},  // only file specifications are paths
        {"<<FILE(JPEG; NONE; NONE; <<TEMPPATH>>/a.JPG)>>", nullptr},  // folders of the computer stay whole
    };
    // The hook hands names it does not know back unchanged.
    OSPSetVariableHook([](CString& value, const char* name, BOOL, uintptr_t userValue) {
        if (strcasecmp(name, "PATIENTNAME") == 0) {
            value = reinterpret_cast<const std::string*>(userValue)->c_str();
            return 1;
        }
        value = name;
        return 1;
    });
    for (const auto& c : cases) {
        CString result;
        ASSERT_TRUE(OSPExpandVariables(c.text, user, FALSE, result)) << c.text;
        if (c.expected != nullptr) {
            EXPECT_STREQ(result, c.expected) << c.text;
        } else {
            CString temp;
            OSPGetVariableValue("TEMPPATH", FALSE, temp);
            EXPECT_NE(result.Find(temp + "/a.JPG"), -1) << result.GetString();
        }
    }
}

}  // namespace other_applications_test
