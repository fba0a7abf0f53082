// MD2 (RFC 1319): the one digest of the table that OpenSSL 3 no longer offers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ko {

class md2 {
public:
    static constexpr std::size_t digest_size = 16;
    static constexpr std::size_t block_size = 16;

    void update(const void* data, std::size_t size) noexcept;
    std::array<std::uint8_t, digest_size> finish() noexcept;

private:
    void transform(const std::uint8_t* block) noexcept;

    std::array<std::uint8_t, 48> m_state{};
    std::array<std::uint8_t, 16> m_checksum{};
    std::array<std::uint8_t, 16> m_pending{};
    std::size_t m_pendingSize = 0;
};

}  // namespace ko
