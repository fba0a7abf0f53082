#include "crypto_algorithms.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

#include "md2.h"
#include "security_status.h"

namespace ko {

const algorithm_descriptor algorithm_table[algorithm_count] = {
    {"Protect", u"Protect"},     {"RC2", u"RC2"},
    {"RC4", u"RC4"},             {"DES", u"DES"},
    {"DESX", u"DESX"},           {"3DES", u"3DES"},
    {"3DES_112", u"3DES_112"},   {"AES", u"AES"},
    {"AES-CMAC", u"AES-CMAC"},   {"AES-GMAC", u"AES-GMAC"},
    {"XTS-AES", u"XTS-AES"},     {"MD2", u"MD2"},
    {"MD4", u"MD4"},             {"MD5", u"MD5"},
    {"SHA1", u"SHA1"},           {"SHA256", u"SHA256"},
    {"SHA384", u"SHA384"},       {"SHA512", u"SHA512"},
    {"DH", u"DH"},               {"ECDH", u"ECDH"},
    {"ECDH_P256", u"ECDH_P256"}, {"ECDH_P384", u"ECDH_P384"},
    {"ECDH_P521", u"ECDH_P521"}, {"DSA", u"DSA"},
    {"ECDSA", u"ECDSA"},         {"ECDSA_P256", u"ECDSA_P256"},
    {"ECDSA_P384", u"ECDSA_P384"}, {"ECDSA_P521", u"ECDSA_P521"},
    {"RSA", u"RSA"},             {"RNG", u"RNG"},
    {"FIPS186DSARNG", u"FIPS186DSARNG"}, {"DUALECRNG", u"DUALECRNG"},
};

const algorithm_descriptor* algorithm_named(const char* name) noexcept
{
    for (const algorithm_descriptor& d : algorithm_table)
        if (std::strcmp(d.name, name) == 0)
            return &d;
    return nullptr;
}

bool is_random_source(const algorithm_descriptor* descriptor) noexcept
{
    return descriptor == algorithm_named("RNG");
}

const algorithm_descriptor* hash_algorithm_by_id(UINT id) noexcept
{
    static const char* const names[] = {"RNG", "MD2", "MD4", "MD5", "SHA1", "SHA256", "SHA384", "SHA256"};
    return id < std::size(names) ? algorithm_named(names[id]) : nullptr;
}

const algorithm_descriptor* cipher_algorithm_by_id(UINT id) noexcept
{
    static const char* const names[] = {"DES", "DESX", "3DES", "3DES_112", "RC2",
                                        "RC4", "AES",  "AES-CMAC", "AES-GMAC", "XTS-AES"};
    return id < std::size(names) ? algorithm_named(names[id]) : nullptr;
}

OSSL_LIB_CTX* crypto_library()
{
    static OSSL_LIB_CTX* library = [] {
        OSSL_LIB_CTX* made = OSSL_LIB_CTX_new();
        if (!made)
            throw std::bad_alloc();
        // Both providers stay loaded for the life of the process.
        if (!OSSL_PROVIDER_load(made, "default"))
            net::throw_status(sec::E_SECPKG_NOT_FOUND);
        (void)OSSL_PROVIDER_load(made, "legacy");  // MD4, RC2, RC4, DES, DESX: absent means unsupported
        return made;
    }();
    return library;
}

std::vector<std::uint8_t> digest_bytes(const char* name, const void* data, std::size_t size)
{
    if (std::strcmp(name, "MD2") == 0) {
        md2 hash;
        hash.update(data, size);
        const auto digest = hash.finish();
        return {digest.begin(), digest.end()};
    }
    const char* evpName = std::strcmp(name, "SHA1") == 0     ? "SHA1"
                          : std::strcmp(name, "SHA256") == 0 ? "SHA2-256"
                          : std::strcmp(name, "SHA384") == 0 ? "SHA2-384"
                          : std::strcmp(name, "SHA512") == 0 ? "SHA2-512"
                                                             : name;
    EVP_MD* md = EVP_MD_fetch(crypto_library(), evpName, nullptr);
    if (!md)
        throw std::invalid_argument("invalid algorithm");
    std::vector<std::uint8_t> digest(static_cast<std::size_t>(EVP_MD_get_size(md)));
    unsigned int length = 0;
    const int ok = EVP_Digest(data, size, digest.data(), &length, md, nullptr);
    EVP_MD_free(md);
    if (!ok)
        net::throw_status(sec::E_INTERNAL_ERROR);
    digest.resize(length);
    return digest;
}

}  // namespace ko
