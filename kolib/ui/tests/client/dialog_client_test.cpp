// The main program's side: a program that links only libKoLib.so and the UI
// layer and includes only the client header runs a Ko::DialogHandle of its
// own over a layer window, and drives it with the layer's calls.
#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

#include "Ko/Ko.h"
#include "Ko/Window.h"
#include "platform/ui/button.h"
#include "platform/ui/progress_ctrl.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/mouse_events.h"

namespace dialog_client_test {

constexpr int kNameId = 300;
constexpr int kProgressId = 301;

// Records the control handles and each command it receives; both lists are read after the modal
// run.
class CommunicationDialog : public Ko::DialogHandle {
public:
    std::vector<HWND> children;
    std::vector<UINT> commands;

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND) override
    {
        // DS_SETFONT is added to whichever style is chosen, the caller's or the captioned popup
        // used when it passes zero.
        out = Ko::DialogTemplate(u"Communication", (style ? style : WS_POPUP | WS_CAPTION) | DS_SETFONT, 0, nullptr, 0,
                                 0, 200, 90);
        out.AddControl(u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 7, 7, 186, 14, kNameId);
        out.AddControl(u"msctls_progress32", nullptr, WS_CHILD | WS_VISIBLE, 0, 7, 28, 186, 9, kProgressId);
        out.AddControl(u"Button", u"Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 143, 70, 50, 14, IDOK);
    }
    bool OnInitDialog() override
    {
        for (int id : {kNameId, kProgressId, IDOK})
            children.push_back(CWnd::FromHandle(window)->GetDlgItem(id)->GetSafeHwnd());
        return true;
    }
    // MAKELONG puts the id in the low word and the code in the high word: id 300 (0x012C) with
    // EN_CHANGE (0x0300) gives 0x0300012C. The override only records and does not close the dialog
    // itself.
    void OnCommand(UINT id, UINT code, HWND) override { commands.push_back(MAKELONG(id, code)); }
};

TEST(DialogClient, RunsTheProgramsOwnDialogOverALayerWindow)
{
    qm::platform::ui::EnsureApplication();
    ASSERT_NE(Ko_GetWindowSystem(), nullptr);
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
    CommunicationDialog dialog;
    bool ownerDisabled = false;
    // The window has to exist before ShowModal so that the WM_SHOWWINDOW handler below can be
    // mapped on it.
    const HWND window = dialog.CreateModeless(owner.GetSafeHwnd());
    ASSERT_NE(window, nullptr);
    CWnd* layerWindow = CWnd::FromHandle(window);
    layerWindow->MapMessage(WM_SHOWWINDOW, [&](WPARAM show, LPARAM) {
        if (!show)
            return LRESULT(0);
        // Must be read during the modal run; after ShowModal the owner is expected to be enabled
        // again.
        ownerDisabled = !owner.IsWindowEnabled();
        // The layer's own calls reach the library dialog's controls.
        CWnd* name = layerWindow->GetDlgItem(kNameId);
        // Setting the text is what produces the EN_CHANGE looked for at the end of the test.
        name->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Doe^John"));
        // The cast succeeds only if the layer presents the library's control as its own
        // CProgressCtrl and not as a plain CWnd.
        auto* progress = dynamic_cast<CProgressCtrl*>(layerWindow->GetDlgItem(kProgressId));
        EXPECT_NE(progress, nullptr);
        if (progress)
            progress->SetPos(40);
        CWnd* close = layerWindow->GetDlgItem(IDOK);
        CRect r;
        close->GetClientRect(r);
        // Without this click nothing in the test would end the modal run. The point is relative to
        // the button, as its client rectangle is.
        qm::test::Click(*close, r.CenterPoint());
        return LRESULT(0);
    });
    // The expected 1 is IDOK, the id of the clicked button.
    EXPECT_EQ(dialog.ShowModal(owner.GetSafeHwnd()), 1);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    // Checked first, since the loop over the handles would pass on an empty list.
    ASSERT_EQ(dialog.children.size(), 3u);
    EXPECT_FALSE(IsWindow(window));
    for (HWND child : dialog.children)
        EXPECT_FALSE(IsWindow(child));
    // The edit's change notification reached the dialog's OnCommand.
    EXPECT_NE(std::find(dialog.commands.begin(), dialog.commands.end(), MAKELONG(kNameId, EN_CHANGE)),
              dialog.commands.end());
}

}  // namespace dialog_client_test
