// The server definition dialog.
#include "dicom_client/server_definition_dlg.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "button_pictures.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_client/select_tags_dlg.h"
#include "dicom_client/service_runners.h"
#include "dicom_client/tag_value_pair_dlg.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/file_dialog.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

const CRect kServerDefinitionDlgAny(0, 0, 10, 10);
constexpr DWORD kServerDefinitionDlgChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kServerDefinitionDlgEdit = kServerDefinitionDlgChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kDropList = kServerDefinitionDlgChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kServerDefinitionDlgCheck = kServerDefinitionDlgChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kPush = kServerDefinitionDlgChild | WS_TABSTOP;
// LVS_SINGLESEL lets the pages treat the first selected row as the whole selection.
// LVS_SHOWSELALWAYS keeps that row marked when the focus moves to a button such as Modify or
// Delete, so the user still sees what the button acts on.
constexpr DWORD kReport = kServerDefinitionDlgChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL;
constexpr UINT kServerDefinitionDlgStaticId = 0xFFFF;
constexpr UINT kListId = 1049;

CString ServerDefinitionDlgTrimmed(const CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    text.Trim();
    return text;
}

void ServerDefinitionDlgSetNumber(CWnd& control, unsigned long value)
{
    CString text;
    text.Format("%lu", value);
    control.SetWindowText(text);
}

// Reads a decimal number and gives 0 for an empty field or when anything is left over after the
// digits. "104" and " 104 " give 104, since the text is trimmed first, while "104x" stops at the x
// and gives 0. Validate later treats a server port of 0 as not specified.
uint32_t ServerDefinitionDlgUnsignedOf(const CWnd& control)
{
    const CString text = ServerDefinitionDlgTrimmed(control);
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.GetString(), &end, 10);
    return text.IsEmpty() || (end && *end) ? 0u : static_cast<uint32_t>(value);
}

void SetCheck(CButton& button, bool checked)
{
    button.SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

bool Checked(const CButton& button)
{
    return button.GetCheck() == BST_CHECKED;
}

CString TagText(uint32_t tag)
{
    return FormatTag(tag, ':');
}

void FitColumns(CListCtrl& list)
{
    for (int column = 0; column < list.GetColumnCount(); ++column)
        list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
}

// Accepts a path that leads to an existing regular file with the extension pfx in any letter case.
// The content of the file is not read.
bool IsExistingPfx(const CString& path)
{
    struct stat info {};
    if (stat(path.GetString(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // The dot has to come after the last slash, or it belongs to a folder name. For
    // "/certs.pfx/key" dot is 6 and slash is 10, so the path is refused; with neither character
    // both are -1 and it is refused too.
    const int dot = path.ReverseFind('.');
    const int slash = path.ReverseFind('/');
    return dot > slash && path.Mid(dot + 1).CompareNoCase("PFX") == 0;
}

struct PackageLength {
    const char* text;
    uint32_t value;
};
// The position in this table is also the position in the drop-down list, which CServerPage6 fills
// in this order and maps back by index. Load and Store there use the fixed count 8, so adding or
// removing an entry means changing those limits as well.
constexpr PackageLength kPackageLengths[] = {{"<Default>", 0},   {"1K", 1024},     {"8K", 8192},
                                             {"16K", 16384},     {"32K", 32768},   {"64K", 65536},
                                             {"128K", 131072},   {"256K", 262144}};

struct OptionBox {
    UINT id;
    const char* text;
    uint64_t bit;
};
// Entry i belongs to m_options[i] of CServerPage6, whose loops run to 8. The order decides the row
// on the page and not what is stored, so entries can be rearranged. Validate tests the bit 0x4 of
// "Remove all custom tags" as a plain number and has to follow any change to it.
constexpr OptionBox kOptionBoxes[8] = {
    {1274, "Remove empty elements", 0x80},
    {1275, "Remove all custom tags", 0x4},
    {1276, "Split multi-frame images into multiple, single-frame images (e.g. CT images)", 0x8},
    {1268, "Automatically check storage commitment", 0x1},
    {1138, "Allow generic CMOVE IP addresses", 0x20},
    {1141, "Allow generic CMOVE AE Titles", 0x40},
    {1139, "Convert dental modalities (i.e. IO, PX, DX) to CR modality", 0x2},
    {1140, "Only support C-MOVE", 0x100},
};

constexpr const char* kNameFormatHelp =
    "The following formats may be used:\n     %f or %F = first name\n     %l or %L = last name\n     %% = '%' "
    "sign\n\nExamples:\n     '%f %l' = server stores as 'fristname lastname'\n     '%l, %f' = server stores as "
    "'lastname, firstname'\n     '%l^%f' = server stores as 'lastname^firstname'\n     '%l %% %f' = server stores "
    "as 'lastname % firstname'";

}  // namespace

// Drops a rule when a later one has the same tag and the same value in any letter case, so the
// last of several equals survives and the rest keep their order. With two tags A and B, the rules
// A=CT, B=MR, A=ct become B=MR, A=ct. The values are compared as C strings, so they must be
// null-terminated; OnAdd and OnModify see to that for the rule they hand in.
void RemoveDuplicateRoutingRules(std::vector<_KoDICOMTagValuePair>& rules)
{
    for (size_t i = 0; i < rules.size();) {
        bool later = false;
        for (size_t j = i + 1; j < rules.size() && !later; ++j)
            later = rules[j].tag == rules[i].tag && strcasecmp(rules[j].value, rules[i].value) == 0;
        // After an erase the next rule moves into slot i, so i stays where it is; advancing would
        // skip that rule.
        if (later)
            rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// General ---------------------------------------------------------------

CServerPage1::CServerPage1(CKoDicomServerEntry& server) : CPropertyPage(IDD, "General"), m_server(server) {}

void CServerPage1::CreateControls()
{
    CDialogLayout layout(this);
    const char* const labels[] = {"Server Nickname:", "Server AE Title:",  "Server IP:",
                                  "Server Port:",     "Client AE Title:",  "Client Port:",
                                  "Server Type:",     "Institution Name:", "Department Name:",
                                  "Institution Address:"};
    // Rows 7 and 8 have no label because "Server Type:" in row 6 covers three check boxes. The
    // eighth label, "Institution Name:", therefore goes to row 9, beside fields[9], which is
    // m_institution.
    const int rows[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11};
    for (int i = 0; i < 10; ++i) {
        m_labels[i].Create(labels[i], kServerDefinitionDlgChild, kServerDefinitionDlgAny, this, kServerDefinitionDlgStaticId);
        layout.Add(&m_labels[i], rows[i], 0);
    }
    m_name.Create(kServerDefinitionDlgEdit, kServerDefinitionDlgAny, this, 1212);
    m_serverAe.Create(kServerDefinitionDlgEdit, kServerDefinitionDlgAny, this, 1217);
    m_host.Create(kServerDefinitionDlgEdit, kServerDefinitionDlgAny, this, 1254);
    m_port.Create(kServerDefinitionDlgEdit | ES_NUMBER, kServerDefinitionDlgAny, this, 1227);
    m_clientAe.Create(kServerDefinitionDlgEdit, kServerDefinitionDlgAny, this, 1276);
    m_clientPort.Create(kServerDefinitionDlgEdit | ES_NUMBER, kServerDefinitionDlgAny, this, 1258);
    m_storage.Create("Data storage", kServerDefinitionDlgCheck, kServerDefinitionDlgAny, this, 1292);
    m_retrieval.Create("Data retrieval", kServerDefinitionDlgCheck, kServerDefinitionDlgAny, this, 1296);
    m_worklist.Create("Worklist", kServerDefinitionDlgCheck, kServerDefinitionDlgAny, this, 1300);
    m_institution.Create(kServerDefinitionDlgEdit, kServerDefinitionDlgAny, this, 1277);
    m_department.Create(kServerDefinitionDlgEdit, kServerDefinitionDlgAny, this, 1279);
    m_address.Create(kServerDefinitionDlgEdit, kServerDefinitionDlgAny, this, 1280);
    m_overwrite.Create("Overwrite institution information if it already exists", kServerDefinitionDlgCheck, kServerDefinitionDlgAny, this, 1282);
    // The index in this array is the row, so its order has to agree with the label rows above.
    // m_overwrite in row 12 needs no label, as the check box carries its own text.
    CWnd* const fields[] = {&m_name,    &m_serverAe,  &m_host,       &m_port,    &m_clientAe,    &m_clientPort,
                            &m_storage, &m_retrieval, &m_worklist,   &m_institution, &m_department, &m_address,
                            &m_overwrite};
    for (int i = 0; i < 13; ++i)
        layout.Add(fields[i], i, 1);
    layout.SetColumnStretch(1, 1);
    layout.SetRowStretch(13, 1);
}

// Fills the controls from the entry whenever the page comes to the front. Together with
// OnKillActive this keeps the data in m_server while the user moves between tabs.
BOOL CServerPage1::OnSetActive()
{
    Load();
    return CPropertyPage::OnSetActive();
}

// Saves the page without checking it, so incomplete input does not block a change of tab here; the
// checks wait until Validate.
BOOL CServerPage1::OnKillActive()
{
    Store();
    return CPropertyPage::OnKillActive();
}

void CServerPage1::Load()
{
    m_name.SetWindowText(m_server.m_name);
    m_serverAe.SetWindowText(m_server.m_serverAeTitle);
    m_host.SetWindowText(m_server.m_host);
    ServerDefinitionDlgSetNumber(m_port, m_server.m_port);
    m_clientAe.SetWindowText(m_server.m_clientAeTitle);
    ServerDefinitionDlgSetNumber(m_clientPort, m_server.m_clientPort);
    SetCheck(m_storage, (m_server.m_serverType & CKoDicomServerEntry::DataStorage) != 0);
    SetCheck(m_retrieval, (m_server.m_serverType & CKoDicomServerEntry::DataRetrieval) != 0);
    SetCheck(m_worklist, (m_server.m_serverType & CKoDicomServerEntry::Worklist) != 0);
    m_institution.SetWindowText(m_server.m_institutionName);
    m_department.SetWindowText(m_server.m_departmentName);
    m_address.SetWindowText(m_server.m_institutionAddress);
    SetCheck(m_overwrite, m_server.m_overwriteInstitution != 0);
}

// Trimming turns a field of blanks into an empty string, which is what lets Validate catch it as
// missing.
void CServerPage1::Store()
{
    m_server.m_name = ServerDefinitionDlgTrimmed(m_name);
    m_server.m_serverAeTitle = ServerDefinitionDlgTrimmed(m_serverAe);
    m_server.m_host = ServerDefinitionDlgTrimmed(m_host);
    m_server.m_port = ServerDefinitionDlgUnsignedOf(m_port);
    m_server.m_clientAeTitle = ServerDefinitionDlgTrimmed(m_clientAe);
    m_server.m_clientPort = ServerDefinitionDlgUnsignedOf(m_clientPort);
    // Rebuilt from the three boxes: the printer bit goes.
    m_server.m_serverType = (Checked(m_storage) ? CKoDicomServerEntry::DataStorage : 0u) |
                            (Checked(m_retrieval) ? CKoDicomServerEntry::DataRetrieval : 0u) |
                            (Checked(m_worklist) ? CKoDicomServerEntry::Worklist : 0u);
    m_server.m_institutionName = ServerDefinitionDlgTrimmed(m_institution);
    m_server.m_departmentName = ServerDefinitionDlgTrimmed(m_department);
    m_server.m_institutionAddress = ServerDefinitionDlgTrimmed(m_address);
    m_server.m_overwriteInstitution = Checked(m_overwrite) ? 1 : 0;
}

// Encryption ------------------------------------------------------------

CServerPage2::CServerPage2(CKoDicomServerEntry& server) : CPropertyPage(IDD, "Encryption"), m_server(server) {}

void CServerPage2::CreateControls()
{
    CDialogLayout layout(this);
    m_labels[0].Create("Encryption:", kServerDefinitionDlgChild, kServerDefinitionDlgAny, this, kServerDefinitionDlgStaticId);
    m_labels[1].Create("Certificate File:", kServerDefinitionDlgChild, kServerDefinitionDlgAny, this, kServerDefinitionDlgStaticId);
    m_encryption.Create(kDropList, kServerDefinitionDlgAny, this, 1235);
    // The order has to match the numeric values of m_encryption, because Load uses the value as
    // the index and Store writes the index back as the value: 1 selects "General SSL" and is
    // stored as 1.
    for (const char* item : {"None", "General SSL", "TLS"})
        m_encryption.AddString(item);
    m_certificate.Create(kServerDefinitionDlgEdit, kServerDefinitionDlgAny, this, 1252);
    m_browse.Create("...", kPush, kServerDefinitionDlgAny, this, 1018);
    layout.Add(&m_labels[0], 0, 0);
    layout.Add(&m_encryption, 0, 1, 1, 2);
    layout.Add(&m_labels[1], 1, 0);
    layout.Add(&m_certificate, 1, 1);
    layout.Add(&m_browse, 1, 2);
    layout.SetColumnStretch(1, 1);
    layout.SetRowStretch(2, 1);
}

BOOL CServerPage2::OnSetActive()
{
    Load();
    return CPropertyPage::OnSetActive();
}

BOOL CServerPage2::OnKillActive()
{
    Store();
    return CPropertyPage::OnKillActive();
}

void CServerPage2::Load()
{
    // A value above 2 has no line in the list and leaves nothing selected; Store turns that into
    // 0, the same as "None".
    m_encryption.SetCurSel(m_server.m_encryption <= 2 ? static_cast<int>(m_server.m_encryption) : -1);
    m_certificate.SetWindowText(m_server.m_certificateFile);
}

void CServerPage2::Store()
{
    const int selected = m_encryption.GetCurSel();
    m_server.m_encryption = selected < 0 ? 0u : static_cast<uint32_t>(selected);
    m_server.m_certificateFile = ServerDefinitionDlgTrimmed(m_certificate);
}

// The chosen path goes into the edit field and reaches m_server when Store runs, on leaving the
// page or in Validate. Cancelling the file dialog leaves the field as it was.
BOOL CServerPage2::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 1018 && HIWORD(wParam) == BN_CLICKED) {
        CFileDialog dialog(TRUE, nullptr, ServerDefinitionDlgTrimmed(m_certificate),
                           OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                           OSPTranslate("Certificate Files (*.pfx)|*.pfx||"), this);
        if (dialog.DoModal() == IDOK)
            m_certificate.SetWindowText(dialog.GetPathName());
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// Image Routing -----------------------------------------------------------

CServerPage3::CServerPage3(CKoDicomServerEntry& server, const ServerRuleEditor& editRule)
    : CPropertyPage(IDD, "Image Routing"), m_server(server), m_editRule(editRule)
{
}

void CServerPage3::CreateControls()
{
    CDialogLayout layout(this);
    m_list.Create(kReport, kServerDefinitionDlgAny, this, kListId);
    m_list.InsertColumn(0, OSPTranslate("Tag"));
    m_list.InsertColumn(1, OSPTranslate("Tag Name"));
    m_list.InsertColumn(2, OSPTranslate("Value"));
    m_add.Create("Add", kPush, kServerDefinitionDlgAny, this, 1203);
    m_modify.Create("Modify", kPush, kServerDefinitionDlgAny, this, 1205);
    m_delete.Create("Delete", kPush, kServerDefinitionDlgAny, this, 1186);
    layout.Add(&m_list, 0, 0, 1, 3);
    layout.AddButtonRow(1, {&m_add, &m_modify, &m_delete});
    layout.SetRowStretch(0, 1);
    layout.SetColumnStretch(0, 1);
}

// This page has no store step: adding, modifying and deleting change m_server.m_routingRules at
// once. Switching to it just rebuilds the list, and the two buttons that need a selected row start
// disabled.
BOOL CServerPage3::OnSetActive()
{
    Refill();
    m_modify.EnableWindow(FALSE);
    m_delete.EnableWindow(FALSE);
    return CPropertyPage::OnSetActive();
}

void CServerPage3::Refill()
{
    m_list.DeleteAllItems();
    int row = 0;
    for (const _KoDICOMTagValuePair& rule : m_server.m_routingRules) {
        const int index = m_list.InsertItem(row, TagText(rule.tag));
        m_list.SetItemText(index, 1, LookupTagKeyword(rule.tag));
        m_list.SetItemText(index, 2, rule.value[0] ? CString(rule.value) : OSPTranslate("<None>"));
        // OnModify and OnDelete take the position in m_routingRules from here. The number can go
        // stale when rules are added or erased, so those methods call Refill afterwards.
        m_list.SetItemData(index, static_cast<DWORD_PTR>(row));
        ++row;
    }
    FitColumns(m_list);
    UpdateButtons();
}

void CServerPage3::UpdateButtons()
{
    const bool selected = m_list.GetNextItem(-1, LVNI_SELECTED) >= 0;
    m_modify.EnableWindow(selected);
    m_delete.EnableWindow(selected);
}

// Lets the user fill in a zeroed rule and appends it. As it stands last, it survives
// RemoveDuplicateRoutingRules and an equal older rule goes. Nothing changes when no editor is set
// or the editor returns false.
void CServerPage3::OnAdd()
{
    if (!m_editRule)
        return;
    _KoDICOMTagValuePair rule{};
    if (!m_editRule(this, rule, FALSE))
        return;
    // The value is a fixed-size buffer filled by the editor; a zero in the last byte guarantees an
    // end for the string comparison that follows.
    rule.value[sizeof(rule.value) - 1] = '\0';
    m_server.m_routingRules.push_back(rule);
    RemoveDuplicateRoutingRules(m_server.m_routingRules);
    Refill();
}

// Edits a copy, so leaving the editor without confirming keeps the stored rule as it was. If the
// edited rule now equals another one, the later of the two stays, which may be the other one and
// not the rule just edited.
void CServerPage3::OnModify()
{
    const int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (selected < 0 || !m_editRule)
        return;
    const size_t index = static_cast<size_t>(m_list.GetItemData(selected));
    if (index >= m_server.m_routingRules.size())
        return;
    _KoDICOMTagValuePair rule = m_server.m_routingRules[index];
    if (!m_editRule(this, rule, TRUE))
        return;
    rule.value[sizeof(rule.value) - 1] = '\0';
    m_server.m_routingRules[index] = rule;
    RemoveDuplicateRoutingRules(m_server.m_routingRules);
    Refill();
}

void CServerPage3::OnDelete()
{
    const int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (selected < 0)
        return;
    const size_t index = static_cast<size_t>(m_list.GetItemData(selected));
    if (index >= m_server.m_routingRules.size())
        return;
    if (!OSPMessageBoxYesNo(OSPTranslate("Delete Tag / Value Pair"),
                            OSPTranslate("Are you sure that you want to delete this entry %s?").GetString(),
                            FormatTagWithName(m_server.m_routingRules[index].tag).GetString()))
        return;
    m_server.m_routingRules.erase(m_server.m_routingRules.begin() + static_cast<std::ptrdiff_t>(index));
    Refill();
}

BOOL CServerPage3::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case 1203: OnAdd(); return TRUE;
        case 1205: OnModify(); return TRUE;
        case 1186: OnDelete(); return TRUE;
        default: break;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// A click on the list arrives as a notification and not as a command, so the buttons are refreshed
// here. A double-click also opens the editor; if no row is selected, OnModify returns at once.
BOOL CServerPage3::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kListId) {
        if (header->code == NM_CLICK) {
            UpdateButtons();
            return TRUE;
        }
        if (header->code == NM_DBLCLK) {
            UpdateButtons();
            OnModify();
            return TRUE;
        }
    }
    return CPropertyPage::OnNotify(wParam, lParam, result);
}

// Blocked and mandatory tags ------------------------------------------------

CServerTagsPage::CServerTagsPage(UINT templateId, const char* caption, std::vector<uint32_t>& tags,
                                 const char* prompt, const ServerTagSelector& selectTags)
    : CPropertyPage(templateId, caption), m_tags(tags), m_prompt(prompt), m_selectTags(selectTags)
{
}

// Serves both the Blocked Tags and the Mandatory Tags page; the dialog passes in the vector, the
// caption and the prompt that make the difference.
void CServerTagsPage::CreateControls()
{
    CDialogLayout layout(this);
    m_list.Create(kReport, kServerDefinitionDlgAny, this, kListId);
    m_list.InsertColumn(0, OSPTranslate("Tag Code"));
    m_list.InsertColumn(1, OSPTranslate("Name"));
    m_modifyList.Create("Modify List", kPush, kServerDefinitionDlgAny, this, 1203);
    layout.Add(&m_list, 0, 0);
    layout.AddButtonRow(1, {&m_modifyList});
    layout.SetRowStretch(0, 1);
    layout.SetColumnStretch(0, 1);
}

BOOL CServerTagsPage::OnSetActive()
{
    Refill();
    return CPropertyPage::OnSetActive();
}

void CServerTagsPage::Refill()
{
    m_list.DeleteAllItems();
    int row = 0;
    for (const uint32_t tag : m_tags) {
        const int index = m_list.InsertItem(row++, TagText(tag));
        m_list.SetItemText(index, 1, LookupTagKeyword(tag));
    }
    FitColumns(m_list);
}

// The selector works on a copy of the tags, so cancelling it leaves the list alone. Its result
// replaces the whole vector at once, so these pages need no store step when they are left.
void CServerTagsPage::OnModifyList()
{
    if (!m_selectTags)
        return;
    std::vector<uint32_t> tags = m_tags;
    if (!m_selectTags(this, OSPTranslate(m_prompt), tags))
        return;
    m_tags = tags;
    Refill();
}

BOOL CServerTagsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 1203 && HIWORD(wParam) == BN_CLICKED) {
        OnModifyList();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// Name Format -----------------------------------------------------------------

CServerPage5::CServerPage5(CKoDicomServerEntry& server) : CPropertyPage(IDD, "Name Format"), m_server(server) {}

void CServerPage5::CreateControls()
{
    CDialogLayout layout(this);
    m_label.Create("Name Format:", kServerDefinitionDlgChild, kServerDefinitionDlgAny, this, kServerDefinitionDlgStaticId);
    m_format.Create(kServerDefinitionDlgEdit, kServerDefinitionDlgAny, this, 1273);
    m_help.Create(OSPTranslate(kNameFormatHelp), kServerDefinitionDlgChild, kServerDefinitionDlgAny, this, 1008);
    layout.Add(&m_label, 0, 0);
    layout.Add(&m_format, 0, 1);
    layout.Add(&m_help, 1, 0, 1, 2);
    layout.SetColumnStretch(1, 1);
    layout.SetRowStretch(2, 1);
}

BOOL CServerPage5::OnSetActive()
{
    Load();
    return CPropertyPage::OnSetActive();
}

BOOL CServerPage5::OnKillActive()
{
    Store();
    return CPropertyPage::OnKillActive();
}

// An empty field is valid: CKoDicomServerEntry::ApplyNameFormat then does nothing, just as it does
// for '%l^%f'.
void CServerPage5::Load()
{
    m_format.SetWindowText(m_server.m_nameFormat);
}

void CServerPage5::Store()
{
    // As typed, not trimmed.
    CString text;
    m_format.GetWindowText(text);
    m_server.m_nameFormat = text;
}

// Data Representation -------------------------------------------------------

CServerPage6::CServerPage6(CKoDicomServerEntry& server)
    : CPropertyPage(IDD, "Data Representation"), m_server(server)
{
}

void CServerPage6::CreateControls()
{
    CDialogLayout layout(this);
    for (int i = 0; i < 8; ++i) {
        m_options[i].Create(kOptionBoxes[i].text, kServerDefinitionDlgCheck, kServerDefinitionDlgAny, this, kOptionBoxes[i].id);
        layout.Add(&m_options[i], i, 0, 1, 2);
    }
    m_label.Create("Maximum Package Length:", kServerDefinitionDlgChild, kServerDefinitionDlgAny, this, kServerDefinitionDlgStaticId);
    m_packageLength.Create(kDropList, kServerDefinitionDlgAny, this, 1321);
    for (const PackageLength& item : kPackageLengths)
        m_packageLength.AddString(item.text);
    layout.Add(&m_label, 8, 0);
    layout.Add(&m_packageLength, 8, 1);
    layout.SetColumnStretch(1, 1);
    layout.SetRowStretch(9, 1);
}

BOOL CServerPage6::OnSetActive()
{
    Load();
    return CPropertyPage::OnSetActive();
}

BOOL CServerPage6::OnKillActive()
{
    Store();
    return CPropertyPage::OnKillActive();
}

// Ticks the boxes whose bits are set and looks up the stored length in the table; 16384 is found
// at index 3 and selects "16K". The selection is cleared first, so a length that is not in the
// table shows as no selection, which Store then saves as 0.
void CServerPage6::Load()
{
    for (int i = 0; i < 8; ++i)
        SetCheck(m_options[i], (m_server.m_options & kOptionBoxes[i].bit) != 0);
    m_packageLength.SetCurSel(-1);
    for (int i = 0; i < 8; ++i)
        if (kPackageLengths[i].value == m_server.m_maximumPduLength)
            m_packageLength.SetCurSel(i);
}

// Changes the bits that have a box here and leaves the others alone. With m_options at 0x14 and
// all boxes unticked, 0x4 is cleared and 0x10, which has no box, survives.
void CServerPage6::Store()
{
    for (int i = 0; i < 8; ++i) {
        if (Checked(m_options[i]))
            m_server.m_options |= kOptionBoxes[i].bit;
        else
            m_server.m_options &= ~kOptionBoxes[i].bit;
    }
    const int selected = m_packageLength.GetCurSel();
    m_server.m_maximumPduLength = selected >= 0 && selected < 8 ? kPackageLengths[selected].value : 0u;
}

// The dialog --------------------------------------------------------------------

CServerDefinitionDlg::CServerDefinitionDlg(CWnd* parent)
    : COCTRLPDialog(IDD, parent),
      m_general(m_server),
      m_encryption(m_server),
      m_routing(m_server, m_editRule),
      m_blocked(1196, "Blocked Tags", m_server.m_tagsToRemove,
                "Please select the tags that should be REMOVED from images before they are submitted to the "
                "selected server.",
                m_selectTags),
      m_mandatory(1229, "Mandatory Tags", m_server.m_mandatoryTags,
                  "Please select the tags that require values before being submitted to the selected server.",
                  m_selectTags),
      m_nameFormat(m_server),
      m_representation(m_server)
{
    SetTemplateCaption("Server Definition");
    // The pages were given both callbacks by reference in the initializer list, before a function
    // was assigned to them. They test for an empty callback before calling it, so their buttons do
    // nothing when none is set.
    m_editRule = EditServerRoutingRule;
    m_selectTags = SelectServerTags;
}

void CServerDefinitionDlg::CreateControls()
{
    CDialogLayout layout(this);
    m_placeholder.Create("", WS_CHILD, CRect(0, 0, 540, 470), this, IDC_PAGES);
    layout.Add(&m_placeholder, 0, 0, 1, 2);
    m_ok.Create("OK", kPush | BS_DEFPUSHBUTTON, kServerDefinitionDlgAny, this, IDOK);
    m_verify.Create("Verify", kPush, kServerDefinitionDlgAny, this, IDC_VERIFY);
    m_cancel.Create("Cancel", kPush, kServerDefinitionDlgAny, this, IDCANCEL);
    layout.AddButtonRow(1, {&m_ok, &m_verify, &m_cancel});
    layout.SetRowStretch(0, 1);
    layout.SetColumnStretch(0, 1);
}

BOOL CServerDefinitionDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    // The order gives the page numbers that Validate passes to SetActivePage: 0 for General, 1 for
    // Encryption, 6 for Data Representation. Moving a page means changing those numbers.
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&m_general, &m_encryption, &m_routing,
                                                                     &m_blocked, &m_mandatory, &m_nameFormat,
                                                                     &m_representation})
        m_sheet.AddPage(page);
    if (!m_sheet.Create(&m_placeholder, WS_CHILD | WS_VISIBLE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_sheet.TranslateTabs();
    OSPTranslateWindow(this);
    using namespace qm::dicom_client;
    ShowButtonPicture(m_ok, kOkPicture);
    ShowButtonPicture(m_cancel, kCancelPicture);
    ShowButtonPicture(m_verify, kVerifyPicture);
    m_sheet.SetActivePage(0);
    // m_server has to be filled before the dialog is shown, as this copies it into the General
    // page. A change made to those fields from outside afterwards would be overwritten by the next
    // Store.
    m_general.Load();
    SetWindowPos(nullptr, 0, 0, 580, 580, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

// Brings m_server up to date with the controls. The page in front has not been left yet, so its
// latest input may exist only in its controls. A page without a window is skipped, since it has no
// controls to read and storing it could blank the entry. The routing and tag pages are absent
// because they change their lists directly.
void CServerDefinitionDlg::StorePages()
{
    if (m_general.GetSafeHwnd())
        m_general.Store();
    if (m_encryption.GetSafeHwnd())
        m_encryption.Store();
    if (m_nameFormat.GetSafeHwnd())
        m_nameFormat.Store();
    if (m_representation.GetSafeHwnd())
        m_representation.Store();
}

// Stores first and checks the entry afterwards, so m_server carries the new input even when the
// result is FALSE. The checks stop at the first failure and show the page concerned. Activating a
// page reloads it from m_server, which by then holds what the user typed, so the input is kept.
BOOL CServerDefinitionDlg::Validate()
{
    StorePages();
    struct Check {
        bool failed;
        const char* caption;
        const char* text;
        CWnd* focus;
    } const checks[] = {
        {m_server.m_name.IsEmpty(), "Server Name", "You must specify a name that will be used to refer to this server.",
         &m_general.m_name},
        {m_server.m_serverAeTitle.IsEmpty(), "Server AT Title", "You must specify the server's AE Title.",
         &m_general.m_serverAe},
        {m_server.m_host.IsEmpty(), "Server IP Address", "You must specify the server's IP address.",
         &m_general.m_host},
        {m_server.m_port == 0, "Server Port Number", "You must specify the server's port number.", &m_general.m_port},
    };
    for (const Check& check : checks) {
        if (!check.failed)
            continue;
        OSPMessageBoxWarning(OSPTranslate(check.caption), "%s", OSPTranslate(check.text).GetString());
        m_sheet.SetActivePage(0);
        if (check.focus->GetSafeHwnd())
            check.focus->SetFocus();
        return FALSE;
    }
    // The answer is not remembered: each OK or Verify that gets this far asks again while the
    // option is ticked. Declining leaves the box ticked and shows the page where it can be
    // cleared.
    if ((m_server.m_options & 0x4) != 0 &&
        !OSPMessageBoxYesNo(OSPTranslate("Remove Custom Tags"), "%s",
                            OSPTranslate("Warning!  Removing custom tags will lose the data that is associated with "
                                         "images submitted to this server.  Are you sure that you want to remove "
                                         "all custom data associated with images?")
                                .GetString())) {
        m_sheet.SetActivePage(6);
        return FALSE;
    }
    // An empty path is an error with TLS alone, while a path that is filled in must pass
    // IsExistingPfx under any encryption setting. "None" with an empty field is accepted, but
    // "None" with "/tmp/a.txt" is refused.
    const bool missing = m_server.m_encryption == CKoDicomServerEntry::Tls && m_server.m_certificateFile.IsEmpty();
    const bool wrong = !m_server.m_certificateFile.IsEmpty() && !IsExistingPfx(m_server.m_certificateFile);
    if (missing || wrong) {
        OSPMessageBoxWarning(OSPTranslate("TLS Certificate File"), "%s",
                             OSPTranslate("You must specify a PFX certificate file for TLS encrypted communications.")
                                 .GetString());
        m_sheet.SetActivePage(1);
        if (m_encryption.m_certificate.GetSafeHwnd())
            m_encryption.m_certificate.SetFocus();
        return FALSE;
    }
    return TRUE;
}

// The dialog stays open when a check fails. Pages store their input as they are left, so m_server
// may hold changes after Cancel too; a caller should take over the entry when the result is IDOK.
void CServerDefinitionDlg::OnOK()
{
    if (Validate())
        EndDialog(IDOK);
}

// Tests the connection with the values on screen, which Validate has just copied into m_server.
// The dialog is not closed, so the user can correct the values and try again.
void CServerDefinitionDlg::OnVerify()
{
    if (!Validate())
        return;
    DicomEchoServer(&m_server, m_log, GetSafeHwnd(), m_echoFlags);
}

BOOL CServerDefinitionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_VERIFY && HIWORD(wParam) == BN_CLICKED) {
        OnVerify();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}
