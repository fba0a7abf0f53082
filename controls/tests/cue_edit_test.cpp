/*
 * Checks an edit field that draws a prompt while it is empty, by rendering its widget and counting
 * pixels of the prompt's colour. The fixture puts one edit with a red prompt into an owner window.
 * The tests then change its text, its read-only state or its enabled state and look again. Keys go
 * straight to the widget, and the owner records the commands that reach it.
 */
#include "controls/cue_edit.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tooth_chart_test_support.h"

namespace cue_edit_test {

class CommandOwner : public CWnd {
public:
    std::vector<std::pair<UINT, UINT>> commands;  // (id, code)
    // The low word of wParam holds the control's ID and the high word the notification code, so a
    // change in the edit arrives as the pair (7, EN_CHANGE).
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    bool Has(UINT id, UINT code) const
    {
        return std::find(commands.begin(), commands.end(), std::pair<UINT, UINT>(id, code)) != commands.end();
    }
};

class CueEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 50), &owner, 7));
        edit.cueColor = RGB(255, 0, 0);
        edit.SetCueText("Search patients");
    }
    void TearDown() override { owner.DestroyWindow(); }
    // Pixels of the prompt inside the field (away from the frame): red ones
    // for the enabled prompt (its colour is set to red), grey ones for the
    // read-only look.
    int Pixels(bool red)
    {
        // The image has the size of the edit, which goes from (10, 10) to (250, 50).
        QImage image(240, 40, QImage::Format_RGB32);
        edit.GetWidget()->render(&image);
        int n = 0;
        for (int y = 6; y < 34; ++y)
            for (int x = 6; x < 230; ++x) {
                const QColor c(image.pixel(x, y));
                // The margin of 60 also counts the paler pixels at the edges of letters: (255,
                // 150, 150) is red by 105. Grey needs nearly equal channels and a red below 200,
                // which takes in 0x80 and leaves out a white ground.
                if (red)
                    n += c.red() > c.green() + 60 && c.red() > c.blue() + 60 ? 1 : 0;
                else
                    n += std::abs(c.red() - c.green()) < 8 && std::abs(c.green() - c.blue()) < 8 && c.red() < 200 ? 1 : 0;
            }
        return n;
    }
    void Type(const QString& text)
    {
        for (QChar ch : text) {
            // The key code is 0 because the character travels as the event's text. sendEvent
            // returns after the event is handled, so a pixel count straight afterwards sees the
            // result.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(edit.GetWidget(), &press);
        }
    }
    void Backspace()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(edit.GetWidget(), &press);
    }
    CommandOwner owner;
    COCTRLPEdit edit;
};

TEST_F(CueEditTest, ThePromptShowsOnlyWhileTheEditIsEmpty)
{
    EXPECT_GT(Pixels(true), 20);
    Type("A");
    EXPECT_EQ(Pixels(true), 0);
    Backspace();
    CString text;
    edit.GetWindowText(text);
    ASSERT_TRUE(text.IsEmpty());
    EXPECT_GT(Pixels(true), 20);
    EXPECT_EQ(edit.GetWindowTextLength(), 0);  // the prompt is never the edit's text
}

TEST_F(CueEditTest, ReadOnlyAndDisabledEditsShowThePromptInGrey)
{
    edit.SetReadOnly(TRUE);
    EXPECT_EQ(edit.CurrentCueColor(), 0x808080u);
    EXPECT_EQ(Pixels(true), 0);
    EXPECT_GT(Pixels(false), 20);
    edit.SetReadOnly(FALSE);
    EXPECT_EQ(edit.CurrentCueColor(), static_cast<COLORREF>(RGB(255, 0, 0)));
    EXPECT_GT(Pixels(true), 20);
    edit.EnableWindow(FALSE);
    EXPECT_EQ(edit.CurrentCueColor(), 0x808080u);
}

TEST_F(CueEditTest, TheDialogStillHearsTheEditsChanges)
{
    edit.SetWindowText("x");
    EXPECT_TRUE(owner.Has(7, EN_CHANGE)) << "reflected handler must let the parent see it";
}

}  // namespace cue_edit_test
