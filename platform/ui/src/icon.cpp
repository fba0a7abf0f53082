/*
 * Implements the Win32 icon calls on Qt images held in a registry behind a mutex. The creating
 * functions build a record and end in Register, whose handle is the record's own address; drawing
 * and querying look that handle up again, and DestroyIcon frees the record. Transparency is folded
 * into the image's alpha at creation, so drawing needs no mask.
 */
#include "platform/ui/icon.h"

#include <QImage>
#include <QPainter>

#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/resources.h"

#include "platform/ui/dc.h"
#include "platform/ui/gdi_qt.h"

namespace {

// The mask stays null for an icon made from a Qt image; GetIconInfo then derives one from the
// alpha channel.
struct IconData {
    QImage image;        // ARGB32, alpha 0 where the mask is set
    bool hasColour = true;
    QImage mask;         // the mask as given (mask-only icons keep their full height)
    DWORD hotspotX = 0;
    DWORD hotspotY = 0;
    BOOL isIcon = TRUE;
};

std::mutex registryLock;
// Callers hold registryLock while they use the map.
std::map<HICON, std::unique_ptr<IconData>>& Registry()
{
    static std::map<HICON, std::unique_ptr<IconData>> icons;
    return icons;
}

HICON Register(std::unique_ptr<IconData> data)
{
    std::lock_guard lock(registryLock);
    // The address has to be read before the move empties the pointer.
    auto handle = reinterpret_cast<HICON>(data.get());
    Registry()[handle] = std::move(data);
    return handle;
}

// The lock covers only the lookup. The record does not move when others are added, so the pointer
// holds until DestroyIcon is called for this handle.
const IconData* Find(HICON icon)
{
    std::lock_guard lock(registryLock);
    auto found = Registry().find(icon);
    return found == Registry().end() ? nullptr : found->second.get();
}

// A deep copy, so later drawing into the bitmap, or its deletion, leaves the icon as it was.
QImage ImageOf(HBITMAP handle)
{
    if (handle == nullptr)
        return {};
    CBitmap* bitmap = CBitmap::FromHandle(handle);
    const QImage* image = bitmap ? qm::ui::BitmapImage(*bitmap) : nullptr;
    return image ? image->copy() : QImage();
}

HBITMAP NewBitmap(const QImage& image)
{
    CBitmap bitmap;
    if (!qm::ui::CreateBitmapFromImage(bitmap, image))
        return nullptr;
    // Detach passes the handle to the caller; otherwise the local object would delete it on
    // return.
    return static_cast<HBITMAP>(bitmap.Detach());
}

}  // namespace

HICON CreateIconIndirect(const ICONINFO* info)
{
    if (info == nullptr)
        return nullptr;
    const QImage colour = ImageOf(info->hbmColor);
    const QImage mask = ImageOf(info->hbmMask);
    if (colour.isNull() && mask.isNull())
        return nullptr;
    auto data = std::make_unique<IconData>();
    data->hasColour = !colour.isNull();
    data->hotspotX = info->xHotspot;
    data->hotspotY = info->yHotspot;
    data->isIcon = info->fIcon;
    data->mask = mask;
    if (colour.isNull()) {
        // A monochrome icon: the upper half of its mask is the transparency,
        // the lower half the black-and-white image.
        const int height = mask.height() / 2;
        // A 32 x 64 mask makes a 32 x 32 icon: pixel (5, 3) takes its transparency from row 3 and
        // its black or white from row 35. Where both halves are set, transparency wins.
        data->image = QImage(mask.width(), height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < mask.width(); ++x) {
                const bool transparent = qGray(mask.pixel(x, y)) >= 128;
                const bool white = qGray(mask.pixel(x, y + height)) >= 128;
                data->image.setPixel(x, y, transparent ? 0 : (white ? 0xFFFFFFFFu : 0xFF000000u));
            }
    } else {
        data->image = colour.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < data->image.height(); ++y)
            for (int x = 0; x < data->image.width(); ++x) {
                // Pixels beyond a smaller mask, or with no mask at all, count as opaque. The
                // colour bitmap's own alpha is overwritten with 255.
                const bool transparent = !mask.isNull() && x < mask.width() && y < mask.height() &&
                                         qGray(mask.pixel(x, y)) >= 128;
                const QRgb pixel = data->image.pixel(x, y);
                data->image.setPixel(x, y, transparent ? qRgba(0, 0, 0, 0) : (pixel | 0xFF000000u));
            }
    }
    return Register(std::move(data));
}

// Both bitmaps are newly made and belong to the caller. A mask-only icon leaves hbmColor null.
BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
    const IconData* data = Find(icon);
    // Resource cursors live with the cursor code, which needs no bitmaps.
    IconData cursor;
    if (data == nullptr) {
        int hotX = 0;
        int hotY = 0;
        if (!qm::ui::CursorPicture(icon, &cursor.image, &hotX, &hotY))
            return FALSE;
        cursor.hotspotX = static_cast<DWORD>(hotX);
        cursor.hotspotY = static_cast<DWORD>(hotY);
        cursor.isIcon = FALSE;
        data = &cursor;
    }
    if (info == nullptr)
        return FALSE;
    *info = {};
    info->fIcon = data->isIcon;
    info->xHotspot = data->hotspotX;
    info->yHotspot = data->hotspotY;
    QImage mask = data->mask;
    if (mask.isNull()) {
        mask = QImage(data->image.size(), QImage::Format_RGB32);
        // Alpha below 128 counts as transparent and turns white in the mask: 127 gives white, 128
        // black.
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                mask.setPixel(x, y, qAlpha(data->image.pixel(x, y)) < 128 ? 0xFFFFFFFFu : 0xFF000000u);
    }
    info->hbmMask = NewBitmap(mask);
    if (data->hasColour)
        info->hbmColor = NewBitmap(data->image.convertToFormat(QImage::Format_RGB32));
    return info->hbmMask != nullptr;
}

BOOL DestroyIcon(HICON icon)
{
    std::lock_guard lock(registryLock);
    return Registry().erase(icon) > 0;
}

// Zero width and height make DrawIconEx use the icon's own size.
BOOL DrawIcon(CDC* dc, int x, int y, HICON icon)
{
    return dc != nullptr && DrawIconEx(dc->GetSafeHdc(), x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

HICON qm::ui::CreateIconFromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    auto data = std::make_unique<IconData>();
    data->image = image.convertToFormat(QImage::Format_ARGB32);
    return Register(std::move(data));
}


// Refuses records created as cursors. The picture pointer may be null when only the kind of handle
// is in question.
bool qm::ui::IconPicture(HICON icon, QImage* picture)
{
    const IconData* data = Find(icon);
    if (!data || !data->isIcon)
        return false;
    if (picture)
        *picture = data->image;
    return true;
}

namespace {

// realpath follows symbolic links and needs the file to exist; a null or unresolvable path gives
// an empty string.
std::string CanonicalPath(const char* path)
{
    char resolved[PATH_MAX];
    return path && realpath(path, resolved) ? std::string(resolved) : std::string();
}

}  // namespace

// Icons come only from the running program's own file. A path that does not resolve gives null,
// and another existing file gives the value 1, which is no registered icon and must not be drawn
// or destroyed.
HICON ExtractIcon(HINSTANCE, LPCTSTR fileName, UINT index)
{
    const std::string file = CanonicalPath(fileName);
    if (file.empty())
        return nullptr;
    if (file != CanonicalPath("/proc/self/exe"))
        return reinterpret_cast<HICON>(static_cast<intptr_t>(1));
    // The table is sorted by type and number, so the icons come in order.
    std::vector<const qm::platform::ResourceEntry*> icons;
    if (const qm::platform::ResourceTable* table = qm::platform::ThisModuleResources())
        for (size_t i = 0; i < table->count; ++i)
            if (std::string(table->entries[i].type) == qm::platform::kResourceTypeIcon)
                icons.push_back(&table->entries[i]);
    // Index -1 asks for the number of icons, returned in place of a handle. It must be tested
    // before the range check, which would reject it as too large.
    if (index == static_cast<UINT>(-1))
        return reinterpret_cast<HICON>(static_cast<intptr_t>(icons.size()));
    if (index >= icons.size())
        return nullptr;
    QImage picture;
    if (!picture.loadFromData(icons[index]->data, static_cast<int>(icons[index]->size)))
        return nullptr;
    return qm::ui::CreateIconFromImage(picture);
}

// Copies the background into a bitmap, blends the icon over it with its alpha, and copies the
// result back.
BOOL DrawIconEx(HDC dcHandle, int x, int y, HICON icon, int width, int height, UINT /*step*/,
                HBRUSH /*flickerFreeBrush*/, UINT flags)
{
    CDC* dc = CDC::FromHandle(dcHandle);
    const IconData* data = Find(icon);
    if (dc == nullptr || data == nullptr || !(flags & DI_IMAGE))
        return FALSE;
    // Through a bitmap of the target's pixels, so raster state and mapping
    // of the context stay untouched.
    const int w = width > 0 ? width : data->image.width();
    const int h = height > 0 ? height : data->image.height();
    CDC memory;
    CBitmap under;
    if (!memory.CreateCompatibleDC(dc) || !under.CreateCompatibleBitmap(dc, w, h))
        return FALSE;
    CBitmap* previous = memory.SelectObject(&under);
    memory.BitBlt(0, 0, w, h, dc, x, y, SRCCOPY);
    memory.SelectObject(previous);
    if (QImage* pixels = qm::ui::BitmapImage(under)) {
        QPainter painter(pixels);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, w, h), data->image);
    }
    previous = memory.SelectObject(&under);
    dc->BitBlt(x, y, w, h, &memory, 0, 0, SRCCOPY);
    // The old bitmap goes back in first, because "under" is destroyed before the memory context
    // and must not still be selected.
    memory.SelectObject(previous);
    return TRUE;
}
