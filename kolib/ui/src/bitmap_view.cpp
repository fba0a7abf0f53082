/*
 * Implements a window that shows pictures, either one fitted to the whole client area or, with the
 * BVS_GALLERY style, a wrapped grid of selectable cells. Messages arrive through BitmapViewProc
 * and reach WindowProc, which changes the item list or appearance and invalidates. The drawing
 * happens in OnPaint, first into an off-screen image and then onto the widget. Pictures come from
 * raw pixels, library bitmaps or WIC sources and all end up as premultiplied QImages held by the
 * items. In request mode the view holds no fixed picture but asks its parent for one during a
 * paint, and scrolling or WM_SETREDRAW drops that picture so that it is asked for again. Item
 * rectangles are only as fresh as the last Layout call, and both drawing and hit testing rely on
 * them.
 */
#include "bitmap_view.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "Ko/Bitmap.h"
#include "Ko/Controls.h"
#include "Ko/Window.h"
#include "kocore/error.h"
#include "picture_memory.h"
#include "platform/imaging/wic.h"
#include "window_calls.h"
#include "window_system.h"

namespace Vu {
namespace {

using qm::platform::WindowResolver;
using Window::ClientRect;
using Window::Invalidate;
using Window::Long;
using Window::Parent;
using Window::WidgetOf;

constexpr int kGwlStyle = -16;
constexpr int kGwlpId = -12;
constexpr QRgb kHighlight = qRgb(173, 216, 230);

// One slot of the view. An empty `bitmap` still takes a cell in the gallery but draws nothing, and
// `rect` is the whole cell including its margin, as Layout last set it. The selection is a flag in
// the item itself, so it moves along when an earlier item is removed.
struct Item {
    std::optional<QImage> bitmap;
    QRectF rect;
    bool selected = false;
    // The picture as the gallery last drew it at a whole-pixel place: the
    // scaling done once, not at each paint, for the picture of `shownKey`.
    QImage shown;
    qint64 shownKey = 0;
};

// The picture scaled into a width x height image with its transparent
// surround, drawn as the gallery's painter draws it (smooth scaling): put at
// a whole-pixel place over the page, it gives the very pixels the direct
// drawing there would.
const QImage& ShownAt(Item& item, const QSize& size)
{
    // The cache key of a QImage changes with its contents, so a replaced picture is noticed here
    // without anyone clearing `shown`. A changed cell size is caught by the size comparison.
    const qint64 key = item.bitmap->cacheKey();
    if (item.shownKey != key || item.shown.size() != size) {
        QImage made(size, QImage::Format_ARGB32_Premultiplied);
        made.fill(Qt::transparent);
        QPainter painter(&made);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), *item.bitmap);
        // The painter has to finish before the image it draws on is moved away.
        painter.end();
        item.shown = std::move(made);
        item.shownKey = key;
    }
    return item.shown;
}

// The picture fitted into a rectangle: the longer side meets the
// rectangle's sides, the other is centred.
QRectF Fit(const QImage& image, const QRectF& place)
{
    // A 200 x 100 picture in a 96 x 96 place at (5, 5) gets the full width 96 and the height 100 /
    // 200 * 96 = 48. Its top is 5 + (96 - 48) / 2 = 29. A square picture takes the second path and
    // fills a square place exactly.
    const double w = image.width();
    const double h = image.height();
    if (w > h) {
        const double height = h / w * place.width();
        return {place.left(), place.top() + (place.height() - height) * 0.5, place.width(), height};
    }
    const double width = w / h * place.height();
    return {place.left() + (place.width() - width) * 0.5, place.top(), width, place.height()};
}

// Rows of width x 4 premultiplied BGRA bytes, copied (the caller keeps its memory).
std::optional<QImage> FromPixels(UINT width, UINT height, const void* pixels)
{
    if (!width || !height || !pixels) {
        SetError(E_INVALIDARG);
        return std::nullopt;
    }
    // Keeps the row length of width x 4 bytes, and both casts below, within a signed 32-bit int.
    // The widest row accepted is 536870911 pixels.
    if (width > 0x7FFF'FFFF / 4 || height > 0x7FFF'FFFF) {
        SetError(E_INVALIDARG);
        return std::nullopt;
    }
    QImage copy = CopyPicture(pixels, static_cast<int>(width), static_cast<int>(height));
    if (copy.isNull()) {
        SetError(E_OUTOFMEMORY);
        return std::nullopt;
    }
    return copy;
}

// Converts to a 32-bit layout, copies the pixels and leaves the caller's reference to `bitmap`
// untouched. The converted bitmap is owned here and can be released right after FromPixels,
// because that made its own copy.
std::optional<QImage> FromLibraryBitmap(Ko::IBitmap* bitmap)
{
    if (!bitmap) {
        SetError(E_INVALIDARG);
        return std::nullopt;
    }
    // The target takes premultiplied pixels. The library's 32-bit BGRA has
    // straight alpha: it is premultiplied here, or translucent pixels would
    // come out too bright (and wrap). A bitmap already premultiplied keeps
    // its bytes.
    constexpr uint32_t kPremultiplied = 1u << 22;
    const bool premultiplied = (bitmap->GetPixelFormat() & kPremultiplied) != 0;
    Ko::IBitmap* converted = nullptr;
    Ko_ConvertBitmap(bitmap, premultiplied ? Ko::Pbgra32 : Ko::Bgra32, &converted);
    if (!converted) {
        SetError(E_POINTER);
        return FromPixels(0, 0, nullptr);
    }
    std::optional<QImage> image = FromPixels(converted->GetWidth(), converted->GetHeight(), converted->GetPixels());
    converted->Release();
    if (image && !premultiplied) {
        // The first call only relabels the bytes as straight alpha, and the second does the
        // multiplying. Converting without the relabelling would take the colours as already
        // multiplied and leave them too bright. White at alpha 128, for example, goes from 255 to
        // 128 in each colour channel.
        image->reinterpretAsFormat(QImage::Format_ARGB32);
        image->convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    return image;
}

// A source that already delivers premultiplied BGRA is copied straight into the QImage's own
// memory, without an intermediate bitmap. Other formats take the detour through a library bitmap.
std::optional<QImage> FromWicSource(IWICBitmapSource* source)
{
    if (!source) {
        SetError(E_INVALIDARG);
        return std::nullopt;
    }
    WICPixelFormatGUID format{};
    HRESULT hr = source->GetPixelFormat(&format);
    if (SUCCEEDED(hr) && std::memcmp(&format, &GUID_WICPixelFormat32bppPBGRA, sizeof format) == 0) {
        UINT width = 0, height = 0;
        hr = source->GetSize(&width, &height);
        if (FAILED(hr) || !width || !height || width > 0x7FFF'FFFF / 4 || height > 0x7FFF'FFFF) {
            SetError(FAILED(hr) ? hr : E_INVALIDARG);
            return std::nullopt;
        }
        QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            SetError(E_OUTOFMEMORY);
            return std::nullopt;
        }
        const WICRect whole{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
        // The stride passed is the QImage's own row length, so WIC writes the rows where Qt
        // expects them.
        hr = source->CopyPixels(&whole, static_cast<UINT>(image.bytesPerLine()),
                                static_cast<UINT>(image.sizeInBytes()), image.bits());
        if (FAILED(hr)) {
            SetError(hr);
            return std::nullopt;
        }
        return image;
    }
    // Reached with a failure only when GetPixelFormat itself failed, since the direct path above
    // returns in each of its outcomes.
    if (FAILED(hr)) {
        SetError(hr);
        return std::nullopt;
    }
    // Any other format: the library's own conversion to premultiplied BGRA.
    Ko::IBitmap* wrapped = nullptr;
    hr = Ko_CreateBitmapFromWicBitmap(source, &wrapped);
    if (FAILED(hr) || !wrapped) {
        SetError(FAILED(hr) ? hr : E_POINTER);
        return std::nullopt;
    }
    std::optional<QImage> image = FromLibraryBitmap(wrapped);
    // The image has its own pixels by now, so the wrapper can go whether or not the conversion
    // succeeded.
    wrapped->Release();
    return image;
}

// Turns a descriptor into a picture, for SetItem and for the parent's answer in Request alike.
// What `data` points to depends on `kind`, so a mismatch between them would make the casts below
// wrong. A kind not listed gives no picture and records no error here.
std::optional<QImage> Build(const Ko::BitmapViewDescriptor& descriptor)
{
    switch (descriptor.kind) {
    case Ko::BVK_PIXELS:
        return FromPixels(descriptor.width, descriptor.height, descriptor.data);
    case Ko::BVK_BITMAP:
        return FromLibraryBitmap(static_cast<Ko::IBitmap*>(const_cast<void*>(descriptor.data)));
    case Ko::BVK_WIC:
        return FromWicSource(static_cast<IWICBitmapSource*>(const_cast<void*>(descriptor.data)));
    case Ko::BVK_RESERVED:
        SetError(descriptor.data ? E_NOTIMPL : E_INVALIDARG);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The view's state and message handling. `items` holds the pictures, `target` the off-screen
// image, and `requestMode` tells whether slot 0 is filled by asking the parent. Code that changes
// the items or their pictures must follow with Layout where places can change, and with Invalidate
// to make it visible.
class BitmapView final : public Ko::WindowHandle {
public:
    explicit BitmapView(HWND window) noexcept : Ko::WindowHandle(window) {}

    // Set from outside by LoseBitmapViewDevice and taken back by the OnPaint that acts on it.
    bool deviceLost = false;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_SETREDRAW:
            // Serves as a refresh whatever wParam says: in request mode the picture is dropped and
            // the next paint asks the parent for a new one.
            DropRequested();
            Invalidate(window);
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
            return 0;
        case WM_MOUSEMOVE:
            // The coordinates are signed 16-bit values. While the mouse is captured they can lie
            // left of or above the window, and without the cast a position of -1 would read as
            // 65535.
            Hover(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return 0;
        case WM_LBUTTONDOWN:
            Click(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return 0;
        case Ko::BVM_SETITEM:
            return SetItem(reinterpret_cast<const Ko::BitmapViewDescriptor*>(wParam), static_cast<int>(lParam));
        case Ko::BVM_GETCOUNT:
            return static_cast<LRESULT>(items.size());
        case Ko::BVM_SELECT:
            return Select(static_cast<int>(wParam), lParam != 0);
        // Lets a caller walk the selection by passing the last result back in. With items 1 and 3
        // selected, -1 gives 1, then 1 gives 3, and 3 gives -1 for the end.
        case Ko::BVM_GETNEXTSELECTED:
            // The start is unsigned: -1 wraps to a search from 0.
            for (size_t index = static_cast<uint32_t>(static_cast<uint32_t>(wParam) + 1u); index < items.size();
                 ++index)
                if (items[index].selected)
                    return static_cast<LRESULT>(index);
            return -1;
        case Ko::BVM_SETAPPEARANCE:
            if (const auto* appearance = reinterpret_cast<const Ko::BitmapViewAppearance*>(wParam)) {
                // Only the fields named in the mask are taken over. The top byte of the colour is
                // dropped and the stored background is fully opaque.
                if (appearance->mask & Ko::BVAF_BACKGROUND)
                    background = QColor::fromRgb(static_cast<QRgb>(appearance->background & 0xFFFFFF)).rgb();
                if (appearance->mask & Ko::BVAF_ITEMSIZE)
                    itemSize = appearance->itemSize;
                if (appearance->mask & Ko::BVAF_MARGIN)
                    margin = appearance->margin;
            }
            Invalidate(window);
            return Default(window, message, wParam, lParam);
        default:
            return Ko::WindowHandle::WindowProc(message, wParam, lParam);
        }
    }

    void OnCreate(const CREATESTRUCT* create) override
    {
        if (create)
            MakeTarget(create->cx, create->cy);
    }

    void OnSize() override
    {
        if (!target)
            return;
        const RECT client = ClientRect(window);
        MakeTarget(client.right - client.left, client.bottom - client.top);
        Layout();
        Invalidate(window);
    }

    void OnPaint() override
    {
        // Creation with an empty size, or a failed allocation, leaves no target, so each paint
        // tries again with the current client size.
        if (!target) {
            const RECT client = ClientRect(window);
            MakeTarget(client.right - client.left, client.bottom - client.top);
        }
        QWidget* widget = WidgetOf(window);
        if (!target) {
            if (widget) {
                QPainter painter(widget);
                if (painter.isActive())
                    painter.fillRect(widget->rect(), QColor(64, 64, 64));  // DKGRAY_BRUSH
            }
            return;
        }
        // The parent is asked before a painter is opened on the target. If its answer yields no
        // picture, slot 0 stays empty and the next paint asks again; once a picture is there, it
        // is kept until something drops it.
        if (!Gallery() && requestMode && (items.empty() || !items[0].bitmap))
            Request();
        {
            // The enclosing block ends this painter before the target is reset or drawn onto the
            // widget below.
            QPainter painter(&*target);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.fillRect(target->rect(), QColor(background));
            if (!Gallery()) {
                if (!items.empty() && items[0].bitmap)
                    painter.drawImage(Fit(*items[0].bitmap, items[0].rect), *items[0].bitmap);
            } else {
                DrawGallery(painter);
            }
        }
        // The frame just drawn is thrown away and not shown. The items stay with their places and
        // selection but lose their pictures. The next paint makes a new target and, in request
        // mode, asks for the picture again.
        if (deviceLost) {
            deviceLost = false;
            for (Item& item : items)
                item.bitmap.reset();
            target.reset();
            return;
        }
        if (widget) {
            QPainter painter(widget);
            if (painter.isActive())
                painter.drawImage(0, 0, *target);
        }
    }

private:
    // Read from the window at each call, so a style changed later takes effect without any copy to
    // update.
    bool Gallery() const { return (Long(window, kGwlStyle) & Ko::BVS_GALLERY) != 0; }

    // The old target goes first, so a size of zero or less, or an image Qt cannot allocate, leaves
    // none. Users of `target` therefore have to test it.
    void MakeTarget(int width, int height)
    {
        target.reset();
        if (width <= 0 || height <= 0)
            return;
        QImage made(width, height, QImage::Format_ARGB32_Premultiplied);
        if (!made.isNull())
            target = std::move(made);
    }

    // Only a requested picture can be fetched again from the parent. Pictures handed in through
    // SetItem are kept, as dropping them would lose them.
    void DropRequested()
    {
        if (requestMode && !items.empty())
            items[0].bitmap.reset();
    }

    // Sends BVN_REQUEST to the parent, which answers by filling the descriptor inside `request`.
    // The answer is read as soon as the send returns, so it has to be complete by then. The struct
    // is cleared beforehand so that an earlier answer is not used twice.
    void Request()
    {
        request = {};
        request.hdr = {window, static_cast<UINT_PTR>(Long(window, kGwlpId)), Ko::BVN_REQUEST};
        Window::Send(Parent(window), WM_NOTIFY, request.hdr.idFrom, reinterpret_cast<LPARAM>(&request));
        std::optional<QImage> image = Build(request.descriptor);
        if (items.empty())
            items.emplace_back();
        items[0].bitmap = std::move(image);
        Layout();
    }

    void DrawGallery(QPainter& painter)
    {
        // Cells wholly outside the target would leave no pixel: not drawn.
        const QRectF visible(target->rect());
        for (size_t index = 0; index < items.size(); ++index) {
            Item& item = items[index];
            if (!item.bitmap || !item.rect.intersects(visible))
                continue;
            // Takes the margin off each side: with the default values a cell of 106 leaves 96 x 96
            // for the picture.
            const QRectF inset = item.rect.adjusted(margin, margin, -margin, -margin);
            const QRectF place = Fit(*item.bitmap, inset);
            const QRect whole = place.toRect();
            // The cached copy fits only a place with whole-pixel position and size. A 200 x 100
            // picture in a 96 square becomes 96 x 48 and uses it; a 100 x 51 picture becomes 48.96
            // high and is scaled directly at each paint.
            if (!whole.isEmpty() && QRectF(whole) == place)
                painter.drawImage(whole.topLeft(), ShownAt(item, whole.size()));
            else
                painter.drawImage(place, *item.bitmap);
            // The highlight is translucent and goes over the picture, so it has to be drawn
            // afterwards. Selection wins over hovering, and an item that is both shows only the
            // stronger fill and its frame.
            if (item.selected) {
                QColor fill(kHighlight);
                fill.setAlphaF(0.5f);
                painter.fillRect(item.rect, fill);
                painter.setPen(QPen(QColor(kHighlight), 1.0));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(item.rect);
            } else if (static_cast<int>(index) == hoverIndex) {
                QColor fill(kHighlight);
                fill.setAlphaF(0.25f);
                painter.fillRect(item.rect, fill);
            }
        }
    }

    // Without the gallery style slot 0 gets the whole client area. In the gallery, cells run left
    // to right and wrap. With the defaults a cell is 96 + 2 * 5 = 106 wide; in a client width of
    // 310 the third cell starts at 212 and still fits, as 212 + 96 = 308, and the fourth wraps.
    // The column test keeps at least one cell in each row, however narrow the window is.
    void Layout()
    {
        const RECT client = ClientRect(window);
        if (!Gallery()) {
            if (!items.empty())
                items[0].rect = QRectF(client.left, client.top, client.right - client.left, client.bottom - client.top);
            return;
        }
        const int cell = itemSize + 2 * margin;
        const int width = client.right - client.left;
        int x = 0, y = 0, column = 0;
        for (Item& item : items) {
            // The wrap test takes the picture's size, not the cell's.
            if (x + itemSize > width && column != 0) {
                x = 0;
                y += cell;
                column = 0;
            }
            item.rect = QRectF(x, y, cell, cell);
            x += cell;
            ++column;
        }
    }

    // Returns the index of the first cell containing the point, or -1. Margins count as part of
    // the cell. All edges are inclusive, so on the border shared by two neighbours the lower index
    // wins: with 106-wide cells, x = 106 in the first row belongs to cell 0.
    int HitTest(int x, int y) const
    {
        for (size_t index = 0; index < items.size(); ++index) {
            const QRectF& r = items[index].rect;
            if (x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom())
                return static_cast<int>(index);
        }
        return -1;
    }

    // Adds, replaces or removes a picture, or switches to request mode. It returns the slot used,
    // after a removal the number of items left, and -1 on failure. Each call ends request mode
    // first, even one that then fails, and only the BVK_REQUEST branch turns it on again.
    LRESULT SetItem(const Ko::BitmapViewDescriptor* descriptor, int index)
    {
        requestMode = false;
        if (!descriptor) {
            SetError(E_INVALIDARG);
            return -1;
        }
        if (descriptor->kind == Ko::BVK_REQUEST) {
            if (Gallery() || index != 0) {
                SetError(E_INVALIDARG);
                return -1;
            }
            // Request mode works with slot 0 alone, so the other items go and the slot is created
            // if there was none.
            items.resize(1);
            items[0].bitmap.reset();
            requestMode = true;
            Layout();
            Invalidate(window);
            return 0;
        }
        const size_t count = items.size();
        // A negative index means the end. With 3 items, -1 and 3 both append, while 4 is out of
        // bounds.
        const size_t at = index < 0 ? count : static_cast<size_t>(index);
        if (at > count) {
            SetError(E_BOUNDS);
            return -1;
        }
        if (descriptor->kind == Ko::BVK_REMOVE) {
            // Stricter than the test above: the end position is valid for adding but holds nothing
            // to remove, so a negative index fails here.
            if (at >= count) {
                SetError(E_BOUNDS);
                return -1;
            }
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
            Layout();
            Invalidate(window);
            return static_cast<LRESULT>(items.size());
        }
        // Relies on the numeric order of the kinds, with BVK_WIC as the highest that can describe
        // a picture.
        if (descriptor->kind > Ko::BVK_WIC) {
            SetError(E_INVALIDARG);
            return -1;
        }
        // Built before the list is touched, so a failure leaves the existing items as they were.
        std::optional<QImage> image = Build(*descriptor);
        if (!image)
            return -1;
        if (at == count)
            items.emplace_back();
        items[at].bitmap = std::move(image);
        Layout();
        Invalidate(window);
        return static_cast<LRESULT>(at);
    }

    // A negative index clears the selection and returns -1. Otherwise the item is selected, and
    // without `add` it replaces the earlier selection. An index past the end changes nothing and
    // also returns -1. A repaint is requested only if some flag changed; adding an item that is
    // already selected causes none.
    LRESULT Select(int index, bool add)
    {
        if (index >= 0 && static_cast<size_t>(index) >= items.size())
            return -1;
        bool changed = false;
        if (index < 0 || !add)
            for (Item& item : items)
                if (item.selected) {
                    item.selected = false;
                    changed = true;
                }
        if (index >= 0 && !items[static_cast<size_t>(index)].selected) {
            items[static_cast<size_t>(index)].selected = true;
            Invalidate(window);
            return index;
        }
        if (changed)
            Invalidate(window);
        return index < 0 ? -1 : index;
    }

    // Works out the new position of a scroll bar and, if it moved, stores it and repaints. The
    // view doesn't shift its own contents.
    void Scroll(int bar, UINT code)
    {
        const auto getInfo = Ko::WindowSystemField(&WindowResolver::getScrollInfo);
        const auto setPos = Ko::WindowSystemField(&WindowResolver::setScrollPos);
        if (!getInfo || !setPos)
            return;
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        if (!getInfo(window, bar, &info))
            return;
        int position = info.nPos;
        switch (code) {
        case SB_LINEUP: position -= 1; break;
        case SB_LINEDOWN: position += 1; break;
        case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
        case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
        case SB_THUMBPOSITION:
        // Taken from the scroll info because the message itself carries only 16 bits of the
        // position, which would cut off values above 65535.
        case SB_THUMBTRACK: position = info.nTrackPos; break;
        case SB_TOP: position = 0; break;
        case SB_BOTTOM: position = info.nMax; break;
        default: return;
        }
        if (position < info.nMin)
            position = 0;
        if (position > info.nMax)
            position = info.nMax;
        if (position == info.nPos)
            return;
        setPos(window, bar, position, TRUE);
        // In request mode the picture belongs to the old position, so the parent has to be asked
        // again for the new one.
        DropRequested();
        Invalidate(window);
    }

    // Tracks the highlighted cell and holds the mouse capture while the pointer is inside. The
    // first move outside then still arrives here, gives the capture back and clears the highlight.
    void Hover(int x, int y)
    {
        const RECT client = ClientRect(window);
        const auto setCapture = Ko::WindowSystemField(&WindowResolver::setCapture);
        const auto getCapture = Ko::WindowSystemField(&WindowResolver::getCapture);
        const auto release = Ko::WindowSystemField(&WindowResolver::releaseCapture);
        if (x >= client.left && x < client.right && y >= client.top && y < client.bottom) {
            if (Gallery()) {
                const int hit = HitTest(x, y);
                // Moves within one cell cause no repaint.
                if (hit != hoverIndex) {
                    hoverIndex = hit;
                    Invalidate(window);
                }
            }
            // Held so that leaving the window is seen and the highlight goes.
            if (setCapture && getCapture && getCapture() != window)
                setCapture(window);
            return;
        }
        if (release)
            release();
        hoverIndex = -1;
        Invalidate(window);
    }

    // In the gallery a hit selects that item alone, and a click beside the cells leaves the
    // selection as it is. The parent gets NM_CLICK in either mode, hit or not, and after the
    // selection has changed, so a query from its handler sees the new state.
    void Click(int x, int y)
    {
        if (Gallery()) {
            const int hit = HitTest(x, y);
            if (hit >= 0) {
                Select(hit, false);
                Invalidate(window);
            }
        }
        NMHDR click{window, static_cast<UINT_PTR>(Long(window, kGwlpId)), NM_CLICK};
        Window::Send(Parent(window), WM_NOTIFY, click.idFrom, reinterpret_cast<LPARAM>(&click));
    }

    // The off-screen image in client size, empty when none could be made.
    std::optional<QImage> target;
    QRgb background = qRgb(100, 149, 237);
    int itemSize = 96;
    int margin = 5;
    std::vector<Item> items;
    // The gallery cell under the pointer, or -1 for none.
    int hoverIndex = -1;
    // True only after a successful BVK_REQUEST, until the next SetItem call.
    bool requestMode = false;
    Ko::BitmapViewRequest request{};
};

}  // namespace

LRESULT BitmapViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Ko::WindowHandle::ClassProc<BitmapView>(window, message, wParam, lParam);
}

// Finds the view through the object pointer kept at offset 0 of the window's extra data. A null
// pointer or another kind of WindowHandle is ignored by the cast. No repaint is triggered, so the
// loss takes effect whenever the next paint comes.
void LoseBitmapViewDevice(HWND window)
{
    auto* object = reinterpret_cast<Ko::WindowHandle*>(Long(window, 0));
    if (auto* view = dynamic_cast<BitmapView*>(object))
        view->deviceLost = true;
}

}  // namespace Vu
