// ko::task: the lazily started coroutine task of the networking layers and the
// DICOM associations above them. A task runs when it is first awaited (or handed
// to ko::sync_wait / ko::spawn), suspends wherever its body waits for I/O, and
// hands control straight back to its awaiter when it ends, on whatever thread
// finished it. Failures travel as the exception that caused them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace cppcoro {

// Raised when a task is awaited whose coroutine was never created or is gone.
class broken_promise : public std::logic_error {
public:
    broken_promise() : std::logic_error("broken promise") {}
};

}  // namespace cppcoro

namespace ko {

template <class T = void>
class task;

namespace detail {

class task_promise_base {
public:
    std::suspend_always initial_suspend() const noexcept { return {}; }

    struct final_awaiter {
        bool await_ready() const noexcept { return false; }
        template <class Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> finished) noexcept
        {
            std::coroutine_handle<> next = finished.promise().m_continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    final_awaiter final_suspend() const noexcept { return {}; }

    void unhandled_exception() noexcept { m_exception = std::current_exception(); }
    void set_continuation(std::coroutine_handle<> continuation) noexcept { m_continuation = continuation; }

protected:
    void rethrow_if_failed() const
    {
        if (m_exception)
            std::rethrow_exception(m_exception);
    }

    std::coroutine_handle<> m_continuation;
    std::exception_ptr m_exception;
};

template <class T>
class task_promise final : public task_promise_base {
public:
    task<T> get_return_object() noexcept;

    template <class Value>
    void return_value(Value&& value) noexcept(std::is_nothrow_constructible_v<T, Value&&>)
    {
        m_value.emplace(std::forward<Value>(value));
    }

    T take_result()
    {
        rethrow_if_failed();
        if (!m_value)
            throw cppcoro::broken_promise();
        return std::move(*m_value);
    }

private:
    std::optional<T> m_value;
};

template <>
class task_promise<void> final : public task_promise_base {
public:
    task<void> get_return_object() noexcept;
    void return_void() const noexcept {}
    void take_result() const { rethrow_if_failed(); }
};

}  // namespace detail

template <class T>
class [[nodiscard]] task {
public:
    using promise_type = detail::task_promise<T>;
    using value_type = T;

    task() noexcept = default;
    explicit task(std::coroutine_handle<promise_type> handle) noexcept : m_handle(handle) {}
    task(task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    task& operator=(task&& other) noexcept
    {
        if (this != &other) {
            destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    task(const task&) = delete;
    task& operator=(const task&) = delete;
    ~task() { destroy(); }

    bool valid() const noexcept { return static_cast<bool>(m_handle); }
    // True once the body has returned or raised.
    bool is_ready() const noexcept { return !m_handle || m_handle.done(); }

    auto operator co_await() const& noexcept { return awaiter{m_handle}; }
    auto operator co_await() const&& noexcept { return awaiter{m_handle}; }

private:
    struct awaiter {
        std::coroutine_handle<promise_type> handle;

        // An already finished task is not suspended on.
        bool await_ready() const noexcept { return handle && handle.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting)
        {
            if (!handle)
                throw cppcoro::broken_promise();
            handle.promise().set_continuation(awaiting);
            return handle;
        }
        T await_resume()
        {
            if (!handle)
                throw cppcoro::broken_promise();
            return handle.promise().take_result();
        }
    };

    void destroy() noexcept
    {
        if (m_handle)
            m_handle.destroy();
        m_handle = {};
    }

    std::coroutine_handle<promise_type> m_handle;
};

namespace detail {

template <class T>
task<T> task_promise<T>::get_return_object() noexcept
{
    return task<T>(std::coroutine_handle<task_promise<T>>::from_promise(*this));
}

inline task<void> task_promise<void>::get_return_object() noexcept
{
    return task<void>(std::coroutine_handle<task_promise<void>>::from_promise(*this));
}

// The calling thread's run of ko::net::run_here while one runs a task (its
// sockets' waits are then done on this thread), else null. sync_wait hides it
// for as long as it waits, since its task's waits complete elsewhere.
inline thread_local void* t_waiting_thread = nullptr;

struct hidden_waiting_thread {
    void* saved = std::exchange(t_waiting_thread, nullptr);
    hidden_waiting_thread() = default;
    hidden_waiting_thread(const hidden_waiting_thread&) = delete;
    hidden_waiting_thread& operator=(const hidden_waiting_thread&) = delete;
    ~hidden_waiting_thread() { t_waiting_thread = saved; }
};

// A coroutine that starts at once and frees its own frame when it ends; the
// waiting and spawning helpers run their tasks inside one.
struct detached_coroutine {
    struct promise_type {
        detached_coroutine get_return_object() const noexcept { return {}; }
        std::suspend_never initial_suspend() const noexcept { return {}; }
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept { std::terminate(); }
    };
};

}  // namespace detail

// Runs the task to its end, blocking the calling thread (which must not be the
// one that would complete the task's I/O), and returns its result or rethrows
// its exception. The same wait serves tasks with and without a result.
template <class T>
T sync_wait(task<T> work)
{
    const detail::hidden_waiting_thread hidden;
    struct waiting_record {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        std::exception_ptr exception;
        std::conditional_t<std::is_void_v<T>, char, std::optional<T>> result{};
    } record;

    [](task<T>& awaited, waiting_record& r) -> detail::detached_coroutine {
        try {
            if constexpr (std::is_void_v<T>)
                co_await awaited;
            else
                r.result.emplace(co_await awaited);
        } catch (...) {
            r.exception = std::current_exception();
        }
        // Woken under the lock, so the waiter cannot leave (and free the
        // record) before this side has let go of it.
        std::lock_guard<std::mutex> guard(r.lock);
        r.done = true;
        r.finished.notify_all();
    }(work, record);

    std::unique_lock<std::mutex> guard(record.lock);
    record.finished.wait(guard, [&] { return record.done; });
    if (record.exception)
        std::rethrow_exception(record.exception);
    if constexpr (!std::is_void_v<T>)
        return std::move(*record.result);
}

// sync_wait with a limit: when the task has not ended after `limit` (zero:
// no limit), `cancel` runs once on the calling thread and the wait goes on
// until the task ends, which the cancel must bring about soon. `timed_out`
// tells the caller that the result (or failure) came from the cancel.
template <class T, class Cancel>
T sync_wait_for(task<T> work, std::chrono::milliseconds limit, Cancel&& cancel, bool& timed_out)
{
    timed_out = false;
    if (limit.count() <= 0)
        return sync_wait(std::move(work));
    const detail::hidden_waiting_thread hidden;
    struct waiting_record {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        std::exception_ptr exception;
        std::conditional_t<std::is_void_v<T>, char, std::optional<T>> result{};
    } record;

    [](task<T>& awaited, waiting_record& r) -> detail::detached_coroutine {
        try {
            if constexpr (std::is_void_v<T>)
                co_await awaited;
            else
                r.result.emplace(co_await awaited);
        } catch (...) {
            r.exception = std::current_exception();
        }
        std::lock_guard<std::mutex> guard(r.lock);
        r.done = true;
        r.finished.notify_all();
    }(work, record);

    std::unique_lock<std::mutex> guard(record.lock);
    if (!record.finished.wait_for(guard, limit, [&] { return record.done; })) {
        timed_out = true;
        guard.unlock();
        cancel();
        guard.lock();
        record.finished.wait(guard, [&] { return record.done; });
    }
    if (record.exception)
        std::rethrow_exception(record.exception);
    if constexpr (!std::is_void_v<T>)
        return std::move(*record.result);
}

// The same for callers that need not know whether the limit was reached.
template <class T>
T sync_wait_for(task<T> work, std::chrono::milliseconds limit, const std::function<void()>& expire)
{
    bool timed_out = false;
    return sync_wait_for(std::move(work), limit, expire, timed_out);
}

// Starts the task without waiting for it; `done` (optional) runs on the thread
// that finished it, with the exception that ended it or null.
inline void spawn(task<void> work, std::function<void(std::exception_ptr)> done = {})
{
    [](task<void> owned, std::function<void(std::exception_ptr)> report) -> detail::detached_coroutine {
        std::exception_ptr failure;
        try {
            co_await owned;
        } catch (...) {
            failure = std::current_exception();
        }
        if (report)
            report(failure);
    }(std::move(work), std::move(done));
}

}  // namespace ko
