#include "databases/group_permissions_dlg.h"

#include <QFont>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <vector>

#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

struct PermissionRow {
    const char* text;
    uint32_t bit;
};

const PermissionRow kRows[] = {
    {"Data correction (must be enabled to allow any data corrections)", 0x1},
    {"Data correction (Patient)", 0x20000},
    {"Data correction (Taken Dates)", 0x2},
    {"Data correction (Image Info)", 0x40000},
    {"Data correction (Image Ops)", 0x80000},
    {"Image Type Changes (primary, ghosted, retake)", 0x2000},
    {"Report generator", 0x4},
    {"Image deletion", 0x8},
    {"Calibration management", 0x10},
    {"Saving modified image", 0x20},
    {"Modify doctors list", 0x40},
    {"Import images", 0x80},
    {"Allow manual data entry when requiring bridged patient information", 0x100},
    {"Export/Copy images", 0x200},
    {"Print images", 0x400},
    {"Start Application", 0x800},
    {"Access Application Preferences", 0x1000},
    {"Capture Images", 0x4000},
    {"View/Query Images", 0x8000},
};

}  // namespace

CGroupPermissionsDlg::CGroupPermissionsDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Group Permissions");
}

void CGroupPermissionsDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    CDialogLayout layout(this);
    m_labels[0].Create("Group DN:", child, r, this, 1529);
    m_dnEdit.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, r, this, IDC_GROUP_DN);
    m_labels[1].Create("Group Name:", child, r, this, 1531);
    m_nameEdit.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, r, this, IDC_GROUP_NAME);
    m_labels[2].Create("Permissions:", child, r, this, 1533);
    layout.Add(&m_labels[0], 0, 0);
    layout.Add(&m_dnEdit, 0, 1);
    layout.Add(&m_labels[1], 1, 0);
    layout.Add(&m_nameEdit, 1, 1);
    layout.Add(&m_labels[2], 2, 0, 1, 2);
    m_list.Create(child | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                  CRect(0, 0, 460, 300), this, IDC_PERMISSIONS);
    layout.Add(&m_list, 3, 0, 1, 2);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    layout.AddButtonRow(4, {&m_ok, &m_cancel});
    layout.SetColumnStretch(1, 1);
    layout.SetRowStretch(3, 1);
}

BOOL CGroupPermissionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accept the current settings.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Do not change anything.").GetString()));
    for (CStatic& label : m_labels) {
        QFont font = label.GetWidget()->font();
        font.setBold(true);
        label.GetWidget()->setFont(font);
    }
    m_dnEdit.SetCueText(OSPTranslate(
        "Enter the group's DN (e.g \xE2\x80\x98" "CN=SomeGroupName,CN=Users,DC=SomeDomain,DC=SomeDomainExt\xE2\x80\x99)"));
    m_nameEdit.SetCueText(OSPTranslate("Enter this group's descriptive name (may be left blank)"));
    m_dnEdit.SetWindowText(m_groupDn);
    m_nameEdit.SetWindowText(m_groupName);

    m_list.DeleteAllItems();
    if (OSPListGetColumnCount(&m_list) == 0)
        m_list.InsertColumn(0, OSPTranslate("Permissions"));
    OSPListSetCheckBoxes(&m_list);
    std::vector<std::pair<CString, uint32_t>> rows;
    for (const PermissionRow& row : kRows)
        rows.emplace_back(OSPTranslate(row.text), row.bit);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a.first.GetString(), b.first.GetString()) < 0;
    });
    for (const auto& [text, bit] : rows) {
        const int index = m_list.InsertItem(m_list.GetItemCount(), text);
        m_list.SetItemData(index, static_cast<DWORD_PTR>(bit));
        m_list.SetCheck(index, (m_permissions & bit) != 0);
    }
    OSPListAutoSizeColumns(&m_list, 40, 20);

    m_dnEdit.EnableWindow(!m_dnReadOnly);
    m_nameEdit.EnableWindow(!m_nameReadOnly);
    SetWindowPos(nullptr, 0, 0, 540, 480, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CGroupPermissionsDlg::OnOK()
{
    CString dn, name;
    m_dnEdit.GetWindowText(dn);
    m_nameEdit.GetWindowText(name);
    dn.Trim();
    name.Trim();
    if (dn.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Group DN Specified"), "%s",
                             OSPTranslate("You must provide a group DN before continuing").GetString());
        m_dnEdit.SetFocus();
        return;
    }
    m_groupDn = dn;
    m_groupName = name;
    // Only the low half has rows: bits above them are cleared, not kept.
    m_permissions = 0;
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (m_list.GetCheck(i))
            m_permissions |= static_cast<uint32_t>(m_list.GetItemData(i));
    EndDialog(IDOK);
}
