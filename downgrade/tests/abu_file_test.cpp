// Backups made, found and restored, each checked through the independent
// Python reader and writer of the format.
#include "downgrade/abu_file.h"

#include <unistd.h>

#include <cstring>
#include <ctime>

#include "abu_test_support.h"
#include "downgrade/backup_catalog.h"

namespace abu_file_test {

using namespace verback_test;

using BackupFiles = ApplicationFolder;

// Both versions are saved from the same path, so both want the title Main and the second has to
// take a number.
TEST_F(BackupFiles, TwoVersionsOfAProgramGiveMainAndMain2NamedAfterIt)
{
    const fs::path main = app / "Main";
    fs::copy_file(ProgramPath("1_1_0_2"), main);
    // Taken before the first backup, so that the header's backup time can be checked against a
    // lower and an upper limit.
    const time_t before = std::time(nullptr);
    ASSERT_TRUE(BackupFile(main.c_str(), Backups().c_str()));
    fs::copy_file(ProgramPath("7_0_3"), main, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(BackupFile(main.c_str(), Backups().c_str()));
    // The same version again: an equal backup exists, nothing is written.
    ASSERT_TRUE(BackupFile(main.c_str(), Backups().c_str()));
    // The exact set also proves that the third call made no Main_3.ABU.
    EXPECT_EQ(Listing(backups), (std::set<std::string>{"Main.ABU", "Main_2.ABU"}));

    const struct {
        const char* backup;
        const char* program;
        const char* major;
        const char* minor;
        const char* build;
    } cases[] = {{"Main.ABU", "1_1_0_2", "1", "1", "2"}, {"Main_2.ABU", "7_0_3", "7", "0", "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backup);
        auto fields = ReadBackup(backups / c.backup);
        EXPECT_EQ(fields["name"], "Main");
        // The field behind the name must hold zeros and not leftover memory, which depends on
        // MakeABUHeader clearing the header first.
        EXPECT_EQ(fields["name_zero_filled"], "True");
        EXPECT_EQ(fields["major"], c.major);
        EXPECT_EQ(fields["minor"], c.minor);
        EXPECT_EQ(fields["build"], c.build);
        EXPECT_EQ(fields["data_hex"], Hex(Bytes(ProgramPath(c.program))));
        EXPECT_EQ(fields["size"], std::to_string(fs::file_size(ProgramPath(c.program))));
        // No byte may follow the content that the size field announces.
        EXPECT_EQ(fields["trailing"], "0");
        EXPECT_GE(std::stol(fields["backup"]), before);
        EXPECT_LE(std::stol(fields["backup"]), std::time(nullptr));
    }
}

TEST_F(BackupFiles, VersionNumbersFollowTheProductVersionText)
{
    const struct {
        const char* program;
        // 5.2 has neither a third nor a fourth number, so its build is 0.
        uint32_t major, minor, build;
    } cases[] = {{"1_1_0_2", 1, 1, 2}, {"7_0_3", 7, 0, 3}, {"5_2", 5, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // Starting from 9 shows that an expected 0 was really written.
        uint32_t major = 9, minor = 9, build = 9;
        GetABUVersionNumbers(ProgramPath(c.program).c_str(), major, minor, build);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(build, c.build);
    }
    uint32_t major = 9, minor = 9, build = 9;
    Put(app / "notes.txt", "no version here");
    GetABUVersionNumbers((app / "notes.txt").c_str(), major, minor, build);
    // One sum covers all three: any number left at 9 would make it differ from 0.
    EXPECT_EQ(major + minor + build, 0u);
}

// Without a version the major number is 0, so HasEqualBackup goes by the modification time alone.
TEST_F(BackupFiles, AnUnversionedFileIsSkippedOnlyWhileItsTimeIsUnchanged)
{
    const fs::path file = app / "Settings.dat";
    Put(file, "first");
    SetModified(file, 1600000000);
    ASSERT_TRUE(BackupFile(file.c_str(), Backups().c_str()));
    Put(file, "second, same time");
    // Writing moved the time, so it is set back. The call below then finds an equal backup
    // although the content differs, and succeeds without writing.
    SetModified(file, 1600000000);
    ASSERT_TRUE(BackupFile(file.c_str(), Backups().c_str()));
    EXPECT_EQ(Listing(backups), (std::set<std::string>{"Settings.ABU"}));
    // 100 seconds later the file counts as changed, and Settings.ABU is taken, so the copy becomes
    // Settings_2.ABU.
    SetModified(file, 1600000100);
    ASSERT_TRUE(BackupFile(file.c_str(), Backups().c_str()));
    EXPECT_EQ(Listing(backups), (std::set<std::string>{"Settings.ABU", "Settings_2.ABU"}));
    auto fields = ReadBackup(backups / "Settings_2.ABU");
    EXPECT_EQ(fields["major"], "0");
    EXPECT_EQ(fields["mtime"], "1600000100");
    // The second backup holds what the file contains now, including the change that was passed
    // over before.
    EXPECT_EQ(fields["data_hex"], Hex("second, same time"));
    EXPECT_EQ(fields["name"], "Settings.dat");
}

TEST_F(BackupFiles, TheBackupsFolderIsMadeWhenMissing)
{
    fs::remove_all(backups);
    // Two levels are missing here, so the whole path has to be made and not just its last folder.
    const fs::path deep = app / "Deeper" / "Backups";
    Put(app / "a.bin", std::string(5000, 'a'));
    ASSERT_TRUE(BackupFile((app / "a.bin").c_str(), deep.c_str()));
    EXPECT_EQ(ReadBackup(deep / "a.ABU")["data_hex"], Hex(std::string(5000, 'a')));
}

TEST_F(BackupFiles, ScanListsReadableBackupsGroupedByNameWithoutCase)
{
    WriteBackup(backups / "One.ABU", R"({"name":"Main.exe","major":2,"data_hex":"00"})");
    // Differs from the entry above in the case of both the name and the extension, yet must join
    // the same group.
    WriteBackup(backups / "two.abu", R"({"name":"MAIN.EXE","major":3,"data_hex":"01"})");
    WriteBackup(backups / "Other.Abu", R"({"name":"Other.dll","major":1})");
    // 283 bytes: one short of a header.
    WriteBackup(backups / "Short.ABU", R"({"name":"Short.exe","header_only_bytes":283})");
    // A header with nothing behind it is still readable and is listed.
    WriteBackup(backups / "Exact.ABU", R"({"name":"Exact.exe","header_only_bytes":284})");
    // Its content is a valid backup; the extension alone keeps it out.
    WriteBackup(backups / "NotABackup.bak", R"({"name":"Main.exe"})");
    // A folder whose name fits the pattern must not be taken for a backup.
    fs::create_directories(backups / "Sub.ABU");
    // A name field without its zero: 256 'N's.
    WriteBackup(backups / "Long.ABU", std::string(R"({"name_hex":")") + Hex(std::string(256, 'N')) + "\"}");

    CBackupCatalog catalog;
    catalog.ScanBackups(Backups().c_str());
    std::map<std::string, size_t> counts;
    std::set<uint32_t> ids;
    for (const auto& group : catalog.Groups()) {
        counts[std::string(group.fileName)] = group.records.size();
        for (const auto& record : group.records)
            ids.insert(record.id);
    }
    const std::string longName(255, 'N');
    // The key "Main.exe" rests on One.ABU being found before two.abu, as the first spelling names
    // the group. The 256 letters come back as 255.
    EXPECT_EQ(counts, (std::map<std::string, size_t>{
                          {"Main.exe", 2}, {"Other.dll", 1}, {"Exact.exe", 1}, {longName, 1}}))
        << "counts";
    // Five of the eight entries are readable. The short file uses up no number, so there is no
    // gap.
    EXPECT_EQ(ids, (std::set<uint32_t>{1, 2, 3, 4, 5}));
    // Starting from 7 shows that a failed search sets both indexes to 0.
    size_t group = 7, record = 7;
    EXPECT_FALSE(catalog.FindBackupById(0, group, record));
    EXPECT_EQ(group + record, 0u);
    EXPECT_FALSE(catalog.FindBackupById(6, group, record));
    for (uint32_t id = 1; id <= 5; ++id) {
        ASSERT_TRUE(catalog.FindBackupById(id, group, record));
        EXPECT_EQ(catalog.Groups()[group].records[record].id, id);
    }
    // A second scan goes on counting.
    catalog.ScanBackups(Backups().c_str());
    // The same five files now have the numbers 6 to 10, and 1 went away with the cleared groups.
    ASSERT_NE(catalog.FindBackup(6), nullptr);
    EXPECT_EQ(catalog.FindBackup(1), nullptr);
}

TEST_F(BackupFiles, NamesThatAreNotPlainAreRefusedBeforeAnyWrite)
{
    Put(app / "evil", "the installed file");
    // Each name fails IsPlainABUFileName in its own way: a slash, the two folder names, a colon, a
    // backslash, and an empty name.
    const char* names[] = {"../evil", "sub/evil", "..", ".", "C:evil", "..\\evil", ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        WriteBackup(backups / "Bad.ABU", std::string(R"({"data_hex":"4142","name_hex":")") +
                                             Hex(name) + "\"}");
        // Taken after the bad backup is written, so any difference comes from the restore. Neither
        // a saved copy nor a temporary file may appear.
        const auto before = Listing(root.path());
        EXPECT_FALSE(RestoreBackup((backups / "Bad.ABU").c_str(), App().c_str()));
        EXPECT_EQ(Listing(root.path()), before);
        // The listing compares names only, so the content is checked separately.
        EXPECT_EQ(Bytes(app / "evil"), "the installed file");
    }
}

TEST_F(BackupFiles, RestoreOntoAReadOnlyFileKeepsItReadOnlyAndSavesTheOldOne)
{
    const fs::path target = app / "Tool.dat";
    Put(target, "current content");
    // A known time, which must turn up again in the header of the copy saved from this file.
    SetModified(target, 1500000000);
    // The restore never opens this file for writing. It replaces the entry in the folder, for
    // which the file's own permissions do not matter.
    chmod(target.c_str(), 0444);
    WriteBackup(backups / "Tool.ABU",
                R"({"name":"Tool.dat","data_hex":")" + Hex("older content") + R"(","mtime":1400000000})");
    ASSERT_TRUE(RestoreBackup((backups / "Tool.ABU").c_str(), App().c_str()));
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);  // before reading it moves the access time
    // The temporary file must have taken over the old file's mode; a new file of this content
    // would get 0644.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_EQ(info.st_mtim.tv_sec, 1400000000);
    // The header holds no access time, so RestoreBackup sets it to the modification time.
    EXPECT_EQ(info.st_atim.tv_sec, 1400000000);
    EXPECT_EQ(Bytes(target), "older content");
    // The replaced content lies beside the backup that was restored, which stays.
    auto saved = ReadBackup(backups / "Tool_2.ABU");
    EXPECT_EQ(saved["data_hex"], Hex("current content"));
    EXPECT_EQ(saved["mtime"], "1500000000");
    EXPECT_TRUE(fs::exists(backups / "Tool.ABU"));
    // The full listing also shows that the temporary file is gone after the rename.
    EXPECT_EQ(Listing(app), (std::set<std::string>{"Backups", "Backups/Tool.ABU", "Backups/Tool_2.ABU", "Tool.dat"}));
}

TEST_F(BackupFiles, AMissingTargetIsCreatedWithoutABackupAndARestoredProgramRuns)
{
    fs::copy_file(ProgramPath("7_0_3"), root / "source");
    // The program's bytes are named by path instead of being written out as hex.
    WriteBackup(backups / "Main.ABU", R"({"name":"Main","major":7,"build":3,"mtime":1300000000,"data_file":")" +
                                          (root / "source").string() + "\"}");
    WriteBackup(backups / "Readme.ABU", R"({"name":"Readme.txt","data_hex":")" + Hex("text") + "\"}");
    ASSERT_TRUE(RestoreBackup((backups / "Main.ABU").c_str(), App().c_str()));
    ASSERT_TRUE(RestoreBackup((backups / "Readme.ABU").c_str(), App().c_str()));
    // No _2 files: with nothing installed under these names there was nothing to save.
    EXPECT_EQ(Listing(backups), (std::set<std::string>{"Main.ABU", "Readme.ABU"}));
    struct stat info {};
    ASSERT_EQ(stat((app / "Main").c_str(), &info), 0);
    // The content starts with the ELF mark and no old file gives a mode, so the new file is
    // executable.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_EQ(info.st_mtim.tv_sec, 1300000000);
    ASSERT_EQ(stat((app / "Readme.txt").c_str(), &info), 0);
    // "text" is just long enough for the four-byte comparison and does not match, which gives the
    // plain mode.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    int status = -1;
    // Running the restored file proves its bytes and its execute permission together.
    EXPECT_EQ(RunCommand(Quote((app / "Main").string()), &status), "7, 0, 3\n");
    EXPECT_EQ(status, 0);
    // Each variable starts from a value other than the expected one, so an untouched variable
    // would fail.
    uint32_t major = 0, minor = 9, build = 0;
    GetABUVersionNumbers((app / "Main").c_str(), major, minor, build);
    EXPECT_EQ(major, 7u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(build, 3u);
}

TEST_F(BackupFiles, ALinkAtTheTargetIsReplacedNotFollowed)
{
    const fs::path elsewhere = root / "elsewhere.txt";
    Put(elsewhere, "not to be touched");
    // This link leads to a regular file, so the content behind it is saved before the link is
    // replaced.
    fs::create_symlink(elsewhere, app / "Linked.txt");
    // Here lstat finds an entry but stat fails, so nothing is saved and the restore still goes on.
    fs::create_symlink(root / "nowhere", app / "Dangling.txt");
    WriteBackup(backups / "Linked.ABU", R"({"name":"Linked.txt","data_hex":")" + Hex("restored") + "\"}");
    WriteBackup(backups / "Dangling.ABU", R"({"name":"Dangling.txt","data_hex":")" + Hex("restored too") + "\"}");
    ASSERT_TRUE(RestoreBackup((backups / "Linked.ABU").c_str(), App().c_str()));
    ASSERT_TRUE(RestoreBackup((backups / "Dangling.ABU").c_str(), App().c_str()));
    EXPECT_FALSE(fs::is_symlink(app / "Linked.txt"));
    EXPECT_FALSE(fs::is_symlink(app / "Dangling.txt"));
    EXPECT_EQ(Bytes(app / "Linked.txt"), "restored");
    EXPECT_EQ(Bytes(app / "Dangling.txt"), "restored too");
    EXPECT_EQ(Bytes(elsewhere), "not to be touched");
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(root / "nowhere"));
}

TEST_F(BackupFiles, ABackupShorterThanItsSizeRestoresNothing)
{
    Put(app / "Cut.bin", "installed");
    // The size field promises 10,000 bytes; 3 follow.
    WriteBackup(backups / "Cut.ABU", R"({"name":"Cut.bin","data_hex":"414243","size":10000})");
    // The first read brings 3 bytes and the next one 0 while 9,997 are still due, so CopyContent
    // fails before the rename.
    EXPECT_FALSE(RestoreBackup((backups / "Cut.ABU").c_str(), App().c_str()));
    EXPECT_EQ(Bytes(app / "Cut.bin"), "installed");
    // Cut_2.ABU is there because the installed file is saved before the copy begins. The temporary
    // file has been removed.
    EXPECT_EQ(Listing(app), (std::set<std::string>{"Backups", "Backups/Cut.ABU", "Backups/Cut_2.ABU", "Cut.bin"}));
    // Without a file the restore already ends at reading the header.
    EXPECT_FALSE(RestoreBackup((backups / "Missing.ABU").c_str(), App().c_str()));
}

TEST_F(BackupFiles, ContentOfAnyLengthAroundTheCopyBlockComesBackByteForByte)
{
    // Empty, shorter than a block, exactly one, and blocks with a short last one.
    const size_t sizes[] = {0, 1, kABUCopyBlock - 1, kABUCopyBlock, 2 * size_t{kABUCopyBlock} + 7};
    for (const size_t size : sizes) {
        std::string content(size, '\0');
        // The bytes vary with position and size: for 1,048,576 the pattern starts 0, 16, 32, 49.
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>((i * 131 + size) >> 3);
        // The size in the name gives each round its own backup and target, so no backup counts as
        // equal to an earlier one.
        const std::string name = "Data" + std::to_string(size) + ".bin";
        Put(root / name, content);
        ASSERT_TRUE(BackupFile((root / name).c_str(), backups.c_str())) << size;
        const fs::path backup = backups / ("Data" + std::to_string(size) + ".ABU");
        // The Python reader finds the header and exactly the content after it.
        auto fields = ReadBackup(backup);
        EXPECT_EQ(fields["size"], std::to_string(size));
        // For empty content this is exactly 284, a header and nothing else.
        EXPECT_EQ(fs::file_size(backup), sizeof(tagABUFileHeader) + size);
        EXPECT_EQ(Bytes(backup).substr(sizeof(tagABUFileHeader)), content) << size;
        // The original lies in another folder, so the target does not exist yet and no copy of it
        // is saved first.
        ASSERT_TRUE(RestoreBackup(backup.c_str(), App().c_str())) << size;
        EXPECT_EQ(Bytes(app / name), content) << size;
    }
    // A size one byte beyond content of several blocks restores nothing.
    const std::string longer(2 * size_t{kABUCopyBlock} + 7, 'x');
    Put(root / "longer", longer);
    // The field says 2,097,160 where 2,097,159 bytes follow. Every byte is copied, then one more
    // read finds the end with 1 byte still due.
    WriteBackup(backups / "Cut.ABU", R"({"name":"Cut.bin","size":)" + std::to_string(longer.size() + 1) +
                                         R"(,"data_file":")" + (root / "longer").string() + "\"}");
    EXPECT_FALSE(RestoreBackup((backups / "Cut.ABU").c_str(), App().c_str()));
    // All the content had reached the temporary file, yet it must not appear under the target's
    // name.
    EXPECT_FALSE(fs::exists(app / "Cut.bin"));
}

}  // namespace abu_file_test
