// The traditional ZIP encryption (the PKWARE stream cipher of the ZIP
// application note, section 6.1), done here because the system's minizip
// cannot: its unzip side is built without decryption and its zip side reads
// zlib's 32-bit CRC table through 64-bit pointers, so what it encrypts no
// other tool can open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ko::zip {

inline constexpr size_t kEncryptionHeaderSize = 12;

class TraditionalCipher {
public:
    explicit TraditionalCipher(std::string_view password) noexcept;

    uint8_t Encrypt(uint8_t plain) noexcept;
    uint8_t Decrypt(uint8_t cipher) noexcept;

private:
    uint8_t KeyStream() const noexcept;
    void Update(uint8_t plain) noexcept;

    uint32_t m_keys[3];
};

// The 12-byte header that starts an encrypted entry: ten random bytes and
// the high 16 bits of the entry's CRC, encrypted, then the data encrypted.
std::vector<uint8_t> EncryptEntry(std::string_view password, uint32_t crc, const std::vector<uint8_t>& data);

// The entry's data without its header; false for a wrong password (the
// header's last byte is not the check byte).
bool DecryptEntry(std::string_view password, uint8_t checkByte, std::vector<uint8_t>& bytes);

}  // namespace ko::zip
