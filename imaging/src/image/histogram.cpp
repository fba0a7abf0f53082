/*
 * Counts how often each level occurs in the red, green and blue of an image, a rectangle of it, or
 * a buffer of 16-bit samples. The three arrays share one length, m_count, and are allocated, grown
 * and freed together, so an index below m_count is valid in all of them. Building walks the pixels
 * and goes through the Add methods, which grow the arrays when needed. It adds to the counts
 * already there; Clear starts afresh.
 */
#include "imaging/histogram.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "imaging/image.h"

COIPHistogram::~COIPHistogram()
{
    Clear();
}

void COIPHistogram::Clear()
{
    delete[] m_red;
    delete[] m_green;
    delete[] m_blue;
    m_red = m_green = m_blue = nullptr;
    m_count = 0;
}

BOOL COIPHistogram::EnsureSize(unsigned highestIndex)
{
    const uint64_t needed = uint64_t(highestIndex) + 1;
    if (m_count >= needed)
        return TRUE;
    // All three arrays are allocated before the old ones go, so a failure leaves the present
    // counts intact. The trailing () zeroes the new entries.
    int* red = new (std::nothrow) int[needed]();
    int* green = red ? new (std::nothrow) int[needed]() : nullptr;
    int* blue = green ? new (std::nothrow) int[needed]() : nullptr;
    if (blue == nullptr) {
        delete[] red;
        delete[] green;
        return FALSE;
    }
    if (m_red && m_green && m_blue) {
        std::copy_n(m_red, m_count, red);
        std::copy_n(m_green, m_count, green);
        std::copy_n(m_blue, m_count, blue);
    }
    // Clear also zeroes m_count and the pointers, so it must run after the copy and before the new
    // values are stored.
    Clear();
    m_red = red;
    m_green = green;
    m_blue = blue;
    m_count = static_cast<unsigned>(needed);
    return TRUE;
}

// channel is a reference to the member pointer because EnsureSize replaces the arrays; a copied
// pointer would still point at the freed one.
BOOL COIPHistogram::Add(int*& channel, unsigned index, int amount)
{
    if (index >= m_count && !EnsureSize(index))
        return FALSE;
    if (channel == nullptr)
        return FALSE;
    channel[index] += amount;
    return TRUE;
}

BOOL COIPHistogram::AddRed(unsigned index, int amount)
{
    return Add(m_red, index, amount);
}

BOOL COIPHistogram::AddGreen(unsigned index, int amount)
{
    return Add(m_green, index, amount);
}

BOOL COIPHistogram::AddBlue(unsigned index, int amount)
{
    return Add(m_blue, index, amount);
}

BOOL COIPHistogram::AddGrey(unsigned value)
{
    // Once red has succeeded, all three arrays reach value, so the other two cannot fail.
    if (!AddRed(value, 1))
        return FALSE;
    AddGreen(value, 1);
    AddBlue(value, 1);
    return TRUE;
}

int COIPHistogram::GetRed(unsigned index) const
{
    return index < m_count ? m_red[index] : 0;
}

int COIPHistogram::GetGreen(unsigned index) const
{
    return index < m_count ? m_green[index] : 0;
}

int COIPHistogram::GetBlue(unsigned index) const
{
    return index < m_count ? m_blue[index] : 0;
}

// counts must hold m_count entries. last is inclusive and cut to the final entry; a last below
// first gives counts[first].
int COIPHistogram::GetMaximum(const int* counts, unsigned first, unsigned last) const
{
    if (counts == nullptr || first >= m_count)
        return 0;
    int largest = counts[first];
    for (unsigned i = first; i <= std::min(last, m_count - 1); ++i)
        largest = std::max(largest, counts[i]);
    return largest;
}

BOOL COIPHistogram::BuildFromImage(const COIPImage* image, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return FALSE;
    const RECT whole{0, 0, static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())};
    return BuildFromImageRect(image, &whole, progress);
}

BOOL COIPHistogram::BuildFromImageRect(const COIPImage* image, const RECT* rectangle, OSPPositionCallback progress)
{
    if (m_count < 256 && !EnsureSize(255))
        return FALSE;
    if (image == nullptr || !image->IsValid() || rectangle == nullptr)
        return FALSE;
    // Negative edges become 0 before the cast, which would otherwise turn them into huge values.
    // right and bottom are exclusive: a span from -5 to 10 covers 0 to 9.
    const DWORD right = std::min<DWORD>(static_cast<DWORD>(std::max<LONG>(rectangle->right, 0)), image->GetWidth());
    const DWORD bottom =
        std::min<DWORD>(static_cast<DWORD>(std::max<LONG>(rectangle->bottom, 0)), image->GetHeight());
    if (right == 0 || bottom == 0)
        return TRUE;
    const DWORD left = static_cast<DWORD>(std::max<LONG>(rectangle->left, 0));
    const DWORD top = static_cast<DWORD>(std::max<LONG>(rectangle->top, 0));
    const DWORD bits = image->GetBitsPerPixel();
    const bool grey = bits == 8 && image->HasGrayscalePalette();
    for (DWORD r = top; r < bottom; ++r) {
        for (DWORD x = left; x < right; ++x) {
            if (bits == 1) {
                AddGrey(image->GetBit(x, r) ? 255 : 0);
            } else if (bits == 24) {
                const BYTE* pixel = image->GetBufferRow(r) + 3 * size_t(x);
                AddRed(pixel[2], 1);
                AddGreen(pixel[1], 1);
                AddBlue(pixel[0], 1);
            } else if (grey) {
                AddGrey(image->GetBufferRow(r)[x]);
            } else {
                RGBQUAD colour{};
                // An index outside the palette fails the lookup and is not counted.
                if (image->GetPixelColorUnchecked(x, r, &colour)) {
                    AddRed(colour.rgbRed, 1);
                    AddGreen(colour.rgbGreen, 1);
                    AddBlue(colour.rgbBlue, 1);
                }
            }
        }
        if (progress != nullptr)
            progress(double(r) / double(bottom));
    }
    return TRUE;
}

BOOL COIPHistogram::BuildFrom16Bit(const uint16_t* samples, unsigned bitsStored, unsigned width, unsigned height,
                                   unsigned pitch, OSPPositionCallback progress)
{
    if (samples == nullptr || bitsStored < 1 || bitsStored > 16)
        return FALSE;
    // Maps the stored range onto 0 to 255: at 12 bits, 2048 becomes 127. A sample above that range
    // is not cut: at 8 bits, 1000 is counted at index 1000 and grows the arrays.
    const double scale = 255.0 / double((1u << bitsStored) - 1);
    if (m_count != 255 && !EnsureSize(255))
        return FALSE;
    for (unsigned i = 0; i < height; ++i) {
        // pitch counts samples, not bytes.
        const uint16_t* row = samples + size_t(i) * pitch;
        for (unsigned x = 0; x < width; ++x)
            if (!AddGrey(static_cast<unsigned>(std::floor(row[x] * scale))))
                return FALSE;
        if (progress != nullptr)
            progress(double(i) / double(height));
    }
    return TRUE;
}
