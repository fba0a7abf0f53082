// CRC-32 (the polynomial of zlib, PNG and Ethernet, reflected, 0xEDB88320)
// of a run of bytes, for the checks that files keep of their own contents.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC of the bytes; `previous` is the CRC of the bytes before them when
// a run is checked in pieces (0 for the first).
uint32_t OSPCrc32(const void* bytes, size_t count, uint32_t previous = 0);
