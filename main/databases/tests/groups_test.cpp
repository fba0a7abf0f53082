// The group permissions database, read back and written with Python from
// its layout alone, and the masks of a directory user's groups.
#include "databases/groups.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "utility/installation_secrets.h"
#include "utility/last_error.h"

namespace {

// Gives each test its own data root and database folder, so the record key and the table start out
// absent and the installed ones are not touched. Python reads and writes the same two files from
// outside.
class Groups : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
        qm::platform::SetDataRootOverride(root.path().string());
        theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
        // Folder and scheme are set after the configuration is read, so nothing from that read can
        // replace them.
        theConfiguration.m_supplementalDatabaseFolder = folder.Path().c_str();
        theConfiguration.m_databaseAccessScheme = 0;
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
        path = folder.File("KRMDatabaseGroups.KRMDB");
    }
    void TearDown() override
    {
        groups.Close();
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::platform::SetDataRootOverride(std::string());
        theConfiguration.m_supplementalDatabaseFolder.Empty();
        theConfiguration.m_databaseAccessScheme = 1;
    }
    // Passes the command, table path, key path and arguments to groups.py through the shell, so
    // spaces separate arguments. The exit status is not examined; error text comes back in the
    // returned string.
    std::string Python(const std::string& command, const std::string& arguments = "")
    {
        return qm::test::RunCommand("python3 " + std::string(QM_TEST_DATA_DIR) + "/groups.py " + command + " " + path +
                                    " " + (root.path() / "Configs" / "GroupsRecord.key").string() + " " + arguments +
                                    " 2>&1");
    }

    // Members are destroyed in reverse order, so groups goes before the folders that hold its
    // table and key.
    qm::test::TempFolder root{"groups-root"};
    qm::test::DatabaseFolder folder;
    std::string path;
    CKRMDatabaseGroups groups;
};

const char* const kTechs = "CN=Techs,CN=Users,DC=example,DC=test";
const char* const kAdmins = "CN=Admins,CN=Users,DC=example,DC=test";

TEST_F(Groups, RecordsAreStoredEncipheredInTheirLayout)
{
    ASSERT_TRUE(groups.Open()) << OSPLastError;
    EXPECT_EQ(groups.GetPath(), CString(path.c_str()));
    ASSERT_TRUE(groups.AddGroup(kTechs, "Technologists", 0x4, 0x1));
    // Overlong text is cut, not refused: 300 letters of DN are stored as 255 and 100 letters of
    // name as 63, as the dump shows.
    ASSERT_TRUE(groups.AddGroup(std::string(300, 'D').c_str(), std::string(100, 'n').c_str(), 0x800, 0));
    EXPECT_FALSE(groups.AddGroup(kTechs, "again", 1, 0));
    EXPECT_EQ(OSPLastError, CString("The specfied group DN already exists."));
    EXPECT_EQ(groups.GetGroupCount(), 2);
    groups.Close();

    const std::string dump = Python("dump");
    EXPECT_NE(dump.find(std::string("dn ") + kTechs + " name Technologists low 4 high 1\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("dn " + std::string(255, 'D') + " name " + std::string(63, 'n') + " low 800 high 0\n"),
              std::string::npos)
        << dump;
    EXPECT_EQ(dump.find("reserved-set"), std::string::npos);

    // Closed: nothing read, nothing changed.
    EXPECT_EQ(groups.GetGroupCount(), 0);
    EXPECT_FALSE(groups.AddGroup(kAdmins, "", 1, 0));
    // Even an empty mask, which asks for nothing, gets FALSE from a closed table.
    EXPECT_FALSE(groups.AnyGroupHasPermissions(0, 0));
}

TEST_F(Groups, MasksJoinTheExactDnsOfTheUsersGroups)
{
    ASSERT_TRUE(groups.Open());
    ASSERT_TRUE(groups.AddGroup(kTechs, "", 0x4, 0));
    ASSERT_TRUE(groups.AddGroup(kAdmins, "", 0x800, 0));
    ASSERT_TRUE(groups.AddGroup("CN=Night,CN=Users,DC=example,DC=test", "", 0x10, 0x2));
    struct Case {
        std::vector<std::string> paths;
        uint64_t mask;
    };
    const Case cases[] = {
        {{std::string("LDAP://") + kTechs, std::string("LDAP://") + kAdmins}, 0x804},
        {{kTechs}, 0x4},
        {{"LDAP://cn=techs,cn=users,dc=example,dc=test"}, 0},  // letter case differs
        {{"LDAP://CN=Night,CN=Users,DC=example,DC=test"}, 0x200000010ull},
        {{"LDAP://LDAP://CN=Techs,CN=Users,DC=example,DC=test"}, 0x4},
        {{"LDAP://CN=Unknown,DC=example,DC=test"}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groups.GetGroupsPermissions(c.paths), c.mask) << (c.paths.empty() ? "" : c.paths[0]);
        qm::platform::directory::DirectoryToken token;
        token.groups = c.paths;
        EXPECT_EQ(groups.GetTokenUserPermissions(token), c.mask);
    }
}

TEST_F(Groups, AnyAndEveryGroup)
{
    ASSERT_TRUE(groups.Open());
    EXPECT_FALSE(groups.AnyGroupHasPermissions(0x800, 0));
    // With no groups stored the answer is FALSE, not the TRUE that "all of none" would give in
    // logic.
    EXPECT_FALSE(groups.AllGroupsHavePermissions(0x800, 0));
    ASSERT_TRUE(groups.AddGroup(kTechs, "", 0x804, 0));
    ASSERT_TRUE(groups.AddGroup(kAdmins, "", 0x1800, 0));
    struct Case {
        uint32_t low;
        bool any;
        bool all;
    };
    // The groups hold 0x804 and 0x1800. Both contain 0x800; only the first has every bit of 0x804
    // and only the second has 0x1000, so those satisfy "any" but not "all". Neither has 0x2.
    const Case cases[] = {{0x800, true, true}, {0x804, true, false}, {0x1000, true, false}, {0x2, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(!!groups.AnyGroupHasPermissions(c.low, 0), c.any) << std::hex << c.low;
        EXPECT_EQ(!!groups.AllGroupsHavePermissions(c.low, 0), c.all) << std::hex << c.low;
    }

    // Update, delete, and the first of two equal DNs deciding.
    std::vector<_OADPGroupPermissionsEntry> entries;
    ASSERT_EQ(groups.ReadAll(entries), 2);
    _OADPGroupPermissionsEntry second = entries[1];
    // Renaming through UpdateGroup makes a duplicate DN, which AddGroup would refuse. The entry's
    // record number still selects the second record.
    std::strcpy(second.record.groupDn, kTechs);
    second.record.permissionsLow = 0x1;
    ASSERT_TRUE(groups.UpdateGroup(second));
    // Equal DNs are not joined: the answer is 0x804 from the first record, not 0x805. Once that
    // record is deleted, the second one answers with 0x1.
    EXPECT_EQ(groups.GetGroupsPermissions({kTechs}), 0x804u);
    ASSERT_TRUE(groups.DeleteGroup(entries[0].recordNumber));
    EXPECT_EQ(groups.GetGroupsPermissions({kTechs}), 0x1u);
    EXPECT_EQ(groups.GetGroupCount(), 1);
}

TEST_F(Groups, RecordsWrittenElsewhereReadBackAndAStrangeKeyIsRefused)
{
    ASSERT_TRUE(groups.Open());  // makes the key
    ASSERT_TRUE(groups.AddGroup(kTechs, "", 0x4, 0));
    groups.Close();
    // Python needs the key made by the first Open, and the table is closed while it writes. Record
    // 1 follows the one added above, so both groups are found on reopening and give 0x4 | 0x800 =
    // 0x804.
    Python("write", std::string("1 ") + kAdmins + " Admins 0x800 0x0");
    ASSERT_TRUE(groups.Open()) << OSPLastError;
    EXPECT_EQ(groups.GetGroupsPermissions({kTechs, kAdmins}), 0x804u);
    groups.Close();

    BYTE other[32];
    for (int i = 0; i < 32; ++i)
        other[i] = static_cast<BYTE>(i * 7 + 1);
    // Replaces the stored key with a different one of the same 32-byte length, so it is the
    // mismatch with the existing records, not a bad length, that makes Open fail.
    ASSERT_TRUE(OSPWriteInstallationSecret(CKRMDatabaseGroups::kRecordKeySecret, "groups record key", other, 32));
    EXPECT_FALSE(groups.Open());
    EXPECT_EQ(groups.GetGroupCount(), 0);
    ASSERT_TRUE(OSPRemoveInstallationSecret(CKRMDatabaseGroups::kRecordKeySecret));
    EXPECT_FALSE(groups.Open());  // records but no key: never a new key over them
}

}  // namespace
