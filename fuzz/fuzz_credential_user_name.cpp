// Typed sign-in names of any bytes through both forms of the parser: a
// split whose parts rebuild the name, or a refusal; never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/credential_user_name.h"
#include "platform/win_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string typed(reinterpret_cast<const char*>(data), size);
    std::string user, domain;
    if (qm::platform::ParseCredentialUserName(typed, user, domain)) {
        if (user.empty())
            std::abort();
        if (!domain.empty() && typed != domain + "\\" + user && typed != user + "@" + domain)
            std::abort();
    }
    const std::string terminated = typed.substr(0, typed.find('\0'));
    char u[32], d[32];
    const DWORD status = CredUIParseUserNameA(terminated.c_str(), u, sizeof u, d, sizeof d);
    if (status != NO_ERROR && status != ERROR_INVALID_ACCOUNT_NAME && status != ERROR_INSUFFICIENT_BUFFER)
        std::abort();
    return 0;
}
