/*
 * Computes the 16-byte MD2 digest of a message fed in pieces. update gathers bytes into 16-byte
 * blocks and hands each full one to transform, which mixes it into the 48-byte state and folds it
 * into a running checksum. finish pads the last block, sends the checksum through as one more
 * block, returns the first 16 state bytes and leaves the object ready for a new message.
 */
#include "md2.h"

#include <algorithm>
#include <cstring>

namespace ko {

namespace {

// The permutation of 0..255 built from the digits of pi (RFC 1319, 3.2).
constexpr std::uint8_t S[256] = {
    41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,   243, 192, 199,
    115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212, 224, 22,  103, 66,  111, 24,
    138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160, 251, 245, 142, 187, 47,  238, 122, 169, 104,
    121, 145, 21,  178, 7,   63,  148, 194, 16,  137, 11,  34,  95,  33,  128, 127, 93,  154, 90,  144, 50,  39,
    53,  62,  204, 231, 191, 247, 151, 3,   255, 25,  48,  179, 72,  165, 181, 209, 215, 94,  146, 42,  172, 86,
    170, 198, 79,  184, 56,  210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,
    100, 113, 135, 32,  134, 91,  207, 101, 230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246, 28,  70,
    97,  105, 52,  64,  126, 15,  85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249, 206, 186, 197, 234, 38,
    44,  83,  13,  110, 133, 40,  132, 9,   211, 223, 205, 244, 65,  129, 77,  82,  106, 220, 55,  200, 108, 193,
    171, 250, 36,  225, 123, 8,   12,  189, 177, 74,  120, 136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254,
    59,  0,   29,  57,  242, 239, 183, 14,  102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,  49,  68,
    80,  180, 143, 237, 31,  26,  219, 153, 141, 51,  159, 17,  131, 20,
};

}  // namespace

void md2::transform(const std::uint8_t* block) noexcept
{
    for (std::size_t j = 0; j < 16; ++j) {
        // Bytes 0 to 15 still hold the result of the previous block, which is what chains the
        // blocks together.
        m_state[16 + j] = block[j];
        m_state[32 + j] = static_cast<std::uint8_t>(m_state[16 + j] ^ m_state[j]);
    }
    unsigned t = 0;
    for (unsigned round = 0; round < 18; ++round) {
        for (std::size_t k = 0; k < 48; ++k) {
            m_state[k] = static_cast<std::uint8_t>(m_state[k] ^ S[t]);
            t = m_state[k];
        }
        // The mask keeps t a valid index into S: 250 left over from round 10 gives 260, which
        // wraps to 4.
        t = (t + round) & 0xFF;
    }
    // The checksum runs over the message blocks, L carrying between them.
    std::uint8_t l = m_checksum[15];
    for (std::size_t j = 0; j < 16; ++j) {
        m_checksum[j] = static_cast<std::uint8_t>(m_checksum[j] ^ S[block[j] ^ l]);
        l = m_checksum[j];
    }
}

void md2::update(const void* data, std::size_t size) noexcept
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Fewer than 16 bytes are pending between calls, so n is at least 1. With 10 pending and 20
    // given, 6 complete a block and 14 stay for later.
    while (size) {
        const std::size_t n = std::min(block_size - m_pendingSize, size);
        std::memcpy(m_pending.data() + m_pendingSize, bytes, n);
        m_pendingSize += n;
        bytes += n;
        size -= n;
        if (m_pendingSize == block_size) {
            transform(m_pending.data());
            m_pendingSize = 0;
        }
    }
}

std::array<std::uint8_t, md2::digest_size> md2::finish() noexcept
{
    // Padding of i bytes of value i (1..16), then the checksum as a last block.
    const std::uint8_t pad = static_cast<std::uint8_t>(block_size - m_pendingSize);
    std::uint8_t padding[block_size];
    std::memset(padding, pad, pad);
    // This fills the block, so nothing stays pending: "abc" gets thirteen bytes of 13, a multiple
    // of 16 a whole block of 16s. It must precede the copy below, as the checksum covers the
    // padding too.
    update(padding, pad);
    const std::array<std::uint8_t, 16> checksum = m_checksum;
    transform(checksum.data());
    std::array<std::uint8_t, digest_size> digest{};
    std::memcpy(digest.data(), m_state.data(), digest_size);
    m_state.fill(0);
    m_checksum.fill(0);
    return digest;
}

}  // namespace ko
