// A restore that cannot finish changes nothing: the child process runs it
// under a file size limit (ulimit -f) or without write permission to the
// "Backups" folder, and the installed file must come out byte-identical with
// no half-written backup or temporary file left.
#include <sys/stat.h>
#include <unistd.h>

#include "abu_test_support.h"

namespace restore_fault_test {

using namespace verback_test;

class RestoreFaults : public ApplicationFolder {
protected:
    // The child's exit code: 0 restored, 1 refused.
    int Restore(const std::string& prefix, const fs::path& backup)
    {
        int status = -1;
        RunCommand(prefix + " " + Quote(QM_RESTORE_CHILD) + " restore " + Quote(backup.string()) + " " +
                       Quote(App()),
                   &status);
        return status;
    }
    static std::string Limited(int blocks) { return "ulimit -f " + std::to_string(blocks) + "; exec"; }
};

TEST_F(RestoreFaults, AFileSizeLimitDuringTheBackupOfTheCurrentFileChangesNothing)
{
    const std::string installed(200 * 1024, 'i');
    Put(app / "Big.bin", installed);
    WriteBackup(backups / "Big.ABU", R"({"name":"Big.bin","data_hex":")" + Hex("small old version") + "\"}");
    const auto before = Listing(root.path());
    // 100 blocks of 1,024 bytes: the backup of the 200 KB file cannot be written.
    EXPECT_EQ(Restore("bash -c '" + Limited(100) + " \"$0\" \"$@\"'", backups / "Big.ABU"), 1);
    EXPECT_EQ(Bytes(app / "Big.bin"), installed);
    EXPECT_EQ(Listing(root.path()), before);
    // Without the limit the same restore goes through.
    EXPECT_EQ(Restore("", backups / "Big.ABU"), 0);
    EXPECT_EQ(Bytes(app / "Big.bin"), "small old version");
    EXPECT_EQ(ReadBackup(backups / "Big_2.ABU")["data_hex"], Hex(installed));
}

TEST_F(RestoreFaults, AFileSizeLimitWhileCopyingTheBackupKeepsTheOldFile)
{
    Put(app / "Small.bin", "installed now");
    SetModified(app / "Small.bin", 1555555555);
    // The installed file is backed up already (same name, unversioned, same time).
    WriteBackup(backups / "Small.ABU",
                R"({"name":"Small.bin","mtime":1555555555,"data_hex":")" + Hex("installed now") + "\"}");
    const std::string older(300 * 1024, 'o');
    Put(root / "older", older);
    WriteBackup(backups / "Small_2.ABU", R"({"name":"Small.bin","data_file":")" + (root / "older").string() + "\"}");
    const auto before = Listing(root.path());
    EXPECT_EQ(Restore("bash -c '" + Limited(100) + " \"$0\" \"$@\"'", backups / "Small_2.ABU"), 1);
    EXPECT_EQ(Bytes(app / "Small.bin"), "installed now");
    EXPECT_EQ(Listing(root.path()), before);
    EXPECT_EQ(Restore("", backups / "Small_2.ABU"), 0);
    EXPECT_EQ(Bytes(app / "Small.bin"), older);
}

TEST_F(RestoreFaults, AReadOnlyBackupsFolderStopsTheRestoreBeforeTheFileIsTouched)
{
    // Permissions bind only a user other than root: the child runs as nobody.
    Put(app / "Main.cfg", "installed configuration");
    WriteBackup(backups / "Main.ABU", R"({"name":"Main.cfg","data_hex":")" + Hex("older configuration") + "\"}");
    for (const fs::path& folder : {root.path(), app})
        chmod(folder.c_str(), 0777);
    chmod((app / "Main.cfg").c_str(), 0666);
    chmod((backups / "Main.ABU").c_str(), 0644);
    chmod(backups.c_str(), 0555);
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    const auto before = Listing(root.path());
    EXPECT_EQ(Restore(asNobody, backups / "Main.ABU"), 1);
    EXPECT_EQ(Bytes(app / "Main.cfg"), "installed configuration");
    EXPECT_EQ(Listing(root.path()), before);
    chmod(backups.c_str(), 0777);
    EXPECT_EQ(Restore(asNobody, backups / "Main.ABU"), 0);
    EXPECT_EQ(Bytes(app / "Main.cfg"), "older configuration");
}

}  // namespace restore_fault_test
