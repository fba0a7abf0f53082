/*
 * Lists extensions with icon, description and version, and opens the options of the one that is
 * clicked. The page itself only sees opaque pointers: loading, naming, icons and the options
 * display go through methods such as GetExtension and DisplayOptions. The pointers are kept as
 * item data, so the extensions must stay alive while the rows show them. OnInitDialog loads the
 * extensions before it builds the icons and rows, and DestroyWindow takes the icons away again.
 */
#include "preferences/extension_list_page.h"

#include <algorithm>
#include <vector>

#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {
// The list's top and height are in dialog units, while the right margin is in pixels, as OnSize
// subtracts it from the client width.
constexpr int kListTop = 18;
constexpr int kListHeight = 80;
constexpr int kRightMargin = 5;
}  // namespace

CPreferenceExtensionListPage::CPreferenceExtensionListPage(UINT templateId, const char* className, const char* title,
                                                           UINT listId, const char* placeholder)
    : COCTRLPScrollableOptionsDialog(templateId, nullptr), m_title(title), m_listId(listId),
      m_placeholder(placeholder)
{
    templateName = className;
}

CPreferenceExtensionListPage::~CPreferenceExtensionListPage() = default;

CRect CPreferenceExtensionListPage::Units(int left, int top, int width, int height)
{
    return qm::controls::DialogUnits(*this, left, top, width, height);
}

// Lower edge of the list in dialog units, 18 + 80 = 98. CreateControls adds ExtraHeight and 4 more
// to get the page height.
int CPreferenceExtensionListPage::ListBottom() const { return kListTop + kListHeight; }

void CPreferenceExtensionListPage::CreateControls()
{
    const CRect size = Units(0, 0, 330, ListBottom() + ExtraHeight() + 4);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_note.Create("To access the options for a particular extension, click or tap on the appropriate option.",
                  WS_CHILD | WS_VISIBLE, Units(7, 4, 316, 10), this, IDC_NOTE);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                  Units(7, kListTop, 316, kListHeight), this, m_listId);
}

BOOL CPreferenceExtensionListPage::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleStaticFontSizeNoBackground(&m_note, RGB(0, 0, 0), FALSE);
    int column = 0;
    for (const char* heading : {"Extension", "Description", "Version"})
        m_list.InsertColumn(column++, OSPTranslate(heading));
    // The order matters: the extensions have to be loaded before icons are built for them, and the
    // image list must be attached before the rows refer to its images.
    LoadExtensions();
    BuildImageList(&m_icons);
    m_list.SetImageList(&m_icons, LVSIL_SMALL);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    FillExtensionList();
    return TRUE;
}

void CPreferenceExtensionListPage::FillExtensionList()
{
    m_list.DeleteAllItems();
    struct Row {
        CString name;
        void* extension;
        int image;
    };
    std::vector<Row> rows;
    // Image numbers are fixed before sorting, because they follow the load order. The extension at
    // index 2 uses image 3 wherever its row ends up; image 0 is not given to any extension.
    for (int i = 0; i < GetExtensionCount(); ++i)
        rows.push_back({GetName(GetExtension(i)), GetExtension(i), i + 1});
    // A stable sort keeps extensions of the same name in the order they were loaded.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name.Compare(b.name) < 0; });
    for (const Row& row : rows) {
        const int item = m_list.InsertItem(m_list.GetItemCount(), row.name, row.image);
        m_list.SetItemData(item, reinterpret_cast<DWORD_PTR>(row.extension));
        m_list.SetItemText(item, 1, GetDescription(row.extension));
        m_list.SetItemText(item, 2, GetVersionText(row.extension));
    }
    if (rows.empty()) {
        const int item = m_list.InsertItem(0, OSPTranslate(m_placeholder), -1);
        // Item data 0 marks the placeholder as no extension, which makes OnNotify ignore clicks on
        // it.
        m_list.SetItemData(item, 0);
    }
    OSPListAutoSizeColumns(&m_list, 50, 0);
}

BOOL CPreferenceExtensionListPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == m_listId && header->code == NM_CLICK) {
        // A click beside the rows leaves nothing selected, so the position is null and the row
        // becomes -1.
        POSITION position = m_list.GetFirstSelectedItemPosition();
        const int row = position ? m_list.GetNextSelectedItem(position) : -1;
        if (row >= 0)
            if (void* extension = reinterpret_cast<void*>(m_list.GetItemData(row)))
                DisplayOptions(extension);
        // A click in the list counts as handled even if it opened nothing.
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnNotify(wParam, lParam, result);
}

void CPreferenceExtensionListPage::OnSize(UINT type, int cx, int cy)
{
    COCTRLPScrollableOptionsDialog::OnSize(type, cx, cy);
    CRect client;
    GetClientRect(&client);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_note, &m_list}) {
        // A size message can arrive before the controls exist.
        if (!control->GetSafeHwnd())
            continue;
        CRect rect;
        control->GetWindowRect(&rect);
        ScreenToClient(&rect);
        // Only the right edge moves. On a very narrow page it stops at the left edge, so the width
        // never becomes negative.
        rect.right = std::max(rect.left, client.right - kRightMargin);
        control->MoveWindow(rect, FALSE);
    }
}

BOOL CPreferenceExtensionListPage::DestroyWindow()
{
    // The icons are detached before they are released. Otherwise the list would still refer to a
    // freed image list, and without LVS_SHAREIMAGELISTS it would destroy the attached one itself.
    m_list.SetImageList(nullptr, LVSIL_SMALL);
    ReleaseImageList(&m_icons);
    return COCTRLPScrollableOptionsDialog::DestroyWindow();
}

void CPreferenceExtensionListPage::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate(m_title), "");
}
