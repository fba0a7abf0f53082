// COCTRLPAnimationControl: an animation that idles on a rest frame and,
// after a random pause, plays one randomly chosen segment of its clip, goes
// back to the rest frame and waits again. Without segments the whole clip
// loops after the first pause. Every setter leaves it stopped until the
// owner calls Start.
#pragma once

#include "platform/afx.h"
#include "platform/ui/animate_ctrl.h"
#include "utility_ui/background.h"

struct _OCTRLPAnimationControlAnimationSeg {
    int firstFrame;
    int lastFrame;
};

class COCTRLPAnimationControl : public CAnimateCtrl {
public:
    static constexpr UINT_PTR kIdleTimer = 0x12341234;
    static constexpr UINT_PTR kSegmentTimer = 0x4314321;

    COCTRLPAnimationControl();
    ~COCTRLPAnimationControl() override;

    // Painted under the frames; the owner configures it.
    COSPBackground& GetBackground() { return background; }
    void Start();
    void Stop();
    virtual void SetRestFrame(int frame);
    virtual void SetPauseRange(UINT shortestSeconds, UINT longestSeconds);
    virtual void AddSegment(int firstFrame, int lastFrame);
    virtual void SetFrameDuration(UINT milliseconds);
    // Exactly one segment of fewer than three frames: nothing to animate.
    virtual bool IsStatic() const;
    BOOL DestroyWindow() override;

    // The time the running pause or segment timer was started with (0 when
    // it does not run).
    UINT GetIdleTimerElapse() const { return idleTimer ? idleElapse : 0; }
    UINT GetSegmentTimerElapse() const { return segmentTimer ? segmentElapse : 0; }

    COSPBackground background;
    UINT_PTR idleTimer = 0;
    UINT_PTR segmentTimer = 0;
    int restFrame = 0;
    UINT shortestPause = 2;
    UINT longestPause = 5;
    UINT frameDuration = 50;
    CArray<_OCTRLPAnimationControlAnimationSeg> segments;
    BOOL stopped = FALSE;

protected:
    void OnTimer(UINT_PTR id) override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    void SchedulePause();
    void StartSegmentTimer(int frames);
    void ShowRestFrame();
    void KillIdleTimer();
    void KillSegmentTimer();

    UINT idleElapse = 0;
    UINT segmentElapse = 0;
};
