/*
 * Runs a bar of text items as a window procedure whose state is one heap record, its pointer kept
 * at offset 0 of the window's extra bytes from WM_CREATE to WM_NCDESTROY. Messages add, read and
 * change items; a change only invalidates the window, and Layout works out the rectangles just
 * before they are painted or hit-tested. A click is a press and a release on the same item,
 * reported to the parent window as WM_NOTIFY.
 */
#include "charm_bar.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <string>
#include <vector>

#include "Ko/Controls.h"
#include "Ko/Window.h"
#include "kocore/error.h"
#include "platform/dib_section.h"
#include "window_calls.h"
#include "window_system.h"

namespace Vu {
namespace {

// Taken off all four sides of the client area: a bar 40 high gives items 26 high (40 - 7 - 7).
constexpr int kInset = 7;
constexpr int kItemWidth = 50;
constexpr QRgb kBackground = qRgb(0, 93, 182);

using Window::ClientRect;
using Window::Default;
using Window::FontOf;
using Window::Invalidate;
using Window::Long;
using Window::SetLong;

struct CharmBarItem {
    int32_t id = -1;
    uint32_t value = 0;
    std::u16string text;
    // Client coordinates, written only by Layout, so they are stale after a resize or a change of
    // items until it runs again.
    RECT rect{};
    bool visible = true;
    LPARAM param = 0;
};

struct CharmBar {
    HWND window = nullptr;
    std::vector<CharmBarItem> leftItems;
    std::vector<CharmBarItem> rightItems;
    HFONT font = nullptr;
    // Points into one of the two vectors, so it must be cleared before anything that can move
    // their elements.
    CharmBarItem* pressedItem = nullptr;
};

// The first item with the id, left list first.
CharmBarItem* Find(CharmBar& bar, int32_t id)
{
    for (auto* list : {&bar.leftItems, &bar.rightItems})
        for (CharmBarItem& item : *list)
            if (item.id == id)
                return &item;
    return nullptr;
}

// Copies only the fields the mask names, so one can be changed without knowing the others. A
// version below 1 changes nothing but still causes a repaint.
void Apply(CharmBar& bar, CharmBarItem& item, const Ko::CharmBarItemInfo& info)
{
    if (info.version >= 1) {
        if (info.mask & Ko::CBIF_TEXT) {
            // With CBIF_TEXT set, a null text clears the item's text instead of leaving it.
            const QString text =
                info.text && info.text->data ? QString::fromUtf8(info.text->data, info.text->length) : QString();
            item.text.assign(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
        }
        if (info.mask & Ko::CBIF_VALUE)
            item.value = info.value;
        if (info.mask & Ko::CBIF_PARAM)
            item.param = info.param;
        // Both masks must name the visible state: state 0 with CBIS_VISIBLE in stateMask hides the
        // item, while stateMask 0 leaves it as it is.
        if ((info.mask & Ko::CBIF_STATE) && (info.stateMask & Ko::CBIS_VISIBLE))
            item.visible = (info.state & Ko::CBIS_VISIBLE) != 0;
    }
    Invalidate(bar.window);
}

void Fill(const CharmBarItem& item, Ko::CharmBarItemInfo& info)
{
    if (info.version < 1)
        return;
    // A non-null text on entry is the request for it. That pointer is overwritten with a newly
    // created string, which leaves with the record.
    if ((info.mask & Ko::CBIF_TEXT) && info.text) {
        KoString* text = nullptr;
        Ko_CreateStringW(item.text.c_str(), static_cast<INT>(item.text.size()), &text);
        info.text = text;
    }
    if (info.mask & Ko::CBIF_VALUE)
        info.value = item.value;
    if (info.mask & Ko::CBIF_PARAM)
        info.param = item.param;
    // Only the state bits asked for in stateMask are answered, so 0 can mean hidden or not asked.
    if (info.mask & Ko::CBIF_STATE)
        info.state = item.visible ? (info.stateMask & Ko::CBIS_VISIBLE) : 0;
}

// Places the visible items: the left list from the inset left edge to the
// right, the right list from the inset right edge to the left; hidden items
// keep their last place.
void Layout(CharmBar& bar)
{
    const RECT client = ClientRect(bar.window);
    const RECT inset{client.left + kInset, client.top + kInset, client.right - kInset, client.bottom - kInset};
    // With a client width of 300 the inset runs from 7 to 293: left items get 7-57, 57-107, and
    // right items 243-293, 193-243. The first right item is therefore the outermost.
    LONG left = inset.left;
    for (CharmBarItem& item : bar.leftItems) {
        if (!item.visible)
            continue;
        item.rect = {left, inset.top, left + kItemWidth, inset.bottom};
        left += kItemWidth;
    }
    LONG right = inset.right;
    for (CharmBarItem& item : bar.rightItems) {
        if (!item.visible)
            continue;
        item.rect = {right - kItemWidth, inset.top, right, inset.bottom};
        right -= kItemWidth;
    }
}

void Paint(CharmBar& bar)
{
    // Items or the window size may have changed since the last placement, and the drawing below
    // reads the rectangles.
    Layout(bar);
    const auto widgetOf = Ko::WindowSystemField(&qm::platform::WindowResolver::widgetOf);
    auto* widget = widgetOf ? static_cast<QWidget*>(widgetOf(bar.window)) : nullptr;
    if (!widget)
        return;
    QPainter painter(widget);
    // Qt lets a painter begin on a widget only during its paint event; otherwise it stays inactive
    // and nothing is drawn.
    if (!painter.isActive())
        return;
    painter.fillRect(widget->rect(), QColor(kBackground));
    painter.setPen(Qt::white);
    painter.setFont(FontOf(bar.font));
    for (auto* list : {&bar.leftItems, &bar.rightItems})
        for (const CharmBarItem& item : *list) {
            if (!item.visible)
                continue;
            // RECT holds edges, QRect takes a size: 7 to 57 becomes a width of 50.
            const QRect place(item.rect.left, item.rect.top, item.rect.right - item.rect.left,
                              item.rect.bottom - item.rect.top);
            // Text is wrapped to the item's width, and lines too many for its height run on below
            // instead of being cut.
            painter.drawText(place, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip,
                             QString::fromStdU16String(item.text));
        }
}

// Right and bottom edges are exclusive, so x = 57 belongs to the second left item, not the first.
// Hidden items must be skipped because they still hold their old rectangle.
CharmBarItem* HitTest(CharmBar& bar, LPARAM point)
{
    // The cast to short keeps the sign: a word of 0xFFFF is -1, left of the window, not 65535.
    const int x = static_cast<short>(LOWORD(point));
    const int y = static_cast<short>(HIWORD(point));
    for (auto* list : {&bar.leftItems, &bar.rightItems})
        for (CharmBarItem& item : *list)
            if (item.visible && x >= item.rect.left && x < item.rect.right && y >= item.rect.top &&
                y < item.rect.bottom)
                return &item;
    return nullptr;
}

void NotifyClick(CharmBar& bar, const CharmBarItem& item, LPARAM point)
{
    const auto send = Ko::WindowSystemField(&qm::platform::WindowResolver::sendMessage);
    const auto parentOf = Ko::WindowSystemField(&qm::platform::WindowResolver::getParent);
    const HWND parent = parentOf ? parentOf(bar.window) : nullptr;
    if (!send || !parent)
        return;
    const auto id = static_cast<UINT_PTR>(Long(bar.window, -12 /* GWLP_ID */));
    // Nothing of the item is read after the send, during which the parent may add items and so
    // move it.
    Ko::NMMOUSE click{};
    click.hdr = {bar.window, id, NM_CLICK};
    // Going through uint32_t stops sign extension: id -1 arrives as 0xFFFFFFFF even where
    // DWORD_PTR has 64 bits.
    click.dwItemSpec = static_cast<DWORD_PTR>(static_cast<uint32_t>(item.id));
    click.pt = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
    send(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&click));
}

}  // namespace

LRESULT CharmBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* bar = reinterpret_cast<CharmBar*>(Long(window, 0));
    if (message == WM_CREATE) {
        auto* made = new (std::nothrow) CharmBar;
        // Answering -1 to WM_CREATE makes the creation of the window fail.
        if (!made)
            return -1;
        made->window = window;
        SetLong(window, 0, reinterpret_cast<LONG_PTR>(made));
        return 0;
    }
    // Messages that come before WM_CREATE or after WM_NCDESTROY find no record and get the default
    // handling.
    if (!bar)
        return Default(window, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        // Cleared before the delete, so that a later message finds null and not a freed record.
        SetLong(window, 0, 0);
        delete bar;
        return 0;
    case WM_PAINT:
        Paint(*bar);
        return 0;
    case WM_SETFONT:
        // The handle is borrowed: the record keeps it for painting and does not delete it.
        bar->font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            Invalidate(window);
        return 0;
    case WM_SIZE:
        Invalidate(window);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(bar->font);
    case WM_ERASEBKGND:
        // Reports the background as erased, since Paint fills the whole widget itself.
        return 1;
    case WM_MOUSEMOVE:
        return 0;
    case WM_LBUTTONDOWN:
        // A press can come before the paint that follows a change, so the rectangles are brought
        // up to date first.
        Layout(*bar);
        if (CharmBarItem* item = HitTest(*bar, lParam))
            bar->pressedItem = item;
        return 0;
    case WM_LBUTTONUP:
        Layout(*bar);
        // The pressed pointer is only compared, not followed.
        if (CharmBarItem* item = HitTest(*bar, lParam); item && item == bar->pressedItem)
            NotifyClick(*bar, *item, lParam);
        return 0;
    case Ko::CBM_ADDITEM: {
        auto* info = reinterpret_cast<Ko::CharmBarItemInfo*>(lParam);
        if (!info) {
            SetError(E_INVALIDARG);
            return 0;
        }
        auto& list = wParam ? bar->rightItems : bar->leftItems;
        // Adding may move the items: a press recorded before points nowhere.
        bar->pressedItem = nullptr;
        list.emplace_back();
        // Set here because Apply leaves the id alone; CBM_SETITEM uses it only to find the item.
        list.back().id = info->id;
        Apply(*bar, list.back(), *info);
        return 0;
    }
    case Ko::CBM_GETITEM:
    case Ko::CBM_SETITEM: {
        auto* info = reinterpret_cast<Ko::CharmBarItemInfo*>(lParam);
        if (!info) {
            SetError(E_INVALIDARG);
            return 0;
        }
        CharmBarItem* item = Find(*bar, info->id);
        if (!item) {
            SetError(E_BOUNDS);
            return 0;
        }
        if (message == Ko::CBM_GETITEM)
            Fill(*item, *info);
        else
            Apply(*bar, *item, *info);
        return 1;
    }
    default:
        return Default(window, message, wParam, lParam);
    }
}

}  // namespace Vu
