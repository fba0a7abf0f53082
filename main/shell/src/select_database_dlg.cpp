/*
 * Shows the configured database folders as buttons and returns the one clicked. Filling the list
 * sorts the configured folders, and a button's id is an index into that sorted list, so the click
 * handler can look the folder up again. The user may also open the database editor; a database
 * newly created there is chosen at once, otherwise the list is filled anew. The window's place is
 * read from the configuration when the dialog opens and written back when its window is destroyed.
 */
#include "shell/select_database_dlg.h"

#include <cstring>
#include <utility>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "databases/database_info.h"
#include "databases/multiple_databases_dlg.h"
#include "utility/last_error.h"
#include "utility/path_variables.h"
#include "utility/paths_status.h"
#include "utility/string_array.h"
#include "utility/translator.h"
#include "utility_ui/window_placement.h"
#include "utility_ui/window_placement_fit.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr const char* kSelectDatabaseDlgApplicationName = "RIZadiriv";
constexpr COLORREF kSelectDatabaseDlgTransparent = 0xFF00FF;
constexpr UINT kDatabaseBitmap = 13032;

// Holds the replacement for the database editor, empty until SetEditorRunner is called. As a
// static inside a function it is built on first use, so it can be set before other globals of this
// file exist.
CSelectDatabaseDlg::EditorRunner& Editor()
{
    static CSelectDatabaseDlg::EditorRunner runner;
    return runner;
}

LOGFONT ListFont(LONG size, LONG weight)
{
    LOGFONT font{};
    std::strcpy(font.lfFaceName, "MS Shell Dlg");
    font.lfWidth = size;
    font.lfWeight = weight;
    font.lfQuality = 5;  // ClearType
    return font;
}

// Appends one translated line to the tip, with a line break only between lines. An empty value
// adds nothing, so blank database fields leave no bare label behind.
void AddLine(CString& tip, const char* format, const CString& value)
{
    if (value.IsEmpty())
        return;
    CString line;
    line.Format(OSPTranslate(format), value.GetString());
    if (!tip.IsEmpty())
        tip += "\n";
    tip += line;
}

}  // namespace

// The configuration keeps the rectangle as raw bytes, which SetLastRect writes in the same RECT
// layout. The size check stops the build if the two ever differ. OnInitDialog takes an empty
// rectangle to mean that no place has been saved.
CRect CSelectDatabaseDlg::GetLastRect()
{
    RECT rect{};
    theConfiguration.Read([&rect](const CProgramConfigurationFields& f) {
        static_assert(sizeof f.m_databaseSelectionRect == sizeof rect);
        std::memcpy(&rect, f.m_databaseSelectionRect.data(), sizeof rect);
    });
    return CRect(rect);
}

void CSelectDatabaseDlg::SetLastRect(const CRect& rect)
{
    const RECT kept = rect;
    theConfiguration.Change([&kept](CProgramConfigurationFields& f) {
        std::memcpy(f.m_databaseSelectionRect.data(), &kept, sizeof kept);
    });
}

void CSelectDatabaseDlg::SetEditorRunner(EditorRunner runner)
{
    Editor() = std::move(runner);
}

CSelectDatabaseDlg::CSelectDatabaseDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Select Database");
    m_captionFont = ListFont(120, 800);
    m_tipFont = ListFont(80, 400);
}

void CSelectDatabaseDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_heading.Create("Select which database should be used. ", WS_CHILD | WS_VISIBLE, CRect(5, 5, 495, 35), this,
                     IDC_HEADING);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 40, 495, 330), this, IDC_DATABASES);
    m_edit.Create("Edit Databases", child, CRect(5, 335, 245, 385), this, IDC_EDIT_DATABASES);
    m_cancel.Create("Cancel", child, CRect(255, 335, 495, 385), this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 500, 390, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CSelectDatabaseDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);

    const COLORREF face = RGB(0xC0, 0xC0, 0xC0);
    StyleHelpButton(&m_cancel, 147, face, nullptr, FALSE, kSelectDatabaseDlgTransparent);
    m_cancel.SetHelpText(OSPTranslate("Cancel the current operation."));
    StyleHelpButton(&m_edit, 1163, face, nullptr, FALSE, kSelectDatabaseDlgTransparent);
    m_edit.SetHelpText(OSPTranslate("Allows you to edit and change the databases in the list."));
    StyleTitleStatic(&m_heading, FALSE, FALSE, 0);
    m_edit.ShowWindow(theConfiguration.m_allowEditDatabases ? SW_SHOW : SW_HIDE);

    // The size set in CreateControls becomes the smallest size allowed, for both the restored
    // place and OnSizing. It has to be read here, before the saved place is applied.
    GetWindowRect(&m_minimumRect);
    const CRect last = GetLastRect();
    RECT placed = last.IsRectEmpty() ? static_cast<RECT>(m_minimumRect) : static_cast<RECT>(last);
    const SIZE minimum{m_minimumRect.Width(), m_minimumRect.Height()};
    // The screen the rectangle was left on, which may be a second one, or
    // the nearest when that screen is gone.
    if (const CRect area = OSPGetWorkAreaOfRect(placed); !area.IsRectEmpty())
        OSPFitRectToArea(placed, &minimum, area);
    SetWindowPos(nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                 SWP_NOZORDER | SWP_NOREDRAW);
    CRect client;
    GetClientRect(&client);
    // Lays the controls out for the restored size now, without relying on a size message from the
    // SetWindowPos call above.
    OnSize(0, client.Width(), client.Height());

    CString caption;
    caption.Format(OSPTranslate("%s - Select Database"), kSelectDatabaseDlgApplicationName);
    SetWindowText(caption);

    m_list.notifyByCommand = FALSE;
    m_list.notifyMessage = kDatabaseClicked;
    m_list.notifyWindow = GetSafeHwnd();
    m_list.captionFontDescription = m_captionFont;
    m_list.secondLineFontDescription = m_tipFont;
    MapMessage(kDatabaseClicked, [this](WPARAM, LPARAM id) -> LRESULT {
        OnDatabaseClicked(static_cast<UINT>(id));
        return 0;
    });
    FillDatabaseList();
    return TRUE;
}

// Builds the buttons from the configured folders. It runs at the start and again after editing, so
// it clears the old buttons first and reads the folders afresh each time.
void CSelectDatabaseDlg::FillDatabaseList()
{
    CStringArray folders;
    // The configuration's own list is sorted, not just the copy. OnDatabaseClicked uses the button
    // ids as indexes into that list, and sorting only the copy would make a click open the wrong
    // database.
    theConfiguration.Change([&folders](CProgramConfigurationFields& fields) {
        OSPSortStringArray(fields.m_additionalDatabaseFolders, FALSE);
        folders.Copy(fields.m_additionalDatabaseFolders);
    });
    // The folder in memory is the current one (the computer's file may not
    // hold it yet).
    const CString current = theConfiguration.m_imageDatabaseFolder.IsEmpty() ? theConfiguration.GetDatabaseFolder(FALSE)
                                                                            : theConfiguration.m_imageDatabaseFolder;

    m_list.RemoveAllButtons();
    for (int i = 0; i < static_cast<int>(folders.GetSize()); ++i) {
        const CString& folder = folders[i];
        const CString resolved = OSPExpandPathVariables(folder);
        const BOOL exists = OSPFolderExists(resolved);
        CKRMDatabaseInfo info;
        // The info file is tried only in an existing folder, and its fields are used only when the
        // read succeeded. Otherwise the folder itself serves as the caption, as it does for a
        // database without a name.
        const BOOL read = exists && info.Read(resolved);
        const CString caption = read && !info.m_databaseName.IsEmpty() ? info.m_databaseName : folder;

        CString tip;
        if (!exists)
            tip = OSPTranslate("<DATABASE DIRECTORY DOES NOT EXIST!>");
        if (read) {
            AddLine(tip, "Description: %s", info.m_description);
            AddLine(tip, "Address: %s", info.m_address);
            AddLine(tip, "Department: %s", info.m_department);
            AddLine(tip, "Contact Info: %s", info.m_contactInformation);
            AddLine(tip, "Notes: %s", info.m_generalNotes);
        }
        AddLine(tip, "Path: %s", folder);
        // The resolved path is shown only when expanding the variables changed more than letter
        // case; otherwise it would repeat the line above.
        if (resolved.CompareNoCase(folder) != 0)
            AddLine(tip, "Resolved Path: %s", resolved);

        // Compared in the stored, unexpanded form and without regard to case. Being current takes
        // precedence over being missing: a current folder that does not exist gets the current
        // colours, though its tip still starts with the missing notice.
        const BOOL isCurrent = folder.CompareNoCase(current) == 0;
        COLORREF captionColour = kOtherCaption, tipColour = kOtherTip;
        if (isCurrent) {
            captionColour = kCurrentCaption;
            tipColour = kCurrentTip;
        } else if (!exists) {
            captionColour = kMissingCaption;
            tipColour = kMissingTip;
        }
        const UINT id = static_cast<UINT>(i);
        m_list.AddButton(id, kDatabaseBitmap, caption, tip, 0, TRUE, captionColour, tipColour, &m_captionFont,
                         &m_tipFont, kSelectDatabaseDlgTransparent);
        if (isCurrent)
            m_list.SetButtonBackground(id, kCurrentBackground);
    }
}

// Turns a button id back into a folder. The range check covers a list that has become shorter
// since the buttons were made; the dialog then stays open. The chosen folder keeps its path
// variables unexpanded.
void CSelectDatabaseDlg::OnDatabaseClicked(UINT index)
{
    const CStringArray& folders = theConfiguration.m_additionalDatabaseFolders;
    if (index >= static_cast<UINT>(folders.GetSize())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    selectedFolder = folders[index];
    EndDialog(IDOK);
}

// Runs the editor, or the runner set in its place. If it ends with OK and names a new folder that
// exists, that folder becomes the selection and this dialog closes too. In any other case, cancel
// included, the list is refilled.
void CSelectDatabaseDlg::OnEditDatabases()
{
    CString created;
    INT_PTR result;
    if (const EditorRunner& runner = Editor()) {
        result = runner(created);
    } else {
        COptionsMultipleDatabasesDlg editor(nullptr);
        result = editor.DoModal();
        created = editor.m_newDatabase;
    }
    if (result == IDOK && !created.IsEmpty() && OSPFolderExists(created)) {
        selectedFolder = created;
        EndDialog(IDOK);
        return;
    }
    FillDatabaseList();
}

BOOL CSelectDatabaseDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_EDIT_DATABASES && HIWORD(wParam) == BN_CLICKED) {
        OnEditDatabases();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Keeps a margin of 5 around and between the controls. For a client area of 500 by 390 with a
// Cancel button of 240 by 50, the button goes to 255, 335, and the list, starting at 40, gets a
// height of 335 - 5 - 40 = 290. The edit button is not moved.
void CSelectDatabaseDlg::OnSize(UINT type, int cx, int cy)
{
    if (type != 0 || cx != 0 || cy != 0)
        CDialog::OnSize(type, cx, cy);
    // Size messages can come before CreateControls has made the buttons, and an empty client area
    // would give negative sizes.
    if (!m_cancel.GetSafeHwnd() || cx <= 0 || cy <= 0)
        return;
    CRect heading;
    m_heading.GetWindowRect(&heading);
    ScreenToClient(&heading);
    m_heading.SetWindowPos(nullptr, heading.left, heading.top, cx - 5 - heading.left, heading.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE);
    CRect cancel;
    m_cancel.GetWindowRect(&cancel);
    // Only the button's width and height are used here, so its rectangle can stay in screen
    // coordinates. The heading and the list keep their left and top, which must be converted to
    // client coordinates.
    const int cancelLeft = cx - 5 - cancel.Width();
    const int cancelTop = cy - 5 - cancel.Height();
    m_cancel.SetWindowPos(nullptr, cancelLeft, cancelTop, cancel.Width(), cancel.Height(),
                          SWP_NOZORDER | SWP_NOACTIVATE);
    CRect list;
    m_list.GetWindowRect(&list);
    ScreenToClient(&list);
    m_list.SetWindowPos(nullptr, list.left, list.top, cx - 5 - list.left, cancelTop - 5 - list.top,
                        SWP_NOZORDER | SWP_NOACTIVATE);
}

// Holds the window at its smallest size by moving the edge being dragged, so that the opposite
// edge stays put. With a minimum width of 500 and a left edge dragged until the window spans 300
// to 700, left becomes 700 - 500 = 200; moving the right edge instead would push the window across
// the screen.
void CSelectDatabaseDlg::OnSizing(UINT side, LPRECT rect)
{
    CDialog::OnSizing(side, rect);
    const int minimumWidth = m_minimumRect.Width();
    const int minimumHeight = m_minimumRect.Height();
    if (rect->right - rect->left < minimumWidth) {
        if (side == WMSZ_RIGHT || side == WMSZ_BOTTOMRIGHT || side == WMSZ_TOPRIGHT)
            rect->right = rect->left + minimumWidth;
        else
            rect->left = rect->right - minimumWidth;
    }
    if (rect->bottom - rect->top < minimumHeight) {
        if (side == WMSZ_BOTTOM || side == WMSZ_BOTTOMLEFT || side == WMSZ_BOTTOMRIGHT)
            rect->bottom = rect->top + minimumHeight;
        else
            rect->top = rect->bottom - minimumHeight;
    }
}

// Passes the wheel on to the list, so it scrolls even when another control has the focus. The
// message is packed again by hand: a delta of -120 becomes 0xFF88 in the high word. Masking x to
// 16 bits keeps a negative value, as on a screen left of the main one, from overwriting y.
BOOL CSelectDatabaseDlg::OnMouseWheel(UINT flags, short delta, CPoint screenPoint)
{
    if (m_list.GetSafeHwnd())
        return static_cast<BOOL>(m_list.SendMessage(
            WM_MOUSEWHEEL, static_cast<WPARAM>((flags & 0xFFFF) | (static_cast<UINT>(static_cast<WORD>(delta)) << 16)),
            static_cast<LPARAM>((screenPoint.x & 0xFFFF) | ((screenPoint.y & 0xFFFF) << 16))));
    return CDialog::OnMouseWheel(flags, delta, screenPoint);
}

// Saves the place while the window still exists. A minimized window is skipped because its
// rectangle is not the one the user left it at, and restoring that next time would misplace the
// dialog.
BOOL CSelectDatabaseDlg::DestroyWindow()
{
    if (GetSafeHwnd() && !(GetStyle() & WS_MINIMIZE)) {
        CRect rect;
        GetWindowRect(&rect);
        SetLastRect(rect);
    }
    return CDialog::DestroyWindow();
}

// The caller's folder is changed only on OK, so after a cancel it keeps its old value.
INT_PTR RunDatabaseSelection(CWnd* parent, CString& folder)
{
    CSelectDatabaseDlg dialog(parent);
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK)
        folder = dialog.selectedFolder;
    return result;
}
