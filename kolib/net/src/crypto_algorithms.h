// The algorithm table of the crypto objects and the library context in which
// OpenSSL's algorithms are fetched (the legacy ciphers and digests included,
// without touching the process's default context).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win_types.h"

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;

namespace ko {

struct algorithm_descriptor {
    const char* name;
    const char16_t* identifier;  // the same text as the name
};

inline constexpr std::size_t algorithm_count = 32;
extern const algorithm_descriptor algorithm_table[algorithm_count];

// The descriptor named exactly so, or null.
const algorithm_descriptor* algorithm_named(const char* name) noexcept;
bool is_random_source(const algorithm_descriptor* descriptor) noexcept;

// Hash numbers 0..7 and cipher numbers 0..9; null for others (10, data
// protection, is no cipher descriptor).
const algorithm_descriptor* hash_algorithm_by_id(UINT id) noexcept;
const algorithm_descriptor* cipher_algorithm_by_id(UINT id) noexcept;

OSSL_LIB_CTX* crypto_library();

// A one-shot digest by descriptor name ("MD2" .. "SHA512").
std::vector<std::uint8_t> digest_bytes(const char* name, const void* data, std::size_t size);

}  // namespace ko
