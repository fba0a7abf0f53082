/*
 * Removes noise from 24-bit and 8-bit grey images by replacing samples with medians of their
 * neighbours, each channel on its own. The window filters share one driver, which calls a rule for
 * each sample or, for 3 x 3 windows, a row kernel with the rule kept for the two border columns.
 * The fast filter uses a fixed cross of five samples and leaves the border as it is. Neighbours
 * are read from the source and results go to a separate image, so blocks of rows can run in any
 * order. A run that is stopped gives null.
 */
#include "imaging/noise_filters.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "imaging/image.h"
#include "imaging/kernel.h"
#include "operations/row_kernels.h"
#include "imaging/row_loop.h"

using namespace oip_detail;

void COIPSampleWindow::Sort()
{
    // The flag spares a second sort when several questions are asked of the same samples.
    if (sorted)
        return;
    // Windows are small (9 or 25 samples): insertion sort beats the general one.
    if (samples.size() <= 32) {
        for (size_t i = 1; i < samples.size(); ++i) {
            const int32_t value = samples[i];
            size_t j = i;
            for (; j > 0 && samples[j - 1] > value; --j)
                samples[j] = samples[j - 1];
            samples[j] = value;
        }
    } else {
        std::sort(samples.begin(), samples.end());
    }
    sorted = true;
}

// Tells whether the value lies between the order statistics left after cutting d samples from
// either end. With 9 samples and fraction 0.5, d is int(4.5) / 2 = 2, so the band runs from
// samples[2] to samples[6]; with 25 samples it runs from samples[6] to samples[18].
bool COIPSampleWindow::IsWithinCentralBand(int32_t value, double fraction)
{
    const size_t n = samples.size();
    const size_t d = static_cast<size_t>(double(n) * (1 - fraction)) / 2;
    // Nothing is left between the cuts, as with an empty window or an even count at fraction 0;
    // this also keeps the indexing below in range.
    if (2 * d >= n)
        return false;
    Sort();
    return samples[d] <= value && value <= samples[n - 1 - d];
}

// Adds to whatever the vector already holds. The vector's raw pointers own the windows, so they
// must be released through OIPFreeSampleWindows.
void OIPCreateSampleWindows(std::vector<COIPSampleWindow*>& windows, size_t count, size_t capacity)
{
    for (size_t i = 0; i < count; ++i) {
        auto* window = new COIPSampleWindow;
        window->samples.reserve(capacity);
        windows.push_back(window);
    }
}

void OIPFreeSampleWindows(std::vector<COIPSampleWindow*>& windows)
{
    for (COIPSampleWindow* window : windows)
        delete window;
    // The dangling pointers go too, so a second call finds nothing to delete.
    windows.clear();
}

// Keeps the slots in ascending order with unset ones last, so a new value need only be tested
// against the largest. Fed 9, 3, 7, 200, 5 the slots go 9, then 3 9, then 3 7 9; 200 is dropped
// and 5 replaces 9, leaving 3 5 7.
void OIPKeepThreeSmallest(uint32_t value, uint32_t& slot1, uint32_t& slot2, uint32_t& slot3)
{
    constexpr uint32_t kUnset = 0xFFFFFFFFu;
    if (slot1 == kUnset)
        slot1 = value;
    else if (slot2 == kUnset)
        slot2 = value;
    else if (slot3 == kUnset)
        slot3 = value;
    else if (value < slot3)
        slot3 = value;
    else if (value < slot2)
        slot2 = value;
    else if (value < slot1)
        slot1 = value;
    // The new value sits in the last filled slot; these two exchanges, in this order, carry it
    // down as far as it belongs.
    if (slot3 < slot2)
        std::swap(slot3, slot2);
    if (slot2 < slot1)
        std::swap(slot2, slot1);
}

// Width and height must be at least 1, since std::clamp needs its lower bound not to exceed the
// upper.
void OIPClampPoint(int width, int height, int& x, int& y)
{
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
}

namespace {

// Refills the window with one channel of the samples under the kernel. Only the kernel's size and
// half sizes matter, not its values. Coordinates beyond the edge are clamped, so the count stays
// width x height everywhere: at x = 0 with halfWidth 1 the columns read are 0, 0 and 1.
void Gather(COIPSampleWindow& window, const COIPKernel& kernel, const BYTE* pixels, int x, int y, int width,
            int height, int stride, int bytesPerPixel, int channel)
{
    window.Clear();
    for (uint32_t i = 0; i < kernel.height; ++i) {
        const int row = std::clamp(y - int(kernel.halfHeight) + int(i), 0, height - 1);
        const BYTE* line = pixels + size_t(row) * size_t(stride) + size_t(channel);
        for (uint32_t j = 0; j < kernel.width; ++j) {
            const int column = std::clamp(x - int(kernel.halfWidth) + int(j), 0, width - 1);
            window.Append(line[size_t(column) * size_t(bytesPerPixel)]);
        }
    }
}

BYTE At(const BYTE* pixels, int x, int y, int stride, int bytesPerPixel, int channel)
{
    return pixels[size_t(y) * size_t(stride) + size_t(x) * size_t(bytesPerPixel) + size_t(channel)];
}

// The third smallest of five samples is their median, so three slots are enough. At a corner the
// clamped points repeat the centre pixel, which then counts three times.
uint32_t CrossMedian(const BYTE* pixels, int x, int y, int width, int height, int stride, int bytesPerPixel,
                     int channel)
{
    uint32_t a = 0xFFFFFFFFu;
    uint32_t b = 0xFFFFFFFFu;
    uint32_t c = 0xFFFFFFFFu;
    const int points[5][2] = {{x, y - 1}, {x - 1, y}, {x, y}, {x + 1, y}, {x, y + 1}};
    for (const auto& point : points) {
        int px = point[0];
        int py = point[1];
        OIPClampPoint(width, height, px, py);
        OIPKeepThreeSmallest(At(pixels, px, py, stride, bytesPerPixel, channel), a, b, c);
    }
    return c;
}

// Ranking compares byte values, which says something about brightness only for colour channels or
// a grey palette, not for arbitrary palette indices.
bool NoiseFilterable(const COIPImage* image)
{
    return image != nullptr && image->IsValid() &&
           (image->GetBitsPerPixel() == 24 || (image->GetBitsPerPixel() == 8 && image->HasGrayscalePalette()));
}

using SampleRule = int32_t (*)(COIPSampleWindow&, const COIPKernel&, const BYTE*, int, int, int, int, int, int, int);

// Runs a rule over the whole image. The rule is also compared by address to choose a row kernel,
// so a new rule takes the window path until it is given a kernel of its own.
COIPImage* RankFilter(const COIPImage* image, const COIPKernel* kernel, OSPPositionCallback progress,
                      SampleRule rule)
{
    if (kernel == nullptr || kernel->values == nullptr || kernel->height == 0 || kernel->width == 0 ||
        !NoiseFilterable(image))
        return nullptr;
    std::unique_ptr<COIPImage> result(image->Clone(FALSE));
    if (!result)
        return nullptr;
    StartRows();
    const int width = int(image->GetWidth());
    const int height = int(image->GetHeight());
    const int stride = int(image->GetStride());
    const int bytesPerPixel = int(image->GetBitsPerPixel() / 8);
    const BYTE* source = image->GetPixels();
    BYTE* target = result->GetPixels();
    // The 3 x 3 median away from the left and right borders is a sorting
    // network over whole rows; rows above and below the picture repeat its
    // edge rows, as the window's clamping does.
    // The 3 x 3 despeckle the same way: the band test by counting, the cross
    // median by a network.
    const bool square3 = kernel->width == 3 && kernel->height == 3 && width >= 3;
    const bool network = (rule == OIPMedianSample8 || rule == OIPDespeckleSample8) && square3;
    const size_t windowSamples = size_t(kernel->width) * kernel->height;
    // The cost passed per sample grows with the window: 36 for a 3 x 3 window, 100 for 5 x 5,
    // against 4 for the network.
    const uint32_t blockRows = RowsPerBlock(size_t(width) * size_t(bytesPerPixel), network ? 4 : 4 * windowSamples);
    const bool done = RunRowBlocks(0, uint32_t(height), blockRows, progress, [&](uint32_t from, uint32_t to) {
        // One window for each task's columns in turn: tasks never share one.
        COIPSampleWindow window;
        window.samples.reserve(windowSamples);
        for (int y = int(from); y < int(to); ++y) {
            BYTE* out = target + size_t(y) * size_t(stride);
            // Filters all channels of one pixel through the window; it serves whole rows on the
            // slow path and just the border columns on the fast one.
            const auto one = [&](int x) {
                for (int c = 0; c < bytesPerPixel; ++c)
                    out[size_t(x) * size_t(bytesPerPixel) + size_t(c)] = static_cast<BYTE>(
                        rule(window, *kernel, source, x, y, width, height, stride, bytesPerPixel, c));
            };
            if (!network) {
                for (int x = 0; x < width; ++x)
                    one(x);
                continue;
            }
            const size_t step = size_t(bytesPerPixel);
            const BYTE* row = source + size_t(y) * size_t(stride);
            const BYTE* above = source + size_t(std::max(y - 1, 0)) * size_t(stride);
            const BYTE* below = source + size_t(std::min(y + 1, height - 1)) * size_t(stride);
            // The kernels start at column 1 and cover width - 2 pixels, so the left and right
            // neighbours they need exist. At width 100 and 24 bits that is 294 samples from byte 3
            // on.
            if (rule == OIPMedianSample8)
                Median9Row(out + step, above + step, row + step, below + step, size_t(width - 2) * step, step);
            else
                DespeckleRow(out + step, above + step, row + step, below + step, size_t(width - 2) * step, step);
            // The first and last columns need clamped neighbours, which the rule supplies.
            one(0);
            one(width - 1);
        }
    });
    return done ? result.release() : nullptr;
}

}  // namespace

int32_t OIPMedianSample8(COIPSampleWindow& window, const COIPKernel& kernel, const BYTE* pixels, int x, int y,
                         int width, int height, int stride, int bytesPerPixel, int channel)
{
    Gather(window, kernel, pixels, x, y, width, height, stride, bytesPerPixel, channel);
    if (window.samples.empty())
        return 0;
    window.Sort();
    // The middle of an odd count, samples[4] of 9; an even count takes the upper of the two middle
    // samples.
    return window.samples[window.samples.size() / 2];
}

// Changes only samples that stand out. A 250 among eight 100s falls outside the band 100 to 100
// and becomes the cross median, 100. The cross has five points whatever the kernel's size.
int32_t OIPDespeckleSample8(COIPSampleWindow& window, const COIPKernel& kernel, const BYTE* pixels, int x, int y,
                            int width, int height, int stride, int bytesPerPixel, int channel)
{
    Gather(window, kernel, pixels, x, y, width, height, stride, bytesPerPixel, channel);
    const int32_t centre = At(pixels, x, y, stride, bytesPerPixel, channel);
    if (window.IsWithinCentralBand(centre, 0.5))
        return centre;
    return static_cast<int32_t>(CrossMedian(pixels, x, y, width, height, stride, bytesPerPixel, channel));
}

COIPImage* OIPMedian(const COIPImage* image, const COIPKernel* kernel, OSPPositionCallback progress)
{
    return RankFilter(image, kernel, progress, OIPMedianSample8);
}

COIPImage* OIPDespeckle(const COIPImage* image, const COIPKernel* kernel, OSPPositionCallback progress)
{
    return RankFilter(image, kernel, progress, OIPDespeckleSample8);
}

COIPImage* OIPFastNoiseRemoval(const COIPImage* image, OSPPositionCallback progress)
{
    if (!NoiseFilterable(image))
        return nullptr;
    const int width = int(image->GetWidth());
    const int height = int(image->GetHeight());
    // Pictures without an inside are their copy.
    if (height - 1 <= 1 || width <= 2) {
        std::unique_ptr<COIPImage> copy(image->Clone(TRUE));
        if (copy)
            StartRows();
        return copy.release();
    }
    // Every byte of the result is written below (not copied first and then
    // overwritten): the border and the rows' padding as they are, the inside
    // by the filter.
    std::unique_ptr<COIPImage> result(image->CloneUnfilled());
    if (!result)
        return nullptr;
    StartRows();
    const size_t stride = image->GetStride();
    const size_t step = image->GetBitsPerPixel() / 8;
    const BYTE* source = image->GetPixels();
    BYTE* target = result->GetPixels();
    // The first and last rows have no neighbour on one side and are copied whole, padding
    // included.
    const size_t last = size_t(height - 1) * stride;
    std::memcpy(target, source, stride);
    std::memcpy(target + last, source + last, stride);
    // Only the inside changes, so no neighbour needs clamping: whole rows
    // through the cross's sorting network, rows in blocks over the workers.
    const size_t samples = size_t(width - 2) * step;
    // The end is exclusive: rows 1 to height - 2 are filtered, so the rows at row - stride and row
    // + stride lie inside the buffer.
    const bool done = RunRowBlocks(1, uint32_t(height - 1), RowsPerBlock(size_t(width) * step, 2), progress,
                                   [&](uint32_t from, uint32_t to) {
                                       for (uint32_t y = from; y < to; ++y) {
                                           const BYTE* row = source + size_t(y) * stride;
                                           BYTE* out = target + size_t(y) * stride;
                                           std::memcpy(out, row, step);
                                           // Copies the right border pixel and the padding. For 10
                                           // pixels of 24 bits in a 32-byte row, samples is 24 and
                                           // the 5 bytes from byte 27 on are copied.
                                           std::memcpy(out + step + samples, row + step + samples,
                                                       stride - step - samples);
                                           CrossMedianRow(out + step, row + step - stride, row + step,
                                                          row + step + stride, samples, step);
                                       }
                                   });
    return done ? result.release() : nullptr;
}
