#include "platform/dib_section.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/kept_memory.h"
#include "platform/win_error.h"

namespace qm::platform {

namespace {

constexpr std::size_t kBitsAlignment = 16;

std::size_t BitsOffset() noexcept
{
    return (sizeof(DibSection) + kBitsAlignment - 1) / kBitsAlignment * kBitsAlignment;
}

// The block of a section whose bits take `size` bytes: the record, then the bits.
std::size_t BlockBytes(uint64_t size) noexcept
{
    return static_cast<std::size_t>((BitsOffset() + size + 15) / 16 * 16);
}

}  // namespace

const DibSection* DibSectionOf(HGDIOBJ handle) noexcept
{
    if (!handle)
        return nullptr;
    const auto* header = reinterpret_cast<const GdiHandleHeader*>(handle);
    if (header->marker != kDibSectionMarker)
        return nullptr;
    return reinterpret_cast<const DibSection*>(handle);
}

DibSection* MutableDibSectionOf(HGDIOBJ handle) noexcept
{
    return const_cast<DibSection*>(DibSectionOf(handle));
}

namespace {

// A header whose marker names nobody (a freed section, a stray pointer) is
// not followed further.
const GdiHandleHeader* ForeignObject(HGDIOBJ handle) noexcept
{
    if (!handle)
        return nullptr;
    const auto* header = reinterpret_cast<const GdiHandleHeader*>(handle);
    return header->marker == kUiGdiObjectMarker && header->ops ? header : nullptr;
}

}  // namespace

// Both section makers: `zeroed` says whether the bits start at zero.
HBITMAP MakeDibSection(const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, bool zeroed);

}  // namespace qm::platform

using qm::platform::DibSection;

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    return qm::platform::MakeDibSection(info, usage, bits, section, true);
}

HBITMAP qm::platform::CreateDibSectionForOverwrite(const BITMAPINFO* info, UINT usage, void** bits)
{
    return MakeDibSection(info, usage, bits, nullptr, false);
}

HBITMAP qm::platform::MakeDibSection(const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, bool zeroed)
{
    if (bits)
        *bits = nullptr;
    if (!info || section || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const WORD depth = h.biBitCount;
    const bool fields = h.biCompression == BI_BITFIELDS && (depth == 16 || depth == 32);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 ||
        (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) ||
        (h.biCompression != BI_RGB && !fields)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Computed in 64 bits: a width and height from a caller must not wrap the size.
    const uint64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    const uint64_t stride = (static_cast<uint64_t>(h.biWidth) * depth + 31) / 32 * 4;
    const uint64_t size = stride * height;
    if (size > 0x7FFFFFFFu) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A kept block of the size when there is one (platform/kept_memory.h):
    // an operation's result is mostly the size of the image the last one
    // dropped. Cleared only for a caller that does not overwrite it; else
    // calloc's (16-byte aligned as malloc is), which for large blocks takes
    // fresh zero pages instead of writing every byte.
    const std::size_t bytes = qm::platform::BlockBytes(size);
    void* block = zeroed ? qm::platform::TakeZeroedMemory(bytes) : qm::platform::TakeMemory(bytes);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* dib = new (block) DibSection{};
    dib->header.marker = qm::platform::kDibSectionMarker;
    dib->info = h;
    dib->info.biSize = sizeof(BITMAPINFOHEADER);
    dib->info.biSizeImage = static_cast<DWORD>(size);
    dib->stride = static_cast<LONG>(stride);
    dib->bits = static_cast<BYTE*>(block) + qm::platform::BitsOffset();
    // The colour table (or the three masks of BI_BITFIELDS) follows the header.
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    if (fields) {
        dib->colorCount = 3;
        std::memcpy(dib->colors, table, 3 * sizeof(RGBQUAD));
    } else if (depth <= 8) {
        uint32_t count = h.biClrUsed ? h.biClrUsed : 1u << depth;
        if (count > (1u << depth))
            count = 1u << depth;
        dib->colorCount = count;
        if (usage == DIB_RGB_COLORS)
            std::memcpy(dib->colors, table, count * sizeof(RGBQUAD));
    }
    if (bits)
        *bits = dib->bits;
    return reinterpret_cast<HBITMAP>(dib);
}

int GetObjectW(HGDIOBJ handle, int size, void* out)
{
    const DibSection* dib = qm::platform::DibSectionOf(handle);
    if (const auto* foreign = dib ? nullptr : qm::platform::ForeignObject(handle))
        return foreign->ops->describe(foreign, size, out);
    if (!dib) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!out)
        return static_cast<int>(sizeof(DIBSECTION));
    if (size < static_cast<int>(sizeof(BITMAP))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAP bitmap{};
    bitmap.bmType = 0;
    bitmap.bmWidth = dib->info.biWidth;
    bitmap.bmHeight = dib->info.biHeight < 0 ? -dib->info.biHeight : dib->info.biHeight;
    bitmap.bmWidthBytes = dib->stride;
    bitmap.bmPlanes = 1;
    bitmap.bmBitsPixel = dib->info.biBitCount;
    bitmap.bmBits = dib->bits;
    if (size < static_cast<int>(sizeof(DIBSECTION))) {
        std::memcpy(out, &bitmap, sizeof bitmap);
        return static_cast<int>(sizeof(BITMAP));
    }
    DIBSECTION section{};
    section.dsBm = bitmap;
    section.dsBmih = dib->info;
    if (dib->info.biCompression == BI_BITFIELDS)
        std::memcpy(section.dsBitfields, dib->colors, sizeof section.dsBitfields);
    std::memcpy(out, &section, sizeof section);
    return static_cast<int>(sizeof(DIBSECTION));
}

BOOL DeleteObject(HGDIOBJ handle)
{
    if (const auto* foreign = qm::platform::ForeignObject(handle))
        return foreign->ops->destroy(const_cast<qm::platform::GdiHandleHeader*>(foreign));
    DibSection* dib = qm::platform::MutableDibSectionOf(handle);
    if (!dib)
        return FALSE;
    if (dib->uiRelease && !dib->uiRelease(dib)) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    // Cleared so that a stale handle is no longer taken for a section.
    dib->header.marker = 0;
    qm::platform::GiveBackMemory(dib, qm::platform::BlockBytes(dib->info.biSizeImage));
    return TRUE;
}
