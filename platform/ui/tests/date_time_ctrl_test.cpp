// The date picker and dialog units.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTimeEdit>

#include "platform/ui/date_time_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "ui_test_support.h"

namespace date_time_ctrl_test {

// Records the notifications its children send.
class Owner : public CWnd {
public:
    // Codes in the order they arrive; nothing clears them, so an expectation covers everything
    // sent since the fixture was built.
    std::vector<UINT> codes;
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override
    {
        // The LPARAM of a notification points at an NMHDR, which heads the larger notification
        // structures too, so the code can be read whatever the kind.
        codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return TRUE;
    }
};

class DateTimeCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget exists, so this comes ahead of
        // CreateEx.
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "Owner", WS_POPUP, CRect(0, 0, 300, 100), nullptr, 0));
    }
    void TearDown() override { owner.DestroyWindow(); }
    // Pickers are locals of the test bodies, so they are gone before TearDown destroys this
    // parent.
    Owner owner;
};

TEST_F(DateTimeCtrlTest, DatesGoInAndComeOutAtMidnight)
{
    CDateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 160, 34), &owner, 100));
    // A leap day with a time: the date must survive while 13:45 is dropped, giving hour 0.
    EXPECT_TRUE(picker.SetTime(COleDateTime(2024, 2, 29, 13, 45, 0)));
    COleDateTime out;
    ASSERT_EQ(picker.GetTime(out), GDT_VALID);
    EXPECT_EQ(out.GetYear(), 2024);
    EXPECT_EQ(out.GetMonth(), 2);
    EXPECT_EQ(out.GetDay(), 29);
    EXPECT_EQ(out.GetHour(), 0);
    EXPECT_TRUE(owner.codes.empty());  // SetTime tells nothing
    COleDateTime broken;
    broken.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(picker.SetTime(broken));
    EXPECT_FALSE(picker.SetTime(COleDateTime(1700, 1, 1, 0, 0, 0)));
    ASSERT_EQ(picker.GetTime(out), GDT_VALID);
    EXPECT_EQ(out.GetDay(), 29);  // unchanged
    // Never created, so there is no control to ask and GetTime reports an error rather than a
    // date.
    CDateTimeCtrl none;
    EXPECT_EQ(none.GetTime(out), GDT_ERROR);
}

TEST_F(DateTimeCtrlTest, AUsersChangeIsToldToTheParent)
{
    CDateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 160, 34), &owner, 100));
    ASSERT_TRUE(picker.SetTime(COleDateTime(2020, 5, 10, 0, 0, 0)));
    auto* editor = qobject_cast<QDateEdit*>(picker.GetWidget());
    ASSERT_NE(editor, nullptr);
    // The Up key steps whichever section is current, so the day is chosen first: 10 becomes 11.
    editor->setCurrentSection(QDateTimeEdit::DaySection);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &up);
    COleDateTime out;
    picker.GetTime(out);
    EXPECT_EQ(out.GetDay(), 11);
    // Exactly one code: the key press is reported once and the earlier SetTime added nothing.
    EXPECT_EQ(owner.codes, std::vector<UINT>{DTN_DATETIMECHANGE});
}

TEST_F(DateTimeCtrlTest, ATimeEditKeepsTheTimeOfDayOnly)
{
    CDateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE | DTS_TIMEFORMAT, CRect(10, 10, 160, 34), &owner, 100));
    ASSERT_NE(qobject_cast<QTimeEdit*>(picker.GetWidget()), nullptr);
    EXPECT_TRUE(picker.SetTime(COleDateTime(2024, 2, 29, 13, 45, 12)));
    auto* editor = qobject_cast<QTimeEdit*>(picker.GetWidget());
    // Stepping the minutes turns 13:45:12 into 13:46:12, which shows that hour and seconds are
    // kept.
    editor->setCurrentSection(QDateTimeEdit::MinuteSection);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &up);
    COleDateTime out;
    ASSERT_EQ(picker.GetTime(out), GDT_VALID);
    EXPECT_EQ(out.GetHour(), 13);
    EXPECT_EQ(out.GetMinute(), 46);
    EXPECT_EQ(out.GetSecond(), 12);
    EXPECT_EQ(out.GetYear(), 1899);  // day 0: no date comes back
    EXPECT_EQ(owner.codes, std::vector<UINT>{DTN_DATETIMECHANGE});
}

TEST_F(DateTimeCtrlTest, DialogUnitsFollowTheDialogsFont)
{
    CDialog dialog(1);
    ASSERT_TRUE(dialog.Create(1));
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(200, "DejaVu Sans"));
    // The first pass measures the font the dialog starts with, the second the one just set.
    for (bool withFont : {false, true}) {
        SCOPED_TRACE(withFont);
        if (withFont)
            dialog.SetFont(&font);
        const QFontMetrics metrics(dialog.GetWidget()->font());
        const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // Average letter width, rounded to the nearest pixel: a total of 390 gives 390 / 26 = 15,
        // then (15 + 1) / 2 = 8 for an average of 7.5.
        const int baseX = (letters / 26 + 1) / 2, baseY = metrics.height();
        // Four horizontal units make one baseX and eight vertical units one baseY, so 40 becomes
        // ten widths and 16 two heights.
        RECT rect{4, 8, 40, 16};
        dialog.MapDialogRect(&rect);
        EXPECT_EQ(rect.left, baseX);
        EXPECT_EQ(rect.top, baseY);
        EXPECT_EQ(rect.right, baseX * 10);
        EXPECT_EQ(rect.bottom, baseY * 2);
    }
}

}  // namespace date_time_ctrl_test
