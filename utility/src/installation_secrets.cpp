#include "utility/installation_secrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "utility/stream_cipher.h"
#include "utility/translator.h"

namespace {

bool WriteAll(int file, const BYTE* bytes, size_t length)
{
    size_t done = 0;
    while (done < length) {
        ssize_t count = write(file, bytes + done, length - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

}  // namespace

void COSPSecretBytes::Wipe()
{
    if (!bytes.empty())
        OSPWipeMemory(bytes.data(), bytes.size());
    bytes.clear();
}

CString OSPGetInstallationSecretPath(const char* name)
{
    std::string path = qm::platform::ProgramFolder(qm::platform::kConfigsFolderName) + "/" + name;
    return CString(path.c_str());
}

BOOL OSPReadInstallationSecret(const char* name, const char* what, DWORD minimumLength, DWORD maximumLength,
                               COSPSecretBytes& secret)
{
    secret.Wipe();
    const std::string path = OSPGetInstallationSecretPath(name).GetString();
    int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) {
        OSPSetLastErrorFormatted("No %s is configured ('%s')", what, path.c_str());
        return FALSE;
    }
    struct stat status;
    bool usable = fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    if (usable && (status.st_uid != geteuid() || (status.st_mode & 077) != 0)) {
        close(file);
        OSPSetLastErrorFormatted("The %s '%s' is open to other users and is not used", what, path.c_str());
        return FALSE;
    }
    if (usable && (status.st_size < static_cast<off_t>(minimumLength) || status.st_size > static_cast<off_t>(maximumLength)))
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
    if (!usable) {
        secret.Wipe();
        OSPSetLastErrorFormatted("The %s '%s' cannot be used", what, path.c_str());
    }
    return usable ? TRUE : FALSE;
}

BOOL OSPWriteInstallationSecret(const char* name, const char* what, const BYTE* secret, DWORD length)
{
    const std::string path = OSPGetInstallationSecretPath(name).GetString();
    const std::string folder = qm::platform::ProgramFolder(qm::platform::kConfigsFolderName);
    if (!qm::platform::CreateFolderPath(folder)) {
        OSPSetLastErrorFormatted("Unable to create the folder '%s'", folder.c_str());
        return FALSE;
    }
    std::string temporary = path + ".XXXXXX";
    int file = mkstemp(temporary.data());
    if (file < 0) {
        OSPSetLastErrorFormatted("Unable to write the %s '%s'", what, path.c_str());
        return FALSE;
    }
    fchmod(file, S_IRUSR | S_IWUSR);
    bool written = (secret != nullptr || length == 0) && WriteAll(file, secret, length) && fsync(file) == 0;
    written = close(file) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        OSPSetLastErrorFormatted("Unable to write the %s '%s'", what, path.c_str());
        return FALSE;
    }
    return TRUE;
}

BOOL OSPRemoveInstallationSecret(const char* name)
{
    const std::string path = OSPGetInstallationSecretPath(name).GetString();
    int file = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file >= 0) {
        struct stat status;
        if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
            std::string zeros(static_cast<size_t>(status.st_size), '\0');
            WriteAll(file, reinterpret_cast<const BYTE*>(zeros.data()), zeros.size());
            fsync(file);
        }
        close(file);
    }
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}
