// Scripted users for the login tests: each time a modal dialog of the
// program opens, the next step of the script acts in it with real typing
// and clicks; message boxes are answered and kept.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_list.h"

namespace qm::test {

inline void ClickWidget(QWidget* widget)
{
    const QPoint point = widget->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

inline void ClickWindow(CWnd& window) { ClickWidget(window.GetWidget()); }

// Clicks into the edit, then types each character as a key press.
inline void TypeInto(CWnd& edit, const std::string& text)
{
    ClickWindow(edit);
    for (const QChar c : QString::fromStdString(text)) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, c.isLetterOrNumber() ? int(c.toUpper().unicode()) : 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit.GetWidget(), &event);
        }
    }
}

// The front-most shown dialog in a modal run.
inline CDialog* RunningModalDialog()
{
    CDialog* found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandle(window));
            if (dialog && dialog->IsWindowVisible() && dialog->ContinueModal()) {
                *reinterpret_cast<CDialog**>(lParam) = dialog;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

class DialogScript {
public:
    using Step = std::function<void(CDialog&)>;

    DialogScript()
    {
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(5);
    }
    ~DialogScript()
    {
        m_timer.stop();
        qm::platform::ui::SetMessageBoxHook(nullptr);
    }
    void Add(Step step) { m_steps.push_back(std::move(step)); }
    size_t Left() const { return m_steps.size(); }
    int shown = 0;
    std::vector<std::string> boxes;

private:
    void Poll()
    {
        CDialog* dialog = RunningModalDialog();
        if (dialog == nullptr || dialog->GetSafeHwnd() == m_last || dialog->HasEnded())
            return;
        m_last = dialog->GetSafeHwnd();
        ++shown;
        if (m_steps.empty()) {
            ADD_FAILURE() << "a dialog opened that the script did not expect";
            dialog->EndDialog(IDCANCEL);
            return;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(*dialog);
        if (!dialog->HasEnded())
            m_last = nullptr;  // still open: the next step acts in it again
    }
    std::deque<Step> m_steps;
    HWND m_last = nullptr;
    QTimer m_timer;
};

}  // namespace qm::test
