#include "utility_ui/packet_assembly.h"

#include <algorithm>
#include <cstring>
#include <new>

DWORD OCPAssemblePacket(_OCPOrvaneSocket_PacketAssembly& a, BOOL fixedSizeMode, DWORD fixedPacketSize,
                        const BYTE* data, DWORD count, std::deque<_OCPOrvaneSocket_ReceiveBufferPacket>& received)
{
    DWORD taken = 0;
    switch (a.state) {
    case _OCPOrvaneSocket_PacketAssembly::kReadingHeader: {
        DWORD length = fixedPacketSize;
        if (!fixedSizeMode) {
            taken = std::min<DWORD>(count, 4 - a.filled);
            BYTE* header = reinterpret_cast<BYTE*>(&a.expected);
            std::memcpy(header + a.filled, data, taken);
            a.filled += taken;
            if (a.filled < 4)
                return taken;
            length = static_cast<DWORD>(header[0]) | static_cast<DWORD>(header[1]) << 8 |
                     static_cast<DWORD>(header[2]) << 16 | static_cast<DWORD>(header[3]) << 24;
        }
        a.filled = 0;
        a.expected = length;
        if (length == 0 || length > OCP_MAX_PACKET_LENGTH) {
            a.state = _OCPOrvaneSocket_PacketAssembly::kRefused;
            return taken;
        }
        a.buffer = new (std::nothrow) BYTE[length];
        // Without memory the packet cannot be kept: the stream is lost, as
        // with a refused length.
        a.state = a.buffer ? _OCPOrvaneSocket_PacketAssembly::kReadingPayload
                           : _OCPOrvaneSocket_PacketAssembly::kRefused;
        return taken;
    }
    case _OCPOrvaneSocket_PacketAssembly::kReadingPayload:
        taken = std::min(count, a.expected - a.filled);
        std::memcpy(a.buffer + a.filled, data, taken);
        a.filled += taken;
        if (a.filled == a.expected) {
            received.push_back({a.expected, a.buffer});
            a.buffer = nullptr;
            a = _OCPOrvaneSocket_PacketAssembly();
        }
        return taken;
    default:  // refused: every byte is discarded
        return count;
    }
}
