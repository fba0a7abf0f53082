/*
 * Runs the preferences window: a list of category buttons on the left, and on the right the pages
 * of the chosen category. The tables kCategories and kPages drive both sides, and
 * m_currentCategory keeps the button colours and the shown group in step. A click on a category
 * passes from OnCommand to OnCategoryClicked, which switches the group. OK saves the pages into
 * the configuration and then writes it out. While the window is open its status line receives the
 * program's status display, and DestroyWindow gives that back to the previous window.
 */
#include "preferences/preferences_dlg.h"

#include <algorithm>
#include <cstring>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "databases/pref_page.h"
#include "platform/ui/ui_application.h"
#include "preferences/preference_categories.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_window_display.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"
#include "utility_ui/window_placement.h"

namespace {

using qm::preferences::kCategories;
using qm::preferences::kPages;

constexpr COLORREF kNavy = 0x800000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kMagenta = 0xFF00FF;
constexpr COLORREF kButtonFace = 0xC0C0C0;

// For example, 120 stands for 12 points and 80 for 8 points.
LOGFONT CategoryFont(int size, int weight)
{
    // The size travels in the width field, in tenths of a point, until the
    // list makes the font for its display.
    LOGFONT font{};
    font.lfWidth = size;
    font.lfWeight = weight;
    std::strcpy(font.lfFaceName, "MS Shell Dlg");
    font.lfQuality = 5;  // ClearType
    return font;
}

}  // namespace

CPreferencesDlg::CPreferencesDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Preferences and Options");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
}

CPreferencesDlg::~CPreferencesDlg() = default;

void CPreferencesDlg::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 542, 365);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_status.Create("", WS_CHILD | WS_VISIBLE, units(200, 270, 320, 10), this, IDC_STATUS);
    m_categories.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(5, 5, 175, 115), this, IDC_CATEGORIES);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, units(290, 290, 115, 40), this, IDOK);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(410, 290, 115, 40), this, IDCANCEL);
    // Created without WS_VISIBLE: this box just marks the place where OnInitDialog puts the
    // options list.
    m_optionsPlace.Create("", WS_CHILD | BS_GROUPBOX, units(185, 5, 325, 260), this, IDC_OPTIONS_PLACE);
}

BOOL CPreferencesDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);

    StyleHelpButton(&m_ok, 146, kButtonFace, nullptr, TRUE, kMagenta);
    m_ok.SetImageBoxMinSize(40, 40);
    m_ok.SetHelpText(OSPTranslate("Accept the current settings."));
    StyleHelpButton(&m_cancel, 147, kButtonFace, nullptr, TRUE, kMagenta);
    m_cancel.SetImageBoxMinSize(40, 40);
    m_cancel.SetHelpText(OSPTranslate("Do not change anything."));

    OCTRLPApplyProgramBackground(&m_status, m_status.background, 3);
    m_status.Invalidate();
    // The former status window is kept so that DestroyWindow can put it back; the flag records
    // that there is something to restore, even if the former window was null.
    m_previousStatusHost = COSPStatusGenericWndStatusDisplayManager::Global().SetStatusWindow(&m_status);
    m_statusHosted = TRUE;

    m_options.CreateInPlace(IDC_OPTIONS_PLACE, this, IDC_OPTIONS, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                            WS_EX_CLIENTEDGE);
    AddCategories();
    CreatePages();
    m_currentCategory = kCategories[0].id;
    m_options.SelectGroup(m_currentCategory);
    MarkCurrentCategory(m_currentCategory);

    if (CWnd* main = AfxGetMainWnd(); main && main != this && main->GetSafeHwnd())
        OSPCopyWindowPlacement(main->GetSafeHwnd(), GetSafeHwnd());
    // With both sizes 0, OnSize skips the base handler and goes straight to Layout. It comes after
    // the placement copy and the creation of the options list, so that the final window size and
    // all children are taken into account.
    OnSize(0, 0, 0);
    m_options.SetFocus();
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
    // first control.
    return FALSE;
}

void CPreferencesDlg::AddCategories()
{
    m_categories.background.m_color = kNavy;
    const LOGFONT captionFont = CategoryFont(120, 800);
    const LOGFONT descriptionFont = CategoryFont(80, 400);
    for (const auto& category : kCategories)
        m_categories.AddButton(category.id, category.buttonBitmap, OSPTranslate(category.caption),
                               OSPTranslate(category.buttonDescription), 0, TRUE, kWhite, kWhite, &captionFont,
                               &descriptionFont, kMagenta);
    for (const auto& category : kCategories)
        m_options.SetGroupText(category.id, OSPTranslate(category.caption), OSPTranslate(category.groupDescription),
                               category.groupBitmap, kMagenta);
}

void CPreferencesDlg::CreatePages()
{
    // A page class nobody registered is left out; the others keep their order.
    for (const auto& row : kPages)
        m_options.AddPage(row.categoryId, CreatePrefPage(row.className, nullptr));
}

void CPreferencesDlg::MarkCurrentCategory(UINT id)
{
    for (const auto& category : kCategories)
        m_categories.SetButtonBackground(category.id, category.id == id ? kCurrentCategoryColour : kNavy);
    m_categories.Redraw();
}

void CPreferencesDlg::OnCategoryClicked(UINT id)
{
    // Clicking the category already shown leaves the page list as it is.
    if (id == m_currentCategory)
        return;
    m_currentCategory = id;
    m_options.SelectGroup(id);
    MarkCurrentCategory(id);
}

BOOL CPreferencesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // BN_CLICKED is 0, so the notification code alone does not single out a category button; the
    // id must also be a known category. OK, Cancel and the rest go on to the base class.
    if (HIWORD(wParam) == BN_CLICKED && qm::preferences::FindCategory(id)) {
        OnCategoryClicked(id);
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

// A page that refuses keeps the dialog open. A failed write to the files gives a warning, but the
// dialog still closes with IDOK.
void CPreferencesDlg::OnOK()
{
    // The refusing page has shown its own message.
    if (!m_options.SaveAll())
        return;
    // A save that did not reach the files would lose the change at the next
    // start while the user believed it made: say why. The values stay in the
    // store for the rest of the run.
    if (!theConfiguration.Save()) {
        // Taken before the translation and message calls, which could set another error.
        const CString reason = OSPLastError;
        OSPMessageBoxWarning(OSPTranslate("Unable To Save Preferences"),
                             OSPTranslate("The preferences could not be saved.  %s").GetString(), reason.GetString());
    }
    EndDialog(IDOK);
}

BOOL CPreferencesDlg::DestroyWindow()
{
    // Clearing the flag makes a second call skip the restore, so a window set as status host in
    // the meantime is not replaced.
    if (m_statusHosted) {
        COSPStatusGenericWndStatusDisplayManager::Global().SetStatusWindow(m_previousStatusHost);
        m_statusHosted = FALSE;
    }
    // Reached after Cancel as well as after OK, but the write is skipped when there is no window,
    // as on a repeated call.
    if (GetSafeHwnd())
        theConfiguration.WriteComputerConfiguration();
    return COCTRLPDialog::DestroyWindow();
}

void CPreferencesDlg::OnSize(UINT type, int cx, int cy)
{
    if (cx != 0 || cy != 0)
        COCTRLPDialog::OnSize(type, cx, cy);
    Layout();
}

void CPreferencesDlg::Layout()
{
    // Size messages can arrive before the controls exist.
    if (!m_ok.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(client);
    if (client.IsRectEmpty())
        return;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    auto childRect = [this](CWnd& child) {
        CRect rect;
        child.GetWindowRect(rect);
        ScreenToClient(rect);
        return rect;
    };

    CRect cancel = childRect(m_cancel);
    // The Cancel button keeps its size and moves to 5 pixels from the right and bottom edges: in a
    // client area of 800 by 600 its corner lands at 795, 595. The other controls are placed from
    // it, so it goes first.
    cancel.OffsetRect(client.right - 5 - cancel.right, client.bottom - 5 - cancel.bottom);
    m_cancel.SetWindowPos(nullptr, cancel.left, cancel.top, cancel.Width(), cancel.Height(), flags);

    CRect ok = cancel;
    ok.OffsetRect(-(cancel.Width() + 5), 0);
    m_ok.SetWindowPos(nullptr, ok.left, ok.top, ok.Width(), ok.Height(), flags);

    // The status line keeps its height and left edge, and ends 3 pixels above the buttons. Its top
    // then sets the lower limit of the options list below.
    CRect status = childRect(m_status);
    const int statusHeight = status.Height();
    status.right = client.right - 3;
    status.bottom = ok.top - 3;
    status.top = status.bottom - statusHeight;
    m_status.SetWindowPos(nullptr, status.left, status.top, std::max(0, status.Width()), statusHeight, flags);

    CRect categories = childRect(m_categories);
    m_categories.SetWindowPos(nullptr, categories.left, client.top + 5, categories.Width(),
                              std::max(0, client.Height() - 10), flags);

    if (m_options.GetSafeHwnd()) {
        CRect options = childRect(m_options);
        // With top at 5 and status.top at 500, the list is 493 high and ends 2 pixels above the
        // status line. The max calls keep a very small window from giving negative sizes.
        const int top = client.top + 5;
        m_options.SetWindowPos(nullptr, options.left, top, std::max(0, client.right - 5 - options.left),
                               std::max(0, status.top - 2 - top), flags);
    }
}
