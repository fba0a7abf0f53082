/*
 * Shows one image beside an edit box with its Image Comments and writes the text back to the
 * dataset when the user presses OK. CreateControls makes most of the child windows with
 * placeholder rectangles, OnInitDialog adds the viewer and fills the controls, and OnSize computes
 * the real positions. Loading and saving are a pair: LoadNotes joins the stored values with
 * semicolons, and SaveNotes hands the text back with the semicolon as separator. A click on the
 * keyboard bar flips a flag shared by all instances of the dialog and runs the layout again.
 */
#include "import_export/edit_image_notes_dlg.h"

#include <algorithm>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "dicom_adapters/dicom_values.h"
#include "imaging_ui/image_information_box.h"
#include "pages/image_information_texts.h"
#include "platform/ui/ui_application.h"
#include "utility/translator.h"
#include "utility_ui/window_placement.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr uint32_t kEditImageNotesDlgImageComments = 0x00204000;
constexpr int kMargin = 5;
constexpr int kButtonWidth = 140;
constexpr int kButtonHeight = 48;
constexpr int kBarHeight = 24;
constexpr int kLabelHeight = 20;
constexpr COLORREF kTransparent = RGB(255, 0, 255);

}  // namespace

// The flag is a function static, so it outlives the dialog: one opened later in the same run
// starts with the keyboard as it was last left. The reference lets OnToggleKeyboard assign to it.
BOOL& CEditImageNotesDlg::OnScreenKeyboardExpanded()
{
    static BOOL expanded = FALSE;
    return expanded;
}

CEditImageNotesDlg::CEditImageNotesDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Edit Image Notes");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

void CEditImageNotesDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const CRect r(0, 0, 10, 10);
    m_information.CreateEx(0, "", "", child, CRect(0, 0, 400, 150), this, IDC_INFORMATION);
    m_notesLabel.Create("Image Comments", child, r, this, IDC_NOTES_LABEL);
    // ES_WANTRETURN makes Enter start a new line in the notes instead of pressing the default
    // button.
    m_notes.Create(child | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL, r,
                   this, IDC_NOTES);
    m_keyboardBar.Create("KEYBOARD", child, r, this, IDC_KEYBOARD_BAR);
    // Created without WS_VISIBLE, unlike its neighbours; OnSize decides whether it is shown.
    m_keyboard.CreateEx(0, "", "", WS_CHILD, r, this, IDC_KEYBOARD);
    m_ok.Create("OK", child | WS_TABSTOP, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 760, 520, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CEditImageNotesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleTitleStatic(&m_notesLabel, FALSE, TRUE, 0);
    BuildImageInformationBox(&m_information, FALSE, FALSE, FALSE);
    if (!!m_dataset)
        FillImageInformationWindows(&m_information, m_dataset);

    const COLORREF face = RGB(192, 192, 192);
    StyleHelpButton(&m_ok, 146, face, OSPTranslate("Accepts the changes to the notes."), FALSE, kTransparent);
    StyleHelpButton(&m_cancel, 147, face, nullptr, FALSE, kTransparent);

    StyleOnScreenKeyboard(&m_keyboard);
    StyleFlatBitmapButton(&m_keyboardBar, 0, face);
    m_keyboardBar.SetWindowText(OSPTranslate("KEYBOARD"));

    m_viewer.Create(CRect(0, 0, 10, 10), this, IDC_VIEWER, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);

    // Taken before the main window's placement is copied, so the minimum size that OnSizing
    // enforces is the dialog's own starting size and not that of the main window.
    GetWindowRect(&m_initialRect);
    if (CWnd* main = AfxGetMainWnd(); main && main != this && main->GetSafeHwnd())
        OSPCopyWindowPlacement(main->GetSafeHwnd(), GetSafeHwnd());
    // OnSize does nothing until the viewer exists, so earlier size messages placed no control.
    // This call makes sure of a layout even if copying the placement sent no size message.
    OnSize(0, 0, 0);
    // Fitted once the view has its size.
    if (m_image) {
        m_viewer.SetAutoFit(TRUE);
        m_viewer.SetImage(m_image, nullptr, TRUE, FALSE);
        m_viewer.ZoomToFit();
    }
    LoadNotes();
    m_notes.SetFocus();
    // FALSE tells the framework that the focus has been set here; TRUE would let it move the focus
    // to the first tab stop.
    return FALSE;
}

void CEditImageNotesDlg::LoadNotes()
{
    CString text;
    if (!!m_dataset) {
        // Image Comments is a long text, which the dataset keeps as one
        // value: the notes' values lie in it between backslashes.
        text = GetDicomString(m_dataset, kEditImageNotesDlgImageComments, TRUE, "; ");
        text.Replace("\\", "; ");
    }
    // Without a dataset the text is empty and the box is cleared. With the stored values A and B
    // the box reads "A; B".
    m_notes.SetWindowText(text);
}

void CEditImageNotesDlg::SaveNotes()
{
    if (!m_dataset)
        return;
    CString text;
    m_notes.GetWindowText(text);
    // Drops white space at both ends, so a box holding nothing but blanks is saved as an empty
    // text.
    text.Trim();
    SetDicomStringList(m_dataset, kEditImageNotesDlgImageComments, text, TRUE, ";");
}

void CEditImageNotesDlg::OnOK()
{
    SaveNotes();
    EndDialog(IDOK);
}

// Nothing typed reaches the dataset on this path, as only OnOK calls SaveNotes.
void CEditImageNotesDlg::OnCancel()
{
    m_viewer.ClearImage();
    EndDialog(IDCANCEL);
}

BOOL CEditImageNotesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_KEYBOARD_BAR && HIWORD(wParam) == BN_CLICKED) {
        OnToggleKeyboard();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CEditImageNotesDlg::OnToggleKeyboard()
{
    OnScreenKeyboardExpanded() = !OnScreenKeyboardExpanded();
    OnSize(0, 0, 0);
}

// The size arguments go to the base class only. The layout reads the client area itself, which is
// why other methods can call this with zeros.
void CEditImageNotesDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // Size messages can arrive while the window is still being built. The viewer is the last child
    // to be created, so its handle shows that the others can be moved.
    if (!m_ok.GetSafeHwnd() || !m_viewer.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const BOOL keyboards = theConfiguration.m_showOnScreenKeyboards != 0;
    const BOOL expanded = keyboards && OnScreenKeyboardExpanded();

    // What the keyboard area leaves above it.
    int bottom = client.bottom;
    // In a client area 480 high, the expanded keyboard takes 360 to 480 and its bar 336 to 360,
    // which leaves bottom at 336. The buttons then start at 336 - 5 - 48 = 283, and the
    // information box gets 278 / 3 = 92.
    if (expanded) {
        const int top = client.top + client.Height() * 3 / 4;
        m_keyboard.MoveWindow(client.left, top, client.Width(), client.bottom - top);
        m_keyboardBar.MoveWindow(client.left, top - kBarHeight, client.Width(), kBarHeight);
        bottom = top - kBarHeight;
    } else if (keyboards) {
        m_keyboardBar.MoveWindow(client.left, client.bottom - kBarHeight, client.Width(), kBarHeight);
        bottom = client.bottom - kBarHeight;
    }
    m_keyboard.ShowWindow(expanded ? SW_SHOW : SW_HIDE);
    m_keyboardBar.ShowWindow(keyboards ? SW_SHOW : SW_HIDE);

    const int buttonTop = bottom - kMargin - kButtonHeight;
    m_cancel.MoveWindow(client.right - kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    m_ok.MoveWindow(client.right - 2 * (kMargin + kButtonWidth), buttonTop, kButtonWidth, kButtonHeight);

    const int informationHeight = std::max(60, (buttonTop - kMargin) / 3);
    m_information.MoveWindow(kMargin, kMargin, client.Width() - 2 * kMargin, informationHeight);
    const int top = kMargin + informationHeight + kMargin;
    const int viewerWidth = client.Width() / 4;
    // The lower bounds of 20 here and below keep the viewer and the notes from getting a negative
    // height in a very low window.
    const int lowest = std::max(top + 20, buttonTop - kMargin);
    m_viewer.MoveWindow(kMargin, top, viewerWidth - kMargin, lowest - top);
    const int left = viewerWidth + kMargin;
    const int width = std::max(20, client.right - kMargin - left);
    m_notesLabel.MoveWindow(left, top, width, kLabelHeight);
    const int notesTop = top + kLabelHeight + kMargin;
    m_notes.MoveWindow(left, notesTop, width, std::max(20, lowest - notesTop));
}

// Changes the proposed rectangle in place while the user drags, and Windows goes on with the
// changed one.
void CEditImageNotesDlg::OnSizing(UINT side, LPRECT rect)
{
    CDialog::OnSizing(side, rect);
    if (m_initialRect.IsRectEmpty() || !rect)
        return;
    const LONG minimumWidth = m_initialRect.Width();
    const LONG minimumHeight = m_initialRect.Height();
    if (rect->right - rect->left < minimumWidth) {
        // The edge being dragged is the one pushed back, so the opposite edge stays put. With a
        // minimum width of 760 and the right edge at 1000, dragging the left edge to 400 puts it
        // back at 240.
        if (side == WMSZ_LEFT || side == WMSZ_TOPLEFT || side == WMSZ_BOTTOMLEFT)
            rect->left = rect->right - minimumWidth;
        else
            rect->right = rect->left + minimumWidth;
    }
    if (rect->bottom - rect->top < minimumHeight) {
        if (side == WMSZ_TOP || side == WMSZ_TOPLEFT || side == WMSZ_TOPRIGHT)
            rect->top = rect->bottom - minimumHeight;
        else
            rect->bottom = rect->top + minimumHeight;
    }
}
