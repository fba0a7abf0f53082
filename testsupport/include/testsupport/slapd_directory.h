// A throw-away directory for sign-in tests: two slapd servers on 127.0.0.1
// at ports found at run time, one with TLS from a CA made for the run and
// one without, under dc=example,dc=test with a schema that has
// sAMAccountName, the memberof overlay, a service account
// (cn=Service,dc=example,dc=test / "servicepw") and the accounts the test
// names. libldap reads ldap.conf once per process, at its first use, so
// Prepare writes it (BASE, URI of the TLS server, the CA) and points
// LDAPCONF at it; a test executable whose other tests may touch libldap
// first calls Prepare from a static initialiser.
//
// StartKerberos adds a throw-away MIT realm (QM.TEST, krb5kdc on 127.0.0.1
// at a run-time port; KRB5_CONFIG and KRB5CCNAME point into the folder)
// whose principal "svc" maps to the service account, with a ticket for it,
// and a third slapd (TLS) that takes SASL GSSAPI binds as ldap/127.0.0.1.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace qm::test {

struct SlapdAccount {
    std::string uid;      // the entry is uid=<uid>,ou=People,dc=example,dc=test
    std::string account;  // its sAMAccountName
    std::string password;
};

class SlapdDirectory {
public:
    static constexpr const char* kSlapd = "/usr/sbin/slapd";
    static constexpr const char* kServiceDn = "cn=Service,dc=example,dc=test";
    static constexpr const char* kServicePassword = "servicepw";

    static bool Available()
    {
        return std::filesystem::exists(kSlapd) && std::system("ldapadd -VV >/dev/null 2>&1") == 0 &&
               std::system("openssl version >/dev/null 2>&1") == 0;
    }

    static int FreePort()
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

    static bool Listening(int port)
    {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        return ok;
    }

    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    // The folder, the ports and ldap.conf; LDAPCONF names it from now on.
    void Prepare()
    {
        if (!root.empty())
            return;
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-slapd-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        root = pattern;
        securePort = FreePort();
        plainPort = FreePort();
        // No reverse lookup of the server's name: its Kerberos principal is
        // ldap/127.0.0.1, as the URI names it.
        Write(root + "/ldap.conf", "BASE dc=example,dc=test\nURI " + SecureUri() + "\nTLS_CACERT " + root +
                                       "/ca.pem\nTLS_REQCERT demand\nSASL_NOCANON on\n");
        setenv("LDAPCONF", (root + "/ldap.conf").c_str(), 1);
    }

    // Makes the CA, loads the accounts, starts both servers and adds the
    // groups (LDIF) online, so that the overlay fills memberOf.
    bool Start(const std::vector<SlapdAccount>& accounts, const std::string& groupsLdif)
    {
        Prepare();
        if (root.empty())
            return false;
        const std::string openssl =
            "cd " + root +
            " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=QM-Test-CA"
            " && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1"
            " && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf"
            " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2"
            " -extfile ext.cnf";
        if (std::system((openssl + " >/dev/null 2>&1").c_str()))
            return false;
        Write(root + "/qm.schema",
              "attributetype ( 1.3.6.1.4.1.99999.1.1 NAME 'sAMAccountName' EQUALITY caseIgnoreMatch "
              "SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )\n"
              "objectclass ( 1.3.6.1.4.1.99999.2.1 NAME 'qmAccount' SUP top AUXILIARY MAY ( sAMAccountName ) )\n");
        std::string data =
            "dn: dc=example,dc=test\nobjectClass: dcObject\nobjectClass: organization\no: Example\ndc: example\n\n"
            "dn: ou=People,dc=example,dc=test\nobjectClass: organizationalUnit\nou: People\n\n"
            "dn: ou=Groups,dc=example,dc=test\nobjectClass: organizationalUnit\nou: Groups\n\n"
            "dn: cn=Service,dc=example,dc=test\nobjectClass: inetOrgPerson\ncn: Service\nsn: Service\n"
            "userPassword: servicepw\n\n";
        for (const SlapdAccount& a : accounts)
            data += "dn: uid=" + a.uid + ",ou=People,dc=example,dc=test\nobjectClass: inetOrgPerson\n"
                    "objectClass: qmAccount\nuid: " + a.uid + "\ncn: " + a.uid + "\nsn: " + a.uid +
                    "\nsAMAccountName: " + a.account + "\nuserPassword: " + a.password + "\n\n";
        Write(root + "/data.ldif", data);
        if (!secure.Start(root, "tls", true, securePort) || !plain.Start(root, "plain", false, plainPort))
            return false;
        Write(root + "/groups.ldif", groupsLdif);
        return std::system(("LDAPCONF=" + root + "/ldap.conf ldapadd -ZZ -x -H " + SecureUri() +
                            " -D cn=admin,dc=example,dc=test -w secret -f " + root + "/groups.ldif >/dev/null 2>&1")
                               .c_str()) == 0;
    }

    static bool KerberosAvailable()
    {
        for (const char* tool : {"/usr/sbin/krb5kdc", "/usr/sbin/kdb5_util", "/usr/sbin/kadmin.local", "/usr/bin/kinit"})
            if (!std::filesystem::exists(tool))
                return false;
        return std::filesystem::exists("/usr/lib/x86_64-linux-gnu/sasl2/libgssapiv2.so");
    }

    // After Start: the realm, the service's ticket and the GSSAPI server.
    bool StartKerberos()
    {
        const std::string krb = root + "/krb";
        std::filesystem::create_directories(krb);
        kdcPort = FreePort();
        const std::string kdc = "127.0.0.1:" + std::to_string(kdcPort);
        Write(krb + "/krb5.conf", "[libdefaults]\n default_realm = QM.TEST\n dns_lookup_kdc = false\n"
                                  " dns_lookup_realm = false\n rdns = false\n dns_canonicalize_hostname = false\n"
                                  "[realms]\n QM.TEST = {\n  kdc = " + kdc + "\n }\n");
        Write(krb + "/kdc.conf", "[kdcdefaults]\n kdc_listen = " + kdc + "\n kdc_tcp_listen = " + kdc +
                                     "\n[realms]\n QM.TEST = {\n  database_name = " + krb +
                                     "/principal\n  key_stash_file = " + krb + "/stash\n  kdc_listen = " + kdc +
                                     "\n  kdc_tcp_listen = " + kdc + "\n }\n[logging]\n kdc = FILE:" + krb +
                                     "/kdc.log\n");
        setenv("KRB5_CONFIG", (krb + "/krb5.conf").c_str(), 1);
        setenv("KRB5CCNAME", ("FILE:" + krb + "/cc").c_str(), 1);
        const std::string env = "KRB5_CONFIG=" + krb + "/krb5.conf KRB5_KDC_PROFILE=" + krb + "/kdc.conf ";
        const std::string admin = env + "/usr/sbin/kadmin.local -r QM.TEST -q ";
        const std::string quiet = " >/dev/null 2>&1";
        if (std::system((env + "/usr/sbin/kdb5_util create -s -r QM.TEST -P master-pw" + quiet).c_str()) ||
            std::system((admin + "'addprinc -pw " + kKerberosServicePassword + " svc'" + quiet).c_str()) ||
            std::system((admin + "'addprinc -randkey ldap/127.0.0.1'" + quiet).c_str()) ||
            std::system((admin + "'ktadd -k " + krb + "/ldap.keytab ldap/127.0.0.1'" + quiet).c_str()) ||
            std::system((env + "/usr/sbin/krb5kdc -P " + krb + "/kdc.pid" + quiet).c_str()))
            return false;
        bool ticket = false;
        for (int i = 0; i < 50 && !ticket; ++i) {
            ticket = std::system(("printf '%s\\n' " + std::string(kKerberosServicePassword) + " | " + env +
                                  "KRB5CCNAME=FILE:" + krb + "/cc /usr/bin/kinit svc" + quiet)
                                     .c_str()) == 0;
            if (!ticket)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!ticket)
            return false;
        kerberosPort = FreePort();
        return kerberos.Start(root, "gssapi", true, kerberosPort,
                              "sasl-host 127.0.0.1\nsasl-realm QM.TEST\nauthz-regexp "
                              "\"uid=svc,cn=qm.test,cn=gssapi,cn=auth\" \"" + std::string(kServiceDn) + "\"\n",
                              "KRB5_CONFIG=" + krb + "/krb5.conf KRB5_KTNAME=" + krb + "/ldap.keytab ");
    }

    // A process that only prepared ldap.conf (a test executable does so at
    // start, for libldap's sake) leaves no folder behind either.
    ~SlapdDirectory() { Stop(); }

    void Stop()
    {
        const bool serversStarted = !secure.folder.empty() || !plain.folder.empty() || !kerberos.folder.empty();
        secure.Stop();
        plain.Stop();
        kerberos.Stop();
        if (kdcPort) {
            std::ifstream in(root + "/krb/kdc.pid");
            pid_t pid = 0;
            if (in >> pid && pid > 0)
                kill(pid, SIGTERM);
            kdcPort = 0;
        }
        if (!root.empty()) {
            // The servers write into the folder until they have gone.
            if (serversStarted)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
            root.clear();
        }
    }

    std::string SecureUri() const { return "ldap://127.0.0.1:" + std::to_string(securePort); }
    std::string PlainUri() const { return "ldap://127.0.0.1:" + std::to_string(plainPort); }
    std::string KerberosUri() const { return "ldap://127.0.0.1:" + std::to_string(kerberosPort); }

    static constexpr const char* kKerberosServicePassword = "svc-krb-pw";

    std::string root;
    int securePort = 0;
    int plainPort = 0;
    int kerberosPort = 0;
    int kdcPort = 0;

private:
    struct Server {
        std::string folder;
        bool Start(const std::string& root, const std::string& name, bool tls, int port,
                   const std::string& extra = std::string(), const std::string& environment = std::string())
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
            conf += extra;
            conf += "database mdb\nsuffix \"dc=example,dc=test\"\nrootdn \"cn=admin,dc=example,dc=test\"\n"
                    "rootpw secret\ndirectory " + folder + "/db\noverlay memberof\n";
            Write(folder + "/slapd.conf", conf);
            if (std::system(("slapadd -q -f " + folder + "/slapd.conf -l " + root + "/data.ldif >/dev/null 2>&1")
                                .c_str()))
                return false;
            const std::string uri = "ldap://127.0.0.1:" + std::to_string(port) + "/";
            if (std::system((environment + kSlapd + " -f " + folder + "/slapd.conf -h " + uri + " >/dev/null 2>&1")
                                .c_str()))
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
            folder.clear();
        }
    };
    Server secure;
    Server plain;
    Server kerberos;
};

}  // namespace qm::test
