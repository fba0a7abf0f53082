/*
 * Edits how documents made from templates are named and stored, and which word processor program
 * is used. OnInitDialog loads the controls from theConfiguration, OnCommand sends clicks to the
 * pickers, the search or the refresh of the naming controls, and SaveOptions writes everything
 * back in one Change call. The pickers and the search change just the text of an edit box, so
 * their results are not stored until SaveOptions runs. UpdateNamingControls keeps the folder and
 * format controls enabled only while saving in a folder is chosen.
 */
#include "preferences/pages/pref_page_image_document_templates.h"
#include "controls/dialog_units.h"
#include "preferences/pages/trimmed_text.h"

#include <unistd.h>

#include "configuration/program_configuration.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/cursor.h"
#include "platform/ui/file_dialog.h"
#include "preferences/word_processor_search.h"
#include "utility_ui/folder_picker.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// The position in this array is the stored format number, 0 to 3, so the order must not change.
// The array also has to match the four buttons in m_formats.
const char* const kFormats[] = {
    "Date    (MM-DD-YYYY HH-MM.DOC)",
    "Date    (YYYY-MM-DD HH-MM.DOC)",
    "Patient Name    (Lastname-FirstName MM-DD-YYYY HH-MM.DOC)",
    "Patient Name    (FirstName-Lastname MM-DD-YYYY HH-MM.DOC)",
};

}  // namespace

CPrefPageImageDocumentTemplates::CPrefPageImageDocumentTemplates() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImageDocumentTemplates";
}

CPrefPageImageDocumentTemplates::~CPrefPageImageDocumentTemplates() = default;

void CPrefPageImageDocumentTemplates::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 196);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kText = WS_CHILD | WS_VISIBLE;
    // Automatic radio buttons clear the others in their group. A group runs from one control with
    // WS_GROUP to the next, so creation order matters as much as the styles.
    constexpr DWORD kRadio = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
    constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    m_namingLabel.Create("Document Naming Scheme:", kText, units(7, 4, 200, 10), this, IDC_NAMING_LABEL);
    m_temporaryFile.Create("Generate a temporary filename and automatically delete it when the application closes",
                           kRadio | WS_GROUP, units(12, 16, 310, 12), this, IDC_TEMPORARY_FILE);
    m_saveInFolder.Create("Save the documents in the following folder using the specified format", kRadio,
                          units(12, 30, 310, 12), this, IDC_SAVE_IN_FOLDER);
    m_folderLabel.Create("The documents should be saved in the following folder:", kText, units(24, 44, 290, 10),
                         this, IDC_FOLDER_LABEL);
    m_folder.Create(kEdit, units(24, 56, 260, 13), this, IDC_FOLDER);
    m_chooseFolder.Create("...", kButton, units(288, 56, 20, 13), this, IDC_CHOOSE_FOLDER);
    m_formatLabel.Create("Use the the following for the format of the filename:", kText, units(24, 74, 290, 10), this,
                         IDC_FORMAT_LABEL);
    // Rows are 13 units apart: the button for i = 2 has its top at 86 + 26 = 112. WS_GROUP on the
    // first one separates the formats from the two naming choices above; without it, picking a
    // format would clear the naming choice. The ids run on from IDC_FORMAT_FIRST, which needs four
    // consecutive values.
    for (int i = 0; i < 4; ++i)
        m_formats[i].Create(kFormats[i], kRadio | (i == 0 ? WS_GROUP : 0), units(30, 86 + 13 * i, 290, 12), this,
                            IDC_FORMAT_FIRST + static_cast<UINT>(i));
    // WS_GROUP here ends the group of format buttons.
    m_wordLabel.Create("Microsoft Word can be found in the following directory:", kText | WS_GROUP,
                       units(7, 142, 290, 10), this, IDC_WORD_LABEL);
    m_word.Create(kEdit, units(12, 154, 230, 13), this, IDC_WORD);
    m_chooseWord.Create("...", kButton, units(246, 154, 20, 13), this, IDC_CHOOSE_WORD);
    m_searchWord.Create("Search", kButton, units(270, 154, 50, 13), this, IDC_SEARCH_WORD);
    m_largeImages.Create("Automatically handle images that may be too big for MS Word",
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, units(12, 174, 310, 12), this,
                         IDC_LARGE_IMAGES);
}

BOOL CPrefPageImageDocumentTemplates::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    const CProgramConfigurationFields& store = theConfiguration;
    // One stored flag drives both buttons, so exactly one of them starts out checked.
    m_temporaryFile.SetCheck(store.m_documentTemplateTemporaryFile ? 1 : 0);
    m_saveInFolder.SetCheck(store.m_documentTemplateTemporaryFile ? 0 : 1);
    m_folder.SetWindowText(store.m_documentTemplateFolder);
    // Values from 1 to 3 are used as they are; 0 and anything out of range, such as 7 or -1,
    // select the first format. This also keeps the index inside m_formats.
    const int32_t format = store.m_documentTemplateFileNameFormat;
    m_formats[format >= 1 && format <= 3 ? format : 0].SetCheck(1);
    m_word.SetWindowText(store.m_documentTemplateFileName);
    m_largeImages.SetCheck(store.m_documentTemplateLargeImages ? 1 : 0);
    UpdateNamingControls();
    return TRUE;
}

// Derives the enabled state from the radio button alone, so it can be called at any time after the
// controls exist. Disabling a control keeps its text or check mark, so the folder and format
// survive a switch to temporary files and are still saved.
void CPrefPageImageDocumentTemplates::UpdateNamingControls()
{
    const BOOL inFolder = m_saveInFolder.GetCheck() != 0;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_folderLabel, &m_folder, &m_chooseFolder, &m_formatLabel})
        control->EnableWindow(inFolder);
    for (CButton& format : m_formats)
        format.EnableWindow(inFolder);
}

// Starts the file dialog from the path now in the box, or from a default program name if the box
// is empty. The box changes only after the chosen file has passed the test for being executable.
void CPrefPageImageDocumentTemplates::OnChooseWordProcessor()
{
    CString start = TrimmedText(m_word);
    if (start.IsEmpty())
        start = "Winword.EXE";
    // The program may be any executable here, not only a Windows one; no
    // default extension, which would turn "soffice" into a missing "soffice.EXE".
    CFileDialog dialog(TRUE, nullptr, start, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                       "Executable File (*.exe)|*.exe|All Files (*)|*||", this);
    if (dialog.DoModal() != IDOK)
        return;
    const CString chosen = dialog.GetPathName();
    // The dialog flags ensure that the file exists, not that it can be run. access returns 0 when
    // this process has execute permission; otherwise the user is warned and the previous path
    // stays in the box.
    if (::access(chosen, X_OK) != 0) {
        OSPMessageBoxWarning(OSPTranslate("Not A Program"), "%s",
                             OSPTranslate("The chosen file is not a program that can be started.").GetString());
        return;
    }
    m_word.SetWindowText(chosen);
}

void CPrefPageImageDocumentTemplates::OnChooseFolder()
{
    COSPFolderPicker picker(this);
    // The picker opens with the folder now in the box, and the same member holds the new choice
    // after OK. Cancel leaves the box as it was.
    picker.m_folder = TrimmedText(m_folder);
    if (picker.DoModal() == IDOK)
        m_folder.SetWindowText(picker.m_folder);
}

void CPrefPageImageDocumentTemplates::OnSearchWordProcessor()
{
    // The cursor is restored when this object is destroyed, so each return below is covered
    // without a call of its own.
    CWaitCursor wait;
    if (!OSPMessageBoxYesNo(OSPTranslate("Search For Microsoft Word"), "%s",
                            OSPTranslate("Searching for Microsoft Word may take some time to complete.  Are you sure "
                                         "you want to do an automated search?")
                                .GetString()))
        return;
    // An empty string means that nothing was found; the path already in the box is then kept.
    const CString found = qm::preferences::FindWordProcessor();
    if (found.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Unable to Find Microsoft Word"), "%s",
                             OSPTranslate("The Microsoft Word application could not be found!").GetString());
        return;
    }
    m_word.SetWindowText(found);
}

BOOL CPrefPageImageDocumentTemplates::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_TEMPORARY_FILE:
        case IDC_SAVE_IN_FOLDER:
            // The base class gets the click first, then the dependent controls are refreshed. Both
            // buttons need this, since a click on either one can change the state that
            // UpdateNamingControls reads.
            COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
            UpdateNamingControls();
            return TRUE;
        case IDC_CHOOSE_WORD:
            OnChooseWordProcessor();
            return TRUE;
        case IDC_CHOOSE_FOLDER:
            OnChooseFolder();
            return TRUE;
        case IDC_SEARCH_WORD:
            OnSearchWordProcessor();
            return TRUE;
        default:
            break;
        }
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageImageDocumentTemplates::SaveOptions()
{
    // Without a window the boxes and buttons cannot be read, so the stored settings stay
    // untouched.
    if (!GetSafeHwnd())
        return TRUE;
    // Takes the first checked button; if none is checked the format stays 0, the same default that
    // OnInitDialog uses.
    int32_t format = 0;
    for (int i = 0; i < 4; ++i)
        if (m_formats[i].GetCheck()) {
            format = i;
            break;
        }
    const int32_t temporary = m_temporaryFile.GetCheck() ? 1 : 0;
    const CString folder = TrimmedText(m_folder);
    const CString word = TrimmedText(m_word);
    const int32_t large = m_largeImages.GetCheck() ? 1 : 0;
    // Folder and format are stored even when temporary files are chosen, so they are there again
    // if the user switches back.
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_documentTemplateTemporaryFile = temporary;
        fields.m_documentTemplateFolder = folder;
        fields.m_documentTemplateFileNameFormat = format;
        fields.m_documentTemplateFileName = word;
        fields.m_documentTemplateLargeImages = large;
    });
    return TRUE;
}

void CPrefPageImageDocumentTemplates::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Document Templates"), "");
}
