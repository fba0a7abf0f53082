// Arbitrary bytes as a data server's answer to the discovery ping: an
// answer that is kept has both AE titles of 1 to 16 printable characters,
// a port of 1 to 65535 and the sender's address as its address text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shell/find_data_servers_dlg.h"

namespace {

void CheckTitle(const char* title)
{
    const size_t length = strnlen(title, 40);
    if (length == 0 || length > static_cast<size_t>(kMaximumAeTitleLength))
        std::abort();
    for (size_t i = 0; i < length; ++i)
        if (title[i] < 0x20 || title[i] > 0x7E)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t sender = 0;
    if (size >= 4) {
        std::memcpy(&sender, data, 4);
        data += 4;
        size -= 4;
    }
    tagSocketServerPingResponse record;
    if (!ReadPingResponse(data, size, sender, record))
        return 0;
    if (record.serverPort < 1 || record.serverPort > 65535)
        std::abort();
    CheckTitle(record.serverAeTitle);
    CheckTitle(record.clientAeTitle);
    if (strnlen(record.address, sizeof record.address) >= sizeof record.address || record.address[0] == '\0')
        std::abort();
    return 0;
}
