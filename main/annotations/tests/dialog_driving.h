// Shared by the dialog tests: real clicks, typing and menu choices on the
// controls of a label dialog running modally.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/wnd.h"
#include "testsupport/key_events.h"

namespace annotations_test::driving {

inline void ClickWidget(QWidget* widget, QPoint point = {-1, -1})
{
    if (point.x() < 0)
        point = widget->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// The dialog window behind the modal widget (the UI layer keeps its handle
// on the widget).
inline CWnd* DialogOf(QWidget* widget)
{
    const QVariant handle = widget->property("qmWindowHandle");
    CWnd* dialog = handle.isValid() ? CWnd::FromHandle(reinterpret_cast<HWND>(handle.value<quintptr>())) : nullptr;
    if (!dialog)
        widget->close();  // nothing to drive: do not leave the test waiting
    return dialog;
}

inline QWidget* Control(CWnd* dialog, UINT id)
{
    CWnd* control = dialog ? dialog->GetDlgItem(static_cast<int>(id)) : nullptr;
    return control ? control->GetWidget() : nullptr;
}

// Replaces the text of an edit by typing: select all, then the keys.
inline void TypeInto(QWidget* edit, const std::string& text)
{
    edit->setFocus();
    qm::test::PressKey(edit, Qt::Key_A, {}, Qt::ControlModifier);
    qm::test::PressKey(edit, Qt::Key_Delete);
    qm::test::TypeText(edit, text);
}

// Moves the combo's selection by the arrow keys, as a user picks an item.
inline void PickComboItem(QWidget* combo, int index)
{
    auto* box = qobject_cast<QComboBox*>(combo);
    ASSERT_NE(box, nullptr);
    combo->setFocus();
    // Counted once: the dialog may put the selection back as it answers.
    if (index == box->count() - 1 && index > box->currentIndex() + 1) {
        qm::test::PressKey(combo, Qt::Key_End);  // past the items between, as a user jumps
        return;
    }
    const int steps = index - box->currentIndex();
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
        qm::test::PressKey(combo, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

// Runs the action on the style menu once it pops up, then the menu closes.
inline void WhenMenu(std::function<void(QMenu*)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(menu);
        if (menu->isVisible())
            menu->close();
    });
    poll->start();
}

// Presses and releases on the item of that id, as the user chooses it.
inline void ChooseMenuItem(QMenu* menu, UINT id)
{
    for (QAction* action : menu->actions())
        if (action->data().toUInt() == id && !action->isSeparator()) {
            ClickWidget(menu, menu->actionGeometry(action).center());
            return;
        }
    ADD_FAILURE() << "no menu item " << id;
}

}  // namespace annotations_test::driving
