#include "kodicom/mapped_source.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>

#include "platform/codepage.h"
#include "platform/win_error.h"
#include "runtime_utils.h"
#include "time_helpers.h"

namespace ko::dicom {
namespace {

// One watched view. A slot is taken by setting `used`; `start` is published
// last and cleared first, so the fault handler sees either a whole slot or
// none.
struct GuardSlot {
    std::atomic<bool> used{false};
    std::atomic<uintptr_t> start{0};
    std::atomic<size_t> length{0};
    std::atomic<bool> damaged{false};
};

GuardSlot g_slots[detail::kGuardedViews];
std::atomic<int> g_slotsInUse{0};  // one past the highest slot ever taken
uintptr_t g_pageSize = 4096;
struct sigaction g_previous {};
std::once_flag g_installed;

// Hands a fault the guard does not own to whoever handled SIGBUS before.
void PassOn(int signal, siginfo_t* info, void* context)
{
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) {
            g_previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    // The default action: the faulting access repeats and ends the process
    // as it would have without the guard.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
    if (info->si_code <= 0)
        raise(signal);  // sent, not a fault: nothing repeats it
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const int saved = errno;
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    const int count = g_slotsInUse.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        GuardSlot& slot = g_slots[i];
        const uintptr_t start = slot.start.load(std::memory_order_acquire);
        if (start == 0 || address < start)
            continue;
        const size_t length = slot.length.load(std::memory_order_relaxed);
        if (address - start >= length)
            continue;
        // Zero pages from the faulting page to the view's end: the lost part
        // of the file reads as zeros from now on.
        const uintptr_t page = address & ~(g_pageSize - 1);
        const uintptr_t end = (start + length + g_pageSize - 1) & ~(g_pageSize - 1);
        void* replaced = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                              MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (replaced != MAP_FAILED) {
            slot.damaged.store(true, std::memory_order_release);
            errno = saved;
            return;
        }
        break;
    }
    errno = saved;
    PassOn(signal, info, context);
}

void InstallGuard()
{
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0)
        g_pageSize = static_cast<uintptr_t>(page);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previous);
}

int Watch(const uint8_t* data, size_t size) noexcept
{
    std::call_once(g_installed, InstallGuard);
    for (int i = 0; i < detail::kGuardedViews; ++i) {
        bool expected = false;
        if (!g_slots[i].used.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            continue;
        g_slots[i].damaged.store(false, std::memory_order_relaxed);
        g_slots[i].length.store(size, std::memory_order_relaxed);
        g_slots[i].start.store(reinterpret_cast<uintptr_t>(data), std::memory_order_release);
        int inUse = g_slotsInUse.load(std::memory_order_relaxed);
        while (inUse < i + 1 && !g_slotsInUse.compare_exchange_weak(inUse, i + 1, std::memory_order_release)) {
        }
        return i;
    }
    return -1;
}

void Unwatch(int slot) noexcept
{
    if (slot < 0)
        return;
    g_slots[slot].start.store(0, std::memory_order_release);
    g_slots[slot].length.store(0, std::memory_order_relaxed);
    g_slots[slot].used.store(false, std::memory_order_release);
}

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

int64_t ModifiedNs(const struct stat& info) noexcept
{
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + static_cast<int64_t>(info.st_mtim.tv_nsec);
}

}  // namespace

bool mapped_source::shows_file_at(const char* path) const noexcept
{
    struct stat info {};
    if (!path || stat(path, &info) != 0)
        return false;
    return static_cast<uint64_t>(info.st_dev) == m_device && static_cast<uint64_t>(info.st_ino) == m_inode &&
           static_cast<uint64_t>(info.st_size) == m_size && ModifiedNs(info) == m_modifiedNs && !damaged();
}

std::shared_ptr<const mapped_source> mapped_source::open(std::u16string_view path)
{
    const std::string native = qm::platform::Utf16ToUtf8(path);
    Descriptor file{::open(native.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        Vu::RaiseErrno(errno);
    struct stat info {};
    if (fstat(file.fd, &info) != 0)
        Vu::RaiseErrno(errno);
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size > Vu::kLargestWholeFile)
        Vu::RaiseWin32(ERROR_FILE_TOO_LARGE);
    if (size == 0)
        Vu::RaiseWin32(ERROR_FILE_INVALID);  // an empty file cannot be mapped
    void* view = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, file.fd, 0);
    if (view == MAP_FAILED)
        Vu::RaiseErrno(errno);
    const auto* data = static_cast<const uint8_t*>(view);
    const int slot = Watch(data, static_cast<size_t>(size));
    std::shared_ptr<const mapped_source> source;
    try {
        source.reset(new mapped_source(data, static_cast<size_t>(size), slot, static_cast<uint64_t>(info.st_dev),
                                       static_cast<uint64_t>(info.st_ino), ModifiedNs(info)));
    } catch (...) {
        Unwatch(slot);
        munmap(view, static_cast<size_t>(size));
        throw;
    }
    return source;
}

mapped_source::~mapped_source()
{
    Unwatch(m_slot);
    munmap(const_cast<uint8_t*>(m_data), m_size);
}

void mapped_source::release(const uint8_t* bytes, size_t count) const noexcept
{
    const auto start = reinterpret_cast<uintptr_t>(m_data);
    const uintptr_t end = (start + m_size + g_pageSize - 1) & ~(g_pageSize - 1);
    const auto first = reinterpret_cast<uintptr_t>(bytes);
    if (count == 0 || first < start || first + count > start + m_size)
        return;
    // Rounded out: the view begins on a page and owns its last page whole.
    const uintptr_t from = first & ~(g_pageSize - 1);
    const uintptr_t to = std::min(end, (first + count + g_pageSize - 1) & ~(g_pageSize - 1));
    // On a shared view only the process's mapping goes; the guard's zero
    // pages in place of a lost part come back as zero pages. A failure
    // leaves the pages resident, which is no worse than before.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

bool mapped_source::damaged() const noexcept
{
    return m_slot >= 0 && g_slots[m_slot].damaged.load(std::memory_order_acquire);
}

}  // namespace ko::dicom
