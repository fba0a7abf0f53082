/*
 * Looks up the user, host and remote client names, and offers the first two through Windows-style
 * calls that fill a caller's buffer. The lookups return an empty string when they find nothing,
 * which CopyName turns into ERROR_NOT_FOUND.
 */
#include "platform/user_names.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win_error.h"

namespace qm::platform {
namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The first word of an "address port [address port]" text.
std::string FirstField(const std::string& text)
{
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return {};
    // With "host 5000 22" the result is "host". If no space follows, the huge count makes substr
    // run to the end.
    return text.substr(start, text.find(' ', start) - start);
}

}  // namespace

std::string UserName()
{
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* result = nullptr;
    // The name found here points into the local buffer, so it is copied into the returned string
    // before the buffer dies.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name &&
        result->pw_name[0])
        return result->pw_name;
    std::string name = Environment("USER");
    return name.empty() ? Environment("LOGNAME") : name;
}

std::string ComputerName()
{
    char host[HOST_NAME_MAX + 1] = {};
    // The last byte is held back and stays zero, so a truncated name is still terminated.
    if (::gethostname(host, sizeof host - 1) != 0)
        return {};
    std::string name(host);
    return name.substr(0, name.find('.'));
}

std::string RemoteClientName()
{
    std::string client = Environment("REMOTE_HOST");
    if (client.empty())
        client = FirstField(Environment("SSH_CLIENT"));
    if (client.empty())
        client = FirstField(Environment("SSH_CONNECTION"));
    return client;
}

}  // namespace qm::platform

namespace {

// On entry *size is the capacity. A null or short buffer gets the needed size, terminator
// included, and tooSmallError. On success "ann" reports 4 with countTerminator and 3 without,
// though the terminator is copied either way.
BOOL CopyName(const std::string& name, char* buffer, DWORD* size, bool countTerminator, DWORD tooSmallError)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (name.empty()) {
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
    }
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(tooSmallError);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed);
    *size = countTerminator ? needed : needed - 1;
    return TRUE;
}

}  // namespace

BOOL GetUserName(char* buffer, DWORD* size)
{
    return CopyName(qm::platform::UserName(), buffer, size, true, ERROR_INSUFFICIENT_BUFFER);
}

BOOL GetComputerName(char* buffer, DWORD* size)
{
    return CopyName(qm::platform::ComputerName(), buffer, size, false, ERROR_BUFFER_OVERFLOW);
}
