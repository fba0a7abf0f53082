#include "platform/credential_user_name.h"

#include <cstring>

#include "platform/win_error.h"

namespace qm::platform {
namespace {

template <typename Char>
bool Split(std::basic_string_view<Char> name, std::basic_string<Char>& user, std::basic_string<Char>& domain)
{
    // Cleared first so that every refusal returns both empty; name must therefore not view either
    // string.
    user.clear();
    domain.clear();
    if (name.empty())
        return false;
    const auto slash = name.find(Char('\\'));
    if (slash != std::basic_string_view<Char>::npos) {
        const auto account = name.substr(slash + 1);
        // A second separator or a mixed form leaves it unclear which part
        // is the domain; refuse rather than sign in as someone else.
        if (slash == 0 || account.empty() || account.find(Char('\\')) != account.npos ||
            account.find(Char('@')) != account.npos)
            return false;
        domain.assign(name.substr(0, slash));
        user.assign(account);
        return true;
    }
    // The last @ separates, so a@b@c gives user a@b and domain c.
    const auto at = name.rfind(Char('@'));
    if (at != std::basic_string_view<Char>::npos) {
        if (at == 0 || at + 1 == name.size())
            return false;
        user.assign(name.substr(0, at));
        domain.assign(name.substr(at + 1));
        return true;
    }
    // Without a separator the whole name is the user and the domain stays empty, which still
    // counts as success.
    user.assign(name);
    return true;
}

template <typename Char>
size_t Length(const Char* text)
{
    size_t n = 0;
    while (text[n] != Char(0))
        ++n;
    return n;
}

template <typename Char>
DWORD ParseInto(const Char* userName, Char* user, ULONG userMax, Char* domain, ULONG domainMax)
{
    if (userName == nullptr || user == nullptr || domain == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::basic_string<Char> u, d;
    if (!Split(std::basic_string_view<Char>(userName, Length(userName)), u, d))
        return ERROR_INVALID_ACCOUNT_NAME;
    // The limits count characters including the terminator: a four-letter user needs 5, and an
    // empty domain still needs 1. Both are tested before either copy, so a refusal leaves the
    // caller's buffers untouched.
    if (u.size() + 1 > userMax || d.size() + 1 > domainMax)
        return ERROR_INSUFFICIENT_BUFFER;
    // memcpy counts bytes, hence the factor for wide characters; the extra one carries the
    // terminator.
    std::memcpy(user, u.c_str(), (u.size() + 1) * sizeof(Char));
    std::memcpy(domain, d.c_str(), (d.size() + 1) * sizeof(Char));
    // The copies may hold a name typed into a prompt: leave none behind.
    explicit_bzero(u.data(), u.size() * sizeof(Char));
    explicit_bzero(d.data(), d.size() * sizeof(Char));
    return NO_ERROR;
}

}  // namespace

bool ParseCredentialUserName(std::string_view name, std::string& user, std::string& domain)
{
    return Split(name, user, domain);
}

bool ParseCredentialUserName(std::u16string_view name, std::u16string& user, std::u16string& domain)
{
    return Split(name, user, domain);
}

}  // namespace qm::platform

DWORD CredUIParseUserNameA(const char* userName, char* user, ULONG userMaxChars, char* domain, ULONG domainMaxChars)
{
    return qm::platform::ParseInto(userName, user, userMaxChars, domain, domainMaxChars);
}

DWORD CredUIParseUserNameW(const WCHAR* userName, WCHAR* user, ULONG userMaxChars, WCHAR* domain,
                           ULONG domainMaxChars)
{
    return qm::platform::ParseInto(userName, user, userMaxChars, domain, domainMaxChars);
}
