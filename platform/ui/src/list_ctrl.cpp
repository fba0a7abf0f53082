/*
 * Runs a report-style list over a QTreeWidget whose top-level items are the rows, and tells the
 * parent what happens in it through Windows notifications. Texts sit in an item's columns, and
 * data values, image indexes and ticks in its roles, so they move and vanish with the row. Create
 * wires up the signals, the delegate that paints the pictures and the mouse filter. Direct calls
 * and the messages unpacked by WindowProc end in the same row and column methods. A notification's
 * handler may destroy the list, which is why selection changes run under a ControlWatch.
 */
#include "platform/ui/list_ctrl.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include "control_support.h"
#include "platform/ui/window_map.h"

using namespace qm::platform::ui::detail;

namespace {

// Kept on column 0 of the row, as are the tick and the state image. Moving texts between columns
// must leave these roles where they are, since they belong to the row.
constexpr int kListCtrlDataRole = Qt::UserRole + 1;
// The tick last notified, so that only a change of it is reported.
constexpr int kNotifiedCheckRole = Qt::UserRole + 2;

QTreeWidget* ListTree(const CWnd* w)
{
    // Null when the window has no widget or one of another class. Row builds on this, so a
    // non-null row also proves that the tree exists.
    return qobject_cast<QTreeWidget*>(w->GetWidget());
}

QTreeWidgetItem* Row(const CWnd* w, int index)
{
    QTreeWidget* tree = ListTree(w);
    return tree && index >= 0 && index < tree->topLevelItemCount() ? tree->topLevelItem(index) : nullptr;
}

// A cell's small image index (every column) and a row's state image index
// (column 0, 1-based, 0 for none; check boxes keep theirs in the tick).
constexpr int kImageRole = Qt::UserRole + 3;
// Like the other roles here, this needs a number of its own: two roles with the same value would
// overwrite each other on column 0.
constexpr int kStateImageRole = Qt::UserRole + 4;

// The rows' delegate: the image lists' pictures in front of the texts, and
// the editor of a label edited in place, whose changed text reaches the
// list's parent as a changed item, as Windows reports it.
class RowDelegate final : public QStyledItemDelegate {
public:
    using Pictures = std::function<QPixmap(const QModelIndex&)>;
    using Changed = std::function<void(int row)>;
    RowDelegate(QObject* owner, Pictures pictures) : QStyledItemDelegate(owner), m_pictures(std::move(pictures)) {}
    // Set only for lists with LVS_EDITLABELS; otherwise m_changed stays empty, and setModelData
    // has to test it before the call.
    void SetLabelChanged(Changed changed) { m_changed = std::move(changed); }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The old text must be read before the base class writes the editor's text into the model.
        // An edit committed without a change then compares equal and sends nothing. The callback
        // comes last, when the model already holds the new text, so a handler that asks for the
        // row's text gets the new one.
        const QString before = index.data(Qt::DisplayRole).toString();
        QStyledItemDelegate::setModelData(editor, model, index);
        if (m_changed && index.column() == 0 && index.data(Qt::DisplayRole).toString() != before)
            m_changed(index.row());
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills in the option first, so the picture set below replaces any icon it
        // found. With a null picture the option stays as it is and the text starts without an
        // indent.
        QStyledItemDelegate::initStyleOption(option, index);
        const QPixmap picture = m_pictures(index);
        if (picture.isNull())
            return;
        // The same picture selected or not: the style would tint a
        // generated selected one, which hides the picture's colours.
        QIcon icon;
        icon.addPixmap(picture, QIcon::Normal);
        icon.addPixmap(picture, QIcon::Selected);
        option->icon = icon;
        // The decoration takes the size of the whole joined picture. Qt uses it both for painting
        // and for the size hint, so tall pictures make tall rows.
        option->decorationSize = picture.size();
        option->features |= QStyleOptionViewItem::HasDecoration;
    }

private:
    Pictures m_pictures;
    Changed m_changed;
};

// The picture in front of a cell: the state image, then the small image;
// a cell of the first column keeps the small image's room even without a
// picture, so that the texts stay in line. Null when the cell shows none.
QPixmap CellPicture(IImageListSource* const lists[3], DWORD extendedStyle, const QModelIndex& index)
{
    // The array holds plain pointers to lists owned elsewhere, so each one is checked with IsAlive
    // before its size or pictures are asked for.
    IImageListSource* small = IImageListSource::IsAlive(lists[LVSIL_SMALL]) ? lists[LVSIL_SMALL] : nullptr;
    IImageListSource* state = IImageListSource::IsAlive(lists[LVSIL_STATE]) ? lists[LVSIL_STATE] : nullptr;
    const bool first = index.column() == 0;
    const QVariant imageValue = index.data(kImageRole);
    // A cell that was never given an image counts as picture 0 in the first column and as none
    // (-1) in the others. GetCellImage follows the same rule, so what is reported matches what is
    // drawn.
    const int image = imageValue.isValid() ? imageValue.toInt() : (first ? 0 : -1);
    const bool smallRoom = small && small->GetImageSize().cx > 0 && small->GetImageSize().cy > 0 &&
                           (first || ((extendedStyle & LVS_EX_SUBITEMIMAGES) && image >= 0));
    // With check boxes on, the state image is ignored, as the tick takes its place. A row without
    // the role reads as 0, which means no state image.
    const int stateIndex =
        first && state && !(extendedStyle & LVS_EX_CHECKBOXES) ? index.data(kStateImageRole).toInt() : 0;
    const bool stateRoom = stateIndex > 0 && state->GetImageSize().cx > 0 && state->GetImageSize().cy > 0;
    if (!smallRoom && !stateRoom)
        return {};
    const CSize stateSize = stateRoom ? state->GetImageSize() : CSize(0, 0);
    const CSize smallSize = smallRoom ? small->GetImageSize() : CSize(0, 0);
    // The canvas is as wide as both pictures together and as high as the taller one. A 16x16 state
    // image beside a 32x32 small image gives 48x32: the state picture is drawn at (0, 8) and the
    // small one at (16, 0).
    QImage canvas(stateSize.cx + smallSize.cx, std::max(stateSize.cy, smallSize.cy), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    QImage picture;
    // State indexes start at 1 and picture indexes at 0, so state 2 draws picture 1. If no picture
    // can be had, its room stays transparent.
    if (stateRoom && state->GetPicture(stateIndex - 1, &picture))
        painter.drawImage(0, (canvas.height() - picture.height()) / 2, picture);
    if (smallRoom && image >= 0 && small->GetPicture(image, &picture))
        painter.drawImage(stateSize.cx, (canvas.height() - picture.height()) / 2, picture);
    // The painter has to let go of the canvas before the image is converted.
    painter.end();
    return QPixmap::fromImage(canvas);
}

// Mouse releases on the rows' area, which Qt reports only over a row: on
// Windows a click below the last row is still a click (row -1). A press on
// a row followed by a move of the drag distance with the left button down
// begins a drag (LVN_BEGINDRAG, once per press).
class ReleaseFilter final : public QObject {
public:
    using Handler = std::function<void(Qt::MouseButton, QPoint)>;
    using DragHandler = std::function<void(QPoint pressedAt)>;
    ReleaseFilter(QObject* owner, Handler handler, DragHandler drag)
        : QObject(owner), m_handler(std::move(handler)), m_drag(std::move(drag))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Any press starts the tracking anew, but only one of the left button can lead to a
            // drag.
            m_pressed = mouse->button() == Qt::LeftButton;
            m_dragging = false;
            m_pressedAt = mouse->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both axes: with a drag distance of 10, going from (20,
            // 20) to (26, 24) gives 6 + 4 = 10 and starts the drag. m_dragging then blocks a
            // second start until the next press or release.
            if (m_pressed && !m_dragging && (mouse->buttons() & Qt::LeftButton) &&
                (mouse->position().toPoint() - m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
                m_dragging = true;
                // A copy on the stack keeps the function alive while it runs, even if the drag's
                // handler destroys this filter. For the same reason no member is touched after the
                // call. The position passed on is that of the press, so the row found is the one
                // first grabbed.
                const DragHandler drag = m_drag;
                drag(m_pressedAt);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The state is reset before the handler runs, because afterwards the members may be
            // gone.
            m_pressed = m_dragging = false;
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The handler may end the list (and this filter) with it.
            const Handler handler = m_handler;
            handler(mouse->button(), mouse->position().toPoint());
            // The release is passed on, so the tree still does its own handling of it, after the
            // parent has been told.
            return false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Handler m_handler;
    DragHandler m_drag;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressedAt;
};

}  // namespace

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* tree = new QTreeWidget;
    tree->setRootIsDecorated(false);
    // Qt then measures one row and uses its height for all of them, so a change of the image lists
    // needs the new layout that RelayoutRows asks for.
    tree->setUniformRowHeights(true);
    // A QTreeWidget starts out with one column. InsertColumn counts on starting from none, or the
    // first heading inserted would leave a stray column beside it.
    tree->setColumnCount(0);
    // Columns keep the widths they are given; only LVSCW_AUTOSIZE_USEHEADER
    // makes the last one fill the list, as on Windows.
    tree->header()->setStretchLastSection(false);
    tree->setHeaderHidden((style & LVS_NOCOLUMNHEADER) != 0);
    tree->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                   : QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (!CreateOverWidget(tree, style, rect, parent, id, "SysListView32"))
        return FALSE;
    // Program tests find a list's row by its texts: each row, its columns
    // joined by " | ", where it is drawn now (rows scrolled out of view too).
    using qm::platform::ui::WindowMapEntry;
    qm::platform::ui::RegisterWindowMapSource(this, "listrows", [this](std::vector<WindowMapEntry>& out) {
        // A list without columns still has the text of its rows in column 0, so at least one
        // column is read.
        const int columns = std::max(1, GetColumnCount());
        for (int row = 0; row < GetItemCount(); ++row) {
            CString text = GetItemText(row, 0);
            for (int column = 1; column < columns; ++column)
                text += " | " + GetItemText(row, column);
            CRect place;
            GetItemRect(row, &place);
            out.push_back({text, place, IsWindowEnabled() != FALSE, GetItemState(row, LVIS_SELECTED) != 0});
        }
    });
    // The tree owns its delegate; the window may go first.
    QPointer<QObject> window = internals();
    // The callback uses members through this, so it first asks the QPointer whether the window
    // still lives. A tree that outlives its window paints its rows without pictures.
    auto* delegate = new RowDelegate(tree, [this, window](const QModelIndex& index) -> QPixmap {
        return window ? CellPicture(m_imageLists, m_extendedStyle, index) : QPixmap();
    });
    tree->setItemDelegate(delegate);
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, internals(),
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                         // One notification per row; any of them may end the list.
                         const ControlWatch watch(this);
                         // Returns false once the list is gone; the caller then skips the second
                         // range, and nothing of this is used any more.
                         auto send = [this, &watch](const QItemSelection& range, UINT newState, UINT oldState) {
                             for (const QModelIndex& index : range.indexes()) {
                                 // Whole rows are selected, so a row turns up once for each
                                 // column; taking column 0 alone gives one notification per row.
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
                         // Deselected rows are reported first. Moving the selection from row 2 to
                         // row 5 sends row 2 with the old state LVIS_SELECTED, then row 5 with the
                         // new state LVIS_SELECTED.
                         if (send(deselected, 0, LVIS_SELECTED))
                             send(selected, LVIS_SELECTED, 0);
                     });
    // Expects a position in viewport coordinates, and an item that may be null, which is reported
    // as row -1. Under a heading 24 pixels high, in a list without a frame, (5, 10) in the
    // viewport becomes (5, 34) in the list's window.
    auto activate = [this, tree](QTreeWidgetItem* item, int column, UINT code, QPoint at) {
        NMITEMACTIVATE nm{};
        nm.iItem = item ? tree->indexOfTopLevelItem(item) : -1;
        nm.iSubItem = column;
        // Client coordinates of the list's own window, as Windows gives them.
        const QPoint client = tree->viewport()->mapTo(tree, at);
        nm.ptAction = POINT{client.x(), client.y()};
        NotifyParent(this, &nm.hdr, code);
    };
    QObject::connect(tree, &QTreeWidget::itemChanged, internals(), [this, tree](QTreeWidgetItem* item, int column) {
        // Texts, images and data written to a row raise this signal too. Only column 0 can carry a
        // tick, and the comparison with the last notified value below filters out the rest.
        if (column != 0 || !(item->flags() & Qt::ItemIsUserCheckable))
            return;
        const bool checked = item->checkState(0) == Qt::Checked;
        const QVariant notified = item->data(0, kNotifiedCheckRole);
        if (notified.isValid() && notified.toBool() == checked)
            return;
        // Writing the role raises itemChanged again from within this handler. The nested call
        // finds the stored value equal to the tick and returns, so the value must be stored before
        // the parent is notified.
        item->setData(0, kNotifiedCheckRole, checked);
        if (!notified.isValid() && !checked)
            return;  // a new row's first, unticked state is no change
        NMLISTVIEW nm{};
        nm.iItem = tree->indexOfTopLevelItem(item);
        nm.uChanged = LVIF_STATE;
        // The state image index sits in bits 12 to 15: 1 (0x1000) is an empty box and 2 (0x2000) a
        // ticked one. Ticking a row therefore goes from 0x1000 to 0x2000.
        nm.uNewState = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
        nm.uOldState = INDEXTOSTATEIMAGEMASK(checked ? 1 : 2);
        nm.lParam = static_cast<LPARAM>(GetItemData(nm.iItem));
        NotifyParent(this, &nm.hdr, LVN_ITEMCHANGED);
    });
    // Owned by the window, so that it goes with it (the widget may outlive it).
    tree->viewport()->installEventFilter(new ReleaseFilter(internals(), [this, tree, activate](Qt::MouseButton button, QPoint at) {
        if (button != Qt::LeftButton && button != Qt::RightButton)
            return;
        QTreeWidgetItem* item = tree->itemAt(at);
        // Below the last row the column is -1, which the call to activate turns into subitem 0.
        const int column = item ? tree->columnAt(at.x()) : -1;
        // A right click on an unselected row selects it before NM_RCLICK goes out, so the handler
        // finds the clicked row selected. On a row that is already selected nothing changes, which
        // keeps a selection of several rows whole.
        if (button == Qt::RightButton && item && !item->isSelected()) {
            // Selecting notifies the parent, whose handler may end the list.
            const ControlWatch watch(this);
            tree->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            if (watch.Gone())
                return;
        }
        activate(item, std::max(0, column), button == Qt::LeftButton ? NM_CLICK : NM_RCLICK, at);
    }, [this, tree](QPoint at) {
        QTreeWidgetItem* item = tree->itemAt(at);
        // A press on the empty area below the rows starts no drag.
        if (!item)
            return;
        NMLISTVIEW nm{};
        nm.iItem = tree->indexOfTopLevelItem(item);
        const QPoint client = tree->viewport()->mapTo(tree, at);
        nm.ptAction = POINT{client.x(), client.y()};
        nm.lParam = static_cast<LPARAM>(GetItemData(nm.iItem));
        NotifyParent(this, &nm.hdr, LVN_BEGINDRAG);
    }));
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, internals(), [activate, tree](QTreeWidgetItem* item, int column) {
        // The signal brings no position, so the cursor's present one is mapped into the viewport,
        // the coordinates that activate expects.
        activate(item, column, NM_DBLCLK, tree->viewport()->mapFromGlobal(QCursor::pos()));
    });
    // The user's drag of a heading edge stops at the column's minimum width.
    QObject::connect(tree->header(), &QHeaderView::sectionResized, internals(), [this, tree](int column, int, int width) {
        // resizeSection raises this signal once more, but with the minimum itself, which is not
        // below the limit, so the recursion ends there.
        if (column >= 0 && column < static_cast<int>(m_minWidths.size()) && width < m_minWidths[column])
            tree->header()->resizeSection(column, m_minWidths[column]);
    });
    QObject::connect(tree->header(), &QHeaderView::sectionClicked, internals(), [this](int column) {
        NMLISTVIEW nm{};
        nm.iItem = -1;
        nm.iSubItem = column;
        NotifyParent(this, &nm.hdr, LVN_COLUMNCLICK);
    });
    // The header emits sectionClicked only while its sections are clickable; without this line
    // LVN_COLUMNCLICK would not be sent.
    tree->header()->setSectionsClickable(true);
    if (style & LVS_EDITLABELS) {
        // The triggers alone are not enough: a row can be edited only if InsertItem gave it the
        // editable flag, which it does under the same style.
        tree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
        delegate->SetLabelChanged([this, window](int row) {
            if (!window)
                return;
            NMLISTVIEW nm{};
            nm.iItem = row;
            nm.uChanged = LVIF_TEXT;
            nm.lParam = static_cast<LPARAM>(GetItemData(row));
            NotifyParent(this, &nm.hdr, LVN_ITEMCHANGED);
        });
    }
    return TRUE;
}

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int)
{
    QTreeWidget* tree = ListTree(this);
    if (!tree || column < 0)
        return -1;
    const int count = tree->columnCount();
    // A position past the end appends: 10 in a list with 3 columns becomes 3. The clamped value is
    // returned, and callers have to go on with that one.
    column = std::min(column, count);
    QStringList labels;
    for (int i = 0; i < count; ++i)
        labels << tree->headerItem()->text(i);
    labels.insert(column, ToQt(heading));
    tree->setColumnCount(count + 1);
    // Existing rows move their texts right of the new column.
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = tree->topLevelItem(r);
        // Runs from right to left, so that each cell is read before it is overwritten. Inserting
        // at 1 among 3 columns copies 2 to 3 and 1 to 2, and then blanks 1. Only text and image
        // move; the data value, tick and state image stay on column 0.
        for (int c = count; c > column; --c) {
            item->setText(c, item->text(c - 1));
            item->setData(c, kImageRole, item->data(c - 1, kImageRole));
        }
        item->setText(column, QString());
        item->setData(column, kImageRole, QVariant());
    }
    tree->setHeaderLabels(labels);
    // m_minWidths is indexed by column, so the new column's 0 (no minimum) goes in at the same
    // place and the later minimums move along with their columns.
    m_minWidths.insert(m_minWidths.begin() + std::min<size_t>(column, m_minWidths.size()), 0);
    const Qt::Alignment align = format == LVCFMT_RIGHT    ? Qt::AlignRight
                                : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    tree->headerItem()->setTextAlignment(column, align | Qt::AlignVCenter);
    // A negative width leaves the one Qt has chosen; InsertColumnMessage passes -1 and sets the
    // width afterwards.
    if (width >= 0)
        tree->setColumnWidth(column, width);
    return column;
}

BOOL CListCtrl::DeleteColumn(int column)
{
    QTreeWidget* tree = ListTree(this);
    if (!tree || column < 0 || column >= tree->columnCount())
        return FALSE;
    const int count = tree->columnCount();
    QStringList labels;
    for (int i = 0; i < count; ++i)
        if (i != column)
            labels << tree->headerItem()->text(i);
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = tree->topLevelItem(r);
        // Runs from left to right, the opposite of InsertColumn, as each cell takes over its right
        // neighbour's contents. The last column then holds leftovers and is cut off below, so the
        // column count may shrink only after this loop.
        for (int c = column; c + 1 < count; ++c) {
            item->setText(c, item->text(c + 1));
            item->setData(c, kImageRole, item->data(c + 1, kImageRole));
        }
    }
    tree->setColumnCount(count - 1);
    tree->setHeaderLabels(labels);
    // Keeps the minimum widths in step with the columns, as InsertColumn does.
    if (column < static_cast<int>(m_minWidths.size()))
        m_minWidths.erase(m_minWidths.begin() + column);
    return TRUE;
}

int CListCtrl::GetColumnCount() const
{
    QTreeWidget* tree = ListTree(this);
    return tree ? tree->columnCount() : 0;
}

BOOL CListCtrl::GetColumn(int column, LVCOLUMN* item) const
{
    QTreeWidget* tree = ListTree(this);
    if (!tree || !item || column < 0 || column >= tree->columnCount())
        return FALSE;
    if ((item->mask & LVCF_TEXT) && !CopyToBuffer(tree->headerItem()->text(column), item->pszText, item->cchTextMax))
        return FALSE;
    return TRUE;
}

BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* item)
{
    QTreeWidget* tree = ListTree(this);
    if (!tree || !item || column < 0 || column >= tree->columnCount())
        return FALSE;
    if (item->mask & LVCF_TEXT)
        tree->headerItem()->setText(column, ToQt(item->pszText));
    return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    QTreeWidget* tree = ListTree(this);
    if (!tree || column < 0 || column >= tree->columnCount())
        return FALSE;
    // The two autosize values are negative themselves, so they must be recognized before other
    // negative widths are refused.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = AutoWidth(column, width == LVSCW_AUTOSIZE_USEHEADER);
    else if (width < 0)
        return FALSE;
    // The limit holds for calls as well as for the user's drag: a width of 50 with a minimum of 80
    // sets 80.
    if (column < static_cast<int>(m_minWidths.size()))
        width = std::max(width, m_minWidths[column]);
    tree->setColumnWidth(column, width);
    return TRUE;
}

int CListCtrl::AutoWidth(int column, bool withHeading) const
{
    // Does not test the tree or the column; SetColumnWidth has checked both before it calls this.
    QTreeWidget* tree = ListTree(this);
    // Every row counts, not only those Qt has laid out.
    const QFontMetrics metrics(tree->font());
    // Room around the text, added to each row. A widest text of 80 pixels in column 0, with small
    // images 16 pixels wide and no check boxes, gives 80 + 12 + 16 + 4 = 112.
    constexpr int kPadding = 12;
    int width = 0;
    for (int r = 0; r < tree->topLevelItemCount(); ++r)
        width = std::max(width, metrics.horizontalAdvance(tree->topLevelItem(r)->text(column)) + kPadding);
    if (column == 0 && (m_extendedStyle & LVS_EX_CHECKBOXES))
        width += tree->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
    // The row pictures stand in front of the texts.
    if (const IImageListSource* small = GetImageList(LVSIL_SMALL);
        small && (column == 0 || (m_extendedStyle & LVS_EX_SUBITEMIMAGES)))
        width += small->GetImageSize().cx + 4;
    if (!withHeading)
        return width;
    width = std::max(width, tree->header()->sectionSizeHint(column));
    // The last column takes up what is left of the list's width.
    if (column == tree->columnCount() - 1) {
        int others = 0;
        for (int c = 0; c < column; ++c)
            others += tree->columnWidth(c);
        // In a viewport 400 pixels wide whose other columns take up 300, the last column gets at
        // least 100. If the others already fill the view the difference is not positive, and the
        // width of contents and heading stands.
        width = std::max(width, tree->viewport()->width() - others);
    }
    return width;
}

int CListCtrl::GetColumnWidth(int column) const
{
    QTreeWidget* tree = ListTree(this);
    return tree && column >= 0 && column < tree->columnCount() ? tree->columnWidth(column) : 0;
}

int CListCtrl::InsertItem(int index, LPCTSTR text)
{
    QTreeWidget* tree = ListTree(this);
    if (!tree || index < 0)
        return -1;
    // An index past the end appends, so 10 in a list of 3 rows becomes 3. The return value is the
    // row's real index.
    index = std::min(index, tree->topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, ToQt(text));
    item->setData(0, kListCtrlDataRole, QVariant::fromValue<qulonglong>(0));
    // The tick and the flags are set before the item joins the tree, when changes to it raise no
    // itemChanged yet, so inserting a row does not report a change of its tick.
    if (m_extendedStyle & LVS_EX_CHECKBOXES)
        item->setCheckState(0, Qt::Unchecked);
    if (GetStyle() & LVS_EDITLABELS)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    tree->insertTopLevelItem(index, item);
    return index;
}

int CListCtrl::InsertItem(int index, LPCTSTR text, int image)
{
    const int at = InsertItem(index, text);
    if (at >= 0)
        SetCellImage(at, 0, image);
    return at;
}

int CListCtrl::InsertItem(const LVITEM* item)
{
    if (!item || item->iSubItem != 0)
        return -1;
    const int at = InsertItem(item->iItem, (item->mask & LVIF_TEXT) ? item->pszText : "");
    if (at < 0)
        return -1;
    // SetItem does the rest on a copy of the record. Its index is replaced by the one InsertItem
    // returned, which may have been clamped, and the text bit is cleared because the text is
    // already in place.
    LVITEM rest = *item;
    rest.iItem = at;
    rest.mask &= ~LVIF_TEXT;
    SetItem(&rest);
    return at;
}

BOOL CListCtrl::SetItem(const LVITEM* item)
{
    // The column limit is at least 1, so rows can be filled and read in a list that has no columns
    // yet.
    if (!item || !Row(this, item->iItem) || item->iSubItem < 0 || item->iSubItem >= std::max(1, GetColumnCount()))
        return FALSE;
    if ((item->mask & LVIF_TEXT) && !SetItemText(item->iItem, item->iSubItem, item->pszText))
        return FALSE;
    if (item->mask & LVIF_IMAGE)
        SetCellImage(item->iItem, item->iSubItem, item->iImage);
    // The row's own members belong to its first column, as on Windows.
    if ((item->mask & LVIF_PARAM) && item->iSubItem == 0)
        SetItemData(item->iItem, static_cast<DWORD_PTR>(item->lParam));
    // The state is set last, since it may notify the parent; a handler then finds text, image and
    // data already in place.
    if ((item->mask & LVIF_STATE) && item->iSubItem == 0)
        SetItemState(item->iItem, item->state, item->stateMask);
    return TRUE;
}

BOOL CListCtrl::SetItem(int index, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask,
                        LPARAM data)
{
    LVITEM item{};
    item.mask = mask;
    item.iItem = index;
    item.iSubItem = subItem;
    // The cast only satisfies the record's type, which GetItem shares; SetItem does no more than
    // read the text.
    item.pszText = const_cast<LPSTR>(text);
    item.iImage = image;
    item.state = state;
    item.stateMask = stateMask;
    item.lParam = data;
    return SetItem(&item);
}

BOOL CListCtrl::GetItem(LVITEM* item) const
{
    if (!item || !Row(this, item->iItem) || item->iSubItem < 0 || item->iSubItem >= std::max(1, GetColumnCount()))
        return FALSE;
    if (item->mask & LVIF_TEXT) {
        if (!item->pszText || item->cchTextMax < 1)
            return FALSE;
        CopyToBuffer(ToQt(GetItemText(item->iItem, item->iSubItem)), item->pszText, item->cchTextMax);
    }
    if (item->mask & LVIF_IMAGE)
        item->iImage = GetCellImage(item->iItem, item->iSubItem);
    if (item->mask & LVIF_PARAM)
        item->lParam = static_cast<LPARAM>(GetItemData(item->iItem));
    if (item->mask & LVIF_STATE)
        item->state = GetItemState(item->iItem, item->stateMask);
    return TRUE;
}

BOOL CListCtrl::SetCellImage(int index, int subItem, int image)
{
    QTreeWidgetItem* item = Row(this, index);
    if (!item || subItem < 0 || subItem >= std::max(1, GetColumnCount()))
        return FALSE;
    // Negative values are stored as -1 rather than left unset. In column 0 that makes a
    // difference: an unset role means picture 0, a stored -1 means none.
    item->setData(subItem, kImageRole, std::max(-1, image));
    return TRUE;
}

int CListCtrl::GetCellImage(int index, int subItem) const
{
    QTreeWidgetItem* item = Row(this, index);
    if (!item)
        return -1;
    const QVariant image = item->data(subItem, kImageRole);
    // A row shows the first picture until it is given another, as on Windows.
    return image.isValid() ? image.toInt() : (subItem == 0 ? 0 : -1);
}

IImageListSource* CListCtrl::SetImageList(IImageListSource* list, int kind)
{
    // The kind is used as an index into the array of three lists, so it has to be checked first.
    if (kind < LVSIL_NORMAL || kind > LVSIL_STATE)
        return nullptr;
    // Asking through GetImageList returns null instead of a pointer to a previous list that has
    // been destroyed. The new list is only pointed to, not owned.
    IImageListSource* previous = GetImageList(kind);
    m_imageLists[kind] = list;
    RelayoutRows();
    return previous;
}

IImageListSource* CListCtrl::GetImageList(int kind) const
{
    // A list destroyed while attached counts as none.
    return kind >= LVSIL_NORMAL && kind <= LVSIL_STATE && IImageListSource::IsAlive(m_imageLists[kind])
               ? m_imageLists[kind]
               : nullptr;
}

// Row heights follow the pictures' height.
void CListCtrl::RelayoutRows()
{
    if (QTreeWidget* tree = ListTree(this)) {
        // Has Qt measure the rows again; a repaint alone would draw the new pictures at the old
        // heights.
        tree->doItemsLayout();
        tree->viewport()->update();
    }
}

BOOL CListCtrl::DeleteItem(int index)
{
    QTreeWidgetItem* item = Row(this, index);
    if (!item)
        return FALSE;
    // Deleting a QTreeWidgetItem takes it out of its tree. The rows after it move up by one, so
    // indexes held by a caller are then out of date.
    delete item;
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    QTreeWidget* tree = ListTree(this);
    if (!tree)
        return FALSE;
    tree->clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    QTreeWidget* tree = ListTree(this);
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
    item->setData(0, kListCtrlDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int index) const
{
    QTreeWidgetItem* item = Row(this, index);
    return item ? static_cast<DWORD_PTR>(item->data(0, kListCtrlDataRole).toULongLong()) : 0;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    QTreeWidget* tree = ListTree(this);
    if (!tree)
        return FALSE;
    // Index -1 applies the state to every item, as Windows does.
    const int first = index < 0 ? 0 : index;
    // In a list of 5 rows, -1 covers rows 0 to 4. In an empty list last becomes -1, so the loop
    // doesn't run and the call still succeeds.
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
        // NoUpdate moves the focus without touching the selection, which has its own mask bit. The
        // focus can only be given: a mask without the state bit changes nothing here.
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        if (mask & LVIS_STATEIMAGEMASK) {
            // Shifting by 12 turns the state bits back into an index: 0x2000 gives 2, a ticked
            // box. With check boxes on, values other than 1 and 2 leave the tick as it was.
            const UINT stateImage = (state & LVIS_STATEIMAGEMASK) >> 12;
            if (m_extendedStyle & LVS_EX_CHECKBOXES) {
                // Ticking notifies the parent, whose handler may end the list.
                if (stateImage == 1 || stateImage == 2)
                    item->setCheckState(0, stateImage == 2 ? Qt::Checked : Qt::Unchecked);
                if (watch.Gone())
                    return TRUE;
            } else {
                item->setData(0, kStateImageRole, static_cast<int>(stateImage));
            }
        }
    }
    // Laid out once after the loop rather than for each row, as the first state image may change
    // the height of the rows and their indent.
    if ((mask & LVIS_STATEIMAGEMASK) && !(m_extendedStyle & LVS_EX_CHECKBOXES))
        RelayoutRows();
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
    if (ListTree(this)->currentItem() == item)
        state |= LVIS_FOCUSED;
    // The tick is given back as state image 2 or 1, the same values SetItemState takes. Without
    // check boxes the stored index is cut to the four bits it has in the state.
    if (m_extendedStyle & LVS_EX_CHECKBOXES)
        state |= INDEXTOSTATEIMAGEMASK(item->checkState(0) == Qt::Checked ? 2 : 1);
    else
        state |= INDEXTOSTATEIMAGEMASK(static_cast<UINT>(item->data(0, kStateImageRole).toInt()) & 0xF);
    return state & mask;
}

int CListCtrl::GetNextItem(int start, UINT flags) const
{
    const int count = GetItemCount();
    // The search starts after start, so -1 begins at row 0. When both flags are given a row has to
    // be selected and focused at once; with neither, the next row is returned.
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
    // The added one keeps row 0 apart from the null that means no selection.
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(first + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& position) const
{
    // With rows 0 and 3 selected, the walk starts at position 1. The first call returns 0 and
    // moves the position to 4, the second returns 3 and sets it to null. As a position is only an
    // index, rows inserted or deleted during the walk shift what it points to.
    const int current = static_cast<int>(reinterpret_cast<uintptr_t>(position)) - 1;
    const int next = GetNextItem(current, LVNI_SELECTED);
    position = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(next + 1));
    return current;
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect) const
{
    QTreeWidget* tree = ListTree(this);
    QTreeWidgetItem* item = Row(this, index);
    if (!item || !rect)
        return FALSE;
    const QRect row = tree->visualItemRect(item);
    const QPoint topLeft = tree->viewport()->mapTo(tree, row.topLeft());
    rect->left = topLeft.x();
    rect->top = topLeft.y();
    // The right and bottom edges lie just outside the row, as in a Windows RECT. A row at x 0 with
    // a width of 200 ends at 200, while QRect::right() would give 199.
    rect->right = topLeft.x() + row.width();
    rect->bottom = topLeft.y() + row.height();
    return TRUE;
}

BOOL CListCtrl::EnsureVisible(int index, BOOL)
{
    QTreeWidgetItem* item = Row(this, index);
    if (!item)
        return FALSE;
    ListTree(this)->scrollToItem(item);
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle)
{
    const DWORD old = m_extendedStyle;
    m_extendedStyle = exStyle;
    if (QTreeWidget* tree = ListTree(this)) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            if (exStyle & LVS_EX_CHECKBOXES) {
                // Boxes are added only when the style is newly switched on, so setting other bits
                // later keeps the rows' ticks.
                if (!(old & LVS_EX_CHECKBOXES))
                    item->setCheckState(0, Qt::Unchecked);
            } else {
                // An invalid value removes the box itself; Qt::Unchecked would leave an empty one
                // on show.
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
    // A tick set by a call goes through itemChanged just like a click, so a real change is
    // reported to the parent, while setting the same value again is not.
    item->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}

int CListCtrl::FindItemByData(DWORD_PTR data) const
{
    // Returns the first match. Rows that were given no data hold 0, so a search for 0 finds the
    // first of those.
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemData(i) == data)
            return i;
    return -1;
}

namespace {

QString FromUtf16(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// Copies into a caller's buffer of `size` UTF-16 units, terminated, never
// splitting a surrogate pair; the units copied.
int CopyToWide(const QString& text, char16_t* buffer, int size)
{
    if (!buffer || size < 1)
        return 0;
    int length = std::min<int>(static_cast<int>(text.size()), size - 1);
    // One unit is kept for the terminator, so a buffer of 4 takes ABC from ABCDE and 3 is
    // returned. If a cut falls inside a surrogate pair, its first half is dropped too: A and a
    // pair in a buffer of 3 leave only A.
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), length, buffer);
    buffer[length] = u'\0';
    return length;
}

}  // namespace

int CListCtrl::InsertColumnMessage(int column, const LVCOLUMNW* record)
{
    if (!record)
        return -1;
    // The two low bits of the format hold the alignment; the other flags would defeat the
    // comparisons in InsertColumn.
    const int format = (record->mask & LVCF_FMT) ? (record->fmt & 3) : LVCFMT_LEFT;
    const CString heading = FromQt((record->mask & LVCF_TEXT) ? FromUtf16(record->pszText) : QString());
    const int at = InsertColumn(column, heading, format, -1);
    if (at < 0)
        return -1;
    // The minimum must be stored before SetColumnWidth runs, as that applies it. With cx 50 and
    // cxMin 80 the column becomes 80 wide, and with cxMin alone the width starts from 0 and ends
    // at the minimum. InsertColumn has just made the entry at this index.
    if (record->mask & LVCF_MINWIDTH)
        m_minWidths[at] = std::max(0, record->cxMin);
    const int width = (record->mask & LVCF_WIDTH) ? std::max(0, record->cx) : 0;
    if ((record->mask & (LVCF_WIDTH | LVCF_MINWIDTH)) != 0)
        SetColumnWidth(at, width);
    return at;
}

BOOL CListCtrl::ReadItem(LVITEMW* item) const
{
    if (!item || !Row(this, item->iItem) || item->iSubItem < 0 || item->iSubItem >= std::max(1, GetColumnCount()))
        return FALSE;
    if (item->mask & LVIF_TEXT) {
        if (!item->pszText || item->cchTextMax < 1)
            return FALSE;
        // A text too long for the buffer is cut and the call still succeeds; the caller isn't told
        // of the loss.
        CopyToWide(ToQt(GetItemText(item->iItem, item->iSubItem)), item->pszText, item->cchTextMax);
    }
    if (item->mask & LVIF_IMAGE)
        item->iImage = GetCellImage(item->iItem, item->iSubItem);
    if (item->mask & LVIF_PARAM)
        item->lParam = static_cast<LPARAM>(GetItemData(item->iItem));
    if (item->mask & LVIF_STATE)
        item->state = GetItemState(item->iItem, item->stateMask);
    return TRUE;
}

BOOL CListCtrl::WriteItem(const LVITEMW* item)
{
    if (!item || !Row(this, item->iItem))
        return FALSE;
    // The parts are written in order and not undone: if the image is refused, the new text stays.
    // SetItemText and SetCellImage check the subitem's range themselves.
    if ((item->mask & LVIF_TEXT) && !SetItemText(item->iItem, item->iSubItem, FromQt(FromUtf16(item->pszText))))
        return FALSE;
    if ((item->mask & LVIF_IMAGE) && !SetCellImage(item->iItem, item->iSubItem, item->iImage))
        return FALSE;
    if ((item->mask & LVIF_PARAM) && item->iSubItem == 0)
        SetItemData(item->iItem, static_cast<DWORD_PTR>(item->lParam));
    if ((item->mask & LVIF_STATE) && item->iSubItem == 0)
        SetItemState(item->iItem, item->state, item->stateMask);
    return TRUE;
}

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Both casts are made for every message but mean something only in some of them, so item may
    // be dereferenced only in cases whose lParam is a record.
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    // The signed step keeps -1 intact, which GetNextItem reads as a start before the first row and
    // SetItemState as all rows.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case LVM_GETITEMCOUNT:
        return GetItemCount();
    case LVM_GETITEMW:
        return ReadItem(item);
    case LVM_SETITEMW:
        return WriteItem(item);
    case LVM_INSERTITEMW: {
        // A new row starts with its first column only.
        if (!item || item->iSubItem != 0)
            return -1;
        const int at = InsertItem(item->iItem, FromQt((item->mask & LVIF_TEXT) ? FromUtf16(item->pszText) : QString()));
        if (at < 0)
            return -1;
        if (item->mask & LVIF_IMAGE)
            SetCellImage(at, 0, item->iImage);
        if (item->mask & LVIF_PARAM)
            SetItemData(at, static_cast<DWORD_PTR>(item->lParam));
        // As in SetItem, the state comes last, because it may notify the parent.
        if (item->mask & LVIF_STATE)
            SetItemState(at, item->state, item->stateMask);
        return at;
    }
    case LVM_DELETEITEM:
        return DeleteItem(index);
    case LVM_DELETEALLITEMS:
        return DeleteAllItems();
    case LVM_GETNEXTITEM:
        return GetNextItem(index, static_cast<UINT>(lParam));
    case LVM_ENSUREVISIBLE:
        return EnsureVisible(index, lParam != 0);
    case LVM_INSERTCOLUMNW:
        return InsertColumnMessage(index, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
        return DeleteColumn(index);
    case LVM_GETCOLUMNWIDTH:
        return GetColumnWidth(index);
    case LVM_SETCOLUMNWIDTH:
        // The width is the signed low word, so 0xFFFF turns back into -1, LVSCW_AUTOSIZE; without
        // the cast to short it would be a width of 65535.
        return SetColumnWidth(index, static_cast<int>(static_cast<short>(LOWORD(lParam))));
    case LVM_SETITEMSTATE:
        return item ? SetItemState(index, item->state, item->stateMask) : FALSE;
    case LVM_GETITEMSTATE:
        return GetItemState(index, static_cast<UINT>(lParam));
    case LVM_GETITEMTEXTW:
        // For a missing row the caller's buffer is still given an empty, terminated text, so it
        // isn't left with old contents. Without a record there is nothing to write to, and the
        // result is 0.
        if (!item || !Row(this, index))
            return item ? CopyToWide(QString(), item->pszText, item->cchTextMax) : 0;
        return CopyToWide(ToQt(GetItemText(index, item->iSubItem)), item->pszText, item->cchTextMax);
    case LVM_SETITEMTEXTW:
        return item ? SetItemText(index, item->iSubItem, FromQt(FromUtf16(item->pszText))) : FALSE;
    case LVM_GETSELECTEDCOUNT:
        return GetSelectedCount();
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        // A mask of 0 means all bits, so the whole style is replaced. With only LVS_EX_CHECKBOXES
        // in the mask and 0 in lParam, the check boxes go and the other bits stay.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        return SetExtendedStyle((m_extendedStyle & ~mask) | (static_cast<DWORD>(lParam) & mask));
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return GetExtendedStyle();
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
