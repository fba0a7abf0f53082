// A drag of a list row with the mouse, shared by the capture dialogs whose
// lists reorder by dragging: the press on the row, a move past the drag
// distance, then the move and release sent where the window system sends
// them, to the widget holding the mouse (the dialog that took it).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include "platform/ui/list_ctrl.h"

namespace qm::test {

inline void SendListMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Row -1 drops below the last row.
inline void DragRow(CListCtrl& list, int row, int onto)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    QWidget* viewport = tree->viewport();
    const QPoint from = tree->visualItemRect(tree->topLevelItem(row)).center();
    const QRect last = tree->visualItemRect(tree->topLevelItem(tree->topLevelItemCount() - 1));
    const QPoint to = onto >= 0 ? tree->visualItemRect(tree->topLevelItem(onto)).center() + QPoint(0, 1)
                                : QPoint(last.center().x(), last.bottom() + 2 * last.height());
    SendListMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendListMouse(viewport, QEvent::MouseMove, from + QPoint(0, QApplication::startDragDistance() + 2), Qt::NoButton,
                  Qt::LeftButton);
    QWidget* grabber = QWidget::mouseGrabber();
    ASSERT_NE(grabber, nullptr) << "the drag did not begin";
    const QPoint release = grabber->mapFromGlobal(viewport->mapToGlobal(to));
    SendListMouse(grabber, QEvent::MouseMove, release, Qt::NoButton, Qt::LeftButton);
    SendListMouse(grabber, QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

}  // namespace qm::test
