/*
 * Carries the calls of a Windows list box over to a QListWidget, which itself holds the texts, the
 * selection and the data value of each row. Create has to succeed first, as it makes the widget
 * and connects its mouse signals to the parent's notifications. The row calls then fetch the
 * widget anew through List and test it, and where needed the index, before they touch a row.
 * Selection calls also depend on the selection mode that Create took from the style bits.
 */
#include "platform/ui/list_box.h"

#include <QListWidget>

#include "control_support.h"

using namespace qm::platform::ui::detail;

namespace {

// A role above Qt::UserRole keeps the caller's value apart from the roles Qt uses itself, such as
// the text.
constexpr int kDataRole = Qt::UserRole + 1;

QListWidget* List(const CWnd* w)
{
    // The cast gives null when there is no widget or it is of another class, so callers have to
    // test the result.
    return qobject_cast<QListWidget*>(w->GetWidget());
}

QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

bool Valid(const QListWidget* list, int index)
{
    return list && index >= 0 && index < list->count();
}

}  // namespace

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* list = new QListWidget;
    // LBS_EXTENDEDSEL is tested first, so it wins when a style carries both multiple selection
    // bits.
    list->setSelectionMode((style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                       : QAbstractItemView::SingleSelection);
    if (!CreateOverWidget(list, style, rect, parent, id, "ListBox"))
        return FALSE;
    // Only the user's changes notify: clicks and keys, not calls.
    auto notify = [this](UINT code) {
        if (GetStyle() & LBS_NOTIFY)
            NotifyCommand(this, code);
    };
    // With internals() as the context object, Qt drops the connection when that object is
    // destroyed, so the captured this is not used after it.
    QObject::connect(list, &QListWidget::itemPressed, internals(), [notify](QListWidgetItem*) { notify(LBN_SELCHANGE); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, internals(),
                     [notify](QListWidgetItem*) { notify(LBN_DBLCLK); });
    return TRUE;
}

int CListBox::AddString(LPCTSTR text)
{
    QListWidget* list = List(this);
    if (!list)
        return LB_ERR;
    // Only AddString looks at LBS_SORT; InsertString puts the row where it is told, even in a
    // sorted list.
    const int index = (GetStyle() & LBS_SORT) ? SortedIndex(Items(list), ToQt(text)) : list->count();
    return InsertString(index, text);
}

int CListBox::InsertString(int index, LPCTSTR text)
{
    QListWidget* list = List(this);
    if (!list || index > list->count())
        return LB_ERR;
    // A negative index appends. With 3 rows, -1 becomes 3, an explicit 3 appends as well, and 4
    // has already been refused above.
    if (index < 0)
        index = list->count();
    auto* item = new QListWidgetItem(ToQt(text));
    item->setData(kDataRole, QVariant::fromValue<qulonglong>(0));
    list->insertItem(index, item);
    return index;
}

int CListBox::DeleteString(UINT index)
{
    QListWidget* list = List(this);
    if (!Valid(list, static_cast<int>(index)))
        return LB_ERR;
    // takeItem hands the item over to the caller, so it has to be deleted here; the rows after it
    // move up by one.
    delete list->takeItem(static_cast<int>(index));
    return list->count();
}

void CListBox::ResetContent()
{
    if (QListWidget* list = List(this))
        list->clear();
}

int CListBox::GetCount() const
{
    QListWidget* list = List(this);
    return list ? list->count() : LB_ERR;
}

int CListBox::GetCurSel() const
{
    QListWidget* list = List(this);
    if (!list)
        return LB_ERR;
    // Clearing the selection leaves Qt's current row in place, so a single selection list has to
    // ask for the selected items. In the other modes the current row is the answer, selected or
    // not.
    if (list->selectionMode() == QAbstractItemView::SingleSelection) {
        const auto selected = list->selectedItems();
        return selected.isEmpty() ? LB_ERR : list->row(selected.front());
    }
    return list->currentRow() >= 0 ? list->currentRow() : LB_ERR;
}

int CListBox::SetCurSel(int index)
{
    QListWidget* list = List(this);
    if (!list)
        return LB_ERR;
    // An index such as -1 is the way to clear the selection, and it returns LB_ERR although the
    // clearing was done.
    if (!Valid(list, index)) {
        list->clearSelection();
        return LB_ERR;
    }
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

int CListBox::GetText(int index, CString& text) const
{
    QListWidget* list = List(this);
    if (!Valid(list, index)) {
        text.Empty();
        return LB_ERR;
    }
    // The length returned is that of the converted CString, not of the QString, so it matches the
    // text the caller receives.
    text = FromQt(list->item(index)->text());
    return text.GetLength();
}

int CListBox::GetTextLen(int index) const
{
    CString text;
    return GetText(index, text);
}

DWORD_PTR CListBox::GetItemData(int index) const
{
    QListWidget* list = List(this);
    // The error is LB_ERR cast to an unsigned value, which a caller can't tell from the same value
    // stored as data.
    if (!Valid(list, index))
        return static_cast<DWORD_PTR>(LB_ERR);
    return static_cast<DWORD_PTR>(list->item(index)->data(kDataRole).toULongLong());
}

int CListBox::SetItemData(int index, DWORD_PTR data)
{
    QListWidget* list = List(this);
    if (!Valid(list, index))
        return LB_ERR;
    list->item(index)->setData(kDataRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

int CListBox::FindString(int after, LPCTSTR text) const
{
    QListWidget* list = List(this);
    return list ? FindText(Items(list), after, ToQt(text), false) : LB_ERR;
}

int CListBox::FindStringExact(int after, LPCTSTR text) const
{
    QListWidget* list = List(this);
    return list ? FindText(Items(list), after, ToQt(text), true) : LB_ERR;
}

int CListBox::SelectString(int after, LPCTSTR text)
{
    const int index = FindString(after, text);
    return index < 0 ? LB_ERR : SetCurSel(index);
}

int CListBox::GetTopIndex() const
{
    QListWidget* list = List(this);
    if (!list || list->count() == 0)
        return 0;
    // The row under a point just inside the viewport's corner is the top one; an invalid index
    // falls back to 0.
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

int CListBox::SetTopIndex(int index)
{
    QListWidget* list = List(this);
    if (!Valid(list, index))
        return LB_ERR;
    list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
    return 0;
}

int CListBox::GetSel(int index) const
{
    QListWidget* list = List(this);
    return Valid(list, index) ? (list->item(index)->isSelected() ? 1 : 0) : LB_ERR;
}

int CListBox::SetSel(int index, BOOL select)
{
    QListWidget* list = List(this);
    if (!list || list->selectionMode() == QAbstractItemView::SingleSelection)
        return LB_ERR;
    // Index -1 addresses every row and must be handled before Valid, which would refuse it.
    if (index == -1) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(select != FALSE);
        return 0;
    }
    if (!Valid(list, index))
        return LB_ERR;
    list->item(index)->setSelected(select != FALSE);
    return 0;
}

int CListBox::GetSelCount() const
{
    QListWidget* list = List(this);
    if (!list || list->selectionMode() == QAbstractItemView::SingleSelection)
        return LB_ERR;
    return static_cast<int>(list->selectedItems().size());
}

int CListBox::GetSelItems(int maxItems, int* items) const
{
    QListWidget* list = List(this);
    if (!list || list->selectionMode() == QAbstractItemView::SingleSelection)
        return LB_ERR;
    int n = 0;
    // Stops after maxItems entries, so the caller's array needs room for no more than that; the
    // rows come in ascending order.
    for (int i = 0; i < list->count() && n < maxItems; ++i)
        if (list->item(i)->isSelected())
            items[n++] = i;
    return n;
}

BOOL CListBox::CreateInPlaceOf(const CREATESTRUCT& cs)
{
    // CREATESTRUCT gives a size where CRect wants corners: x 10 and cx 100 give a right edge of
    // 110.
    const CRect rect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    CWnd* parent = CWnd::FromHandle(cs.hwndParent);
    // For a child window the menu field carries the control's id.
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu));
    return Create(static_cast<DWORD>(cs.style), rect, parent, id);
}
