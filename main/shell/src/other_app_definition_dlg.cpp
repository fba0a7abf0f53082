#include "shell/other_app_definition_dlg.h"

#include "platform/ui/file_dialog.h"
#include "shell/other_app_command_line_dlg.h"
#include "utility/application_variables.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/program_start.h"
#include "utility/registry_values.h"
#include "utility/translator.h"

namespace {

constexpr const char* kKinds[] = {"Application Filename", "Registry Entry", "Registry Entry and Application Filename"};
constexpr const char* kHives[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                  "HKEY_CURRENT_CONFIG"};

CString TextOf(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text;
}

CString Trimmed(const CWnd& window)
{
    CString text = TextOf(window);
    text.Trim();
    return text;
}

}  // namespace

COtherAppDefinitionDlg::COtherAppDefinitionDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Other Application Definition");
}

CEdit& COtherAppDefinitionDlg::GetEdit(UINT id)
{
    switch (id) {
    case IDC_NAME:
        return m_name;
    case IDC_EXE:
        return m_exe;
    case IDC_FOLDER:
        return m_folder;
    case IDC_KEY:
        return m_key;
    case IDC_VALUE:
        return m_value;
    case IDC_SEARCH_TEXT:
        return m_searchText;
    default:
        return m_searchClass;
    }
}

CButton& COtherAppDefinitionDlg::GetCheckBox(UINT id)
{
    return id == IDC_SINGLE ? m_single : id == IDC_ENABLED ? m_enabled : m_wait;
}

CButton& COtherAppDefinitionDlg::GetButton(UINT id)
{
    return id == IDC_BROWSE ? m_browse : id == IDC_EDIT_COMMAND_LINE ? m_editCommandLine : id == IDOK ? m_ok : m_cancel;
}

void COtherAppDefinitionDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD edit = child | WS_TABSTOP | WS_BORDER;
    const DWORD box = child | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_nameLabel.Create("Application Name:", child, r, this, 0xFFFF);
    m_name.Create(edit, r, this, IDC_NAME);
    m_kindLabel.Create("EXE Specification:", child, r, this, 0xFFFF);
    m_kind.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, r, this, IDC_KIND);
    m_exeLabel.Create("EXE Filename:", child, r, this, 0xFFFF);
    m_exe.Create(edit, r, this, IDC_EXE);
    m_browse.Create("...", child | WS_TABSTOP, r, this, IDC_BROWSE);
    m_folderLabel.Create("Working Directory:", child, r, this, 0xFFFF);
    m_folder.Create(edit, r, this, IDC_FOLDER);
    m_hiveLabel.Create("Registry Key:", child, r, this, 0xFFFF);
    m_hive.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, r, this, IDC_HIVE);
    m_keyLabel.Create("Registry Key Entry:", child, r, this, 0xFFFF);
    m_key.Create(edit, r, this, IDC_KEY);
    m_valueLabel.Create("Registry Key Value:", child, r, this, 0xFFFF);
    m_value.Create(edit, r, this, IDC_VALUE);
    m_single.Create("Do not launch another session if it is already running", box, r, this, IDC_SINGLE);
    m_textLabel.Create("Window Search Text:", child, r, this, 0xFFFF);
    m_searchText.Create(edit, r, this, IDC_SEARCH_TEXT);
    m_classLabel.Create("Window Search Class:", child, r, this, 0xFFFF);
    m_searchClass.Create(edit, r, this, IDC_SEARCH_CLASS);
    m_commandLineLabel.Create("Command Line:", child, r, this, 0xFFFF);
    m_commandLine.Create(edit | ES_MULTILINE | ES_READONLY, r, this, IDC_COMMAND_LINE);
    m_editCommandLine.Create("Edit Commandline", child | WS_TABSTOP, r, this, IDC_EDIT_COMMAND_LINE);
    m_sampleLabel.Create("Sample Command Line:", child, r, this, 0xFFFF);
    m_sample.Create(edit | ES_MULTILINE | ES_READONLY, r, this, IDC_SAMPLE);
    m_enabled.Create("Enabled", box, r, this, IDC_ENABLED);
    m_wait.Create("Wait for the application to close before returning control to this application", box, r, this,
                  IDC_WAIT);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);

    CDialogLayout layout(this);
    int row = 0;
    layout.Add(&m_nameLabel, row, 0);
    layout.Add(&m_name, row++, 1, 1, 2);
    layout.Add(&m_kindLabel, row, 0);
    layout.Add(&m_kind, row++, 1, 1, 2);
    layout.Add(&m_exeLabel, row, 0);
    layout.Add(&m_exe, row, 1);
    layout.Add(&m_browse, row++, 2);
    layout.Add(&m_folderLabel, row, 0);
    layout.Add(&m_folder, row++, 1, 1, 2);
    layout.Add(&m_hiveLabel, row, 0);
    layout.Add(&m_hive, row++, 1, 1, 2);
    layout.Add(&m_keyLabel, row, 0);
    layout.Add(&m_key, row++, 1, 1, 2);
    layout.Add(&m_valueLabel, row, 0);
    layout.Add(&m_value, row++, 1, 1, 2);
    layout.Add(&m_single, row++, 0, 1, 3);
    layout.Add(&m_textLabel, row, 0);
    layout.Add(&m_searchText, row++, 1, 1, 2);
    layout.Add(&m_classLabel, row, 0);
    layout.Add(&m_searchClass, row++, 1, 1, 2);
    layout.Add(&m_commandLineLabel, row, 0);
    layout.Add(&m_commandLine, row, 1);
    layout.Add(&m_editCommandLine, row++, 2);
    layout.Add(&m_sampleLabel, row, 0);
    layout.Add(&m_sample, row++, 1, 1, 2);
    layout.Add(&m_enabled, row++, 0, 1, 3);
    layout.Add(&m_wait, row++, 0, 1, 3);
    layout.AddButtonRow(row, {&m_ok, &m_cancel});

    MapControl(CBN_SELCHANGE, IDC_KIND, [this] { ApplyEnabling(); });
    MapControl(BN_CLICKED, IDC_SINGLE, [this] { ApplyEnabling(); });
    MapCommand(IDC_BROWSE, [this] { OnBrowse(); });
    MapCommand(IDC_EDIT_COMMAND_LINE, [this] { OnEditCommandLine(); });
}

BOOL COtherAppDefinitionDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    StyleOtherAppButtons(&m_ok, &m_cancel);
    for (const char* kind : kKinds)
        m_kind.AddString(OSPTranslate(kind));
    for (const char* hive : kHives)
        m_hive.AddString(hive);
    const COSPOtherApplicationEntry& d = m_definition;
    m_name.SetWindowText(d.m_name);
    m_kind.SetCurSel(d.m_location >= 0 && d.m_location <= 2 ? d.m_location : 0);
    m_exe.SetWindowText(d.m_program);
    m_folder.SetWindowText(d.m_workingFolder);
    CString hive, key, value;
    if (OSPSplitRegistryValuePathText(d.m_registryKey, hive, key, value)) {
        m_hive.SelectString(-1, hive);
        m_key.SetWindowText(key);
        m_value.SetWindowText(value);
    }
    m_single.SetCheck(d.m_onlyIfNotRunning ? BST_CHECKED : BST_UNCHECKED);
    m_searchText.SetWindowText(d.m_windowTitle);
    m_searchClass.SetWindowText(d.m_windowClass);
    m_commandLine.SetWindowText(d.m_arguments);
    m_enabled.SetCheck(d.m_enabled ? BST_CHECKED : BST_UNCHECKED);
    m_wait.SetCheck(d.m_waitForExit ? BST_CHECKED : BST_UNCHECKED);
    SetWindowPos(nullptr, 0, 0, 720, 640, SWP_NOMOVE | SWP_NOZORDER);
    RefreshSample();
    ApplyEnabling();
    return TRUE;
}

void COtherAppDefinitionDlg::ApplyEnabling()
{
    const int kind = m_kind.GetCurSel();
    const BOOL program = kind != OSPLocationRegistryKey;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_exeLabel, &m_exe, &m_folder, &m_browse})
        control->EnableWindow(program);
    const BOOL registry = kind == OSPLocationRegistryKey || kind == OSPLocationRegistryKeyAndProgram;
    for (CWnd* control :
         std::initializer_list<CWnd*>{&m_hiveLabel, &m_hive, &m_keyLabel, &m_key, &m_valueLabel, &m_value})
        control->EnableWindow(registry);
    const BOOL search = m_single.GetCheck() == BST_CHECKED;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_textLabel, &m_searchText, &m_classLabel, &m_searchClass})
        control->EnableWindow(search);
}

void COtherAppDefinitionDlg::RefreshSample()
{
    CString sample;
    if (!OSPExpandVariables(m_definition.m_arguments, 0, TRUE, sample))
        sample = OSPTranslate("<Invalid command line definition>");
    m_sample.SetWindowText(sample);
}

void COtherAppDefinitionDlg::OnBrowse()
{
    CFileDialog dialog(TRUE, "EXE", Trimmed(m_exe), OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                       "Applications (*.exe)|*.exe|BAT Files (*.bat)|*.bat||", this);
    if (dialog.DoModal() != IDOK)
        return;
    m_exe.SetWindowText(m_kind.GetCurSel() == OSPLocationProgramPath ? dialog.GetPathName() : dialog.GetFileName());
    m_folder.SetWindowText("");
}

void COtherAppDefinitionDlg::OnEditCommandLine()
{
    COtherAppCommandLineDefinitionDlg dialog(this);
    dialog.m_commandLine = m_definition.m_arguments;
    if (dialog.DoModal() != IDOK)
        return;
    m_definition.m_arguments = dialog.m_commandLine;
    m_commandLine.SetWindowText(m_definition.m_arguments);
    RefreshSample();
}

void COtherAppDefinitionDlg::OnOK()
{
    const CString name = Trimmed(m_name);
    if (name.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("No Application Name Specified"), "%s",
                             OSPTranslate("You must specify an application name before you may continue.").GetString());
        return;
    }
    const int kind = m_kind.GetCurSel() >= 0 ? m_kind.GetCurSel() : 0;
    const CString program = Trimmed(m_exe);
    const CString folder = Trimmed(m_folder);
    if ((kind == OSPLocationProgramPath || kind == OSPLocationRegistryKeyAndProgram) && program.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("No EXE Name Specified"), "%s",
                             OSPTranslate("You must specify an EXE name or file before you may continue.").GetString());
        return;
    }
    const CString hive = Trimmed(m_hive);
    const CString key = Trimmed(m_key);
    const CString value = Trimmed(m_value);
    if (kind != OSPLocationProgramPath && (hive.IsEmpty() || key.IsEmpty() || value.IsEmpty())) {
        OSPMessageBoxWarning(OSPTranslate("No Registry Information Specified"), "%s",
                             OSPTranslate("You must specify all three registry values before you may continue.")
                                 .GetString());
        return;
    }
    COSPOtherApplicationEntry d = m_definition;
    d.m_name = name;
    d.m_location = kind;
    d.m_program = program;
    d.m_workingFolder = folder;
    d.m_registryKey.Format("%s\\%s\\%s", hive.GetString(), key.GetString(), value.GetString());
    d.m_onlyIfNotRunning = m_single.GetCheck() == BST_CHECKED;
    d.m_windowTitle = TextOf(m_searchText);
    d.m_windowClass = TextOf(m_searchClass);
    d.m_enabled = m_enabled.GetCheck() == BST_CHECKED;
    d.m_waitForExit = m_wait.GetCheck() == BST_CHECKED;
    d.m_arguments.Remove('\r');
    d.m_arguments.Remove('\n');
    if (!OSPIsProgramFile(d.GetExecutablePath()))
        OSPMessageBoxInfo(OSPTranslate("Invalid Definition Specified"), "%s",
                          OSPTranslate("Please note that this definition does not appear to be valid.  It will be "
                                       "saved but keep in mind that the application may not launch correctly")
                              .GetString());
    if (!ConfirmOtherAppFileQuotes(d.m_arguments))
        return;
    m_definition = d;
    EndDialog(IDOK);
}
