#include "platform/shared_memory.h"

#include <fcntl.h>
#include <pthread.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/owned_object_file.h"
#include "platform/private_runtime_folder.h"
#include "platform/win_error.h"

namespace {

constexpr size_t kLongestEscapedName = 200;
constexpr size_t kKeptOfLongName = 180;
constexpr int kAttachAttempts = 100;

// The attachment lock covers the whole object (offset 0 to beyond the end).
bool AttachLock(int fd, short type, bool wait)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == -1) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool StillLinked(int fd, struct stat* status = nullptr)
{
    struct stat st {};
    if (fstat(fd, &st) == -1)
        return false;
    if (status)
        *status = st;
    return st.st_nlink > 0;
}

bool Fail(int err)
{
    qm::platform::SetLastErrorFromErrno(err);
    return false;
}

}  // namespace

namespace qm::platform {

static std::string EscapedObjectName(const char* name)
{
    const char* text = name ? name : "";
    // One computer, one namespace: the session and global prefixes name the same object.
    for (const char* prefix : {"Local\\", "Global\\"}) {
        if (strncasecmp(text, prefix, std::strlen(prefix)) == 0) {
            text += std::strlen(prefix);
            break;
        }
    }
    std::string escaped;
    for (const char* p = text; *p; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (ch >= 'A' && ch <= 'Z') {
            escaped += static_cast<char>(ch - 'A' + 'a');
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-') {
            escaped += static_cast<char>(ch);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02X", ch);
            escaped += hex;
        }
    }
    if (escaped.size() > kLongestEscapedName) {
        uint64_t hash = 1469598103934665603ULL;
        for (unsigned char ch : escaped)
            hash = (hash ^ ch) * 1099511628211ULL;
        char suffix[24];
        std::snprintf(suffix, sizeof(suffix), "~%016llx", static_cast<unsigned long long>(hash));
        escaped = escaped.substr(0, kKeptOfLongName) + suffix;
    }
    return escaped;
}

std::string SharedObjectName(const char* kind, const char* name)
{
    return "/qm-" + std::to_string(static_cast<unsigned long>(getuid())) + "-" + kind + "-" + EscapedObjectName(name);
}

std::string PrivateObjectPath(const char* kind, const char* name)
{
    const std::string folder = PrivateRuntimeFolder();
    if (folder.empty())
        return folder;
    return folder + "/qm-" + kind + "-" + EscapedObjectName(name);
}

bool SharedObjectInUse(const std::string& objectPath)
{
    if (objectPath.empty())
        return false;
    const int fd = open(objectPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1)
        return false;
    // Every process that has it attached holds a shared lock on it.
    const bool inUse = !AttachLock(fd, F_WRLCK, false);
    close(fd);
    return inUse;
}

SharedMemoryRegion::~SharedMemoryRegion() { Close(); }

bool SharedMemoryRegion::Create(const char* name, size_t size)
{
    if (size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return Attach(name, size, true);
}

bool SharedMemoryRegion::Open(const char* name) { return Attach(name, 0, false); }

bool SharedMemoryRegion::Attach(const char* name, size_t size, bool create)
{
    return AttachObject(PrivateObjectPath("shm", name), size, create, nullptr);
}

bool SharedMemoryRegion::AttachObject(const std::string& objectPath, size_t size, bool create,
                                      void (*initialise)(void*))
{
    Close();
    if (objectPath.empty())
        return Fail(errno != 0 ? errno : EACCES);  // no private runtime folder
    for (int attempt = 0; attempt < kAttachAttempts; ++attempt) {
        const int fd = OpenOwnedObjectFile(objectPath, create);
        if (fd == -1) {
            if (GetLastError() == ERROR_PATH_NOT_FOUND && !create)
                SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }

        struct stat st {};
        if (AttachLock(fd, F_WRLCK, false)) {
            // Nobody else has it open: whatever it holds was left behind.
            if (!StillLinked(fd)) {
                close(fd);
                continue;
            }
            if (!create) {
                unlink(objectPath.c_str());
                close(fd);
                SetLastError(ERROR_FILE_NOT_FOUND);
                return false;
            }
            if (ftruncate(fd, 0) == -1 || ftruncate(fd, static_cast<off_t>(size)) == -1) {
                const int err = errno;
                unlink(objectPath.c_str());
                close(fd);
                return Fail(err);
            }
            void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (view == MAP_FAILED) {
                const int err = errno;
                unlink(objectPath.c_str());
                close(fd);
                return Fail(err);
            }
            if (initialise)
                initialise(view);
            AttachLock(fd, F_RDLCK, false);  // downgrading never conflicts
            m_fd = fd;
            m_view = view;
            m_size = size;
            m_objectPath = objectPath;
            SetLastError(ERROR_SUCCESS);
            return true;
        }

        // Others have it open; wait while one of them resets or removes it.
        if (!AttachLock(fd, F_RDLCK, true)) {
            const int err = errno;
            close(fd);
            return Fail(err);
        }
        if (!StillLinked(fd, &st) || st.st_size <= 0) {
            close(fd);
            continue;
        }
        const size_t present = static_cast<size_t>(st.st_size);
        void* view = mmap(nullptr, present, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED) {
            const int err = errno;
            close(fd);
            return Fail(err);
        }
        m_fd = fd;
        m_view = view;
        m_size = present;
        m_objectPath = objectPath;
        SetLastError(create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return true;
    }
    SetLastError(ERROR_BUSY);
    return false;
}

void SharedMemoryRegion::Close() { Release(false); }

void SharedMemoryRegion::Release(bool keepView)
{
    if (m_view && !keepView)
        munmap(m_view, m_size);
    if (m_fd != -1) {
        // The last one out removes the name.
        if (AttachLock(m_fd, F_WRLCK, false) && StillLinked(m_fd))
            unlink(m_objectPath.c_str());
        // A mapping that stays keeps the open file, and so its lock, alive.
        AttachLock(m_fd, F_UNLCK, false);
        close(m_fd);
    }
    m_fd = -1;
    m_view = nullptr;
    m_size = 0;
    m_objectPath.clear();
}

struct NamedMutex::State {
    pthread_mutex_t mutex;
};

namespace {

void InitialiseMutex(void* memory)
{
    auto* mutex = static_cast<pthread_mutex_t*>(memory);
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

}  // namespace

NamedMutex::~NamedMutex() { Close(); }

bool NamedMutex::Open(const char* name)
{
    Close();
    if (!m_region.AttachObject(PrivateObjectPath("mutex", name), sizeof(State), true, InitialiseMutex))
        return false;
    if (m_region.Size() < sizeof(State)) {
        m_region.Close();
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    m_state = static_cast<State*>(m_region.Data());
    return true;
}

void NamedMutex::Close()
{
    // A thread that still owns the mutex abandons it when it ends; the kernel
    // marks that through the thread's own mapping, so the bytes stay mapped.
    bool ownedHere = false;
    if (m_state) {
        const int owner = m_state->mutex.__data.__lock & 0x3FFFFFFF;  // FUTEX_TID_MASK
        ownedHere = owner != 0 && access(("/proc/self/task/" + std::to_string(owner)).c_str(), F_OK) == 0;
    }
    m_state = nullptr;
    m_region.Release(ownedHere);
}

DWORD NamedMutex::Wait(DWORD milliseconds)
{
    if (!m_state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    int result;
    if (milliseconds == INFINITE) {
        result = pthread_mutex_lock(&m_state->mutex);
    } else if (milliseconds == 0) {
        result = pthread_mutex_trylock(&m_state->mutex);
    } else {
        struct timespec deadline {};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        result = pthread_mutex_clocklock(&m_state->mutex, CLOCK_MONOTONIC, &deadline);
    }
    switch (result) {
    case 0:
        return WAIT_OBJECT_0;
    case EOWNERDEAD:
        // The owner ended while holding it: ownership passes to this thread.
        pthread_mutex_consistent(&m_state->mutex);
        return WAIT_ABANDONED;
    case EBUSY:
    case ETIMEDOUT:
        return WAIT_TIMEOUT;
    default:
        qm::platform::SetLastErrorFromErrno(result);
        return WAIT_FAILED;
    }
}

BOOL NamedMutex::Release()
{
    if (!m_state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const int result = pthread_mutex_unlock(&m_state->mutex);
    if (result == 0)
        return TRUE;
    SetLastError(result == EPERM ? ERROR_NOT_OWNER : qm::platform::Win32ErrorFromErrno(result));
    return FALSE;
}

}  // namespace qm::platform
