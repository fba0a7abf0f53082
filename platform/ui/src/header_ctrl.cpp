/*
 * Runs a Win32 header control on top of a QHeaderView. HDM_ messages reach WindowProc, which hands
 * them to the view's index-based methods; presses on check boxes and divider drags travel the
 * other way, as HDN_ notifications to the parent. Text, format and data sit in a vector that must
 * stay in step with the model's columns, while widths are held by the view's sections alone.
 * Resizes made by the code run under a flag, so they are not reported as a user's drag.
 */
#include "platform/ui/header_ctrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <vector>

#include "control_support.h"

namespace {

using qm::platform::ui::detail::NotifyParent;

// The caption row. Items are kept here (text, format, data); the view's
// model has one column per item and no rows. Widths are the sections' sizes.
class HeaderView final : public QHeaderView {
public:
    struct Item {
        QString text;
        int format = 0;
        LPARAM data = 0;
    };

    explicit HeaderView(CHeaderCtrl* owner) : QHeaderView(Qt::Horizontal), m_owner(owner)
    {
        m_model = new QStandardItemModel(0, 0, this);
        setModel(m_model);
        setSectionsClickable(true);
        setStretchLastSection(false);
        // Zero has to be allowed: Insert gives a column no width when its record names none.
        setMinimumSectionSize(0);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setSectionResizeMode(QHeaderView::Interactive);
        connect(this, &QHeaderView::sectionResized, this, [this](int index, int old, int now) { Resized(index, old, now); });
    }

    int Count() const { return static_cast<int>(m_items.size()); }

    // An index out of range is clamped rather than refused, and the place really used is returned:
    // with 3 items, 10 becomes 3 (append) and -5 becomes 0.
    int Insert(int index, const HDITEMW& record)
    {
        index = std::clamp(index, 0, Count());
        Item item;
        Apply(item, record);
        m_items.insert(m_items.begin() + index, item);
        m_model->insertColumn(index);
        Show(index);
        // A fresh section would start at Qt's default size, so the width is set even when the
        // record has none; negative widths become 0.
        Quietly([&] { resizeSection(index, (record.mask & HDI_WIDTH) ? std::max(0, record.cxy) : 0); });
        return index;
    }

    bool Delete(int index)
    {
        if (index < 0 || index >= Count())
            return false;
        m_items.erase(m_items.begin() + index);
        m_model->removeColumn(index);
        return true;
    }

    // Fills just the fields the mask asks for. Text goes into the caller's own buffer, and
    // cchTextMax includes the terminator: with 4, "Width" comes back as "Wid" plus the null.
    bool Get(int index, HDITEMW& record) const
    {
        if (index < 0 || index >= Count())
            return false;
        const Item& item = m_items[static_cast<size_t>(index)];
        if (record.mask & HDI_WIDTH)
            record.cxy = sectionSize(index);
        if ((record.mask & HDI_TEXT) && record.pszText && record.cchTextMax > 0) {
            const qsizetype count = std::min<qsizetype>(item.text.size(), record.cchTextMax - 1);
            std::copy_n(reinterpret_cast<const char16_t*>(item.text.utf16()), count, record.pszText);
            record.pszText[count] = u'\0';
        }
        if (record.mask & HDI_FORMAT)
            record.fmt = item.format;
        if (record.mask & HDI_LPARAM)
            record.lParam = item.data;
        return true;
    }

    bool Set(int index, const HDITEMW& record)
    {
        if (index < 0 || index >= Count())
            return false;
        Apply(m_items[static_cast<size_t>(index)], record);
        // Needed for a change of format too, because the check box flag decides whether the
        // caption is indented.
        Show(index);
        if (record.mask & HDI_WIDTH)
            Quietly([&] { resizeSection(index, std::max(0, record.cxy)); });
        // Ticking a box alters the format but not the caption, so the model may have nothing to
        // report; the repaint is asked for here.
        viewport()->update();
        return true;
    }

protected:
    // The base class paints the section first, otherwise its background would cover the box.
    void paintSection(QPainter* painter, const QRect& rect, int index) const override
    {
        QHeaderView::paintSection(painter, rect, index);
        if (index < 0 || index >= Count() || !(m_items[static_cast<size_t>(index)].format & HDF_CHECKBOX))
            return;
        QStyleOptionButton box;
        box.rect = BoxRect(rect);
        box.state = QStyle::State_Enabled |
                    ((m_items[static_cast<size_t>(index)].format & HDF_CHECKED) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
    }

    // A left press on the box, or within 2 pixels of it, is reported to the parent and kept from
    // the base class, so it starts no section click or drag. The view does not flip the tick
    // itself: the record carries the present format, and a new state comes in through Set.
    void mousePressEvent(QMouseEvent* event) override
    {
        const int index = logicalIndexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index >= 0 && index < Count() &&
            (m_items[static_cast<size_t>(index)].format & HDF_CHECKBOX)) {
            const QRect section(sectionViewportPosition(index), 0, sectionSize(index), height());
            if (BoxRect(section).adjusted(-2, -2, 2, 2).contains(event->position().toPoint())) {
                event->accept();
                HDITEMW item{};
                item.mask = HDI_FORMAT;
                item.fmt = m_items[static_cast<size_t>(index)].format;
                Notify(HDN_ITEMSTATEICONCLICK, index, &item);
                return;
            }
        }
        QHeaderView::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Ends the drag, so that the next divider move announces itself with HDN_BEGINTRACKW
        // again.
        m_tracking = false;
        QHeaderView::mouseReleaseEvent(event);
    }

private:
    // Shared by painting and hit testing so that both agree. The box is centred vertically: in a
    // section 25 high it starts (25 - 13) / 2 = 6 pixels down.
    static QRect BoxRect(const QRect& section)
    {
        return QRect(section.left() + 4, section.top() + (section.height() - 13) / 2, 13, 13);
    }

    // Fields outside the mask keep their values. HDI_TEXT with a null pointer clears the caption.
    void Apply(Item& item, const HDITEMW& record)
    {
        if ((record.mask & HDI_TEXT))
            item.text = record.pszText ? QString::fromUtf16(record.pszText) : QString();
        if (record.mask & HDI_FORMAT)
            item.format = record.fmt;
        if (record.mask & HDI_LPARAM)
            item.data = record.lParam;
    }

    // The caption, moved right past a check box.
    void Show(int index)
    {
        const Item& item = m_items[static_cast<size_t>(index)];
        m_model->setHeaderData(index, Qt::Horizontal,
                               (item.format & HDF_CHECKBOX) ? QStringLiteral("      ") + item.text : item.text);
    }

    // resizeSection emits sectionResized before it returns, so the flag covers the whole call. The
    // flag is cleared, not restored, at the end, so calls must not be nested.
    template <class Action>
    void Quietly(Action action)
    {
        m_applying = true;
        action();
        m_applying = false;
    }

    LRESULT Notify(UINT code, int index, HDITEMW* item)
    {
        NMHEADERW record{};
        record.iItem = index;
        record.pitem = item;
        return NotifyParent(m_owner, &record.hdr, code);
    }

    // A divider dragged by the user: the parent hears of the start and may
    // refuse each new width.
    void Resized(int index, int old, int now)
    {
        if (m_applying)
            return;
        // The parent's handler may destroy this control, so the guard is tested after each
        // notification before a member is used again.
        const QPointer<HeaderView> self(this);
        if (!m_tracking) {
            m_tracking = true;
            Notify(HDN_BEGINTRACKW, index, nullptr);
            if (!self)
                return;
        }
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = now;
        // A nonzero answer refuses the width: a drag from 80 to 95 goes back to 80. Without
        // Quietly that step back would be announced as another change.
        if (Notify(HDN_ITEMCHANGINGW, index, &item) && self)
            Quietly([&] { resizeSection(index, old); });
    }

    CHeaderCtrl* m_owner;
    QStandardItemModel* m_model = nullptr;
    std::vector<Item> m_items;
    bool m_tracking = false;
    bool m_applying = false;
};

// Null when there is no widget or it is of another class; WindowProc tests for that in each header
// message.
HeaderView* View(const CWnd* w)
{
    return dynamic_cast<HeaderView*>(w->GetWidget());
}

}  // namespace

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateOverWidget(new HeaderView(this), style, rect, parent, id, "SysHeader32");
}

LRESULT CHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HeaderView* view = View(this);
    const int index = static_cast<int>(wParam);
    auto* item = reinterpret_cast<HDITEMW*>(lParam);
    switch (message) {
    case HDM_GETITEMCOUNT: return view ? view->Count() : -1;
    case HDM_INSERTITEMW: return view && item ? view->Insert(index, *item) : -1;
    case HDM_DELETEITEM: return view && view->Delete(index) ? TRUE : FALSE;
    case HDM_GETITEMW: return view && item && view->Get(index, *item) ? TRUE : FALSE;
    case HDM_SETITEMW: return view && item && view->Set(index, *item) ? TRUE : FALSE;
    // Tells the caller where the header belongs and cuts that strip off the rectangle; nothing is
    // moved here. For a rectangle (0, 0, 200, 100) and a height of 24, the position is 0, 0 with
    // size 200 x 24 and the rectangle's top becomes 24. The position must be filled in before the
    // top is changed.
    case HDM_LAYOUT: {
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (!view || !layout || !layout->prc || !layout->pwpos)
            return FALSE;
        const int height = view->sizeHint().height();
        *layout->pwpos = WINDOWPOS{GetSafeHwnd(), nullptr, layout->prc->left, layout->prc->top,
                                   layout->prc->right - layout->prc->left, height, 0};
        layout->prc->top += height;
        return TRUE;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}
