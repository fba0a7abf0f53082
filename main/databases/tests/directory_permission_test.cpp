// The permission check, the start permission and the sign-in services for
// directory users, against slapd started here (testsupport/slapd_directory.h)
// with the group records in a real groups database; the users type into the
// real credential prompt.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/groups.h"
#include "databases/permissions.h"
#include "databases/smart_card_sign_in.h"
#include "databases/windows_sign_in.h"
#include "login_test_support.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/credential_prompt.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/slapd_directory.h"
#include "utility/folders_names.h"
#include "utility/installation_secrets.h"
#include "utility/last_error.h"

namespace {

using qm::test::SlapdDirectory;

// The object is built on the first call, so the namespace-scope initializer below can already use
// it, and the whole executable shares one directory server.
SlapdDirectory& Directory()
{
    static SlapdDirectory directory;
    return directory;
}

// libldap reads ldap.conf at its first use in the process, which another
// test of this executable may make first.
const bool kLdapConfPrepared = (Directory().Prepare(), true);

constexpr const char* kSoftHsm = "/usr/lib/softhsm/libsofthsm2.so";

// Both parts are needed: the library is the module the sign-in code loads, and the command line
// tool makes the token. When the library is absent, the && stops before a shell is started.
bool HaveSoftHsm()
{
    return std::filesystem::exists(kSoftHsm) && std::system("softhsm2-util --version >/dev/null 2>&1") == 0;
}

// It returns void because the ASSERT macros leave the function with a plain return. A failure here
// is recorded but ends only this helper; the calling test goes on.
void SetSmartCardModule(const char* provider, const char* module)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKRMSmartCardModulesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    // A REG_SZ value is stored with its terminating null, hence the + 1 on the length.
    ASSERT_EQ(RegSetValueEx(key, provider, 0, REG_SZ, reinterpret_cast<const BYTE*>(module),
                            static_cast<DWORD>(std::strlen(module) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// These names serve twice: as the dn lines of the LDIF that slapd loads and as the names of the
// records in the groups database. A user's mask comes from matching the two, so both sides must be
// built from the same constants.
const char* const kStarters = "cn=Starters,ou=Groups,dc=example,dc=test";
const char* const kReporters = "cn=Reporters,ou=Groups,dc=example,dc=test";
const char* const kChiefs = "cn=Chiefs,ou=Groups,dc=example,dc=test";

// One user at the credential prompt: a name typed in place of the
// pre-filled one (or kept), a password, or Cancel.
struct Answer {
    // The pointers are borrowed, not copied. Text that is not a literal has to be kept in a
    // variable until the prompt has been answered.
    const char* name;  // null: keep what the prompt shows
    const char* password;  // null: cancel
};

// slapd is started once for the suite, while each test gets a fresh data folder, service secret
// and groups database. A test scripts its users with Expect, calls the code under test, and then
// compares the prompts and message boxes that the two hooks recorded.
class DirectoryPermissions : public ::testing::Test {
protected:
    // Without slapd this returns early and leaves ready false, so SetUp has to check availability
    // before it checks ready.
    static void SetUpTestSuite()
    {
        if (!SlapdDirectory::Available())
            return;
        // The code under test looks up the account that runs the process, so the directory must
        // hold an entry for that very login name.
        me = OSPGetUserName().GetString();
        // The first string of a user is the uid in its DN, the second the login name. So the
        // process account always has the DN uid=me, whatever it is called, and the member lines
        // can be fixed text. Memberships: me is in Starters and Reporters, boss in Starters and
        // Chiefs, clerk in none.
        ready = Directory().Start({{"me", me, "me-pw"}, {"boss", "boss", "boss-pw"}, {"clerk", "clerk", "clerk-pw"}},
                                  std::string("dn: ") + kStarters +
                                      "\nobjectClass: groupOfNames\ncn: Starters\n"
                                      "member: uid=me,ou=People,dc=example,dc=test\n"
                                      "member: uid=boss,ou=People,dc=example,dc=test\n\n"
                                      "dn: " + kReporters +
                                      "\nobjectClass: groupOfNames\ncn: Reporters\n"
                                      "member: uid=me,ou=People,dc=example,dc=test\n\n"
                                      "dn: " + kChiefs +
                                      "\nobjectClass: groupOfNames\ncn: Chiefs\n"
                                      "member: uid=boss,ou=People,dc=example,dc=test\n");
    }
    // GoogleTest calls this even when SetUpTestSuite returned early, so Stop also runs for a
    // directory that was never started.
    static void TearDownTestSuite() { Directory().Stop(); }

    void SetUp() override
    {
        ASSERT_TRUE(kLdapConfPrepared);
        QM_REQUIRE_PEER(SlapdDirectory::Available(), "slapd, ldap-utils and openssl");
        ASSERT_TRUE(ready) << "slapd did not start";
        qm::platform::ui::EnsureApplication();
        // Set before the secret is written and the database opened, so that whatever they keep
        // under the data root lands in this test's temporary folder.
        qm::platform::SetDataRootOverride(root.path().string());
        // The secret is the bind DN, a newline and the password. The last test stores one with
        // nothing after the newline and expects it to be refused.
        const std::string service = std::string(SlapdDirectory::kServiceDn) + "\n" + SlapdDirectory::kServicePassword;
        ASSERT_TRUE(OSPWriteInstallationSecret(kKRMDirectoryServiceSecret, "directory service account",
                                               reinterpret_cast<const BYTE*>(service.data()),
                                               static_cast<DWORD>(service.size())));
        theConfiguration.m_databaseAccessScheme = 0;
        ASSERT_TRUE(theGroups.OpenPath(folder.File(CKRMDatabaseGroups::kFileName).c_str())) << OSPLastError;
        // The masks add up over a user's groups. me gets Start Application and Report Generator;
        // boss gets Start Application, Doctor List and Preferences; clerk gets nothing. The
        // expected results in all the tests follow from these three records.
        ASSERT_TRUE(theGroups.AddGroup(kStarters, "Starters", KRM_PERM_START_APPLICATION, 0));
        ASSERT_TRUE(theGroups.AddGroup(kReporters, "Reporters", KRM_PERM_REPORT_GENERATOR, 0));
        ASSERT_TRUE(theGroups.AddGroup(kChiefs, "Chiefs", KRM_PERM_DOCTOR_LIST | KRM_PERM_PREFERENCES, 0));
        theConfiguration.m_activeDirectory = 1;
        // Each box is recorded as caption, colon, text, which is the form of the expected strings
        // in the tests. Returning IDOK answers it at once, so no box waits for a user.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
        qm::platform::ui::SetCredentialPromptHook([this](CWnd& dialog) { AtPrompt(dialog); });
    }
    // The settings, hooks and persistent user are global to the process and would leak into the
    // next test. GoogleTest runs this even after SetUp failed or skipped, so each step must also
    // work when nothing was set up.
    void TearDown() override
    {
        // The hooks capture this, so they have to be gone before the fixture is destroyed.
        qm::platform::ui::SetCredentialPromptHook(nullptr);
        qm::platform::ui::SetMessageBoxHook(nullptr);
        // A remembered name would change what the next test's prompt shows in its name field,
        // which the tests compare exactly.
        qm::platform::ui::ForgetPersistedCredentialUserNames();
        ClearPersistentUser();
        theGroups.Close();
        theConfiguration.m_activeDirectory = 0;
        theConfiguration.m_authenticatePermissions = 0;
        theConfiguration.m_permissionsOption111 = 0;
        theConfiguration.m_differentAuthenticationUsers = 0;
        theConfiguration.m_authenticationPersistence = 0;
        theConfiguration.m_authenticateAtStartup = 0;
        theConfiguration.m_noUserNameAtLogin = 0;
        theConfiguration.m_databaseAccessScheme = 1;
        qm::platform::SetDataRootOverride(std::string());
    }

    // Plays the user for one prompt: it first records what the name field shows, then uses up one
    // scripted answer. The record must come before the typing, which overwrites the field.
    void AtPrompt(CWnd& dialog)
    {
        // The PIN prompt for a card has no name field, and the pointer is then null.
        CWnd* name = dialog.GetDlgItem(qm::platform::ui::kCredentialUserNameId);
        CString shown;
        if (name)
            name->GetWindowText(shown);
        // Three forms result: the bare name when it can be edited, the name with " (fixed)" when
        // the field is read-only, and " (no name)" when there is no field.
        prompted.push_back(!name ? std::string(" (no name)")
                                 : std::string(shown.GetString()) + (name->GetStyle() & ES_READONLY ? " (fixed)" : ""));
        // ADD_FAILURE does not leave the function, so the prompt is still cancelled. Returning
        // without a click would leave it open with nobody to answer it.
        if (answers.empty()) {
            ADD_FAILURE() << "a prompt the test did not expect";
            qm::test::ClickWindow(*dialog.GetDlgItem(IDCANCEL));
            return;
        }
        // A copy, because pop_front destroys the element.
        const Answer answer = answers.front();
        answers.pop_front();
        // Checked before the name, so an answer with a null password cancels whatever name it
        // holds.
        if (answer.password == nullptr) {
            qm::test::ClickWindow(*dialog.GetDlgItem(IDCANCEL));
            return;
        }
        // Only for prompts that have a name field; scripts for the PIN prompt must leave the name
        // null. The pre-filled text is cleared first so that the typed name stands alone.
        if (answer.name) {
            name->SetWindowText("");
            qm::test::TypeInto(*name, answer.name);
        }
        qm::test::TypeInto(*dialog.GetDlgItem(qm::platform::ui::kCredentialPasswordId), answer.password);
        qm::test::ClickWindow(*dialog.GetDlgItem(IDOK));
    }

    // Call this before each action to be checked. It also drops answers left over from the step
    // before without a failure, so a test that needs every answer used checks that answers is
    // empty.
    void Expect(std::vector<Answer> script)
    {
        answers.assign(script.begin(), script.end());
        prompted.clear();
        boxes.clear();
    }

    // Static because SetUpTestSuite fills them before any fixture object exists.
    static inline std::string me;
    static inline bool ready = false;
    qm::test::TempFolder root{"directory-permissions"};
    qm::test::DatabaseFolder folder;
    std::deque<Answer> answers;
    std::vector<std::string> prompted;
    std::vector<std::string> boxes;
};

// The entry is found by login name and not by building a DN from it: the name is that of the
// process account, but the DN has uid=me.
TEST_F(DirectoryPermissions, TheCurrentUsersGroupsGiveItsMask)
{
    CString user, dn, domain;
    ASSERT_TRUE(GetCurrentUserAccount(user, dn, domain));
    EXPECT_EQ(std::string(user.GetString()), me);
    EXPECT_EQ(dn, CString("uid=me,ou=People,dc=example,dc=test"));
    EXPECT_EQ(domain, CString("example.test"));
    std::vector<std::string> groups;
    ASSERT_TRUE(GetCurrentUserGroups(groups));
    EXPECT_EQ(groups.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(groups[0].rfind("LDAP://cn=", 0), 0u);
    // Two groups, one bit each.
    EXPECT_EQ(GetCurrentUserPermissions(), uint64_t(KRM_PERM_START_APPLICATION | KRM_PERM_REPORT_GENERATOR));
    // Without the service account's secret the bind is GSSAPI, which this
    // directory does not offer: no groups, no permissions.
    ASSERT_TRUE(OSPRemoveInstallationSecret(kKRMDirectoryServiceSecret));
    // The same call gave two bits a moment ago, so the mask is worked out anew and not kept from
    // the earlier answer.
    EXPECT_EQ(GetCurrentUserPermissions(), 0u);
}

// One row of the table below. The rows are filled by position, so a new field must go in the same
// place in each row.
struct DirectoryCase {
    const char* what;
    int differentUsers;
    int authenticate;
    // Goes into m_permissionsOption111. In these tests 0 asks for the password, 1 and 2 ask for a
    // card PIN, and 7 asks nothing and lets the user's groups decide.
    int method;
    uint64_t permission;
    std::vector<Answer> answers;
    BOOL allowed;
    std::vector<std::string> prompted;  // the name each prompt showed
    std::vector<std::string> boxes;
};

// The rows fix the order of the checks. For the current user the groups come first, and
// re-authentication is asked only if they grant the bit. With different users allowed, the prompt
// shows an editable name, and a cancelled or failed sign-in refuses without a message box.
TEST_F(DirectoryPermissions, TheCheckAnswersFromTheGroups)
{
    const std::string fixedMe = me + " (fixed)";
    const std::string lacks =
        "User Does Not Have Permissions: The currently logged in user does not have the proper permissions for "
        "'Doctor List'.";
    const std::string specifiedLacks =
        "User Does Not Have Permissions: The specified user does not have the proper permissions for 'Doctor List'.";
    const DirectoryCase cases[] = {
        {"the user's groups grant it", 0, 0, 0, KRM_PERM_REPORT_GENERATOR, {}, TRUE, {}, {}},
        {"they do not", 0, 0, 0, KRM_PERM_DOCTOR_LIST, {}, FALSE, {}, {lacks}},
        {"re-authenticated", 0, 1, 0, KRM_PERM_REPORT_GENERATOR, {{nullptr, "me-pw"}}, TRUE, {fixedMe}, {}},
        {"a wrong password", 0, 1, 0, KRM_PERM_REPORT_GENERATOR, {{nullptr, "guess"}}, FALSE, {fixedMe},
         {"User Does Not Have Permissions: The currently logged in user needs to authenticate in order to have "
          "permissions for 'Report Generator'.  The following error was reported when authenticating: Logon "
          "failed."}},
        {"re-authentication cancelled", 0, 1, 0, KRM_PERM_REPORT_GENERATOR, {{nullptr, nullptr}}, FALSE, {fixedMe},
         {"User Does Not Have Permissions: The currently logged in user needs to authenticate in order to have "
          "permissions for 'Report Generator'.  The following error was reported when authenticating: Unable to "
          "obtain credentials."}},
        {"an unknown method asks nothing", 0, 1, 7, KRM_PERM_REPORT_GENERATOR, {}, TRUE, {}, {}},
        {"no re-authentication for a missing bit", 0, 1, 0, KRM_PERM_DOCTOR_LIST, {}, FALSE, {}, {lacks}},
        {"another user who has it", 1, 0, 0, KRM_PERM_DOCTOR_LIST, {{"boss", "boss-pw"}}, TRUE, {me}, {}},
        {"another user who lacks it", 1, 0, 0, KRM_PERM_DOCTOR_LIST, {{"clerk", "clerk-pw"}}, FALSE, {me},
         {specifiedLacks}},
        {"another user, a wrong password", 1, 0, 0, KRM_PERM_DOCTOR_LIST, {{"boss", "me-pw"}}, FALSE, {me}, {}},
        {"the prompt cancelled", 1, 1, 0, KRM_PERM_DOCTOR_LIST, {{nullptr, nullptr}}, FALSE, {me}, {}},
        {"DOMAIN\\user names sign in too", 1, 0, 0, KRM_PERM_DOCTOR_LIST, {{"example.test\\boss", "boss-pw"}}, TRUE,
         {me}, {}},
    };
    for (const DirectoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All three settings are written for each row, so no row depends on the one before.
        theConfiguration.m_differentAuthenticationUsers = c.differentUsers;
        theConfiguration.m_authenticatePermissions = c.authenticate;
        theConfiguration.m_permissionsOption111 = c.method;
        Expect(c.answers);
        EXPECT_EQ(CheckPermission(TRUE, c.permission, FALSE), c.allowed);
        // Answers left here would mean that the check asked fewer times than the row says.
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(prompted, c.prompted);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(GetPersistentUser(), nullptr);  // a check's sign-in is never kept
    }
    Expect({});
    // The last row left different users switched on and the current user lacks Doctor List, yet
    // with these arguments the check passes without a prompt.
    EXPECT_TRUE(CheckPermission(FALSE, KRM_PERM_DOCTOR_LIST, TRUE));
    EXPECT_TRUE(prompted.empty());
}

// Re-authentication by smart card: a SoftHSM2 token made here stands for
// both providers' cards.
TEST_F(DirectoryPermissions, ReAuthenticationByCardAsksThePinAlone)
{
    QM_REQUIRE_PEER(HaveSoftHsm(), "SoftHSM2 (softhsm2)");
    qm::test::SavedEnvironment environment{"SOFTHSM2_CONF"};
    // The token directory must exist before softhsm2-util writes to it. Being under root, it is
    // new for this test.
    std::filesystem::create_directories(root.path() / "tokens");
    const std::string conf = (root.path() / "softhsm2.conf").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before softhsm2-util reads it.
    std::ofstream(conf) << "directories.tokendir = " << (root.path() / "tokens").string()
                        << "\nobjectstore.backend = file\nlog.level = ERROR\n";
    // Set in this process, so that both the child started below and the module loaded here use the
    // same token directory.
    setenv("SOFTHSM2_CONF", conf.c_str(), 1);
    ASSERT_EQ(std::system("softhsm2-util --init-token --free --label qm-test --so-pin 87654321 --pin 246810 "
                          ">/dev/null 2>&1"),
              0);
    SetSmartCardModule(kKRMMicrosoftBaseSmartCardProvider, kSoftHsm);
    SetSmartCardModule(kKRMCacMiddlewareProvider, kSoftHsm);
    // Reporters already grants the permission checked below, so the PIN alone decides each case.
    theConfiguration.m_authenticatePermissions = 1;
    const std::string refused =
        "User Does Not Have Permissions: The currently logged in user needs to authenticate in order to have "
        "permissions for 'Report Generator'.  The following error was reported when authenticating: ";
    // A null pin cancels the prompt, and an empty box means that no message box is expected.
    struct CardCase {
        int method;
        const char* pin;
        BOOL allowed;
        std::string box;
    };
    const CardCase cases[] = {
        {1, "246810", TRUE, ""},
        {2, "246810", TRUE, ""},
        {2, "135790", FALSE, refused + "Incorrect PIN (error = 160)."},
        {1, nullptr, FALSE, refused + "Unable to obtain credentials."},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + (c.pin ? c.pin : " cancelled"));
        theConfiguration.m_permissionsOption111 = c.method;
        // The name stays null because this prompt has no name field to type into.
        Expect({{nullptr, c.pin}});
        EXPECT_EQ(CheckPermission(TRUE, KRM_PERM_REPORT_GENERATOR, FALSE), c.allowed);
        EXPECT_EQ(prompted, (std::vector<std::string>{" (no name)"}));
        EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    }
    // The loop uses only EXPECT macros, so these lines are reached even after a failed case and
    // the module paths do not stay registered.
    SetSmartCardModule(kKRMMicrosoftBaseSmartCardProvider, "");
    SetSmartCardModule(kKRMCacMiddlewareProvider, "");
}

// The steps build on each other: each setting stays on until it is changed, so moving a step
// changes what the later ones test.
TEST_F(DirectoryPermissions, StartingNeedsTheStartPermission)
{
    // The current user's groups hold it; at start-up the settings may ask
    // for the password again.
    Expect({});
    EXPECT_TRUE(CheckStartPermission(TRUE));
    theConfiguration.m_authenticateAtStartup = 1;
    Expect({{nullptr, "me-pw"}});
    EXPECT_TRUE(CheckStartPermission(TRUE));
    Expect({{nullptr, "nope"}});
    EXPECT_FALSE(CheckStartPermission(TRUE));
    ASSERT_EQ(boxes.size(), 1u);
    // A failed re-authentication calls the action 'Application Startup', while the refusal of
    // another user further down says 'Start Application'.
    EXPECT_NE(boxes[0].find("for 'Application Startup'"), std::string::npos) << boxes[0];
    Expect({});
    EXPECT_TRUE(CheckStartPermission(FALSE));  // not at start-up: no password asked

    // Other users sign in at the prompt until one holds it, or Cancel.
    theConfiguration.m_differentAuthenticationUsers = 1;
    theConfiguration.m_noUserNameAtLogin = 1;
    // Traced: boss gives a wrong password, gets the first box and is asked again; clerk signs in
    // but has no groups, gets the second box and is asked again; Cancel gives the third box and
    // ends the loop with FALSE. That makes three prompts and three boxes.
    Expect({{"boss", "wrong"}, {"clerk", "clerk-pw"}, {nullptr, nullptr}});
    EXPECT_FALSE(CheckStartPermission(TRUE));
    EXPECT_EQ(prompted, (std::vector<std::string>{"", "", ""}));  // the name is never pre-filled
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Unable To Authenticate User: The user could not be authenticated.  Please try again or "
                         "click the 'Cancel' button.",
                         "User Does Not Have Permissions: The specified user does not have the proper permissions "
                         "for 'Start Application'.",
                         "User Does Not Have Permissions: The user could not be authenticated."}));
    EXPECT_EQ(GetPersistentUser(), nullptr);

    // With persistence the one who passed is the user for the whole run.
    theConfiguration.m_authenticationPersistence = 1;
    Expect({{"boss", "boss-pw"}});
    EXPECT_TRUE(CheckStartPermission(TRUE));
    ASSERT_NE(GetPersistentUser(), nullptr);
    EXPECT_EQ(GetCurrentUserName(), CString("boss"));
    // The Preferences bit comes from Chiefs, so this answer is for boss and not for the process
    // account.
    EXPECT_TRUE(IsDirectoryUserAllowedPreferences());
    Expect({});
    EXPECT_TRUE(CheckPermission(TRUE, KRM_PERM_DOCTOR_LIST, FALSE));  // boss's groups, no prompt
    EXPECT_TRUE(prompted.empty());
    // boss lacks Report Generator: the note, then someone else signs in.
    Expect({{"clerk", "clerk-pw"}});
    // Two boxes: the note about boss, then one for clerk, who signs in but has no permissions
    // either.
    EXPECT_FALSE(CheckPermission(TRUE, KRM_PERM_REPORT_GENERATOR, FALSE));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Persistent User Does Not Have Permission: Note that the persistent user does not have "
                        "permission to perform this operation.  Please have someone with the proper permissions "
                        "authenticate this operation. ");
    // A named variable, because Answer keeps only the pointer and the text must live until the
    // prompt is answered.
    const std::string qualifiedMe = "example.test\\" + me;
    Expect({{qualifiedMe.c_str(), "me-pw"}});
    EXPECT_TRUE(CheckPermission(TRUE, KRM_PERM_REPORT_GENERATOR, FALSE));
    // With different users switched off nobody else can step in: the note loses its request to
    // have someone authenticate, no prompt appears and the check fails.
    theConfiguration.m_differentAuthenticationUsers = 0;
    Expect({});
    EXPECT_FALSE(CheckPermission(TRUE, KRM_PERM_REPORT_GENERATOR, FALSE));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Persistent User Does Not Have Permission: Note that the persistent "
                                               "user does not have permission to perform this operation."}));
    EXPECT_TRUE(prompted.empty());
    // me signed in above for a single operation, and that did not replace boss as the persistent
    // user.
    EXPECT_EQ(std::string(GetCurrentUserName().GetString()), "boss");

    // Without the persistent user, the current user (no Preferences) decides.
    ClearPersistentUser();
    EXPECT_FALSE(IsDirectoryUserAllowedPreferences());
    EXPECT_EQ(std::string(GetCurrentUserName().GetString()), me);
    theConfiguration.m_activeDirectory = 0;
    EXPECT_FALSE(IsDirectoryUserAllowedPreferences());
}

TEST_F(DirectoryPermissions, SignInServicesSayWhatHappened)
{
    // Starts as TRUE so that the check after the first sign-in proves that the function clears it.
    BOOL cancelled = TRUE;
    Expect({{"boss", "boss-pw"}});
    KRMUserToken token = LogonWindowsUser(nullptr, &cancelled, FALSE);
    ASSERT_NE(token, nullptr);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(GetTokenUserName(token.get()), CString("boss"));
    EXPECT_EQ(OSPLastError, CString("User validated."));
    std::vector<std::string> groups;
    ASSERT_TRUE(GetTokenUserGroups(token.get(), groups));
    // The whole vector is compared, so the order counts too: Starters comes before Chiefs, as in
    // the LDIF.
    EXPECT_EQ(groups, (std::vector<std::string>{std::string("LDAP://") + kStarters, std::string("LDAP://") + kChiefs}));
    // One bit from Starters and two from Chiefs. Report Generator is missing because boss is not
    // in Reporters.
    EXPECT_EQ(theGroups.GetTokenUserPermissions(*token),
              uint64_t(KRM_PERM_START_APPLICATION | KRM_PERM_DOCTOR_LIST | KRM_PERM_PREFERENCES));

    Expect({{nullptr, nullptr}});
    // Cancel and a wrong password both return null; only the flag and OSPLastError tell them
    // apart.
    EXPECT_EQ(LogonWindowsUser(nullptr, &cancelled, FALSE), nullptr);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(OSPLastError, CString("User cancelled the login."));
    Expect({{"boss", "x"}});
    EXPECT_EQ(LogonWindowsUser(nullptr, &cancelled, FALSE), nullptr);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(OSPLastError, CString("Logon failed."));
    EXPECT_FALSE(GetTokenUserGroups(nullptr, groups));
    EXPECT_EQ(OSPLastError, CString("Invalid user token handle specified"));

    Expect({{nullptr, "me-pw"}});
    // The current user's name is shown read-only, so only the password can be typed.
    EXPECT_TRUE(ValidateCurrentWindowsUser(nullptr));
    EXPECT_EQ(prompted, (std::vector<std::string>{me + " (fixed)"}));

    std::vector<CString> members;
    // The group is found although its cn is written Starters, so case does not matter here. The
    // two members are me and boss.
    ASSERT_TRUE(ListActiveDirectoryGroupMembers("example.test", "starters", members));
    ASSERT_EQ(members.size(), 2u);

    // A service secret that names no password is refused, not replaced by GSSAPI.
    const std::string bad = "cn=Service,dc=example,dc=test\n";
    // Replaces the working secret from SetUp.
    ASSERT_TRUE(OSPWriteInstallationSecret(kKRMDirectoryServiceSecret, "directory service account",
                                           reinterpret_cast<const BYTE*>(bad.data()), static_cast<DWORD>(bad.size())));
    qm::platform::directory::DirectoryOptions options;
    EXPECT_FALSE(GetDirectoryOptions(options));
    // The same call succeeded above; only the secret has changed since.
    EXPECT_FALSE(ListActiveDirectoryGroupMembers("example.test", "starters", members));
}

}  // namespace
