/*
 * Filters 8-bit grey and 24-bit images with a weighted kernel, and builds plain convolution, edge
 * addition and unsharp masking on that. The public calls check their arguments and give Filter a
 * small combining function. Filter splits a row into border pixels, answered one at a time by
 * OIPKernelResponse, and an interior, answered by InteriorSums and StoreResponses. The two routes
 * must agree on a sample's value, so both add the products in row-major order and scale once at
 * the end. Results go to a new image that the caller owns; null means refused input, a failed copy
 * or an unfinished run.
 */
#include "imaging/convolution.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "imaging/image.h"
#include "imaging/kernel.h"
#include "operations/row_kernels.h"
#include "imaging/row_loop.h"

using namespace oip_detail;

namespace {

// Clamps first, then drops the fraction: 99.9 is stored as 99, 300 as 255 and -3.2 as 0. Without
// the clamp the cast of an out-of-range double would be undefined.
BYTE Store(double value)
{
    return static_cast<BYTE>(std::clamp(value, 0.0, 255.0));
}

// The arithmetic runs on the stored bytes, so an 8-bit image needs a grey palette; with another
// palette the bytes would be colour indices and their weighted sums meaningless. What passes has 1
// or 3 bytes per pixel.
bool Filterable(const COIPImage* image)
{
    return image != nullptr && image->IsValid() &&
           (image->GetBitsPerPixel() == 24 || (image->GetBitsPerPixel() == 8 && image->HasGrayscalePalette()));
}

// The kernel's unscaled sums for the samples of row y from column `left` to
// `right` (exclusive), where the whole kernel lies inside the picture: one
// kernel position at a time over the row, as the per-sample sum adds them.
template <class T>
void InteriorSums(const COIPKernel& kernel, const T* pixels, size_t stride, int y, int left, int right,
                  int samplesPerPixel, double* sums)
{
    // Counts samples, not pixels: 10 columns of a 24-bit image give 30 sums, with the channels
    // kept apart by the pixel step.
    const size_t n = size_t(right - left) * size_t(samplesPerPixel);
    // The array below holds five rows, so letting larger kernels in here needs a larger array too.
    if (kernel.width == kernel.height && (kernel.width == 3 || kernel.width == 5)) {
        const T* lines[5];
        // A pointer starts at the kernel's left edge for column `left`. The caller guarantees y >=
        // halfHeight and left >= halfWidth; a negative difference would wrap when cast to size_t.
        for (uint32_t i = 0; i < kernel.height; ++i)
            lines[i] = pixels + size_t(y - int(kernel.halfHeight) + int(i)) * stride +
                       size_t(left - int(kernel.halfWidth)) * size_t(samplesPerPixel);
        SquareKernelSums(sums, lines, kernel.values, int(kernel.width), n, size_t(samplesPerPixel));
        return;
    }
    // The taps add to what is there, and the caller reuses the buffer from row to row.
    std::fill(sums, sums + n, 0.0);
    // A stretch of the row at a time, every kernel position over it, so that
    // its sums stay in the first-level cache.
    constexpr size_t kStretch = 1024;
    // With n = 2500 the stretches are 1024, 1024 and 452 samples. The weight pointer goes back to
    // the first weight for each, since each needs the whole kernel.
    for (size_t start = 0; start < n; start += kStretch) {
        const size_t length = std::min(kStretch, n - start);
        const double* weight = kernel.values;
        for (uint32_t i = 0; i < kernel.height; ++i) {
            const T* row = pixels + size_t(y - int(kernel.halfHeight) + int(i)) * stride +
                           size_t(left - int(kernel.halfWidth)) * size_t(samplesPerPixel) + start;
            for (uint32_t j = 0; j < kernel.width; ++j)
                AccumulateTap(sums + start, row + size_t(j) * size_t(samplesPerPixel), length, *weight++);
        }
    }
}

// Each result sample from the source sample and the kernel's response there,
// rows in blocks; away from the borders a row's responses come from one
// pass per kernel position.
// `addSource`: the result is the source sample plus the response (as
// `combine` computes it for the borders), else the response alone.
template <class Combine>
COIPImage* Filter(const COIPImage* image, const COIPKernel* kernel, OSPPositionCallback progress,
                  const Combine& combine, bool addSource)
{
    // All samples of the result are written below, so nothing here depends on what the clone's
    // pixels hold.
    std::unique_ptr<COIPImage> result(image->Clone(FALSE));
    if (!result)
        return nullptr;
    StartRows();
    const int width = static_cast<int>(image->GetWidth());
    const int height = static_cast<int>(image->GetHeight());
    const int stride = static_cast<int>(image->GetStride());
    const int bytesPerPixel = static_cast<int>(image->GetBitsPerPixel() / 8);
    const BYTE* source = image->GetPixels();
    BYTE* target = result->GetPixels();
    // Without weights (Laplace with no kernel) every response is 0: the
    // per-sample path answers that.
    const bool weighted = kernel != nullptr && kernel->values != nullptr && kernel->width != 0 && kernel->height != 0;
    const int halfWidth = weighted ? int(kernel->halfWidth) : 0;
    const int halfHeight = weighted ? int(kernel->halfHeight) : 0;
    // The interior is [left, right): width 100 and halfWidth 2 give 2 to 98. Width 3 and halfWidth
    // 2 give 2 to 2, an empty interior, and the whole row then goes pixel by pixel.
    const int left = std::min(halfWidth, width);
    const int right = weighted ? std::max(left, width - halfWidth) : left;
    const uint32_t blockRows = RowsPerBlock(size_t(width) * size_t(bytesPerPixel),
                                            weighted ? size_t(kernel->width) * kernel->height : 1);
    const bool done = RunRowBlocks(0, uint32_t(height), blockRows, progress, [&](uint32_t from, uint32_t to) {
        // Allocated inside the task so that blocks never share sums; right >= left keeps the size
        // from going negative.
        std::vector<double> sums(size_t(right - left) * size_t(bytesPerPixel));
        for (int y = int(from); y < int(to); ++y) {
            const size_t rowAt = size_t(y) * size_t(stride);
            // Writes all channels of one pixel through the clamping response. It serves wherever
            // the kernel may reach outside the picture or there are no weights.
            const auto one = [&](int x) {
                for (int c = 0; c < bytesPerPixel; ++c) {
                    const size_t at = rowAt + size_t(x) * size_t(bytesPerPixel) + size_t(c);
                    const double response =
                        OIPKernelResponse(kernel, source, x, y, width, height, stride, bytesPerPixel, c);
                    target[at] = Store(combine(source[at], response));
                }
            };
            // With height 10 and halfHeight 1 this takes rows 0 and 9 whole. It also takes each
            // row of an unweighted call, where left equals right, so the kernel may be
            // dereferenced after it.
            if (y < halfHeight || y + halfHeight >= height || right - left <= 0) {
                for (int x = 0; x < width; ++x)
                    one(x);
                continue;
            }
            for (int x = 0; x < left; ++x)
                one(x);
            InteriorSums(*kernel, source, size_t(stride), y, left, right, bytesPerPixel, sums.data());
            const size_t first = rowAt + size_t(left) * size_t(bytesPerPixel);
            // `addSource` must describe the same formula as `combine`; if they differed, the
            // interior would no longer match the border pixels.
            StoreResponses(target + first, addSource ? source + first : nullptr, sums.data(), sums.size(),
                           kernel->scale);
            for (int x = right; x < width; ++x)
                one(x);
        }
    });
    // An unfinished run returns null, and the unique_ptr frees the partly written image.
    return done ? result.release() : nullptr;
}

}  // namespace

double OIPKernelResponse(const COIPKernel* kernel, const BYTE* pixels, int x, int y, int width, int height,
                         int stride)
{
    return OIPKernelResponse(kernel, pixels, x, y, width, height, stride, 1, 0);
}

// Weighted sum around (x, y) for one channel, times the kernel's scale, neither rounded nor
// limited. Positions outside the picture take the nearest edge pixel. A null kernel, weights or
// pixels give 0.
double OIPKernelResponse(const COIPKernel* kernel, const BYTE* pixels, int x, int y, int width, int height,
                         int stride, int bytesPerPixel, int channel)
{
    if (kernel == nullptr || pixels == nullptr || kernel->values == nullptr)
        return 0.0;
    double sum = 0.0;
    const int left = x - int(kernel->halfWidth);
    const int bottom = y - int(kernel->halfHeight);
    // A 3 x 3 kernel at x = 0 has left = -1 and falls through to the clamping loop.
    if (left >= 0 && bottom >= 0 && left + int(kernel->width) <= width && bottom + int(kernel->height) <= height) {
        // Away from the borders no index needs clamping; the products are
        // still added in the same row-major order.
        const double* weight = kernel->values;
        for (uint32_t i = 0; i < kernel->height; ++i) {
            const BYTE* sample = pixels + size_t(bottom + int(i)) * size_t(stride) + size_t(left) * size_t(bytesPerPixel) +
                                 size_t(channel);
            for (uint32_t j = 0; j < kernel->width; ++j, sample += bytesPerPixel)
                sum += *weight++ * *sample;
        }
        return kernel->scale * sum;
    }
    for (uint32_t i = 0; i < kernel->height; ++i) {
        const int r = std::clamp(y + int(i) - int(kernel->halfHeight), 0, height - 1);
        const BYTE* row = pixels + size_t(r) * size_t(stride) + size_t(channel);
        for (uint32_t j = 0; j < kernel->width; ++j) {
            // At x = 0 a kernel of width 3 wants columns -1, 0 and 1 and reads 0, 0 and 1, so the
            // edge pixel counts twice.
            const int s = std::clamp(x + int(j) - int(kernel->halfWidth), 0, width - 1);
            sum += kernel->values[size_t(i) * kernel->width + j] * row[size_t(s) * size_t(bytesPerPixel)];
        }
    }
    return kernel->scale * sum;
}

// Stores the bare response, so negative ones end as 0. A kernel without weights or size is
// refused, unlike in OIPLaplaceEdge.
COIPImage* OIPConvolve(const COIPImage* image, const COIPKernel* kernel, OSPPositionCallback progress)
{
    if (kernel == nullptr || kernel->values == nullptr || kernel->height == 0 || kernel->width == 0 ||
        !Filterable(image))
        return nullptr;
    return Filter(image, kernel, progress, [](BYTE, double response) { return response; }, false);
}

COIPImage* OIPLaplaceEdge(const COIPImage* image, const COIPKernel* kernel, OSPPositionCallback progress)
{
    if (!Filterable(image))
        return nullptr;
    // Only a kernel that claims a size but has no weights is refused. A null or zero-sized one
    // gives responses of 0, and the result then repeats the source samples.
    if (kernel != nullptr && kernel->height != 0 && kernel->width != 0 && kernel->values == nullptr)
        return nullptr;
    return Filter(image, kernel, progress, [](BYTE value, double response) { return value + response; }, true);
}

// Adds `amount` times the difference between a sample and its Gaussian blur: sample 120, blur 100
// and amount 0.5 give 130. An amount of 0 leaves the samples as they were.
COIPImage* OIPUnsharpMask(const COIPImage* image, double amount, int kernelWidth, int kernelHeight,
                          OSPPositionCallback progress)
{
    COIPKernel kernel;
    if (!Filterable(image))
        return nullptr;
    std::unique_ptr<COIPImage> result(image->Clone(TRUE));
    if (!result)
        return nullptr;
    StartRows();
    // Negative sizes become 0 before the cast, which would turn -1 into 4294967295.
    kernel.SetGaussian(static_cast<uint32_t>(std::max(kernelWidth, 0)), static_cast<uint32_t>(std::max(kernelHeight, 0)));
    // The callback serves the blur and then the loop below, so the caller sees progress run twice.
    std::unique_ptr<COIPImage> blurred(OIPConvolve(image, &kernel, progress));
    if (!blurred)
        return nullptr;
    const uint32_t height = image->GetHeight();
    const uint32_t samples = image->GetWidth() * (image->GetBitsPerPixel() / 8);
    for (uint32_t y = 0; y < height; ++y) {
        const BYTE* s = image->GetBufferRow(y);
        const BYTE* b = blurred->GetBufferRow(y);
        BYTE* out = result->GetBufferRow(y);
        RunColumns(0, samples, [&](uint32_t i) { out[i] = Store(s[i] + (double(s[i]) - b[i]) * amount); });
        if (!FinishRow(y, height, progress))
            return nullptr;
    }
    return result.release();
}
