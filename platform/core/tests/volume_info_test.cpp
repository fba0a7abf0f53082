/*
 * Checks how the file system type, the mount source and the removable flag of a disk together give
 * a Windows drive type. The fixture builds a small sysfs-like tree and passes its root along, so
 * the table of cases does not depend on the disks of the machine. The last test asks about real
 * paths and accepts several answers where hosts differ.
 */
#include "platform/volume_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace volume_info_test {

namespace fs = std::filesystem;

class DriveType : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-volume-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // A fake sysfs: sdb is removable (with partition sdb1), sda is not.
        for (const char* folder : {"sda", "sda/sda1", "sdb", "sdb/sdb1"})
            fs::create_directories(m_root / folder);
        // The flag sits on the disk only, so /dev/sdb1 can be found removable only by getting from
        // the partition to sdb.
        std::ofstream(m_root / "sda/removable") << "0\n";
        std::ofstream(m_root / "sdb/removable") << "1\n";
        std::ofstream(m_root / "sda/sda1/partition") << "1\n";
        std::ofstream(m_root / "sdb/sdb1/partition") << "1\n";
        // sysfs lists partitions beside their disks too.
        fs::create_directory_symlink(m_root / "sda/sda1", m_root / "sda1");
        fs::create_directory_symlink(m_root / "sdb/sdb1", m_root / "sdb1");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    fs::path m_root;
};

TEST_F(DriveType, FollowsTheMountTable)
{
    struct Case {
        const char* type;
        const char* source;
        UINT expected;
    };
    // The type can outweigh the device: udf on /dev/sdb1 is a CD-ROM although sdb is removable.
    // Sources with no folder in the fake tree, such as /dev/mapper/root, come out as fixed.
    const Case cases[] = {
        {"ext4", "/dev/sda1", DRIVE_FIXED},       {"vfat", "/dev/sdb1", DRIVE_REMOVABLE},
        {"vfat", "/dev/sdb", DRIVE_REMOVABLE},    {"nfs4", "server:/export", DRIVE_REMOTE},
        {"cifs", "//server/share", DRIVE_REMOTE}, {"tmpfs", "tmpfs", DRIVE_RAMDISK},
        {"iso9660", "/dev/sr0", DRIVE_CDROM},     {"udf", "/dev/sdb1", DRIVE_CDROM},
        {"overlay", "overlay", DRIVE_FIXED},      {"ext4", "/dev/mapper/root", DRIVE_FIXED},
    };
    for (const Case& c : cases) {
        const qm::platform::MountEntry mount{"/mnt", c.type, c.source};
        EXPECT_EQ(qm::platform::DriveTypeOfMount(mount, m_root.string()), c.expected) << c.type << " " << c.source;
    }
}

TEST_F(DriveType, OfRealPaths)
{
    // A missing path and an existing file give the same answer, because neither is a directory.
    EXPECT_EQ(GetDriveType((m_root / "missing").c_str()), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveType((m_root / "sda/removable").c_str()), DRIVE_NO_ROOT_DIR);  // a file
    if (fs::is_directory("/dev/shm")) {
        const auto mount = qm::platform::FindMount("/dev/shm");
        // The expectation holds only where the mount table really shows tmpfs, so other setups
        // pass unchecked.
        if (mount && mount->fileSystemType == "tmpfs") {
            EXPECT_EQ(GetDriveType("/dev/shm"), DRIVE_RAMDISK);
        }
    }
    // The root volume varies by host, so this mainly rules out the unknown, no-root and CD-ROM
    // answers.
    const UINT root = GetDriveType("/");
    EXPECT_TRUE(root == DRIVE_FIXED || root == DRIVE_REMOVABLE || root == DRIVE_RAMDISK || root == DRIVE_REMOTE)
        << root;
}

}  // namespace volume_info_test
