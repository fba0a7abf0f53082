/*
 * Shows a list of import extensions and closes with the one the operator clicks, whose index in
 * m_extensions is left in m_selected. The base class does all the work, and the two derived
 * dialogs supply only their texts, template and, in one case, a placement flag. Controls are
 * created at dummy positions and arranged by Layout, which runs at start-up and on each size
 * change.
 */
#include "capture/select_import_extension_dlg.h"

#include "capture/import_extension_icons.h"
#include "capture/import_extension_object.h"
#include "controls/dialog_styling.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"
#include "utility_ui/window_placement.h"
#include "utility_ui/window_translation.h"

namespace qm::capture {

namespace {
// Serves both as the border around the controls and as the gap between them.
constexpr int kMargin = 5;
constexpr int kButtonWidth = 130;
constexpr int kButtonHeight = 40;
// The Cancel picture is drawn on this grey, which stays see-through.
constexpr COLORREF kButtonGrey = RGB(192, 192, 192);
constexpr int kTitleHeight = 24;
}  // namespace

// The vector is moved in, but it holds plain pointers that this class does not delete, so the
// extensions must outlive the dialog.
CSelectImportExtensionDlg::CSelectImportExtensionDlg(UINT templateId, const Texts& texts,
                                                     std::vector<CImportExtensionObject*> extensions, CWnd* parent)
    : CDialog(templateId, parent), m_texts(texts), m_extensions(std::move(extensions))
{
    SetTemplateCaption(texts.caption);
}

void CSelectImportExtensionDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const CRect r(0, 0, 10, 10);
    m_title.Create(m_texts.title, child, r, this, IDC_TITLE);
    m_list.Create(child | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, r, this, IDC_LIST);
    m_hint.Create(m_texts.hint, child, r, this, IDC_HINT);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 560, 320, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CSelectImportExtensionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleTitleStatic(&m_title, FALSE, TRUE, 0);
    StyleLabelStatic(&m_hint, FALSE, TRUE);
    StyleHelpButton(&m_cancel, 147, kButtonGrey, nullptr, FALSE, kButtonGrey);
    m_cancel.SetHelpText(OSPTranslate("Abort importing of patient lists."));
    m_tips.Create(this);
    m_tips.AddTool(&m_cancel, OSPTranslate("Abort importing of patient lists."));
    m_tips.Activate(TRUE);
    int column = 0;
    for (const char* heading : {"Extension", "Description", "Version"})
        m_list.InsertColumn(column++, OSPTranslate(heading));
    // The image list must be built from the same vector, in the same order, as the rows below,
    // because each row's picture number is worked out from its index.
    BuildImportExtensionImageList(&m_icons, m_extensions);
    m_list.SetImageList(&m_icons, LVSIL_SMALL);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    for (size_t i = 0; i < m_extensions.size(); ++i) {
        CImportExtensionObject* extension = m_extensions[i];
        // A plug-in's image is its position in the manager.
        const int row = m_list.InsertItem(static_cast<int>(i), extension->GetDescriptiveName(), static_cast<int>(i) + 1);
        // This index becomes m_selected after a click.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(i));
        m_list.SetItemText(row, 1, extension->GetDescription());
        m_list.SetItemText(row, 2, extension->GetVersionText());
    }
    OSPListAutoSizeColumns(&m_list, 40, 24);
    // Comes before the measurement below, so the smallest size allowed is the one the window has
    // after taking over the main window's placement.
    if (m_takeMainWindowPlacement) {
        if (CWnd* main = AfxGetMainWnd())
            OSPCopyWindowPlacement(main->GetSafeHwnd(), GetSafeHwnd());
    }
    CRect initial;
    GetWindowRect(&initial);
    m_minimum = initial.Size();
    Layout();
    return TRUE;
}

// Holds the window at its minimum while a border is dragged by moving the right and bottom edges.
// With a minimum width of 560, a rectangle from 100 to 500 is widened to end at 660.
void CSelectImportExtensionDlg::OnSizing(UINT side, LPRECT rect)
{
    CDialog::OnSizing(side, rect);
    if (rect->right - rect->left < m_minimum.cx)
        rect->right = rect->left + m_minimum.cx;
    if (rect->bottom - rect->top < m_minimum.cy)
        rect->bottom = rect->top + m_minimum.cy;
}

void CSelectImportExtensionDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    Layout();
}

// For a client area of 560 by 320, width is 550 and bottom 315. Cancel goes to 425, 275; the hint
// is 550 - 130 - 5 = 415 wide and ends 5 short of it. The list starts at 34 and is 315 - 40 - 5 -
// 34 = 236 high, so it ends at 270, 5 above the button.
void CSelectImportExtensionDlg::Layout()
{
    // A size message can arrive before CreateControls has made the list, when there is nothing to
    // arrange yet.
    if (!m_list.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const int width = client.Width() - 2 * kMargin;
    const int bottom = client.bottom - kMargin;
    m_title.MoveWindow(kMargin, kMargin, width, kTitleHeight);
    m_cancel.MoveWindow(client.right - kMargin - kButtonWidth, bottom - kButtonHeight, kButtonWidth, kButtonHeight);
    m_hint.MoveWindow(kMargin, bottom - kButtonHeight, width - kButtonWidth - kMargin, kButtonHeight);
    const int listTop = 2 * kMargin + kTitleHeight;
    m_list.MoveWindow(kMargin, listTop, width, bottom - kButtonHeight - kMargin - listTop);
}

BOOL CSelectImportExtensionDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == IDC_LIST && header->code == NM_CLICK) {
        const DWORD_PTR chosen = OSPListGetSelectedData(&m_list, static_cast<DWORD_PTR>(-1));
        // A click that leaves no row selected keeps the dialog open. The test is against -1
        // because 0 is the first extension.
        if (chosen != static_cast<DWORD_PTR>(-1)) {
            m_selected = static_cast<int>(chosen);
            EndDialog(IDOK);
        }
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CSelectImportExtensionDlg::PreTranslateMessage(MSG* msg)
{
    // The tooltip control must see mouse messages before they are dispatched, or it cannot tell
    // when the pointer rests on Cancel.
    m_tips.RelayEvent(msg);
    return CDialog::PreTranslateMessage(msg);
}

// The braces fill Texts by position: caption, title, then hint.
CSelectWKLExtensionDlg::CSelectWKLExtensionDlg(std::vector<CImportExtensionObject*> extensions, CWnd* parent)
    : CSelectImportExtensionDlg(IDD,
                                {"Select Worklist Extension",
                                 "Select the external worklist list that you wish to import from.",
                                 "Click or tap on the extension that should be used to import worklist."},
                                std::move(extensions), parent)
{
}

CSelectEPLExtensionDlg::CSelectEPLExtensionDlg(std::vector<CImportExtensionObject*> extensions, CWnd* parent)
    : CSelectImportExtensionDlg(IDD,
                                {"Select External Patient List Extension",
                                 "Select the external patient list that you wish to import from.",
                                 "Click or tap on the extension that should be used to import patients."},
                                std::move(extensions), parent)
{
    // Can be set this late because the flag is not read until OnInitDialog, after construction.
    m_takeMainWindowPlacement = TRUE;
}

}  // namespace qm::capture
