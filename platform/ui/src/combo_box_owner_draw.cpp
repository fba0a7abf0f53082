// Owner-drawn combo boxes: items measured, painted, compared and deleted by
// the control's class through the owner-draw records.
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

#include "combo_owner_draw.h"
#include "control_support.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dc.h"

using namespace qm::platform::ui::detail;

namespace {

QComboBox* OwnerDrawCombo(const CWnd* w)
{
    return qobject_cast<QComboBox*>(w->GetWidget());
}

// Sends the record to the parent, whose default hands it back to the
// control; without a parent the control answers itself.
LRESULT SendToOwner(CComboBox* control, UINT message, void* record)
{
    const auto id = static_cast<WPARAM>(control->GetDlgCtrlID());
    if (CWnd* parent = control->GetParent(); parent && parent->GetSafeHwnd())
        return parent->SendMessage(message, id, reinterpret_cast<LPARAM>(record));
    LRESULT result = 0;
    control->OnChildNotify(message, id, reinterpret_cast<LPARAM>(record), &result);
    return result;
}

// Paints one item (or the selection field) into an image of the rectangle's
// size through WM_DRAWITEM, then puts the image in place.
void PaintThroughOwner(CComboBox* control, QPainter* painter, const QRect& rect, int index, UINT state)
{
    if (rect.isEmpty())
        return;
    QImage image(rect.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so whatever the handler leaves unpainted must be filled
    // first.
    image.fill(Qt::white);
    {
        // The inner block ends the device context's use of the image before the image is drawn.
        CDC dc;
        dc.AttachImage(&image);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.CtlID = static_cast<UINT>(control->GetDlgCtrlID());
        item.itemID = static_cast<UINT>(index);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = state;
        item.hwndItem = control->GetSafeHwnd();
        item.hDC = dc.GetSafeHdc();
        // The record uses the image's own coordinates: an item at (0, 40), 120 wide and 16 high,
        // is sent as 0, 0, 120, 16, and its picture lands at (0, 40).
        item.rcItem = RECT{0, 0, rect.width(), rect.height()};
        // Index -1 (nothing selected) goes out with data 0; GetItemData would return CB_ERR for
        // it.
        item.itemData = index >= 0 ? control->GetItemData(index) : 0;
        SendToOwner(control, WM_DRAWITEM, &item);
        dc.DetachImage();
    }
    painter->drawImage(rect.topLeft(), image);
}

// Links Qt's item view to the owner-draw messages: sizes come from the height that Measure or
// SetItemHeight stored, and pictures from the parent or the control. It holds a plain pointer to
// the control and does not own it.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(CComboBox* control, QObject* parent) : QStyledItemDelegate(parent), m_control(control) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Before a height is stored, the item gets one text line plus 2 pixels, the same default
        // that Measure offers.
        const QVariant height = index.data(kItemHeightRole);
        return QSize(option.rect.width(), height.isValid() ? height.toInt() : option.fontMetrics.height() + 2);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        UINT state = 0;
        if (option.state & QStyle::State_Selected)
            state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            state |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled))
            state |= ODS_DISABLED;
        PaintThroughOwner(m_control, painter, option.rect, index.row(), state);
    }

private:
    CComboBox* m_control;
};

}  // namespace

void qm::platform::ui::detail::InstallOwnerDrawDelegate(CComboBox* control, QComboBox* combo)
{
    // Parented to the combo box, so the delegate is deleted with it.
    combo->setItemDelegate(new OwnerDrawDelegate(control, combo));
}

// With these four defaults nothing is painted, the suggested height stands, items compare equal,
// so a sorted box keeps insertion order, and deletion does no extra work.
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

// The way back from the parent: the record that SendToOwner sent arrives here and goes to the
// matching item method.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case WM_MEASUREITEM:
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    case WM_COMPAREITEM: {
        // The order itself must be the result; TRUE would read as 1, meaning greater, on every
        // comparison.
        const int order = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        if (result)
            *result = order;
        return TRUE;
    }
    case WM_DELETEITEM:
        DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        break;
    default:
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    }
    if (result)
        *result = TRUE;
    return TRUE;
}

// Asks at insertion how tall the item is and stores the answer on it, where the delegate finds it.
// A combo box that is not owner-drawn gets no stored height.
void CComboBox::Measure(int index, LPCTSTR text)
{
    QComboBox* combo = OwnerDrawCombo(this);
    if (!combo || !IsOwnerDrawn())
        return;
    CRect client;
    GetClientRect(&client);
    MEASUREITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID());
    item.itemID = static_cast<UINT>(index);
    item.itemWidth = static_cast<UINT>(client.Width());
    // The record leaves with a default height, so a handler that sets nothing still yields a
    // usable one.
    item.itemHeight = static_cast<UINT>(combo->fontMetrics().height() + 2);
    // Without CBS_HASSTRINGS the pointer given to AddString or InsertString is itself the item's
    // value.
    item.itemData = (GetStyle() & CBS_HASSTRINGS) ? GetItemData(index) : reinterpret_cast<ULONG_PTR>(text);
    const ControlWatch watch(this);
    SendToOwner(this, WM_MEASUREITEM, &item);
    if (!watch.Gone() && index < combo->count())
        combo->setItemData(index, static_cast<int>(item.itemHeight), kItemHeightRole);
}

// Binary search over an already ordered list, one WM_COMPAREITEM per step. For three items and a
// newcomer equal to item 1: middle 1 gives 0, so low becomes 2; middle 2 gives a negative result,
// so high becomes 2; the new item goes in at 2.
int CComboBox::PlaceByCompare(LPCTSTR text)
{
    QComboBox* combo = OwnerDrawCombo(this);
    int low = 0, high = combo ? combo->count() : 0;
    // After every item that is not greater, so equal items keep their order.
    while (low < high) {
        const int middle = (low + high) / 2;
        COMPAREITEMSTRUCT compare{};
        compare.CtlType = ODT_COMBOBOX;
        compare.CtlID = static_cast<UINT>(GetDlgCtrlID());
        compare.hwndItem = GetSafeHwnd();
        compare.itemID1 = static_cast<UINT>(-1);
        compare.itemData1 = reinterpret_cast<ULONG_PTR>(text);
        compare.itemID2 = static_cast<UINT>(middle);
        compare.itemData2 = GetItemData(middle);
        if (static_cast<int>(SendToOwner(this, WM_COMPAREITEM, &compare)) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// Must run while the item still exists, since its data is read into the record; the program can
// then free what that data points to.
void CComboBox::AnnounceDelete(int index)
{
    if (!IsOwnerDrawn())
        return;
    DELETEITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID());
    item.itemID = static_cast<UINT>(index);
    item.hwndItem = GetSafeHwnd();
    item.itemData = GetItemData(index);
    SendToOwner(this, WM_DELETEITEM, &item);
}

int CComboBox::SetItemHeight(int index, UINT height)
{
    QComboBox* combo = OwnerDrawCombo(this);
    if (!combo || index < -1 || index >= combo->count() || height == 0 || height > 255)
        return CB_ERR;
    if (index == -1) {
        // The selection field takes that height and the frame around it.
        m_editHeight = static_cast<int>(height);
        // A height of 20 makes the widget 26 pixels high and replaces the maximum set at creation.
        combo->setFixedHeight(m_editHeight + 6);
    } else {
        combo->setItemData(index, static_cast<int>(height), kItemHeightRole);
    }
    return 0;
}

int CComboBox::GetItemHeight(int index) const
{
    QComboBox* combo = OwnerDrawCombo(this);
    if (!combo || index < -1 || index >= combo->count())
        return CB_ERR;
    if (index == -1)
        return m_editHeight > 0 ? m_editHeight : combo->fontMetrics().height() + 2;
    const QVariant height = combo->itemData(index, kItemHeightRole);
    return height.isValid() ? height.toInt() : combo->fontMetrics().height() + 2;
}

void CComboBox::OnPaint()
{
    QComboBox* combo = OwnerDrawCombo(this);
    // Qt allows painting on a widget only inside its paint event, so a request from elsewhere goes
    // to the base class, as does a combo box that is not owner-drawn.
    if (!combo || !IsOwnerDrawn() || !IsInPaint()) {
        CWnd::OnPaint();
        return;
    }
    QPainter painter(combo);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = true;
    option.subControls = QStyle::SC_All;
    // The style draws the frame and arrow first; the owner's picture then covers just the edit
    // field's rectangle.
    combo->style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, combo);
    if (combo->isEditable())
        return;  // the edit shows the text itself
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    UINT state = ODS_COMBOBOXEDIT;
    if (combo->hasFocus())
        state |= ODS_SELECTED | ODS_FOCUS;
    if (!combo->isEnabled())
        state |= ODS_DISABLED;
    PaintThroughOwner(this, &painter, field, combo->currentIndex(), state);
}

void CComboBox::OnDestroy()
{
    // Announces the items before the base class runs, while their data can still be read.
    if (QComboBox* combo = OwnerDrawCombo(this); combo && IsOwnerDrawn())
        for (int i = combo->count() - 1; i >= 0; --i)
            AnnounceDelete(i);
    CWnd::OnDestroy();
}

// Gives code that sends CB_ messages the same behaviour as the methods, including sorting,
// measuring and delete announcements. Messages not listed go to CWnd.
LRESULT CComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_ADDSTRING:
        return AddString(reinterpret_cast<LPCTSTR>(lParam));
    case CB_DELETESTRING:
        return DeleteString(static_cast<UINT>(wParam));
    case CB_GETCOUNT:
        return GetCount();
    case CB_GETCURSEL:
        return GetCurSel();
    case CB_SETCURSEL:
        return SetCurSel(static_cast<int>(wParam));
    case CB_RESETCONTENT:
        ResetContent();
        return 0;
    case CB_GETITEMDATA:
        return static_cast<LRESULT>(GetItemData(static_cast<int>(wParam)));
    case CB_SETITEMDATA:
        return SetItemData(static_cast<int>(wParam), static_cast<DWORD_PTR>(lParam));
    case CB_SETITEMHEIGHT:
        return SetItemHeight(static_cast<int>(wParam), static_cast<UINT>(lParam));
    case CB_GETITEMHEIGHT:
        return GetItemHeight(static_cast<int>(wParam));
    case CB_GETDROPPEDSTATE:
        return GetDroppedState();
    case CB_FINDSTRINGEXACT:
        // Through INT_PTR, a start of -1 stays -1 and the search begins at the first item.
        return FindStringExact(static_cast<int>(static_cast<INT_PTR>(wParam)), reinterpret_cast<LPCTSTR>(lParam));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
