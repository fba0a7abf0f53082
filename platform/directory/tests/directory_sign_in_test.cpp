// Directory sign-in against slapd started here: a temporary folder, 127.0.0.1
// on ports found at run time, a schema with sAMAccountName, the memberof
// overlay, and TLS from a CA made for the run. A second slapd offers no TLS;
// a third takes the service bind as SASL GSSAPI from a throw-away MIT realm.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/directory_names.h"
#include "platform/directory_sign_in.h"
#include "testsupport/peer.h"
#include "testsupport/slapd_directory.h"

namespace qm::platform::directory {
namespace {

using qm::test::SlapdDirectory;

// Used to build an address at which no server is expected to answer.
int FreePort()
{
    return SlapdDirectory::FreePort();
}

// The servers are started once for the suite and shared through static members, so a test has to
// leave the directory and the process environment as it found them.
class DirectorySignIn : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without the tools nothing is started and both flags stay false. SetUp asks for the tools
        // before it looks at ready, so a missing package is not reported as a server that failed
        // to start.
        if (!SlapdDirectory::Available())
            return;
        // In each triple the first value names the entry, the second is the logon name and the
        // third the password. twin1 and twin2 share the logon name "twin", so a lookup of it finds
        // two entries. jdoe is a direct member of Admins and Techs, rroe of Techs and of the group
        // named like a filter; Admins is itself a member of Techs, which gives the member listing
        // a nested group to skip.
        ready = directory.Start({{"jdoe", "jdoe", "jdoe-pw"},
                                 {"rroe", "rroe", "rroe-pw"},
                                 {"twin1", "twin", "twin1-pw"},
                                 {"twin2", "twin", "twin2-pw"}},
                                "dn: cn=Admins,ou=Groups,dc=example,dc=test\nobjectClass: groupOfNames\ncn: Admins\n"
                                "member: uid=jdoe,ou=People,dc=example,dc=test\n\n"
                                "dn: cn=Techs,ou=Groups,dc=example,dc=test\nobjectClass: groupOfNames\ncn: Techs\n"
                                "member: uid=jdoe,ou=People,dc=example,dc=test\n"
                                "member: uid=rroe,ou=People,dc=example,dc=test\n"
                                "member: cn=Admins,ou=Groups,dc=example,dc=test\n\n"
                                "dn: cn=*)(cn=*,ou=Groups,dc=example,dc=test\nobjectClass: groupOfNames\ncn: *)(cn=*\n"
                                "member: uid=rroe,ou=People,dc=example,dc=test\n");
        // Kerberos has its own flag, so a realm that does not start fails only the test that needs
        // it and leaves the password tests running.
        kerberos = ready && SlapdDirectory::KerberosAvailable() && directory.StartKerberos();
    }
    // This runs even when SetUpTestSuite returned early or Start failed, so Stop must cope with a
    // directory that was never fully started.
    static void TearDownTestSuite() { directory.Stop(); }
    void SetUp() override
    {
        QM_REQUIRE_PEER(SlapdDirectory::Available(), "slapd, ldap-utils and openssl");
        ASSERT_TRUE(ready) << "slapd did not start";
    }
    enum Which { kSecure, kPlain };
    // The two variants differ only in the address; the service account is the same. A NoTls answer
    // from the plain one therefore comes from the server and not from the credentials.
    DirectoryOptions Options(Which which) const
    {
        DirectoryOptions options;
        options.uri = which == kSecure ? directory.SecureUri() : directory.PlainUri();
        options.serviceDn = SlapdDirectory::kServiceDn;
        options.servicePassword = SlapdDirectory::kServicePassword;
        return options;
    }

    static inline SlapdDirectory directory;
    static inline bool ready = false;
    static inline bool kerberos = false;
    static constexpr Which secure = kSecure;
    static constexpr Which plain = kPlain;
};

TEST_F(DirectorySignIn, TheRightPasswordGivesTheTokenAndGroupMask)
{
    DirectoryToken token;
    // Filled beforehand so that the check for an empty message proves that success clears it.
    std::string message = "x";
    ASSERT_EQ(DirectoryLogonUser("jdoe", "example.test", "jdoe-pw", Options(secure), &token, &message),
              DirectoryResult::Accepted)
        << message;
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(token.account, "jdoe");
    EXPECT_EQ(token.domain, "example.test");
    EXPECT_EQ(token.dn, "uid=jdoe,ou=People,dc=example,dc=test");
    const std::vector<std::pair<std::string, uint32_t>> table = {
        {"cn=Techs,ou=Groups,dc=example,dc=test", 0x004},
        {"cn=Admins,ou=Groups,dc=example,dc=test", 0x800},
    };
    // jdoe belongs to both groups, so both bits must arrive: 0x004 | 0x800 = 0x804.
    EXPECT_EQ(GroupsPermissionMask(token.groups, table), 0x804u);
    const std::vector<std::pair<std::string, uint32_t>> otherCase = {{"CN=Techs,OU=Groups,DC=example,DC=test", 4}};
    EXPECT_EQ(GroupsPermissionMask(token.groups, otherCase), 0u);
}

TEST_F(DirectorySignIn, TheServiceBindFindsAnAccountWithoutItsPassword)
{
    DirectoryToken token;
    // The capitals show that the account name matches in any letter case, while the DN comes back
    // as the entry has it. The message pointer may be null.
    ASSERT_EQ(DirectoryFindAccount("JDOE", "example.test", Options(secure), &token, nullptr), DirectoryResult::Accepted);
    EXPECT_EQ(token.dn, "uid=jdoe,ou=People,dc=example,dc=test");
    EXPECT_EQ(token.groups.size(), 2u);
    // Two matches, no match, a wildcard and an empty name get the same result and the same text,
    // so the answer does not tell an ambiguous name from an unknown one.
    for (const char* account : {"twin", "nobody", "*", ""}) {
        std::string message;
        EXPECT_EQ(DirectoryFindAccount(account, "example.test", Options(secure), &token, &message),
                  DirectoryResult::LogonFailed)
            << account;
        EXPECT_EQ(message, "Logon failed.");
    }
    // The lookup needs TLS although no user password is involved, because the service bind carries
    // a password too.
    EXPECT_EQ(DirectoryFindAccount("jdoe", "example.test", Options(plain), &token, nullptr), DirectoryResult::NoTls);
    // ldap.conf's base names the domain.
    EXPECT_EQ(DirectoryDefaultDomain(), "example.test");
}

TEST_F(DirectorySignIn, RefusalsSayLogonFailed)
{
    struct Case {
        const char* account;
        const char* password;
    };
    const Case cases[] = {
        {"jdoe", "wrong"},      // wrong password
        {"jdoe", ""},           // an empty one would be an unauthenticated bind
        {"nobody", "x-pw"},     // no such account
        {"twin", "twin1-pw"},   // two entries share the name
        {"*", "jdoe-pw"},       // a wildcard is only a name
        {"j*", "jdoe-pw"},
        {"jdoe)(uid=*", "jdoe-pw"},
    };
    for (const Case& c : cases) {
        DirectoryToken token;
        // A marker value: a refused logon must leave the caller's token unchanged, so code that
        // reads it afterwards never sees a half-filled account.
        token.account = "untouched";
        std::string message;
        EXPECT_EQ(DirectoryLogonUser(c.account, "example.test", c.password, Options(secure), &token, &message),
                  DirectoryResult::LogonFailed)
            << c.account << " / " << c.password;
        EXPECT_EQ(message, "Logon failed.");
        EXPECT_EQ(token.account, "untouched");
    }
}

TEST_F(DirectorySignIn, AGroupNamedLikeAFilterIsOnlyAName)
{
    DirectoryToken token;
    ASSERT_EQ(DirectoryLogonUser("rroe", "example.test", "rroe-pw", Options(secure), &token, nullptr),
              DirectoryResult::Accepted);
    // Techs and the group whose name looks like a filter.
    ASSERT_EQ(token.groups.size(), 2u);
    // The server hands the DN back in its own form, the "=" escaped.
    EXPECT_NE(std::find(token.groups.begin(), token.groups.end(), "cn=*)(cn\\3D*,ou=Groups,dc=example,dc=test"),
              token.groups.end());
    // Table names are compared as whole strings. If "cn=*" were read as a pattern it would match
    // both of rroe's groups and the mask would be 1.
    EXPECT_EQ(GroupsPermissionMask(token.groups, {{"cn=*", 1}}), 0u);
    // jdoe is not in it, and a filter-like group name grants jdoe nothing.
    ASSERT_EQ(DirectoryLogonUser("jdoe", "example.test", "jdoe-pw", Options(secure), &token, nullptr),
              DirectoryResult::Accepted);
    EXPECT_EQ(GroupsPermissionMask(token.groups, {{"cn=*)(cn\\3D*,ou=Groups,dc=example,dc=test", 1}}), 0u);
}

TEST_F(DirectorySignIn, GroupMembersAreTheUsersOnly)
{
    struct Case {
        const char* group;
        std::vector<std::string> members;
    };
    // An unknown group is still Accepted, with an empty list; callers cannot use the result code
    // to find out whether a group exists.
    const Case cases[] = {
        {"techs", {"jdoe", "rroe"}},  // any letter case; the nested Admins group is skipped
        {"Admins", {"jdoe"}},
        {"Nobody", {}},
        {"*", {}},  // a wildcard is only a name
    };
    for (const Case& c : cases) {
        // The leftover entry shows that the call replaces the list instead of adding to it, even
        // when the group has no members to report.
        std::vector<std::string> members = {"stale"};
        std::string message;
        EXPECT_EQ(ListDirectoryGroupMembers("example.test", c.group, Options(secure), members, &message),
                  DirectoryResult::Accepted)
            << c.group << ": " << message;
        // The directory promises no order for the members, so they are sorted before the
        // comparison.
        std::sort(members.begin(), members.end());
        EXPECT_EQ(members, c.members) << c.group;
    }
    std::vector<std::string> members;
    EXPECT_EQ(ListDirectoryGroupMembers("example.test", "Techs", Options(plain), members, nullptr),
              DirectoryResult::NoTls);
}

TEST_F(DirectorySignIn, NoPasswordGoesWithoutTls)
{
    std::string message;
    // The password is the right one, so only the missing TLS can cause the refusal. The token
    // pointer may be null when the caller wants just the verdict.
    EXPECT_EQ(DirectoryLogonUser("jdoe", "example.test", "jdoe-pw", Options(plain), nullptr, &message),
              DirectoryResult::NoTls);
    EXPECT_EQ(message, "The directory server offers no TLS.");
    DirectoryOptions gone = Options(plain);
    // With nothing listening the answer is Unreachable, which keeps a dead server apart from one
    // that answers but offers no TLS.
    gone.uri = "ldap://127.0.0.1:" + std::to_string(FreePort());
    EXPECT_EQ(DirectoryLogonUser("jdoe", "example.test", "jdoe-pw", gone, nullptr, &message),
              DirectoryResult::Unreachable);
    // A rejected service account counts as Unreachable and not as LogonFailed: the user's password
    // was right, and the fault lies in the configuration.
    DirectoryOptions badService = Options(secure);
    badService.servicePassword = "nope";
    EXPECT_EQ(DirectoryLogonUser("jdoe", "example.test", "jdoe-pw", badService, nullptr, &message),
              DirectoryResult::Unreachable);
}

TEST_F(DirectorySignIn, TheServiceBindIsKerberosWithoutAServiceAccount)
{
    // Kerberos needs packages beyond those SetUp asks for, so they are checked here, before the
    // flag that says whether the realm started.
    QM_REQUIRE_PEER(SlapdDirectory::KerberosAvailable(), "krb5-kdc, krb5-admin-server, krb5-user and "
                                                         "libsasl2-modules-gssapi-mit");
    ASSERT_TRUE(kerberos) << "the Kerberos realm or its slapd did not start";
    DirectoryOptions options;
    options.uri = directory.KerberosUri();  // no service DN: GSSAPI with the process's ticket
    DirectoryToken token;
    std::string message;
    ASSERT_EQ(DirectoryFindAccount("jdoe", "example.test", options, &token, &message), DirectoryResult::Accepted)
        << message;
    EXPECT_EQ(token.dn, "uid=jdoe,ou=People,dc=example,dc=test");
    // The ticket only replaces the service account. The user's own password still decides the
    // logon, as the pair of calls shows: the right one is accepted, the wrong one gives
    // LogonFailed.
    ASSERT_EQ(DirectoryLogonUser("rroe", "example.test", "rroe-pw", options, &token, &message),
              DirectoryResult::Accepted)
        << message;
    EXPECT_EQ(DirectoryLogonUser("rroe", "example.test", "wrong", options, &token, &message),
              DirectoryResult::LogonFailed);

    // Without a ticket the directory is not searched at all.
    const std::string cache = std::getenv("KRB5CCNAME");
    // Points the process at a cache file that holds no ticket. The old value was copied into a
    // string first because setenv may invalidate the pointer that getenv returned.
    setenv("KRB5CCNAME", ("FILE:" + directory.root + "/krb/none").c_str(), 1);
    // This check and the next are EXPECT and not ASSERT, so a failure still reaches the line that
    // restores the cache for the rest of the process.
    EXPECT_EQ(DirectoryFindAccount("jdoe", "example.test", options, &token, &message), DirectoryResult::Unreachable);
    EXPECT_EQ(message, "The directory refused the service account.");
    // The ticket has to be back before the last check; otherwise that refusal could come from the
    // missing ticket instead of from a server without GSSAPI.
    setenv("KRB5CCNAME", cache.c_str(), 1);
    // A server that does not offer GSSAPI refuses it the same way.
    options.uri = directory.SecureUri();
    EXPECT_EQ(DirectoryFindAccount("jdoe", "example.test", options, &token, &message), DirectoryResult::Unreachable);
}

}  // namespace
}  // namespace qm::platform::directory
