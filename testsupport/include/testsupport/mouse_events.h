// Real Qt mouse and key events for the tests of windows: they reach a window
// the way the user's mouse and keyboard do, through the UI layer's event
// translation (pre-translation, WM_SETCURSOR, the double-click class style).
#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QWidget>

#include "platform/ui/key_input.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/wnd.h"

namespace qm::test {

// A press, release, double click or move at a client point of the window,
// with the keyboard modifiers held. A move holds `button` down (Qt::NoButton: none).
inline void SendMouse(CWnd& window, QEvent::Type type, CPoint point, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(point.x, point.y), QPointF(point.x, point.y),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
    QCoreApplication::sendEvent(window.GetWidget(), &event);
}

inline void Click(CWnd& window, CPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(window, QEvent::MouseButtonPress, point, button, modifiers);
    SendMouse(window, QEvent::MouseButtonRelease, point, button, modifiers);
}

// A click on the tick box of a row of a list control with check boxes.
inline void ClickListCheckBox(CListCtrl& list, int row)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    if (!tree || !tree->topLevelItem(row))
        return;
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualItemRect(tree->topLevelItem(row));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QPointF at = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, at, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

// What a double click delivers: press, release, double click, release.
inline void DoubleClick(CWnd& window, CPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Click(window, point, modifiers);
    SendMouse(window, QEvent::MouseButtonDblClick, point, Qt::LeftButton, modifiers);
    SendMouse(window, QEvent::MouseButtonRelease, point, Qt::LeftButton, modifiers);
}

// Press at `from`, moves in `steps` even steps with the button held, release at `to`.
inline void Drag(CWnd& window, CPoint from, CPoint to, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier, int steps = 4)
{
    SendMouse(window, QEvent::MouseButtonPress, from, button, modifiers);
    for (int i = 1; i <= steps; ++i) {
        const CPoint p(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        SendMouse(window, QEvent::MouseMove, p, button, modifiers);
    }
    SendMouse(window, QEvent::MouseButtonRelease, to, button, modifiers);
}

// The pointer over a client point without a button, as GetCursorPos then reports it.
inline void Hover(CWnd& window, CPoint point)
{
    QCursor::setPos(window.GetWidget()->mapToGlobal(QPoint(point.x, point.y)));
    SendMouse(window, QEvent::MouseMove, point, Qt::NoButton);
}

// A key press and release of the virtual key to the window, with the modifiers held.
inline void PressKey(CWnd& window, UINT virtualKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const int key = qm::platform::ui::QtKeyOfVirtualKey(virtualKey, "");
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(window.GetWidget(), &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(window.GetWidget(), &up);
}

}  // namespace qm::test
