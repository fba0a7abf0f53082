/*
 * Tests the user accounts: creation of the first administrator, password rules, hashing and
 * history, lock-out, refusal of damaged files and conversion of an older user list. The fixture
 * redirects the data root and database folder to temporary ones and replaces message boxes, login
 * delays and the password prompt with recording functions. What reaches the disk is judged from
 * outside, by a Python script that reads the database with the key file, so an error shared by the
 * writing and reading C++ code would still show. Before a test alters a file itself, it closes the
 * database with Reset.
 */
#include "databases/users.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/password_hash.h"
#include "databases/record_text.h"
#include "platform/known_folders.h"
#include "platform/ole_date_time.h"
#include "platform/ui/message_box.h"
#include "utility/installation_secrets.h"
#include "utility/last_error.h"

namespace {

std::string UsersScript() { return std::string(QM_TEST_DATA_DIR) + "/users.py"; }

// The command goes through a shell, so callers quote values with blanks. Error output is merged
// in, which lets a Python traceback appear in the text a test compares.
std::string RunUsers(const std::string& arguments)
{
    return qm::test::RunCommand("python3 " + UsersScript() + " " + arguments + " 2>&1");
}

// Each test starts with an empty folder and no key file. Tests open the database either by `path`
// or through OpenAtStartup, which works out the same path from the configured folder.
class Users : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
        qm::platform::SetDataRootOverride(root.path().string());
        theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
        theConfiguration.m_supplementalDatabaseFolder = folder.File("").c_str();
        theConfiguration.m_databaseAccessScheme = 0;
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
        // Records the delay instead of sleeping. The lock-out test alone would otherwise wait 91
        // seconds.
        CKRMUsers::SetLoginDelay([this](DWORD ms) { delays.push_back(ms); });
        path = folder.File("KRMDatabaseUsers.KRMDB");
    }
    // The hooks capture the fixture or a test's local variables, so they are taken out before
    // those are gone.
    void TearDown() override
    {
        users.Reset();
        CKRMUsers::SetLoginDelay(nullptr);
        CKRMUsers::SetInitialPasswordPrompt(nullptr);
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::platform::SetDataRootOverride(std::string());
        theConfiguration.m_supplementalDatabaseFolder.Empty();
        theConfiguration.m_databaseAccessScheme = 1;
    }
    // The key lies under the redirected data root, apart from the database folder.
    std::string KeyFile() const { return (root.path() / "Configs" / "UsersRecord.key").string(); }
    std::string Dump() { return RunUsers("dump " + path + " " + KeyFile()); }
    // Single quotes keep the shell from interpreting a # or $ in a password. An apostrophe in
    // either value would end the quoting.
    std::string Verify(const std::string& id, const std::string& password)
    {
        return RunUsers("verify " + path + " " + KeyFile() + " '" + id + "' '" + password + "'");
    }
    // Creates the default account with permission mask 0x1234, or just opens the database if the
    // account is there. The ASSERT leaves only this helper, so a test goes on after a failed
    // opening.
    void OpenWithAdministrator()
    {
        ASSERT_TRUE(users.Open(path.c_str(), "Start#123", FALSE, 0x1234));
    }
    // A mask is four 64-bit words. The array is static so that the returned pointer stays valid.
    static const uint64_t* NoPermissions()
    {
        static const uint64_t none[4] = {0, 0, 0, 0};
        return none;
    }

    qm::test::TempFolder root{"users-root"};
    qm::test::DatabaseFolder folder;
    std::string path;
    CKRMUsers users;
    std::vector<std::string> boxes;
    std::vector<DWORD> delays;
};

// The first opening creates the account, the key file and the requirements file. Each is checked
// from outside the class before a second opening shows that existing data is kept.
TEST_F(Users, FirstOpenMakesOneAdministratorThatPythonReads)
{
    OpenWithAdministrator();
    EXPECT_EQ(users.GetUserCount(), 1);
    const std::string dump = Dump();
    // 4660 is 0x1234 in decimal. rfind at position 0 tests the start of the dump alone, because
    // the salt and hash that follow differ from run to run.
    EXPECT_EQ(dump.rfind("slot 0 flags 3 id admin name Default Administrator perms 4660 failed 0 password "
                         "$pbkdf2-sha256$600000$", 0), 0u) << dump;
    // "history 0" and its line feed are ten characters: the new account has no earlier passwords.
    EXPECT_EQ(dump.substr(dump.size() - 10), "history 0\n");
    EXPECT_EQ(Verify("admin", "Start#123"), "yes\n");
    EXPECT_EQ(Verify("admin", "start#123"), "no\n");
    struct stat status;
    ASSERT_EQ(stat(KeyFile().c_str(), &status), 0);
    // The key is readable and writable by its owner alone, and is 32 bytes long.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_size, 32);

    // The requirements file holds the defaults, byte for byte as Python writes them.
    const std::string expected = folder.File("expected.PWREQ");
    // The script writes its own defaults file, flags 1 and zeros for the rest, and the two files
    // must read alike.
    RunUsers("pwreq " + expected + " 1 0 0 0 0");
    EXPECT_EQ(RunUsers("pwreq-dump " + path + "PWREQ"), RunUsers("pwreq-dump " + expected));
    EXPECT_EQ(RunUsers("pwreq-dump " + path + "PWREQ"), "36 23475639 83947569 1 1 0 0 0 0\n");

    // Opening again adds nobody; "ADMIN" finds the account.
    ASSERT_TRUE(users.Open(path.c_str(), "Other#456", FALSE, 0));
    // The password passed to the second opening is ignored because an administrator exists; the
    // login below still uses the first one.
    EXPECT_EQ(users.GetUserCount(), 1);
    EXPECT_TRUE(users.FindUser("ADMIN"));
    EXPECT_TRUE(users.Login("Admin", "Start#123"));
    // The stored spelling of the ID is reported, not the "Admin" typed at the login.
    EXPECT_EQ(users.GetCurrentUserID(), CString("admin"));
    EXPECT_EQ(users.GetCurrentUserPermissionMask(), 0x1234u);
}

TEST_F(Users, ADatabaseUnderAnotherKeyIsRefusedAndNothingIsAdded)
{
    OpenWithAdministrator();
    users.Reset();
    // Kept for comparison at the end, after two refused openings.
    const std::string before = Dump();
    const std::string original = KeyFile() + ".original";
    std::filesystem::copy_file(KeyFile(), original);

    // A key of the right length but with other bytes, so the refusal cannot come from its size.
    const BYTE other[32] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(OSPWriteInstallationSecret("UsersRecord.key", "users record key", other, sizeof other));
    EXPECT_FALSE(users.Open(path.c_str(), "Start#123", FALSE, 0));
    EXPECT_NE(std::string(OSPLastError.GetString()).find("record key"), std::string::npos);
    // Without any key a database with records is refused as well.
    std::filesystem::remove(KeyFile());
    EXPECT_FALSE(users.Open(path.c_str(), "Start#123", FALSE, 0));
    // No new key may be created beside a database with records, since a fresh key could not read
    // them.
    EXPECT_FALSE(std::filesystem::exists(KeyFile()));

    // The copy needs the key file to be absent, because copy_file fails on an existing target. The
    // access rights are then set to those of the original.
    std::filesystem::copy_file(original, KeyFile());
    chmod(KeyFile().c_str(), 0600);
    // The records read exactly as before, so neither refused opening wrote to them.
    EXPECT_EQ(Dump(), before);
    ASSERT_TRUE(users.Open(path.c_str(), "Start#123", FALSE, 0));
    EXPECT_EQ(users.GetUserCount(), 1);
}

// One password held against one set of requirements. A null message stands for acceptance.
struct RuleCase {
    const char* what;
    uint64_t flags;
    uint32_t minimum;
    const char* password;
    const char* message;  // null: accepted
};

TEST_F(Users, PasswordRulesTakeTheFirstFailure)
{
    OpenWithAdministrator();
    // The flags used here: 0x1 allows a blank password, 0x2 demands the minimum length, 0x4 an
    // uppercase letter, 0x8 a lowercase one, 0x10 a digit and 0x20 a symbol. 0x1E is therefore
    // length, both cases and digit. In the last row "abc" breaks both 0x2 and 0x4, and the length
    // is reported.
    const RuleCase cases[] = {
        {"blank allowed by default", 0x1, 0, "", nullptr},
        {"blank refused", 0x0, 0, "", "The password cannot be blank"},
        {"medium accepts upper, lower and digit", 0x1E, 8, "Abcdefg1", nullptr},
        {"medium refuses lower case only", 0x1E, 8, "abcdefg1", "The password does not contain an uppercase letter"},
        {"too short", 0x2, 8, "Abcdef1", "The password was less than 8 characters long"},
        {"no lower case", 0x8, 0, "ABC123", "The password does not contain a lowercase letter"},
        {"no digit", 0x10, 0, "Abcdef", "The password does not contain a number"},
        {"no symbol", 0x20, 0, "Abc123", "The password does not contain a symbol"},
        {"a symbol", 0x20, 0, "Abc#123", nullptr},
        {"a space is no symbol", 0x20, 0, "Abc 123", "The password does not contain a symbol"},
        {"length checked before letters", 0x6, 10, "abc", "The password was less than 10 characters long"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        users.GetPasswordRequirements().m_flags = c.flags;
        users.GetPasswordRequirements().m_minimumLength = c.minimum;
        // Emptied so that a message found afterwards comes from this row.
        OSPLastError.Empty();
        EXPECT_EQ(users.CheckPasswordRules(c.password), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(std::string(OSPLastError.GetString()), c.message);
        }
    }
}

TEST_F(Users, HistoryRefusesTheLastPasswordsAndShiftsThem)
{
    OpenWithAdministrator();
    auto& rules = users.GetPasswordRequirements();
    // 0x80 switches the history check on; m_historyCount says how far back it looks.
    rules.m_flags = 0x1 | 0x80;
    rules.m_historyCount = 3;
    ASSERT_TRUE(users.AddUser("jdoe", "Jane Doe", "p0", FALSE, FALSE, NoPermissions()));
    for (const char* next : {"p1", "p2", "p3", "p4"})
        ASSERT_TRUE(users.SetPassword("jdoe", next)) << next << ": " << OSPLastError.GetString();
    // Current p4, history p3 p2 p1 p0.
    for (const char* reused : {"p4", "p3", "p2", "p1"}) {
        // With a count of 3, the current p4 and the three before it, p3, p2 and p1, are refused.
        // p0 lies fourth in the history and is free again.
        EXPECT_FALSE(users.SetPassword("jdoe", reused)) << reused;
        EXPECT_EQ(std::string(OSPLastError.GetString()), "The password was used before in the last 3 password(s) specified");
    }
    EXPECT_TRUE(users.SetPassword("jdoe", "p0"));  // four changes ago
    _OUPWDUserPasswordRecord record;
    ASSERT_TRUE(users.FindUser("jdoe", &record));
    // The change pushed p4 to the front and the others back by one: p4, p3, p2, p1, p0. The record
    // thus remembers more passwords than the rule looks at. 128 is the size of the field, passed
    // along to bound the reading.
    EXPECT_TRUE(KRMPasswordMatches(record.entry.history[0], 128, "p4"));
    EXPECT_TRUE(KRMPasswordMatches(record.entry.history[4], 128, "p0"));
    EXPECT_TRUE(KRMPasswordMatches(record.entry.password, 128, "p0"));
    // The file holds a hash too, not the password as typed.
    EXPECT_NE(Dump().find("id jdoe name Jane Doe perms 0 failed 0 password $pbkdf2-sha256$"), std::string::npos);
}

TEST_F(Users, LockOutDisablesOrdinaryAccountsAndSlowsTheDefaultOne)
{
    OpenWithAdministrator();
    auto& rules = users.GetPasswordRequirements();
    // 0x100 switches on the limit for wrong passwords.
    rules.m_flags = 0x1 | 0x100;
    rules.m_maximumAttempts = 3;
    ASSERT_TRUE(users.AddUser("jdoe", "", "right", FALSE, FALSE, NoPermissions()));
    EXPECT_FALSE(users.Login("jdoe", "wrong"));
    // The second wrong attempt is still below the limit of 3 and gives the plain message; the
    // third disables the account.
    EXPECT_FALSE(users.Login("jdoe", "wrong"));
    EXPECT_EQ(std::string(OSPLastError.GetString()), "An invalid password was specified");
    EXPECT_FALSE(users.Login("jdoe", "wrong"));
    EXPECT_EQ(std::string(OSPLastError.GetString()),
              "An invalid password was specified.  The account has been disabled due to too many login attempts.");
    // Once disabled, even the right password is refused, and with a different message.
    EXPECT_FALSE(users.Login("jdoe", "right"));
    EXPECT_EQ(std::string(OSPLastError.GetString()), "The selected user is disabled");
    EXPECT_FALSE(users.HasCurrentUser());
    // An ordinary account is stopped by being disabled, so no delay was asked for.
    EXPECT_TRUE(delays.empty());

    // The default account: never disabled, but each wrong password past the
    // maximum waits longer, 1 s doubling up to 30 s.
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(users.Login("admin", "guess"));
    // Nine wrong passwords give seven delays. The first two are free and the third, which reaches
    // the maximum of 3, costs 1 s. The eighth would cost 32 s and is held at 30 s, as is the
    // ninth.
    EXPECT_EQ(delays, (std::vector<DWORD>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
    EXPECT_TRUE(users.Login("admin", "Start#123"));
    // A successful login sets the count of failures back to zero.
    EXPECT_EQ(users.GetCurrentUser()->entry.failedLogins, 0u);
}

TEST_F(Users, PlainTextRecordsOfEarlierVersionsLogInAndAreHashedAtTheNextWrite)
{
    OpenWithAdministrator();
    // Closed first, so the script can write the record while no database object has the file open.
    users.Reset();
    // Goes into slot 1, next to the administrator in slot 0, with the password as plain text.
    RunUsers("write " + path + " " + KeyFile() + " 1 0 jdoe 'Jane Doe' Legacy#1 0x8000");
    // No initial password is needed, because the administrator is already there.
    ASSERT_TRUE(users.Open(path.c_str(), nullptr, FALSE, 0));
    // Opening the database does not convert the record; the plain text is still in the file.
    EXPECT_NE(Dump().find("id jdoe name Jane Doe perms 32768 failed 0 password Legacy#1 history 0"), std::string::npos);
    EXPECT_FALSE(users.Login("jdoe", "legacy#1"));  // exact, as before
    // The ID matches ignoring case, the password does not. This login writes the record again, and
    // that is where the hash replaces the text.
    EXPECT_TRUE(users.Login("JDOE", "Legacy#1"));
    EXPECT_EQ(users.GetCurrentUserPermissionMask(), 0x8000u);
    EXPECT_EQ(Dump().find("Legacy#1"), std::string::npos);
    // The same password still works, now checked by Python against the new hash.
    EXPECT_EQ(Verify("jdoe", "Legacy#1"), "yes\n");
}

// A field hashed as earlier versions did (100,000 iterations) still signs
// in, and the sign-in hashes it again at today's strength, which Python's
// PBKDF2 reads back.
TEST_F(Users, PasswordsHashedWithFewerIterationsSignInAndAreHashedAgainAtTodaysStrength)
{
    OpenWithAdministrator();
    const unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    unsigned char hash[32];
    // 9 is the length of "Earlier#1"; the terminating NUL is not part of the password.
    ASSERT_EQ(PKCS5_PBKDF2_HMAC("Earlier#1", 9, salt, sizeof salt, 100000, EVP_sha256(), sizeof hash, hash), 1);
    // EVP_EncodeBlock writes four characters for every three bytes begun, and a NUL. 16 bytes need
    // 25 and 32 bytes need 45, so both buffers are large enough.
    unsigned char salt64[32] = {}, hash64[64] = {};
    EVP_EncodeBlock(salt64, salt, sizeof salt);
    EVP_EncodeBlock(hash64, hash, sizeof hash);
    // Prefix, iteration count, salt and hash, parted by dollar signs. The count travels with the
    // field, so a reader can check a hash made with another count. At 91 characters the text fits
    // the 128 of the field.
    const std::string field = std::string("$pbkdf2-sha256$100000$") + reinterpret_cast<char*>(salt64) + "$" +
                              reinterpret_cast<char*>(hash64);
    _OUPWDUserPasswordEntry entry{};
    KRMSetFieldText(entry.userId, "jdoe");
    KRMSetFieldText(entry.password, field.c_str());
    // AddUserRecord stores the entry as it stands, without hashing the field again, which the next
    // line confirms.
    ASSERT_TRUE(users.AddUserRecord(entry));
    EXPECT_NE(Dump().find("password " + field), std::string::npos);
    EXPECT_EQ(Verify("jdoe", "Earlier#1"), "yes\n");

    EXPECT_FALSE(users.Login("jdoe", "earlier#1"));
    EXPECT_NE(Dump().find("password " + field), std::string::npos);  // a wrong password changes no hash
    // A successful login is the moment the password itself is at hand, so the hash can be made
    // anew with 600000 iterations.
    ASSERT_TRUE(users.Login("jdoe", "Earlier#1"));
    const std::string dump = Dump();
    EXPECT_EQ(dump.find(field), std::string::npos);
    EXPECT_NE(dump.find("id jdoe name  perms 0 failed 0 password $pbkdf2-sha256$600000$"), std::string::npos) << dump;
    EXPECT_EQ(Verify("jdoe", "Earlier#1"), "yes\n");
    // Signs in once more, now against the new hash.
    EXPECT_TRUE(users.Login("jdoe", "Earlier#1"));
    // A new password is hashed at today's strength straight away.
    ASSERT_TRUE(users.SetPassword("jdoe", "Later#2"));
    EXPECT_NE(Dump().find("id jdoe name  perms 0 failed 0 password $pbkdf2-sha256$600000$"), std::string::npos);
}

TEST_F(Users, AccountsAreAddedChangedAndDeletedWithTheirMessages)
{
    OpenWithAdministrator();
    const uint64_t permissions[4] = {0x48, 0, 0, 0};
    // A blank ID is refused before anything is stored.
    EXPECT_FALSE(users.AddUser("", "x", "", FALSE, FALSE, permissions));
    EXPECT_EQ(std::string(OSPLastError.GetString()), "You cannot specify a blank user name");
    // The TRUE asks for a password change at the first login, which MustChangePassword reports
    // below.
    ASSERT_TRUE(users.AddUser("jdoe", "Jane Doe", "first", FALSE, TRUE, permissions));
    // Differs from the existing ID in case only and counts as the same account. The message
    // repeats the ID as it was typed.
    EXPECT_FALSE(users.AddUser("JDoe", "again", "", FALSE, FALSE, permissions));
    EXPECT_EQ(std::string(OSPLastError.GetString()), "The username 'JDoe' already exists.");

    ASSERT_TRUE(users.Login("jdoe", "first"));
    EXPECT_TRUE(users.MustChangePassword());
    // The two new passwords differ in case alone and are still taken as different.
    EXPECT_FALSE(users.ChangePassword("jdoe", "first", "second", "Second"));
    EXPECT_EQ(std::string(OSPLastError.GetString()), "The new passwords did not match");
    EXPECT_FALSE(users.ChangePassword("jdoe", "wrong", "second", "second"));
    EXPECT_EQ(std::string(OSPLastError.GetString()), "An invalid previous password was specified");
    EXPECT_FALSE(users.ChangePassword("nobody", "first", "second", "second"));
    EXPECT_EQ(std::string(OSPLastError.GetString()), "The specified username 'nobody' does not exist");
    ASSERT_TRUE(users.ChangePassword("jdoe", "first", "second", "second"));
    EXPECT_FALSE(users.MustChangePassword());  // the current user's copy was refreshed
    EXPECT_TRUE(users.VerifyPassword("jdoe", "second"));
    EXPECT_FALSE(users.VerifyPassword("jdoe", "first"));

    // The default account is protected by its ID. The message points to disabling it instead.
    EXPECT_FALSE(users.DeleteUser("admin"));
    EXPECT_EQ(std::string(OSPLastError.GetString()),
              "You cannot delete the default user account.  It can, however, be disabled.");
    // Deletion ignores case as well, and leaves the administrator as the single account.
    EXPECT_TRUE(users.DeleteUser("JDOE"));
    EXPECT_FALSE(users.FindUser("jdoe"));
    EXPECT_EQ(users.GetUserCount(), 1);

    // Expiry counts whole days past the limit.
    users.GetPasswordRequirements().m_flags |= 0x40;
    // Takes effect through flag 0x40, which is set just above.
    users.GetPasswordRequirements().m_expiryDays = 60;
    // An OLE date counts days as a double, so subtracting 60.5 goes back sixty and a half days.
    // That is 60 whole days and not past the limit; 61.0 is one day past it.
    const double now = static_cast<double>(COleDateTime::GetCurrentTime());
    EXPECT_FALSE(users.IsPasswordExpired(now - 60.5));
    EXPECT_TRUE(users.IsPasswordExpired(now - 61.0));
    users.Logout();
    // With nobody logged in, all 64 bits are set: no current user means no restriction by mask,
    // not an empty mask.
    EXPECT_EQ(users.GetCurrentUserPermissionMask(), ~uint64_t(0));
}

TEST_F(Users, AnIdLongerThanItsFieldIsRefusedSoTwoLongIdsNeverBecomeOneAccount)
{
    OpenWithAdministrator();
    // 127 characters is the longest ID accepted.
    const std::string kept(127, 'u');
    ASSERT_TRUE(users.AddUser(kept.c_str(), "Longest", "pw1", FALSE, FALSE, NoPermissions()));
    // IDs that share the stored 127 characters: the first cut would have
    // passed the duplicate check and landed on the same account.
    for (const std::string& longer : {kept + "a", kept + std::string(73, 'b')}) {
        // The two IDs are 128 and 200 characters long: one just past the limit, one far past it.
        SCOPED_TRACE(longer.size());
        EXPECT_FALSE(users.AddUser(longer.c_str(), "Longer", "pw2", FALSE, FALSE, NoPermissions()));
        EXPECT_EQ(std::string(OSPLastError.GetString()), "The username cannot be longer than 127 characters.");
    }
    // The administrator and the 127-character account.
    EXPECT_EQ(users.GetUserCount(), 2);
    // "pw1" still opens the account, so neither attempt with "pw2" reached it.
    EXPECT_TRUE(users.Login(kept.c_str(), "pw1"));
    EXPECT_NE(Dump().find(kept), std::string::npos);
}

TEST_F(Users, RequirementsOfAnUnknownVersionGiveWayToTheDefaults)
{
    // Written before the first opening, so the database finds a requirements file and reads it
    // instead of creating the defaults.
    RunUsers("pwreq " + path + "PWREQ 0x1BE 14 60 10 5");
    OpenWithAdministrator();
    EXPECT_EQ(users.GetPasswordRequirements().m_flags, 0x1BEu);
    EXPECT_EQ(users.GetPasswordRequirements().m_maximumAttempts, 5u);
    // Closed before the file is altered, so the next opening has to read it again.
    users.Reset();

    // Version 2: not read; the defaults are used and written back.
    std::fstream file(path + "PWREQ", std::ios::in | std::ios::out | std::ios::binary);
    // The version follows two 4-byte values, so its lowest byte is at offset 8. The stream was
    // opened for reading and writing, which keeps the rest of the file.
    file.seekp(8);
    file.put(2);
    // Closing flushes the byte to disk before the database reads the file.
    file.close();
    ASSERT_TRUE(users.Open(path.c_str(), nullptr, FALSE, 0));
    EXPECT_EQ(users.GetPasswordRequirements().m_flags, 0x1u);
    // The file is whole again, with version 1 and flags 1, so the rejected version 2 does not
    // remain.
    EXPECT_EQ(RunUsers("pwreq-dump " + path + "PWREQ"), "36 23475639 83947569 1 1 0 0 0 0\n");

    CKRMPasswordRequirements high;
    // Minimum length 14, 60 days, 10 remembered passwords and 5 attempts, in the order the dump
    // prints them. The flags come out as the 0x1BE written by hand above.
    high.SetHigh(14, 60, 10, 5);
    ASSERT_TRUE(high.Save((path + "PWREQ").c_str()));
    EXPECT_EQ(RunUsers("pwreq-dump " + path + "PWREQ"), "36 23475639 83947569 1 1be 14 60 10 5\n");
}

// One way a first start can go: where the administrator's password comes from, and whether the
// database opens with it.
struct StartCase {
    const char* what;
    const char* secret;       // initial password secret, or null
    bool prompt;              // a prompt is installed
    const char* typed;        // what the prompt answers (null: cancelled)
    bool opens;
    uint64_t flags;           // of "admin"
    const char* password;     // that logs "admin" in
};

TEST_F(Users, StartUpGivesTheAdministratorTheOperatorsPasswordNeverABuiltInOne)
{
    // Flags 0x7 against 0x3: the extra 0x4 demands a change at the first login. It is set for a
    // password taken from the secret, and not for one typed at the prompt.
    const StartCase cases[] = {
        {"secret: must change", "Install#1", false, nullptr, true, 0x7, "Install#1"},
        {"asked", nullptr, true, "Typed#2", true, 0x3, "Typed#2"},
        {"asking cancelled", nullptr, true, nullptr, false, 0, nullptr},
        {"nobody to ask", nullptr, false, nullptr, false, 0, nullptr},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Closes the previous row's database, then removes every file it left. Any of them could
        // make this row look like an installation that has lost its database instead of a first
        // start.
        users.Reset();
        std::filesystem::remove(path);
        std::filesystem::remove(path + "PWREQ");
        std::filesystem::remove(path + "Dbyte");
        std::filesystem::remove(KeyFile());
        if (c.secret) {
            // strlen leaves the NUL out, so the secret holds just the characters of the password.
            ASSERT_TRUE(OSPWriteInstallationSecret(CKRMUsers::kInitialPasswordSecret, "initial password",
                                                   reinterpret_cast<const BYTE*>(c.secret), strlen(c.secret)));
        }
        int asked = 0;
        if (c.prompt)
            CKRMUsers::SetInitialPasswordPrompt([&](CString& password) {
                ++asked;
                // FALSE tells the caller that the question was cancelled.
                if (!c.typed)
                    return FALSE;
                password = c.typed;
                return TRUE;
            });
        else
            CKRMUsers::SetInitialPasswordPrompt(nullptr);
        EXPECT_EQ(users.OpenAtStartup() != FALSE, c.opens);
        // The prompt is used once when installed. The row with a secret opens without one.
        EXPECT_EQ(asked, c.prompt ? 1 : 0);
        // A secret that was used is deleted, so it serves for one start. In the other rows there
        // was none.
        EXPECT_FALSE(std::filesystem::exists(OSPGetInstallationSecretPath(CKRMUsers::kInitialPasswordSecret).GetString()));
        // Without a password from either source the database stays closed, so there is no account
        // to check.
        if (!c.opens) {
            EXPECT_FALSE(users.IsOpen());
            continue;
        }
        _OUPWDUserPasswordRecord admin;
        ASSERT_TRUE(users.FindUser("admin", &admin));
        EXPECT_EQ(admin.entry.flags, c.flags);
        EXPECT_EQ(users.GetUserCount(), 1);
        EXPECT_TRUE(users.Login("admin", c.password));
        // Bit 0x4 of the expected flags decides the expected answer.
        EXPECT_EQ(users.MustChangePassword() != FALSE, (c.flags & 0x4) != 0);
    }
}

// One kind of damage, done to a healthy, closed database by a function that gets the paths of the
// database and the key.
struct DamageCase {
    const char* what;
    std::function<void(const std::string& path, const std::string& key)> damage;
    const char* message;  // what the box and OSPLastError say, besides the file's name
};

// A users database that has been there and lost its administrator (or its
// key, or its bytes) is refused with a box naming the file; nobody is asked
// for a new administrator password and nothing is written over it.
TEST_F(Users, ADamagedUsersDatabaseIsRefusedAndNeverAsksForANewAdministrator)
{
    // The administrator is in slot 0 and jdoe in slot 1, so wiping slot 0 leaves "1 other". The
    // file begins with a 16-byte header: 9 bytes are too short for a database, while 16 + 100
    // bytes hold a header and part of a record, which is not counted, hence "0 other".
    const DamageCase cases[] = {
        {"administrator record wiped",
         [](const std::string& p, const std::string&) { qm::test::RunKrmdb("delete " + p + " 0"); },
         "it holds no administrator account ('admin'), 1 other user record(s)"},
        {"emptied", [](const std::string& p, const std::string&) { std::filesystem::resize_file(p, 0); },
         "it is too short to be a database (0 bytes)"},
        {"truncated in the header", [](const std::string& p, const std::string&) { std::filesystem::resize_file(p, 9); },
         "it is too short to be a database (9 bytes)"},
        {"truncated in its first record",
         [](const std::string& p, const std::string&) { std::filesystem::resize_file(p, 16 + 100); },
         "it holds no administrator account ('admin'), 0 other user record(s)"},
        {"removed", [](const std::string& p, const std::string&) { std::filesystem::remove(p); },
         "is missing, but this installation has had one"},
        {"key removed", [](const std::string&, const std::string& k) { std::filesystem::remove(k); },
         "could not be opened: No users record key is configured"},
        {"not a database",
         [](const std::string& p, const std::string&) { qm::test::RunKrmdb("header " + p + " 0x12345678 1 3384 0"); },
         "could not be opened"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        users.Reset();
        // Starts every row from nothing, since the damage done by the one before would otherwise
        // carry over.
        for (const std::string& f : {path, path + "PWREQ", path + "Dbyte", KeyFile()})
            std::filesystem::remove(f);
        OpenWithAdministrator();
        ASSERT_TRUE(users.AddUser("jdoe", "Jane Doe", "Second#1", FALSE, FALSE, NoPermissions()));
        // Closed before the damage, so the object holds nothing it could write back.
        users.Reset();
        c.damage(path, KeyFile());
        // False for the "removed" row alone, where the file must still be missing afterwards.
        const bool existed = std::filesystem::exists(path);
        const uintmax_t size = existed ? std::filesystem::file_size(path) : 0;
        int asked = 0;
        // Would supply a password if asked. A start that wrongly turned to the prompt would show
        // in the count, and probably in a database that opens.
        CKRMUsers::SetInitialPasswordPrompt([&](CString& password) {
            ++asked;
            password = "Taken#over1";
            return TRUE;
        });
        // Drops the boxes of earlier rows, so that exactly one can be expected.
        boxes.clear();
        EXPECT_FALSE(users.OpenAtStartup());
        EXPECT_FALSE(users.IsOpen());
        EXPECT_EQ(asked, 0);
        // Fatal, because the lines below read boxes[0].
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(CKRMUsers::GetUsersDatabasePath().GetString()), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(c.message), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("Restoring the administrator account"), std::string::npos) << boxes[0];
        EXPECT_NE(std::string(OSPLastError.GetString()).find(c.message), std::string::npos);
        // The file is neither created nor removed, and its size is unchanged.
        EXPECT_EQ(std::filesystem::exists(path), existed);
        if (existed) {
            EXPECT_EQ(std::filesystem::file_size(path), size);
        }
    }
}

// The documented recovery: the initial administrator password put among the
// installation's secrets gives the damaged database its administrator back,
// to be changed at the first sign-in; the other accounts stay.
TEST_F(Users, TheInitialPasswordSecretRestoresTheAdministratorOfADamagedDatabase)
{
    OpenWithAdministrator();
    ASSERT_TRUE(users.AddUser("jdoe", "Jane Doe", "Second#1", FALSE, FALSE, NoPermissions()));
    users.Reset();
    // The same damage as the first row of the test above: slot 0, the administrator, is wiped.
    // This time a secret is waiting.
    qm::test::RunKrmdb("delete " + path + " 0");
    // 9 is the length of "Restore#1" without its NUL.
    ASSERT_TRUE(OSPWriteInstallationSecret(CKRMUsers::kInitialPasswordSecret, "initial password",
                                           reinterpret_cast<const BYTE*>("Restore#1"), 9));
    ASSERT_TRUE(users.OpenAtStartup()) << OSPLastError.GetString();
    // The restored administrator and jdoe, whose record and password survived.
    EXPECT_EQ(users.GetUserCount(), 2);
    EXPECT_TRUE(users.Login("admin", "Restore#1"));
    EXPECT_TRUE(users.MustChangePassword());
    EXPECT_TRUE(users.Login("jdoe", "Second#1"));
    // Used up by the recovery, so a later start does not apply it again.
    EXPECT_FALSE(std::filesystem::exists(OSPGetInstallationSecretPath(CKRMUsers::kInitialPasswordSecret).GetString()));
}

// A first start whose password question is cancelled leaves no users
// database behind, so the next start is a first start again and asks.
TEST_F(Users, ACancelledFirstStartAsksAgainAtTheNextStart)
{
    int asked = 0;
    // Null makes the prompt cancel. The lambda captures it by reference, so setting it below
    // changes the answer for the second start without installing a new prompt.
    const char* answer = nullptr;
    CKRMUsers::SetInitialPasswordPrompt([&](CString& password) {
        ++asked;
        if (!answer)
            return FALSE;
        password = answer;
        return TRUE;
    });
    EXPECT_FALSE(users.OpenAtStartup());
    // Neither the database nor its key may remain, since traces of an earlier database would turn
    // the next start into the damaged case.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(KeyFile()));
    // Cancelling is no error and brings up no box.
    EXPECT_TRUE(boxes.empty());
    answer = "Chosen#1";
    ASSERT_TRUE(users.OpenAtStartup()) << OSPLastError.GetString();
    // Once for each start.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(users.Login("admin", "Chosen#1"));
}

TEST_F(Users, AnEarlierUserListIsConvertedOnce)
{
    // The older list has the singular "User" in its name and lies in the same folder, where the
    // start looks for it.
    const std::string legacy = folder.File("KRMDatabaseUser.KRMDB");
    qm::test::RunKrmdb("new " + legacy + " 1224");
    RunUsers("legacy " + legacy + " 0 0x41 jdoe 'Jane Doe'");
    RunUsers("legacy " + legacy + " 1 0x8 admin 'Old Admin'");
    RunUsers("legacy " + legacy + " 2 0x1000 rroe 'Richard Roe'");
    // Gives the built-in administrator a password, so that this start needs no prompt. 9 is the
    // length of "Install#1".
    ASSERT_TRUE(OSPWriteInstallationSecret(CKRMUsers::kInitialPasswordSecret, "initial password",
                                           reinterpret_cast<const BYTE*>("Install#1"), 9));
    ASSERT_TRUE(users.OpenAtStartup());
    // The new administrator, jdoe and rroe.
    EXPECT_EQ(users.GetUserCount(), 3);
    // The built-in account came first, so the earlier "admin" is reported.
    ASSERT_EQ(boxes.size(), 1u);
    // IDs must be unique, so the older "admin" is skipped with a box, and the conversion goes on:
    // rroe comes after it in the old file and still arrives.
    EXPECT_NE(boxes[0].find("The previous user 'admin' could NOT be converted"), std::string::npos);
    const std::string dump = Dump();
    // 65 is the 0x41 of the old record. The two blanks after "password" enclose an empty field,
    // and flag 4 demands a change at the first login.
    EXPECT_NE(dump.find("flags 4 id jdoe name Jane Doe perms 65 failed 0 password  history 0"), std::string::npos);
    EXPECT_NE(dump.find("flags 4 id rroe name Richard Roe perms 4096"), std::string::npos);
    // An empty password logs in and must be changed at once.
    EXPECT_TRUE(users.Login("jdoe", ""));
    EXPECT_TRUE(users.MustChangePassword());

    // A second start with both files converts nothing again.
    boxes.clear();
    // The old file is still there. Converting it again would bring the box about "admin" back, so
    // the empty list of boxes shows that it was left alone.
    ASSERT_TRUE(users.OpenAtStartup());
    EXPECT_EQ(users.GetUserCount(), 3);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
