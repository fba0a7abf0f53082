// The month calendar: selection in and out, its colours, and MCN_SELECT for
// every day the user clicks (the selected one too), none for SetCurSel.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QMouseEvent>
#include <QTableView>

#include "platform/ui/month_cal_ctrl.h"
#include "ui_test_support.h"

namespace month_cal_ctrl_test {

// Stands in as the calendar's parent window and logs the code of each notification it receives, so
// the test can count them and see their order.
class Owner : public CWnd {
public:
    std::vector<UINT> codes;
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override
    {
        codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return TRUE;
    }
};

// Clicks the cell of the day in the calendar's month view.
void ClickDay(QCalendarWidget* calendar, int day)
{
    auto* view = calendar->findChild<QTableView*>();
    // A failed ASSERT leaves this helper but not the calling test, which then goes on to its own
    // checks.
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // Row 0 is passed over because the weekday headings sit there, not days.
            if (model->data(index).toInt() != day || row == 0)
                continue;
            // The first week rows may show the previous month's last days.
            if (day > 20 && row < 3)
                continue;
            // Low numbers below row 3 are the next month's first days, which fill up the grid.
            if (day < 8 && row > 3)
                continue;
            // visualRect is in viewport coordinates, so the events go to the viewport and not to
            // the view itself.
            const QPoint centre = view->visualRect(index).center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                // The release reports no button still held, as a real one does; the button that
                // changed stays the left one in both events.
                QMouseEvent event(type, QPointF(centre), QPointF(view->viewport()->mapToGlobal(centre)),
                                  Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                QCoreApplication::sendEvent(view->viewport(), &event);
            }
            return;
        }
    }
    FAIL() << "no cell for day " << day;
}

TEST(MonthCalCtrl, SelectionColoursAndClicks)
{
    qm::platform::ui::EnsureApplication();
    Owner owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    CMonthCalCtrl calendar;
    ASSERT_TRUE(calendar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 260), &owner, 1704));
    // The time of day goes in as 9:30 and must come back as hour 0, since a selection is a date
    // alone.
    EXPECT_TRUE(calendar.SetCurSel(COleDateTime(2024, 2, 14, 9, 30, 0)));
    COleDateTime date;
    ASSERT_TRUE(calendar.GetCurSel(date));
    EXPECT_EQ(date.GetYear(), 2024);
    EXPECT_EQ(date.GetMonth(), 2);
    EXPECT_EQ(date.GetDay(), 14);
    EXPECT_EQ(date.GetHour(), 0);
    EXPECT_FALSE(calendar.SetCurSel(COleDateTime(1600, 1, 1, 0, 0, 0)));
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(calendar.SetCurSel(invalid));
    // Three SetCurSel calls, one accepted and two refused, have left no notification behind.
    EXPECT_TRUE(owner.codes.empty());

    // The first call returns CLR_INVALID because no colour was set before. Black is 0, so it must
    // still count as a set colour and be read back.
    EXPECT_EQ(calendar.SetColor(MCSC_BACKGROUND, RGB(0, 0, 0)), CLR_INVALID);
    EXPECT_EQ(calendar.GetColor(MCSC_BACKGROUND), RGB(0, 0, 0));
    auto* widget = qobject_cast<QCalendarWidget*>(calendar.GetWidget());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->palette().color(QPalette::Base), QColor(0, 0, 0));

    ClickDay(widget, 20);
    ASSERT_TRUE(calendar.GetCurSel(date));
    EXPECT_EQ(date.GetDay(), 20);
    ClickDay(widget, 20);  // the selected day again
    // The first click moves the selection from 14 to 20 and the second changes nothing, yet each
    // adds one code.
    EXPECT_EQ(owner.codes, (std::vector<UINT>{MCN_SELECT, MCN_SELECT}));
    owner.DestroyWindow();
}

}  // namespace month_cal_ctrl_test
