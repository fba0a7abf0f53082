// A modeless dialog for the tests of what reaches its OK and Cancel (keys
// typed in it, its buttons): it counts both before they end it, and opens
// activated with the focus on one of its controls, as the keyboard finds it.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>

#include "platform/ui/dialog.h"
#include "testsupport/event_loop.h"

namespace qm::test {

class CountingDialog : public CDialog {
public:
    int okCalls = 0;
    int cancelCalls = 0;
    void OnOK() override
    {
        ++okCalls;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        ++cancelCalls;
        CDialog::OnCancel();
    }
};

// Makes the dialog (a top-level window of its own), activates it and puts
// the focus on the control; fails the test when any of that does not happen.
inline void OpenWithFocusOn(CDialog& dialog, CWnd& control)
{
    ASSERT_TRUE(dialog.Create(0, nullptr));
    dialog.GetWidget()->activateWindow();
    ASSERT_TRUE(RunUntil([&] { return dialog.GetWidget()->isActiveWindow(); }));
    control.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &control);
}

}  // namespace qm::test
