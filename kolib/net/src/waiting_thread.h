// ko::net::run_here: runs a task to its end on the calling thread, which
// meanwhile waits for the task's sockets itself (poll) and resumes the task
// where it waits. A blocking step thus reads its answer and completes on the
// thread of its caller, with no hop from the reactor to the completion pool
// and from there to the caller. A wait that is still pending when the task has
// ended (one of a task the run started without awaiting it) moves to the
// reactor. Runs nest: a run started inside another keeps the outer one's time
// limit.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "task.h"

namespace ko::net {

class socket_handle;

class waiting_thread {
public:
    // The run of the calling thread, or null (also inside a sync_wait).
    static waiting_thread* current() noexcept { return static_cast<waiting_thread*>(detail::t_waiting_thread); }

    // Runs installed on this thread until run() returns; a zero limit is
    // none (an inner run keeps the outer one's).
    waiting_thread(std::chrono::milliseconds limit, std::function<void()> cancel);
    ~waiting_thread();
    waiting_thread(const waiting_thread&) = delete;
    waiting_thread& operator=(const waiting_thread&) = delete;

    // A socket wait of the task (from socket_handle::start_wait on this
    // thread); one with a bound (non-zero) also ends, with 0, when it passes.
    void add_wait(socket_handle& handle, bool write, int& error, std::coroutine_handle<> resume,
                  std::chrono::nanoseconds bound);
    // The task has ended (from any thread).
    void finish() noexcept;
    // Wakes the run's poll (a socket it waits for was cancelled).
    void wake() noexcept;
    // Waits and resumes until finish(); true when the limit ran out, after
    // which the cancel ran once and the task was waited for to its end.
    bool run();

private:
    using clock = std::chrono::steady_clock;
    struct pending {
        socket_handle* handle;
        short events;
        int* error;
        std::coroutine_handle<> resume;
        clock::time_point until;  // clock::time_point::max(): unbounded
    };
    struct limit {
        std::chrono::steady_clock::time_point deadline{};
        bool set = false;
        bool expired = false;
        std::function<void()> cancel;
    };
    // Ends one wait with the error and resumes its task.
    void complete(std::size_t index, int error);
    // Ends the first bounded wait whose bound has passed; false when none has.
    bool complete_passed(clock::time_point now);

    void* m_outer;
    limit m_ownLimit;
    limit* m_limit;
    int m_wakeFd;
    std::thread::id m_thread;
    std::vector<pending> m_waits;
    std::size_t m_bounded = 0;  // waits in m_waits with a bound
    std::vector<pollfd> m_polled;
    std::atomic<bool> m_done{false};
    std::mutex m_lock;  // a finish from another thread against the run's end
};

// run_here with a limit: when the task has not ended after `limit` (zero: no
// limit), `cancel` runs once on the calling thread and the run goes on until
// the task ends, which the cancel must bring about soon. `timed_out` tells
// the caller that the result (or failure) came from the cancel.
template <class T>
T run_here(task<T> work, std::chrono::milliseconds limit, std::function<void()> cancel, bool& timed_out)
{
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<T>, char, std::optional<T>> result{};
    waiting_thread runner(limit, std::move(cancel));
    [](task<T>& awaited, waiting_thread& r, std::exception_ptr& f, decltype(result)& out) -> detail::detached_coroutine {
        try {
            if constexpr (std::is_void_v<T>)
                co_await awaited;
            else
                out.emplace(co_await awaited);
        } catch (...) {
            f = std::current_exception();
        }
        r.finish();
    }(work, runner, failure, result);
    timed_out = runner.run();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

template <class T>
T run_here(task<T> work)
{
    bool timed_out = false;
    return run_here(std::move(work), std::chrono::milliseconds(0), {}, timed_out);
}

}  // namespace ko::net
