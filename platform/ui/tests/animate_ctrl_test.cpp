#include "platform/ui/animate_ctrl.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <vector>

#include "platform/ui/ui_application.h"

namespace animate_ctrl_test {

class CommandLog : public CWnd {
public:
    std::vector<UINT> codes;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        codes.push_back(HIWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

QColor FrameColour(int frame)
{
    return QColor(20 * frame + 10, 0, frame);
}

class AnimateCtrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
        ASSERT_TRUE(clip.Create(WS_CHILD | WS_VISIBLE | ACS_CENTER, CRect(10, 10, 50, 40), &owner, 7));
    }
    void TearDown() override { owner.DestroyWindow(); }
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            clip.SendMessage(WM_TIMER, CAnimateCtrl::kFrameTimer, 0);
    }
    QColor Shown()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        clip.GetWidget()->render(&image);
        return QColor(image.pixel(20, 15));
    }
    CommandLog owner;
    CAnimateCtrl clip;
};

TEST_F(AnimateCtrl, OpensClipsByNameAndNumber)
{
    EXPECT_TRUE(clip.Open("TEST_CLIP"));
    EXPECT_EQ(clip.GetFrameCount(), 12);
    EXPECT_EQ(clip.GetFrameInterval(), 40u);
    EXPECT_EQ(clip.GetCurrentFrame(), 0);
    EXPECT_FALSE(clip.IsPlaying());
    EXPECT_EQ(Shown(), FrameColour(0)) << "frame 0 shows, centred";
    EXPECT_TRUE(clip.Open(301u));
    EXPECT_EQ(clip.GetFrameCount(), 12);

    for (const char* missing : {"NO_SUCH_CLIP", "TEST_NOT_A_CLIP"}) {
        EXPECT_FALSE(clip.Open(missing)) << missing;
        EXPECT_EQ(clip.GetFrameCount(), 0) << missing;
        EXPECT_FALSE(clip.Play(0, 0xFFFF, static_cast<UINT>(-1))) << missing;
    }
    EXPECT_FALSE(clip.Open(999u));
    EXPECT_TRUE(clip.Open("TEST_CLIP"));
    EXPECT_TRUE(clip.Close());
    EXPECT_EQ(clip.GetFrameCount(), 0);
}

TEST_F(AnimateCtrl, PlaysARangeOnceAndTellsTheParent)
{
    ASSERT_TRUE(clip.Open("TEST_CLIP"));
    ASSERT_TRUE(clip.Play(4, 9, 1));
    EXPECT_TRUE(clip.IsPlaying());
    EXPECT_EQ(clip.GetCurrentFrame(), 4);
    Tick(5);
    EXPECT_EQ(clip.GetCurrentFrame(), 9);
    EXPECT_EQ(Shown(), FrameColour(9));
    EXPECT_TRUE(clip.IsPlaying());
    Tick();
    EXPECT_FALSE(clip.IsPlaying());
    EXPECT_EQ(clip.GetCurrentFrame(), 9) << "the last frame stays";
    EXPECT_EQ(owner.codes, (std::vector<UINT>{ACN_START, ACN_STOP}));
    Tick(3);
    EXPECT_EQ(clip.GetCurrentFrame(), 9) << "a stopped clip ignores stray ticks";
}

TEST_F(AnimateCtrl, RepeatCounts)
{
    ASSERT_TRUE(clip.Open("TEST_CLIP"));
    struct Case {
        UINT from, to, repeat;
        std::vector<int> frames;  // after each tick; -1 once stopped
    };
    const Case cases[] = {
        {1, 2, 2, {2, 1, 2, -1}},
        {10, 0xFFFF, static_cast<UINT>(-1), {11, 10, 11, 10}},
        {3, 3, 0, {-1}},
        {3, 3, 1, {-1}},
        {0, 20, 1, {1}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(clip.Play(c.from, c.to, c.repeat)) << c.from;
        EXPECT_EQ(clip.GetCurrentFrame(), static_cast<int>(c.from));
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Tick();
            if (c.frames[i] == -1) {
                EXPECT_FALSE(clip.IsPlaying()) << c.from << " tick " << i;
            } else {
                EXPECT_EQ(clip.GetCurrentFrame(), c.frames[i]) << c.from << " tick " << i;
            }
        }
        clip.Stop();
    }
    EXPECT_FALSE(clip.Play(12, 12, 1)) << "beyond the clip";
    EXPECT_FALSE(clip.Play(5, 4, 1));
    EXPECT_TRUE(clip.Seek(6));
    EXPECT_EQ(Shown(), FrameColour(6));
}

TEST_F(AnimateCtrl, AutoPlayLoopsTheWholeClip)
{
    CAnimateCtrl autoPlay;
    ASSERT_TRUE(autoPlay.Create(WS_CHILD | WS_VISIBLE | ACS_AUTOPLAY, CRect(0, 0, 8, 8), &owner, 8));
    ASSERT_TRUE(autoPlay.Open("TEST_CLIP"));
    EXPECT_TRUE(autoPlay.IsPlaying());
    for (int i = 0; i < 12; ++i)
        autoPlay.SendMessage(WM_TIMER, CAnimateCtrl::kFrameTimer, 0);
    EXPECT_EQ(autoPlay.GetCurrentFrame(), 0);
    EXPECT_TRUE(autoPlay.IsPlaying());
    EXPECT_TRUE(autoPlay.Stop());
    EXPECT_FALSE(autoPlay.IsPlaying());
}

}  // namespace animate_ctrl_test
