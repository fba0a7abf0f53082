#include "preferences/pages/pref_page_images_other_apps.h"

#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/common_control_messages.h"
#include "platform/ui/control_styles.h"
#include "shell/other_app_definition_dlg.h"
#include "shell/other_applications.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {
constexpr UINT kAddPicture = 1169;
constexpr UINT kImagesOtherAppsUpdatePicture = 1163;
constexpr UINT kDeletePicture = 13015;
constexpr COLORREF kImagesOtherAppsMagenta = 0xFF00FF;
}  // namespace

CPrefPageImagesOtherApps::CPrefPageImagesOtherApps() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImagesOtherApps";
}

CPrefPageImagesOtherApps::~CPrefPageImagesOtherApps() = default;

void CPrefPageImagesOtherApps::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 130);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // The list across the page 2 pixels from its sides and top; "Add" at the
    // bottom left, "Update" 5 pixels to its right, "Delete" at the bottom right.
    const CRect button = units(0, 0, 60, 22);
    CRect list = units(0, 0, 330, 100);
    list.DeflateRect(2, 2, 2, 0);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                  list, this, IDC_LIST);
    const int top = size.Height() - 2 - button.Height();
    m_add.Create("Add", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(CPoint(2, top), button.Size()), this, IDC_ADD);
    m_update.Create("Update", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                    CRect(CPoint(2 + button.Width() + 5, top), button.Size()), this, IDC_UPDATE);
    m_delete.Create("Delete", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                    CRect(CPoint(size.Width() - 2 - button.Width(), top), button.Size()), this, IDC_DELETE);
}

BOOL CPrefPageImagesOtherApps::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_working.Assign(theOtherApplications.GetList());
    StyleBitmapButton(&m_add, kAddPicture, kImagesOtherAppsMagenta);
    StyleBitmapButton(&m_update, kImagesOtherAppsUpdatePicture, kImagesOtherAppsMagenta);
    StyleBitmapButton(&m_delete, kDeletePicture, kImagesOtherAppsMagenta);
    int column = 0;
    for (const char* heading : {"Application", "Valid?", "Invocation", "Launch Type"})
        m_list.InsertColumn(column++, OSPTranslate(heading));
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    FillRows();
    return TRUE;
}

void CPrefPageImagesOtherApps::FillRows()
{
    m_list.DeleteAllItems();
    for (int i = 0; i < m_working.GetCount(); ++i) {
        const int row = m_list.InsertItem(i, m_working.GetName(i));
        m_list.SetItemData(row, static_cast<DWORD_PTR>(i));
        m_list.SetCheck(row, m_working.IsEnabled(i));
        m_list.SetItemText(row, 1, OSPTranslate(m_working.ExecutableExists(i) ? "Yes" : "No"));
        m_list.SetItemText(row, 2, m_working.GetLocationText(i));
        m_list.SetItemText(row, 3, m_working.GetWhenText(i));
    }
    for (int c = 0; c < 4; ++c)
        m_list.SetColumnWidth(c, LVSCW_AUTOSIZE_USEHEADER);
    UpdateButtons();
}

void CPrefPageImagesOtherApps::UpdateButtons()
{
    const BOOL selected = m_list.GetNextItem(-1, LVNI_SELECTED) >= 0;
    m_update.EnableWindow(selected);
    m_delete.EnableWindow(selected);
}

void CPrefPageImagesOtherApps::CopyCheckMarks()
{
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        m_working.SetEnabled(static_cast<int>(m_list.GetItemData(row)), m_list.GetCheck(row) == 1);
}

COSPOtherApplicationList* CPrefPageImagesOtherApps::GetWorkingList()
{
    if (GetSafeHwnd())
        CopyCheckMarks();
    return &m_working;
}

void CPrefPageImagesOtherApps::OnAdd()
{
    // The rows' unsaved check marks survive the rebuild.
    CopyCheckMarks();
    COtherAppDefinitionDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    m_working.AddOrReplace(dialog.m_definition);
    FillRows();
}

void CPrefPageImagesOtherApps::OnUpdate()
{
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    CopyCheckMarks();
    const int index = static_cast<int>(m_list.GetItemData(row));
    COtherAppDefinitionDlg dialog(this);
    dialog.m_definition = *m_working.GetAt(index);
    if (dialog.DoModal() != IDOK)
        return;
    *m_working.GetAt(index) = dialog.m_definition;
    FillRows();
}

void CPrefPageImagesOtherApps::OnDelete()
{
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    CopyCheckMarks();
    const int index = static_cast<int>(m_list.GetItemData(row));
    CString question;
    question.Format(OSPTranslate("Are you sure that you want to delete the '%s' application entry?"),
                    m_working.GetName(index).GetString());
    if (!OSPMessageBoxYesNo(OSPTranslate("Delete Application Entry"), "%s", question.GetString()))
        return;
    m_working.RemoveAt(index);
    FillRows();
}

BOOL CPrefPageImagesOtherApps::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ADD:
            OnAdd();
            return TRUE;
        case IDC_UPDATE:
            OnUpdate();
            return TRUE;
        case IDC_DELETE:
            OnDelete();
            return TRUE;
        default:
            break;
        }
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageImagesOtherApps::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_LIST) {
        if (header->code == NM_DBLCLK) {
            OnUpdate();
            return TRUE;
        }
        if (header->code == NM_CLICK || header->code == LVN_ITEMCHANGED)
            UpdateButtons();
    }
    return COCTRLPScrollableOptionsDialog::OnNotify(wParam, lParam, result);
}

BOOL CPrefPageImagesOtherApps::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    CopyCheckMarks();
    theOtherApplications.GetList().Assign(m_working);
    // Written at once: the definitions are their own file, not the
    // configuration's. A failed write would lose the edits at the next start.
    if (!theOtherApplications.Save()) {
        CString text;
        text.Format(OSPTranslate("The file '%s' could not be written.  %s"),
                    theOtherApplications.GetDefinitionsFilePath().GetString(), OSPLastError.GetString());
        OSPMessageBoxWarning(OSPTranslate("Unable To Save"), "%s", text.GetString());
    }
    return TRUE;
}

void CPrefPageImagesOtherApps::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Other Application Bridging Options"), "");
}
