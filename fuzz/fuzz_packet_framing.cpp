// Bytes from a packet socket's peer, cut into reads at places the input
// chooses, in length-prefixed or fixed-size mode: every packet that comes out
// has a length inside the limit, and in length-prefixed mode the packets put
// back together with their headers are exactly the bytes received.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "utility_ui/packet_assembly.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t chunk = 1 + data[0] % 97;
    const BOOL fixed = (data[1] & 0x80) ? TRUE : FALSE;
    const DWORD fixedSize = data[1] & 0x7F;  // 0 refuses the stream
    data += 2;
    size -= 2;

    _OCPOrvaneSocket_PacketAssembly assembly;
    std::deque<_OCPOrvaneSocket_ReceiveBufferPacket> received;
    std::vector<BYTE> rebuilt;
    size_t offered = 0;
    while (offered < size) {
        const DWORD length = static_cast<DWORD>(std::min(chunk, size - offered));
        const BYTE* next = data + offered;
        DWORD left = length;
        int idle = 0;
        while (left > 0) {
            const DWORD taken = OCPAssemblePacket(assembly, fixed, fixedSize, next, left, received);
            if (taken > left || (taken == 0 && ++idle > 2))
                std::abort();  // took more than offered, or stopped taking
            if (taken > 0)
                idle = 0;
            next += taken;
            left -= taken;
        }
        offered += length;
        for (const auto& packet : received) {
            if (packet.length == 0 || packet.length > OCP_MAX_PACKET_LENGTH || (fixed && packet.length != fixedSize))
                std::abort();
            if (!fixed) {
                const BYTE header[4] = {BYTE(packet.length), BYTE(packet.length >> 8), BYTE(packet.length >> 16),
                                        BYTE(packet.length >> 24)};
                rebuilt.insert(rebuilt.end(), header, header + 4);
            }
            rebuilt.insert(rebuilt.end(), packet.data, packet.data + packet.length);
            delete[] packet.data;
        }
        received.clear();
    }
    if (rebuilt.size() > size || (!rebuilt.empty() && std::memcmp(rebuilt.data(), data, rebuilt.size()) != 0))
        std::abort();
    delete[] assembly.buffer;
    return 0;
}
