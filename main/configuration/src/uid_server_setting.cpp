#include "configuration/uid_server_setting.h"

#include <cstdlib>

void SplitUidServerSetting(const CString& setting, CString& host, uint32_t& port)
{
    host = setting;
    port = 0;
    const int colon = setting.ReverseFind(':');
    if (colon < 0)
        return;
    host = setting.Left(colon);
    const CString digits = setting.Mid(colon + 1);
    char* end = nullptr;
    const unsigned long value = strtoul(digits, &end, 10);
    if (!digits.IsEmpty() && end && *end == '\0' && value >= 1 && value <= 65535)
        port = static_cast<uint32_t>(value);
}

CString MakeUidServerSetting(const char* host, uint32_t port)
{
    // Without a port the host alone, so that an untouched setting reads back as it was.
    CString setting(host ? host : "");
    if (port != 0)
        setting.AppendFormat(":%lu", static_cast<unsigned long>(port));
    return setting;
}
