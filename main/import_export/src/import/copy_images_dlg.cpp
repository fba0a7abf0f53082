/*
 * Asks the user for a folder and then imports the images in it. RunImportImagesCommand fills the
 * dialog's m_folder and m_recurse from the configuration and runs it. OnInitDialog copies the two
 * fields into the controls, and OnOK copies them back and checks the folder. After an OK the
 * choices are saved and passed to ImportImages with the caller's options.
 */
#include "import_export/copy_images_dlg.h"

#include <QWidget>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "import_export/image_import.h"
#include "utility_ui/folder_picker.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr COLORREF kCopyImagesDlgLightGrey = RGB(192, 192, 192);

}  // namespace

CCopyImagesDlg::CCopyImagesDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Copy Images To Database");
}

// Lays the controls out on a grid of three columns. The prompt and the check box span all three,
// while label, edit and browse button share row 1. Column 1 gets the stretch, so the path edit
// takes up extra width.
void CCopyImagesDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const CRect r(0, 0, 10, 10);
    CDialogLayout layout(this);
    m_prompt.Create("Select the directory containing the images that are to be imported to the local database.", child,
                    r, this, IDC_PROMPT);
    layout.Add(&m_prompt, 0, 0, 1, 3);
    m_pathLabel.Create("Path:", child, r, this, IDC_PATH_LABEL);
    m_path.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, r, this, IDC_PATH);
    m_browse.Create("...", child | WS_TABSTOP, r, this, IDC_BROWSE);
    layout.Add(&m_pathLabel, 1, 0);
    layout.Add(&m_path, 1, 1);
    layout.Add(&m_browse, 1, 2);
    m_recurseBox.Create("Recurse the sub-directories", child | WS_TABSTOP | BS_AUTOCHECKBOX, r, this, IDC_RECURSE);
    layout.Add(&m_recurseBox, 2, 0, 1, 3);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    layout.AddButtonRow(3, {&m_ok, &m_cancel});
    layout.SetColumnStretch(1, 1);
}

BOOL CCopyImagesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleTitleStatic(&m_prompt, FALSE, TRUE, 0);
    StyleTitleStatic(&m_pathLabel, FALSE, TRUE, 0);
    // A styled label asks the grid for no width of its own.
    m_pathLabel.GetWidget()->setMinimumWidth(48);
    StyleFlatBitmapButton(&m_browse, kBrowsePicture, kCopyImagesDlgLightGrey);
    if (!m_browse.image)
        m_browse.SetWindowText("...");  // a build without the picture still shows what the button does
    StyleCheckBox(&m_recurseBox);
    // Expects m_recurse and m_folder to be set before DoModal; values set after this point do not
    // reach the controls.
    m_recurseBox.SetCheck(m_recurse ? 1 : 0);
    m_path.SetWindowText(m_folder);
    SetWindowPos(nullptr, 0, 0, 520, 170, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

// The low word of wParam is the control and the high word its notification. Anything but a click
// on the browse button goes to the base class.
BOOL CCopyImagesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        Browse();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The picker starts from the text now in the edit, typed or stored. Cancelling it leaves the edit
// alone, and m_folder does not change until OnOK.
void CCopyImagesDlg::Browse()
{
    COSPFolderPicker picker(this);
    m_path.GetWindowText(picker.m_folder);
    if (picker.DoModal() == IDOK)
        m_path.SetWindowText(picker.m_folder);
}

void CCopyImagesDlg::OnOK()
{
    m_path.GetWindowText(m_folder);
    // Trimmed before the check, so a pasted " /images " is tested, saved and imported as
    // "/images".
    m_folder.Trim();
    m_recurse = m_recurseBox.GetCheck() ? TRUE : FALSE;
    // A bad folder keeps the dialog open with the focus on the path, so IDOK reaches the caller
    // only for a folder that passed this check.
    if (!OSPFolderExists(m_folder)) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Path Specified"), "%s",
                             OSPTranslate("An invalid path was specified.  Please check the path and then retry the "
                                          "operation")
                                 .GetString());
        m_path.SetFocus();
        return;
    }
    EndDialog(IDOK);
}

namespace qm::import_export {

// Returns 0 if the dialog is not accepted, otherwise whatever ImportImages returns. A 0 alone
// therefore need not mean that the user cancelled.
UINT RunImportImagesCommand(const ImageStoreContext& store, CWnd* owner, const char* pattern,
                            const qm::shell::ImportImageOptions& choices)
{
    CCopyImagesDlg dialog(owner);
    theConfiguration.Read([&](const CProgramConfigurationFields& f) {
        dialog.m_folder = f.m_lastImportFolder;
        dialog.m_recurse = f.m_importRecurseSubfolders ? TRUE : FALSE;
    });
    INT_PTR result = dialog.DoModal();
    // A negative result is neither IDOK nor IDCANCEL, so the dialog gets one more try. A second
    // negative result ends like a cancel at the next test.
    if (result < 0)
        result = dialog.DoModal();
    if (result != IDOK)
        return 0;
    // Saved before the import starts, so the folder is offered again next time even if the import
    // fails. A cancelled dialog leaves the stored values as they were.
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_lastImportFolder = dialog.m_folder;
        f.m_importRecurseSubfolders = dialog.m_recurse ? 1 : 0;
    });
    ImageImportRequest request;
    request.folder = dialog.m_folder;
    // A null or empty pattern falls back to "*.*".
    request.pattern = pattern && *pattern ? pattern : "*.*";
    request.subfolders = dialog.m_recurse;
    request.keepAddingToStore = choices.addToStore;
    request.updateCompression = choices.updateCompression;
    request.asIs = choices.asIs;
    request.updatePatientIds = choices.updatePatientIds;
    return ImportImages(store, request);
}

}  // namespace qm::import_export
