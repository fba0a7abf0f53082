// COSPTimer: a window timer bound to one window, with an identifier unique
// across the program (from the timer identifier generator), so that a window
// running several timers tells from WM_TIMER which one fired. UI thread only.
#pragma once

#include "platform/sync.h"
#include "platform/ui/wnd.h"

// Keeps the window and the interval but sets no timer.
constexpr UINT OSP_TIMER_ARMED_ONLY = 0xFFFFFFFFu;

class COSPTimer {
public:
    COSPTimer() = default;
    COSPTimer(const COSPTimer&) = delete;
    COSPTimer& operator=(const COSPTimer&) = delete;

    // Stops; then, with a live window and an interval, starts on it.
    virtual void Start(CWnd* window, UINT interval);
    virtual ~COSPTimer();
    virtual void Stop();
    // Stops, takes the interval and starts again on the stored window.
    virtual void SetInterval(UINT interval);
    virtual void Restart();
    virtual BOOL IsTimerID(UINT_PTR id) const;
    virtual BOOL IsRunning() const;
    virtual UINT GetTimerID() const;

    UINT GetInterval() const { return m_interval; }
    CWnd* GetWindow() const { return m_window; }

private:
    void StartTimer();
    // The stored window while its handle still names it.
    CWnd* LiveWindow() const;

    UINT m_timerId = 0;
    CWnd* m_window = nullptr;
    HWND m_handle = nullptr;  // to tell a destroyed window without touching it
    UINT m_interval = 0;
    CCriticalSection m_lock;
};
