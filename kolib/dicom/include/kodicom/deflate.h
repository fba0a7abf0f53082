// The raw deflate stream (RFC 1951, no zlib header) of the Deflated Explicit
// VR Little Endian transfer syntax.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ko::dicom {

// The inflated bytes; "Invalid DICOM file." for a stream that is corrupt,
// cut short, or that would inflate past 4 GiB.
std::vector<uint8_t> inflate_raw(const uint8_t* bytes, size_t length);

// The deflated bytes, at the default compression level.
std::vector<uint8_t> deflate_raw(const uint8_t* bytes, size_t length);

}  // namespace ko::dicom
