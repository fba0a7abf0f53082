// The serialized certificate-store file ("Ko.sst" and other store files): an
// 8-byte header (0, "CERT"), then elements {property id, encoding, length,
// bytes}, all numbers 32-bit little-endian; property elements precede the
// certificate element (id 32) they belong to; id 0 ends the file. A
// certificate that came with its private key keeps it in an element of its
// own (id 0x8000), sealed by the user's data protection, never in the clear.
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
inline constexpr std::uint32_t store_element_protected_key = 0x8000;

// True when the bytes begin with the store header.
bool is_serialized_store(const std::uint8_t* bytes, std::size_t size) noexcept;

// The certificates of a serialized store; a malformed file raises
// CRYPT_E_FILE_ERROR.
std::vector<certificate_ptr> read_serialized_store(const std::uint8_t* bytes, std::size_t size);

// The private key as a store keeps it: PKCS #8 sealed under the current
// user's data-protection key.
std::vector<std::uint8_t> protect_private_key(EVP_PKEY* key);
// The key of such a blob (one reference for the caller), or null when it does
// not open under this user's key or holds no key.
EVP_PKEY* open_private_key(const std::uint8_t* blob, std::size_t size);

std::vector<std::uint8_t> write_serialized_store(const std::vector<certificate_ptr>& certificates);

// Certificates of a PEM or DER certificate file; nothing when it holds none.
std::vector<certificate_ptr> read_certificate_file(const std::uint8_t* bytes, std::size_t size);

}  // namespace ko
