// CAnimateCtrl: the animation control, a silent clip played frame by frame.
// With no AVI decoder on Linux a clip is a frame sequence compiled into the
// resources under the type "AVI": a PNG strip of frames side by side whose
// text entries "Frames" (the count, 1 when missing) and "FrameInterval"
// (milliseconds, 50 when missing) describe it, or any image file of several
// frames that Qt reads (an animated GIF, whose first delay is the interval).
// Frame numbers and repeat counts are those of ACM_PLAY; the frames advance
// on WM_TIMER messages of the control's own timer.
#pragma once

#include <memory>

#include "platform/ui/wnd.h"

constexpr UINT ACM_OPEN = WM_USER + 100;
constexpr UINT ACM_PLAY = WM_USER + 101;
constexpr UINT ACM_STOP = WM_USER + 102;
constexpr UINT ACM_ISPLAYING = WM_USER + 104;
// Notifications in WM_COMMAND to the parent.
constexpr UINT ACN_START = 1;
constexpr UINT ACN_STOP = 2;

constexpr DWORD ACS_CENTER = 0x0001;
constexpr DWORD ACS_TRANSPARENT = 0x0002;
constexpr DWORD ACS_AUTOPLAY = 0x0004;
constexpr DWORD ACS_TIMER = 0x0008;

class CAnimateCtrl : public CWnd {
public:
    // The id of the timer that advances the frames; a derived class's own
    // timers must use other ids and pass this one on to OnTimer here.
    static constexpr UINT_PTR kFrameTimer = 0x41AC;

    CAnimateCtrl();
    ~CAnimateCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Opens a clip resource by name or number (ACM_OPEN); null closes the
    // clip (TRUE). FALSE when the resource is missing or no frame
    // can be read: the control then shows nothing. With ACS_AUTOPLAY the
    // whole clip then plays without end, else frame 0 shows.
    BOOL Open(LPCTSTR resourceName);
    BOOL Open(UINT resourceId);
    // Plays frames from..to (0xFFFF or -1: the last frame) repeat times, -1
    // without end. A repeat count of 0 or 1 with from == to shows that frame
    // and stops. FALSE without a clip or with from beyond the clip.
    BOOL Play(UINT from, UINT to, UINT repeat);
    BOOL Stop();
    BOOL Seek(UINT frame) { return Play(frame, frame, 1); }
    BOOL Close() { return Open(static_cast<LPCTSTR>(nullptr)); }
    BOOL IsPlaying() const;

    int GetFrameCount() const;
    int GetCurrentFrame() const;
    UINT GetFrameInterval() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnPaint() override;
    // Fills with the dialog face colour; a class with a background of its
    // own paints it here instead.
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    struct Clip;
    BOOL OpenBytes(const unsigned char* data, size_t size);
    BOOL StartPlay(int from, int to, int repeat);
    void Notify(UINT code);

    std::unique_ptr<Clip> m_clip;
};
