// Block-cipher keys and data-protection keys behind Ko::Crypto::IEncryptionKey.
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Ko/Crypto.h"
#include "crypto_algorithms.h"
#include "kocore/buffer.h"
#include "kocore/object.h"
#include "protection_keys.h"
#include "security_status.h"

namespace {

// The status forms the system's providers raise, as result codes.
constexpr HRESULT kNotSupported = static_cast<HRESULT>(0xD00000BB);    // provider refused, NT-status form
constexpr HRESULT kInvalidParameter = static_cast<HRESULT>(0xC000000D);  // key of a wrong size
constexpr HRESULT kBadData = static_cast<HRESULT>(0xD000000D);          // ciphertext that does not decipher
constexpr HRESULT kInvalidData = static_cast<HRESULT>(0x8007000D);      // a protected blob that does not open

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Copies the first size bytes into a new buffer that the caller owns. It throws instead of
// returning null, so callers inside guarded can assign the result directly.
Vu::Buffer* BufferOf(const std::vector<unsigned char>& bytes, std::size_t size)
{
    Vu::Buffer* buffer = Vu::Buffer::CreateCopy(bytes.data(), size);
    if (!buffer)
        throw std::bad_alloc();
    return buffer;
}

// The stream flag switches padding off in SymmetricKey::Run, because a stream cipher has no block
// to fill.
struct CipherChoice {
    const char* evpName;
    bool stream;
};

// The OpenSSL cipher in CBC mode for a descriptor and key size; a key of the
// wrong size is refused as the providers refuse it.
CipherChoice ChooseCipher(const ko::algorithm_descriptor* descriptor, std::size_t keySize)
{
    const std::string name = descriptor->name;
    // Run before the cipher name is returned, so a key of a wrong size is refused before anything
    // is fetched or allocated. No algorithm below accepts size 0, which is how a missing key is
    // turned away.
    auto need = [&](bool ok) {
        if (!ok)
            ko::net::throw_status(kInvalidParameter);
    };
    if (name == "DES") {
        need(keySize == 8);
        return {"DES-CBC", false};
    }
    if (name == "DESX") {
        need(keySize == 24);
        return {"DESX-CBC", false};
    }
    if (name == "3DES") {
        need(keySize == 24);
        return {"DES-EDE3-CBC", false};
    }
    if (name == "3DES_112") {
        // Triple DES with two keys: 16 bytes are two 8-byte keys, the first serving for both outer
        // passes.
        need(keySize == 16);
        return {"DES-EDE-CBC", false};
    }
    if (name == "RC2") {
        // The key length varies under a single OpenSSL name, so RunCipher has to set it
        // explicitly.
        need(keySize >= 2 && keySize <= 16);
        return {"RC2-CBC", false};
    }
    if (name == "RC4") {
        need(keySize >= 1 && keySize <= 256);
        return {"RC4", true};
    }
    if (name == "AES") {
        need(keySize == 16 || keySize == 24 || keySize == 32);
        // The key size picks the variant: 24 bytes select AES-192-CBC.
        return {keySize == 16 ? "AES-128-CBC" : keySize == 24 ? "AES-192-CBC" : "AES-256-CBC", false};
    }
    // Message-authentication and XTS algorithms have no CBC chaining.
    ko::net::throw_status(kNotSupported);
}

// One whole message through a cipher with a zero initialisation vector.
std::vector<unsigned char> RunCipher(EVP_CIPHER* cipher, const std::vector<unsigned char>& key, bool padded,
                                     bool encrypt, const BYTE* data, std::size_t size, HRESULT failure)
{
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!context)
        throw std::bad_alloc();
    const unsigned char iv[EVP_MAX_IV_LENGTH] = {};
    // Three steps in a fixed order: choose the cipher, set the key length, then load the key. A
    // 5-byte RC2 key loaded without the middle step would be read at the cipher's default length
    // of 16, past the end of the vector.
    if (!EVP_CipherInit_ex2(context.get(), cipher, nullptr, nullptr, encrypt ? 1 : 0, nullptr) ||
        !EVP_CIPHER_CTX_set_key_length(context.get(), static_cast<int>(key.size())) ||
        !EVP_CipherInit_ex2(context.get(), nullptr, key.data(), iv, encrypt ? 1 : 0, nullptr))
        ko::net::throw_status(failure);
    // With padding a message grows to the next whole block, and a full last block gains another:
    // 16 bytes under AES become 32. Without it a block cipher takes whole blocks only, and the
    // final call fails on a remainder.
    EVP_CIPHER_CTX_set_padding(context.get(), padded ? 1 : 0);
    // Leaves room for the padding block: 20 bytes under AES get 52 bytes of space, of which 32 are
    // used.
    std::vector<unsigned char> output(size + static_cast<std::size_t>(EVP_CIPHER_get_block_size(cipher)) + 16);
    int produced = 0;
    int last = 0;
    // Stands in for the data pointer of an empty message, so that OpenSSL is not handed null.
    // Padded encryption of nothing still yields one block, made by the final call.
    static const unsigned char none = 0;
    // The final call writes right behind what the update produced. When deciphering, a partial
    // block or bad padding shows up there, and the caller's failure code is thrown.
    if (!EVP_CipherUpdate(context.get(), output.data(), &produced, size ? data : &none, static_cast<int>(size)) ||
        !EVP_CipherFinal_ex(context.get(), output.data() + produced, &last))
        ko::net::throw_status(failure);
    output.resize(static_cast<std::size_t>(produced + last));
    return output;
}

}  // namespace

namespace Vu::Crypto {

// Keeps a fetched cipher and a copy of the key. RunCipher makes a new context per call, so one
// call is one complete message and no chaining state passes to the next.
class SymmetricKey final : public Ko::Object<SymmetricKey, Ko::Crypto::IEncryptionKey> {
public:
    static SymmetricKey* Open(const ko::algorithm_descriptor* descriptor, const BYTE* key, UINT keySize)
    {
        if (!descriptor)
            throw std::invalid_argument("id");
        const CipherChoice choice = ChooseCipher(descriptor, keySize);
        EVP_CIPHER* cipher = EVP_CIPHER_fetch(ko::crypto_library(), choice.evpName, nullptr);
        if (!cipher)
            ko::net::throw_status(kNotSupported);
        // The new object takes over the cipher reference and frees it in its destructor.
        SymmetricKey* made = new SymmetricKey(cipher, choice.stream, key, keySize);
        if (!made)
            EVP_CIPHER_free(cipher);
        return made;
    }

    // The two unnamed numbers of the interface have no effect here or in Decrypt.
    HRESULT Encrypt(const BYTE* data, UINT size, UINT, UINT, Ko::IBuffer** out) override { return Run(true, data, size, out); }
    HRESULT Decrypt(const BYTE* data, UINT size, UINT, UINT, Ko::IBuffer** out) override { return Run(false, data, size, out); }

    ~SymmetricKey() override
    {
        // Wiped before the vector gives its memory back.
        OPENSSL_cleanse(m_key.data(), m_key.size());
        EVP_CIPHER_free(m_cipher);
    }

private:
    // The key is copied, so the caller's bytes need not outlive the constructor. ChooseCipher has
    // checked the size by now.
    SymmetricKey(EVP_CIPHER* cipher, bool stream, const BYTE* key, UINT keySize)
        : m_cipher(cipher), m_stream(stream), m_key(key, key + keySize)
    {
    }

    HRESULT Run(bool encrypt, const BYTE* data, UINT size, Ko::IBuffer** out)
    {
        if (!out || (!data && size))
            return Vu::SetError(E_INVALIDARG);
        *out = nullptr;
        return ko::net::guarded([&] {
            // Block ciphers are padded and RC4 is not, so RC4 output has the length of its input.
            // Failure reads as kNotSupported when enciphering and as kBadData when deciphering.
            const auto result = RunCipher(m_cipher, m_key, !m_stream, encrypt, data, size, encrypt ? kNotSupported : kBadData);
            *out = BufferOf(result, result.size());
            return S_OK;
        });
    }

    EVP_CIPHER* m_cipher;
    bool m_stream;
    std::vector<unsigned char> m_key;
};

// Data protection. Scopes 0 and 1 make self-describing AES-256-GCM blobs under
// the machine's or the user's key; the memory scopes encipher whole 16-byte
// blocks in place (AES-256-CBC, no padding), so lengths stay as they were.
class Protect final : public Ko::Object<Protect, Ko::Crypto::IEncryptionKey> {
public:
    // Takes any number; a scope above ProtectSameLogon is refused at the first Encrypt or Decrypt,
    // in Run.
    static Protect* Create(UINT scope) { return new Protect(scope); }

    HRESULT Encrypt(const BYTE* data, UINT size, UINT, UINT, Ko::IBuffer** out) override { return Run(true, data, size, out); }
    HRESULT Decrypt(const BYTE* data, UINT size, UINT, UINT, Ko::IBuffer** out) override { return Run(false, data, size, out); }

private:
    explicit Protect(UINT scope) noexcept : m_scope(scope) {}

    // A blob is the 8-byte header (these 4 bytes, version, scope, two zeros), a 12-byte nonce, the
    // ciphertext and a 16-byte tag. Ten bytes of data thus give 46. Changing a size breaks the
    // blobs already stored.
    static constexpr unsigned char kMagic[4] = {'K', 'O', 'P', 'B'};
    static constexpr std::size_t kHeader = 8;
    static constexpr std::size_t kNonce = 12;
    static constexpr std::size_t kTag = 16;

    HRESULT Run(bool protect, const BYTE* data, UINT size, Ko::IBuffer** out)
    {
        if (!out || (!data && size))
            return Vu::SetError(E_INVALIDARG);
        *out = nullptr;
        return ko::net::guarded([&] {
            if (m_scope > Ko::Crypto::ProtectSameLogon)
                throw std::invalid_argument("protection");
            std::vector<unsigned char> result;
            // Relies on the numbering: the two blob scopes lie below the memory scopes.
            if (m_scope <= Ko::Crypto::ProtectCurrentUser)
                result = protect ? Seal(data, size) : Open(data, size);
            else
                result = Memory(protect, data, size);
            *out = BufferOf(result, result.size());
            // After Decrypt this holds plaintext. It is wiped once BufferOf has made its copy, not
            // earlier.
            OPENSSL_cleanse(result.data(), result.size());
            return S_OK;
        });
    }

    // Seal passes the object's own scope and Open the one read from the blob; both have limited it
    // to 0 or 1 by then.
    static const ko::protection::key& BlobKey(unsigned scope)
    {
        return scope == Ko::Crypto::ProtectLocalMachine ? ko::protection::machine_key() : ko::protection::user_key();
    }

    std::vector<unsigned char> Seal(const BYTE* data, std::size_t size) const
    {
        // The vector starts zeroed, which leaves header bytes 6 and 7 at the 0 that Open insists
        // on.
        std::vector<unsigned char> blob(kHeader + kNonce + size + kTag);
        std::memcpy(blob.data(), kMagic, 4);
        blob[4] = 1;  // layout version
        blob[5] = static_cast<unsigned char>(m_scope);
        // Each blob needs a new nonce: GCM breaks down when one repeats under the same key. It is
        // stored in the clear for Open.
        if (RAND_bytes(blob.data() + kHeader, kNonce) != 1)
            ko::net::throw_status(ko::sec::E_INTERNAL_ERROR);
        Gcm(true, BlobKey(m_scope), blob.data(), blob.data() + kHeader, data, size, blob.data() + kHeader + kNonce,
            blob.data() + kHeader + kNonce + size);
        return blob;
    }

    // Opens a blob of either scope: the blob says whose key sealed it.
    static std::vector<unsigned char> Open(const BYTE* data, std::size_t size)
    {
        // The size is tested first, so the header reads and the subtraction below stay in range.
        // The smallest blob has 36 bytes and holds an empty message.
        if (size < kHeader + kNonce + kTag || std::memcmp(data, kMagic, 4) != 0 || data[4] != 1 || data[5] > 1 ||
            data[6] != 0 || data[7] != 0)
            ko::net::throw_status(kInvalidData);
        const std::size_t length = size - kHeader - kNonce - kTag;
        std::vector<unsigned char> plain(length);
        unsigned char tag[kTag];
        // Gcm takes the tag through a writable pointer because sealing fills it in, so the
        // constant input is copied.
        std::memcpy(tag, data + size - kTag, kTag);
        Gcm(false, BlobKey(data[5]), data, data + kHeader, data + kHeader + kNonce, length, plain.data(), tag);
        return plain;
    }

    // Seals or opens in one pass. The tag is an output when sealing and an input when opening;
    // output must have room for size bytes.
    static void Gcm(bool seal, const ko::protection::key& key, const unsigned char* header, const unsigned char* nonce,
                    const unsigned char* input, std::size_t size, unsigned char* output, unsigned char* tag)
    {
        CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
        EVP_CIPHER* gcm = EVP_CIPHER_fetch(ko::crypto_library(), "AES-256-GCM", nullptr);
        int produced = 0;
        int last = 0;
        // The update with a null output feeds the header in as authenticated data and has to come
        // before the message. A changed scope or version byte then makes the tag check fail.
        bool ok = context && gcm && EVP_CipherInit_ex2(context.get(), gcm, key.data(), nonce, seal ? 1 : 0, nullptr) &&
                  EVP_CipherUpdate(context.get(), nullptr, &produced, header, static_cast<int>(kHeader)) &&
                  (size == 0 || EVP_CipherUpdate(context.get(), output, &produced, input, static_cast<int>(size)));
        // The expected tag must be in place before the final call, which does the comparison.
        if (ok && !seal)
            ok = EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(kTag), tag) == 1;
        // For an empty message, produced still holds the 8 header bytes counted above, so the
        // offset is forced to 0.
        ok = ok && EVP_CipherFinal_ex(context.get(), output + (size ? produced : 0), &last) == 1;
        if (ok && seal)
            ok = EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(kTag), tag) == 1;
        EVP_CIPHER_free(gcm);
        if (!ok) {
            // When opening, the output already holds deciphered bytes whose tag did not match;
            // they are wiped before the error leaves.
            OPENSSL_cleanse(output, size);
            ko::net::throw_status(kInvalidData);
        }
    }

    std::vector<unsigned char> Memory(bool protect, const BYTE* data, std::size_t size) const
    {
        // Whole blocks only: a shorter tail could not be restored from an
        // output of the input's length.
        if (size % 16 != 0)
            throw std::invalid_argument("protection");
        // A local copy of the scope's key, so it can be wiped as soon as keyBytes, the form
        // RunCipher takes, is filled.
        ko::protection::key key = m_scope == Ko::Crypto::ProtectSameProcess ? ko::protection::process_key()
                                  : ko::protection::boot_key(m_scope == Ko::Crypto::ProtectSameLogon);
        EVP_CIPHER* cbc = EVP_CIPHER_fetch(ko::crypto_library(), "AES-256-CBC", nullptr);
        if (!cbc)
            ko::net::throw_status(kNotSupported);
        std::vector<unsigned char> keyBytes(key.begin(), key.end());
        OPENSSL_cleanse(key.data(), key.size());
        std::vector<unsigned char> result;
        // RunCipher throws on failure, and the key bytes and the fetched cipher have no owner that
        // would clean them up. Both paths therefore wipe and free.
        try {
            result = RunCipher(cbc, keyBytes, false, protect, data, size, kInvalidData);
        } catch (...) {
            OPENSSL_cleanse(keyBytes.data(), keyBytes.size());
            EVP_CIPHER_free(cbc);
            throw;
        }
        OPENSSL_cleanse(keyBytes.data(), keyBytes.size());
        EVP_CIPHER_free(cbc);
        return result;
    }

    UINT m_scope;
};

}  // namespace Vu::Crypto

KO_API HRESULT Ko_CreateSymmetricKey(UINT algorithm, const BYTE* key, UINT keySize, Ko::Crypto::IEncryptionKey** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&]() -> HRESULT {
        // Must be tested before the table lookup, as data protection has no cipher descriptor. The
        // key bytes are then a 4-byte scope number in memory order: 01 00 00 00 selects scope 1 on
        // a little-endian machine.
        if (algorithm == Ko::Crypto::CipherProtect) {
            if (!key || keySize != 4)
                return Vu::SetError(E_INVALIDARG);
            UINT scope = 0;
            // Copied bytewise because the caller's pointer need not be aligned for a UINT.
            std::memcpy(&scope, key, 4);
            *out = Vu::Crypto::Protect::Create(scope);
            return S_OK;
        }
        *out = Vu::Crypto::SymmetricKey::Open(ko::cipher_algorithm_by_id(algorithm), key, key ? keySize : 0);
        return S_OK;
    });
}
