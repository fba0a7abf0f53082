/*
 * Plays short stretches of an AVI clip at random moments and shows a rest frame in between. Two
 * one-shot timers hand over to each other: the idle timer picks and plays a segment, and the
 * segment timer then stops it, shows the rest frame and starts the next pause. The setters first
 * call Stop, which leaves the stopped flag set, so the cycle runs again only after Start.
 */
#include "controls/animation_control.h"

#include "controls/two_string_combo_box.h"

COCTRLPAnimationControl::COCTRLPAnimationControl()
{
    background.SetSolid();
}

COCTRLPAnimationControl::~COCTRLPAnimationControl() = default;

void COCTRLPAnimationControl::KillIdleTimer()
{
    // KillTimer needs the window, but the id is cleared in any case, because OnTimer takes an id
    // of 0 to mean that a late tick must be ignored.
    if (idleTimer && GetSafeHwnd())
        KillTimer(kIdleTimer);
    idleTimer = 0;
}

void COCTRLPAnimationControl::KillSegmentTimer()
{
    if (segmentTimer && GetSafeHwnd())
        KillTimer(kSegmentTimer);
    segmentTimer = 0;
}

void COCTRLPAnimationControl::ShowRestFrame()
{
    if (GetSafeHwnd())
        SendMessage(ACM_PLAY, 0, MAKELONG(restFrame, restFrame));
}

void COCTRLPAnimationControl::Start()
{
    Stop();
    stopped = FALSE;
    SchedulePause();
}

void COCTRLPAnimationControl::Stop()
{
    stopped = TRUE;
    KillIdleTimer();
    KillSegmentTimer();
    if (GetSafeHwnd())
        SendMessage(ACM_STOP);
    ShowRestFrame();
}

void COCTRLPAnimationControl::SetRestFrame(int frame)
{
    Stop();
    restFrame = frame;
    ShowRestFrame();
    SchedulePause();
}

void COCTRLPAnimationControl::SetPauseRange(UINT shortestSeconds, UINT longestSeconds)
{
    Stop();
    shortestPause = shortestSeconds;
    longestPause = longestSeconds;
    SchedulePause();
}

void COCTRLPAnimationControl::AddSegment(int firstFrame, int lastFrame)
{
    Stop();
    segments.Add({firstFrame, lastFrame});
    SchedulePause();
}

void COCTRLPAnimationControl::SetFrameDuration(UINT milliseconds)
{
    Stop();
    frameDuration = milliseconds;
    SchedulePause();
}

bool COCTRLPAnimationControl::IsStatic() const
{
    // Just one segment of one or two frames counts as static and gets no idle timer: frames 4 to 5
    // differ by 1, while 4 to 6 differ by 2 and are played.
    return segments.GetSize() == 1 && segments[0].lastFrame - segments[0].firstFrame < 2;
}

BOOL COCTRLPAnimationControl::DestroyWindow()
{
    // No timer outlives the window.
    Stop();
    return CAnimateCtrl::DestroyWindow();
}

void COCTRLPAnimationControl::SchedulePause()
{
    KillIdleTimer();
    if (stopped || IsStatic() || !GetSafeHwnd())
        return;
    const UINT pause = OCTRLPRandomInRange(shortestPause, longestPause);
    // The pause range is in seconds and SetTimer takes milliseconds: a pause of 3 becomes 3000.
    idleElapse = pause * 1000;
    idleTimer = SetTimer(kIdleTimer, idleElapse);
}

void COCTRLPAnimationControl::StartSegmentTimer(int frames)
{
    KillSegmentTimer();
    if (stopped || !GetSafeHwnd())
        return;
    segmentElapse = static_cast<UINT>(frames) * frameDuration;
    segmentTimer = SetTimer(kSegmentTimer, segmentElapse);
}

void COCTRLPAnimationControl::OnTimer(UINT_PTR id)
{
    if (id == kIdleTimer) {
        // A tick that was already on its way when the timer was killed.
        if (!idleTimer)
            return;
        // A window timer repeats until it is killed; killing it here makes each pause a single
        // one.
        KillIdleTimer();
        if (stopped)
            return;
        if (!segments.IsEmpty()) {
            const UINT index = OCTRLPRandomInRange(0, static_cast<UINT>(segments.GetSize() - 1));
            const _OCTRLPAnimationControlAnimationSeg segment = segments[static_cast<INT_PTR>(index)];
            SendMessage(ACM_PLAY, 1, MAKELONG(segment.firstFrame, segment.lastFrame));
            // The segment's frames and two more, so that its last frame shows
            // for a while before the rest frame comes back: frames 4 to 9
            // hold 8 x 50 ms.
            StartSegmentTimer(segment.lastFrame - segment.firstFrame + 1 + 2);
        } else {
            // Without segments the whole clip plays, repeated without end (-1) from frame 0 to the
            // last one (0xFFFF). No segment timer is started, so it goes on until Stop.
            SendMessage(ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
        }
        return;
    }
    if (id == kSegmentTimer) {
        if (!segmentTimer)
            return;
        KillSegmentTimer();
        SendMessage(ACM_STOP);
        ShowRestFrame();
        SchedulePause();
        return;
    }
    CAnimateCtrl::OnTimer(id);
}

BOOL COCTRLPAnimationControl::OnEraseBkgnd(CDC* dc)
{
    return background.DrawClipBox(this, dc);
}
