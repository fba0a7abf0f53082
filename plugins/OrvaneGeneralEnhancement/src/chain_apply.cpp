/*
 * Turns a packed DIB into a plane of doubles, hands the plane to XImgLib and builds a new DIB from
 * what comes back. ApplyChain checks the block, reduces the chain to the filters that are to run
 * and sends 16-bit grey to Apply16 and other kinds to Apply8. Both go through NewPlane and Run, so
 * the plane holds width times height values with no gap between rows. The caller's block is
 * neither freed nor returned here; the intermediate pictures belong to unique_ptrs, so the early
 * returns release them.
 */
#include "orvane_general_enhancement/chain_apply.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "imaging/dib_conversions.h"
#include "imaging/global_dib.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/rotate_custom.h"
#include "imaging/tone16.h"
#include "orvane_general_enhancement/ximglib.h"
#include "plugin_frame/plugin_module.h"
#include "utility/significant_bits.h"

namespace orvane_general_enhancement {

namespace {

using qm::plugin_frame::PluginModule;

// 16-bit grey in the DIB kinds of the image library.
constexpr int kGrey16Kind = 5;

std::unique_ptr<double[]> NewPlane(size_t width, size_t height)
{
    // An empty picture gives null with no error text from here; failed memory does set one.
    if (width == 0 || height == 0)
        return nullptr;
    std::unique_ptr<double[]> plane(new (std::nothrow) double[width * height]);
    if (!plane)
        PluginModule::SetError(qm::plugin_frame::kOutOfMemoryText);
    return plane;
}

bool Run(size_t width, size_t height, double* plane, const std::vector<XIMG_FILTER>& filters)
{
    // The library takes its sizes as int, so a side above 2147483647 is refused instead of being
    // cut by the casts below.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return false;
    XIMG_Process(static_cast<int>(width), static_cast<int>(height), 1, plane, filters.data(),
                 static_cast<int>(filters.size()));
    return true;
}

// A value from the library, saturated into 0..1; a value that is not a
// number counts as 0.
double Saturate(double v)
{
    return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
}

HGLOBAL Pack8(std::unique_ptr<COIPImage> result, bool invert)
{
    if (invert) {
        std::unique_ptr<COIPImage> inverted(OIPInvert(result.get(), nullptr));
        if (!inverted)
            return nullptr;
        result = std::move(inverted);
    }
    HGLOBAL block = result->CreateGlobalDIB(nullptr, 0);
    if (!block)
        PluginModule::SetError(qm::plugin_frame::kOutOfMemoryText);
    return block;
}

HGLOBAL Apply16(HGLOBAL dib, const std::vector<XIMG_FILTER>& filters, bool invert)
{
    std::unique_ptr<COIPImage16Bit> input(OIPImage16FromGlobalDIB(dib));
    if (!input)
        return nullptr;
    const size_t width = input->GetWidth();
    // The height is signed here: a negative one becomes 0, which NewPlane refuses, instead of
    // turning into a huge size_t.
    const size_t height = static_cast<size_t>(std::max<LONG>(input->GetHeight(), 0));
    std::unique_ptr<double[]> plane = NewPlane(width, height);
    if (!plane)
        return nullptr;
    // A 16-bit block says nothing of its depth: the samples show it.
    uint16_t used = 0;
    // ORing the samples gives a value with the same highest bit as the largest one: 1000 and 3000
    // give 3064, which needs 12 bits, so range becomes 4096 and 3000 enters the plane as about
    // 0.732.
    for (size_t y = 0; y < height; ++y) {
        const uint16_t* row = input->GetRow(static_cast<LONG>(y));
        for (size_t x = 0; x < width; ++x)
            used |= row[x];
    }
    const int bits = OSPCountSignificantBits(&used, 1, TRUE, 16);
    const double range = static_cast<double>(1u << bits);
    for (size_t y = 0; y < height; ++y) {
        const uint16_t* row = input->GetRow(static_cast<LONG>(y));
        double* out = plane.get() + y * width;
        for (size_t x = 0; x < width; ++x)
            out[x] = row[x] / range;
    }
    if (!Run(width, height, plane.get(), filters))
        return nullptr;
    // The clone brings the input's size; the check guards the loop below, which writes width
    // samples into each of height rows.
    std::unique_ptr<COIPImage16Bit> result(input->Clone());
    if (!result || result->GetWidth() != width || static_cast<size_t>(result->GetHeight()) != height) {
        PluginModule::SetError(qm::plugin_frame::kOutOfMemoryText);
        return nullptr;
    }
    // Set ahead of inversion and packing, so that both get a picture carrying the depth the
    // scaling used.
    result->SetBitsStored(static_cast<DWORD>(bits));
    // A full 1.0 scales to range itself, one past the largest sample: with 12 bits 4096 is held to
    // 4095, and with 16 bits 65536 would not fit a uint16_t.
    const double highest = range - 1.0;
    for (size_t y = 0; y < height; ++y) {
        uint16_t* row = result->GetRow(static_cast<LONG>(y));
        const double* in = plane.get() + y * width;
        for (size_t x = 0; x < width; ++x)
            row[x] = static_cast<uint16_t>(std::min(Saturate(in[x]) * range, highest));
    }
    if (invert) {
        std::unique_ptr<COIPImage16Bit> inverted(OIPInvert16(result.get(), nullptr));
        if (!inverted)
            return nullptr;
        result = std::move(inverted);
    }
    HGLOBAL block = result->CreateGlobalDIB();
    if (!block)
        PluginModule::SetError(qm::plugin_frame::kOutOfMemoryText);
    return block;
}

HGLOBAL Apply8(HGLOBAL dib, const std::vector<XIMG_FILTER>& filters, bool invert)
{
    std::unique_ptr<COIPImage> input(OIPImageFromGlobalDIB(dib));
    if (!input)
        return nullptr;
    // The working grey picture: the input itself when it already is 8-bit
    // grey, else its grey conversion; the result is made the same way.
    const bool grey = input->GetBitsPerPixel() == 8 && input->HasGrayscalePalette();
    std::unique_ptr<COIPImage> working(grey ? input->Clone(TRUE) : OIPConvertTo8BitGray(input.get(), nullptr));
    if (!working) {
        PluginModule::SetError(qm::plugin_frame::kOutOfMemoryText);
        return nullptr;
    }
    // The decoded input is done with, and goes before the plane, at eight bytes a pixel, is
    // allocated.
    input.reset();
    const size_t width = working->GetWidth(), height = working->GetHeight();
    std::unique_ptr<double[]> plane = NewPlane(width, height);
    if (!plane)
        return nullptr;
    for (size_t y = 0; y < height; ++y) {
        const BYTE* row = working->GetBufferRow(static_cast<DWORD>(y));
        double* out = plane.get() + y * width;
        for (size_t x = 0; x < width; ++x)
            out[x] = row[x] / 255.0;
    }
    if (!Run(width, height, plane.get(), filters))
        return nullptr;
    for (size_t y = 0; y < height; ++y) {
        BYTE* row = working->GetBufferRow(static_cast<DWORD>(y));
        const double* in = plane.get() + y * width;
        // The cast drops the fraction: 0.5 gives 127.5 and is stored as 127. Saturating first
        // keeps the product within what a BYTE can hold.
        for (size_t x = 0; x < width; ++x)
            row[x] = static_cast<BYTE>(Saturate(in[x]) * 255.0);
    }
    return Pack8(std::move(working), invert);
}

}  // namespace

HGLOBAL ApplyChain(HGLOBAL dib, const FilterChain& chain, bool invert, bool stamp)
{
    if (!dib) {
        PluginModule::SetError(qm::plugin_frame::kNullImageText);
        return nullptr;
    }
    const int kind = OIPGetGlobalDIBKind(dib);
    if (kind == 0)
        return nullptr;
    // Done before the pixels are decoded: a chain of blurs alone comes out empty for a stamp and
    // ends here with null.
    const std::vector<XIMG_FILTER> filters = WorkingFilters(chain, stamp);
    if (filters.empty())
        return nullptr;
    return kind == kGrey16Kind ? Apply16(dib, filters, invert) : Apply8(dib, filters, invert);
}

}  // namespace orvane_general_enhancement
