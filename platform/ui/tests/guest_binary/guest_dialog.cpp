// A binary with its own copy of the UI layer, loaded where the test
// program's copy already made the application: its copy is the guest.
#include "guest_dialog.h"

#include <QWidget>

#include <algorithm>
#include <cstring>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wnd.h"

namespace {

constexpr UINT kEdit = 1001;
constexpr UINT kAsk = 1002;

// Fills the caller's report as the dialog runs: handles and owner at the start, the box's answer
// when Ask is pressed, the text on OK. The report is only borrowed and must outlive the dialog.
class GuestDialog : public CDialog {
public:
    GuestDialog(CWnd* owner, GuestDialogReport* report) : CDialog(100, owner), m_report(report)
    {
        SetTemplateCaption("Guest dialog");
    }

protected:
    void CreateControls() override
    {
        // One rectangle serves all four controls because the layout below gives them their places.
        const CRect r(0, 0, 80, 24);
        m_edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, kEdit);
        m_ask.Create("Ask", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, kAsk);
        m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
        m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, IDCANCEL);
        CDialogLayout layout(this);
        layout.Add(&m_edit, 0, 0);
        layout.Add(&m_ask, 0, 1);
        layout.AddButtonRow(1, {&m_ok, &m_cancel});
    }
    BOOL OnInitDialog() override
    {
        // Recorded while the window exists, since the caller can only look at the report after
        // DoModal has returned.
        m_report->dialog = GetSafeHwnd();
        CWnd* parent = GetParent();
        m_report->ownerAsParent = parent ? parent->GetSafeHwnd() : nullptr;
        m_report->ownerWidget = GetWidget() ? GetWidget()->parentWidget() : nullptr;
        MapCommand(kAsk, [this] {
            m_report->boxAnswer = MessageBox(GetSafeHwnd(), "Overwrite the defaults?", "Guest", MB_YESNO);
        });
        return CDialog::OnInitDialog();
    }
    void OnOK() override
    {
        CString text;
        m_edit.GetWindowText(text);
        // Copies at most 63 of the 64 bytes and keeps one for the terminator. "7 x 9" copies 5
        // bytes and ends at typed[5]; a longer text is cut.
        const size_t length = std::min<size_t>(sizeof(m_report->typed) - 1, static_cast<size_t>(text.GetLength()));
        std::memcpy(m_report->typed, static_cast<const char*>(text), length);
        m_report->typed[length] = '\0';
        // Ends the dialog, so it comes after the text has been read from the edit.
        CDialog::OnOK();
    }

private:
    GuestDialogReport* m_report;
    CEdit m_edit;
    CButton m_ask, m_ok, m_cancel;
};

}  // namespace

int GuestRunDialog(HWND owner, GuestDialogReport* report)
{
    *report = {};
    // The handle comes from the other copy of the layer, and this copy's FromHandle has to resolve
    // it to a window.
    GuestDialog dialog(CWnd::FromHandle(owner), report);
    return static_cast<int>(dialog.DoModal());
}

int GuestIsWindow(HWND window)
{
    return IsWindow(window) ? 1 : 0;
}

int GuestTrackMenu()
{
    CWnd window;
    // -1 tells a window that could not be made from a command id or from 0, the result when
    // nothing is chosen.
    if (!window.CreateEx(0, "", "Guest window", WS_OVERLAPPEDWINDOW, CRect(0, 0, 50, 50), nullptr, 0))
        return -1;
    CMenu more;
    more.CreatePopupMenu();
    more.AppendMenu(MF_STRING, 103, "Third");
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 101, "First");
    menu.AppendMenu(MF_STRING, 102, "Second");
    // Detach hands the submenu over to menu; otherwise the destructor of more would destroy it a
    // second time after DestroyMenu, which also destroys submenus.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(more.Detach()), "More");
    const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &window);
    menu.DestroyMenu();
    window.DestroyWindow();
    return chosen;
}
