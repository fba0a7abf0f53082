// Driving modal dialogs from a test: the running modal dialog of a type, an
// action run inside a dialog that `start` opens, clicks on buttons and list
// rows, typing and drags over a list's rows. Only tests that link Qt
// Widgets include it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/list_ctrl.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"

namespace qm::test {

template <typename Dialog>
Dialog* ActiveModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return nullptr;
    return dynamic_cast<Dialog*>(
        CWnd::FromHandle(reinterpret_cast<HWND>(modal->property("qmWindowHandle").value<quintptr>())));
}

// `act` runs in the next showing of a dialog of that type, however it is
// opened (also a dialog shown again by the code under test, or one opened
// from inside another `act`); `runs` counts the showings acted on. Gives up
// unseen after ten seconds.
template <typename Dialog>
void WhenModalShown(std::function<void(Dialog&)> act, int* runs = nullptr)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, act, runs, ticks] {
        Dialog* dialog = ActiveModal<Dialog>();
        if (++*ticks > 2000 || (dialog && !dialog->HasEnded() && dialog->IsWindowVisible())) {
            poll->stop();
            poll->deleteLater();
            if (*ticks > 2000)
                return;
            if (runs)
                ++*runs;
            act(*dialog);
        }
    });
    poll->start();
}

// `act` runs once the dialog that `start` opens shows; a dialog still open
// after it is a failure (and is cancelled).
template <typename Dialog>
void InDialog(const std::function<void()>& start, const std::function<void(Dialog&)>& act)
{
    bool acted = false;
    auto returned = std::make_shared<bool>(false);
    // Opened from inside another dialog, the outer one is the active modal
    // until the new one shows: only a newly shown modal counts, however
    // slowly it comes up.
    QWidget* const outer = QApplication::activeModalWidget();
    auto* poll = new QTimer;
    auto polling = std::make_shared<bool>(true);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&, poll, outer, returned, polling] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == outer || !modal->isVisible())
            return;
        *polling = false;
        poll->stop();
        poll->deleteLater();
        Dialog* dialog = ActiveModal<Dialog>();
        ASSERT_NE(dialog, nullptr) << "another dialog is running";
        acted = true;
        act(*dialog);
        QTimer::singleShot(0, [dialog, returned] {
            if (!*returned && ActiveModal<Dialog>() == dialog && !dialog->HasEnded()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog->EndDialog(IDCANCEL);
            }
        });
    });
    poll->start();
    start();
    *returned = true;
    if (*polling)
        delete poll;  // no dialog came: the poll must not outlive this call
    EXPECT_TRUE(acted);
}

inline void ClickButton(CWnd& button)
{
    const QRect rect = button.GetWidget()->rect();
    Click(button, CPoint(rect.center().x(), rect.center().y()));
}

inline QTreeWidget* TreeOf(CListCtrl& list) { return qobject_cast<QTreeWidget*>(list.GetWidget()); }

// The centre of a row, or for row -1 a point below the last row.
inline QPoint RowPoint(CListCtrl& list, int row)
{
    QTreeWidget* tree = TreeOf(list);
    if (row < 0) {
        const QRect last = tree->visualItemRect(tree->topLevelItem(tree->topLevelItemCount() - 1));
        return QPoint(last.center().x(), last.bottom() + 3 * last.height());
    }
    return tree->visualItemRect(tree->topLevelItem(row)).center();
}

inline void SendToRows(CListCtrl& list, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    QWidget* viewport = TreeOf(list)->viewport();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

// A right click's pop-up menu opens once the click is over: the events
// posted meanwhile are handled before this returns.
inline void ClickListRow(CListCtrl& list, int row, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint at = RowPoint(list, row);
    SendToRows(list, QEvent::MouseButtonPress, at, button);
    SendToRows(list, QEvent::MouseButtonRelease, at, button);
    QCoreApplication::processEvents();
}

inline void DoubleClickListRow(CListCtrl& list, int row)
{
    ClickListRow(list, row);
    const QPoint at = RowPoint(list, row);
    SendToRows(list, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    SendToRows(list, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

// Press on one row, move in steps with the button held, release on another
// (row -1: below the rows); `sideways` moves along the row first.
inline void DragListRow(CListCtrl& list, int from, int to, int sideways = 0)
{
    const QPoint start = RowPoint(list, from);
    QPoint end = RowPoint(list, to);
    end.rx() += sideways;
    SendToRows(list, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int i = 1; i <= 6; ++i)
        SendToRows(list, QEvent::MouseMove, start + (end - start) * i / 6, Qt::LeftButton);
    SendToRows(list, QEvent::MouseButtonRelease, end, Qt::LeftButton);
}

inline void ClearAndType(CWnd& edit, const std::string& text)
{
    edit.SetWindowText("");
    TypeText(edit.GetWidget(), text);
}

}  // namespace qm::test
