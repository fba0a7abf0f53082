/*
 * Exercises the animation control's cycle of rest frame, pause on the idle timer and segment play
 * that the segment timer ends. The tests don't wait for real time: Fire sends WM_TIMER straight to
 * the control, and the results are read from its frame, its timer ids and its timer intervals. The
 * clip opened by the fixture has 12 frames, numbered from 0, and the expected frame numbers rest
 * on that.
 */
#include "controls/animation_control.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <set>
#include <vector>

#include "controls/two_string_combo_box.h"
#include "platform/ui/ui_application.h"
#include "utility/random_values.h"

namespace animation_control_test {

class AnimationControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first, since Qt widgets can't be created without an application object.
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
        ASSERT_TRUE(animation.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 8, 8), &owner, 3));
        ASSERT_TRUE(animation.Open("TEST_CLIP"));  // 12 frames
    }
    void TearDown() override { owner.DestroyWindow(); }
    // SendMessage returns after the handler has run, so its effects can be checked on the next
    // line.
    void Fire(UINT_PTR timer) { animation.SendMessage(WM_TIMER, timer, 0); }
    CWnd owner;
    COCTRLPAnimationControl animation;
};

TEST_F(AnimationControl, SegmentPlaysThenReturnsToTheRestFrame)
{
    animation.SetRestFrame(2);
    animation.AddSegment(4, 9);
    EXPECT_TRUE(animation.stopped) << "setters leave it stopped";
    EXPECT_EQ(animation.GetIdleTimerElapse(), 0u);
    EXPECT_EQ(animation.GetCurrentFrame(), 2);
    animation.Start();
    EXPECT_FALSE(animation.stopped);
    EXPECT_NE(animation.idleTimer, 0u);

    Fire(COCTRLPAnimationControl::kIdleTimer);
    EXPECT_EQ(animation.idleTimer, 0u);
    EXPECT_EQ(animation.GetSegmentTimerElapse(), 400u) << "the 6 frames and 2 more, 50 ms each";
    EXPECT_EQ(animation.GetCurrentFrame(), 4);
    EXPECT_TRUE(animation.IsPlaying());
    // Five ticks step from frame 4 to 9, the last frame of the segment.
    for (int i = 0; i < 5; ++i)
        Fire(CAnimateCtrl::kFrameTimer);
    EXPECT_EQ(animation.GetCurrentFrame(), 9);

    Fire(COCTRLPAnimationControl::kSegmentTimer);
    EXPECT_EQ(animation.segmentTimer, 0u);
    EXPECT_EQ(animation.GetCurrentFrame(), 2) << "back on the rest frame";
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_NE(animation.idleTimer, 0u) << "the next pause is scheduled";

    animation.SetFrameDuration(30);
    animation.Start();
    Fire(COCTRLPAnimationControl::kIdleTimer);
    // The same 6 + 2 frames at 30 ms each.
    EXPECT_EQ(animation.GetSegmentTimerElapse(), 240u);
}

TEST_F(AnimationControl, ShortSingleSegmentIsStatic)
{
    animation.AddSegment(10, 11);
    EXPECT_TRUE(animation.IsStatic());
    animation.Start();
    EXPECT_EQ(animation.idleTimer, 0u) << "no pause is ever scheduled";
    // No timer is pending here; the message is sent anyway to show that the handler itself starts
    // nothing for a static control.
    Fire(COCTRLPAnimationControl::kIdleTimer);
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_EQ(animation.GetCurrentFrame(), 0);

    struct Case {
        std::vector<_OCTRLPAnimationControlAnimationSeg> segments;
        bool isStatic;
    };
    // One segment of up to two frames counts as static. A third frame, a second segment or an
    // empty list does not.
    const Case cases[] = {{{}, false},
                          {{{10, 11}}, true},
                          {{{10, 10}}, true},
                          {{{10, 12}}, false},
                          {{{10, 11}, {3, 3}}, false}};
    for (const Case& c : cases) {
        COCTRLPAnimationControl other;
        for (const auto& s : c.segments)
            other.AddSegment(s.firstFrame, s.lastFrame);
        EXPECT_EQ(other.IsStatic(), c.isStatic) << c.segments.size();
    }
}

TEST_F(AnimationControl, WithoutSegmentsTheWholeClipLoopsAfterOnePause)
{
    animation.Start();
    ASSERT_NE(animation.idleTimer, 0u);
    Fire(COCTRLPAnimationControl::kIdleTimer);
    EXPECT_TRUE(animation.IsPlaying());
    EXPECT_EQ(animation.idleTimer, 0u) << "no further pause";
    EXPECT_EQ(animation.segmentTimer, 0u);
    // Twelve ticks take the 12-frame clip from frame 0 through frame 11 and back to 0.
    for (int i = 0; i < 12; ++i)
        Fire(CAnimateCtrl::kFrameTimer);
    EXPECT_EQ(animation.GetCurrentFrame(), 0) << "round again";
    EXPECT_TRUE(animation.IsPlaying());
    animation.Stop();
    EXPECT_FALSE(animation.IsPlaying());
}

TEST_F(AnimationControl, PausesAreWholeSecondsInTheRangeFromTheSeededGenerator)
{
    animation.AddSegment(0, 5);
    animation.AddSegment(6, 11);
    OSPSeedRandom(1234);
    std::vector<UINT> expected;
    for (int i = 0; i < 40; ++i)
        expected.push_back(OCTRLPRandomInRange(2, 5) * 1000);
    // The same seed replays the same numbers, so the lists match only if each Start takes exactly
    // one number from the generator. Choosing between the two segments inside Start with that
    // generator would shift the sequence.
    OSPSeedRandom(1234);
    std::vector<UINT> pauses;
    std::set<UINT> seen;
    for (int i = 0; i < 40; ++i) {
        animation.Start();
        pauses.push_back(animation.GetIdleTimerElapse());
        seen.insert(animation.GetIdleTimerElapse());
    }
    EXPECT_EQ(pauses, expected);
    // The range includes both ends, and with a fixed seed the 40 draws reach all four values on
    // every run.
    EXPECT_EQ(seen, (std::set<UINT>{2000, 3000, 4000, 5000}));
}

TEST_F(AnimationControl, DestroyingStopsAndBackgroundPaints)
{
    animation.background.SetColor(RGB(0, 200, 0));
    animation.SetRestFrame(0);
    // With the clip closed, no frame can cover the background colour in the rendered image.
    animation.Close();
    QImage image(8, 8, QImage::Format_RGB32);
    animation.GetWidget()->render(&image);
    EXPECT_EQ(QColor(image.pixel(4, 4)), QColor(0, 200, 0)) << "without a clip only the background shows";
    ASSERT_TRUE(animation.Open("TEST_CLIP"));
    animation.AddSegment(1, 5);
    animation.Start();
    ASSERT_NE(animation.idleTimer, 0u);
    // Destroyed while a pause is pending, to show that the timers are dropped. The C++ object
    // outlives its window, so its fields can still be read.
    animation.DestroyWindow();
    EXPECT_TRUE(animation.stopped);
    EXPECT_EQ(animation.idleTimer, 0u);
    EXPECT_EQ(animation.segmentTimer, 0u);
}

}  // namespace animation_control_test
