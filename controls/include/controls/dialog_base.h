// COCTRLPDialog: the base of the program's dialogs. Every dialog derived from
// it translates its texts when it opens, shows the program's icon, can paint
// a program background, keeps the size it opened with as its smallest size,
// can run modally after a modeless Create, and updates the items of its
// pop-up menus through their command-UI handlers.
#pragma once

#include "platform/afx.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"

class COCTRLPDialog : public CDialog {
public:
    COCTRLPDialog();
    explicit COCTRLPDialog(UINT templateId, CWnd* parent = nullptr);
    ~COCTRLPDialog() override;

    // Translates the dialog, gives it the program icon (when icon is still
    // null), takes initialRect and then runs CDialog::OnInitDialog.
    BOOL OnInitDialog() override;

    using CDialog::RunModalLoop;
    // A modal run of the dialog after a modeless Create; the modal result
    // comes back. With disableOthers the parent and the main window are
    // disabled for the run and enabled again however it ends (OK, Cancel,
    // EndModalLoop, EndDialog or the dialog's destruction), and the dialog is
    // hidden afterwards when it still exists.
    virtual int RunModalLoop(BOOL disableOthers);
    // The smallest size becomes width by height from initialRect's corner.
    virtual void SetMinimumSize(int width, int height);
    virtual void SetMinimumSize(CSize size);
    // Enabled, checked and text state of the pop-up's items from the
    // dialog's command-UI handlers. Items a handler removes or adds are
    // allowed for: every item that stays is updated once.
    virtual void UpdateMenuCommandUI(CMenu* popup, UINT index, BOOL systemMenu);

    HICON icon = nullptr;
    // Paints program background backgroundIndex (negative: the background
    // set's default entry) on erase instead of the dialog colour.
    BOOL eraseBackground = FALSE;
    int backgroundIndex = -1;
    // Keeps drags at least as large as initialRect; set it before the
    // dialog is made (the window's own minimum size follows it then).
    BOOL enforceMinimumSize = TRUE;
    // The window rectangle (screen) at OnInitDialog; its size is the minimum.
    CRect initialRect;

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSizing(UINT side, LPRECT rect) override;
    virtual HICON OnQueryDragIcon();
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL systemMenu) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void ApplyMinimumTrackSize();
    // The icon made by OnInitDialog, destroyed with the dialog.
    HICON m_extractedIcon = nullptr;
};
