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
#include "utility/stream_cipher.h"
#include "utility/translator.h"

namespace {

constexpr const char* kSecretFileName = "SupportSecret.key";

// Key bytes wiped before their memory is released.
struct SecretBytes {
    std::vector<BYTE> bytes;
    ~SecretBytes()
    {
        if (!bytes.empty())
            OSPWipeMemory(bytes.data(), bytes.size());
    }
};

bool ReadSecret(const std::string& path, SecretBytes& secret)
{
    int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) {
        OSPSetLastErrorFormatted("No support secret is configured ('%s')", path.c_str());
        return false;
    }
    struct stat status;
    bool usable = fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    if (usable && (status.st_uid != geteuid() || (status.st_mode & 077) != 0)) {
        close(file);
        OSPSetLastErrorFormatted("The support secret '%s' is open to other users and is not used", path.c_str());
        return false;
    }
    if (usable && (status.st_size < kSupportSecretMinimumLength || status.st_size > kSupportSecretMaximumLength))
        usable = false;
    if (usable) {
        secret.bytes.resize(static_cast<size_t>(status.st_size));
        size_t done = 0;
        while (done < secret.bytes.size()) {
            ssize_t count = read(file, secret.bytes.data() + done, secret.bytes.size() - done);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            done += static_cast<size_t>(count);
        }
        usable = done == secret.bytes.size();
    }
    close(file);
    if (!usable)
        OSPSetLastErrorFormatted("The support secret '%s' cannot be used", path.c_str());
    return usable;
}

void PutLittleEndian(DWORD value, BYTE* bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<BYTE>(value >> (8 * i));
}

}  // namespace

CString OSPGetSupportSecretPath()
{
    std::string path = qm::platform::ProgramFolder(qm::platform::kConfigsFolderName) + "/" + kSecretFileName;
    return CString(path.c_str());
}

BOOL OSPInstallSupportSecret(const BYTE* secret, DWORD length)
{
    std::string path = OSPGetSupportSecretPath().GetString();
    if (secret == nullptr || length < kSupportSecretMinimumLength || length > kSupportSecretMaximumLength) {
        OSPSetLastErrorFormatted("The support secret must hold %u to %u bytes", kSupportSecretMinimumLength,
                                 kSupportSecretMaximumLength);
        return FALSE;
    }
    std::string folder = qm::platform::ProgramFolder(qm::platform::kConfigsFolderName);
    if (!qm::platform::CreateFolderPath(folder)) {
        OSPSetLastErrorFormatted("Unable to create the folder '%s'", folder.c_str());
        return FALSE;
    }
    // Written beside the target with mode 0600 from the start, then renamed
    // over it, so the secret is never readable by others nor half-written.
    std::string temporary = path + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int file = mkstemp(name.data());
    if (file < 0) {
        OSPSetLastErrorFormatted("Unable to write the support secret '%s'", path.c_str());
        return FALSE;
    }
    fchmod(file, S_IRUSR | S_IWUSR);
    size_t done = 0;
    bool written = true;
    while (done < length) {
        ssize_t count = write(file, secret + done, length - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            written = false;
            break;
        }
        done += static_cast<size_t>(count);
    }
    written = written && fsync(file) == 0;
    written = close(file) == 0 && written;
    if (!written || rename(name.data(), path.c_str()) != 0) {
        unlink(name.data());
        OSPSetLastErrorFormatted("Unable to write the support secret '%s'", path.c_str());
        return FALSE;
    }
    return TRUE;
}

BOOL OSPSupportResponse(DWORD mixing, DWORD challenge1, DWORD challenge2, DWORD challenge3, DWORD& response)
{
    response = 0;
    SecretBytes secret;
    if (!ReadSecret(OSPGetSupportSecretPath().GetString(), secret))
        return FALSE;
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
    response = (static_cast<DWORD>(mac[0]) << 24) | (static_cast<DWORD>(mac[1]) << 16) |
               (static_cast<DWORD>(mac[2]) << 8) | static_cast<DWORD>(mac[3]);
    OSPWipeMemory(mac, sizeof(mac));
    return TRUE;
}
