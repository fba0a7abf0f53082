// Directory sign-in through libldap. The server, the search base and the
// TLS settings come from ldap.conf (LDAPCONF names another file); protocol
// 3, no referrals, 10 s network and search time-outs. Passwords go only over
// TLS: an ldap:// server must accept StartTLS, an ldaps:// one is TLS from
// the start. The account is found by sAMAccountName through a service
// account's simple bind; the sign-in is then a simple bind as that entry's
// DN with the typed password, and the user's groups are its memberOf
// values.
#pragma once

#include <string>
#include <vector>

namespace qm::platform::directory {

// What a successful sign-in hands back: opaque to the callers, which only
// compare its groups.
struct DirectoryToken {
    std::string account;
    std::string domain;
    std::string dn;
    std::vector<std::string> groups;
};

enum class DirectoryResult {
    Accepted,
    LogonFailed,   // no such account, more than one, or a wrong or empty password
    NoTls,         // the server offered no TLS, so no password was sent
    Unreachable,   // no server answered, or the service account was refused
};

struct DirectoryOptions {
    std::string uri;              // empty: ldap.conf's URI
    std::string serviceDn;        // the service account; empty: SASL GSSAPI
    std::string servicePassword;
};

// The DNS domain of ldap.conf's search base: its DC= values joined by ".",
// empty when the base names none.
std::string DirectoryDefaultDomain();

// Signs the account in. domain gives the search base ("DC=" per label)
// when ldap.conf names none. message gets "Logon failed." or the reason.
DirectoryResult DirectoryLogonUser(const std::string& account, const std::string& domain, const std::string& password,
                                   const DirectoryOptions& options, DirectoryToken* token, std::string* message);

// Finds the account through the service bind alone (no password of its
// own): the token of the one entry with that sAMAccountName, its DN and
// groups. LogonFailed when there is none or more than one.
DirectoryResult DirectoryFindAccount(const std::string& account, const std::string& domain,
                                     const DirectoryOptions& options, DirectoryToken* token, std::string* message);

// The account names of the user members of the first group whose cn is
// the name (the directory compares it without regard to case); nested
// groups are skipped, not expanded. Accepted also when there is no such
// group (no members).
DirectoryResult ListDirectoryGroupMembers(const std::string& domain, const std::string& group,
                                          const DirectoryOptions& options, std::vector<std::string>& members,
                                          std::string* message);

}  // namespace qm::platform::directory
