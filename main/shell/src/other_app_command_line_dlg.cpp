#include "shell/other_app_command_line_dlg.h"

#include <QWidget>

#include "shell/other_app_filename_dlg.h"
#include "shell/other_app_tags.h"
#include "utility/application_variables.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

constexpr const char* kNote =
    "Note that permanent filenames can also use the various formatting tags.  Any directory specified in a "
    "permanent filename will created if it does not exist.";

}  // namespace

CString ExpandOtherAppSample(const char* text)
{
    CString result;
    OSPExpandVariables(text, 0, TRUE, result);
    if (text != nullptr && *text != '\0' && result.IsEmpty()) {
        CString error;
        error.Format("ERROR: %s", OSPLastError.GetString());
        return error;
    }
    return result;
}

void InsertOtherAppVariable(CEdit& edit, const char* variable, bool alwaysWrap)
{
    CString text = variable != nullptr ? variable : "";
    if (alwaysWrap || text.Left(2) != "<<")
        text = "<<" + text + ">>";
    edit.ReplaceSel(text, TRUE);
    edit.SetFocus();
}

bool ConfirmOtherAppFileQuotes(const char* commandLine)
{
    CString upper = commandLine != nullptr ? commandLine : "";
    upper.MakeUpper();
    if (upper.Find("<<FILE") < 0 || upper.Find("\"<<FILE") >= 0)
        return true;
    return OSPMessageBoxYesNo(OSPTranslate("Filename Specified Without Quotes"), "%s",
                              OSPTranslate("Note that you specified a filename definition but you did NOT surround "
                                           "the definition with quotes.  It is recommend to surround filename "
                                           "definitions with quotes.  Did you want to continue without quotes?")
                                  .GetString()) != FALSE;
}

void StyleOtherAppButtons(CButton* ok, CButton* cancel)
{
    if (ok != nullptr)
        ok->GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accept the changes.").GetString()));
    if (cancel != nullptr)
        cancel->GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Cancels the current operation.").GetString()));
}

COtherAppCommandLineDefinitionDlg::COtherAppCommandLineDefinitionDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Other Application Command Line Definition");
}

void COtherAppCommandLineDefinitionDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_label.Create("Command Line:", child, r, this, 0xFFFF);
    m_edit.Create(child | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, r, this, IDC_COMMAND_LINE);
    m_tagsLabel.Create("AutoFill Tags (double-click to add):", child, r, this, 0xFFFF);
    m_tags.Create(child | WS_TABSTOP | WS_BORDER | LBS_SORT | LBS_NOTIFY, r, this, IDC_TAGS);
    m_sampleLabel.Create("Sample Command Line:", child, r, this, 0xFFFF);
    m_sample.Create(child | WS_BORDER | ES_MULTILINE | ES_READONLY, r, this, IDC_SAMPLE);
    m_note.Create(kNote, child, r, this, IDC_NOTE);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_label, 0, 0);
    layout.Add(&m_edit, 1, 0);
    layout.Add(&m_tagsLabel, 0, 1);
    layout.Add(&m_tags, 1, 1, 3, 1);
    layout.Add(&m_sampleLabel, 2, 0);
    layout.Add(&m_sample, 3, 0);
    layout.Add(&m_note, 4, 0, 1, 2);
    layout.AddButtonRow(5, {&m_ok, &m_cancel});
    layout.SetColumnStretch(0, 3);
    layout.SetColumnStretch(1, 2);
    MapControl(EN_CHANGE, IDC_COMMAND_LINE, [this] { RefreshSample(); });
    MapControl(LBN_DBLCLK, IDC_TAGS, [this] { InsertTag(m_tags.GetCurSel()); });
}

BOOL COtherAppCommandLineDefinitionDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    StyleOtherAppButtons(&m_ok, &m_cancel);
    m_note.SetWindowText(OSPTranslate(kNote));
    m_edit.SetWindowText(m_commandLine);
    FillOtherAppTagList(m_tags, false);
    SetWindowPos(nullptr, 0, 0, 760, 420, SWP_NOMOVE | SWP_NOZORDER);
    RefreshSample();
    return TRUE;
}

void COtherAppCommandLineDefinitionDlg::RefreshSample()
{
    CString text;
    m_edit.GetWindowText(text);
    m_sample.SetWindowText(ExpandOtherAppSample(text));
}

void COtherAppCommandLineDefinitionDlg::InsertTag(int row)
{
    if (row < 0)
        return;
    const OtherAppTag& tag = GetOtherAppTag(static_cast<int>(m_tags.GetItemData(row)));
    if (tag.variable != nullptr) {
        InsertOtherAppVariable(m_edit, tag.variable, false);
    } else {
        COtherAppFilenameDefinitionDlg file(this);
        if (file.DoModal() != IDOK)
            return;
        CString specification = file.m_specification;
        specification.Trim();
        if (specification.Left(1) != "\"")
            specification = "\"" + specification;
        if (specification.GetLength() < 2 || specification.Right(1) != "\"")
            specification += "\"";
        // Inserted as it is, not wrapped in a further "<<" ">>": the program
        // gets its arguments one by one, and quotes inside a variable would
        // reach it as part of the path.
        m_edit.ReplaceSel(specification, TRUE);
        m_edit.SetFocus();
    }
    RefreshSample();
}

void COtherAppCommandLineDefinitionDlg::OnOK()
{
    CString text;
    m_edit.GetWindowText(text);
    if (!ConfirmOtherAppFileQuotes(text))
        return;
    m_commandLine = text;
    EndDialog(IDOK);
}
