/*
 * Adds an editable list of links to a page of check boxes that switch menu entries on and off. The
 * base class is given the check boxes, while this class fills the list from m_links and writes it
 * back in SaveOptions. The list ends in a special row for typing a new link, recognised by its
 * item data kAddRowData. Edits reach OnLinkItemChanged through OnNotify, and imported links are
 * merged in by ImportLinksFromFile. Nothing reaches m_links before SaveOptions.
 */
#include "preferences/pages/pref_page_interface_advanced_user_tools.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/common_control_messages.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/file_dialog.h"
#include "preferences/links_file.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"

namespace {

using F = CProgramConfigurationFields;
using Page = CPrefPageInterface_AdvancedUserTools;

}  // namespace

// Each row ties a control id and its caption to the configuration field it stands for, so a
// further option of this kind needs a row here rather than new handling code.
CPrefPageInterface_AdvancedUserTools::CPrefPageInterface_AdvancedUserTools()
    : CPreferenceCheckBoxPage(IDD, "CPrefPageInterface_AdvancedUserTools", "Advanced User Tools Menu Options",
                              {
                                  {IDC_DATA_CORRECTION, "Display \"Data Correction\" option", &F::m_displayDataCorrection},
                                  {IDC_REPORT_GENERATOR, "Display \"Report Generator\" link",
                                   &F::m_displayReportGeneratorLink},
                                  {IDC_AUTO_MATCH_LIST, "Display \"Auto-Match List\" option", &F::m_displayAutoMatchList},
                                  {IDC_MONITOR_TEST_PATTERN, "Display \"Monitor Test Pattern\" option",
                                   &F::m_displayMonitorTestPattern},
                                  {IDC_IMAGE_IMPORT, "Display \"Image Import\" option", &F::m_displayImageImport},
                                  {IDC_IMAGE_DESKTOP, "Display \"Image Desktop\" option", &F::m_displayImageDesktop},
                                  {IDC_LINKS, "Display \"Links\" option", &F::m_displayLinks},
                              })
{
}

CPrefPageInterface_AdvancedUserTools::~CPrefPageInterface_AdvancedUserTools() = default;

void CPrefPageInterface_AdvancedUserTools::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    // The link controls start below the check boxes, so more rows in the constructor's table move
    // them down.
    const int top = CheckBoxesHeight() + 2;
    m_linksLabel.Create("Please specify files, folders, web addresses and email addresses:", WS_CHILD | WS_VISIBLE,
                        Units(20, top, 300, 10), this, IDC_LINKS_LABEL);
    m_links.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                       LVS_EDITLABELS,
                   Units(20, top + 12, 300, 62), this, IDC_LINK_LIST);
    m_import.Create("Import Links", WS_CHILD | WS_VISIBLE | WS_TABSTOP, Units(240, top + 78, 80, 14), this,
                    IDC_IMPORT_LINKS);
}

BOOL CPrefPageInterface_AdvancedUserTools::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleNormalStatic(&m_linksLabel, FALSE, TRUE);
    // A report list shows no rows without a column, so one is needed even though its header is
    // hidden.
    m_links.InsertColumn(0, OSPTranslate("Link"));
    OSPListSetFullRowSelect(&m_links);
    FillLinkList();
    OnLinksClicked();
    return TRUE;
}

// The item data marks the row, so it is still recognised once the user has typed over its text.
void CPrefPageInterface_AdvancedUserTools::AddTheAddRow()
{
    const int row = m_links.InsertItem(m_links.GetItemCount(), OSPTranslate(kAddRowText));
    m_links.SetItemData(row, kAddRowData);
}

// Keeps the links in order without regard to case and stays above the add row. With "Alpha" and
// "beta" listed, "Beta" passes both, since an equal text is passed too, and lands at 2.
int CPrefPageInterface_AdvancedUserTools::InsertLinkRow(const CString& link)
{
    int at = 0;
    while (at < m_links.GetItemCount() && m_links.GetItemData(at) != kAddRowData &&
           m_links.GetItemText(at, 0).CompareNoCase(link) <= 0)
        ++at;
    const int row = m_links.InsertItem(at, link);
    m_links.SetItemData(row, 0);
    return row;
}

void CPrefPageInterface_AdvancedUserTools::FillLinkList()
{
    while (m_links.GetItemCount() > 0)
        m_links.DeleteItem(0);
    const CStringArray& links = theConfiguration.m_links;
    // The add row does not exist yet, so InsertLinkRow searches up to the end of the list. The
    // stored index then replaces the 0 it set as item data.
    for (INT_PTR i = 0; i < links.GetSize(); ++i)
        m_links.SetItemData(InsertLinkRow(links.GetAt(i)), static_cast<DWORD_PTR>(i));
    // Added after the links so that it comes last.
    AddTheAddRow();
    OSPListAutoSizeColumns(&m_links, 50, 0);
}

void CPrefPageInterface_AdvancedUserTools::OnLinksClicked()
{
    const COCTRLPCheckBox* links = GetCheckBox(IDC_LINKS);
    // A missing check box counts as switched off.
    const BOOL shown = links && links->GetCheck() != 0;
    m_linksLabel.EnableWindow(shown);
    m_links.EnableWindow(shown);
}

// Runs after a row's text has changed. Typing over the add row turns it into an ordinary link and
// appends a fresh add row; the new link stays where it was typed and is not sorted in.
void CPrefPageInterface_AdvancedUserTools::OnLinkItemChanged(int row)
{
    if (row < 0 || row >= m_links.GetItemCount())
        return;
    if (m_links.GetItemData(row) == kAddRowData) {
        m_links.SetItemData(row, 0);
        AddTheAddRow();
    } else {
        CString text = m_links.GetItemText(row, 0);
        // Trimming serves only the test: a text of three spaces removes the row, while " a " stays
        // in the list with its spaces.
        text.Trim();
        if (text.IsEmpty())
            m_links.DeleteItem(row);
    }
    OSPListAutoSizeColumns(&m_links, 50, 0);
}

// Leaves out the add row, so its prompt text never counts as a link, and ignores case.
BOOL CPrefPageInterface_AdvancedUserTools::IsLinkListed(const char* link) const
{
    for (int row = 0; row < m_links.GetItemCount(); ++row) {
        if (m_links.GetItemData(row) == kAddRowData)
            continue;
        const CString text = m_links.GetItemText(row, 0);
        if (!text.IsEmpty() && text.CompareNoCase(link) == 0)
            return TRUE;
    }
    return FALSE;
}

void CPrefPageInterface_AdvancedUserTools::ImportLinksFromFile(const char* path)
{
    // Each link is inserted before the next one is tested, so a link that occurs twice in the
    // file, even in different case, is added once.
    for (const CString& link : ReadLinksFile(path))
        if (!IsLinkListed(link))
            InsertLinkRow(link);
    OSPListAutoSizeColumns(&m_links, 50, 0);
}

void CPrefPageInterface_AdvancedUserTools::OnImportLinks()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                       "All Files (*.*)|*.*||", this);
    if (dialog.DoModal() == IDOK)
        ImportLinksFromFile(dialog.GetPathName());
}

BOOL CPrefPageInterface_AdvancedUserTools::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_LINKS) {
        // Lets the base class handle the click before OnLinksClicked reads the box.
        CPreferenceCheckBoxPage::OnCommand(wParam, lParam);
        OnLinksClicked();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_IMPORT_LINKS) {
        OnImportLinks();
        return TRUE;
    }
    return CPreferenceCheckBoxPage::OnCommand(wParam, lParam);
}

BOOL CPrefPageInterface_AdvancedUserTools::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_LINK_LIST && header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // This notification also arrives when a row is selected or gets the focus; only a changed
        // text may convert or delete a row.
        if (change->uChanged & LVIF_TEXT) {
            OnLinkItemChanged(change->iItem);
            if (result)
                *result = 0;
            return TRUE;
        }
    }
    return CPreferenceCheckBoxPage::OnNotify(wParam, lParam, result);
}

// The check boxes are saved by the base class first, then the links replace the stored array as a
// whole.
BOOL CPrefPageInterface_AdvancedUserTools::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    CPreferenceCheckBoxPage::SaveOptions();
    // In row order, as typed: neither trimmed nor de-duplicated.
    CStringArray links;
    for (int row = 0; row < m_links.GetItemCount(); ++row) {
        const CString text = m_links.GetItemText(row, 0);
        // The add row is dropped by its text here, in both its original and translated form, so a
        // link typed with exactly that text is not stored either.
        if (!text.IsEmpty() && text.CompareNoCase(kAddRowText) != 0 &&
            text.CompareNoCase(OSPTranslate(kAddRowText)) != 0)
            links.Add(text);
    }
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_links.Copy(links); });
    return TRUE;
}
