// Directory sign-in against slapd started here: a temporary folder, 127.0.0.1
// on ports found at run time, a schema with sAMAccountName, the memberof
// overlay, and TLS from a CA made for the run. A second slapd offers no TLS.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/directory_names.h"
#include "platform/directory_sign_in.h"
#include "testsupport/peer.h"

namespace qm::platform::directory {
namespace {

const char* const kSlapd = "/usr/sbin/slapd";

bool HaveSlapd()
{
    return std::filesystem::exists(kSlapd) && std::system("ldapadd -VV >/dev/null 2>&1") == 0 &&
           std::system("openssl version >/dev/null 2>&1") == 0;
}

int FreePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

bool Listening(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return ok;
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

struct Server {
    std::string folder;
    int port = 0;
    bool Start(const std::string& root, const std::string& name, bool tls)
    {
        folder = root + "/" + name;
        std::filesystem::create_directories(folder + "/db");
        std::string conf = "include /etc/ldap/schema/core.schema\n"
                           "include /etc/ldap/schema/cosine.schema\n"
                           "include /etc/ldap/schema/inetorgperson.schema\n"
                           "include " + root + "/qm.schema\n"
                           "modulepath /usr/lib/ldap\nmoduleload back_mdb\nmoduleload memberof\n"
                           "pidfile " + folder + "/slapd.pid\n";
        if (tls)
            conf += "TLSCACertificateFile " + root + "/ca.pem\nTLSCertificateFile " + root +
                    "/server.pem\nTLSCertificateKeyFile " + root + "/server.key\n";
        conf += "database mdb\nsuffix \"dc=example,dc=test\"\nrootdn \"cn=admin,dc=example,dc=test\"\n"
                "rootpw secret\ndirectory " + folder + "/db\noverlay memberof\n";
        Write(folder + "/slapd.conf", conf);
        if (std::system(("slapadd -q -f " + folder + "/slapd.conf -l " + root + "/data.ldif >/dev/null 2>&1").c_str()))
            return false;
        port = FreePort();
        const std::string uri = "ldap://127.0.0.1:" + std::to_string(port) + "/";
        if (std::system((std::string(kSlapd) + " -f " + folder + "/slapd.conf -h " + uri + " >/dev/null 2>&1").c_str()))
            return false;
        for (int i = 0; i < 100 && !Listening(port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Listening(port);
    }
    void Stop()
    {
        std::ifstream in(folder + "/slapd.pid");
        pid_t pid = 0;
        if (in >> pid && pid > 0)
            kill(pid, SIGTERM);
    }
    std::string Uri() const { return "ldap://127.0.0.1:" + std::to_string(port); }
};

class DirectorySignIn : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!HaveSlapd())
            return;
        char pattern[] = "/tmp/qm-slapd-XXXXXX";
        root = mkdtemp(pattern);
        const std::string r = root;
        const std::string openssl =
            "cd " + r +
            " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=QM-Test-CA"
            " && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1"
            " && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf"
            " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2"
            " -extfile ext.cnf";
        if (std::system((openssl + " >/dev/null 2>&1").c_str()))
            return;
        Write(r + "/qm.schema",
              "attributetype ( 1.3.6.1.4.1.99999.1.1 NAME 'sAMAccountName' EQUALITY caseIgnoreMatch "
              "SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )\n"
              "objectclass ( 1.3.6.1.4.1.99999.2.1 NAME 'qmAccount' SUP top AUXILIARY MAY ( sAMAccountName ) )\n");
        std::string data =
            "dn: dc=example,dc=test\nobjectClass: dcObject\nobjectClass: organization\no: Example\ndc: example\n\n"
            "dn: ou=People,dc=example,dc=test\nobjectClass: organizationalUnit\nou: People\n\n"
            "dn: ou=Groups,dc=example,dc=test\nobjectClass: organizationalUnit\nou: Groups\n\n"
            "dn: cn=Service,dc=example,dc=test\nobjectClass: inetOrgPerson\ncn: Service\nsn: Service\n"
            "userPassword: servicepw\n\n";
        for (const char* user : {"jdoe", "rroe", "twin1", "twin2"}) {
            const std::string account = std::string(user).rfind("twin", 0) == 0 ? "twin" : user;
            data += std::string("dn: uid=") + user + ",ou=People,dc=example,dc=test\nobjectClass: inetOrgPerson\n"
                    "objectClass: qmAccount\nuid: " + user + "\ncn: " + user + "\nsn: " + user +
                    "\nsAMAccountName: " + account + "\nuserPassword: " + user + "-pw\n\n";
        }
        Write(r + "/data.ldif", data);
        Write(r + "/ldap.conf", "BASE dc=example,dc=test\nTLS_CACERT " + r + "/ca.pem\nTLS_REQCERT demand\n");
        // Read once by libldap, before its first use in this process.
        setenv("LDAPCONF", (r + "/ldap.conf").c_str(), 1);
        if (!secure.Start(r, "tls", true) || !plain.Start(r, "plain", false))
            return;
        // Groups added online, so that the overlay fills memberOf.
        Write(r + "/groups.ldif",
              "dn: cn=Admins,ou=Groups,dc=example,dc=test\nobjectClass: groupOfNames\ncn: Admins\n"
              "member: uid=jdoe,ou=People,dc=example,dc=test\n\n"
              "dn: cn=Techs,ou=Groups,dc=example,dc=test\nobjectClass: groupOfNames\ncn: Techs\n"
              "member: uid=jdoe,ou=People,dc=example,dc=test\n"
              "member: uid=rroe,ou=People,dc=example,dc=test\n"
              "member: cn=Admins,ou=Groups,dc=example,dc=test\n\n"
              "dn: cn=*)(cn=*,ou=Groups,dc=example,dc=test\nobjectClass: groupOfNames\ncn: *)(cn=*\n"
              "member: uid=rroe,ou=People,dc=example,dc=test\n");
        ready = std::system(("LDAPCONF=" + r + "/ldap.conf ldapadd -ZZ -x -H " + secure.Uri() +
                             " -D cn=admin,dc=example,dc=test -w secret -f " + r + "/groups.ldif >/dev/null 2>&1")
                                .c_str()) == 0;
    }
    static void TearDownTestSuite()
    {
        secure.Stop();
        plain.Stop();
        if (!root.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    }
    void SetUp() override
    {
        QM_REQUIRE_PEER(HaveSlapd(), "slapd, ldap-utils and openssl");
        ASSERT_TRUE(ready) << "slapd did not start";
    }
    DirectoryOptions Options(const Server& server) const
    {
        DirectoryOptions options;
        options.uri = server.Uri();
        options.serviceDn = "cn=Service,dc=example,dc=test";
        options.servicePassword = "servicepw";
        return options;
    }

    static inline std::string root;
    static inline Server secure;
    static inline Server plain;
    static inline bool ready = false;
};

TEST_F(DirectorySignIn, TheRightPasswordGivesTheTokenAndGroupMask)
{
    DirectoryToken token;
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
    EXPECT_EQ(GroupsPermissionMask(token.groups, table), 0x804u);
    const std::vector<std::pair<std::string, uint32_t>> otherCase = {{"CN=Techs,OU=Groups,DC=example,DC=test", 4}};
    EXPECT_EQ(GroupsPermissionMask(token.groups, otherCase), 0u);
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
    ASSERT_EQ(token.groups.size(), 2u);
    // The server hands the DN back in its own form, the "=" escaped.
    EXPECT_NE(std::find(token.groups.begin(), token.groups.end(), "cn=*)(cn\\3D*,ou=Groups,dc=example,dc=test"),
              token.groups.end());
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
    const Case cases[] = {
        {"techs", {"jdoe", "rroe"}},  // any letter case; the nested Admins group is skipped
        {"Admins", {"jdoe"}},
        {"Nobody", {}},
        {"*", {}},  // a wildcard is only a name
    };
    for (const Case& c : cases) {
        std::vector<std::string> members = {"stale"};
        std::string message;
        EXPECT_EQ(ListDirectoryGroupMembers("example.test", c.group, Options(secure), members, &message),
                  DirectoryResult::Accepted)
            << c.group << ": " << message;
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
    EXPECT_EQ(DirectoryLogonUser("jdoe", "example.test", "jdoe-pw", Options(plain), nullptr, &message),
              DirectoryResult::NoTls);
    EXPECT_EQ(message, "The directory server offers no TLS.");
    DirectoryOptions gone = Options(plain);
    gone.uri = "ldap://127.0.0.1:" + std::to_string(FreePort());
    EXPECT_EQ(DirectoryLogonUser("jdoe", "example.test", "jdoe-pw", gone, nullptr, &message),
              DirectoryResult::Unreachable);
    DirectoryOptions badService = Options(secure);
    badService.servicePassword = "nope";
    EXPECT_EQ(DirectoryLogonUser("jdoe", "example.test", "jdoe-pw", badService, nullptr, &message),
              DirectoryResult::Unreachable);
}

}  // namespace
}  // namespace qm::platform::directory
