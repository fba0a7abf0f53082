/*
 * Encrypts and decrypts ZIP entry data byte by byte with a cipher whose three keys change after
 * each byte. EncryptEntry puts a 12-byte header before the data and DecryptEntry checks and
 * removes it; both use one cipher object for header and data, because the key state must run on
 * from one to the other.
 */
#include "zip_cipher.h"

#include <zlib.h>

#include <random>

namespace ko::zip {
namespace {

uint32_t Crc32Byte(uint32_t crc, uint8_t byte) noexcept
{
    static const z_crc_t* const table = get_crc_table();
    return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

}  // namespace

// The password is fed through the same update as the data, so its bytes and their order fix the
// starting keys.
TraditionalCipher::TraditionalCipher(std::string_view password) noexcept
    : m_keys{0x12345678u, 0x23456789u, 0x34567890u}
{
    for (char c : password)
        Update(static_cast<uint8_t>(c));
}

uint8_t TraditionalCipher::KeyStream() const noexcept
{
    const uint32_t temp = (m_keys[2] & 0xFFFFu) | 2u;
    return static_cast<uint8_t>(((temp * (temp ^ 1u)) >> 8) & 0xFFu);
}

void TraditionalCipher::Update(uint8_t plain) noexcept
{
    m_keys[0] = Crc32Byte(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFFu)) * 134775813u + 1u;
    m_keys[2] = Crc32Byte(m_keys[2], static_cast<uint8_t>(m_keys[1] >> 24));
}

// The keys advance with the plain byte here and in Decrypt, which keeps both sides in step.
uint8_t TraditionalCipher::Encrypt(uint8_t plain) noexcept
{
    const uint8_t cipher = plain ^ KeyStream();
    Update(plain);
    return cipher;
}

uint8_t TraditionalCipher::Decrypt(uint8_t cipher) noexcept
{
    const uint8_t plain = cipher ^ KeyStream();
    Update(plain);
    return plain;
}

std::vector<uint8_t> EncryptEntry(std::string_view password, uint32_t crc, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    out.reserve(kEncryptionHeaderSize + data.size());
    std::random_device random;
    TraditionalCipher cipher(password);
    for (size_t i = 0; i < kEncryptionHeaderSize - 2; ++i)
        out.push_back(cipher.Encrypt(static_cast<uint8_t>(random())));
    out.push_back(cipher.Encrypt(static_cast<uint8_t>(crc >> 16)));
    out.push_back(cipher.Encrypt(static_cast<uint8_t>(crc >> 24)));
    for (uint8_t byte : data)
        out.push_back(cipher.Encrypt(byte));
    return out;
}

bool DecryptEntry(std::string_view password, uint8_t checkByte, std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kEncryptionHeaderSize)
        return false;
    TraditionalCipher cipher(password);
    uint8_t last = 0;
    for (size_t i = 0; i < kEncryptionHeaderSize; ++i)
        last = cipher.Decrypt(bytes[i]);
    if (last != checkByte)
        return false;
    // Each byte moves 12 places forward in the same buffer, so the write position stays behind the
    // read position and nothing unread is lost.
    for (size_t i = kEncryptionHeaderSize; i < bytes.size(); ++i)
        bytes[i - kEncryptionHeaderSize] = cipher.Decrypt(bytes[i]);
    bytes.resize(bytes.size() - kEncryptionHeaderSize);
    return true;
}

}  // namespace ko::zip
