/*
 * Checks that installation secrets are stored as owner-only files under the data root, are read
 * back only when size, permissions and file type fit, and are overwritten before deletion. The
 * fixture points the data root at a temporary folder, so the calls under test work on files there.
 */
#include "utility/installation_secrets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/known_folders.h"
#include "testsupport/isolated_folders.h"
#include "utility/last_error.h"

namespace installation_secrets_test {

// root is a member, so it is constructed before SetUp uses its path and destroyed only after
// TearDown has replaced the override.
class InstallationSecrets : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::SetDataRootOverride(root.path().string()); }
    void TearDown() override { qm::platform::SetDataRootOverride(std::string()); }
    qm::test::TempFolder root{"installation-secrets"};
};

TEST_F(InstallationSecrets, OnlyAPrivateFileOfTheRightSizeIsRead)
{
    const BYTE key[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    COSPSecretBytes secret;
    EXPECT_FALSE(OSPReadInstallationSecret("Users.key", "users record key", 32, 32, secret));
    EXPECT_NE(std::string(OSPLastError.GetString()).find("No users record key is configured"), std::string::npos);

    ASSERT_TRUE(OSPWriteInstallationSecret("Users.key", "users record key", key, sizeof key));
    const std::string path = OSPGetInstallationSecretPath("Users.key").GetString();
    EXPECT_EQ(path, (root.path() / "Configs" / "Users.key").string());
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    ASSERT_TRUE(OSPReadInstallationSecret("Users.key", "users record key", 32, 32, secret));
    EXPECT_EQ(secret.bytes, std::vector<BYTE>(key, key + 32));
    // Bounds that the file does not meet, then a file others may read.
    EXPECT_FALSE(OSPReadInstallationSecret("Users.key", "users record key", 33, 64, secret));
    EXPECT_TRUE(secret.bytes.empty());
    EXPECT_FALSE(OSPReadInstallationSecret("Users.key", "users record key", 1, 31, secret));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_FALSE(OSPReadInstallationSecret("Users.key", "users record key", 32, 32, secret));
    // The mode is put back so that the link is the only reason for the next refusal; the rename
    // keeps both mode and contents.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);

    // A link in the secret's place is not followed.
    const std::string elsewhere = (root.path() / "elsewhere.key").string();
    std::filesystem::rename(path, elsewhere);
    std::filesystem::create_symlink(elsewhere, path);
    EXPECT_FALSE(OSPReadInstallationSecret("Users.key", "users record key", 32, 32, secret));
}

TEST_F(InstallationSecrets, RemovingOverwritesAndDeletes)
{
    ASSERT_TRUE(OSPWriteInstallationSecret("Initial.pw", "initial password", reinterpret_cast<const BYTE*>("Pa55word"), 8));
    const std::string path = OSPGetInstallationSecretPath("Initial.pw").GetString();
    // A second name for the same bytes shows what remains after the removal.
    const std::string second = (root.path() / "second-name").string();
    // A hard link shares the file's data and outlives the removal of the first name. Eight zero
    // bytes read through it prove that the contents were overwritten in place, not merely unlinked
    // or replaced by a new file.
    ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
    EXPECT_TRUE(OSPRemoveInstallationSecret("Initial.pw"));
    EXPECT_FALSE(std::filesystem::exists(path));
    std::ifstream in(second, std::ios::binary);
    const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(left, std::string(8, '\0'));
    EXPECT_TRUE(OSPRemoveInstallationSecret("Initial.pw"));  // already gone
}

}  // namespace installation_secrets_test
