#include "utility_ui/window_timer.h"

#include "utility/id_generator.h"

COSPTimer::~COSPTimer()
{
    Stop();
}

CWnd* COSPTimer::LiveWindow() const
{
    if (!m_window || !m_handle || !::IsWindow(m_handle))
        return nullptr;
    return CWnd::FromHandle(m_handle) == m_window ? m_window : nullptr;
}

void COSPTimer::Start(CWnd* window, UINT interval)
{
    Stop();
    if (!window || interval == 0 || !::IsWindow(window->GetSafeHwnd()))
        return;
    m_window = window;
    m_handle = window->GetSafeHwnd();
    m_interval = interval;
    StartTimer();
}

void COSPTimer::Stop()
{
    CWnd* window = LiveWindow();
    if (window && m_timerId != 0)
        window->KillTimer(m_timerId);
    m_timerId = 0;
}

void COSPTimer::SetInterval(UINT interval)
{
    Stop();
    m_interval = interval;
    StartTimer();
}

void COSPTimer::Restart()
{
    SetInterval(m_interval);
}

void COSPTimer::StartTimer()
{
    Stop();
    CWnd* window = LiveWindow();
    if (!window || m_interval == 0 || m_interval == OSP_TIMER_ARMED_ONLY)
        return;
    UINT id;
    do  // 0 would read as "not running"
        id = static_cast<UINT>(OSPTimerIDGenerator().NextID());
    while (id == 0);
    m_timerId = static_cast<UINT>(window->SetTimer(id, m_interval));
}

BOOL COSPTimer::IsTimerID(UINT_PTR id) const
{
    return m_timerId != 0 && id == m_timerId;
}

BOOL COSPTimer::IsRunning() const
{
    return m_timerId != 0;
}

UINT COSPTimer::GetTimerID() const
{
    return m_timerId;
}
