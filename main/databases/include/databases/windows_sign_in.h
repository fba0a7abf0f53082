// Who the signed-in operator is in the directory, and signing someone in
// with the credential prompt: the program's services for its "Windows"
// identities over platform/directory. The current user is this process's
// account (OSPGetUserName) in the domain of ldap.conf's search base; its
// entry is found through the directory service bind: the service account
// of the installation secret "DirectoryService.key" (the account's DN on
// the first line, its password after it), else SASL GSSAPI with the
// process's Kerberos credentials. Failures leave a message in OSPLastError
// and show nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/afx.h"
#include "platform/directory_sign_in.h"

class CWnd;

// An access token: who signed in, with the groups the directory gave. The
// caller owns it; it means nothing outside this process.
using KRMUserToken = std::unique_ptr<qm::platform::directory::DirectoryToken>;

constexpr const char* kKRMDirectoryServiceSecret = "DirectoryService.key";

// The service bind and server: the installed service account, else GSSAPI
// (no secret installed). FALSE with OSPLastError for a secret that exists
// but cannot be used (open to others, empty DN), which is not silently
// replaced by another way in.
BOOL GetDirectoryOptions(qm::platform::directory::DirectoryOptions& options);
// The domain of the current user: ldap.conf's search base as a DNS name.
CString GetDirectoryDomain();

// The current user's account, DN and domain. TRUE when the account name is
// known; the DN is empty (and OSPLastError "Unable to determine
// distinguished user name.") when the directory holds no entry for it.
BOOL GetCurrentUserAccount(CString& user, CString& distinguishedName, CString& domain);
// The account name of the token; empty for none.
CString GetTokenUserName(const qm::platform::directory::DirectoryToken* token);

// The current user re-enters the password (the name fixed); TRUE when the
// directory accepts it ("User validated.").
BOOL ValidateCurrentWindowsUser(CWnd* parent);
// Someone signs in at the credential prompt (the current name pre-filled
// unless noPrefill); the token, or null with cancelled set when the user
// cancelled.
KRMUserToken LogonWindowsUser(CWnd* parent, BOOL* cancelled, BOOL noPrefill);

// "LDAP://" + DN of each group the user is a direct member of, in the
// directory's order; TRUE when there is at least one.
BOOL GetCurrentUserGroups(std::vector<std::string>& groups);
BOOL GetTokenUserGroups(const qm::platform::directory::DirectoryToken* token, std::vector<std::string>& groups);

// The account names of the user members of the domain's group named so
// (any letter case); TRUE also when there is no such group.
BOOL ListActiveDirectoryGroupMembers(const char* domain, const char* group, std::vector<CString>& members);
