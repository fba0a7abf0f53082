// Caller-side sinks for the synchronisation tests: cancellation sinks that
// record their calls, and timer sinks that signal a condition.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Ko/Ko.h"
#include "kocore/object.h"

namespace kotest {

// Appends its number to a shared log when called; may run an action too.
class CancelSink final : public Ko::Object<CancelSink, Ko::ICancellationEvent> {
public:
    CancelSink(int number, std::vector<int>* log, std::atomic<int>* destroyed = nullptr)
        : m_number(number), m_log(log), m_destroyed(destroyed)
    {
    }
    ~CancelSink() override
    {
        if (m_destroyed)
            m_destroyed->fetch_add(1);
    }
    void OnCancelled(Ko::ICancellationToken* token) override
    {
        m_log->push_back(m_number);
        if (m_action)
            m_action(token);
    }
    void SetAction(std::function<void(Ko::ICancellationToken*)> action) { m_action = std::move(action); }

private:
    int m_number;
    std::vector<int>* m_log;
    std::atomic<int>* m_destroyed;
    std::function<void(Ko::ICancellationToken*)> m_action;
};

// Counts its calls and wakes whoever waits for a number of them. A pending
// delivery may keep it alive past its test, so it shares its counter.
class TimerSink final : public Ko::Object<TimerSink, Ko::ITimerEvents> {
public:
    explicit TimerSink(std::shared_ptr<std::atomic<int>> destroyed = nullptr) : m_destroyed(std::move(destroyed)) {}
    ~TimerSink() override
    {
        if (m_destroyed)
            m_destroyed->fetch_add(1);
    }
    void OnTimer(Ko::ITimer* timer) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_calls;
        m_lastTimer = timer;
        m_called.notify_all();
    }
    // Waits until at least `calls` calls were made (true) or 5 s passed.
    bool WaitForCalls(int calls)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_called.wait_for(lock, std::chrono::seconds(5), [&] { return m_calls >= calls; });
    }
    int Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    Ko::ITimer* LastTimer()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastTimer;
    }

private:
    std::shared_ptr<std::atomic<int>> m_destroyed;
    std::mutex m_mutex;
    std::condition_variable m_called;
    int m_calls = 0;
    Ko::ITimer* m_lastTimer = nullptr;
};

template <class T>
Ko::Handle<T> Adopt(T* pointer)
{
    Ko::Handle<T> handle;
    *handle.ReleaseAndGetAddressOf() = pointer;
    return handle;
}

inline HRESULT RecordedError()
{
    Ko::Error error;
    return error.Get() ? error->GetCode() : 0;
}

}  // namespace kotest
