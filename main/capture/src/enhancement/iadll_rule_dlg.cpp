/*
 * Lets the user edit one real-time filter rule. The constructor copies the rule into m_rule,
 * CreateControls builds and lays out the controls, and OnInitDialog fills them from m_rule. OnOK
 * collects the input in a new rule, checks it, and only then replaces m_rule and ends the dialog.
 * The tables kEditIds and kChecks share their indexes with m_edits and m_checks, and many places
 * use those indexes as bare numbers. Items in the filter box carry positions in the plug-in
 * manager's list, so that list must not change while the dialog is open.
 */
#include "capture/iadll_rule_dlg.h"

#include <QWidget>

#include "capture/iadll_manager.h"
#include "shell/program_globals.h"
#include "utility/date_parser.h"
#include "utility/date_time_text.h"
#include "utility_ui/message_box.h"
#include "utility/string_functions_build.h"
#include "utility/string_functions_search.h"
#include "utility/string_functions_trim.h"
#include "utility/text_parsing.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// The order is fixed: OnInitDialog and OnOK address the edits by number, from 0 for manufacturers
// to 4 for the date.
constexpr UINT kEditIds[5] = {CIADLLRuleDlg::IDC_MANUFACTURERS, CIADLLRuleDlg::IDC_MODELS,
                              CIADLLRuleDlg::IDC_MODALITIES, CIADLLRuleDlg::IDC_DIMENSION, CIADLLRuleDlg::IDC_DATE};
// A blank is not a separator, so a model name of two words stays whole, while "CT,MR/DX" gives
// three entries. A name that contains a slash is split as well.
constexpr const char* kListSeparators = ",;\t/\\";
constexpr int kDateStyle = 3328;  // "%Y/%m/%d"

// Goes through the Qt widget behind the control, so the control must have been created already.
void SetToolTip(CWnd& control, const char* text)
{
    control.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate(text).GetString()));
}

// Trimming makes a field that holds only blanks count as empty in OnOK.
CString EditText(CEdit& edit)
{
    CString text;
    edit.GetWindowText(text);
    text.Trim();
    return text;
}

}  // namespace

// Entries 0 to 2 concern the size, 3 to 5 the date, and 6 and 7 the colour scheme. The layout in
// CreateControls depends on this grouping, so a reordered table would put checks under the wrong
// field.
const CIADLLRuleDlg::CheckBit CIADLLRuleDlg::kChecks[8] = {
    {IDC_SMALLER, CIADLLRuleEntry::kSmaller, "Apply to images smaller than this dimension"},
    {IDC_EQUAL, CIADLLRuleEntry::kEqual, "Apply to images equal to this dimension"},
    {IDC_LARGER, CIADLLRuleEntry::kLarger, "Apply to images larger than this dimension"},
    {IDC_BEFORE, CIADLLRuleEntry::kBefore, "Apply to images taken before this date"},
    {IDC_ON, CIADLLRuleEntry::kOn, "Apply to images taken on this date"},
    {IDC_AFTER, CIADLLRuleEntry::kAfter, "Apply to images taken after this date"},
    {IDC_GRAYSCALE, CIADLLRuleEntry::kGrayscale, "Apply to grayscale images"},
    {IDC_COLOR, CIADLLRuleEntry::kColor, "Apply to color images"},
};

// Works on a copy, so cancelling leaves the caller's rule untouched.
CIADLLRuleDlg::CIADLLRuleDlg(const CIADLLRuleEntry& rule, CWnd* parent) : CDialog(IDD, parent), m_rule(rule)
{
    SetTemplateCaption("Real-Time Filter Rule");
}

CEdit& CIADLLRuleDlg::GetEdit(UINT id)
{
    for (int i = 0; i < 5; ++i)
        if (kEditIds[i] == id)
            return m_edits[i];
    // A reference has to refer to something, so an unknown id yields the first edit instead of an
    // error; callers should pass only ids from kEditIds.
    return m_edits[0];
}

CButton& CIADLLRuleDlg::GetCheck(UINT id)
{
    for (int i = 0; i < 8; ++i)
        if (kChecks[i].id == id)
            return m_checks[i];
    return m_checks[0];
}

void CIADLLRuleDlg::CreateControls()
{
    // Placeholder only; the layout below decides the real positions.
    const CRect any(0, 0, 10, 10);
    const char* labels[7] = {"Real-Time Filter:", "Manufacturers:", "Hardware Models:", "Modalities:",
                             "Dimension (width x height):", "Taken Date (YYYY/MM/DD):", "Teeth:"};
    // The labels can share one id because they are reached through m_labels, not looked up by id.
    for (int i = 0; i < 7; ++i)
        m_labels[i].Create(labels[i], WS_CHILD | WS_VISIBLE, any, this, 0xFFFF);
    // The box sorts its items, so an item's position says nothing about the plug-in's index;
    // OnInitDialog stores that index as item data.
    m_filter.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, any, this,
                    IDC_FILTER);
    for (int i = 0; i < 5; ++i)
        m_edits[i].Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, any, this, kEditIds[i]);
    for (int i = 0; i < 8; ++i)
        m_checks[i].Create(kChecks[i].text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, any, this,
                           kChecks[i].id);
    m_teeth.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 330, 120), this, IDC_TEETH);
    m_teethOptions.Create("Tooth Control Options", WS_CHILD | WS_VISIBLE | WS_TABSTOP, any, this,
                          IDC_TEETH_OPTIONS);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, any, this, IDOK);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, any, this, IDCANCEL);

    // Labels sit in column 0 with their fields to the right. The size checks take rows 5 to 7 and
    // the date checks rows 9 to 11, each group directly below its own edit.
    CDialogLayout layout(this);
    layout.Add(&m_labels[0], 0, 0);
    layout.Add(&m_filter, 0, 1, 1, 3);
    for (int i = 0; i < 3; ++i) {
        layout.Add(&m_labels[1 + i], 1 + i, 0);
        layout.Add(&m_edits[i], 1 + i, 1, 1, 3);
    }
    layout.Add(&m_labels[4], 4, 0);
    layout.Add(&m_edits[3], 4, 1);
    for (int i = 0; i < 3; ++i)
        layout.Add(&m_checks[i], 5 + i, 1, 1, 3);
    layout.Add(&m_labels[5], 8, 0);
    layout.Add(&m_edits[4], 8, 1);
    for (int i = 0; i < 3; ++i)
        layout.Add(&m_checks[3 + i], 9 + i, 1, 1, 3);
    layout.Add(&m_checks[6], 12, 1);
    layout.Add(&m_checks[7], 12, 2);
    layout.Add(&m_labels[6], 13, 0);
    layout.Add(&m_teeth, 13, 1, 1, 3);
    layout.Add(&m_teethOptions, 14, 1);
    // Extra height goes to the row with the tooth control, so the other rows keep their height
    // when the dialog grows.
    layout.SetRowStretch(13, 1);
    layout.SetColumnStretch(1, 1);
    layout.AddButtonRow(15, {&m_ok, &m_cancel});
}

BOOL CIADLLRuleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetToolTip(m_teethOptions, "Changes the characteristics of the tooth control and the species.");
    SetToolTip(m_ok, "Accepts the specified rule");
    SetToolTip(m_cancel, "Close this dialog");

    CIADLLManager& manager = GetIADLLManager();
    int selected = -1;
    for (INT_PTR i = 0; i < manager.GetCount(); ++i) {
        // AddString returns the sorted position, and the data must go to that item. With "Sharpen"
        // at index 0 and "Invert" at index 1, "Invert" ends up as item 0 carrying data 1.
        const int item = m_filter.AddString(manager.GetAt(i)->GetName());
        m_filter.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
    // The search waits until all names are in, because each sorted insertion can shift items and
    // make a position noted earlier stale.
    for (int item = 0; item < m_filter.GetCount(); ++item)
        if (m_rule.m_filterKey != 0 &&
            manager.GetAt(static_cast<INT_PTR>(m_filter.GetItemData(item)))->GetGUID() == m_rule.m_filterKey)
            selected = item;
    if (selected < 0) {
        // Only a rule that already had a filter triggers the warning; a new rule with key 0
        // silently gets the first item. With no plug-ins the selection stays at -1, which OnOK
        // refuses.
        if (m_rule.m_filterKey != 0)
            OSPMessageBoxWarning(OSPTranslate("Real-Time Filter No Longer Available"), "%s",
                                 OSPTranslate("Note that the Real-Time Filter that was associated with this rule is "
                                              "no longer available.  A new one will be selected if available")
                                     .GetString());
        selected = m_filter.GetCount() > 0 ? 0 : -1;
    }
    m_filter.SetCurSel(selected);

    m_edits[0].SetWindowText(OSPJoinStrings(m_rule.m_manufacturers, "; ", ""));
    m_edits[1].SetWindowText(OSPJoinStrings(m_rule.m_models, "; ", ""));
    m_edits[2].SetWindowText(OSPJoinStrings(m_rule.m_modalities, "; ", ""));
    CString dimension;
    // Two zeros mean no size restriction and leave the field blank. If only one side is zero the
    // pair is still shown, for example "0 x 512".
    if (m_rule.m_width || m_rule.m_height)
        dimension.Format("%lu x %lu", static_cast<unsigned long>(m_rule.m_width),
                         static_cast<unsigned long>(m_rule.m_height));
    m_edits[3].SetWindowText(dimension);
    m_edits[4].SetWindowText(m_rule.m_takenDate != 0.0 ? OSPFormatDate(kDateStyle, m_rule.m_takenDate) : CString());
    for (int i = 0; i < 8; ++i)
        m_checks[i].SetCheck((m_rule.m_flags & kChecks[i].bit) ? BST_CHECKED : BST_UNCHECKED);

    // The program's teeth record with the rule's species and masks in it.
    m_definition = theTeethDefinition();
    // Species and the two masks come from the rule; the remaining members start at zero.
    m_selection = tagOSPTeethSelection{};
    m_selection.species = m_rule.m_teeth.species;
    m_selection.adultTeeth = m_rule.m_teeth.adultTeeth;
    m_selection.deciduousTeeth = m_rule.m_teeth.deciduousTeeth;
    m_teeth.owner = this;
    m_teeth.clickSelects = TRUE;
    // The control receives pointers to the dialog's own members, so both must live as long as it
    // uses them. OnOK later takes the masks directly from m_selection.
    m_teeth.SetTeethDefinition(&m_definition);
    m_teeth.SetSelection(&m_selection, true);
    SetWindowPos(nullptr, 0, 0, 520, 620, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

BOOL CIADLLRuleDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_TEETH_OPTIONS && HIWORD(wParam) == BN_CLICKED) {
        CRect rect;
        m_teethOptions.GetWindowRect(&rect);
        m_teeth.ShowContextMenu(rect.right, rect.top, false, false, false, false);
        return TRUE;
    }
    // Other commands must reach the base class, or OK and Cancel would stop working.
    return CDialog::OnCommand(wParam, lParam);
}

void CIADLLRuleDlg::OnOK()
{
    const int item = m_filter.GetCurSel();
    if (item < 0) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Real-Time Filter Selected"), "%s",
                             OSPTranslate("Please select a valid Real-Time Filter before clicking on the 'OK' button.")
                                 .GetString());
        return;
    }
    // Filled separately from m_rule, so a failed check leaves the old rule intact and the dialog
    // open.
    CIADLLRuleEntry rule;
    rule.Clear();
    rule.m_filterKey = GetIADLLManager().GetAt(static_cast<INT_PTR>(m_filter.GetItemData(item)))->GetGUID();
    for (int i = 0; i < 8; ++i)
        if (m_checks[i].GetCheck() == BST_CHECKED)
            rule.m_flags |= kChecks[i].bit;
    OSPSplitString(EditText(m_edits[0]), rule.m_manufacturers, kListSeparators, TRUE, TRUE);
    OSPSplitString(EditText(m_edits[1]), rule.m_models, kListSeparators, TRUE, TRUE);
    OSPSplitString(EditText(m_edits[2]), rule.m_modalities, kListSeparators, TRUE, TRUE);
    int32_t width = 0, height = 0;
    const CString dimension = EditText(m_edits[3]);
    // Text that does not parse, or a negative side, leaves both sides at 0, the value for no size
    // restriction.
    if (!dimension.IsEmpty() && OSPParseSize(dimension, width, height) && width >= 0 && height >= 0) {
        rule.m_width = static_cast<uint32_t>(width);
        rule.m_height = static_cast<uint32_t>(height);
    }
    const CString date = EditText(m_edits[4]);
    // An empty field gives 0.0, which the rule treats as no date restriction.
    rule.m_takenDate = date.IsEmpty() ? 0.0 : OSPParseNumericDate(date);
    // No control shows this value, so it is carried over from the rule being edited.
    rule.m_teeth.reserved = m_rule.m_teeth.reserved;
    rule.m_teeth.species = m_teeth.species;
    rule.m_teeth.adultTeeth = m_selection.adultTeeth;
    rule.m_teeth.deciduousTeeth = m_selection.deciduousTeeth;

    // Only the first problem found is reported. Size 512 x 0 with just the Color box checked
    // passes the first test and stops at the second.
    const char* problem = nullptr;
    if (!(rule.m_flags & (CIADLLRuleEntry::kColor | CIADLLRuleEntry::kGrayscale)))
        problem = "You must select at least one Color Scheme restriction.";
    else if ((rule.m_width || rule.m_height) &&
             !(rule.m_flags & (CIADLLRuleEntry::kSmaller | CIADLLRuleEntry::kEqual | CIADLLRuleEntry::kLarger)))
        problem = "When you specify a dimension restriction, you must enable at least one associated option.";
    else if (rule.m_takenDate != 0.0 &&
             !(rule.m_flags & (CIADLLRuleEntry::kBefore | CIADLLRuleEntry::kOn | CIADLLRuleEntry::kAfter)))
        problem = "When you specify a taken date restriction, you must enable at least one associated option.";
    if (problem) {
        OSPMessageBoxWarning(OSPTranslate("Incomplete Real-Time Filter Rule"), "%s", OSPTranslate(problem).GetString());
        return;
    }
    // Callers can rely on m_rule holding the new rule only after the dialog has ended with IDOK.
    m_rule = rule;
    EndDialog(IDOK);
}
