// Shared pieces of the shell's window tests: real clicks on windows and on
// the buttons of run-time dialogs found by their text, message boxes
// answered by a script, and an isolated data root for a whole start-up.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window_list.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"

namespace shell_test {

inline void ClickWidgetAt(QWidget* widget, QPointF point)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

inline void ClickWidget(QWidget* widget) { ClickWidgetAt(widget, QRectF(widget->rect()).center()); }

inline void Click(CWnd& window) { ClickWidget(window.GetWidget()); }

// On the box of a check box (its middle may lie past the caption).
inline void Tick(CWnd& box) { ClickWidgetAt(box.GetWidget(), QPointF(6, box.GetWidget()->height() / 2.0)); }

// Runs the action once the window exists and shows (a modal run's window is
// made inside DoModal).
inline void WhenShown(CWnd& window, std::function<void()> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &window, action] {
        if (!window.GetSafeHwnd() || !window.GetWidget() || !window.GetWidget()->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

// The visible button of the window whose text is the given one; null when none.
inline QAbstractButton* FindButton(QWidget* window, const QString& text)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text().remove('&') == text)
            return button;
    return nullptr;
}

// Runs the action on the shown top-level window of that caption once it
// is in a modal run (run-time dialogs run their own loop).
inline void WhenDialogShown(const CString& caption, std::function<void(CDialog&)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, caption, action] {
        struct Search {
            CString caption;
            CDialog* found = nullptr;
        } search{caption};
        EnumWindows(
            [](HWND window, LPARAM lParam) -> BOOL {
                auto* s = reinterpret_cast<Search*>(lParam);
                auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandle(window));
                CString text;
                if (dialog && dialog->IsWindowVisible() && dialog->ContinueModal()) {
                    dialog->GetWindowText(text);
                    if (text == s->caption) {
                        s->found = dialog;
                        return FALSE;
                    }
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            return;
        poll->stop();
        poll->deleteLater();
        action(*search.found);
    });
    poll->start();
}

// Answers the modal dialogs of the given captions whenever one shows, for
// as long as it lives (a start-up may show several, one after the other).
class DialogAnswers {
public:
    using Answer = std::function<void(CDialog&)>;
    DialogAnswers()
    {
        qm::platform::ui::EnsureApplication();
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start();
    }
    void Set(const CString& caption, Answer answer) { m_answers.push_back({caption, std::move(answer)}); }
    std::vector<std::string> answered;

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            const auto handle = reinterpret_cast<HWND>(modal->property("qmWindowHandle").value<quintptr>());
            if (AnswerDialog(dynamic_cast<CDialog*>(CWnd::FromHandle(handle))))
                return;
        }
        // A dialog without an owner (the start-up's on-the-fly choices) is
        // not Qt's active modal widget: found among the top-level windows.
        EnumWindows(
            [](HWND window, LPARAM self) -> BOOL {
                auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandle(window));
                return dialog && dialog->IsWindowVisible() && dialog->ContinueModal() &&
                               reinterpret_cast<DialogAnswers*>(self)->AnswerDialog(dialog)
                           ? FALSE
                           : TRUE;
            },
            reinterpret_cast<LPARAM>(this));
    }
    // TRUE when the dialog is one of the captions and was answered.
    bool AnswerDialog(CDialog* dialog)
    {
        if (!dialog || dialog->HasEnded())
            return false;
        CString text;
        dialog->GetWindowText(text);
        for (auto& [caption, answer] : m_answers) {
            if (text == caption) {
                answered.push_back(caption.GetString());
                answer(*dialog);
                return true;
            }
        }
        return false;
    }
    std::vector<std::pair<CString, Answer>> m_answers;
    QTimer m_poll;
};

// Records every box as "caption: text" and answers with the next scripted
// result (IDOK once the script is used up).
class MessageBoxes {
public:
    MessageBoxes()
    {
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            shown.push_back(request.caption + ": " + request.text);
            if (next < answers.size())
                return answers[next++];
            return IDOK;
        });
    }
    ~MessageBoxes() { qm::platform::ui::SetMessageBoxHook(nullptr); }
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    bool Saw(const std::string& caption) const
    {
        for (const std::string& box : shown)
            if (box.rfind(caption + ": ", 0) == 0)
                return true;
        return false;
    }

    std::vector<std::string> shown;
    std::vector<int> answers;
    size_t next = 0;
};

// A data root, home and program data folder of the test's own.
class IsolatedRoot {
public:
    IsolatedRoot()
    {
        setenv(qm::platform::kDataRootVariable, root().c_str(), 1);
        setenv("HOME", (folder.path() / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder.path() / "home" / "share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder.path() / "home" / "config").c_str(), 1);
        // The single-instance lock and the hand-over channel are per user:
        // tests running side by side each get their own.
        std::filesystem::create_directories(folder.path() / "runtime");
        std::filesystem::permissions(folder.path() / "runtime", std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (folder.path() / "runtime").c_str(), 1);
        std::filesystem::create_directories(root() / "Bin");
        std::filesystem::copy_file(std::filesystem::path(QM_SOURCE_DIR) / "controls" / "data" / "OSP_TeethDefinition.TDF",
                                   root() / "Bin" / "OSP_TeethDefinition.TDF");
    }
    std::filesystem::path root() const { return folder.path() / "root"; }

private:
    qm::test::SavedEnvironment saved{qm::platform::kDataRootVariable, "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                     "XDG_RUNTIME_DIR"};
    qm::test::TempFolder folder{"shell-root"};
};

}  // namespace shell_test
