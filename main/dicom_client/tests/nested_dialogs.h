// Dialogs opened from inside a running script step: the step's own timer
// does not fire again until it returns, so a second timer hands each new
// modal dialog (other than the outer one) the next step.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <vector>

#include "../../databases/tests/login_test_support.h"

namespace client_test {

// The dialogs a dialog under test opens while a script step is still
// running (the outer script's timer does not fire again then): each new
// modal dialog other than the outer one gets the next step.
class NestedScript {
public:
    NestedScript(CDialog& outer, std::vector<qm::test::DialogScript::Step> steps) : m_outer(outer), m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(5);
    }
    size_t Left() const { return m_steps.size() - m_next; }

private:
    void Poll()
    {
        CDialog* found = nullptr;
        EnumWindows(
            [](HWND window, LPARAM lParam) -> BOOL {
                auto* self = reinterpret_cast<NestedScript*>(lParam);
                auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandle(window));
                if (dialog && dialog != &self->m_outer && dialog->IsWindowVisible() && dialog->ContinueModal() &&
                    !dialog->HasEnded() && window != self->m_last) {
                    self->m_found = dialog;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(this));
        found = m_found;
        m_found = nullptr;
        if (!found)
            return;
        m_last = found->GetSafeHwnd();
        if (m_next >= m_steps.size()) {
            ADD_FAILURE() << "a dialog opened that the script did not expect";
            found->EndDialog(IDCANCEL);
            return;
        }
        m_steps[m_next++](*found);
    }
    CDialog& m_outer;
    std::vector<qm::test::DialogScript::Step> m_steps;
    size_t m_next = 0;
    CDialog* m_found = nullptr;
    HWND m_last = nullptr;
    QTimer m_timer;
};

}  // namespace client_test
