/*
 * Looks up accounts and group members in an LDAP directory and checks passwords by binding. Each
 * call that asks the directory opens its own connection through Connect, which sets the limits,
 * secures the link and binds as the service account, in that order; only then can it search.
 * DirectoryLogonUser ends with a second bind on the same connection, which replaces the service
 * identity, so service searches have to come before it. Tokens are written only on success, and
 * failures go through Fail, which pairs a result with its text.
 */
#include "platform/directory_sign_in.h"

#include <ldap.h>
#include <sasl/sasl.h>
#include <sys/time.h>

#include <memory>

#include "platform/directory_names.h"

namespace qm::platform::directory {

namespace {

// Used for connecting, for waiting on replies and as the limit sent to the server.
constexpr int kTimeoutSeconds = 10;

// Unbinding closes the connection and frees the handle, so it is also the right call for a handle
// that was never bound.
struct LdapCloser {
    void operator()(LDAP* ld) const { ldap_unbind_ext_s(ld, nullptr, nullptr); }
};
using LdapHandle = std::unique_ptr<LDAP, LdapCloser>;

struct MessageFreer {
    void operator()(LDAPMessage* m) const { ldap_msgfree(m); }
};

// The password travels with its length, so it is not cut at a NUL byte. The cast is needed because
// berval holds a non-const pointer; the bind only reads it. The return value is an LDAP result
// code.
int SimpleBind(LDAP* ld, const std::string& dn, const std::string& password)
{
    berval credentials;
    credentials.bv_val = const_cast<char*>(password.data());
    credentials.bv_len = password.size();
    return ldap_sasl_bind_s(ld, dn.c_str(), LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr, nullptr);
}

// SASL asks nothing of the program for GSSAPI: the ticket is in the
// process's credentials cache. Any prompt answers empty.
int SaslInteract(LDAP*, unsigned, void*, void* prompts)
{
    // The list ends at an entry with the id SASL_CB_LIST_END, not at a count. Results point to the
    // prompt's own default or to a literal, so nothing has to be freed.
    for (auto* prompt = static_cast<sasl_interact_t*>(prompts); prompt && prompt->id != SASL_CB_LIST_END; ++prompt) {
        prompt->result = prompt->defresult ? prompt->defresult : "";
        prompt->len = static_cast<unsigned>(std::char_traits<char>::length(static_cast<const char*>(prompt->result)));
    }
    return LDAP_SUCCESS;
}

// No DN is passed, because the identity comes from the Kerberos ticket. The quiet flag keeps the
// library from prompting.
int GssapiBind(LDAP* ld)
{
    return ldap_sasl_interactive_bind_s(ld, nullptr, "GSSAPI", nullptr, nullptr, LDAP_SASL_QUIET, SaslInteract,
                                        nullptr);
}

// Returns its first argument, so a caller can set the text and leave in one statement. The message
// pointer may be null.
DirectoryResult Fail(DirectoryResult result, const char* text, std::string* message)
{
    if (message)
        *message = text;
    return result;
}

// Opens the connection, makes it TLS and binds as the service account.
DirectoryResult Connect(const DirectoryOptions& options, LdapHandle& ld, std::string* message)
{
    LDAP* raw = nullptr;
    // This only parses the address and reads the configuration; no server is contacted yet, so a
    // failure here concerns the settings.
    if (ldap_initialize(&raw, options.uri.empty() ? nullptr : options.uri.c_str()) != LDAP_SUCCESS || !raw)
        return Fail(DirectoryResult::Unreachable, "The directory server is not configured.", message);
    // From here on the caller's handle owns the connection, so the early returns below leave
    // nothing open.
    ld.reset(raw);
    // StartTLS is an LDAPv3 extended operation, so the version has to be set before it.
    const int version = LDAP_VERSION3;
    ldap_set_option(ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap_set_option(ld.get(), LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    timeval timeout{kTimeoutSeconds, 0};
    // Three separate limits: the first covers connecting, the second how long synchronous calls
    // wait for a reply, and the third is the search limit the server is asked to keep.
    ldap_set_option(ld.get(), LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    ldap_set_option(ld.get(), LDAP_OPT_TIMEOUT, &timeout);
    const int timeLimit = kTimeoutSeconds;
    ldap_set_option(ld.get(), LDAP_OPT_TIMELIMIT, &timeLimit);

    char* uri = nullptr;
    // Read back from the handle, because options.uri may be empty and the address then comes from
    // ldap.conf. The string is allocated by the library and freed after the test.
    ldap_get_option(ld.get(), LDAP_OPT_URI, &uri);
    const bool ldaps = uri && std::string(uri).rfind("ldaps://", 0) == 0;
    ldap_memfree(uri);
    if (!ldaps) {
        // This has to come before the bind, which may send the service password. Failures to
        // connect are kept apart from a server that answers but declines TLS.
        const int tls = ldap_start_tls_s(ld.get(), nullptr, nullptr);
        if (tls == LDAP_SERVER_DOWN || tls == LDAP_CONNECT_ERROR || tls == LDAP_TIMEOUT)
            return Fail(DirectoryResult::Unreachable, "The directory server did not answer.", message);
        if (tls != LDAP_SUCCESS)
            return Fail(DirectoryResult::NoTls, "The directory server offers no TLS.", message);
    }

    // For ldaps the bind is the first traffic, so a server that does not answer also ends in the
    // Unreachable result below.
    const int service = options.serviceDn.empty() ? GssapiBind(ld.get())
                                                  : SimpleBind(ld.get(), options.serviceDn, options.servicePassword);
    if (service != LDAP_SUCCESS)
        return Fail(DirectoryResult::Unreachable, "The directory refused the service account.", message);
    return DirectoryResult::Accepted;
}

// A base in ldap.conf wins over the domain. Without one, "example.test" gives
// "DC=example,DC=test". The library's string is copied before it is freed.
std::string SearchBase(LDAP* ld, const std::string& domain)
{
    std::string base;
    char* defaultBase = nullptr;
    if (ldap_get_option(ld, LDAP_OPT_DEFBASE, &defaultBase) == LDAP_OPT_SUCCESS && defaultBase)
        base = defaultBase;
    ldap_memfree(defaultBase);
    return base.empty() ? DomainToBaseDn(domain) : base;
}

}  // namespace

namespace {

// The one entry of the account, with its DN and memberOf values, on a
// connection bound as the service.
DirectoryResult FindAccount(LDAP* ld, const std::string& account, const std::string& domain,
                            DirectoryToken& result, std::string* message)
{
    timeval timeout{kTimeoutSeconds, 0};
    const std::string base = SearchBase(ld, domain);
    // Escaping keeps wildcards in a typed name from matching other accounts: "a*" searches for
    // "a\2a", a literal star.
    const std::string filter = "(sAMAccountName=" + EscapeFilterValue(account) + ")";
    char memberOf[] = "memberOf";
    char* attributes[] = {memberOf, nullptr};
    LDAPMessage* found = nullptr;
    // A limit of two entries is enough to tell one match from several. With three matches the
    // server may stop with LDAP_SIZELIMIT_EXCEEDED after two, so that code is let through and the
    // count of 2 is what refuses the account.
    const int search = ldap_search_ext_s(ld, base.c_str(), LDAP_SCOPE_SUBTREE, filter.c_str(), attributes, 0,
                                         nullptr, nullptr, &timeout, 2, &found);
    // Taken over before the result is checked, since a failed search can also hand back a message
    // to free.
    std::unique_ptr<LDAPMessage, MessageFreer> results(found);
    if ((search != LDAP_SUCCESS && search != LDAP_SIZELIMIT_EXCEEDED) || ldap_count_entries(ld, found) != 1)
        return Fail(DirectoryResult::LogonFailed, "Logon failed.", message);

    LDAPMessage* entry = ldap_first_entry(ld, found);
    char* dn = ldap_get_dn(ld, entry);
    result.account = account;
    result.domain = domain;
    // A missing DN becomes an empty string here and is refused further down, after the library's
    // memory has been released.
    result.dn = dn ? dn : "";
    ldap_memfree(dn);
    result.groups.clear();
    // An entry without memberOf gives a null list, which leaves the groups empty and is no
    // failure.
    if (berval** values = ldap_get_values_len(ld, entry, memberOf)) {
        for (berval** v = values; *v; ++v)
            result.groups.emplace_back((*v)->bv_val, (*v)->bv_len);
        ldap_value_free_len(values);
    }
    if (result.dn.empty())
        return Fail(DirectoryResult::LogonFailed, "Logon failed.", message);
    return DirectoryResult::Accepted;
}

}  // namespace

// Initialising with no address loads the configuration without opening a connection, so this works
// with the server down. Any failure gives an empty string.
std::string DirectoryDefaultDomain()
{
    LDAP* raw = nullptr;
    if (ldap_initialize(&raw, nullptr) != LDAP_SUCCESS || !raw)
        return std::string();
    LdapHandle ld(raw);
    char* defaultBase = nullptr;
    std::string base;
    if (ldap_get_option(ld.get(), LDAP_OPT_DEFBASE, &defaultBase) == LDAP_OPT_SUCCESS && defaultBase)
        base = defaultBase;
    ldap_memfree(defaultBase);
    return BaseDnToDomain(base);
}

DirectoryResult DirectoryFindAccount(const std::string& account, const std::string& domain,
                                     const DirectoryOptions& options, DirectoryToken* token, std::string* message)
{
    // Refused before a connection is opened.
    if (account.empty())
        return Fail(DirectoryResult::LogonFailed, "Logon failed.", message);
    LdapHandle ld;
    if (const DirectoryResult connected = Connect(options, ld, message); connected != DirectoryResult::Accepted)
        return connected;
    // Filled in locally, so the caller's token stays untouched when the search fails.
    DirectoryToken result;
    if (const DirectoryResult found = FindAccount(ld.get(), account, domain, result, message);
        found != DirectoryResult::Accepted)
        return found;
    if (token)
        *token = std::move(result);
    if (message)
        message->clear();
    return DirectoryResult::Accepted;
}

DirectoryResult DirectoryLogonUser(const std::string& account, const std::string& domain, const std::string& password,
                                   const DirectoryOptions& options, DirectoryToken* token, std::string* message)
{
    // An empty password would make an unauthenticated bind, which servers accept.
    if (account.empty() || password.empty())
        return Fail(DirectoryResult::LogonFailed, "Logon failed.", message);

    LdapHandle ld;
    if (const DirectoryResult connected = Connect(options, ld, message); connected != DirectoryResult::Accepted)
        return connected;
    DirectoryToken result;
    // The lookup runs as the service account and supplies the DN, so the user types only the
    // account name.
    if (const DirectoryResult found = FindAccount(ld.get(), account, domain, result, message);
        found != DirectoryResult::Accepted)
        return found;
    // This bind is the password check. Any failure, including a connection lost at this point,
    // gives the same text as an unknown account, so the answer does not tell which part was wrong.
    if (SimpleBind(ld.get(), result.dn, password) != LDAP_SUCCESS)
        return Fail(DirectoryResult::LogonFailed, "Logon failed.", message);
    // Reached only after the password was accepted. The token pointer may be null when the caller
    // needs just the yes or no.
    if (token)
        *token = std::move(result);
    if (message)
        message->clear();
    return DirectoryResult::Accepted;
}

DirectoryResult ListDirectoryGroupMembers(const std::string& domain, const std::string& group,
                                          const DirectoryOptions& options, std::vector<std::string>& members,
                                          std::string* message)
{
    // Cleared first, so no names from an earlier call remain after a failure.
    members.clear();
    LdapHandle ld;
    if (const DirectoryResult connected = Connect(options, ld, message); connected != DirectoryResult::Accepted)
        return connected;
    timeval timeout{kTimeoutSeconds, 0};
    // Accepts both group classes, and escapes the name so that it cannot widen the filter.
    const std::string filter =
        "(&(|(objectClass=group)(objectClass=groupOfNames))(cn=" + EscapeFilterValue(group) + "))";
    char member[] = "member";
    char* groupAttributes[] = {member, nullptr};
    LDAPMessage* found = nullptr;
    // One entry is requested. If several groups share the name, the server may report the size
    // limit along with the first one, so that code counts as success here. The base is a temporary
    // string that lives until the call returns.
    const int search = ldap_search_ext_s(ld.get(), SearchBase(ld.get(), domain).c_str(), LDAP_SCOPE_SUBTREE,
                                         filter.c_str(), groupAttributes, 0, nullptr, nullptr, &timeout, 1, &found);
    std::unique_ptr<LDAPMessage, MessageFreer> results(found);
    if (search != LDAP_SUCCESS && search != LDAP_SIZELIMIT_EXCEEDED)
        return Fail(DirectoryResult::Unreachable, "Unable to obtain list of groups from the directory", message);
    LDAPMessage* entry = ldap_first_entry(ld.get(), found);
    if (entry == nullptr)
        return DirectoryResult::Accepted;  // no such group: no members
    // The DNs are copied out so that the value list can be freed before the searches for each
    // member begin.
    std::vector<std::string> dns;
    if (berval** values = ldap_get_values_len(ld.get(), entry, member)) {
        for (berval** v = values; *v; ++v)
            dns.emplace_back((*v)->bv_val, (*v)->bv_len);
        ldap_value_free_len(values);
    }
    // Only user objects count: a nested group has no account name.
    char account[] = "sAMAccountName";
    char* memberAttributes[] = {account, nullptr};
    // Each member costs one more request, reading just the entry at that DN. The filter passes
    // only entries that have an account name. Entries that fail it or cannot be read are skipped
    // without an error, so the result can be shorter than the group's member list.
    for (const std::string& dn : dns) {
        LDAPMessage* one = nullptr;
        const int read = ldap_search_ext_s(ld.get(), dn.c_str(), LDAP_SCOPE_BASE, "(sAMAccountName=*)",
                                           memberAttributes, 0, nullptr, nullptr, &timeout, 1, &one);
        // Frees the reply at the end of each round, also when the loop continues early.
        std::unique_ptr<LDAPMessage, MessageFreer> held(one);
        LDAPMessage* user = read == LDAP_SUCCESS ? ldap_first_entry(ld.get(), one) : nullptr;
        if (user == nullptr)
            continue;
        if (berval** values = ldap_get_values_len(ld.get(), user, account)) {
            // Only the first value is used, so a member adds at most one name.
            if (values[0])
                members.emplace_back(values[0]->bv_val, values[0]->bv_len);
            ldap_value_free_len(values);
        }
    }
    if (message)
        message->clear();
    return DirectoryResult::Accepted;
}

}  // namespace qm::platform::directory
