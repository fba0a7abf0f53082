// Cutting the packet socket's received byte stream into packets: each packet
// is a 4-byte little-endian payload length L (1..OCP_MAX_PACKET_LENGTH) and L
// bytes, or, in fixed-size mode, a bare payload of the configured size. Kept
// apart from the socket so that the framing of bytes from the network can be
// exercised on its own.
#pragma once

#include <deque>

#include "platform/win_types.h"

constexpr DWORD OCP_MAX_PACKET_LENGTH = 0xA00000;

struct _OCPOrvaneSocket_ReceiveBufferPacket {
    DWORD length = 0;
    BYTE* data = nullptr;  // allocated with new[], handed to the receiver
};

struct _OCPOrvaneSocket_PacketAssembly {
    enum State : int { kReadingHeader = 0, kReadingPayload = 1, kComplete = 2, kRefused = -1 };
    DWORD expected = 0;  // length-prefixed mode: its four bytes take the header
    BYTE* buffer = nullptr;
    int state = kReadingHeader;
    DWORD filled = 0;
};

// Consumes bytes into the assembly and how many it took (0 only where a
// packet's header state gives way to its payload). A completed packet is appended to received, which owns its
// buffer from then on. A length outside 1..OCP_MAX_PACKET_LENGTH, or a
// packet there is no memory for, refuses the stream: every later byte is
// taken and dropped.
DWORD OCPAssemblePacket(_OCPOrvaneSocket_PacketAssembly& assembly, BOOL fixedSizeMode, DWORD fixedPacketSize,
                        const BYTE* data, DWORD count, std::deque<_OCPOrvaneSocket_ReceiveBufferPacket>& received);
