// Drawing, device-dependent copies and resources: the image's DIB section is
// selected into a memory device context and blitted from there.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/image.h"
#include "platform/resources.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_dib.h"
#include "platform/win_error.h"
#include "utility/translator.h"

namespace {

// What Windows answers when no resource of the name exists.
constexpr DWORD kResourceNameNotFound = 1814;

}  // namespace

namespace {

// The image's section selected into a memory context for one transfer.
class SelectedSection {
public:
    // m_previous stays null if either the context or the selection fails, and Memory() then
    // reports the failure as a null pointer.
    SelectedSection(CDC* target, HBITMAP section)
    {
        if (!m_memory.CreateCompatibleDC(target))
            return;
        m_previous = SelectObject(m_memory.GetSafeHdc(), section);
    }
    // The old bitmap goes back before m_memory is destroyed, which happens after this body. Until
    // then the section counts as selected, and GDI lets a bitmap be selected into only one context
    // at a time.
    ~SelectedSection()
    {
        if (m_previous != nullptr)
            SelectObject(m_memory.GetSafeHdc(), m_previous);
    }
    // A copy would restore the previous bitmap a second time.
    SelectedSection(const SelectedSection&) = delete;
    SelectedSection& operator=(const SelectedSection&) = delete;
    CDC* Memory() { return m_previous != nullptr ? &m_memory : nullptr; }

private:
    CDC m_memory;
    HGDIOBJ m_previous = nullptr;
};

}  // namespace

// Returns 0 when nothing could be drawn, otherwise the result of the blit. In a flipped image of
// 100 rows, sourceY 10 with sourceHeight 20 starts at row 100 - 10 - 1 = 89 and runs back to row
// 70.
int COIPImage::DrawStretched(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY,
                             int sourceWidth, int sourceHeight) const
{
    if (!IsValid() || dc == nullptr)
        return 0;
    SelectedSection selected(dc, m_section);
    if (selected.Memory() == nullptr)
        return 0;
    // A flipped image is mirrored into the same rectangle: the source rows
    // are taken upside down (a negative extent counts back from the row it
    // starts on, which is included).
    if (m_flipped)
        return dc->StretchBlt(x, y, width, height, selected.Memory(), sourceX,
                              static_cast<int>(m_height) - sourceY - 1, sourceWidth, -sourceHeight, SRCCOPY);
    return dc->StretchBlt(x, y, width, height, selected.Memory(), sourceX, sourceY, sourceWidth, sourceHeight,
                          SRCCOPY);
}

int COIPImage::BitBlt(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY) const
{
    if (!IsValid() || dc == nullptr)
        return 0;
    SelectedSection selected(dc, m_section);
    if (selected.Memory() == nullptr)
        return 0;
    return dc->BitBlt(x, y, width, height, selected.Memory(), sourceX, sourceY, SRCCOPY);
}

int COIPImage::BitBlt(CDC* dc, int x, int y) const
{
    return BitBlt(dc, x, y, static_cast<int>(m_width), static_cast<int>(m_height), 0, 0);
}

int COIPImage::StretchBlt(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                          int sourceHeight) const
{
    return DrawStretched(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight);
}

int COIPImage::StretchBlt(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                          int sourceHeight) const
{
    return StretchBlt(CDC::FromHandle(dc), x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight);
}

// Despite the name, this blits from the selected section just as StretchBlt does.
int COIPImage::StretchDIBits(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY,
                             int sourceWidth, int sourceHeight) const
{
    return DrawStretched(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight);
}

int COIPImage::StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY,
                             int sourceWidth, int sourceHeight) const
{
    return DrawStretched(CDC::FromHandle(dc), x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight);
}

// The caller owns the returned bitmap. On failure the unique_ptr deletes it and null is returned.
CBitmap* COIPImage::CreateDDB() const
{
    if (!IsValid())
        return nullptr;
    auto bitmap = std::make_unique<CBitmap>();
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr) ||
        !bitmap->CreateCompatibleBitmap(&memory, static_cast<int>(m_width), static_cast<int>(m_height)))
        return nullptr;
    CBitmap* previous = memory.SelectObject(bitmap.get());
    const int drawn = BitBlt(&memory, 0, 0);
    // The new bitmap must leave the context before it is handed out or deleted, because GDI does
    // not delete a bitmap that is still selected.
    memory.SelectObject(previous);
    return drawn ? bitmap.release() : nullptr;
}

// Expects an information header, then the colour table, then the pixels. Each part is reached by
// offsets taken from the header, so the sizes are checked before pixels or colours are read.
BOOL COIPImage::LoadFromResource(UINT resourceId)
{
    const auto resource = qm::platform::FindResource(qm::platform::kResourceTypeBitmap, resourceId);
    if (!resource || resource->size() < sizeof(BITMAPINFOHEADER)) {
        OSPSetLastErrorFormatted("Unable to load the bitmap from the application resources (error = %lu).",
                                 static_cast<unsigned long>(resource ? ERROR_INVALID_DATA : kResourceNameNotFound));
        return FALSE;
    }
    const unsigned char* data = resource->data();
    size_t size = resource->size();
    // Resources compiled from .bmp files keep their file header.
    if (size >= 14 + sizeof(BITMAPINFOHEADER) && data[0] == 'B' && data[1] == 'M') {
        // The test above asks for 14 + 40 = 54 bytes, so a full information header is still left
        // after the skip.
        data += 14;
        size -= 14;
    }
    BITMAPINFOHEADER header;
    // Copied out rather than cast, since skipping 14 bytes can leave the data misaligned for the
    // structure.
    std::memcpy(&header, data, sizeof header);
    const DWORD bits = header.biBitCount;
    // A zero biClrUsed stands for the full table of the bit depth: 8 bits give 256 colours, 4 bits
    // give 16, and 24 bits give none.
    const DWORD colours = header.biClrUsed != 0 ? header.biClrUsed : (bits < 24 ? (1u << bits) : 0u);
    const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (!Create(nullptr, static_cast<DWORD>(header.biWidth), static_cast<DWORD>(height), 1, 1, bits))
        return FALSE;
    SetResolutionPPM(header.biXPelsPerMeter, header.biYPelsPerMeter);
    // With a 40-byte header and 256 colours the pixels start at 40 + 4 * 256 = 1064. The sum is
    // done in 64 bits because a damaged count such as 0x40000000 would make the table size wrap to
    // 0 in 32.
    const uint64_t pixelsAt = uint64_t(header.biSize) + 4 * uint64_t(colours);
    if (header.biSize < sizeof header || pixelsAt + m_imageBytes > size) {
        // The image was already created, as m_imageBytes was needed for the check, so it is
        // emptied again to leave no image without its pixels.
        Reset();
        OSPSetLastErrorFormatted("Unable to load the bitmap from the application resources (error = %lu).",
                                 static_cast<unsigned long>(ERROR_INVALID_DATA));
        return FALSE;
    }
    // One block copy covers all rows, so the resource must pad its rows the same way as the image
    // does.
    std::memcpy(m_pixels, data + pixelsAt, m_imageBytes);
    // Such an image needs no palette. If its header still lists colours, pixelsAt has already
    // stepped over them.
    if (bits == 24)
        return TRUE;
    auto* palette = new (std::nothrow) RGBQUAD[colours];
    if (palette == nullptr) {
        OSPSetLastErrorFormatted("Out of memory");
        return FALSE;
    }
    // Stays within the resource, because the table ends at pixelsAt and that offset was checked
    // against the size.
    std::memcpy(palette, data + header.biSize, 4 * size_t(colours));
    SetPalette(colours, palette);
    return TRUE;
}

// "#123" loads resource 123. Any name without the "#" form, and a null pointer, ends in the
// not-found error.
BOOL COIPImage::LoadFromResource(const char* resourceName)
{
    // Resource names of the form "#123" name numeric resources, as in Windows;
    // this system's resource tables hold numeric identifiers only.
    if (resourceName != nullptr && resourceName[0] == '#') {
        char* end = nullptr;
        const unsigned long id = std::strtoul(resourceName + 1, &end, 10);
        // The first test rejects a lone "#", where no digits were read; the second rejects
        // trailing characters, as in "#12a".
        if (end != resourceName + 1 && *end == '\0')
            return LoadFromResource(static_cast<UINT>(id));
    }
    OSPSetLastErrorFormatted("Unable to load the bitmap from the application resources (error = %lu).",
                             static_cast<unsigned long>(kResourceNameNotFound));
    return FALSE;
}
