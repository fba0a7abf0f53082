/*
 * Tests how a log manager builds file names from its settings, deletes surplus files of the same
 * kind and starts a COSPLogging on the result. A name consists of computer name, prefix, kind,
 * then date and time, joined by underscores. The purge pattern replaces date and time with a star
 * and so covers earlier sessions. Each test gets its own folder and manager, with the computer
 * name switched off so that expected names are the same on each machine.
 */
#include "utility/log_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/known_folders.h"
#include "utility/file_names.h"
#include "utility/folders_names.h"
#include "utility/logging.h"

namespace fs = std::filesystem;

namespace log_manager_test {

// A file that cannot be opened gives an empty text, not an error, so a check that something is
// absent needs another that something is present.
std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    // The search goes on one character after each hit, so overlapping hits count: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class LogManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-log-manager-XXXXXX").string();
        root = mkdtemp(pattern.data());
        // Only the path is set here. The manager creates the folder; a test that puts files there
        // first must create it itself.
        logs = root / "logs";
        manager.SetFolder(logs.string().c_str());
        manager.SetAddComputerName(FALSE);
    }
    void TearDown() override
    {
        // The override applies to the whole process, so it is cleared even though few tests set
        // it.
        qm::platform::SetDataRootOverride("");
        fs::remove_all(root);
    }

    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(logs))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Without the folder the stream fails silently and no file appears.
    void Touch(const char* name) { std::ofstream(logs / name) << "other program"; }

    fs::path root;
    fs::path logs;
    COSPLogManager manager;
};

TEST_F(LogManagerTest, NamePartsJoinedWithUnderscores)
{
    manager.SetNamePrefix("PFX");
    manager.SetAddDateTime(TRUE, TRUE);
    const std::string path = manager.BuildFilePath("AUDIT").str();
    EXPECT_TRUE(fs::is_directory(logs));  // made on the way
    // Eight digits of date and six of time; the seconds may begin with 6 to leave room for a leap
    // second.
    EXPECT_TRUE(std::regex_match(path, std::regex(logs.string() + "/PFX_AUDIT_20[0-9]{6}_[0-2][0-9][0-5][0-9][0-6][0-9]\\.LOG")))
        << path;

    manager.SetAddDateTime(TRUE, FALSE);
    // A null kind is left out together with its underscore.
    EXPECT_TRUE(std::regex_match(manager.BuildFilePath(nullptr).str(), std::regex(".*/PFX_20[0-9]{6}\\.LOG")));

    COSPLogManager bare;
    bare.SetFolder(logs.string().c_str());
    bare.SetAddComputerName(FALSE);
    // With no part left to use, the base name falls back to LOG.
    EXPECT_EQ(bare.BuildFilePath("").str(), logs.string() + "/LOG.LOG");
    // The blank and the dot in the prefix both become underscores, which leaves the dot before the
    // extension as the only one.
    bare.SetNamePrefix("my log.v2");
    bare.SetExtension("TXT");
    EXPECT_EQ(bare.BuildFilePath("x").str(), logs.string() + "/my_log_v2_x.TXT");
}

TEST_F(LogManagerTest, ComputerNameLeadsTheName)
{
    manager.SetAddComputerName(TRUE);
    // The expected name goes through the same clean-up as the manager's, since a host name may
    // contain characters that a file name part does not keep.
    const CString computer = OSPMakeSafeFileName(OSPGetComputerName(TRUE), FALSE, FALSE);
    ASSERT_FALSE(computer.IsEmpty());
    EXPECT_EQ(manager.BuildFilePath("DICOM").str(), logs.string() + "/" + computer.str() + "_DICOM.LOG");
    manager.SetExtension("TXT");
    EXPECT_EQ(manager.BuildPurgePattern("AUDITTRAIL").str(), computer.str() + "_AUDITTRAIL*.TXT");
}

TEST_F(LogManagerTest, PurgePatternLeavesOutDateAndTime)
{
    manager.SetAddDateTime(TRUE, TRUE);
    manager.SetExtension("TXT");
    // With date and time in it, the pattern would miss the files of earlier sessions, the very
    // ones to purge.
    EXPECT_EQ(manager.BuildPurgePattern("AUDITTRAIL"), "AUDITTRAIL*.TXT");
    EXPECT_EQ(manager.BuildPurgePattern(""), "LOG*.TXT");
    manager.SetNamePrefix("Proxy");
    EXPECT_EQ(manager.BuildPurgePattern("a.b"), "Proxy_a_b*.TXT");
}

TEST_F(LogManagerTest, WithoutPurgeEveryStartOverwritesTheFile)
{
    COSPLogging log;
    manager.Start(&log, "SAME");
    log.LogText("first session");
    // Starting on an open log closes it first. The name is the same, so the file is begun anew and
    // holds a single opening line.
    manager.Start(&log, "SAME");
    log.LogText("second session");
    log.Close();
    EXPECT_EQ(Names(), (std::set<std::string>{"SAME.LOG"}));
    const std::string text = ReadAll(logs / "SAME.LOG");
    EXPECT_EQ(text.find("first session"), std::string::npos);
    EXPECT_NE(text.find("second session"), std::string::npos);
    EXPECT_EQ(Occurrences(text, "Logging enabled @ "), 1);
}

TEST_F(LogManagerTest, WithPurgeLaterStartsGetNumberedNames)
{
    // A count of 0 deletes nothing, but with purging on an existing file is not overwritten: the
    // next free number is appended.
    manager.SetPurge(TRUE, 0);
    COSPLogging first, second, third;
    manager.Start(&first, "KIND");
    manager.Start(&second, "KIND");
    manager.Start(&third, "KIND");
    EXPECT_TRUE(first.IsOpen());
    EXPECT_EQ(Names(), (std::set<std::string>{"KIND.LOG", "KIND_1.LOG", "KIND_2.LOG"}));
}

TEST_F(LogManagerTest, PurgeKeepsExactlyTheKeptCount)
{
    fs::create_directories(logs);
    for (const char* name : {"AUDIT_a.LOG", "AUDIT_b.LOG", "AUDIT_c.LOG", "AUDIT_d.LOG", "AUDIT_e.LOG"})
        Touch(name);
    Touch("OTHER.LOG");
    Touch("AUDIT.TXT");
    // Five files match and the new log makes six, so three must go. OTHER.LOG differs in name and
    // AUDIT.TXT in extension, so they do not count.
    manager.SetPurge(TRUE, 3);
    manager.SetAddDateTime(TRUE, TRUE);
    COSPLogging log;
    manager.Start(&log, "AUDIT");
    ASSERT_TRUE(log.IsOpen());

    int matching = 0;
    bool openedKept = false;
    for (const std::string& name : Names()) {
        // The length is tested before substr, because size() - 4 would wrap round for a shorter
        // name and make substr throw.
        if (name.rfind("AUDIT", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".LOG") {
            ++matching;
            // Only the new log has date and time in its name. Without this check, a purge that
            // deleted the log just opened could still leave three files.
            openedKept = openedKept || std::regex_match(name, std::regex("AUDIT_[0-9]{8}_[0-9]{6}\\.LOG"));
        }
    }
    EXPECT_EQ(matching, 3);
    EXPECT_TRUE(openedKept);
    EXPECT_TRUE(fs::exists(logs / "OTHER.LOG"));
    EXPECT_TRUE(fs::exists(logs / "AUDIT.TXT"));

    // Started again and again, the folder never holds more than the count.
    for (int i = 0; i < 4; ++i) {
        manager.Start(&log, "AUDIT");
        log.LogText("still writing");
    }
    log.Close();
    matching = 0;
    for (const std::string& name : Names())
        matching += (name.rfind("AUDIT", 0) == 0 && name.substr(name.size() - 4) == ".LOG") ? 1 : 0;
    EXPECT_EQ(matching, 3);
}

TEST_F(LogManagerTest, PurgeDeletesTheOldestByCreation)
{
    fs::create_directories(logs);
    Touch("KIND_old1.LOG");
    Touch("KIND_old2.LOG");
    // Creation times count whole seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Touch("KIND_new1.LOG");
    Touch("KIND_new2.LOG");
    // Four files and the new log make five; a limit of three removes the two oldest.
    manager.SetPurge(TRUE, 3);
    COSPLogging log;
    manager.Start(&log, "KIND");
    log.Close();
    EXPECT_EQ(Names(), (std::set<std::string>{"KIND.LOG", "KIND_new1.LOG", "KIND_new2.LOG"}));
}

TEST_F(LogManagerTest, ZeroOrNegativeCountKeepsEverything)
{
    fs::create_directories(logs);
    Touch("KIND_a.LOG");
    for (int kept : {0, -1}) {
        manager.SetPurge(TRUE, kept);
        COSPLogging log;
        manager.Start(&log, "KIND");
        EXPECT_TRUE(log.IsOpen()) << kept;
    }
    // The first pass creates KIND.LOG, the second finds it there and takes KIND_1.LOG; KIND_a.LOG
    // survives both.
    EXPECT_EQ(Names(), (std::set<std::string>{"KIND.LOG", "KIND_1.LOG", "KIND_a.LOG"}));
}

TEST_F(LogManagerTest, DisabledManagerClosesAndOpensNothing)
{
    COSPLogging log;
    manager.Start(&log, "ON");
    ASSERT_TRUE(log.IsOpen());
    manager.SetEnabled(FALSE);
    // Even when disabled, the manager closes the log it is given, so the closing line reaches
    // ON.LOG and later text is dropped.
    manager.Start(&log, "OFF");
    EXPECT_FALSE(log.IsOpen());
    log.LogText("lost");
    EXPECT_EQ(Names(), (std::set<std::string>{"ON.LOG"}));
    EXPECT_NE(ReadAll(logs / "ON.LOG").find("Logging closed @ "), std::string::npos);
    manager.Start(nullptr, "NOTHING");
}

TEST_F(LogManagerTest, DefaultFolderIsLogsUnderTheDataRoot)
{
    qm::platform::SetDataRootOverride(root.string());
    COSPLogManager defaults;
    // No folder was set, so the manager takes Logs under the data root and creates it. The
    // fixture's own folder is spelled in lower case.
    EXPECT_EQ(defaults.GetFolder().str(), (root / "Logs").string());
    EXPECT_TRUE(fs::is_directory(root / "Logs"));
    COSPLogging log;
    // The kind is empty and the prefix is Diag, which gives the bare name; the null extension
    // becomes LOG.
    OSPStartLog(&log, "", "Diag", nullptr, FALSE, 0, FALSE, FALSE, FALSE);
    EXPECT_TRUE(log.IsOpen());
    log.Close();
    EXPECT_TRUE(fs::exists(root / "Logs" / "Diag.LOG"));
}

TEST_F(LogManagerTest, OneCallStartsWithTheGivenSettings)
{
    COSPLogging log;
    // Three starts give Pre_Proxy.TXT, Pre_Proxy_1.TXT and Pre_Proxy_2.TXT, of which two may stay.
    // Creation times count whole seconds, so which of the older two survives is not fixed and not
    // tested.
    OSPStartLogFile(&log, "Proxy", logs.string().c_str(), "Pre", "TXT", TRUE, 2, FALSE, FALSE, FALSE);
    OSPStartLogFile(&log, "Proxy", logs.string().c_str(), "Pre", "TXT", TRUE, 2, FALSE, FALSE, FALSE);
    OSPStartLogFile(&log, "Proxy", logs.string().c_str(), "Pre", "TXT", TRUE, 2, FALSE, FALSE, FALSE);
    log.Close();
    const std::set<std::string> names = Names();
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(names.count("Pre_Proxy_2.TXT"), 1u);  // the file just opened stays
}

TEST_F(LogManagerTest, FolderSizeOfThisKindOrAll)
{
    fs::create_directories(logs / "sub");
    std::ofstream(logs / "a.LOG") << std::string(10, 'a');
    std::ofstream(logs / "sub" / "b.LOG") << std::string(20, 'b');
    std::ofstream(logs / "c.TXT") << std::string(40, 'c');
    // TRUE counts files with the manager's extension, subfolders included: 10 + 20 = 30. FALSE
    // adds the 40 of c.TXT, with a lower bound to allow for anything else the folder holds.
    EXPECT_EQ(manager.GetFolderSize(TRUE), 30u);
    EXPECT_GE(manager.GetFolderSize(FALSE), 70u);
}

TEST_F(LogManagerTest, StartWithManagerUsesNoName)
{
    COSPLogging log;
    log.StartWithManager(&manager);
    // A null manager must neither close the log for good nor add a second file.
    log.StartWithManager(nullptr);
    EXPECT_TRUE(log.IsOpen());
    log.Close();
    EXPECT_EQ(Names(), (std::set<std::string>{"LOG.LOG"}));
}

}  // namespace log_manager_test
