// Digests, keyed digests, random bytes, block-cipher keys and data protection.
#pragma once

#include "Ko/Buffer.h"
#include "Ko/Error.h"
#include "Ko/Handle.h"

namespace Ko::Crypto {

// Algorithm numbers of Ko_CreateHash and Ko_CreateHmac. 0 is the random-byte
// source (Ko_CreateHash only); 7 is SHA-256 again, no number selects SHA-512.
enum HashAlgorithm : UINT {
    HashRandom = 0,
    HashMd2 = 1,
    HashMd4 = 2,
    HashMd5 = 3,
    HashSha1 = 4,
    HashSha256 = 5,
    HashSha384 = 6,
    HashSha256Again = 7,
};

// Algorithm numbers of Ko_CreateSymmetricKey; 10 makes a data-protection key
// whose 4 key bytes are the ProtectionScope.
enum CipherAlgorithm : UINT {
    CipherDes = 0,
    CipherDesx = 1,
    Cipher3Des = 2,
    Cipher3Des112 = 3,
    CipherRc2 = 4,
    CipherRc4 = 5,
    CipherAes = 6,
    CipherAesCmac = 7,
    CipherAesGmac = 8,
    CipherXtsAes = 9,
    CipherProtect = 10,
};

// Who can open what a data-protection key protected: 0 any user of this
// machine, 1 this user; the memory scopes keep the length (a multiple of 16)
// and hold within 2 this process, 3 any process until the machine restarts,
// 4 this user's processes until the machine restarts.
enum ProtectionScope : UINT {
    ProtectLocalMachine = 0,
    ProtectCurrentUser = 1,
    ProtectSameProcess = 2,
    ProtectCrossProcess = 3,
    ProtectSameLogon = 4,
};

struct IHash : IUnknown {
    static constexpr GUID IID = {0x2A08A7FC, 0x48C9, 0x4024, {0xBD, 0x58, 0x4D, 0x87, 0x63, 0x0E, 0x33, 0x6C}};
    using BaseInterface = IUnknown;

    // Feeds bytes; for the random source, size is how many bytes Finish makes.
    virtual HRESULT Update(const BYTE* data, UINT size) = 0;
    // The digest (once per hash), or fresh random bytes (any number of times).
    virtual HRESULT Finish(Ko::IBuffer** out) = 0;

protected:
    ~IHash() = default;
};

struct IEncryptionKey : IUnknown {
    static constexpr GUID IID = {0x48FB5343, 0x1D05, 0x4A5A, {0xA8, 0xC7, 0x15, 0x00, 0x91, 0x3F, 0xB0, 0x19}};
    using BaseInterface = IUnknown;

    // One whole message each; the two reserved numbers are ignored (pass 0).
    virtual HRESULT Encrypt(const BYTE* data, UINT size, UINT reserved1, UINT reserved2, Ko::IBuffer** out) = 0;
    virtual HRESULT Decrypt(const BYTE* data, UINT size, UINT reserved1, UINT reserved2, Ko::IBuffer** out) = 0;

protected:
    ~IEncryptionKey() = default;
};

using Hash = Ko::Handle<IHash>;
using EncryptionKey = Ko::Handle<IEncryptionKey>;

}  // namespace Ko::Crypto

KO_API HRESULT Ko_CreateHash(UINT algorithm, Ko::Crypto::IHash** out);
// A null key counts as an empty key.
KO_API HRESULT Ko_CreateHmac(UINT algorithm, const BYTE* key, UINT keySize, Ko::Crypto::IHash** out);
KO_API HRESULT Ko_CreateSymmetricKey(UINT algorithm, const BYTE* key, UINT keySize, Ko::Crypto::IEncryptionKey** out);
