/*
 * Filters 16-bit images with one sample per pixel: convolution and the sharpening, smoothing,
 * blur, Laplace and unsharp forms built on it, then median and despeckle filters against noise. A
 * filter reads the untouched source and writes into a copy from CopyOf, which also refuses null or
 * invalid images, and hands the copy over only if the run finishes. Neighbours outside the picture
 * repeat the nearest edge sample. Row routines do the bulk where they apply, and slower per-sample
 * code covers borders and unusual window sizes, so the two must agree. Overloads with a single
 * size use it for both width and height.
 */
#include "imaging/filters16.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "imaging/image16.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"
#include "operations/row_kernels.h"
#include "imaging/row_loop.h"

using namespace oip_detail;

namespace {

using Result = std::unique_ptr<COIPImage16Bit>;

// Callers take a non-null answer as proof that the source is there and valid, and dereference it
// only after that. An allocation that fails, or a copy that comes out invalid, also gives null.
Result CopyOf(const COIPImage16Bit* source)
{
    if (source == nullptr || !source->IsValid())
        return nullptr;
    Result result(new (std::nothrow) COIPImage16Bit(source, true));
    if (!result || !result->IsValid())
        return nullptr;
    StartRows();
    return result;
}

// result sample (x, y) = value(x, y) over every row, rows in blocks.
// `cost`: the work of one sample against a copy's.
template <class Value>
COIPImage16Bit* EachSample(Result result, const Value& value, OSPPositionCallback progress, size_t cost = 8)
{
    const uint32_t W = result->GetWidth();
    const uint32_t H = uint32_t(result->GetHeight());
    const bool done = RunRowBlocks(0, H, RowsPerBlock(W, cost), progress, [&](uint32_t from, uint32_t to) {
        for (uint32_t y = from; y < to; ++y) {
            // `value` must already fit 16 bits, because the cast keeps the low bits alone and
            // would turn 65536 into 0. Blocks may run side by side, so it must not change shared
            // state.
            uint16_t* row = result->GetRow(LONG(y));
            for (uint32_t x = 0; x < W; ++x)
                row[x] = static_cast<uint16_t>(value(x, y));
        }
    });
    // The result is held by value, so an unfinished run frees it on return.
    return done ? result.release() : nullptr;
}

// The samples with their geometry taken once, so that the per-sample work
// makes no calls through the image.
struct Samples {
    // Keeps a bare pointer into the image, which must outlive this object and keep its sample
    // buffer in place.
    explicit Samples(const COIPImage16Bit& image)
        : base(image.GetSamples()), pitch(image.GetPitch()), width(int(image.GetWidth())), height(int(image.GetHeight()))
    {
    }
    // Accepts coordinates outside the picture: with width 10, column -1 reads column 0 and column
    // 12 reads column 9.
    uint16_t At(int x, int y) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return base[size_t(y) * pitch + size_t(x)];
    }
    const uint16_t* base;
    // Distance between rows in samples, not bytes, since it is added to a uint16_t pointer.
    size_t pitch;
    int width;
    int height;
};

// Median of a sample and its four direct neighbours, taken as the third smallest of five: 10, 50,
// 20, 40 and 30 give 30.
uint32_t CrossMedian16(const COIPImage16Bit& image, int x, int y)
{
    // Larger than any 16-bit sample, so the first three points replace all of them.
    uint32_t a = 0xFFFFFFFFu, b = 0xFFFFFFFFu, c = 0xFFFFFFFFu;
    const int points[5][2] = {{x, y - 1}, {x - 1, y}, {x, y}, {x + 1, y}, {x, y + 1}};
    for (const auto& point : points) {
        int px = point[0];
        int py = point[1];
        // Points outside repeat the edge. At (0, 0) three of the five are the corner sample
        // itself, which is therefore its own median.
        OIPClampPoint(int(image.GetWidth()), int(image.GetHeight()), px, py);
        OIPKeepThreeSmallest(image.GetRow(py)[px], a, b, c);
    }
    return c;
}

// Fills the window row by row around (x, y). Width 3 covers x - 1 to x + 1, and width 4 covers x -
// 2 to x + 1. Edge samples are repeated at the border, so the window holds height times width
// samples everywhere. The clear is needed because one window serves many samples.
void Gather16(COIPSampleWindow& window, const Samples& samples, uint32_t height, uint32_t width, int x, int y)
{
    window.Clear();
    for (uint32_t i = 0; i < height; ++i)
        for (uint32_t j = 0; j < width; ++j)
            window.Append(samples.At(x - int(width / 2) + int(j), y - int(height / 2) + int(i)));
}

// No whole-row path: every sample through the rule.
struct NoRowPath {
    bool operator()(uint16_t*, uint32_t) const { return false; }
};

// Each result sample from its window through `rule`; where inside(row, y)
// answers true it has written the row's columns 1 … W − 2 itself, and only
// the first and last go through the rule.
template <class Rule, class Inside = NoRowPath>
COIPImage16Bit* WindowFilter(const COIPImage16Bit* source, uint32_t height, uint32_t width,
                             OSPPositionCallback progress, const Rule& rule, const Inside& inside = Inside())
{
    Result result = CopyOf(source);
    if (!result)
        return nullptr;
    // Windows read the source and not the copy being written; otherwise samples already filtered
    // would feed into their neighbours.
    const Samples samples(*source);
    const uint32_t W = result->GetWidth();
    const uint32_t H = uint32_t(result->GetHeight());
    const size_t windowSamples = size_t(height) * width;
    const bool done = RunRowBlocks(0, H, RowsPerBlock(W, 4 * windowSamples), progress, [&](uint32_t from, uint32_t to) {
        // One window for each task's samples in turn: tasks never share one.
        COIPSampleWindow window;
        // Reserved once per task, so filling the window for each sample need not allocate again.
        window.samples.reserve(windowSamples);
        for (uint32_t y = from; y < to; ++y) {
            uint16_t* row = result->GetRow(LONG(y));
            const bool border = inside(row, y);
            // After a row path the loop visits 0 and then W - 1: columns 0 and 9 for W = 10. With
            // W = 1 the jump would stay at 0 forever, so an `inside` that answers true needs at
            // least two columns.
            for (uint32_t x = 0; x < W; x = border && x == 0 ? W - 1 : x + 1) {
                Gather16(window, samples, height, width, int(x), int(y));
                row[x] = static_cast<uint16_t>(rule(window, int(x), int(y)));
            }
        }
    });
    return done ? result.release() : nullptr;
}

}  // namespace

// Response at one sample with edges repeated, scaled but neither rounded nor limited, so that
// callers can add it to the source sample first. Null weights give 0. It is the reference for
// borders that the row passes in OIPConvolve16 have to match.
double OIPConvolveSample16(const COIPImage16Bit& source, const COIPKernel* kernel, uint32_t x, uint32_t y)
{
    if (kernel == nullptr || kernel->values == nullptr)
        return 0.0;
    const Samples samples(source);
    double sum = 0.0;
    const double* weight = kernel->values;
    for (uint32_t r = 0; r < kernel->height; ++r)
        for (uint32_t c = 0; c < kernel->width; ++c)
            sum += *weight++ *
                   samples.At(int(x) - int(kernel->halfWidth) + int(c), int(y) - int(kernel->halfHeight) + int(r));
    return sum * kernel->scale;
}

// Splits rows into borders and interior as the 8-bit filter does, but rounds to the nearest value
// and limits to the image's own maximum. The source is dereferenced only after CopyOf has accepted
// it.
COIPImage16Bit* OIPConvolve16(const COIPImage16Bit* source, const COIPKernel* kernel, OSPPositionCallback progress)
{
    Result result = CopyOf(source);
    if (!result)
        return nullptr;
    const double M = result->GetMaxValue();
    // Limiting before the half is added keeps the top in range: 65535 + 0.5 still truncates to
    // 65535. In between, 99.4 becomes 99 and 99.5 becomes 100.
    const auto store = [M](double response) { return uint16_t(uint32_t(std::clamp(response, 0.0, M) + 0.5)); };
    // Without weights the responses are 0, so the caller gets an all-zero picture rather than
    // null. `store` holds its own copy of M and stays usable after the result is moved away.
    if (kernel == nullptr || kernel->values == nullptr)
        return EachSample(std::move(result), [&](uint32_t x, uint32_t y) {
            return store(OIPConvolveSample16(*source, kernel, x, y));
        }, progress);
    const int W = int(source->GetWidth());
    const int H = int(source->GetHeight());
    const int halfWidth = int(kernel->halfWidth);
    const int halfHeight = int(kernel->halfHeight);
    // W = 50 and halfWidth 2 leave columns 2 to 47 as interior. W = 2 and halfWidth 3 give left =
    // right = 2, and the rows go sample by sample.
    const int left = std::min(halfWidth, W);
    const int right = std::max(left, W - halfWidth);
    const size_t pitch = source->GetPitch();
    const uint16_t* base = source->GetSamples();
    const uint32_t blockRows = RowsPerBlock(size_t(W), size_t(kernel->width) * kernel->height);
    // Away from the borders a row's sums come from one pass per kernel
    // position, adding in the per-sample order.
    const bool done = RunRowBlocks(0, uint32_t(H), blockRows, progress, [&](uint32_t from, uint32_t to) {
        // One buffer per block, reused for its rows; blocks never write to each other's sums.
        std::vector<double> sums(size_t(right - left));
        for (int y = int(from); y < int(to); ++y) {
            uint16_t* row = result->GetRow(LONG(y));
            // Rows where the kernel would reach above or below the picture, and pictures too
            // narrow for an interior, use the clamping sum throughout.
            if (y < halfHeight || y + halfHeight >= H || right <= left) {
                for (int x = 0; x < W; ++x)
                    row[x] = store(OIPConvolveSample16(*source, kernel, uint32_t(x), uint32_t(y)));
                continue;
            }
            for (int x = 0; x < left; ++x)
                row[x] = store(OIPConvolveSample16(*source, kernel, uint32_t(x), uint32_t(y)));
            if (kernel->width == kernel->height && (kernel->width == 3 || kernel->width == 5)) {
                const uint16_t* lines[5];
                // The pointers start at column 0 because a non-empty interior implies left ==
                // halfWidth, so the kernel's first column for x = left is column 0.
                for (uint32_t i = 0; i < kernel->height; ++i)
                    lines[i] = base + size_t(y - halfHeight + int(i)) * pitch;
                SquareKernelSums(sums.data(), lines, kernel->values, int(kernel->width), sums.size(), 1);
                // Has to round and limit just as `store` does; a difference would show as a seam
                // beside the border columns.
                StoreResponses(row + left, sums.data(), sums.size(), kernel->scale, M);
                for (int x = right; x < W; ++x)
                    row[x] = store(OIPConvolveSample16(*source, kernel, uint32_t(x), uint32_t(y)));
                continue;
            }
            // The taps add to the buffer, which still holds the previous row's sums.
            std::fill(sums.begin(), sums.end(), 0.0);
            // A stretch of the row at a time, so that its sums stay in the cache.
            constexpr size_t kStretch = 1024;
            for (size_t start = 0; start < sums.size(); start += kStretch) {
                const size_t length = std::min(kStretch, sums.size() - start);
                const double* weight = kernel->values;
                for (uint32_t i = 0; i < kernel->height; ++i) {
                    // `start` moves the source and the sums together, so sum k of the interior
                    // still begins at source column k.
                    const uint16_t* line = base + size_t(y - halfHeight + int(i)) * pitch + start;
                    for (uint32_t j = 0; j < kernel->width; ++j)
                        AccumulateTap(sums.data() + start, line + j, length, *weight++);
                }
            }
            StoreResponses(row + left, sums.data(), sums.size(), kernel->scale, M);
            for (int x = right; x < W; ++x)
                row[x] = store(OIPConvolveSample16(*source, kernel, uint32_t(x), uint32_t(y)));
        }
    });
    return done ? result.release() : nullptr;
}

// Builds the weights and leaves the rest to OIPConvolve16, which also refuses a null or invalid
// source. The kernel can live on the stack because the convolution has ended when the call
// returns.
COIPImage16Bit* OIPSharpen16(const COIPImage16Bit* source, uint32_t width, uint32_t height, uint32_t percent,
                             OSPPositionCallback progress)
{
    COIPKernel kernel;
    kernel.SetSharpen(width, height, percent);
    return OIPConvolve16(source, &kernel, progress);
}

COIPImage16Bit* OIPSharpen16(const COIPImage16Bit* source, uint32_t size, uint32_t percent, OSPPositionCallback progress)
{
    return OIPSharpen16(source, size, size, percent, progress);
}

COIPImage16Bit* OIPSmooth16(const COIPImage16Bit* source, uint32_t width, uint32_t height, uint32_t percent,
                            OSPPositionCallback progress)
{
    COIPKernel kernel;
    kernel.SetSmooth(width, height, percent);
    return OIPConvolve16(source, &kernel, progress);
}

COIPImage16Bit* OIPSmooth16(const COIPImage16Bit* source, uint32_t size, uint32_t percent, OSPPositionCallback progress)
{
    return OIPSmooth16(source, size, size, percent, progress);
}

COIPImage16Bit* OIPGaussianBlur16(const COIPImage16Bit* source, uint32_t width, uint32_t height,
                                  OSPPositionCallback progress)
{
    COIPKernel kernel;
    kernel.SetGaussian(width, height);
    return OIPConvolve16(source, &kernel, progress);
}

COIPImage16Bit* OIPGaussianBlur16(const COIPImage16Bit* source, uint32_t size, OSPPositionCallback progress)
{
    return OIPGaussianBlur16(source, size, size, progress);
}

// Adds the kernel's response to each sample instead of storing it alone. Samples go one by one
// through OIPConvolveSample16, borders and interior alike.
COIPImage16Bit* OIPLaplace16(const COIPImage16Bit* source, uint32_t width, uint32_t height, uint32_t strength,
                             OSPPositionCallback progress)
{
    Result result = CopyOf(source);
    if (!result)
        return nullptr;
    COIPKernel kernel;
    kernel.SetLaplace(width, height, double(strength));
    const double M = result->GetMaxValue();
    return EachSample(std::move(result), [&](uint32_t x, uint32_t y) {
        const double v = source->GetRow(LONG(y))[x];
        // Limits first, then rounds: a sample of 1000 with response 20.6 gives 1021, and with
        // response -1200 it gives 0.
        return uint32_t(std::min(M, std::max(0.0, v + OIPConvolveSample16(*source, &kernel, x, y))) + 0.5);
    }, progress);
}

COIPImage16Bit* OIPLaplace16(const COIPImage16Bit* source, uint32_t size, uint32_t strength, OSPPositionCallback progress)
{
    return OIPLaplace16(source, size, size, strength, progress);
}

// Moves each sample away from its Gaussian blur by `amount` times their difference: sample 1000,
// blur 900 and amount 0.5 give 1050. A negative amount moves it towards the blur.
COIPImage16Bit* OIPUnsharpMask16(const COIPImage16Bit* source, double amount, uint32_t width, uint32_t height,
                                 OSPPositionCallback progress)
{
    Result result = CopyOf(source);
    if (!result)
        return nullptr;
    COIPKernel kernel;
    kernel.SetGaussian(width, height);
    // Null here also covers a blur that was stopped. The callback is used again for the rows
    // below, so progress runs twice.
    Result blurred(OIPConvolve16(source, &kernel, progress));
    if (!blurred)
        return nullptr;
    const double M = result->GetMaxValue();
    const uint32_t H = uint32_t(result->GetHeight());
    for (uint32_t y = 0; y < H; ++y) {
        const uint16_t* v = source->GetRow(LONG(y));
        const uint16_t* b = blurred->GetRow(LONG(y));
        uint16_t* out = result->GetRow(LONG(y));
        for (uint32_t x = 0; x < result->GetWidth(); ++x)
            out[x] = uint16_t(std::min(M, std::max(0.0, v[x] + amount * (double(v[x]) - b[x]))) + 0.5);
        if (!FinishRow(y, H, progress))
            return nullptr;
    }
    return result.release();
}

// Replaces each inner sample with the median of its five-point cross. The outermost rows and
// columns keep their source values, unlike in the median filter below.
COIPImage16Bit* OIPFastNoiseRemoval16(const COIPImage16Bit* source, OSPPositionCallback progress)
{
    Result result = CopyOf(source);
    if (!result)
        return nullptr;
    const uint32_t W = result->GetWidth();
    const uint32_t H = uint32_t(result->GetHeight());
    // A picture with no inside comes back as a plain copy, without any call to the callback.
    if (H <= 2)
        return result.release();
    if (W <= 2)
        return result.release();
    // The inside only (the border keeps the copy): no clamping, whole rows
    // through the cross's sorting network, rows in blocks over the workers.
    const Samples samples(*source);
    // The end is exclusive, so rows 1 to H - 2 are filtered and the rows one pitch before and
    // after exist for each.
    const bool done = RunRowBlocks(1, H - 1, RowsPerBlock(W, 2), progress, [&](uint32_t from, uint32_t to) {
        for (uint32_t y = from; y < to; ++y) {
            // Starts at column 1; together with the count W - 2 this leaves the first and last
            // columns alone.
            const uint16_t* here = samples.base + size_t(y) * samples.pitch + 1;
            CrossMedianRow(result->GetRow(LONG(y)) + 1, here - samples.pitch, here, here + samples.pitch, W - 2, 1);
        }
    });
    return done ? result.release() : nullptr;
}

// Takes height before width, the reverse of the convolution calls above. The 3 x 3 case has its
// own path, meant to give what the general window gives.
COIPImage16Bit* OIPMedian16(const COIPImage16Bit* source, uint32_t height, uint32_t width, OSPPositionCallback progress)
{
    // Three columns are needed for at least one sample between the side borders. A null or invalid
    // source skips this path and is refused inside WindowFilter.
    if (height == 3 && width == 3 && source != nullptr && source->IsValid() && source->GetWidth() >= 3) {
        // A sorting network over whole rows away from the left and right
        // borders; rows above and below repeat the edge rows, as clamping does.
        Result result = CopyOf(source);
        if (!result)
            return nullptr;
        const Samples samples(*source);
        const int W = int(source->GetWidth());
        const int H = int(source->GetHeight());
        // Median of the nine samples around a side column, with edges repeated. The partial sort
        // puts the fifth smallest at index 4, which is all that is needed.
        const auto border = [&](uint16_t* row, int x, int y) {
            uint16_t window[9];
            int n = 0;
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j)
                    window[n++] = samples.At(x + j, y + i);
            std::nth_element(window, window + 4, window + 9);
            row[x] = window[4];
        };
        const bool done = RunRowBlocks(0, uint32_t(H), RowsPerBlock(size_t(W), 4), progress, [&](uint32_t from, uint32_t to) {
            for (int y = int(from); y < int(to); ++y) {
                uint16_t* row = result->GetRow(LONG(y));
                const uint16_t* here = samples.base + size_t(y) * samples.pitch;
                // A picture one row high works too: all three pointers then name the same row.
                const uint16_t* above = samples.base + size_t(std::max(y - 1, 0)) * samples.pitch;
                const uint16_t* below = samples.base + size_t(std::min(y + 1, H - 1)) * samples.pitch;
                Median9Row(row + 1, above + 1, here + 1, below + 1, size_t(W - 2), 1);
                border(row, 0, y);
                border(row, W - 1, y);
            }
        });
        return done ? result.release() : nullptr;
    }
    // Takes element size / 2 of the sorted window. With an even count that is the upper of the two
    // middle samples: 1, 2, 3 and 9 give 3. A height or width of 0 leaves the window empty, and
    // the picture becomes all 0.
    return WindowFilter(source, height, width, progress, [](COIPSampleWindow& window, int, int) -> uint32_t {
        if (window.samples.empty())
            return 0;
        window.Sort();
        return uint32_t(window.samples[window.samples.size() / 2]);
    });
}

COIPImage16Bit* OIPMedian16(const COIPImage16Bit* source, uint32_t size, OSPPositionCallback progress)
{
    return OIPMedian16(source, size, size, progress);
}

// Keeps a sample that lies within the central band of its window and replaces the others with the
// median of the cross. The window size affects the test alone; the replacement comes from the same
// five points for any size.
COIPImage16Bit* OIPDespeckle16(const COIPImage16Bit* source, uint32_t height, uint32_t width,
                               OSPPositionCallback progress)
{
    // Captures the pointer before it has been checked. That holds because WindowFilter calls the
    // rule only after CopyOf has accepted the source.
    const auto rule = [source](COIPSampleWindow& window, int x, int y) -> uint32_t {
        const int32_t own = source->GetRow(y)[x];
        if (window.IsWithinCentralBand(own, 0.5))
            return uint32_t(own);
        return CrossMedian16(*source, x, y);
    };
    // Other window sizes and pictures narrower than three columns send every sample through the
    // rule.
    if (height != 3 || width != 3 || source == nullptr || !source->IsValid() || source->GetWidth() < 3)
        return WindowFilter(source, height, width, progress, rule);
    // 3 x 3 away from the left and right borders: whole rows, the band test
    // by counting and the cross median by a network; rows above and below
    // repeat the edge rows, as clamping does.
    const Samples samples(*source);
    const int H = int(source->GetHeight());
    // Writes columns 1 to W - 2 and answers true, so that WindowFilter adds just the two side
    // columns through the rule. The captured samples stay alive because WindowFilter finishes its
    // rows before it returns.
    return WindowFilter(source, height, width, progress, rule, [&samples, H](uint16_t* row, uint32_t y) {
        const uint16_t* here = samples.base + size_t(y) * samples.pitch;
        const uint16_t* above = samples.base + size_t(std::max(int(y) - 1, 0)) * samples.pitch;
        const uint16_t* below = samples.base + size_t(std::min(int(y) + 1, H - 1)) * samples.pitch;
        DespeckleRow(row + 1, above + 1, here + 1, below + 1, size_t(samples.width - 2), 1);
        return true;
    });
}

COIPImage16Bit* OIPDespeckle16(const COIPImage16Bit* source, uint32_t size, OSPPositionCallback progress)
{
    return OIPDespeckle16(source, size, size, progress);
}
