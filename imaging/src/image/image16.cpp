/*
 * Holds 16-bit samples in a buffer the object may own or only borrow, together with size,
 * resolution, bit depth and attached user data. Create, Attach, CopyFrom and TakeOver go through
 * Reset, as the destructor does, so old contents are given up before new ones are stored.
 * Ownership flags decide whether a buffer is deleted or merely forgotten. Resolutions are kept per
 * inch and converted to pixels per metre on request.
 */
#include "imaging/image16.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "imaging/image.h"
#include "platform/dib_records.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

// For example, 300 dpi gives 300 / 2.54 * 100 + 0.5 = 11811.52, floored to 11811. The DWORD cast
// reads a negative value as a huge positive one, which ends at the limit.
LONG Image16DpiToPpm(LONG dpi)
{
    // Resolutions come from file headers: results beyond 32 bits are held at the limit.
    return static_cast<LONG>(std::min(std::floor(static_cast<DWORD>(dpi) / 2.54 * 100.0 + 0.5), 2147483647.0));
}

}  // namespace

COIPImage16Bit::COIPImage16Bit(const COIPImage16Bit* source, bool copySamples)
{
    CopyFrom(source, copySamples);
}

COIPImage16Bit::~COIPImage16Bit()
{
    Reset();
}

BOOL COIPImage16Bit::IsValid() const
{
    return m_samples != nullptr && m_width != 0 && m_height != 0 && m_pitch >= m_width && m_bitsStored >= 1 &&
           m_bitsStored <= 16;
}

// Leaves the size and the owned flag as they were, so callers set them afterwards. Owned data must
// come from new BYTE[] to match this delete[].
void COIPImage16Bit::FreeUserData()
{
    if (m_userDataOwned)
        delete[] static_cast<BYTE*>(m_userData);
    m_userData = nullptr;
}

void COIPImage16Bit::SetUserData(void* data, DWORD size, bool owned)
{
    FreeUserData();
    m_userData = data;
    m_userDataSize = size;
    m_userDataOwned = owned;
}

void COIPImage16Bit::Reset()
{
    if (m_samplesOwned)
        delete[] m_samples;
    m_samples = nullptr;
    m_width = m_pitch = 0;
    m_height = 0;
    m_xResolution = m_yResolution = 0;
    m_bitsStored = 0;
    m_samplesOwned = true;
    FreeUserData();
    m_userText.Empty();
    m_userDataSize = 0;
    m_userDataOwned = false;
    m_userValue1 = m_userValue2 = 0;
}

// A failed call leaves the object empty, because the fields are filled only after the allocation
// succeeds. The size check needs 64 bits: a pitch and height of 65536 make 8589934592 bytes, which
// would wrap to 0 in 32.
BOOL COIPImage16Bit::Create(DWORD width, LONG height, DWORD pitch, DWORD bitsStored, LONG xResolution,
                            LONG yResolution)
{
    Reset();
    // Negative heights and sample counts beyond the image library's limit
    // come only from damaged headers.
    if (width == 0 || height <= 0 || pitch < width || bitsStored < 1 || bitsStored > 16 ||
        uint64_t(pitch) * uint64_t(height) * 2 > kOIPMaxImageBytes) {
        OSPLastError = OSPTranslate("Invalid image parameter specified.");
        return FALSE;
    }
    m_samples = new (std::nothrow) uint16_t[size_t(pitch) * size_t(height)];
    if (m_samples == nullptr) {
        OSPLastError = OSPTranslate("Out of memory.");
        return FALSE;
    }
    m_width = width;
    m_height = height;
    m_pitch = pitch;
    m_bitsStored = bitsStored;
    m_xResolution = xResolution;
    m_yResolution = yResolution;
    m_samplesOwned = true;
    return TRUE;
}

BOOL COIPImage16Bit::Create(DWORD width, LONG height, DWORD bitsStored)
{
    return Create(width, height, width, bitsStored, 0, 0);
}

// Samples passed as owned must come from new uint16_t[], since Reset frees them with delete[]. The
// resolution stays zero until it is set.
BOOL COIPImage16Bit::Attach(uint16_t* samples, DWORD width, LONG height, DWORD pitch, DWORD bitsStored, bool owned)
{
    Reset();
    m_samples = samples;
    m_width = width;
    m_height = height;
    m_pitch = pitch;
    m_bitsStored = bitsStored;
    m_samplesOwned = owned;
    return TRUE;
}

// Attached user data is not copied. With copySamples false the new buffer is allocated but its
// contents are indeterminate.
BOOL COIPImage16Bit::CopyFrom(const COIPImage16Bit* source, bool copySamples)
{
    // This must come before Reset, which would free the very samples to be copied.
    if (source == this)
        return FALSE;
    Reset();
    if (source == nullptr) {
        OSPLastError = OSPTranslate("Invalid image parameter specified.");
        return FALSE;
    }
    if (!Create(source->m_width, source->m_height, source->m_pitch, source->m_bitsStored, source->m_xResolution,
                source->m_yResolution))
        return FALSE;
    if (copySamples)
        std::memcpy(m_samples, source->m_samples, size_t(m_height) * m_pitch * sizeof(uint16_t));
    return TRUE;
}

void COIPImage16Bit::TakeOver(COIPImage16Bit* source)
{
    Reset();
    if (source == nullptr || source == this)
        return;
    m_samples = source->m_samples;
    m_width = source->m_width;
    m_pitch = source->m_pitch;
    m_height = source->m_height;
    m_xResolution = source->m_xResolution;
    m_yResolution = source->m_yResolution;
    m_bitsStored = source->m_bitsStored;
    m_samplesOwned = source->m_samplesOwned;
    // The source keeps its pointer and size but no longer owns the samples, so it may read them
    // only while this object keeps them alive.
    source->m_samplesOwned = false;
    TakeAttachment(source);
}

void COIPImage16Bit::TakeAttachment(COIPImage16Bit* source)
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
    // Keeps two objects from deleting the same block. The source's owned flag may stay set, as
    // deleting a null pointer does nothing.
    source->m_userData = nullptr;
}

BOOL COIPImage16Bit::CopySamples(const COIPImage16Bit* source)
{
    if (source == nullptr || !IsValid() || !source->IsValid() || GetSampleCount() != source->GetSampleCount())
        return FALSE;
    // Attached buffers may overlap, which memmove allows and memcpy does not.
    std::memmove(m_samples, source->m_samples, size_t(GetSampleCount()) * sizeof(uint16_t));
    return TRUE;
}

// An invalid image yields an empty object, not null. A clone whose samples could not be allocated
// is empty too, so callers need IsValid as well as a null check.
COIPImage16Bit* COIPImage16Bit::Clone() const
{
    return new (std::nothrow) COIPImage16Bit(IsValid() ? this : nullptr, true);
}

// The size fields remain, but IsValid turns false. If the samples were owned, the caller must now
// delete[] them.
uint16_t* COIPImage16Bit::DetachSamples()
{
    uint16_t* samples = m_samples;
    m_samples = nullptr;
    return samples;
}

void COIPImage16Bit::GetSize(DWORD* width, LONG* height) const
{
    if (width)
        *width = m_width;
    if (height)
        *height = m_height;
}

void COIPImage16Bit::GetResolution(LONG* x, LONG* y) const
{
    if (x)
        *x = m_xResolution;
    if (y)
        *y = m_yResolution;
}

void COIPImage16Bit::GetResolutionPPM(LONG* x, LONG* y) const
{
    if (x)
        *x = GetXResolutionPPM();
    if (y)
        *y = GetYResolutionPPM();
}

LONG COIPImage16Bit::GetXResolutionPPM() const
{
    return Image16DpiToPpm(m_xResolution);
}

LONG COIPImage16Bit::GetYResolutionPPM() const
{
    return Image16DpiToPpm(m_yResolution);
}

void COIPImage16Bit::SetResolution(LONG x, LONG y)
{
    m_xResolution = x;
    m_yResolution = y;
}

// Reverses Image16DpiToPpm: 11811 gives 118.11 * 2.54 + 0.5 = 300.4994, floored to 300.
void COIPImage16Bit::SetResolutionPPM(LONG x, LONG y)
{
    m_xResolution = static_cast<LONG>(std::floor(static_cast<DWORD>(x) / 100.0 * 2.54 + 0.5));
    m_yResolution = static_cast<LONG>(std::floor(static_cast<DWORD>(y) / 100.0 * 2.54 + 0.5));
}

HGLOBAL COIPImage16Bit::CreateGlobalDIB() const
{
    if (!IsValid())
        return nullptr;
    // The DIB spans the whole pitch, not just the image width: a pitch of 5 becomes 6 samples, or
    // 12 bytes, and the zero-filled block leaves the sixth sample at 0.
    const DWORD width = (m_pitch + 1) / 2 * 2;
    const size_t rowBytes = size_t(width) * 2;  // an even sample count fills whole 4-byte units
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = static_cast<LONG>(width);
    header.biHeight = m_height;
    header.biPlanes = 1;
    header.biBitCount = 16;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(rowBytes * size_t(m_height));
    header.biXPelsPerMeter = GetXResolutionPPM();
    header.biYPelsPerMeter = GetYResolutionPPM();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof header + rowBytes * size_t(m_height));
    if (block == nullptr)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    if (bytes == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(bytes, &header, sizeof header);
    for (LONG row = 0; row < m_height; ++row)
        std::memcpy(bytes + sizeof header + rowBytes * size_t(row), GetRow(row), size_t(m_pitch) * 2);
    GlobalUnlock(block);
    return block;
}
