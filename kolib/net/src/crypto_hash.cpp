// Digests, keyed digests and the random-byte source behind Ko::Crypto::IHash.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Ko/Crypto.h"
#include "crypto_algorithms.h"
#include "kocore/buffer.h"
#include "kocore/object.h"
#include "md2.h"
#include "security_status.h"

namespace {

// What a finished hash answers to further use, as the system's providers do.
constexpr HRESULT kStatusInvalidHandle = static_cast<HRESULT>(0xC0000008);

// Maps a table name to the name OpenSSL fetches by: "SHA256" becomes "SHA2-256", while "MD5" stays
// as it is. Null tells Start to refuse the algorithm; MD2 yields null too, so Start has to handle
// it before asking here.
const char* EvpDigestName(const ko::algorithm_descriptor* descriptor)
{
    const std::string name = descriptor->name;
    if (name == "MD4")
        return "MD4";
    if (name == "MD5")
        return "MD5";
    if (name == "SHA1")
        return "SHA1";
    if (name == "SHA256")
        return "SHA2-256";
    if (name == "SHA384")
        return "SHA2-384";
    if (name == "SHA512")
        return "SHA2-512";
    return nullptr;
}

}  // namespace

namespace Vu::Crypto {

// HMAC over MD2 (RFC 2104 with a 16-byte block), which no provider offers.
class Md2Hmac {
public:
    explicit Md2Hmac(const BYTE* key, std::size_t keySize)
    {
        // Zero-filled so that a short key is padded on the right: a 5-byte key is followed by 11
        // zero bytes. A 20-byte key is replaced by its own 16-byte MD2 digest, which fills the
        // block exactly.
        std::uint8_t block[ko::md2::block_size] = {};
        if (keySize > ko::md2::block_size) {
            ko::md2 shortened;
            shortened.update(key, keySize);
            const auto digest = shortened.finish();
            std::memcpy(block, digest.data(), digest.size());
        } else if (keySize) {
            std::memcpy(block, key, keySize);
        }
        std::uint8_t inner[ko::md2::block_size];
        for (std::size_t i = 0; i < sizeof block; ++i) {
            // A key byte 0x01 gives 0x37 in the inner pad and 0x5D in the outer one. The inner pad
            // is needed just once, below; the outer one has to last until finish.
            inner[i] = static_cast<std::uint8_t>(block[i] ^ 0x36);
            m_outerPad[i] = static_cast<std::uint8_t>(block[i] ^ 0x5C);
        }
        // The inner digest must start with the pad, so it is absorbed here, before a caller can
        // reach update.
        m_inner.update(inner, sizeof inner);
        OPENSSL_cleanse(block, sizeof block);
        OPENSSL_cleanse(inner, sizeof inner);
    }
    // The outer pad is the key XORed with a constant and would give the key back, so it is wiped
    // like the key.
    ~Md2Hmac() { OPENSSL_cleanse(m_outerPad, sizeof m_outerPad); }

    void update(const void* data, std::size_t size) { m_inner.update(data, size); }
    // Hashes the outer pad followed by the inner digest. This ends m_inner, so it may run once per
    // object; Hash sees to that with m_finished.
    std::array<std::uint8_t, ko::md2::digest_size> finish()
    {
        const auto innerDigest = m_inner.finish();
        ko::md2 outer;
        outer.update(m_outerPad, sizeof m_outerPad);
        outer.update(innerDigest.data(), innerDigest.size());
        return outer.finish();
    }

private:
    ko::md2 m_inner;
    std::uint8_t m_outerPad[ko::md2::block_size];
};

// One digest or keyed digest; produces its value once.
class Hash final : public Ko::Object<Hash, Ko::Crypto::IHash> {
public:
    // Builds the object in two steps, since Start can throw. A null descriptor or the random
    // source is refused here, so Start can read the descriptor's name without a check.
    static Hash* Open(const ko::algorithm_descriptor* descriptor, bool keyed, const BYTE* key, UINT keySize)
    {
        if (!descriptor || ko::is_random_source(descriptor))
            throw std::invalid_argument("invalid algorithm");
        // If Start throws, the deleter releases the half-started object and the destructor frees
        // whatever contexts it had made. release() then passes the reference to the caller.
        std::unique_ptr<Hash, void (*)(Hash*)> made(new Hash(descriptor), [](Hash* h) { h->Release(); });
        if (!made)
            return nullptr;
        made->Start(keyed, key, keySize);
        return made.release();
    }

    HRESULT Update(const BYTE* data, UINT size) override
    {
        return ko::net::guarded([&] {
            // Tested before the size, so even an empty update fails once the value has been
            // produced.
            if (m_finished)
                ko::net::throw_status(kStatusInvalidHandle);
            // Comes before the null check: a null pointer with size 0 is a valid empty update.
            if (size == 0)
                return S_OK;
            if (!data)
                throw std::invalid_argument("invalid argument");
            // Start sets up one engine out of four. Without the MD2 objects and m_mac, the plain
            // digest context m_md is the one in use.
            if (m_md2)
                m_md2->update(data, size);
            else if (m_md2Hmac)
                m_md2Hmac->update(data, size);
            else if (m_mac ? !EVP_MAC_update(m_mac, data, size) : !EVP_DigestUpdate(m_md, data, size))
                ko::net::throw_status(kStatusInvalidHandle);
            return S_OK;
        });
    }

    HRESULT Finish(Ko::IBuffer** out) override
    {
        if (!out)
            return Vu::SetError(E_INVALIDARG);
        *out = nullptr;
        return ko::net::guarded([&] {
            if (m_finished)
                ko::net::throw_status(kStatusInvalidHandle);
            std::vector<std::uint8_t> digest;
            if (m_md2) {
                const auto d = m_md2->finish();
                digest.assign(d.begin(), d.end());
            } else if (m_md2Hmac) {
                const auto d = m_md2Hmac->finish();
                digest.assign(d.begin(), d.end());
            } else if (m_mac) {
                // Sized for the full value first, then cut to the length that the final call
                // reports.
                digest.resize(EVP_MAC_CTX_get_mac_size(m_mac));
                std::size_t length = 0;
                if (!EVP_MAC_final(m_mac, digest.data(), &length, digest.size()))
                    ko::net::throw_status(kStatusInvalidHandle);
                digest.resize(length);
            } else {
                digest.resize(static_cast<std::size_t>(EVP_MD_CTX_get_size(m_md)));
                unsigned int length = 0;
                if (!EVP_DigestFinal_ex(m_md, digest.data(), &length))
                    ko::net::throw_status(kStatusInvalidHandle);
                digest.resize(length);
            }
            // Set once the digest exists and before it is copied out, because the engine is used
            // up by then. A second Finish gets kStatusInvalidHandle, even if the copy below fails.
            m_finished = true;
            Vu::Buffer* buffer = Vu::Buffer::CreateCopy(digest.data(), digest.size());
            if (!buffer)
                return E_OUTOFMEMORY;
            *out = buffer;
            return S_OK;
        });
    }

    // At most one of the two contexts is set, and none for MD2; OpenSSL's free functions accept
    // null.
    ~Hash() override
    {
        EVP_MD_CTX_free(m_md);
        EVP_MAC_CTX_free(m_mac);
    }

private:
    explicit Hash(const ko::algorithm_descriptor* descriptor) noexcept : m_descriptor(descriptor) {}

    // Picks the engine, once, right after construction: the in-house MD2 code, OpenSSL's HMAC, or
    // an OpenSSL digest. A null key counts as an empty key.
    void Start(bool keyed, const BYTE* key, UINT keySize)
    {
        if (std::strcmp(m_descriptor->name, "MD2") == 0) {
            if (keyed)
                m_md2Hmac.emplace(key, key ? keySize : 0);
            else
                m_md2.emplace();
            return;
        }
        const char* name = EvpDigestName(m_descriptor);
        if (!name)
            throw std::invalid_argument("invalid algorithm");
        if (keyed) {
            EVP_MAC* mac = EVP_MAC_fetch(ko::crypto_library(), "HMAC", nullptr);
            if (!mac)
                ko::net::throw_status(ko::sec::E_SECPKG_NOT_FOUND);
            m_mac = EVP_MAC_CTX_new(mac);
            // The context holds its own reference to the algorithm, so the fetched one can go
            // before the context is checked.
            EVP_MAC_free(mac);
            if (!m_mac)
                throw std::bad_alloc();
            // HMAC learns its digest by name through this list. Length 0 makes OpenSSL measure the
            // string itself, and the end marker closes the list.
            OSSL_PARAM params[] = {
                OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(name), 0),
                OSSL_PARAM_construct_end()};
            // A null key pointer tells EVP_MAC_init that no key is being given, so an empty key is
            // passed as a valid pointer with length 0.
            static const unsigned char noKey = 0;
            if (!EVP_MAC_init(m_mac, key && keySize ? key : &noKey, key ? keySize : 0, params))
                ko::net::throw_status(static_cast<HRESULT>(0xC00000BB));  // not supported
            return;
        }
        EVP_MD* md = EVP_MD_fetch(ko::crypto_library(), name, nullptr);
        if (!md)
            ko::net::throw_status(static_cast<HRESULT>(0xC00000BB));
        m_md = EVP_MD_CTX_new();
        const bool started = m_md && EVP_DigestInit_ex(m_md, md, nullptr);
        // Released on success and failure alike; a started context keeps its own reference.
        EVP_MD_free(md);
        if (!started)
            throw std::bad_alloc();
    }

    const ko::algorithm_descriptor* m_descriptor;
    EVP_MD_CTX* m_md = nullptr;
    EVP_MAC_CTX* m_mac = nullptr;
    std::optional<ko::md2> m_md2;
    std::optional<Md2Hmac> m_md2Hmac;
    bool m_finished = false;
};

// Random bytes; Update sets how many each Finish makes.
class Rng final : public Ko::Object<Rng, Ko::Crypto::IHash> {
public:
    static Rng* Create() { return new Rng(); }

    // The bytes are ignored and the size replaces the earlier one instead of adding to it: updates
    // of 16 and then 8 make Finish return 8 bytes.
    HRESULT Update(const BYTE*, UINT size) override
    {
        m_count = size;
        return S_OK;
    }

    // May be called repeatedly, unlike Hash::Finish, and draws new bytes each time. Without an
    // Update the count is 0 and the result is an empty buffer.
    HRESULT Finish(Ko::IBuffer** out) override
    {
        if (!out)
            return Vu::SetError(E_INVALIDARG);
        *out = nullptr;
        Vu::Buffer* buffer = Vu::Buffer::Create(m_count);
        if (!buffer)
            return E_OUTOFMEMORY;
        if (m_count && RAND_bytes(buffer->GetData(), static_cast<int>(m_count)) != 1) {
            // The buffer has not been handed out yet, so it is released here and *out stays null.
            buffer->Release();
            return Vu::SetError(E_INVALIDARG);
        }
        *out = buffer;
        return S_OK;
    }

private:
    Rng() noexcept = default;
    UINT m_count = 0;
};

}  // namespace Vu::Crypto

KO_API HRESULT Ko_CreateHash(UINT algorithm, Ko::Crypto::IHash** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&]() -> HRESULT {
        const ko::algorithm_descriptor* descriptor = ko::hash_algorithm_by_id(algorithm);
        if (!descriptor)
            throw std::invalid_argument("invalid algorithm");
        // Has to be decided before Hash::Open, which refuses the random source.
        if (ko::is_random_source(descriptor)) {
            *out = Vu::Crypto::Rng::Create();
            return S_OK;
        }
        *out = Vu::Crypto::Hash::Open(descriptor, false, nullptr, 0);
        return S_OK;
    });
}

// Number 0 is refused before any lookup, and Hash::Open refuses a random source, so no Rng comes
// from here. On failure *out is left unwritten.
KO_API HRESULT Ko_CreateHmac(UINT algorithm, const BYTE* key, UINT keySize, Ko::Crypto::IHash** out)
{
    if (!out || algorithm == 0)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&]() -> HRESULT {
        const ko::algorithm_descriptor* descriptor = ko::hash_algorithm_by_id(algorithm);
        if (!descriptor)
            throw std::invalid_argument("invalid algorithm");
        *out = Vu::Crypto::Hash::Open(descriptor, true, key, key ? keySize : 0);
        return S_OK;
    });
}
