/*
 * Signs people in against the directory and looks up accounts, groups and group members there.
 * Both interactive sign-ins build a prompt request and hand it to one helper, which loads the
 * directory options, prompts, splits the typed name and asks the directory to accept it. The token
 * it returns then feeds the token queries. Lookups without a prompt start from the process's own
 * user name or from names passed in. Logons and lookups load the options first, because these
 * carry the service account. Outcomes come back as return values, with message text left in the
 * shared last error.
 */
#include "databases/windows_sign_in.h"

#include <openssl/crypto.h>

#include <filesystem>

#include "platform/credential_user_name.h"
#include "platform/ui/credential_prompt.h"
#include "platform/ui/wnd.h"
#include "platform/win_error.h"
#include "utility/folders_names.h"
#include "utility/installation_secrets.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace directory = qm::platform::directory;

namespace {

constexpr DWORD kMaximumServiceSecret = 4096;

void Wipe(std::string& text)
{
    // Calling clear() alone would leave the characters in the buffer, and a plain memset before it
    // could be optimized away; OPENSSL_cleanse is built to survive that.
    if (!text.empty())
        OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

void SetDirectoryError(directory::DirectoryResult result, const std::string& message)
{
    // A refused logon gets the same fixed text whatever detail came with it, as does a result
    // without a message. Other messages pass through "%s", so a percent sign in them is not read
    // as a format directive.
    if (result == directory::DirectoryResult::LogonFailed || message.empty())
        OSPSetLastErrorFormatted("Logon failed.");
    else
        OSPSetLastErrorFormatted("%s", OSPTranslate(message.c_str()).GetString());
}

std::vector<std::string> Paths(const std::vector<std::string>& dns)
{
    std::vector<std::string> paths;
    paths.reserve(dns.size());
    for (const std::string& dn : dns)
        paths.push_back("LDAP://" + dn);
    return paths;
}

// Prompts, parses and signs the typed account in; the token, or null with
// OSPLastError set.
KRMUserToken SignInAtPrompt(CWnd* parent, const qm::platform::ui::CredentialPromptRequest& request, BOOL* cancelled)
{
    // Loaded before the prompt, so an unusable service account ends the sign-in before the user
    // has typed a password.
    directory::DirectoryOptions options;
    if (!GetDirectoryOptions(options))
        return nullptr;
    qm::platform::ui::CredentialPromptResult typed;
    const DWORD prompted =
        qm::platform::ui::PromptForCredentials(parent ? parent->GetSafeHwnd() : nullptr, request, typed);
    if (prompted == ERROR_CANCELLED) {
        // Cancelling and failing both return null; this flag tells them apart. It is only ever set
        // to TRUE here, so a caller has to start it at FALSE.
        if (cancelled)
            *cancelled = TRUE;
        OSPSetLastErrorFormatted("User cancelled the login.");
        return nullptr;
    }
    if (prompted != NO_ERROR) {
        OSPSetLastErrorFormatted("Unable to obtain credentials.");
        return nullptr;
    }
    std::string account;
    std::string domain;
    if (!qm::platform::ParseCredentialUserName(typed.userName, account, domain)) {
        typed.Wipe();
        OSPSetLastErrorFormatted("Unable to parse credentials.");
        return nullptr;
    }
    // A name typed without a domain is tried in the request's target, which both callers set to
    // the default directory domain.
    if (domain.empty())
        domain = request.targetName;
    auto token = std::make_unique<directory::DirectoryToken>();
    std::string message;
    const directory::DirectoryResult result =
        directory::DirectoryLogonUser(account, domain, typed.password, options, token.get(), &message);
    // Wiped before the result is looked at, so the accepted and the refused path both leave with
    // the credentials cleared.
    typed.Wipe();
    Wipe(account);
    Wipe(domain);
    Wipe(options.servicePassword);
    if (result != directory::DirectoryResult::Accepted) {
        SetDirectoryError(result, message);
        return nullptr;
    }
    // Success also writes the last error, so callers must test the token and not whether a message
    // is present.
    OSPSetLastErrorFormatted("User validated.");
    return token;
}

}  // namespace

// Fills the options from the installation secret. TRUE with an empty serviceDn means no service
// account is set up; FALSE means one is present but unreadable or incomplete, and the last error
// says so.
BOOL GetDirectoryOptions(directory::DirectoryOptions& options)
{
    options = directory::DirectoryOptions();
    std::error_code ignored;
    if (!std::filesystem::exists(OSPGetInstallationSecretPath(kKRMDirectoryServiceSecret).GetString(), ignored))
        return TRUE;  // no service account: the process's Kerberos credentials
    COSPSecretBytes secret;
    if (!OSPReadInstallationSecret(kKRMDirectoryServiceSecret, "directory service account", 3,
                                   kMaximumServiceSecret, secret))
        return FALSE;
    std::string text(secret.bytes.begin(), secret.bytes.end());
    // The first line is the account and the rest the password. "CN=svc,DC=x\r\npw\r\n" splits at
    // index 12; the account loses its '\r' and the password its trailing line ends, giving
    // "CN=svc,DC=x" and "pw". Text with no newline, or starting with one, leaves both empty.
    const size_t line = text.find('\n');
    if (line != std::string::npos && line > 0) {
        options.serviceDn = text.substr(0, line);
        if (!options.serviceDn.empty() && options.serviceDn.back() == '\r')
            options.serviceDn.pop_back();
        options.servicePassword = text.substr(line + 1);
        while (!options.servicePassword.empty() &&
               (options.servicePassword.back() == '\n' || options.servicePassword.back() == '\r'))
            options.servicePassword.pop_back();
    }
    Wipe(text);
    // Half an account is refused instead of falling back to the process's credentials, and neither
    // half is left in the options.
    if (options.serviceDn.empty() || options.servicePassword.empty()) {
        Wipe(options.servicePassword);
        options.serviceDn.clear();
        OSPSetLastErrorFormatted("The directory service account '%s' names no account and password",
                                 OSPGetInstallationSecretPath(kKRMDirectoryServiceSecret).GetString());
        return FALSE;
    }
    return TRUE;
}

CString GetDirectoryDomain()
{
    return CString(directory::DirectoryDefaultDomain().c_str());
}

// Returns FALSE only when the user name is unknown. If the directory lookup fails, the name and
// domain still stand, the distinguished name stays empty and the result is TRUE, so callers must
// check for that empty string.
BOOL GetCurrentUserAccount(CString& user, CString& distinguishedName, CString& domain)
{
    user = OSPGetUserName();
    domain = GetDirectoryDomain();
    distinguishedName.Empty();
    if (user.IsEmpty()) {
        OSPSetLastErrorFormatted("Unable to determine user name.");
        return FALSE;
    }
    directory::DirectoryOptions options;
    directory::DirectoryToken token;
    if (!GetDirectoryOptions(options) ||
        directory::DirectoryFindAccount(user.GetString(), domain.GetString(), options, &token, nullptr) !=
            directory::DirectoryResult::Accepted) {
        Wipe(options.servicePassword);
        OSPSetLastErrorFormatted("Unable to determine distinguished user name.");
        return TRUE;
    }
    Wipe(options.servicePassword);
    distinguishedName = token.dn.c_str();
    return TRUE;
}

// A null token yields an empty name.
CString GetTokenUserName(const directory::DirectoryToken* token)
{
    return token ? CString(token->account.c_str()) : CString();
}

BOOL ValidateCurrentWindowsUser(CWnd* parent)
{
    const CString user = OSPGetUserName();
    if (user.IsEmpty()) {
        OSPSetLastErrorFormatted("Unable to determine user name.");
        return FALSE;
    }
    qm::platform::ui::CredentialPromptRequest request;
    request.targetName = GetDirectoryDomain().GetString();
    request.userName = user.GetString();
    request.flags = CREDUI_FLAGS_KEEP_USERNAME | CREDUI_FLAGS_DO_NOT_PERSIST;
    BOOL cancelled = FALSE;
    KRMUserToken token = SignInAtPrompt(parent, request, &cancelled);
    // Comparing with the requested name also replaces the "User validated." text that the helper
    // has just stored.
    if (token && token->account != request.userName) {
        // The prompt keeps the name; anything else signed in is not this user.
        OSPSetLastErrorFormatted("Logon failed.");
        return FALSE;
    }
    // Overwrites the helper's cancellation text, so here a cancelled prompt reads like one that
    // could not obtain credentials.
    if (cancelled)
        OSPSetLastErrorFormatted("Unable to obtain credentials.");
    return token != nullptr;
}

KRMUserToken LogonWindowsUser(CWnd* parent, BOOL* cancelled, BOOL noPrefill)
{
    // Reset up front, since the helper leaves the flag alone on every outcome but a cancel.
    if (cancelled)
        *cancelled = FALSE;
    qm::platform::ui::CredentialPromptRequest request;
    request.targetName = GetDirectoryDomain().GetString();
    request.flags = CREDUI_FLAGS_VALIDATE_USERNAME | CREDUI_FLAGS_COMPLETE_USERNAME;
    // A kept name would fill the prompt that is to stay empty.
    if (!noPrefill) {
        request.userName = OSPGetUserName().GetString();
        request.flags |= CREDUI_FLAGS_PERSIST;
    }
    return SignInAtPrompt(parent, request, cancelled);
}

// Returns TRUE only with at least one group; a user who is found but belongs to none gives FALSE
// and an empty list.
BOOL GetCurrentUserGroups(std::vector<std::string>& groups)
{
    groups.clear();
    const CString user = OSPGetUserName();
    directory::DirectoryOptions options;
    directory::DirectoryToken token;
    if (user.IsEmpty() || !GetDirectoryOptions(options))
        return FALSE;
    const directory::DirectoryResult found =
        directory::DirectoryFindAccount(user.GetString(), GetDirectoryDomain().GetString(), options, &token, nullptr);
    Wipe(options.servicePassword);
    if (found != directory::DirectoryResult::Accepted)
        return FALSE;
    groups = Paths(token.groups);
    return !groups.empty();
}

// Reads the groups already held in the token, without asking the directory again. As with the
// current user's groups, an empty list counts as FALSE.
BOOL GetTokenUserGroups(const directory::DirectoryToken* token, std::vector<std::string>& groups)
{
    groups.clear();
    if (token == nullptr) {
        OSPSetLastErrorFormatted("Invalid user token handle specified");
        return FALSE;
    }
    groups = Paths(token->groups);
    return !groups.empty();
}

// Replaces the list with the group's member names. Null names are passed on as empty strings, and
// a group without members is still TRUE here, unlike in the group queries above.
BOOL ListActiveDirectoryGroupMembers(const char* domain, const char* group, std::vector<CString>& members)
{
    members.clear();
    directory::DirectoryOptions options;
    if (!GetDirectoryOptions(options))
        return FALSE;
    std::vector<std::string> names;
    std::string message;
    const directory::DirectoryResult result =
        directory::ListDirectoryGroupMembers(domain ? domain : "", group ? group : "", options, names, &message);
    Wipe(options.servicePassword);
    if (result != directory::DirectoryResult::Accepted) {
        OSPSetLastErrorFormatted("%s", OSPTranslate(message.c_str()).GetString());
        return FALSE;
    }
    for (const std::string& name : names)
        members.emplace_back(name.c_str());
    return TRUE;
}
