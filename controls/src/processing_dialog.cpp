/*
 * Shows a small waiting box with a message, an animation and a picture while longer work runs.
 * COCTRLPProcessingDisplay owns at most one COCTRLPProcessingDlg: Show closes the previous box,
 * creates the next, and only then starts the animation and sets the text, since both need the
 * window. The box is made with template id 0, so its font, size and child controls come from
 * CreateControls.
 */
#include "controls/processing_dialog.h"

#include "platform/ui/ddx.h"
#include "utility_ui/font_sizes.h"

namespace {

// The box in dialog units: 397 by 118, the message, animation and picture
// placed as the program's template placed them.
constexpr RECT kDialogUnits = {0, 0, 397, 118};
// RECT holds edges, not sizes, hence origin plus extent: the message runs from 85 to 390 across
// and from 5 to 60 down.
constexpr RECT kMessageUnits = {85, 5, 85 + 305, 5 + 55};
constexpr RECT kAnimationUnits = {125, 65, 125 + 225, 65 + 45};
constexpr RECT kPictureUnits = {5, 5, 5 + 75, 5 + 110};

}  // namespace

COCTRLPProcessingDlg::COCTRLPProcessingDlg(CWnd* parent) : COCTRLPDialog(0, parent)
{
    SetTemplateStyle(WS_POPUP | DS_MODALFRAME);
    // A waiting box keeps the size it was made with.
    enforceMinimumSize = FALSE;
}

COCTRLPProcessingDlg::~COCTRLPProcessingDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

void COCTRLPProcessingDlg::CreateControls()
{
    LOGFONT font = OSPMakeLogFont("MS Shell Dlg", 80, FALSE, FALSE, CLEARTYPE_QUALITY);
    OSPFontPointsToHeightForDisplay(font);
    // The window does not take ownership of a font set on it, so dialogFont has to live as long as
    // the controls that use it.
    dialogFont = OSPCreateFontFromLogFont(font);
    if (dialogFont)
        SetFont(dialogFont.get(), FALSE);
    const auto place = [this](const RECT& units) {
        CRect r(units);
        MapDialogRect(&r);
        return r;
    };
    const CRect box = place(kDialogUnits);
    // Only the size is applied here; the position is settled by CenterWindow in Show.
    SetWindowPos(nullptr, 0, 0, box.Width(), box.Height(), SWP_NOMOVE | SWP_NOZORDER);
    messageText.Create("", WS_CHILD | WS_VISIBLE, place(kMessageUnits), this, kMessageId);
    animation.Create(WS_CHILD | WS_VISIBLE | ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY, place(kAnimationUnits), this,
                     kAnimationId);
    picture.Create("", "", WS_CHILD | WS_VISIBLE, place(kPictureUnits), this, kPictureId);
    picture.SetBitmap(kOCTRLPProcessingPicture, OSP_NO_COLOR);
}

void COCTRLPProcessingDlg::DoDataExchange(CDataExchange* dx)
{
    COCTRLPDialog::DoDataExchange(dx);
    DDX_Control(dx, kAnimationId, animation);
    DDX_Control(dx, kMessageId, messageText);
}

BOOL COCTRLPProcessingDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    messageText.SetWordBreak(TRUE);
    messageText.SetCenter(TRUE);
    return TRUE;
}

// Puts a newline between entries but none after the last: "a" and "b" give "a\nb", and an empty
// list gives an empty string.
CString COCTRLPProcessingDlg::GetShownText() const
{
    CString joined;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        if (i > 0)
            joined += "\n";
        joined += lines[i];
    }
    return joined;
}

// Replaces the whole list with one entry, a null message counting as empty. Before the window
// exists the text is only stored.
void COCTRLPProcessingDlg::SetText(LPCTSTR message)
{
    lines.RemoveAll();
    lines.Add(message ? message : "");
    if (GetSafeHwnd() && messageText.GetSafeHwnd()) {
        const CString shown = GetShownText();
        messageText.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.GetString()));
        messageText.Invalidate(FALSE);
    }
}

COCTRLPProcessingDisplay::COCTRLPProcessingDisplay(HWND parent) : parentWindow(parent) {}

COCTRLPProcessingDisplay::~COCTRLPProcessingDisplay()
{
    Close();
}

// On FALSE the dialog object stays behind without a window; SetText then does nothing, and the
// next Close frees it.
BOOL COCTRLPProcessingDisplay::Show(LPCTSTR animationName, LPCTSTR message)
{
    CWnd* parent = parentWindow ? CWnd::FromHandle(parentWindow) : nullptr;
    Close();
    dialog = std::make_unique<COCTRLPProcessingDlg>(parent);
    // Made without a parent window: the box must not disable or follow it.
    if (!dialog->Create(0, nullptr))
        return FALSE;
    // An animation that fails to open is not fatal: the box still appears with its text. The
    // arguments play from the first frame to the last and repeat until stopped.
    if (dialog->animation.Open(animationName))
        dialog->animation.Play(0, 0xFFFF, static_cast<UINT>(-1));
    dialog->SetText(message);
    dialog->CenterWindow(parent);
    dialog->ShowWindow(SW_SHOW);
    // Paints at once, because a caller busy with its work may not return to the message loop soon.
    dialog->UpdateWindow();
    return TRUE;
}

void COCTRLPProcessingDisplay::SetText(LPCTSTR message)
{
    if (dialog && dialog->GetSafeHwnd())
        dialog->SetText(message);
}

void COCTRLPProcessingDisplay::Close()
{
    if (!dialog)
        return;
    if (dialog->GetSafeHwnd())
        dialog->DestroyWindow();
    dialog.reset();
}
