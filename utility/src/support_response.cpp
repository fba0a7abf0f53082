/*
 * Computes a 32-bit response to three challenge numbers and a mixing value, using HMAC-SHA-256
 * keyed with a secret kept for the installation. OSPInstallSupportSecret stores that secret, and
 * OSPSupportResponse reads it back under the same file name and length limits, so the secret has
 * to be installed first.
 */
#include "utility/support_response.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/known_folders.h"
#include "utility/installation_secrets.h"
#include "utility/stream_cipher.h"
#include "utility/translator.h"

namespace {

constexpr const char* kSecretFileName = "SupportSecret.key";
constexpr const char* kSecretWhat = "support secret";

// The byte order is fixed here, so the result does not depend on the machine: 0x01020304 becomes
// 04 03 02 01.
void PutLittleEndian(DWORD value, BYTE* bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<BYTE>(value >> (8 * i));
}

}  // namespace

CString OSPGetSupportSecretPath()
{
    return OSPGetInstallationSecretPath(kSecretFileName);
}

BOOL OSPInstallSupportSecret(const BYTE* secret, DWORD length)
{
    if (secret == nullptr || length < kSupportSecretMinimumLength || length > kSupportSecretMaximumLength) {
        OSPSetLastErrorFormatted("The support secret must hold %u to %u bytes", kSupportSecretMinimumLength,
                                 kSupportSecretMaximumLength);
        return FALSE;
    }
    return OSPWriteInstallationSecret(kSecretFileName, kSecretWhat, secret, length);
}

BOOL OSPSupportResponse(DWORD mixing, DWORD challenge1, DWORD challenge2, DWORD challenge3, DWORD& response)
{
    // Cleared first, so a failed call leaves 0 and not an old value; only the return value tells
    // success.
    response = 0;
    COSPSecretBytes secret;
    if (!OSPReadInstallationSecret(kSecretFileName, kSecretWhat, kSupportSecretMinimumLength,
                                   kSupportSecretMaximumLength, secret))
        return FALSE;
    // Four values of 4 bytes fill the message exactly. Their order is part of the computation:
    // swapping two different values changes the response.
    BYTE message[16];
    PutLittleEndian(mixing, message);
    PutLittleEndian(challenge1, message + 4);
    PutLittleEndian(challenge2, message + 8);
    PutLittleEndian(challenge3, message + 12);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    if (HMAC(EVP_sha256(), secret.bytes.data(), static_cast<int>(secret.bytes.size()), message, sizeof(message), mac,
             &macLength) == nullptr ||
        macLength < 4) {
        OSPSetLastErrorFormatted("The support response cannot be computed");
        return FALSE;
    }
    // The first four bytes are read with the highest first: 12 34 56 78 gives 0x12345678.
    response = (static_cast<DWORD>(mac[0]) << 24) | (static_cast<DWORD>(mac[1]) << 16) |
               (static_cast<DWORD>(mac[2]) << 8) | static_cast<DWORD>(mac[3]);
    OSPWipeMemory(mac, sizeof(mac));
    return TRUE;
}
