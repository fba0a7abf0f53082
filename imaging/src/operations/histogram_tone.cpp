/*
 * Changes the tones of 8-bit grey images through a table of 256 output values, one for each input
 * byte. Equalizing and the normalizing functions run Start, then CountPass over the image or a
 * separate histogram source, build the table from the counts and apply it with SecondPass. The
 * dynamic functions compute their table from a formula and need no counts. The spot functions
 * count inside a rectangle and write a palette, leaving the pixels alone. Image results belong to
 * the caller, and Esc in either pass yields nullptr.
 */
#include "imaging/histogram_tone.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "imaging/image.h"
#include "imaging/palettes.h"
#include "operations/row_kernels.h"
#include "imaging/row_loop.h"

using namespace oip_detail;

namespace {

// The grey palette matters as much as the depth: the tables treat a pixel byte as its brightness,
// which holds only if the palette is a grey one.
bool IsGrey8(const COIPImage* image)
{
    return image != nullptr && image->IsValid() && image->GetBitsPerPixel() == 8 && image->HasGrayscalePalette();
}

// The first pass: how often each byte occurs in the source, rows in blocks
// (each task counts its rows apart, then adds its counts in), Esc and
// progress below 1/2 after each block.
bool CountPass(const COIPImage& source, OSPPositionCallback progress, uint64_t counts[256])
{
    // Tasks add to these together, so they are atomic. Relaxed order is enough because only the
    // sums matter, and they are read after the blocks have run.
    std::atomic<uint64_t> total[256] = {};
    const uint32_t width = source.GetWidth();
    const uint32_t blockRows = RowsPerBlock(width);
    const bool done = RunRowBlocks(0, source.GetHeight(), blockRows, progress, [&](uint32_t from, uint32_t to) {
        // Four tables in turn, so that runs of one value do not wait on one counter.
        uint32_t local[4][256] = {};
        for (uint32_t r = from; r < to; ++r) {
            const BYTE* row = source.GetBufferRow(r);
            uint32_t x = 0;
            for (; x + 4 <= width; x += 4) {
                ++local[0][row[x]];
                ++local[1][row[x + 1]];
                ++local[2][row[x + 2]];
                ++local[3][row[x + 3]];
            }
            // The last width % 4 pixels: with width 10, two rounds of four leave two for the first
            // table.
            for (; x < width; ++x)
                ++local[0][row[x]];
        }
        for (int v = 0; v < 256; ++v) {
            // The first term is widened so that the addition is done in 64 bits.
            const uint64_t n = uint64_t(local[0][v]) + local[1][v] + local[2][v] + local[3][v];
            if (n != 0)
                total[v].fetch_add(n, std::memory_order_relaxed);
        }
    }, 0.0, 0.5, OneTaskPerWorker(blockRows));
    // Counts are handed over even after a stop and are then incomplete, so callers must check the
    // return value before using them.
    for (int v = 0; v < 256; ++v)
        counts[v] = total[v].load(std::memory_order_relaxed);
    return done;
}

// The second pass through a table: rows in blocks when parallel, else one
// row at a time on the calling thread; progress from 1/2.
bool SecondPass(const COIPImage& image, COIPImage& result, const BYTE table[256], bool parallel,
                OSPPositionCallback progress)
{
    const uint32_t height = image.GetHeight();
    const uint32_t width = image.GetWidth();
    if (parallel)
        return RunRowBlocks(0, height, RowsPerBlock(width), progress, [&](uint32_t from, uint32_t to) {
            for (uint32_t y = from; y < to; ++y)
                LookUpRow(result.GetBufferRow(y), image.GetBufferRow(y), table, width);
        }, 0.5, 0.5);
    // This path checks Esc and reports after each row. With 200 rows, progress goes from 0.5 to
    // 0.9975.
    for (uint32_t y = 0; y < height; ++y) {
        const BYTE* from = image.GetBufferRow(y);
        BYTE* to = result.GetBufferRow(y);
        for (uint32_t x = 0; x < width; ++x)
            to[x] = table[from[x]];
        if (OIPGetEscapeMonitor().CheckEscape())
            return false;
        if (progress != nullptr)
            progress(double(height + y) / (2.0 * height));
    }
    return true;
}

// Common start: checks, the result (pixels neither copied nor whitened:
// the second pass writes every one) and the cleared flag.
std::unique_ptr<COIPImage> Start(const COIPImage* image, const COIPImage* histogramSource)
{
    // Null is allowed for histogramSource and means that the image supplies its own counts, but a
    // source that is given must be valid.
    if (image == nullptr || !image->IsValid() || (histogramSource != nullptr && !histogramSource->IsValid()) ||
        !IsGrey8(image))
        return nullptr;
    std::unique_ptr<COIPImage> result(image->CloneUnfilled());
    if (result)
        StartRows();
    return result;
}

}  // namespace

// Maps each value to the share of source pixels at or below it. For the four pixels 10, 10, 20, 30
// the shares are 0.5, 0.75 and 1, so 10 becomes 128, 20 becomes 191 and 30 becomes 255.
COIPImage* OIPEqualize(const COIPImage* image, const COIPImage* histogramSource, OSPPositionCallback progress)
{
    auto result = Start(image, histogramSource);
    if (!result)
        return nullptr;
    const COIPImage& source = histogramSource ? *histogramSource : *image;
    uint64_t counts[256] = {};
    if (!CountPass(source, progress, counts))
        return nullptr;
    // One factor is made double first, so a large image cannot overflow a 32-bit product.
    const double total = double(source.GetWidth()) * source.GetHeight();
    BYTE table[256];
    double c = 0;
    for (int u = 0; u < 256; ++u) {
        // Adding up 256 rounded fractions can drift just past 1, hence the cap.
        c = std::min(1.0, c + double(counts[u]) / total);
        table[u] = static_cast<BYTE>(std::min(255.0, c * 255 + 0.5));
    }
    if (!SecondPass(*image, *result, table, true, progress))
        return nullptr;
    return result.release();
}

// Stretches the range of values found in the source to 0..255, dropping fractions. With 50 as the
// lowest and 150 as the highest, 100 gives 127.5 and is stored as 127.
COIPImage* OIPNormalize(const COIPImage* image, const COIPImage* histogramSource, OSPPositionCallback progress)
{
    auto result = Start(image, histogramSource);
    if (!result)
        return nullptr;
    const COIPImage& source = histogramSource ? *histogramSource : *image;
    int minimum = 255;
    int maximum = 0;
    uint64_t counts[256] = {};
    if (!CountPass(source, progress, counts))
        return nullptr;
    for (int v = 0; v < 256; ++v)
        if (counts[v] != 0) {
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
    BYTE table[256];
    for (int v = 0; v < 256; ++v) {
        // A source narrower than the image would carry values out of 0..255.
        const double value = maximum == minimum ? 0.0 : double(v - minimum) / double(maximum - minimum) * 255.0;
        table[v] = static_cast<BYTE>(std::clamp(value, 0.0, 255.0));
    }
    if (!SecondPass(*image, *result, table, true, progress))
        return nullptr;
    return result.release();
}

// Works like OIPNormalize but lets a fraction of the pixels at each end go to pure black or white,
// so a few stray pixels do not set the range. Fractions are parts of 1, such as 0.02.
COIPImage* OIPNormalizeAdaptive(const COIPImage* image, double lowFraction, double highFraction,
                                const COIPImage* histogramSource, OSPPositionCallback progress)
{
    auto result = Start(image, histogramSource);
    if (!result)
        return nullptr;
    const COIPImage& source = histogramSource ? *histogramSource : *image;
    uint64_t counts[256] = {};
    if (!CountPass(source, progress, counts))
        return nullptr;
    uint64_t total = 0;
    // Pixels already at 0 or 255 are left out of the total, so large black or white areas do not
    // enlarge the cuts.
    for (int v = 1; v <= 254; ++v)
        total += counts[v];
    const auto lowCount = static_cast<uint64_t>(double(total) * lowFraction);
    const auto highCount = static_cast<uint64_t>(double(total) * highFraction);
    int low = 0;
    uint64_t sum = 0;
    for (int v = 1; v <= 255; ++v) {
        // Without this skip a count of 0 would be met at v = 1 even if no pixel had that value;
        // now low is a value that occurs.
        if (counts[v] == 0)
            continue;
        sum += counts[v];
        // With a total of 1000 and a fraction of 0.02, lowCount is 20. If 8 pixels have value 10
        // and 15 have value 12, the sum reaches 23 at 12, which becomes low.
        if (sum >= lowCount) {
            low = v;
            break;
        }
    }
    int high = 0;
    sum = 0;
    for (int v = 254; v >= 1; --v) {
        if (counts[v] == 0)
            continue;
        sum += counts[v];
        if (sum >= highCount) {
            high = v;
            break;
        }
    }
    BYTE table[256];
    for (int v = 0; v < 256; ++v) {
        // No usable range was found, as in an image of only 0 and 255, so the pixels pass through
        // unchanged. This also keeps the divisor below from being 0.
        if (low >= high)
            table[v] = BYTE(v);
        else if (v < low)
            table[v] = 0;
        else if (v > high)
            table[v] = 255;
        else
            table[v] = static_cast<BYTE>(double(v - low) / double(high - low) * 255.0);
    }
    if (!SecondPass(*image, *result, table, true, progress))
        return nullptr;
    return result.release();
}

COIPImage* OIPNormalizeAdaptivePercent(const COIPImage* image, unsigned lowPercent, unsigned highPercent,
                                       const COIPImage* reference, OSPPositionCallback progress)
{
    return OIPNormalizeAdaptive(image, lowPercent / 100.0, highPercent / 100.0, reference, progress);
}

COIPImage* OIPAutoBrightnessContrast(const COIPImage* image, OSPPositionCallback progress)
{
    // Cuts 2 percent at each end, counted in the image itself.
    return OIPNormalizeAdaptivePercent(image, 2, 2, nullptr, progress);
}

namespace {

// Lightens along a logarithmic curve or darkens along its inverse. There is no counting pass, so
// progress begins at one half.
COIPImage* Dynamic(const COIPImage* image, unsigned amount, bool lighten, OSPPositionCallback progress)
{
    if (!IsGrey8(image))
        return nullptr;
    std::unique_ptr<COIPImage> result(image->Clone(FALSE));
    if (!result)
        return nullptr;
    StartRows();
    if (amount > 100)
        amount = 100;
    // An amount of 0 would make k 0, and the logarithm below needs a positive argument. At amount
    // 1, 256 * k is 5.12, so scale is positive.
    if (amount == 0)
        amount = 1;
    double k = amount / 50.0;
    // The curve gets stronger abruptly above 50: amount 50 gives k = 1, 51 gives 5.1 and 100 gives
    // 10.
    if (k > 1)
        k *= 5;
    // Chosen so that 255 maps to 255 in both directions. At amount 50, lightening takes 63 to 191
    // and darkening takes 191 back to 63.
    const double scale = 255.0 / std::log10(256.0 * k);
    BYTE table[256];
    for (int i = 0; i < 256; ++i) {
        // For small i and k the product is below 1 and its logarithm negative, so the value is
        // held at 0.
        const double value = lighten ? std::max(0.0, std::log10((i + 1) * k) * scale)
                                     : std::max(0.0, std::pow(10.0, i / scale) / k - 1);
        table[i] = static_cast<BYTE>(std::min(255.0, value + 0.5));
    }
    if (!SecondPass(*image, *result, table, false, progress))
        return nullptr;
    return result.release();
}

}  // namespace

COIPImage* OIPDynamicLighten(const COIPImage* image, unsigned amount, OSPPositionCallback progress)
{
    return Dynamic(image, amount, true, progress);
}

COIPImage* OIPDynamicDarken(const COIPImage* image, unsigned amount, OSPPositionCallback progress)
{
    return Dynamic(image, amount, false, progress);
}

void OIPSpotEnhancePalette(const COIPImage* image, RECT rectangle, RGBQUAD palette[256], int percent, int start,
                           int topMargin)
{
    OIPBuildSpotEnhancePalette(image, rectangle, palette, percent / 100.0, start, topMargin);
}

void OIPBuildSpotEnhancePalette(const COIPImage* image, RECT rectangle, RGBQUAD palette[256], double fraction,
                                int start, int topMargin)
{
    int end = 256 - topMargin;
    if (end < start)
        end = start + 1;
    // The ramp goes in first, so each early return below leaves a complete grey palette.
    OIPFillGrayRamp(palette);
    // Besides checking the image, this keeps start and end usable as indexes into counts.
    if (!IsGrey8(image) || start < 0 || start > 254 || end < 1 || end > 255)
        return;
    const LONG width = static_cast<LONG>(image->GetWidth());
    const LONG height = static_cast<LONG>(image->GetHeight());
    rectangle.left = std::max<LONG>(rectangle.left, 0);
    rectangle.top = std::max<LONG>(rectangle.top, 0);
    rectangle.right = std::min<LONG>(rectangle.right, width - 1);
    rectangle.bottom = std::min<LONG>(rectangle.bottom, height - 1);
    uint64_t counts[256] = {};
    for (LONG y = rectangle.top; y < rectangle.bottom; ++y) {
        // The rectangle counts rows from the top, the buffer from the bottom. Right and bottom are
        // not counted, and an empty rectangle leaves all counts at 0.
        const BYTE* row = image->GetBufferRow(DWORD(height - 1 - y));
        for (LONG x = rectangle.left; x < rectangle.right; ++x)
            ++counts[row[x]];
    }
    uint64_t total = 0;
    for (int v = start; v < end; ++v)
        total += counts[v];
    const auto threshold = static_cast<uint64_t>(double(total) * fraction);
    int low = 0;
    uint64_t sum = 0;
    for (int v = start; v <= 255; ++v) {
        if (counts[v] == 0)
            continue;
        sum += counts[v];
        if (sum >= threshold) {
            low = v;
            break;
        }
    }
    // Stays -1 if no value from end down to 1 occurs, and the ramp is then kept.
    int high = -1;
    sum = 0;
    for (int v = end; v >= 1; --v) {
        if (counts[v] == 0)
            continue;
        sum += counts[v];
        if (sum >= threshold) {
            high = v;
            break;
        }
    }
    if (high < 0 || low >= high)
        return;
    // Values from low to high spread over 0..255. With low 40 and high 240, entry 90 is 50 / 200 *
    // 255 = 63.75, stored as 63.
    for (int v = 0; v < 256; ++v) {
        BYTE value;
        if (v < low)
            value = 0;
        else if (v > high)
            value = 255;
        else
            value = static_cast<BYTE>(std::min(255.0, double(v - low) / double(high - low) * 255.0));
        palette[v] = {value, value, value, 0};
    }
}
