// The serialized certificate-store file ("Ko.sst" and other store files): an
// 8-byte header (0, "CERT"), then elements {property id, encoding, length,
// bytes}, all numbers 32-bit little-endian; property elements precede the
// certificate element (id 32) they belong to; id 0 ends the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "certificate.h"

namespace ko {

inline constexpr std::uint32_t store_element_end = 0;
inline constexpr std::uint32_t store_element_certificate = 32;
inline constexpr std::uint32_t store_element_crl = 33;
inline constexpr std::uint32_t store_element_ctl = 34;

// True when the bytes begin with the store header.
bool is_serialized_store(const std::uint8_t* bytes, std::size_t size) noexcept;

// The certificates of a serialized store; a malformed file raises
// CRYPT_E_FILE_ERROR.
std::vector<certificate_ptr> read_serialized_store(const std::uint8_t* bytes, std::size_t size);

std::vector<std::uint8_t> write_serialized_store(const std::vector<certificate_ptr>& certificates);

// Certificates of a PEM or DER certificate file; nothing when it holds none.
std::vector<certificate_ptr> read_certificate_file(const std::uint8_t* bytes, std::size_t size);

}  // namespace ko
