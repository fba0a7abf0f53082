// Splitting a typed sign-in name into account and domain, the way the
// Windows credential prompt's parser does: "DOMAIN\user" and "user@domain"
// (the domain after the last '@'), a bare "user" with an empty domain.
#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"

// The Win32 status of a sign-in name that does not parse.
constexpr DWORD ERROR_INVALID_ACCOUNT_NAME = 1315;

namespace qm::platform {

// True with the two parts; false (both outputs emptied) for an empty name,
// an empty part ("\user", "DOMAIN\", "@domain", "user@"), a second
// backslash, or a name holding both forms ("DOM\user@x").
bool ParseCredentialUserName(std::string_view name, std::string& user, std::string& domain);
bool ParseCredentialUserName(std::u16string_view name, std::u16string& user, std::u16string& domain);

}  // namespace qm::platform

// The Win32 shape over the same rules. Sizes are in characters and include
// the terminator. NO_ERROR; ERROR_INVALID_ACCOUNT_NAME for a name that does
// not parse; ERROR_INSUFFICIENT_BUFFER when a part does not fit (nothing is
// written then); ERROR_INVALID_PARAMETER for null pointers.
DWORD CredUIParseUserNameA(const char* userName, char* user, ULONG userMaxChars, char* domain,
                           ULONG domainMaxChars);
DWORD CredUIParseUserNameW(const WCHAR* userName, WCHAR* user, ULONG userMaxChars, WCHAR* domain,
                           ULONG domainMaxChars);
