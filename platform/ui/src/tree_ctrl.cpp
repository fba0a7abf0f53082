/*
 * Presents a QTreeWidget through the calls and notifications of a Win32 tree control. The widget
 * holds the state: texts, check marks, expansion and the caller's number for each item. A handle
 * is turned into an item pointer by Item and then checked by Owns before the item is read or
 * changed, so stale handles lead to a failure result. In the other direction, Qt signals connected
 * in Create become notifications to the parent window.
 */
#include "platform/ui/tree_ctrl.h"

#include <QTreeWidget>

#include <vector>

#include "control_support.h"

using namespace qm::platform::ui::detail;

namespace {

// The caller's number is kept under its own role, apart from the text and check state that Qt
// draws.
constexpr int kDataRole = Qt::UserRole + 1;

QTreeWidget* Tree(const CWnd* w)
{
    // Gives null when there is no widget or it is of another class, so callers test the result or
    // pass it to Owns, which refuses null.
    return qobject_cast<QTreeWidget*>(w->GetWidget());
}

// An item's handle is the item itself; TVI_ROOT and the other markers are
// never items.
QTreeWidgetItem* Item(HTREEITEM handle)
{
    if (!handle || handle == TVI_ROOT || handle == TVI_FIRST || handle == TVI_LAST || handle == TVI_SORT)
        return nullptr;
    return reinterpret_cast<QTreeWidgetItem*>(handle);
}

HTREEITEM Handle(QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(item);
}

// Items of this tree only: a handle from another tree or a deleted item's
// number is refused rather than followed.
bool Owns(QTreeWidget* tree, QTreeWidgetItem* wanted)
{
    if (!tree || !wanted)
        return false;
    // Only addresses are compared, so a dangling pointer is never followed. The invisible root
    // itself is not matched, and the cost of a call grows with the number of items.
    std::vector<QTreeWidgetItem*> pending{tree->invisibleRootItem()};
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        for (int i = 0; i < item->childCount(); ++i) {
            if (item->child(i) == wanted)
                return true;
            pending.push_back(item->child(i));
        }
    }
    return false;
}

TVITEM ItemRecord(QTreeWidgetItem* item)
{
    // A null item, as when nothing was selected before, gives a record with a null handle and zero
    // data.
    TVITEM record{};
    record.hItem = Handle(item);
    record.lParam = item ? static_cast<LPARAM>(item->data(0, kDataRole).toULongLong()) : 0;
    return record;
}

// The item `step` places after (or before) the handle's item among its
// siblings; null past either end or for an item of another tree.
HTREEITEM Sibling(QTreeWidget* tree, HTREEITEM handle, int step)
{
    QTreeWidgetItem* item = Item(handle);
    if (!Owns(tree, item))
        return nullptr;
    // Qt reports no parent for top-level items although they are children of the invisible root,
    // so the root is put in here. Stepping back from index 0 gives -1 and so null.
    QTreeWidgetItem* parent = item->parent() ? item->parent() : tree->invisibleRootItem();
    const int index = parent->indexOfChild(item) + step;
    return index >= 0 && index < parent->childCount() ? Handle(parent->child(index)) : nullptr;
}

}  // namespace

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated((style & TVS_LINESATROOT) != 0);
    if (!CreateOverWidget(tree, style, rect, parent, id, "SysTreeView32"))
        return FALSE;
    // Fires for SelectItem as well as for the user's choice, since both change the current item.
    // Qt drops the connection when the context object internals() is destroyed.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, internals(),
                     [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                         NMTREEVIEW nm{};
                         nm.itemOld = ItemRecord(before);
                         nm.itemNew = ItemRecord(now);
                         NotifyParent(this, &nm.hdr, TVN_SELCHANGED);
                     });
    auto click = [this](UINT code) {
        NMHDR nm{};
        NotifyParent(this, &nm, code);
    };
    QObject::connect(tree, &QTreeWidget::itemClicked, internals(), [click](QTreeWidgetItem*, int) { click(NM_CLICK); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, internals(),
                     [click](QTreeWidgetItem*, int) { click(NM_DBLCLK); });
    return TRUE;
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after)
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return nullptr;
    // Null and TVI_ROOT both mean the top level. Other markers become null in Item and are then
    // refused by Owns.
    QTreeWidgetItem* under = parent == TVI_ROOT || !parent ? tree->invisibleRootItem() : Item(parent);
    if (under != tree->invisibleRootItem() && !Owns(tree, under))
        return nullptr;
    auto* item = new QTreeWidgetItem(QStringList{ToQt(text)});
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
    // Qt draws a check box only for an item that has a check state, so the unchecked state is set
    // explicitly.
    if (GetStyle() & TVS_CHECKBOXES)
        item->setCheckState(0, Qt::Unchecked);
    // Appending is the default; it also applies when `after` is null or not a child of this
    // parent.
    int index = under->childCount();
    if (after == TVI_FIRST) {
        index = 0;
    } else if (after == TVI_SORT) {
        index = 0;
        // The scan stops at the first larger text, so it relies on siblings already in order.
        // Equal texts stay ahead: "Pear" put among "apple" and "pear" gets index 2.
        while (index < under->childCount() &&
               QString::compare(under->child(index)->text(0), item->text(0), Qt::CaseInsensitive) <= 0)
            ++index;
    } else if (after != TVI_LAST && Item(after)) {
        // The search compares pointers only, so a stale `after` is simply not found and gives -1.
        const int sibling = under->indexOfChild(Item(after));
        if (sibling >= 0)
            index = sibling + 1;
    }
    // The parent owns the item from here on and deletes it along with itself.
    under->insertChild(index, item);
    return Handle(item);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM handle)
{
    QTreeWidget* tree = Tree(this);
    if (handle == TVI_ROOT)
        return DeleteAllItems();
    QTreeWidgetItem* item = Item(handle);
    if (!Owns(tree, item))
        return FALSE;
    // The destructor takes the item out of the tree and deletes its descendants too, so their
    // handles also become invalid.
    delete item;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return FALSE;
    tree->clear();
    return TRUE;
}

UINT CTreeCtrl::GetCount() const
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return 0;
    UINT count = 0;
    std::vector<QTreeWidgetItem*> pending{tree->invisibleRootItem()};
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        // Each visited item adds its direct children, so all levels count but the invisible root
        // does not: two top-level items, one with three children, give 5.
        count += static_cast<UINT>(item->childCount());
        for (int i = 0; i < item->childCount(); ++i)
            pending.push_back(item->child(i));
    }
    return count;
}

CString CTreeCtrl::GetItemText(HTREEITEM handle) const
{
    QTreeWidgetItem* item = Item(handle);
    return Owns(Tree(this), item) ? FromQt(item->text(0)) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM handle, LPCTSTR text)
{
    QTreeWidgetItem* item = Item(handle);
    if (!Owns(Tree(this), item))
        return FALSE;
    item->setText(0, ToQt(text));
    return TRUE;
}

// Zero is returned for a refused handle as well as for an item whose number is zero.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM handle) const
{
    QTreeWidgetItem* item = Item(handle);
    return Owns(Tree(this), item) ? static_cast<DWORD_PTR>(item->data(0, kDataRole).toULongLong()) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM handle, DWORD_PTR data)
{
    QTreeWidgetItem* item = Item(handle);
    if (!Owns(Tree(this), item))
        return FALSE;
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    QTreeWidget* tree = Tree(this);
    return tree && tree->topLevelItemCount() ? Handle(tree->topLevelItem(0)) : nullptr;
}

// Null means either a top-level item or a refused handle.
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM handle) const
{
    QTreeWidgetItem* item = Item(handle);
    return Owns(Tree(this), item) ? Handle(item->parent()) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM handle) const
{
    QTreeWidget* tree = Tree(this);
    // Null counts as the root, so a walk that passes on a null result starts again at the top
    // instead of ending.
    if (handle == TVI_ROOT || !handle)
        return GetRootItem();
    QTreeWidgetItem* item = Item(handle);
    return Owns(tree, item) && item->childCount() ? Handle(item->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM handle) const
{
    return Sibling(Tree(this), handle, +1);
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM handle) const
{
    return Sibling(Tree(this), handle, -1);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM handle) const
{
    QTreeWidgetItem* item = Item(handle);
    return Owns(Tree(this), item) && item->childCount() > 0;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    QTreeWidget* tree = Tree(this);
    return tree ? Handle(tree->currentItem()) : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM handle)
{
    QTreeWidget* tree = Tree(this);
    if (!tree)
        return FALSE;
    // Null and the markers become a null item, which clears the selection; an item of another tree
    // leaves it as it was.
    QTreeWidgetItem* item = Item(handle);
    if (item && !Owns(tree, item))
        return FALSE;
    tree->setCurrentItem(item);
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM handle, UINT code)
{
    QTreeWidgetItem* item = Item(handle);
    if (!Owns(Tree(this), item))
        return FALSE;
    // Codes other than TVE_EXPAND and TVE_TOGGLE collapse the item, and a toggle on an expanded
    // item does too.
    const bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !item->isExpanded());
    item->setExpanded(expand);
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM handle, UINT mask) const
{
    QTreeWidgetItem* item = Item(handle);
    if (!Owns(Tree(this), item))
        return 0;
    UINT state = 0;
    if (Tree(this)->currentItem() == item)
        state |= TVIS_SELECTED;
    if (item->isExpanded())
        state |= TVIS_EXPANDED;
    // Only the selected and expanded bits are tracked, so other bits of the mask come back as
    // zero.
    return state & mask;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM handle)
{
    QTreeWidgetItem* item = Item(handle);
    if (!Owns(Tree(this), item))
        return FALSE;
    // Qt also expands collapsed parents on the way to the item.
    Tree(this)->scrollToItem(item);
    return TRUE;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM handle) const
{
    QTreeWidgetItem* item = Item(handle);
    // A partially checked item counts as unchecked.
    return Owns(Tree(this), item) && item->checkState(0) == Qt::Checked;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM handle, BOOL check)
{
    QTreeWidgetItem* item = Item(handle);
    if (!Owns(Tree(this), item))
        return FALSE;
    item->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}
