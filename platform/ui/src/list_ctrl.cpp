#include "platform/ui/list_ctrl.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

#include "control_support.h"

using namespace qm::platform::ui::detail;

namespace {

constexpr int kDataRole = Qt::UserRole + 1;

QTreeWidget* Tree(const CWnd* w)
{
    return qobject_cast<QTreeWidget*>(w->GetWidget());
}

QTreeWidgetItem* Row(const CWnd* w, int index)
{
    QTreeWidget* tree = Tree(w);
    return tree && index >= 0 && index < tree->topLevelItemCount() ? tree->topLevelItem(index) : nullptr;
}

}  // namespace

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* tree = new QTreeWidget;
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setColumnCount(0);
    tree->setHeaderHidden((style & LVS_NOCOLUMNHEADER) != 0);
    tree->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                   : QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (!CreateOverWidget(tree, style, rect, parent, id, "SysListView32"))
        return FALSE;
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, internals(),
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                         // One notification per row; any of them may end the list.
                         const ControlWatch watch(this);
                         auto send = [this, &watch](const QItemSelection& range, UINT newState, UINT oldState) {
                             for (const QModelIndex& index : range.indexes()) {
                                 if (index.column() != 0)
                                     continue;
                                 NMLISTVIEW nm{};
                                 nm.iItem = index.row();
                                 nm.uNewState = newState;
                                 nm.uOldState = oldState;
                                 nm.uChanged = LVIF_STATE;
                                 nm.lParam = static_cast<LPARAM>(GetItemData(index.row()));
                                 NotifyParent(this, &nm.hdr, LVN_ITEMCHANGED);
                                 if (watch.Gone())
                                     return false;
                             }
                             return true;
                         };
                         if (send(deselected, 0, LVIS_SELECTED))
                             send(selected, LVIS_SELECTED, 0);
                     });
    auto activate = [this, tree](QTreeWidgetItem* item, int column, UINT code) {
        NMITEMACTIVATE nm{};
        nm.iItem = item ? tree->indexOfTopLevelItem(item) : -1;
        nm.iSubItem = column;
        NotifyParent(this, &nm.hdr, code);
    };
    QObject::connect(tree, &QTreeWidget::itemClicked, internals(),
                     [activate](QTreeWidgetItem* item, int column) { activate(item, column, NM_CLICK); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, internals(),
                     [activate](QTreeWidgetItem* item, int column) { activate(item, column, NM_DBLCLK); });
    QObject::connect(tree->header(), &QHeaderView::sectionClicked, internals(), [this](int column) {
        NMLISTVIEW nm{};
        nm.iItem = -1;
        nm.iSubItem = column;
        NotifyParent(this, &nm.hdr, LVN_COLUMNCLICK);
    });
    tree->header()->setSectionsClickable(true);
    return TRUE;
}

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int)
{
    QTreeWidget* tree = Tree(this);
    if (!tree || column < 0)
        return -1;
    const int count = tree->columnCount();
    column = std::min(column, count);
    QStringList labels;
    for (int i = 0; i < count; ++i)
        labels << tree->headerItem()->text(i);
    labels.insert(column, ToQt(heading));
    tree->setColumnCount(count + 1);
    // Existing rows move their texts right of the new column.
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = tree->topLevelItem(r);
        for (int c = count; c > column; --c)
            item->setText(c, item->text(c - 1));
        item->setText(column, QString());
    }
    tree->setHeaderLabels(labels);
    const Qt::Alignment align = format == LVCFMT_RIGHT    ? Qt::AlignRight
                                : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    tree->headerItem()->setTextAlignment(column, align | Qt::AlignVCenter);
    if (width >= 0)
        tree->setColumnWidth(column, width);
    return column;
}

BOOL CListCtrl::DeleteColumn(int column)
{
    QTreeWidget* tree = Tree(this);
    if (!tree || column < 0 || column >= tree->columnCount())
        return FALSE;
    const int count = tree->columnCount();
    QStringList labels;
    for (int i = 0; i < count; ++i)
        if (i != column)
            labels << tree->headerItem()->text(i);
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = tree->topLevelItem(r);
        for (int c = column; c + 1 < count; ++c)
            item->setText(c, item->text(c + 1));
    }
    tree->setColumnCount(count - 1);
    tree->setHeaderLabels(labels);
    return TRUE;
}

int CListCtrl::GetColumnCount() const
{
    QTreeWidget* tree = Tree(this);
    return tree ? tree->columnCount() : 0;
}

BOOL CListCtrl::GetColumn(int column, LVCOLUMN* item) const
{
    QTreeWidget* tree = Tree(this);
    if (!tree || !item || column < 0 || column >= tree->columnCount())
        return FALSE;
    if ((item->mask & LVCF_TEXT) && !CopyToBuffer(tree->headerItem()->text(column), item->pszText, item->cchTextMax))
        return FALSE;
    return TRUE;
}

BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* item)
{
    QTreeWidget* tree = Tree(this);
    if (!tree || !item || column < 0 || column >= tree->columnCount())
        return FALSE;
    if (item->mask & LVCF_TEXT)
        tree->headerItem()->setText(column, ToQt(item->pszText));
    return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    QTreeWidget* tree = Tree(this);
    if (!tree || column < 0 || column >= tree->columnCount())
        return FALSE;
    if (width < 0)
        tree->resizeColumnToContents(column);  // LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER
    else
        tree->setColumnWidth(column, width);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const
{
    QTreeWidget* tree = Tree(this);
    return tree && column >= 0 && column < tree->columnCount() ? tree->columnWidth(column) : 0;
}

int CListCtrl::InsertItem(int index, LPCTSTR text)
{
    QTreeWidget* tree = Tree(this);
    if (!tree || index < 0)
        return -1;
    index = std::min(index, tree->topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, ToQt(text));
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
    if (m_extendedStyle & LVS_EX_CHECKBOXES)
        item->setCheckState(0, Qt::Unchecked);
    tree->insertTopLevelItem(index, item);
    return index;
}

BOOL CListCtrl::DeleteItem(int index)
{
    QTreeWidgetItem* item = Row(this, index);
    if (!item)
        return FALSE;
    delete item;
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return FALSE;
    tree->clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    QTreeWidget* tree = Tree(this);
    return tree ? tree->topLevelItemCount() : 0;
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCTSTR text)
{
    QTreeWidgetItem* item = Row(this, index);
    if (!item || subItem < 0 || subItem >= std::max(1, GetColumnCount()))
        return FALSE;
    item->setText(subItem, ToQt(text));
    return TRUE;
}

CString CListCtrl::GetItemText(int index, int subItem) const
{
    QTreeWidgetItem* item = Row(this, index);
    return item ? FromQt(item->text(subItem)) : CString();
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    QTreeWidgetItem* item = Row(this, index);
    if (!item)
        return FALSE;
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int index) const
{
    QTreeWidgetItem* item = Row(this, index);
    return item ? static_cast<DWORD_PTR>(item->data(0, kDataRole).toULongLong()) : 0;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return FALSE;
    // Index -1 applies the state to every item, as Windows does.
    const int first = index < 0 ? 0 : index;
    const int last = index < 0 ? tree->topLevelItemCount() - 1 : index;
    if (index >= tree->topLevelItemCount())
        return FALSE;
    // Selecting notifies the parent, whose handler may end the list.
    const ControlWatch watch(this);
    for (int i = first; i <= last; ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        if (mask & LVIS_SELECTED) {
            item->setSelected((state & LVIS_SELECTED) != 0);
            if (watch.Gone())
                return TRUE;
        }
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    return TRUE;
}

UINT CListCtrl::GetItemState(int index, UINT mask) const
{
    QTreeWidgetItem* item = Row(this, index);
    if (!item)
        return 0;
    UINT state = 0;
    if (item->isSelected())
        state |= LVIS_SELECTED;
    if (Tree(this)->currentItem() == item)
        state |= LVIS_FOCUSED;
    return state & mask;
}

int CListCtrl::GetNextItem(int start, UINT flags) const
{
    const int count = GetItemCount();
    for (int i = start + 1; i < count; ++i) {
        const UINT state = GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED);
        if (((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) || ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)))
            continue;
        return i;
    }
    return -1;
}

UINT CListCtrl::GetSelectedCount() const
{
    UINT n = 0;
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemState(i, LVIS_SELECTED))
            ++n;
    return n;
}

// A position is the selected item's index plus one, null past the last.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int first = GetNextItem(-1, LVNI_SELECTED);
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(first + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& position) const
{
    const int current = static_cast<int>(reinterpret_cast<uintptr_t>(position)) - 1;
    const int next = GetNextItem(current, LVNI_SELECTED);
    position = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(next + 1));
    return current;
}

BOOL CListCtrl::EnsureVisible(int index, BOOL)
{
    QTreeWidgetItem* item = Row(this, index);
    if (!item)
        return FALSE;
    Tree(this)->scrollToItem(item);
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle)
{
    const DWORD old = m_extendedStyle;
    m_extendedStyle = exStyle;
    if (QTreeWidget* tree = Tree(this)) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            if (exStyle & LVS_EX_CHECKBOXES) {
                if (!(old & LVS_EX_CHECKBOXES))
                    item->setCheckState(0, Qt::Unchecked);
            } else {
                item->setData(0, Qt::CheckStateRole, QVariant());
            }
        }
    }
    return old;
}

BOOL CListCtrl::GetCheck(int index) const
{
    QTreeWidgetItem* item = Row(this, index);
    return item && item->checkState(0) == Qt::Checked;
}

BOOL CListCtrl::SetCheck(int index, BOOL check)
{
    QTreeWidgetItem* item = Row(this, index);
    if (!item)
        return FALSE;
    item->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}

int CListCtrl::FindItemByData(DWORD_PTR data) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemData(i) == data)
            return i;
    return -1;
}
