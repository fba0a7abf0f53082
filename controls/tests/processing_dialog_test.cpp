/*
 * Checks the display that shows a message box with a playing clip during long work and owns at
 * most one such box. The tests follow it from showing through a replaced box and a changed text to
 * closing, and look at the box through GetDialog, which is null while nothing is shown.
 */
#include "controls/processing_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/ui/ui_application.h"

namespace processing_dialog_test {

class ProcessingDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "Owner", WS_POPUP | WS_VISIBLE, CRect(100, 100, 900, 700), nullptr, 0));
    }
    void TearDown() override { owner.DestroyWindow(); }
    CWnd owner;
};

TEST_F(ProcessingDisplay, SetTextAndCloseWithoutABoxDoNothing)
{
    COCTRLPProcessingDisplay display(owner.GetSafeHwnd());
    display.SetText("nothing shown");
    display.Close();
    EXPECT_EQ(display.GetDialog(), nullptr);
}

TEST_F(ProcessingDisplay, TwoShowsLeaveOneBoxTheSecond)
{
    COCTRLPProcessingDisplay display(owner.GetSafeHwnd());
    ASSERT_TRUE(display.ShowDefault("Reading images"));
    COCTRLPProcessingDlg* first = display.GetDialog();
    ASSERT_NE(first, nullptr);
    // The second Show destroys the first box, so its handle is kept for the later check and the
    // pointer must not be used after that.
    const HWND firstWindow = first->GetSafeHwnd();
    EXPECT_TRUE(::IsWindow(firstWindow));
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(first->GetParent(), nullptr) << "made without a parent window";
    EXPECT_EQ(first->GetShownText(), CString("Reading images"));

    ASSERT_TRUE(display.Show(kOCTRLPProcessingAnimation, "Writing images"));
    // Qt puts off some deletions until the event loop runs; they are carried out here so that the
    // first window can be seen to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(::IsWindow(firstWindow)) << "the first box is gone";
    ASSERT_NE(display.GetDialog(), nullptr);
    EXPECT_TRUE(::IsWindow(display.GetDialog()->GetSafeHwnd()));
    CString shown;
    display.GetDialog()->messageText.GetWindowText(shown);
    EXPECT_EQ(shown, CString("Writing images"));

    display.SetText("Almost done");
    EXPECT_EQ(display.GetDialog()->GetShownText(), CString("Almost done"));
    // The new text replaces the old line and is not added below it.
    EXPECT_EQ(display.GetDialog()->lines.GetSize(), 1);
    const HWND second = display.GetDialog()->GetSafeHwnd();
    display.Close();
    EXPECT_EQ(display.GetDialog(), nullptr);
    EXPECT_FALSE(::IsWindow(second));
}

TEST_F(ProcessingDisplay, TheClipPlaysWithoutEndAndTheBoxIsCentred)
{
    COCTRLPProcessingDisplay display(owner.GetSafeHwnd());
    ASSERT_TRUE(display.ShowDefault("Busy"));
    CAnimateCtrl& clip = display.GetDialog()->animation;
    ASSERT_EQ(clip.GetFrameCount(), 16);
    EXPECT_TRUE(clip.IsPlaying());
    // The clip starts at frame 0 and has 16 frames, so tick 16 gives 0 again and tick 20 gives 4.
    for (int i = 1; i <= 20; ++i) {
        clip.SendMessage(WM_TIMER, CAnimateCtrl::kFrameTimer, 0);
        EXPECT_EQ(clip.GetCurrentFrame(), i % 16) << "frames advance and loop";
    }
    CRect box, over;
    display.GetDialog()->GetWindowRect(box);
    owner.GetWindowRect(over);
    // Halving odd sizes can move the centre by one pixel, which is allowed here.
    EXPECT_LE(std::abs(box.CenterPoint().x - over.CenterPoint().x), 1);
    EXPECT_LE(std::abs(box.CenterPoint().y - over.CenterPoint().y), 1);
    // 397 x 118 dialog units of the 8-point font: wider than high, about 3.4 : 1.
    EXPECT_GT(box.Width(), 3 * box.Height());
    CRect message;
    display.GetDialog()->messageText.GetWindowRect(message);
    EXPECT_GT(message.left, box.left + box.Width() / 5) << "the picture is at the left";
}

TEST_F(ProcessingDisplay, MissingClipStillShowsTheMessage)
{
    COCTRLPProcessingDisplay display(nullptr);
    // Show succeeds even though the clip cannot be found, because the message matters more than
    // the picture; there is no owner window here either.
    ASSERT_TRUE(display.Show("NO_SUCH_CLIP", "Still working"));
    EXPECT_EQ(display.GetDialog()->animation.GetFrameCount(), 0);
    EXPECT_FALSE(display.GetDialog()->animation.IsPlaying());
    EXPECT_EQ(display.GetDialog()->GetShownText(), CString("Still working"));
}

}  // namespace processing_dialog_test
