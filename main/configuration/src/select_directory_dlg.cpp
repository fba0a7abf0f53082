/*
 * Lets the operator type or browse to a folder. The caller sets prompt, directory and mustExist
 * before showing the dialog and reads directory after IDOK. Browse changes only the edit box; OnOK
 * is what copies its text to directory.
 */
#include "configuration/select_directory_dlg.h"

#include "controls/dialog_styling.h"
#include "platform/file_system.h"
#include "utility_ui/folder_picker.h"
#include "utility_ui/message_box.h"
#include "utility/path_variables.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

CSelectDirectoryDlg::CSelectDirectoryDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Select Directory");
}

void CSelectDirectoryDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // A placeholder size for creating the controls; the layout arranges them.
    const CRect r(0, 0, 10, 10);
    CDialogLayout layout(this);
    m_prompt.Create("", child, r, this, IDC_PROMPT);
    layout.Add(&m_prompt, 0, 0, 1, 2);
    m_path.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, r, this, IDC_PATH);
    m_browse.Create("...", child | WS_TABSTOP, r, this, IDC_BROWSE);
    layout.Add(&m_path, 1, 0);
    layout.Add(&m_browse, 1, 1);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    layout.AddButtonRow(2, {&m_ok, &m_cancel});
    layout.SetColumnStretch(0, 1);
}

BOOL CSelectDirectoryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleTitleStatic(&m_prompt, FALSE, TRUE, 0);
    // Set after the window was translated, so the caller's prompt and path appear exactly as
    // given.
    m_prompt.SetWindowText(prompt);
    StyleFlatBitmapButton(&m_browse, kBrowsePicture, RGB(255, 0, 255));
    if (!m_browse.image)
        m_browse.SetWindowText("...");  // a build without the picture still shows what the button does
    m_path.SetWindowText(directory);
    SetWindowPos(nullptr, 0, 0, 460, 140, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

BOOL CSelectDirectoryDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        Browse();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CSelectDirectoryDlg::Browse()
{
    COSPFolderPicker picker(this);
    // The picker starts from the text now in the box, typed changes included, and cancelling it
    // leaves that text alone.
    m_path.GetWindowText(picker.m_folder);
    picker.m_title = prompt;
    if (picker.DoModal() == IDOK)
        m_path.SetWindowText(picker.m_folder);
}

void CSelectDirectoryDlg::OnOK()
{
    m_path.GetWindowText(directory);
    if (mustExist) {
        // Variables are expanded for this test only; directory keeps them as typed. A path that
        // names a file is refused like a missing one. Without mustExist any text passes, even an
        // empty one.
        const DWORD attributes = GetFileAttributes(OSPExpandPathVariables(directory));
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            OSPMessageBoxWarning(OSPTranslate("Invalid Directory Specified"), "%s",
                                 OSPTranslate("An invalid directory was specified.  Please check the path.").GetString());
            m_path.SetFocus();
            // Leaving without EndDialog keeps the dialog open for a correction.
            return;
        }
    }
    EndDialog(IDOK);
}
