#include "utility_ui/list_control.h"

#include <QFontMetrics>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

#include "platform/ui/list_ctrl.h"

namespace {

// The list control's view: rows of a tree widget with a header.
QTreeWidget* View(CListCtrl* list)
{
    return qobject_cast<QTreeWidget*>(list->GetWidget());
}

// The header text of a column; FALSE when there is no such column.
BOOL GetHeaderText(CListCtrl* list, int column, CString& text)
{
    QTreeWidget* view = View(list);
    if (view == nullptr || column < 0 || column >= list->GetColumnCount())
        return FALSE;
    // As read into a 256-byte buffer: at most 255 bytes.
    QByteArray bytes = view->headerItem()->text(column).toUtf8();
    text = CString(bytes.constData(), static_cast<int>(std::min<qsizetype>(bytes.size(), 255)));
    return TRUE;
}

// The width of a text in the list's font.
int StringWidth(CListCtrl* list, const CString& text)
{
    QTreeWidget* view = View(list);
    return view != nullptr ? QFontMetrics(view->font()).horizontalAdvance(QString::fromUtf8(text.GetString())) : 0;
}

// The width of the small picture the first row shows, 0 when it shows none.
int FirstIconWidth(CListCtrl* list)
{
    QTreeWidget* view = View(list);
    const IImageListSource* small = list->GetImageList(LVSIL_SMALL);
    if (view == nullptr || view->topLevelItemCount() == 0 || small == nullptr)
        return 0;
    return small->GetImageSize().cx;
}

bool Usable(CListCtrl* list)
{
    return list != nullptr && ::IsWindow(list->GetSafeHwnd());
}

// The first count characters of UTF-8 text.
CString FirstCharacters(const CString& text, int count)
{
    const char* bytes = text.GetString();
    int length = 0;
    for (int seen = 0; bytes[length] != '\0'; ++length) {
        const bool starts = (static_cast<unsigned char>(bytes[length]) & 0xC0) != 0x80;
        if (starts && seen++ == count)
            break;
    }
    return CString(bytes, length);
}

void SetSelected(CListCtrl* list, int index, bool selected)
{
    const UINT mask = LVIS_SELECTED | LVIS_FOCUSED;
    list->SetItemState(index, selected ? mask : 0, mask);
}

}  // namespace

void OSPListAutoSizeColumn(CListCtrl* list, int column, int minimumWidth, int column0Extra, int characterLimit,
                           int itemLimit)
{
    if (!Usable(list))
        return;
    CString header;
    if (!GetHeaderText(list, column, header))
        return;
    int width = StringWidth(list, header);
    int count = list->GetItemCount();
    if (itemLimit != 0 && itemLimit < count)
        count = itemLimit;
    for (int item = 0; item < count; ++item) {
        CString text = list->GetItemText(item, column);
        if (characterLimit != -1)
            text = FirstCharacters(text, characterLimit);
        int itemWidth = StringWidth(list, text);
        if (item == 0)
            itemWidth += FirstIconWidth(list);
        width = std::max(width, itemWidth);
    }
    width = std::max(width, minimumWidth);
    width += column == 0 ? column0Extra + 20 : 20;
    list->SetColumnWidth(column, static_cast<short>(width));
}

void OSPListAutoSizeColumns(CListCtrl* list, int minimumWidth, int column0Extra, int characterLimit, int itemLimit)
{
    const int columns = OSPListGetColumnCount(list);
    for (int column = 0; column < columns; ++column)
        OSPListAutoSizeColumn(list, column, minimumWidth, column0Extra, characterLimit, itemLimit);
}

int OSPListGetColumnCount(CListCtrl* list)
{
    return Usable(list) ? list->GetColumnCount() : 0;
}

int OSPListGetSelectedIndex(CListCtrl* list)
{
    return Usable(list) ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
}

DWORD_PTR OSPListGetSelectedData(CListCtrl* list, DWORD_PTR defaultData)
{
    const int index = OSPListGetSelectedIndex(list);
    return index >= 0 ? list->GetItemData(index) : defaultData;
}

int OSPListGetSelectedDataArray(CListCtrl* list, OSPItemDataArray& data)
{
    if (!Usable(list))
        return 0;
    const int count = list->GetItemCount();
    for (int item = 0; item < count; ++item) {
        if (list->GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED)
            data.Add(list->GetItemData(item));
    }
    return static_cast<int>(data.GetSize());
}

int OSPListGetSelectedCount(CListCtrl* list)
{
    if (!Usable(list))
        return 0;
    int selected = 0;
    const int count = list->GetItemCount();
    for (int item = 0; item < count; ++item) {
        if (list->GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED)
            ++selected;
    }
    return selected;
}

BOOL OSPListIsItemSelected(CListCtrl* list, int index)
{
    if (!Usable(list) || index < 0 || index >= list->GetItemCount())
        return FALSE;
    return (list->GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED) != 0 ? TRUE : FALSE;
}

void OSPListDeselectAll(CListCtrl* list)
{
    if (!Usable(list))
        return;
    const int count = list->GetItemCount();
    for (int item = 0; item < count; ++item)
        SetSelected(list, item, false);
}

void OSPListSelectItem(CListCtrl* list, int index)
{
    if (!Usable(list) || index < 0 || index >= list->GetItemCount())
        return;
    SetSelected(list, index, true);
    list->EnsureVisible(index, FALSE);
}

int OSPListFindByData(CListCtrl* list, DWORD_PTR data)
{
    if (!Usable(list))
        return -1;
    const int count = list->GetItemCount();
    for (int item = 0; item < count; ++item) {
        if (list->GetItemData(item) == data)
            return item;
    }
    return -1;
}

BOOL OSPListSelectByData(CListCtrl* list, DWORD_PTR data)
{
    if (!Usable(list))
        return FALSE;
    OSPListDeselectAll(list);
    const int index = OSPListFindByData(list, data);
    if (index < 0)
        return FALSE;
    OSPListSelectItem(list, index);
    return TRUE;
}

void OSPListSetFullRowSelect(CListCtrl* list)
{
    if (Usable(list))
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
}

void OSPListSetCheckBoxes(CListCtrl* list)
{
    if (Usable(list))
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_CHECKBOXES);
}

void OSPListCheckAll(CListCtrl* list)
{
    if (!Usable(list))
        return;
    const int count = list->GetItemCount();
    for (int item = 0; item < count; ++item)
        list->SetCheck(item, TRUE);
}

void OSPListUncheckAll(CListCtrl* list)
{
    if (!Usable(list))
        return;
    const int count = list->GetItemCount();
    for (int item = 0; item < count; ++item)
        list->SetCheck(item, FALSE);
}

void OSPListDeleteAll(CListCtrl* list)
{
    if (!Usable(list))
        return;
    list->DeleteAllItems();
    while (list->DeleteColumn(0)) {
    }
}
