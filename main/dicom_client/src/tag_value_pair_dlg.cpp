/*
 * Lets the operator choose one DICOM tag and type a value pattern for it, then returns the pair as
 * a routing rule of a server. EditServerRoutingRule seeds m_tag and m_value, runs the dialog
 * modally and copies both back after OK. In between, OnInitDialog restores the last view, FillTags
 * loads the combo for it, and OnOK checks the choice before it lets the dialog close. Tag 0 stands
 * for no tag chosen.
 */
#include "dicom_client/tag_value_pair_dlg.h"

#include "configuration/program_configuration.h"

#include <cstring>

#include "dicom_adapters/dicom_list_views.h"
#include "dicom_client/server_entry.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/cursor.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

const CRect kTagValuePairDlgAny(0, 0, 10, 10);
constexpr DWORD kTagValuePairDlgChild = WS_CHILD | WS_VISIBLE;

}  // namespace

CTagValuePairDlg::CTagValuePairDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Tag / Value Specification");
}

void CTagValuePairDlg::CreateControls()
{
    CDialogLayout layout(this);
    m_prompt.Create("Please select the Tag / Value pairing", kTagValuePairDlgChild | SS_LEFT, kTagValuePairDlgAny, this, 0xFFFF);
    m_byName.Create("View tags by name", kTagValuePairDlgChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, kTagValuePairDlgAny, this,
                    IDC_BY_NAME);
    m_byValue.Create("View tags by value", kTagValuePairDlgChild | WS_TABSTOP | BS_AUTORADIOBUTTON, kTagValuePairDlgAny, this, IDC_BY_VALUE);
    // For a drop-down list the height of 300 covers the opened list as well as the closed box; a
    // small height would leave no room for the items.
    m_tags.Create(kTagValuePairDlgChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 420, 300), this, IDC_TAGS);
    m_valueEdit.Create(kTagValuePairDlgChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, 420, 24), this, IDC_VALUE);
    m_help.Create("The value field supports wildcard characters and is not case sensitive.  Multiple values can be "
                  "separated by \xE2\x80\x98;\xE2\x80\x99.  Exclusions can be specified by having a "
                  "\xE2\x80\x98!\xE2\x80\x99 specified as the first character of a value.",
                  kTagValuePairDlgChild | SS_LEFT, CRect(0, 0, 420, 48), this, 0xFFFF);
    m_ok.Create("OK", kTagValuePairDlgChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kTagValuePairDlgAny, this, IDOK);
    m_cancel.Create("Cancel", kTagValuePairDlgChild | WS_TABSTOP, kTagValuePairDlgAny, this, IDCANCEL);
    layout.Add(&m_prompt, 0, 0, 1, 2);
    layout.Add(&m_byName, 1, 0);
    layout.Add(&m_byValue, 1, 1);
    layout.Add(&m_tags, 2, 0, 1, 2);
    layout.Add(&m_valueEdit, 3, 0, 1, 2);
    layout.Add(&m_help, 4, 0, 1, 2);
    layout.AddButtonRow(5, {&m_ok, &m_cancel});
    layout.SetColumnStretch(0, 1);
}

BOOL CTagValuePairDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    // The view the operator chose last, kept in the per-computer file.
    const BOOL byName = theConfiguration.m_tagValueDialogOption != 0;
    // The buttons must be set before FillTags, which reads m_byName to decide how the tags are
    // listed.
    m_byName.SetCheck(byName ? BST_CHECKED : BST_UNCHECKED);
    m_byValue.SetCheck(byName ? BST_UNCHECKED : BST_CHECKED);
    FillTags();
    m_valueEdit.SetWindowText(m_value);
    return TRUE;
}

void CTagValuePairDlg::FillTags()
{
    CWaitCursor wait;
    FillTagCombo(&m_tags, m_byName.GetCheck() != BST_CHECKED, m_tag);
    // The filler falls back to the first item; a tag the list lacks (or none
    // yet: tag 0, which is also the first item's) must stay unpicked so that
    // OK asks for one.
    if (m_tag == 0 || m_tags.GetCurSel() < 0 || m_tags.GetItemData64(m_tags.GetCurSel()) != m_tag)
        m_tags.SetCurSel(-1);
}

// A click on either radio button refills the combo. SetCheck sends no BN_CLICKED, which is why
// OnInitDialog calls FillTags itself.
BOOL CTagValuePairDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if ((id == IDC_BY_NAME || id == IDC_BY_VALUE) && HIWORD(wParam) == BN_CLICKED) {
        FillTags();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

void CTagValuePairDlg::OnOK()
{
    const BOOL byName = m_byName.GetCheck() == BST_CHECKED;
    // The view is saved before the checks below, so it is remembered even when the tag is refused
    // and the dialog stays open.
    theConfiguration.Change([byName](CProgramConfigurationFields& f) { f.m_tagValueDialogOption = byName ? 1 : 0; });
    const int selected = m_tags.GetCurSel();
    // No selection and an item with data 0 both end as tag 0 and are refused alike.
    m_tag = selected < 0 ? 0u : static_cast<uint32_t>(m_tags.GetItemData64(selected));
    if (m_tag == 0) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Tag Selected"), "%s",
                             OSPTranslate("You must select a valid tag before you may continue.").GetString());
        return;
    }
    m_valueEdit.GetWindowText(m_value);
    if (m_value.IsEmpty() &&
        !OSPMessageBoxYesNo(OSPTranslate("Blank Value Specified"), "%s",
                            OSPTranslate("A blank value was specified for the selected tag.  If this value is left "
                                         "blank then only DICOM data sets that do not have a value specified for the "
                                         "selected tag will be submitted to this server.\n\nDid you want to leave "
                                         "this value blank?")
                                .GetString())) {
        m_valueEdit.SetFocus();
        return;
    }
    COCTRLPDialog::OnOK();
}

// Returns TRUE only after OK; otherwise the tag stays as it was and no new value is copied in.
// With preset FALSE the dialog does not take over what the rule holds.
BOOL EditServerRoutingRule(CWnd* parent, _KoDICOMTagValuePair& rule, BOOL preset)
{
    CTagValuePairDlg dialog(parent);
    if (preset) {
        dialog.m_tag = rule.tag;
        // The stored value may fill the whole array, so the last byte is forced to zero before it
        // is read as a C string.
        rule.value[sizeof(rule.value) - 1] = '\0';
        dialog.m_value = rule.value;
    }
    if (dialog.DoModal() != IDOK)
        return FALSE;
    rule.tag = dialog.m_tag;
    // Copying at most one byte less than the array holds keeps the final zero from memset, so the
    // value stays terminated and a longer text is cut. An array of 64 bytes, for instance, would
    // keep 63 of them.
    std::memset(rule.value, 0, sizeof(rule.value));
    std::strncpy(rule.value, dialog.m_value.GetString(), sizeof(rule.value) - 1);
    return TRUE;
}
