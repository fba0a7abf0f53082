// The date dialog: clicks on the calendar's days, timed by a clock of the
// test against the system's double-click time.
#include "shell/select_date_dlg.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTableView>

#include "platform/ui/ui_application.h"

namespace {

// Synthetic mouse clicks go to the table inside the dialog's calendar, while g_now stands in for
// the tick count, so a pause between two clicks is an addition and not a wait. ClickDay turns a
// day number into a cell and clicks it; the tests then look at whether the dialog closed and what
// m_date holds. g_now is not reset between cases, so what counts is the difference between two
// clicks, not the value itself.
DWORD g_now = 1000;
DWORD FakeTicks() { return g_now; }

// The scan starts at row 1 because row 0 holds the names of the weekdays. It takes the first match
// from the top, so day 12 is found in its own month before a 12 of the next month could appear
// below. A failed assertion in here leaves this helper, not the calling test.
void ClickDay(CSelectDateDlg& dialog, int day)
{
    auto* calendar = qobject_cast<QCalendarWidget*>(dialog.GetCalendar().GetWidget());
    ASSERT_NE(calendar, nullptr);
    auto* view = calendar->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    for (int row = 1; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // Days of the neighbouring months fill the first and last rows.
            if (model->data(index).toInt() != day || (day > 20 && row < 3) || (day < 8 && row > 3))
                continue;
            const QPoint centre = view->visualRect(index).center();
            // A plain press and release are sent, never Qt's double-click event, so the dialog has
            // to tell a double click from its own clock.
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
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

TEST(SelectDateDlg, TwoClicksOnOneDayWithinTheDoubleClickTimeChooseIt)
{
    qm::platform::ui::EnsureApplication();
    // The pauses are derived from the system's setting: with a limit of 400 ms the cases wait 200
    // and 450 ms.
    const int limit = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const struct {
        const char* name;
        int firstDay;
        int secondDay;
        int pause;
        bool closes;
    } cases[] = {
        {"same day, quickly", 12, 12, limit / 2, true},
        {"different days", 12, 13, 10, false},
        {"same day, too slowly", 12, 12, limit + 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSelectDateDlg dialog(nullptr, FakeTicks);
        dialog.m_date = COleDateTime(2023, 6, 5, 14, 0, 0);
        ASSERT_TRUE(dialog.Create(CSelectDateDlg::IDD));
        dialog.ShowWindow(SW_SHOW);
        COleDateTime shown;
        ASSERT_TRUE(dialog.GetCalendar().GetCurSel(shown));
        EXPECT_EQ(shown.GetDay(), 5);
        EXPECT_EQ(dialog.GetCalendar().GetColor(MCSC_BACKGROUND), RGB(0, 0, 0));
        ClickDay(dialog, c.firstDay);
        // The clock moves before the second click, so the dialog sees exactly this pause between
        // the two.
        g_now += static_cast<DWORD>(c.pause);
        ClickDay(dialog, c.secondDay);
        EXPECT_EQ(dialog.IsWindowVisible() == FALSE, c.closes);
        if (c.closes) {
            EXPECT_EQ(dialog.m_date.GetYear(), 2023);
            EXPECT_EQ(dialog.m_date.GetMonth(), 6);
            EXPECT_EQ(dialog.m_date.GetDay(), 12);
        } else {
            EXPECT_EQ(dialog.m_date.GetDay(), 5);  // nothing chosen yet
            // The clock stands still here, so this click pairs with the previous one: 12, 13, 13
            // closes with 13. A second click that did not match must therefore count as the first
            // of a new pair.
            ClickDay(dialog, c.secondDay);  // at once: the second click of a double click
            EXPECT_FALSE(dialog.IsWindowVisible());
            EXPECT_EQ(dialog.m_date.GetDay(), c.secondDay);
        }
    }
}

TEST(SelectDateDlg, ADateTheCalendarRefusesShowsToday)
{
    qm::platform::ui::EnsureApplication();
    CSelectDateDlg dialog;
    dialog.m_date = COleDateTime(1500, 1, 1, 0, 0, 0);
    ASSERT_TRUE(dialog.Create(CSelectDateDlg::IDD));
    COleDateTime shown;
    ASSERT_TRUE(dialog.GetCalendar().GetCurSel(shown));
    const COleDateTime today = COleDateTime::GetCurrentTime();
    // Year and day of the year together name one date and leave out the time of day.
    EXPECT_EQ(shown.GetYear(), today.GetYear());
    EXPECT_EQ(shown.GetDayOfYear(), today.GetDayOfYear());
}

}  // namespace
