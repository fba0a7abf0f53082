/*
 * Holds a 1, 8 or 24-bit picture in a DIB section, with its palette, resolution and attached user
 * data, and converts it to and from a flat byte block and to a global DIB. The Create variants end
 * in CreateSection, which checks the size, makes the section and has FillWhite prepare it;
 * cloning, cropping and deserializing build on them. The buffer is stored bottom row first, so
 * code that takes an image row y reads buffer row m_height - 1 - y. The image owns its section and
 * palette, and user data when told so. The palette lives twice, in m_palette and in the section's
 * colour table, and SetPalette keeps the two in step.
 */
#include "imaging/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "imaging/row_loop.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

// Bytes that hold pixels in one row, before padding. A started byte counts at 1 bit: width 10
// needs 2. The sum is done in 64 bits so that a huge width cannot wrap, and any depth other than 1
// or 8 is taken as 24.
uint64_t UnpaddedStride(DWORD width, DWORD bits)
{
    switch (bits) {
    case 1: return (uint64_t(width) + 7) / 8;
    case 8: return width;
    default: return 3 * uint64_t(width);
    }
}

// The cast reads a negative dpi as a very large one, which then ends at the limit. 300 dpi gives
// 11811, and PpmToDpi turns that back into 300.
LONG DpiToPpm(LONG dpi)
{
    // Resolutions come from file headers: results beyond 32 bits are held at the limit.
    return static_cast<LONG>(std::min(std::floor(static_cast<DWORD>(dpi) / 2.54 * 100.0 + 0.5), 2147483647.0));
}

// No limit is needed here: even the largest 32-bit input comes to about 109 million dpi, which
// fits a LONG.
LONG PpmToDpi(LONG ppm)
{
    return static_cast<LONG>(std::floor(static_cast<DWORD>(ppm) / 100.0 * 2.54 + 0.5));
}

// Swaps the red and blue bytes, so 0x0000FF becomes 0xFF0000. The swap is its own inverse, which
// is why SetPixelRGBQuad can use it in the other direction.
DWORD ColorrefToQuad(COLORREF colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

}  // namespace

COIPImage::COIPImage() = default;

COIPImage::~COIPImage()
{
    delete[] m_palette;
    FreeSection();
    FreeUserData();
}

// m_pixels points into memory that belongs to the section, so the two are cleared together.
// Repeated calls do nothing more.
void COIPImage::FreeSection()
{
    if (m_section != nullptr)
        DeleteObject(m_section);
    m_section = nullptr;
    m_pixels = nullptr;
}

// Reads the section's own table, not m_palette. Null for 24-bit images and for sections without
// colours.
const RGBQUAD* COIPImage::GetColorTable() const
{
    const qm::platform::DibSection* section = qm::platform::DibSectionOf(m_section);
    return section && section->colorCount != 0 && m_bitsPerPixel <= 8 ? section->colors : nullptr;
}

DWORD COIPImage::GetColorTableCount() const
{
    const RGBQUAD* table = GetColorTable();
    return table ? qm::platform::DibSectionOf(m_section)->colorCount : 0;
}

// Owned data is released as a BYTE array, so it must have been allocated as one. The size and the
// owned flag stay as they are; the null pointer is what makes a second call harmless.
void COIPImage::FreeUserData()
{
    if (m_userDataOwned)
        delete[] static_cast<BYTE*>(m_userData);
    m_userData = nullptr;
}

// With owned set, the image deletes data later; otherwise the caller keeps it alive and frees it.
// The block held before is released first, so an owned block must not be passed in again.
void COIPImage::SetUserData(void* data, DWORD size, bool owned)
{
    FreeUserData();
    m_userData = data;
    m_userDataSize = size;
    m_userDataOwned = owned;
}

// Drops the palette as well, unlike CreateSection, which keeps m_palette and copies it into the
// new section.
void COIPImage::Reset()
{
    delete[] m_palette;
    m_palette = nullptr;
    FreeSection();
    FreeUserData();
    m_fileKind = 0;
    m_name.Empty();
    m_userText.Empty();
    m_userDataSize = 0;
    m_userValue1 = m_userValue2 = 0;
    m_fileSize = 0;
    m_width = m_height = 0;
    m_xResolution = m_yResolution = 0;
    m_paletteCount = 0;
    m_bitsPerPixel = 24;
}

CString COIPImage::GetLastErrorText() const
{
    return OSPLastError;
}

BOOL COIPImage::IsValid() const
{
    return m_pixels != nullptr;
}

// Pixel bytes including row padding, plus 4 bytes for each palette entry; no header is counted.
DWORD COIPImage::GetDIBBytes() const
{
    return m_imageBytes + 4 * m_paletteCount;
}

bool COIPImage::IsSupportedDepth(DWORD bitsPerPixel)
{
    return bitsPerPixel == 1 || bitsPerPixel == 8 || bitsPerPixel == 24;
}

BOOL COIPImage::Create(DWORD width, DWORD height, DWORD bitsPerPixel)
{
    return Create(nullptr, width, height, 1, 1, bitsPerPixel);
}

BOOL COIPImage::Create(DWORD width, DWORD height, LONG xResolution, LONG yResolution, DWORD bitsPerPixel)
{
    return Create(nullptr, width, height, xResolution, yResolution, bitsPerPixel);
}

BOOL COIPImage::Create(const char* name, DWORD width, DWORD height, LONG xResolution, LONG yResolution,
                       DWORD bitsPerPixel)
{
    return CreateSection(name, width, height, xResolution, yResolution, bitsPerPixel, true);
}

// The caller must write every pixel afterwards, since only the row padding is set here.
BOOL COIPImage::CreateUnfilled(const char* name, DWORD width, DWORD height, LONG xResolution, LONG yResolution,
                               DWORD bitsPerPixel)
{
    return CreateSection(name, width, height, xResolution, yResolution, bitsPerPixel, false);
}

// Common end of the Create variants. After a failure to make the section the new size is already
// stored but m_pixels is null, so IsValid tells whether there is a picture.
BOOL COIPImage::CreateSection(const char* name, DWORD width, DWORD height, LONG xResolution, LONG yResolution,
                              DWORD bitsPerPixel, bool fill)
{
    m_name = name ? name : "";
    if (!IsSupportedDepth(bitsPerPixel)) {
        OSPSetLastErrorFormatted("Invalid bits-per-pixel (%lu)", static_cast<unsigned long>(bitsPerPixel));
        return FALSE;
    }
    // Sizes come from file headers: the byte count is worked out in 64 bits
    // and refused beyond what one image may hold, before anything changes.
    const uint64_t unpadded = UnpaddedStride(width, bitsPerPixel);
    // Rows are padded to a multiple of 4 bytes: 24-bit width 5 needs 15, giving a stride of 16 and
    // a padding of 1.
    const uint64_t stride = (unpadded + 3) / 4 * 4;
    // Dividing the limit avoids multiplying unchecked sizes. height is tested for zero first,
    // because the division depends on it.
    if (width == 0 || height == 0 || stride > kOIPMaxImageBytes / height) {
        OSPSetLastErrorFormatted("Invalid image dimensions (%lux%lu)", static_cast<unsigned long>(width),
                                 static_cast<unsigned long>(height));
        return FALSE;
    }
    // The old section goes only once the new size has been accepted, so a refused request leaves
    // the old pixels in place.
    FreeSection();
    m_width = width;
    m_height = height;
    SetResolution(xResolution, yResolution);
    m_bitsPerPixel = bitsPerPixel;
    m_stride = static_cast<DWORD>(stride);
    m_rowPadding = static_cast<DWORD>(stride - unpadded);
    m_imageBytes = static_cast<DWORD>(stride * height);

    const DWORD tableMinimum = bitsPerPixel == 8 ? 256 : (bitsPerPixel == 1 ? 2 : 0);
    // Comes out as exactly 256 entries at 8 bits and 2 at 1 bit, whatever the palette holds: 16
    // and 300 palette entries both give 256.
    const DWORD tableCount = bitsPerPixel == 24 ? 0 : std::min(std::max(m_paletteCount, tableMinimum), tableMinimum);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info{};
    LONG ppmX = 0;
    LONG ppmY = 0;
    // Reads back the resolution stored by SetResolution above, so zero has already become 1.
    GetResolutionPPM(&ppmX, &ppmY);
    // A positive height makes the DIB bottom-up, which the row flips in the pixel methods rely on.
    info.header = {sizeof(BITMAPINFOHEADER), static_cast<LONG>(width), static_cast<LONG>(height), 1,
                   static_cast<WORD>(bitsPerPixel), BI_RGB, m_imageBytes, ppmX, ppmY, 0, 0};
    // A shorter palette leaves the remaining entries at zero, and a longer one is cut to the
    // table.
    if (m_palette != nullptr)
        std::copy_n(m_palette, std::min(m_paletteCount, tableCount), info.colors);
    void* bits = nullptr;
    // A picture of whole bytes per pixel has every byte written: whitened
    // below when filled, else every pixel by its maker and its padding
    // whitened below. Its memory is not cleared first. Rows of 1 and 4 bits
    // keep the cleared start, as the bits past the last pixel of a row share
    // its byte.
    const auto* header = reinterpret_cast<const BITMAPINFO*>(&info);
    m_section = bitsPerPixel >= 8 ? qm::platform::CreateDibSectionForOverwrite(header, DIB_RGB_COLORS, &bits)
                                  : CreateDIBSection(nullptr, header, DIB_RGB_COLORS, &bits, nullptr, 0);
    GdiFlush();
    m_pixels = static_cast<BYTE*>(bits);
    if (m_section == nullptr || m_pixels == nullptr) {
        FreeSection();
        return FALSE;
    }
    return FillWhite(fill);
}

// Byte 255 is white at 24 bits and sets every bit at 1 bit. At 8 bits a pixel is a palette index,
// so the entry nearest to white is looked up, with 255 kept when there is no palette.
BOOL COIPImage::FillWhite(bool wholeRows)
{
    BYTE fill = 255;
    if (m_bitsPerPixel == 8 && m_palette != nullptr && m_paletteCount != 0)
        FindNearestPaletteIndex(0xFFFFFF, &fill);
    if (!wholeRows) {
        // The section's memory starts at zero; only the bytes no operation
        // writes are made as Create makes them.
        if (m_rowPadding != 0)
            for (DWORD r = 0; r < m_height; ++r)
                std::memset(m_pixels + size_t(r) * m_stride + (m_stride - m_rowPadding), fill, m_rowPadding);
        return TRUE;
    }
    // A large picture is filled by the workers, a stretch each, so that its
    // pages are first touched on many processors at once.
    constexpr uint32_t kStretch = uint32_t(1) << 20;
    // Below 8 MiB a single memset does the whole job.
    if (m_imageBytes < 8 * kStretch) {
        std::memset(m_pixels, fill, m_imageBytes);
        return TRUE;
    }
    // Rounded up: 8.5 MiB makes 9 stretches, and the min in the lambda cuts the last one to half a
    // MiB so that it ends with the buffer.
    const uint32_t stretches = (m_imageBytes + kStretch - 1) / kStretch;
    BYTE* pixels = m_pixels;
    const DWORD total = m_imageBytes;
    // Stretches do not overlap, so the workers need no lock. parallel_for returns only when all
    // are done, which keeps the captured locals alive long enough.
    const auto fillStretches = [pixels, total, fill](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i)
            std::memset(pixels + size_t(i) * kStretch, fill, std::min<size_t>(kStretch, total - size_t(i) * kStretch));
    };
#if defined(__SANITIZE_THREAD__)
    oip_detail::SplitForSanitizer(0, stretches, 1, fillStretches);
#else
    tbb::parallel_for(tbb::blocked_range<uint32_t>(0, stretches, 1),
                      [&](const tbb::blocked_range<uint32_t>& range) { fillStretches(range.begin(), range.end()); });
#endif
    return TRUE;
}

BOOL COIPImage::CreateFromInfo(tagOIPImageInfo info)
{
    // The name may fill its array without a terminator. info is a copy, so the caller's structure
    // is not changed.
    info.name[sizeof(info.name) - 1] = '\0';
    return Create(info.name, info.width, info.height, info.xResolution, info.yResolution, info.bitsPerPixel);
}

// Takes over name, size, resolution and depth only; palette and pixels are left to the caller, as
// CopyFrom shows.
BOOL COIPImage::CreateLike(const COIPImage* model)
{
    if (model == nullptr)
        return FALSE;
    return Create(model->m_name, model->m_width, model->m_height, model->m_xResolution, model->m_yResolution,
                  model->m_bitsPerPixel);
}

COIPImage* COIPImage::Clone(BOOL copyPixels) const
{
    return CloneOf(copyPixels != FALSE, true);
}

// For callers that write every pixel themselves; the palette is still copied.
COIPImage* COIPImage::CloneUnfilled() const
{
    return CloneOf(false, false);
}

// Returns a new image the caller must delete, or null if any step fails. An image of 8 bits or
// fewer without a palette cannot be cloned, because CopyPalette then returns null. User text, user
// data and file size are not carried over.
COIPImage* COIPImage::CloneOf(bool copyPixels, bool fill) const
{
    auto* clone = new (std::nothrow) COIPImage;
    if (clone == nullptr)
        return nullptr;
    // A copy's pixels and padding are all copied over: never whitened first.
    const BOOL created = fill && !copyPixels ? clone->CreateLike(this)
                              : clone->CreateUnfilled(m_name, m_width, m_height, m_xResolution, m_yResolution,
                                                      m_bitsPerPixel);
    if (!created) {
        delete clone;
        return nullptr;
    }
    if (m_bitsPerPixel <= 8) {
        RGBQUAD* palette = CopyPalette();
        if (palette == nullptr) {
            delete clone;
            return nullptr;
        }
        // The clone owns the copied palette from here on, so the paths above that give up only
        // delete the clone.
        clone->SetPalette(m_paletteCount, palette);
    }
    // Both images have the same size and depth, hence the same stride, so one block copy covers
    // all rows and their padding.
    if (copyPixels)
        std::memcpy(clone->m_pixels, m_pixels, m_imageBytes);
    clone->m_fileKind = m_fileKind;
    clone->m_flipped = m_flipped;
    clone->m_userValue1 = m_userValue1;
    clone->m_userValue2 = m_userValue2;
    return clone;
}

// CreateLike replaces this image's pixels first, so a failure to copy the palette afterwards
// returns FALSE with the old picture already gone.
BOOL COIPImage::CopyFrom(const COIPImage* source)
{
    if (source == nullptr || source == this || !CreateLike(source))
        return FALSE;
    if (source->m_bitsPerPixel <= 8) {
        RGBQUAD* palette = source->CopyPalette();
        if (palette == nullptr)
            return FALSE;
        SetPalette(source->m_paletteCount, palette);
    }
    std::memcpy(m_pixels, source->m_pixels, m_imageBytes);
    m_fileKind = source->m_fileKind;
    m_flipped = source->m_flipped;
    return TRUE;
}

// Moves the whole picture without copying pixels: section, palette and user data change owner.
// With deleteSource set, source must have come from new and must not be used afterwards.
void COIPImage::TakeOver(COIPImage* source, BOOL deleteSource)
{
    Reset();
    if (source == nullptr || source == this)
        return;
    m_fileKind = source->m_fileKind;
    m_name = source->m_name;
    m_fileSize = source->m_fileSize;
    m_flipped = source->m_flipped;
    m_width = source->m_width;
    m_height = source->m_height;
    m_xResolution = source->m_xResolution;
    m_yResolution = source->m_yResolution;
    m_bitsPerPixel = source->m_bitsPerPixel;
    m_paletteCount = source->m_paletteCount;
    m_palette = source->m_palette;
    m_rowPadding = source->m_rowPadding;
    m_stride = source->m_stride;
    m_imageBytes = source->m_imageBytes;
    m_pixels = source->m_pixels;
    m_section = source->m_section;
    m_userText = source->m_userText;
    m_userData = source->m_userData;
    m_userDataSize = source->m_userDataSize;
    m_userDataOwned = source->m_userDataOwned;
    m_userValue1 = source->m_userValue1;
    m_userValue2 = source->m_userValue2;
    // Without these nulls both images would free the same memory. The source keeps its sizes but
    // is no longer valid.
    source->m_palette = nullptr;
    source->m_pixels = nullptr;
    source->m_section = nullptr;
    source->m_userData = nullptr;
    if (deleteSource)
        delete source;
}

// Moves only what is attached to the picture and leaves pixels and palette alone. The text and the
// two values are copied, while the data block changes owner.
void COIPImage::TakeAttachment(COIPImage* source)
{
    if (source == nullptr || source == this)
        return;
    FreeUserData();
    m_userText = source->m_userText;
    m_userData = source->m_userData;
    m_userDataSize = source->m_userDataSize;
    m_userDataOwned = source->m_userDataOwned;
    m_userValue1 = source->m_userValue1;
    m_userValue2 = source->m_userValue2;
    source->m_userData = nullptr;
}

// Only the byte counts are compared, so the caller must see to it that shape, depth and palette
// match.
BOOL COIPImage::CopyPixels(const COIPImage* source)
{
    if (source == nullptr || !IsValid() || !source->IsValid() || source->m_imageBytes != m_imageBytes)
        return FALSE;
    std::memmove(m_pixels, source->m_pixels, m_imageBytes);
    return TRUE;
}

// Makes destination a new image of the full requested size, even where the rectangle reaches past
// this one; the part without source pixels keeps what Create put there. x and y count from the top
// left.
BOOL COIPImage::CropInto(COIPImage* destination, DWORD x, DWORD y, DWORD width, DWORD height) const
{
    if (m_pixels == nullptr || destination == nullptr || destination == this)
        return FALSE;
    if (!destination->Create(m_name, width, height, m_xResolution, m_yResolution, m_bitsPerPixel))
        return FALSE;
    if (m_bitsPerPixel <= 8) {
        RGBQUAD* palette = CopyPalette();
        if (palette == nullptr)
            return FALSE;
        destination->SetPalette(m_paletteCount, palette);
    }
    if (m_bitsPerPixel == 1) {
        for (DWORD i = 0; i < height && uint64_t(y) + i < m_height; ++i)
            for (DWORD j = 0; j < width && uint64_t(x) + j < m_width; ++j)
                destination->SetBit(j, i, GetBit(x + j, y + i));
        return TRUE;
    }
    // Rows that reach past the bottom edge copy what overlaps, as the 1-bit
    // path does: destination image row i takes source image row y + i.
    const DWORD bytesPerPixel = m_bitsPerPixel / 8;
    // The sum is taken in 64 bits so that a large y cannot wrap back into range. Both images are
    // stored bottom-up, so each side flips its row by its own height.
    for (DWORD i = 0; i < height && uint64_t(y) + i < m_height; ++i) {
        const BYTE* from = GetBufferRow(m_height - 1 - (y + i));
        BYTE* to = destination->GetBufferRow(height - 1 - i);
        // Must come before the subtraction below, which would wrap for an x beyond the right edge.
        if (x >= m_width)
            break;
        // With m_width 1000, x 950 and width 100, only 50 columns are copied.
        const DWORD columns = std::min<DWORD>(width, m_width - x);
        std::memcpy(to, from + static_cast<size_t>(x) * bytesPerPixel, static_cast<size_t>(columns) * bytesPerPixel);
    }
    return TRUE;
}

void COIPImage::GetSize(DWORD* width, DWORD* height) const
{
    if (width)
        *width = m_width;
    if (height)
        *height = m_height;
}

void COIPImage::GetResolution(LONG* x, LONG* y) const
{
    if (x)
        *x = m_xResolution;
    if (y)
        *y = m_yResolution;
}

// Zero is stored as 1, so a resolution set here can be divided by.
void COIPImage::SetResolution(LONG x, LONG y)
{
    m_xResolution = x == 0 ? 1 : x;
    m_yResolution = y == 0 ? 1 : y;
}

// Converts at each call, since only dpi is stored; a value set through SetResolutionPPM can come
// back slightly different after rounding.
void COIPImage::GetResolutionPPM(LONG* x, LONG* y) const
{
    if (x)
        *x = DpiToPpm(m_xResolution);
    if (y)
        *y = DpiToPpm(m_yResolution);
}

void COIPImage::SetResolutionPPM(LONG x, LONG y)
{
    SetResolution(PpmToDpi(x), PpmToDpi(y));
}

double OIPDpiFromPixelsPerMetre(double pixelsPerMetre)
{
    return pixelsPerMetre / 100.0 * 2.54;
}

// A spacing of 0.1 mm is 10000 pixels per metre, or 254 dpi. Zero is answered with 1.0 instead of
// being divided by.
double OIPDpiFromPixelSpacing(double millimetres)
{
    if (millimetres == 0)
        return 1.0;
    return OIPDpiFromPixelsPerMetre(1000.0 / millimetres);
}

// --- palette ---------------------------------------------------------------

BOOL COIPImage::HasGrayscalePalette() const
{
    // A 1-bit image answers FALSE even if its two entries are black and white.
    if (m_palette == nullptr || m_bitsPerPixel == 1 || m_bitsPerPixel == 24)
        return FALSE;
    for (DWORD i = 0; i < m_paletteCount; ++i) {
        const RGBQUAD& entry = m_palette[i];
        if (entry.rgbRed != entry.rgbGreen || entry.rgbGreen != entry.rgbBlue)
            return FALSE;
    }
    return TRUE;
}

// An 8-bit image without a palette counts as colour, because HasGrayscalePalette needs one.
BOOL COIPImage::IsColor() const
{
    return m_bitsPerPixel != 1 && !HasGrayscalePalette();
}

BOOL COIPImage::IsPaletteColor() const
{
    return m_bitsPerPixel != 1 && m_bitsPerPixel != 24 && !HasGrayscalePalette();
}

// Asks whether an image in a colour format holds grey pixels only. Images that are grey or 1-bit
// by format therefore answer FALSE, not TRUE.
BOOL COIPImage::IsGreyContent() const
{
    if (m_bitsPerPixel == 1 || HasGrayscalePalette())
        return FALSE;
    if (m_height == 0)
        return TRUE;
    if (m_pixels == nullptr)
        return FALSE;
    const DWORD triples = m_stride / 3;
    for (DWORD row = 0; row < m_height; ++row) {
        const BYTE* bytes = GetBufferRow(row);
        for (DWORD i = 0; i < triples; ++i) {
            const BYTE* pixel = bytes + 3 * i;
            // Keeps the test out of the row padding: at 24 bits and width 3 the stride of 12 makes
            // 4 triples, but only 9 bytes are pixels, so the fourth is skipped.
            if (3 * i + 3 > UnpaddedStride(m_width, m_bitsPerPixel))
                break;
            if (pixel[0] != pixel[1] || pixel[1] != pixel[2])
                return FALSE;
        }
    }
    return TRUE;
}

// The caller owns the copy and must delete[] it or give it to SetPalette. Null stands for both no
// palette and no memory.
RGBQUAD* COIPImage::CopyPalette() const
{
    if (m_paletteCount == 0 || m_palette == nullptr)
        return nullptr;
    auto* copy = new (std::nothrow) RGBQUAD[m_paletteCount];
    if (copy != nullptr)
        std::copy_n(m_palette, m_paletteCount, copy);
    return copy;
}

// out may be null, which leaves a plain test of whether the index exists.
BOOL COIPImage::GetPaletteEntry(DWORD index, RGBQUAD* out) const
{
    if (index >= m_paletteCount || m_palette == nullptr)
        return FALSE;
    if (out)
        *out = m_palette[index];
    return TRUE;
}

// Takes ownership, so palette must come from new[] and hold count entries. With no pixels yet, the
// section's table is left for CreateSection to fill.
RGBQUAD* COIPImage::SetPalette(DWORD count, RGBQUAD* palette)
{
    // Passing the present palette again, for instance with another count, must not free it.
    if (palette != m_palette)
        delete[] m_palette;
    m_palette = palette;
    m_paletteCount = count;
    if (m_bitsPerPixel <= 8 && m_pixels != nullptr && m_palette != nullptr)
        SetColorTable(m_paletteCount, m_palette);
    return m_palette;
}

// Copies m_palette into the section once more, for when entries were changed in place rather than
// through SetPalette.
void COIPImage::UpdateColorTable()
{
    if (m_palette != nullptr)
        SetColorTable(m_paletteCount, m_palette);
}

void COIPImage::SetColorTable(DWORD count, const RGBQUAD* entries)
{
    qm::platform::DibSection* section = qm::platform::MutableDibSectionOf(m_section);
    if (m_bitsPerPixel > 8 || section == nullptr || entries == nullptr)
        return;
    // The section's table has a fixed length, so entries beyond it are dropped.
    std::copy_n(entries, std::min<DWORD>(count, section->colorCount), section->colors);
}

// Finds the entry with the smallest squared distance to a 0x00RRGGBB colour. For white, against
// black and (200, 200, 200), the distances are 195075 and 9075, so index 1 wins. On a tie the
// lower index stays. The index is set to 0 before the palette is checked, so a caller such as
// OIPFillImage may ignore the result.
BOOL COIPImage::FindNearestPaletteIndex(DWORD colour, BYTE* index) const
{
    if (index == nullptr)
        return FALSE;
    *index = 0;
    if (m_paletteCount == 0 || m_bitsPerPixel == 24 || m_palette == nullptr)
        return FALSE;
    const int blue = colour & 0xFF;
    const int green = (colour >> 8) & 0xFF;
    const int red = (colour >> 16) & 0xFF;
    // Negative means no candidate yet, so the first entry is taken whatever its distance.
    int best = -1;
    for (DWORD i = 0; i < m_paletteCount; ++i) {
        const int db = m_palette[i].rgbBlue - blue;
        const int dg = m_palette[i].rgbGreen - green;
        const int dr = m_palette[i].rgbRed - red;
        const int distance = db * db + dg * dg + dr * dr;
        if (distance == 0) {
            *index = static_cast<BYTE>(i);
            return TRUE;
        }
        if (best < 0 || distance < best) {
            best = distance;
            *index = static_cast<BYTE>(i);
        }
    }
    return TRUE;
}

BOOL COIPImage::FindNearestPaletteIndexColorref(COLORREF colour, BYTE* index) const
{
    return FindNearestPaletteIndex(ColorrefToQuad(colour), index);
}

// Gives the colour an image would really show for the one asked. Without a usable palette, as at
// 24 bits, the colour comes back unchanged with FALSE.
BOOL COIPImage::MapToPaletteColor(COLORREF colour, COLORREF* out) const
{
    if (out == nullptr)
        return FALSE;
    BYTE index = 0;
    if (!FindNearestPaletteIndexColorref(colour, &index)) {
        *out = colour;
        return FALSE;
    }
    const RGBQUAD& entry = m_palette[index];
    *out = RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
    return TRUE;
}

BOOL COIPImage::FindNearestInverseIndex(DWORD index, BYTE* out) const
{
    if (out == nullptr)
        return FALSE;
    // Indexes wrap at 256, so 300 is treated as 44.
    index %= 256;
    if (index >= m_paletteCount || m_palette == nullptr || m_bitsPerPixel == 24) {
        *out = 0;
        return FALSE;
    }
    const RGBQUAD& entry = m_palette[index];
    // Each channel is taken from 255: pure red (255, 0, 0) looks for the entry nearest to cyan (0,
    // 255, 255).
    const DWORD inverse = static_cast<DWORD>(255 - entry.rgbBlue) | (static_cast<DWORD>(255 - entry.rgbGreen) << 8) |
                          (static_cast<DWORD>(255 - entry.rgbRed) << 16);
    return FindNearestPaletteIndex(inverse, out);
}

// --- pixels ----------------------------------------------------------------

BOOL COIPImage::SetBitChecked(DWORD x, DWORD y, int value)
{
    if (y >= m_height || x >= m_width || m_pixels == nullptr || m_bitsPerPixel != 1)
        return FALSE;
    SetBit(x, y, value);
    return TRUE;
}

// Meant for 1-bit and 8-bit images. Neither this nor SetPixelIndex checks the position, so x and y
// must lie inside the image.
BOOL COIPImage::GetPixelIndex(DWORD x, DWORD y, BYTE* out) const
{
    if (out == nullptr)
        return FALSE;
    *out = m_bitsPerPixel == 1 ? static_cast<BYTE>(GetBit(x, y)) : GetBufferRow(m_height - 1 - y)[x];
    return TRUE;
}

BOOL COIPImage::SetPixelIndex(DWORD x, DWORD y, BYTE value)
{
    if (m_bitsPerPixel == 1)
        SetBit(x, y, value);
    else
        GetBufferRow(m_height - 1 - y)[x] = value;
    return TRUE;
}

// Writes three bytes without any check, so the image must be 24-bit and the position inside it.
// With height 100, y 0 lands in buffer row 99.
void COIPImage::SetPixelColorref(DWORD x, DWORD y, COLORREF colour)
{
    BYTE* pixel = GetBufferRow(m_height - 1 - y) + 3 * static_cast<size_t>(x);
    pixel[0] = GetBValue(colour);
    pixel[1] = GetGValue(colour);
    pixel[2] = GetRValue(colour);
}

void COIPImage::SetPixelRGBQuad(DWORD x, DWORD y, DWORD colour)
{
    SetPixelColorref(x, y, ColorrefToQuad(colour));
}

void COIPImage::SetPixelRGB(DWORD x, DWORD y, BYTE red, BYTE green, BYTE blue)
{
    SetPixelColorref(x, y, RGB(red, green, blue));
}

// The caller vouches for the position and for the pixels being there; a palette index is still
// checked by GetPaletteEntry. At 24 bits rgbReserved is left as it was.
BOOL COIPImage::GetPixelColorUnchecked(DWORD x, DWORD y, RGBQUAD* out) const
{
    if (m_bitsPerPixel == 1)
        return GetPaletteEntry(static_cast<DWORD>(GetBit(x, y)), out);
    const BYTE* row = GetBufferRow(m_height - 1 - y);
    if (m_bitsPerPixel == 8)
        return GetPaletteEntry(row[x], out);
    if (out) {
        const BYTE* pixel = row + 3 * static_cast<size_t>(x);
        out->rgbBlue = pixel[0];
        out->rgbGreen = pixel[1];
        out->rgbRed = pixel[2];
    }
    return TRUE;
}

// Checked form of GetPixelColorUnchecked: each test below records an error text before it returns
// FALSE.
BOOL COIPImage::GetPixelColor(DWORD x, DWORD y, RGBQUAD* out) const
{
    if (m_pixels == nullptr) {
        OSPSetLastErrorFormatted("Invalid image specified");
        return FALSE;
    }
    if (x >= m_width || y >= m_height) {
        OSPSetLastErrorFormatted("Image index out of range (%lux%lu)", static_cast<unsigned long>(x),
                                 static_cast<unsigned long>(y));
        return FALSE;
    }
    if (m_bitsPerPixel == 8) {
        const BYTE index = GetBufferRow(m_height - 1 - y)[x];
        if (index >= m_paletteCount) {
            OSPSetLastErrorFormatted("Color index out of range (%lu out of %lu)", static_cast<unsigned long>(index),
                                     static_cast<unsigned long>(m_paletteCount));
            return FALSE;
        }
    }
    return GetPixelColorUnchecked(x, y, out);
}

// --- blocks ----------------------------------------------------------------

namespace {

// Writes the lowest byte first, so 0x01020304 becomes 04 03 02 01, whatever the processor's byte
// order or the alignment of at.
void PutDword(BYTE* at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(value >> (8 * i));
}

DWORD GetDword(const BYTE* at)
{
    return static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) | (static_cast<DWORD>(at[2]) << 16) |
           (static_cast<DWORD>(at[3]) << 24);
}

}  // namespace

// Lays out eight DWORDs, then the pixel rows with their padding, then the palette; Deserialize
// reads the same offsets, so the two must change together. The caller must delete[] the block.
BYTE* COIPImage::Serialize(int* size) const
{
    const uint64_t total = 32 + uint64_t(m_imageBytes) + 4 * uint64_t(m_paletteCount);
    if (size)
        *size = static_cast<int>(total);
    // The length is reported as an int, which sets the upper limit.
    if (m_pixels == nullptr || total > 0x7FFFFFFF)
        return nullptr;
    auto* block = new (std::nothrow) BYTE[total];
    if (block == nullptr)
        return nullptr;
    PutDword(block, OIPImageBlockMagic);
    PutDword(block + 4, m_width);
    PutDword(block + 8, m_height);
    PutDword(block + 12, static_cast<DWORD>(m_xResolution));
    PutDword(block + 16, static_cast<DWORD>(m_yResolution));
    PutDword(block + 20, m_bitsPerPixel);
    PutDword(block + 24, m_paletteCount);
    PutDword(block + 28, m_imageBytes);
    std::memcpy(block + 32, m_pixels, m_imageBytes);
    if (m_paletteCount != 0 && m_palette != nullptr)
        std::memcpy(block + 32 + m_imageBytes, m_palette, 4 * size_t(m_paletteCount));
    return block;
}

// Returns the number of bytes used, or -1. A 24-bit image of 2 by 2 has a stride of 8, hence 16
// pixel bytes and 48 in all. Whatever *image holds is deleted first, even if reading then fails,
// so it must be null or an image made with new.
int COIPImage::Deserialize(COIPImage** image, const BYTE* block, size_t length)
{
    if (image == nullptr)
        return -1;
    delete *image;
    *image = nullptr;
    if (block == nullptr || length < 32 || GetDword(block) != OIPImageBlockMagic)
        return -1;
    const DWORD width = GetDword(block + 4);
    const DWORD height = GetDword(block + 8);
    const DWORD bits = GetDword(block + 20);
    const DWORD count = GetDword(block + 24);
    const DWORD bytes = GetDword(block + 28);
    // Summed in 64 bits, so counts from the block cannot wrap past the length test. Bytes after
    // the image are allowed, and the return value tells where they start.
    const uint64_t used = 32 + uint64_t(bytes) + 4 * uint64_t(count);
    if (used > length)
        return -1;
    // The pixel count must match the dimensions before anything is allocated:
    // a short block claiming a huge picture would otherwise make one first.
    if (!IsSupportedDepth(bits) || width == 0 || height == 0)
        return -1;
    const uint64_t stride = (UnpaddedStride(width, bits) + 3) / 4 * 4;
    if (stride > kOIPMaxImageBytes / height || stride * height != bytes)
        return -1;
    auto* made = new (std::nothrow) COIPImage;
    if (made == nullptr)
        return -1;
    if (!made->Create(nullptr, width, height, static_cast<LONG>(GetDword(block + 12)),
                      static_cast<LONG>(GetDword(block + 16)), bits) ||
        made->m_imageBytes != bytes) {
        delete made;
        return -1;
    }
    // The earlier tests proved that bytes lies within the block and equals the size of the new
    // buffer, so this copy fits at both ends.
    std::memcpy(made->m_pixels, block + 32, bytes);
    if (count != 0) {
        auto* palette = new (std::nothrow) RGBQUAD[count];
        if (palette == nullptr) {
            delete made;
            return -1;
        }
        std::memcpy(palette, block + 32 + bytes, 4 * size_t(count));
        made->SetPalette(count, palette);
    }
    *image = made;
    return static_cast<int>(used);
}

// Builds header, colour table and pixels in one movable block, which the caller must free or pass
// on. A given palette must hold count entries; without one the image's own palette and count are
// used. At 24 bits both arguments are ignored.
HGLOBAL COIPImage::CreateGlobalDIB(const RGBQUAD* palette, DWORD count) const
{
    if (m_pixels == nullptr)
        return nullptr;
    const RGBQUAD* table = nullptr;
    if (m_bitsPerPixel == 24) {
        count = 0;
    } else if (palette == nullptr) {
        table = m_palette;
        count = m_paletteCount;
    } else {
        table = palette;
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = static_cast<LONG>(m_width);
    header.biHeight = static_cast<LONG>(m_height);
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(m_bitsPerPixel);
    header.biCompression = BI_RGB;
    header.biSizeImage = m_imageBytes;
    GetResolutionPPM(&header.biXPelsPerMeter, &header.biYPelsPerMeter);
    header.biClrUsed = header.biClrImportant = count;
    const size_t total = sizeof header + 4 * size_t(count) + m_imageBytes;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
    if (block == nullptr)
        return nullptr;
    // A movable block's handle is not an address, so it must be locked before it is written.
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    if (bytes == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(bytes, &header, sizeof header);
    // The header announces count entries; entries the image cannot supply stay zero.
    if (table != nullptr && count != 0)
        std::memcpy(bytes + sizeof header, table, 4 * size_t(count));
    // The header's positive height says bottom-up, the order the rows already have, so they are
    // copied as one piece.
    std::memcpy(bytes + sizeof header + 4 * size_t(count), m_pixels, m_imageBytes);
    GlobalUnlock(block);
    return block;
}
