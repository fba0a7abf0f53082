#include "protection_keys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/known_folders.h"
#include "platform/win_error.h"
#include "security_status.h"

namespace ko::protection {

namespace {

constexpr mode_t kUserKeyMode = 0600;
constexpr mode_t kMachineKeyMode = 0644;

[[noreturn]] void ThrowErrno(int error)
{
    net::throw_status(static_cast<HRESULT>(0x80070000u | qm::platform::Win32ErrorFromErrno(error)));
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

bool ReadKey(const std::string& path, mode_t allowed, key& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        ThrowErrno(errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || (info.st_mode & 0777 & ~allowed) != 0 || (info.st_uid != ::geteuid() && info.st_uid != 0) ||
        info.st_size != static_cast<off_t>(out.size())) {
        // A key others may change (or read, for the user's key) protects nothing.
        ::close(fd);
        net::throw_status(static_cast<HRESULT>(0x80070005));  // access denied
    }
    const ssize_t got = ::read(fd, out.data(), out.size());
    ::close(fd);
    if (got != static_cast<ssize_t>(out.size()))
        net::throw_status(static_cast<HRESULT>(0x8007000D));  // invalid data
    return true;
}

// Reads the key, or makes one; two processes making it at once agree, because
// the file only appears (by link) once complete, and the loser reads the winner's.
key LoadOrCreate(const std::string& path, mode_t mode)
{
    key value{};
    if (ReadKey(path, mode, value))
        return value;
    if (!qm::platform::CreateFolderPath(FolderOf(path)))
        ThrowErrno(errno);
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        ThrowErrno(errno);
    key fresh{};
    bool written = RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) == 1 && ::fchmod(fd, mode) == 0 &&
                   ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) && ::fsync(fd) == 0;
    ::close(fd);
    OPENSSL_cleanse(fresh.data(), fresh.size());
    const int linkError = written && ::link(temporary.c_str(), path.c_str()) != 0 ? errno : 0;
    ::unlink(temporary.c_str());
    if (!written)
        net::throw_status(static_cast<HRESULT>(0x8007001F));
    if (linkError && linkError != EEXIST)
        ThrowErrno(linkError);
    if (!ReadKey(path, mode, value))
        ThrowErrno(ENOENT);
    return value;
}

std::string BootId()
{
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(file, id);
    return id;
}

}  // namespace

std::string machine_key_path()
{
    std::string programData;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_CREATE, nullptr, &programData)))
        net::throw_status(static_cast<HRESULT>(0x80070003));
    return programData + "/Orvane/QM/Protect/machine.key";
}

std::string user_key_path()
{
    return qm::platform::XdgDataHome() + "/Orvane/QM/Protect/user.key";
}

// Read on every use, so that a key file whose permissions were opened up
// since is refused at once.
const key& machine_key()
{
    thread_local key value{};
    value = LoadOrCreate(machine_key_path(), kMachineKeyMode);
    return value;
}

const key& user_key()
{
    thread_local key value{};
    value = LoadOrCreate(user_key_path(), kUserKeyMode);
    return value;
}

const key& process_key()
{
    static const key value = [] {
        key made{};
        if (RAND_bytes(made.data(), static_cast<int>(made.size())) != 1)
            net::throw_status(sec::E_INTERNAL_ERROR);
        return made;
    }();
    return value;
}

key boot_key(bool perUser)
{
    const key& base = perUser ? user_key() : machine_key();
    const std::string label = std::string(perUser ? "same-logon:" : "cross-process:") + BootId();
    key derived{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), base.data(), static_cast<int>(base.size()),
              reinterpret_cast<const unsigned char*>(label.data()), label.size(), derived.data(), &length))
        net::throw_status(sec::E_INTERNAL_ERROR);
    return derived;
}

}  // namespace ko::protection
