/*
 * Exercises a slider joined to an edit box, a label and a range text, all working on one
 * whole-number position. The fixture sets the range, creates the entry in an owner window that
 * records messages, and then drives the box and the slider with key events. Typing moves the
 * slider, and moving the slider rewrites the box. The owner is told of changes through the event
 * loop, so the tests process events before they count or compare.
 */
#include "controls/slider_value_entry.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "controls/color_static.h"
#include "testsupport/event_loop.h"
#include "tooth_chart_test_support.h"

namespace slider_value_entry_test {

constexpr UINT kChanged = WM_USER + 7;

class SliderValueEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 100), nullptr, 0));
    }
    void TearDown() override { owner.DestroyWindow(); }
    // The limits are written straight into the fields before Create, so the controls start with
    // them. A later change goes through SetRange, which also renews the range text.
    void Create(int low, int high)
    {
        entry.SetNotify(&owner, kChanged);
        entry.minimum = low;
        entry.maximum = high;
        ASSERT_TRUE(entry.Create(0, 0, 450, 40, &owner, 9, WS_CHILD | WS_VISIBLE, 0, 15));
        ASSERT_TRUE(entry.slider && entry.valueEdit && entry.labelStatic && entry.rangeStatic);
    }
    // The edit box needs the text to insert a character; for the slider's arrow keys the key code
    // alone is enough.
    void Key(CWnd& window, int key, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window.GetWidget(), &press);
    }
    // Lets pending events run first, then counts only messages that have this entry's handle in
    // lParam. The total is never reset, so callers compare it with an earlier count.
    size_t Notifications()
    {
        QCoreApplication::processEvents();
        size_t n = 0;
        for (const auto& r : owner.received)
            n += r.message == kChanged && r.lParam == reinterpret_cast<LPARAM>(entry.GetSafeHwnd()) ? 1 : 0;
        return n;
    }
    CString EditText()
    {
        CString text;
        entry.valueEdit->GetWindowText(text);
        return text;
    }
    qm::test::RecordingOwner owner;
    COCTRLPSliderValueEntry entry;
};

TEST_F(SliderValueEntryTest, TypedNumbersMoveTheSliderWithinItsRange)
{
    // With no controls yet there is no position to read, so the argument comes back.
    EXPECT_EQ(entry.GetPosition(7), 7);  // before creation: the default given
    Create(0, 100);
    EXPECT_EQ(entry.GetPosition(), 50);
    EXPECT_EQ(EditText(), CString("50"));
    CString range;
    entry.rangeStatic->GetText(range);
    EXPECT_EQ(range, CString("0 to 100"));

    entry.valueEdit->SetWindowText("");
    // Counted after the box is cleared, because that is a change too and must not be mixed with
    // the three digits.
    const size_t before = Notifications();
    for (const char* digit : {"2", "5", "0"})
        Key(*entry.valueEdit, Qt::Key_0 + (digit[0] - '0'), digit);
    // The box holds 2, then 25, then 250, and the last is above the maximum of 100.
    EXPECT_EQ(entry.GetPosition(), 100);       // 250 held at the end
    EXPECT_EQ(EditText(), CString("250"));     // the typed text stays until the slider moves
    EXPECT_GE(Notifications(), before + 3u);  // one per change
    const size_t beforeSlide = Notifications();
    Key(*entry.slider, Qt::Key_Left);  // the slider reports through the event loop
    // The position goes from 100 to 99, and the box then replaces the typed 250 with the slider's
    // number.
    ASSERT_TRUE(qm::test::RunUntil([&] { return EditText() == CString("99"); }));
    EXPECT_EQ(entry.GetPosition(), 99);
    EXPECT_GT(Notifications(), beforeSlide);

    entry.valueEdit->SetWindowText("");
    EXPECT_EQ(entry.GetPosition(), 0);
}

TEST_F(SliderValueEntryTest, AnEmptyEditGivesTheMinimumOutsideZero)
{
    Create(10, 50);
    entry.valueEdit->SetWindowText("");
    // An empty box counts as 0, which lies below this range and is raised to 10. In the range 0 to
    // 100 above it stayed 0.
    EXPECT_EQ(entry.GetPosition(), 10);
    entry.SetRange(-20, 20);
    entry.SetPosition(15);
    EXPECT_EQ(EditText(), CString("15"));
    CString range;
    entry.rangeStatic->GetText(range);
    EXPECT_EQ(range, CString("-20 to 20"));
}

TEST_F(SliderValueEntryTest, PartsAreLaidOutFromBothEnds)
{
    Create(0, 100);
    // Gives a part's place in the entry's own client coordinates, so the numbers below count from
    // the entry's left and top edges.
    auto placed = [&](CWnd& part) {
        CRect rect;
        part.GetWindowRect(&rect);
        entry.ScreenToClient(&rect);
        return rect;
    };
    const CRect label = placed(*entry.labelStatic), slider = placed(*entry.slider),
                edit = placed(*entry.valueEdit), range = placed(*entry.rangeStatic);
    EXPECT_EQ(label.left, 5);  // no picture
    EXPECT_EQ(label.Height(), 40);
    // The label is placed from the left, the range text and the box from the right, each 5 apart.
    // The slider takes the width left between them.
    EXPECT_EQ(slider.left, label.right + 5);
    EXPECT_EQ(range.right, 450);
    EXPECT_EQ(edit.right, range.left - 5);
    EXPECT_EQ(slider.right, edit.left - 5);
    // The box keeps its own height and is centred in the 40 pixels, while the label fills them.
    EXPECT_EQ(edit.top, (40 - edit.Height()) / 2);

    // Enabling and disabling the entry has to reach each child window, since these take the input
    // themselves.
    entry.EnableControl(FALSE);
    EXPECT_FALSE(entry.slider->IsWindowEnabled());
    EXPECT_FALSE(entry.valueEdit->IsWindowEnabled());
    entry.EnableControl(TRUE);
    EXPECT_TRUE(entry.labelStatic->IsWindowEnabled());
}

}  // namespace slider_value_entry_test
