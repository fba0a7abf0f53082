#include "waiting_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

#include "kocore/completion_pool.h"
#include "stream.h"

namespace ko::net {

namespace {

// One wake-up descriptor per thread, made on its first run and kept until
// the thread ends; nested runs share it (each checks its own state before it
// polls, so a wake-up taken by another run is never lost).
class wake_descriptor {
public:
    wake_descriptor() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        if (m_fd < 0)
            throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    ~wake_descriptor() { ::close(m_fd); }
    wake_descriptor(const wake_descriptor&) = delete;
    wake_descriptor& operator=(const wake_descriptor&) = delete;
    int fd() const noexcept { return m_fd; }

private:
    int m_fd;
};

int ThreadWakeFd()
{
    thread_local wake_descriptor descriptor;
    return descriptor.fd();
}

void Drain(int fd) noexcept
{
    eventfd_t ignored = 0;
    while (::eventfd_read(fd, &ignored) == 0) {
    }
}

}  // namespace

waiting_thread::waiting_thread(std::chrono::milliseconds limit, std::function<void()> cancel)
    : m_outer(detail::t_waiting_thread), m_limit(&m_ownLimit), m_wakeFd(ThreadWakeFd()),
      m_thread(std::this_thread::get_id())
{
    auto* outer = static_cast<waiting_thread*>(m_outer);
    if (outer && limit.count() <= 0) {
        m_limit = outer->m_limit;
    } else if (limit.count() > 0) {
        m_ownLimit.deadline = std::chrono::steady_clock::now() + limit;
        m_ownLimit.set = true;
        m_ownLimit.cancel = std::move(cancel);
    }
    detail::t_waiting_thread = this;
}

waiting_thread::~waiting_thread()
{
    detail::t_waiting_thread = m_outer;
    // Waits of tasks that outlive the run continue through the reactor; one
    // that cannot (its socket cancelled, or no memory for the reactor's wait)
    // ends with the cancelled error.
    for (const pending& wait : m_waits) {
        bool handed = false;
        if (wait.handle && wait.until != clock::time_point::max()) {
            // A bounded wait ends as if its bound had passed: its receive
            // reads what is there and waits again, unbounded, where it goes on.
            wait.handle->forget_waiting_thread(this);
            *wait.error = 0;
            const std::coroutine_handle<> resume = wait.resume;
            try {
                Vu::CompletionPool::Instance().Submit([resume] { resume.resume(); });
                continue;
            } catch (...) {
            }
        } else if (wait.handle) {
            wait.handle->forget_waiting_thread(this);
            try {
                wait.handle->start_reactor_wait(wait.events == POLLOUT, *wait.error, wait.resume);
                handed = true;
            } catch (...) {
            }
        }
        if (!handed) {
            *wait.error = error_operation_aborted;
            const std::coroutine_handle<> resume = wait.resume;
            try {
                Vu::CompletionPool::Instance().Submit([resume] { resume.resume(); });
            } catch (...) {
                resume.resume();
            }
        }
    }
    // A finish on another thread is over before the run's memory goes.
    std::lock_guard<std::mutex> guard(m_lock);
}

void waiting_thread::add_wait(socket_handle& handle, bool write, int& error, std::coroutine_handle<> resume,
                              std::chrono::nanoseconds bound)
{
    clock::time_point until = clock::time_point::max();
    if (bound.count() > 0) {
        until = clock::now() + bound;
        ++m_bounded;
    }
    m_waits.push_back({&handle, static_cast<short>(write ? POLLOUT : POLLIN), &error, resume, until});
    if (!handle.remember_waiting_thread(this)) {
        // Cancelled already: the wait ends at the run's next turn.
        m_waits.back().handle = nullptr;
    }
}

void waiting_thread::finish() noexcept
{
    if (std::this_thread::get_id() == m_thread) {
        m_done.store(true, std::memory_order_release);
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_done.store(true, std::memory_order_release);
    wake();
}

void waiting_thread::wake() noexcept { ::eventfd_write(m_wakeFd, 1); }

void waiting_thread::complete(std::size_t index, int error)
{
    const pending wait = m_waits[index];
    m_waits.erase(m_waits.begin() + static_cast<std::ptrdiff_t>(index));
    if (wait.until != clock::time_point::max())
        --m_bounded;
    if (wait.handle)
        wait.handle->forget_waiting_thread(this);
    *wait.error = error;
    wait.resume.resume();
}

bool waiting_thread::complete_passed(clock::time_point now)
{
    for (std::size_t i = 0; i < m_waits.size(); ++i) {
        if (m_waits[i].until <= now) {
            complete(i, 0);
            return true;
        }
    }
    return false;
}

bool waiting_thread::run()
{
    while (!m_done.load(std::memory_order_acquire)) {
        // Waits on sockets that were cancelled end first, with that error.
        bool resumed = false;
        for (std::size_t i = 0; i < m_waits.size(); ++i) {
            if (!m_waits[i].handle || m_waits[i].handle->cancelled()) {
                complete(i, error_operation_aborted);
                resumed = true;
                break;
            }
        }
        if (resumed)
            continue;

        // The poll ends by the limit or the nearest bound of a wait,
        // whichever comes first; a bound already passed ends its wait now,
        // even while other sockets keep the poll busy.
        clock::time_point wakeAt = clock::time_point::max();
        if (m_limit->set && !m_limit->expired)
            wakeAt = m_limit->deadline;
        clock::time_point now{};
        if (m_bounded > 0) {
            now = clock::now();
            if (complete_passed(now))
                continue;
            for (const pending& wait : m_waits)
                wakeAt = std::min(wakeAt, wait.until);
        } else if (wakeAt != clock::time_point::max()) {
            now = clock::now();
        }
        timespec span{};
        timespec* timeout = nullptr;
        if (wakeAt != clock::time_point::max()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(wakeAt - now, clock::duration::zero()));
            const auto seconds = std::min<std::chrono::nanoseconds::rep>(left.count() / 1000000000, 1 << 30);
            span.tv_sec = static_cast<time_t>(seconds);
            span.tv_nsec = static_cast<long>(left.count() % 1000000000);
            timeout = &span;
        }
        m_polled.clear();
        m_polled.push_back({m_wakeFd, POLLIN, 0});
        for (const pending& wait : m_waits)
            m_polled.push_back({wait.handle->native(), wait.events, 0});
        const int ready = ::ppoll(m_polled.data(), m_polled.size(), timeout, nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            // No poll: every wait fails, as a cancelled one would.
            while (!m_waits.empty())
                complete(0, error_operation_aborted);
            continue;
        }
        if (ready == 0) {
            // A bound that passed is found at the top of the loop.
            if (m_limit->set && !m_limit->expired && clock::now() >= m_limit->deadline) {
                m_limit->expired = true;
                if (m_limit->cancel)
                    m_limit->cancel();
            }
            continue;
        }
        if (m_polled[0].revents)
            Drain(m_wakeFd);
        // Resume the first ready wait; the rest are found again by the next
        // poll, which costs less than keeping a wait whose task has moved on.
        for (std::size_t i = 1; i < m_polled.size(); ++i) {
            if (m_polled[i].revents) {
                complete(i - 1, 0);
                break;
            }
        }
    }
    // An inner run's expiry belongs to the outer run too: they share it.
    return m_limit->expired;
}

}  // namespace ko::net
