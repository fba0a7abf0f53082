#include "preferences/pages/pref_page_imaging_ext_ix_list.h"

#include <algorithm>

#include "capture/import_extension_icons.h"
#include "capture/ixdll_manager.h"
#include "capture/ixdll_object.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "utility/translator.h"
#include "utility/version_info.h"
#include "utility_ui/window_translation.h"

using qm::capture::CIXDLLObject;
using qm::capture::GetIXDLLManager;
using qm::capture::IXDLLObjectList;

namespace {
constexpr int kImagingExtIxListRightMargin = 5;
}  // namespace

CPrefPageImagingExt_IXList::CPrefPageImagingExt_IXList() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImagingExt_IXList";
}

CPrefPageImagingExt_IXList::~CPrefPageImagingExt_IXList() = default;

void CPrefPageImagingExt_IXList::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 124);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_note.Create("To access the options for a particular imaging extension, double-click or double-tap on the "
                  "appropriate option.",
                  WS_CHILD | WS_VISIBLE, units(7, 4, 316, 16), this, IDC_NOTE);
    m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, units(7, 22, 316, 98), this, IDC_EXTENSIONS);
}

BOOL CPrefPageImagingExt_IXList::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleNormalStatic(&m_note, FALSE, FALSE);
    m_tree.ResetColumns();
    m_tree.SetStyle(OCTRLP_TVVS_HEADER, 0, 0, 0);
    const char* columns[] = {"Imaging Extension", "Description", "Version", "Supported Modalities",
                             "Supported Image Class UIDs"};
    for (int c = 0; c < 5; ++c)
        m_tree.InsertHeaderColumn(c, OSPTranslate(columns[c]), 0);
    // New files of the program folder join the known ones.
    GetIXDLLManager().LoadExtensions();
    CStringArray paths;
    for (int i = 0; i < GetIXDLLManager().GetCount(); ++i)
        paths.Add(GetIXDLLManager().GetAt(i)->GetPath());
    qm::capture::BuildExtensionImageList(&m_icons, paths);
    m_tree.SetImageList(&m_icons);
    FillTree();
    return TRUE;
}

void CPrefPageImagingExt_IXList::FillTree()
{
    qm::capture::CIXDLLManager& manager = GetIXDLLManager();
    // The kinds in the order their first plug-in reports them; a kind met
    // again keeps its first reporter's name.
    m_types.clear();
    for (int i = 0; i < manager.GetCount(); ++i) {
        _IXDLLTypeDefinition definition{0, CString()};
        manager.GetAt(i)->GetTypeAndDescription(definition.type, definition.name);
        const bool known = std::any_of(m_types.begin(), m_types.end(),
                                       [&](const _IXDLLTypeDefinition& t) { return t.type == definition.type; });
        if (!known)
            m_types.push_back(definition);
    }
    m_tree.BeginUpdate();
    m_tree.DeleteAllItems();
    for (const _IXDLLTypeDefinition& definition : m_types) {
        HTREEITEM row = m_tree.InsertItem(definition.name, TVI_ROOT, TVI_LAST);
        m_tree.SetItemData(row, 0, 0);
        m_tree.SetItemImage(row, 0, 0, 0);
        m_tree.SetItemText(row, 1,
                           OSPTranslate("Double click on this item to see the imaging extensions that fall under this "
                                        "category"));
        FillCategory(row, definition.type);
    }
    m_tree.EndUpdate();
    m_types.clear();
}

void CPrefPageImagingExt_IXList::FillCategory(HTREEITEM category, int32_t type)
{
    qm::capture::CIXDLLManager& manager = GetIXDLLManager();
    IXDLLObjectList extensions;
    manager.GetExtensionsOfType(type, extensions);
    for (CIXDLLObject* extension : extensions) {
        const int position = manager.GetPosition(extension);
        // A switched-off plug-in is not loaded to be listed.
        const BOOL switchedOff = manager.GetOnOffList().IsDisabled(extension->GetFileTitle());
        HTREEITEM row = m_tree.InsertItem(switchedOff ? extension->GetFileTitle() : extension->GetDescriptiveName(),
                                          category, TVI_LAST);
        m_tree.SetItemData(row, static_cast<DWORD>(std::max(position, 0)), 0);
        if (position > 0)
            m_tree.SetItemImage(row, position, position, position);
        if (!switchedOff) {
            ShowLoadedColumns(row);
            continue;
        }
        m_tree.SetItemText(row, 1, OSPTranslate("<Disabled>"));
        const CString version = OSPGetFileVersionText(extension->GetPath());
        m_tree.SetItemText(row, 2, version.IsEmpty() ? OSPTranslate("<Unknown Version>") : version);
    }
}

void CPrefPageImagingExt_IXList::ShowLoadedColumns(HTREEITEM row)
{
    const auto position = static_cast<int>(m_tree.GetItemData(row) & 0xFFFFFFFFu);
    qm::capture::CIXDLLManager& manager = GetIXDLLManager();
    if (position <= 0 || position > manager.GetCount())
        return;
    CIXDLLObject* extension = manager.GetAt(position - 1);
    const CString description = extension->GetDescription();
    const CString texts[] = {description.IsEmpty() ? OSPTranslate("<Unknown>") : description,
                             extension->GetVersionText(), extension->GetSupportedModalities(),
                             extension->GetSupportedClassUIDs()};
    for (int column = 1; column <= 4; ++column) {
        // A cell the row already has is changed; setting it would add another.
        if (!m_tree.ChangeItemText(row, column, texts[column - 1]))
            m_tree.SetItemText(row, column, texts[column - 1]);
    }
}

void CPrefPageImagingExt_IXList::OnRowPressed()
{
    HTREEITEM row = m_tree.GetFirstSelectedItem();
    if (!row)
        return;
    const auto position = static_cast<int>(m_tree.GetItemData(row) & 0xFFFFFFFFu);
    qm::capture::CIXDLLManager& manager = GetIXDLLManager();
    if (position <= 0 || position > manager.GetCount())
        return;  // a category row
    manager.GetAt(position - 1)->DisplayOptions();
    ShowLoadedColumns(row);
}

LRESULT CPrefPageImagingExt_IXList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == OCTRLP_TVN_PRESSED && reinterpret_cast<HWND>(lParam) == m_tree.GetSafeHwnd()) {
        OnRowPressed();
        return 0;
    }
    if (message == OCTRLP_TVN_DBLCLK && reinterpret_cast<HWND>(lParam) == m_tree.GetSafeHwnd())
        return 0;
    return COCTRLPScrollableOptionsDialog::WindowProc(message, wParam, lParam);
}

void CPrefPageImagingExt_IXList::OnSize(UINT type, int cx, int cy)
{
    COCTRLPScrollableOptionsDialog::OnSize(type, cx, cy);
    CRect client;
    GetClientRect(&client);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_note, &m_tree}) {
        if (!control->GetSafeHwnd())
            continue;
        CRect rect;
        control->GetWindowRect(&rect);
        ScreenToClient(&rect);
        rect.right = std::max(rect.left, client.right - kImagingExtIxListRightMargin);
        control->MoveWindow(rect, FALSE);
    }
}

BOOL CPrefPageImagingExt_IXList::DestroyWindow()
{
    m_tree.SetImageList(nullptr);
    ReleaseImageList(&m_icons);
    return COCTRLPScrollableOptionsDialog::DestroyWindow();
}

void CPrefPageImagingExt_IXList::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Imaging Extensions"), "");
}
