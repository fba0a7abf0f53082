#include "imaging/resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "imaging/color_reduction.h"
#include "imaging/fills.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/paste.h"
#include "operations/new_result.h"
#include "operations/row_kernels.h"
#include "imaging/row_loop.h"

using namespace oip_detail;

namespace {

// n samples of `channels` values each, `inStep` apart, become m samples
// `outStep` apart: every output averages the inputs it covers, each piece
// taken at the value interpolated where it starts. `key` (3 values) marks
// samples left out of the average; an output touching one becomes the key.
template <class T>
void ResampleLine(const T* in, ptrdiff_t inStep, size_t n, T* out, ptrdiff_t outStep, size_t m, int channels,
                  const int* key)
{
    const double ratio = double(m) / double(n);
    const double step = 1.0 / ratio;
    size_t i = 0;
    double need = step;
    double avail = 1.0;
    double acc[3] = {0, 0, 0};
    bool dropped = false;
    const auto isKey = [&](const T* sample) {
        return key != nullptr && int(sample[0]) == key[0] && int(sample[1]) == key[1] && int(sample[2]) == key[2];
    };
    for (size_t emitted = 0; emitted < m;) {
        const T* cur = in + ptrdiff_t(i) * inStep;
        const T* next = i + 1 < n ? cur + inStep : cur;
        const bool keepCur = !isKey(cur);
        const bool keepNext = !isKey(next);
        if (!keepCur || !keepNext)
            dropped = true;
        double v[3];
        for (int c = 0; c < channels; ++c)
            v[c] = (keepCur ? double(cur[c]) : 0.0) * avail + (keepNext ? double(next[c]) : 0.0) * (1 - avail);
        if (need <= avail || i + 1 >= n) {
            T* target = out + ptrdiff_t(emitted) * outStep;
            for (int c = 0; c < channels; ++c)
                target[c] = dropped ? T(key[c]) : static_cast<T>((acc[c] + v[c] * need) * ratio + 0.5);
            avail -= need;
            need = step;
            acc[0] = acc[1] = acc[2] = 0;
            dropped = false;
            ++emitted;
        } else {
            for (int c = 0; c < channels; ++c)
                acc[c] += v[c] * avail;
            need -= avail;
            ++i;
            avail = 1.0;
        }
    }
}

// The weights the line resampling above gives each input of each output
// when no key is set: the same walk, made once per line length instead of
// once per line, with the ratio folded in.
struct AreaTaps {
    std::vector<uint32_t> first;  // per output, then one past the last: into index/weight
    std::vector<uint32_t> index;
    std::vector<float> weight;
    // Leading outputs whose inputs are exactly 2x and 2x + 1 at one half
    // each: averaged in integers, with the same result.
    size_t pairs = 0;
    // When no output takes more than kMostPaddedTaps inputs: every output's
    // taps again, `span` of them each, the missing ones at weight 0 on the
    // output's last input. A fixed count is unrolled and passes no branch
    // that the changing count of taps would mispredict; adding a weight 0
    // tap adds +0 to a positive sum, which leaves it as it was.
    unsigned span = 0;
    size_t inputs = 0;
    std::vector<uint32_t> paddedIndex;
    std::vector<float> paddedWeight;
};

constexpr unsigned kMostPaddedTaps = 4;

void PadTaps(AreaTaps& taps)
{
    const size_t outputs = taps.first.size() - 1;
    unsigned span = 1;
    for (size_t x = 0; x < outputs; ++x)
        span = std::max(span, taps.first[x + 1] - taps.first[x]);
    if (span > kMostPaddedTaps)
        return;
    taps.span = span;
    taps.paddedIndex.assign(outputs * span, 0);
    taps.paddedWeight.assign(outputs * span, 0.0f);
    for (size_t x = 0; x < outputs; ++x) {
        const uint32_t begin = taps.first[x], end = taps.first[x + 1];
        for (unsigned k = 0; k < span; ++k) {
            const uint32_t at = begin + k;
            taps.paddedIndex[x * span + k] = at < end ? taps.index[at] : (end > begin ? taps.index[end - 1] : 0);
            taps.paddedWeight[x * span + k] = at < end ? taps.weight[at] : 0.0f;
        }
    }
}

AreaTaps MakeAreaTaps(size_t n, size_t m)
{
    AreaTaps taps;
    taps.inputs = n;
    // A whole halving: the walk makes every output a pair (a step of exactly
    // 2), which needs no taps.
    if (m != 0 && n == 2 * m) {
        taps.pairs = m;
        return taps;
    }
    taps.first.reserve(m + 1);
    const double ratio = double(m) / double(n);
    const double step = 1.0 / ratio;
    size_t i = 0;
    double need = step;
    double avail = 1.0;
    std::vector<std::pair<uint32_t, double>> pieces;
    const auto add = [&pieces](size_t at, double w) {
        if (w == 0)
            return;
        if (!pieces.empty() && pieces.back().first == at)
            pieces.back().second += w;
        else
            pieces.emplace_back(uint32_t(at), w);
    };
    for (size_t emitted = 0; emitted < m;) {
        const size_t next = i + 1 < n ? i + 1 : i;
        if (need <= avail || i + 1 >= n) {
            add(i, avail * need);
            add(next, (1 - avail) * need);
            const bool pair = pieces.size() == 2 && pieces[0].first == 2 * emitted &&
                              pieces[1].first == 2 * emitted + 1 && pieces[0].second * ratio == 0.5 &&
                              pieces[1].second * ratio == 0.5;
            if (pair && taps.pairs == emitted)
                ++taps.pairs;
            taps.first.push_back(uint32_t(taps.index.size()));
            for (const auto& piece : pieces) {
                taps.index.push_back(piece.first);
                taps.weight.push_back(float(piece.second * ratio));
            }
            pieces.clear();
            avail -= need;
            need = step;
            ++emitted;
        } else {
            add(i, avail * avail);
            add(next, (1 - avail) * avail);
            need -= avail;
            ++i;
            avail = 1.0;
        }
    }
    taps.first.push_back(uint32_t(taps.index.size()));
    PadTaps(taps);
    return taps;
}

// A row of `channels`-valued pixels resampled along x through the taps.
// The tables are read through restricted pointers: byte stores could
// otherwise alias them and force a reload per sample.
template <class T, int channels>
void ResampleRowOf(const T* __restrict in, T* __restrict out, const uint32_t* __restrict first,
                   const uint32_t* __restrict index, const float* __restrict weight, size_t outputs)
{
    for (size_t x = 0; x < outputs; ++x) {
        float sums[channels];
        for (int c = 0; c < channels; ++c)
            sums[c] = 0.5f;
        for (uint32_t k = first[x]; k < first[x + 1]; ++k) {
            const T* sample = in + size_t(index[k]) * channels;
            for (int c = 0; c < channels; ++c)
                sums[c] += weight[k] * float(sample[c]);
        }
        for (int c = 0; c < channels; ++c)
            out[x * channels + size_t(c)] = static_cast<T>(static_cast<int32_t>(sums[c]));
    }
}

// As ResampleRowOf through the padded taps, `span` a pixel: the same sums
// in the same order.
template <class T, int channels, unsigned span>
void ResampleRowSpan(const T* __restrict in, T* __restrict out, const uint32_t* __restrict index,
                     const float* __restrict weight, size_t outputs)
{
    // Unrolled in full, so that the sums stay in registers.
    for (size_t x = 0; x < outputs; ++x, index += span, weight += span) {
        float sums[channels];
#pragma GCC unroll 3
        for (int c = 0; c < channels; ++c)
            sums[c] = 0.5f;
#pragma GCC unroll 4
        for (unsigned k = 0; k < span; ++k) {
            const T* sample = in + size_t(index[k]) * channels;
#pragma GCC unroll 3
            for (int c = 0; c < channels; ++c)
                sums[c] += weight[k] * float(sample[c]);
        }
#pragma GCC unroll 3
        for (int c = 0; c < channels; ++c)
            out[x * channels + size_t(c)] = static_cast<T>(static_cast<int32_t>(sums[c]));
    }
}

typedef float FloatLanes __attribute__((vector_size(16)));
typedef int32_t IntLanes __attribute__((vector_size(16)));

// The colour row case of ResampleRowSpan, a pixel's three sums in the lanes
// of one vector (the fourth lane unused): each lane is the same float sum,
// multiplied and added in the same order.
template <unsigned span>
void ResampleColourRowSpan(uint8_t* __restrict out, const uint32_t* __restrict index, const float* __restrict weight,
                           size_t outputs, const FloatLanes* __restrict pixels)
{
    for (size_t x = 0; x < outputs; ++x, index += span, weight += span) {
        FloatLanes sums = {0.5f, 0.5f, 0.5f, 0.5f};
#pragma GCC unroll 4
        for (unsigned k = 0; k < span; ++k) {
            const float w = weight[k];
            sums += FloatLanes{w, w, w, w} * pixels[index[k]];
        }
        const IntLanes whole = __builtin_convertvector(sums, IntLanes);
        out[3 * x] = static_cast<uint8_t>(whole[0]);
        out[3 * x + 1] = static_cast<uint8_t>(whole[1]);
        out[3 * x + 2] = static_cast<uint8_t>(whole[2]);
    }
}

// A colour row's pixels as vectors of their three values, for the taps to
// read a pixel at a time; the vectors stay with the worker for its next row.
const FloatLanes* ColourRowLanes(const uint8_t* in, size_t inputs)
{
    thread_local std::vector<FloatLanes> lanes;
    if (lanes.size() < inputs)
        lanes.resize(inputs);
    for (size_t i = 0; i < inputs; ++i)
        lanes[i] = FloatLanes{float(in[3 * i]), float(in[3 * i + 1]), float(in[3 * i + 2]), 0.0f};
    return lanes.data();
}

template <class T, int channels>
void ResampleRowPadded(const T* in, T* out, const AreaTaps& taps, size_t from, size_t outputs)
{
    if constexpr (sizeof(T) == 1 && channels == 3) {
        const uint32_t* index = taps.paddedIndex.data() + from * taps.span;
        const float* weight = taps.paddedWeight.data() + from * taps.span;
        const FloatLanes* pixels = ColourRowLanes(in, taps.inputs);
        T* at = out + from * 3;
        switch (taps.span) {
        case 1: ResampleColourRowSpan<1>(at, index, weight, outputs - from, pixels); return;
        case 2: ResampleColourRowSpan<2>(at, index, weight, outputs - from, pixels); return;
        case 3: ResampleColourRowSpan<3>(at, index, weight, outputs - from, pixels); return;
        default: ResampleColourRowSpan<kMostPaddedTaps>(at, index, weight, outputs - from, pixels); return;
        }
    }
    const uint32_t* index = taps.paddedIndex.data() + from * taps.span;
    const float* weight = taps.paddedWeight.data() + from * taps.span;
    T* at = out + from * size_t(channels);
    switch (taps.span) {
    case 1: ResampleRowSpan<T, channels, 1>(in, at, index, weight, outputs - from); break;
    case 2: ResampleRowSpan<T, channels, 2>(in, at, index, weight, outputs - from); break;
    case 3: ResampleRowSpan<T, channels, 3>(in, at, index, weight, outputs - from); break;
    default: ResampleRowSpan<T, channels, kMostPaddedTaps>(in, at, index, weight, outputs - from); break;
    }
}

// Outputs from … outputs − 1 through the taps alone.
template <class T>
void ResampleFrom(const T* in, T* out, const AreaTaps& taps, size_t from, size_t outputs, int channels)
{
    if (from >= outputs)
        return;
    if (taps.span != 0) {
        if (channels == 1)
            ResampleRowPadded<T, 1>(in, out, taps, from, outputs);
        else
            ResampleRowPadded<T, 3>(in, out, taps, from, outputs);
        return;
    }
    const size_t skip = from * size_t(channels);
    const uint32_t* first = taps.first.data() + from;
    if (channels == 1)
        ResampleRowOf<T, 1>(in, out + skip, first, taps.index.data(), taps.weight.data(), outputs - from);
    else
        ResampleRowOf<T, 3>(in, out + skip, first, taps.index.data(), taps.weight.data(), outputs - from);
}

template <class T>
void ResampleRow(const T* in, T* out, const AreaTaps& taps, size_t outputs, int channels)
{
    const size_t pairs = std::min(taps.pairs, outputs);
    AveragePairs(out, in, pairs, channels);
    ResampleFrom(in, out, taps, pairs, outputs, channels);
}

// Every sum at the one half that rounds it, in blocks of a fixed count so
// that the compiler makes them vector stores (a plain fill stays a store
// a value).
inline void StartSums(float* sums, size_t n)
{
    constexpr size_t kBlock = 16;
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (size_t k = 0; k < kBlock; ++k)
            sums[i + k] = 0.5f;
    for (; i < n; ++i)
        sums[i] = 0.5f;
}

// Scratch rows of a task, left unfilled: every use writes them in full
// before reading them.
template <class T>
std::unique_ptr<T[]> Scratch(size_t n)
{
    return std::make_unique_for_overwrite<T[]>(n == 0 ? 1 : n);
}

// Both passes without a key, rows in blocks: each source row along x into
// `first` (`channels` values a pixel), then each output row from the rows
// of `first` it covers. target(row) is where output row `row` is written
// in full, or null when it goes through a scratch row handed to
// store(row, samples).
template <class T, class Source, class Target, class Store>
bool ResampleByTaps(DWORD Ws, DWORD Hs, DWORD Wd, DWORD Hd, int channels, const Source& sourceRow,
                    const Target& target, const Store& store, OSPPositionCallback progress)
{
    const AreaTaps across = MakeAreaTaps(Ws, Wd);
    const AreaTaps down = MakeAreaTaps(Hs, Hd);
    const size_t rowSamples = size_t(Wd) * size_t(channels);
    const size_t lineSamples = size_t(Ws) * size_t(channels);
    // Output rows that halve two source rows are made straight from those
    // rows (the same sums the two passes give); the first pass keeps only the
    // source rows the other output rows cover, from `kept` on.
    const uint32_t pairs = uint32_t(std::min<size_t>(down.pairs, Hd));
    const size_t columnPairs = std::min<size_t>(across.pairs, Wd);
    const uint32_t kept = pairs < Hd ? std::min(down.index[down.first[pairs]], Hs) : Hs;
    // Filled in full by the first pass: not cleared beforehand.
    std::unique_ptr<T[]> first(new (std::nothrow) T[rowSamples * (Hs - kept) + 1]);
    if (!first)
        return false;
    const bool across_done =
        RunRowBlocks(kept, Hs, RowsPerBlock(lineSamples, 2), progress, [&](uint32_t from, uint32_t to) {
            const std::unique_ptr<T[]> line = Scratch<T>(lineSamples);
            for (uint32_t r = from; r < to; ++r)
                ResampleRow(sourceRow(r, line.get()), first.get() + size_t(r - kept) * rowSamples, across, Wd,
                            channels);
        }, 0.0, 0.25);
    if (!across_done)
        return false;
    // A halved row reads two source rows and writes one of half their
    // length: about three copies' worth a sample, so the blocks hold more rows.
    const size_t cost = pairs == Hd && columnPairs == Wd ? 1 : 2 * (size_t(Hs) / Hd + 1);
    return RunRowBlocks(0, Hd, RowsPerBlock(rowSamples, cost), progress, [&](uint32_t from, uint32_t to) {
        std::unique_ptr<T[]> scratch;
        std::unique_ptr<T[]> upper;
        std::unique_ptr<T[]> lower;
        std::unique_ptr<T[]> line;
        std::unique_ptr<T[]> otherLine;
        std::unique_ptr<T[]> work;
        std::unique_ptr<float[]> sums;
        const auto need = [](std::unique_ptr<T[]>& buffer, size_t n) {
            if (!buffer)
                buffer = Scratch<T>(n);
            return buffer.get();
        };
        for (uint32_t r = from; r < to; ++r) {
            T* out = target(r);
            if (out == nullptr)
                out = need(scratch, rowSamples);
            if constexpr (sizeof(T) == 1) {
                // Both passes' halving at once, straight from the two rows;
                // outputs past the exact pairs through the taps as below.
                if (r < pairs && columnPairs != 0) {
                    const T* a = sourceRow(2 * r, need(line, lineSamples));
                    const T* b = sourceRow(2 * r + 1, need(otherLine, lineSamples));
                    HalveRows(out, a, b, columnPairs, channels, need(work, 2 * rowSamples));
                    if (columnPairs < Wd) {
                        const size_t skip = columnPairs * size_t(channels);
                        ResampleFrom(a, need(upper, rowSamples), across, columnPairs, Wd, channels);
                        ResampleFrom(b, need(lower, rowSamples), across, columnPairs, Wd, channels);
                        AverageRows(out + skip, upper.get() + skip, lower.get() + skip, rowSamples - skip);
                    }
                    store(r, out);
                    continue;
                }
            }
            if (r < pairs) {
                ResampleRow(sourceRow(2 * r, need(line, lineSamples)), need(upper, rowSamples), across, Wd, channels);
                ResampleRow(sourceRow(2 * r + 1, line.get()), need(lower, rowSamples), across, Wd, channels);
                AverageRows(out, upper.get(), lower.get(), rowSamples);
                store(r, out);
                continue;
            }
            if (!sums)
                sums = Scratch<float>(rowSamples);
            StartSums(sums.get(), rowSamples);
            for (uint32_t k = down.first[r]; k < down.first[r + 1]; ++k)
                AccumulateWeighted(sums.get(), first.get() + size_t(down.index[k] - kept) * rowSamples, rowSamples,
                                   down.weight[k]);
            StoreTruncated(out, sums.get(), rowSamples);
            store(r, out);
        }
    }, 0.25, 0.75);
}

}  // namespace

BOOL OIPResampleInto(const COIPImage* source, COIPImage* destination, COLORREF transparent,
                     OSPPositionCallback progress)
{
    if (source == nullptr || destination == nullptr || !source->IsValid() || !destination->IsValid())
        return FALSE;
    StartRows();
    const DWORD Ws = source->GetWidth();
    const DWORD Hs = source->GetHeight();
    const DWORD Wd = destination->GetWidth();
    const DWORD Hd = destination->GetHeight();
    const DWORD bits = source->GetBitsPerPixel();
    const bool grey = bits == 8 && source->HasGrayscalePalette();
    int keyValues[3] = {GetBValue(transparent), GetGValue(transparent), GetRValue(transparent)};
    const int* key = (bits == 24 && transparent != kOIPNoColor) ? keyValues : nullptr;
    const DWORD destinationBits = destination->GetBitsPerPixel();
    const bool destinationGrey = destinationBits == 8 && destination->HasGrayscalePalette();
    // Without a key the passes go through precomputed weights, rows in
    // blocks; one-value pictures into one-value results, colour into 24 bits.
    const bool oneValue = bits == 1 || grey;
    if (key == nullptr && ((oneValue && (destinationBits == 1 || destinationGrey)) ||
                           (!oneValue && destinationBits == 24))) {
        const int channels = oneValue ? 1 : 3;
        const auto sourceRow = [&](uint32_t r, BYTE* line) -> const BYTE* {
            const BYTE* row = source->GetBufferRow(r);
            if (bits == 24 || grey)
                return row;
            for (DWORD x = 0; x < Ws; ++x) {
                if (bits == 1) {
                    line[x] = BYTE(source->GetBit(x, r));
                    continue;
                }
                RGBQUAD entry{};
                source->GetPaletteEntry(row[x], &entry);
                line[3 * x] = entry.rgbBlue;
                line[3 * x + 1] = entry.rgbGreen;
                line[3 * x + 2] = entry.rgbRed;
            }
            return line;
        };
        const auto target = [&](uint32_t r) -> BYTE* {
            return destinationBits == 1 ? nullptr : destination->GetBufferRow(r);
        };
        const auto store = [&](uint32_t r, const BYTE* row) {
            if (destinationBits == 1)
                for (DWORD x = 0; x < Wd; ++x)
                    destination->SetBit(x, r, row[x] & 1);
        };
        return ResampleByTaps<BYTE>(Ws, Hs, Wd, Hd, channels, sourceRow, target, store, progress) ? TRUE : FALSE;
    }
    // The two intermediate pictures, three values a pixel.
    std::vector<BYTE> first;
    std::vector<BYTE> second;
    try {
        first.resize(size_t(Wd) * Hs * 3);
        second.resize(size_t(Wd) * Hd * 3);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    std::vector<BYTE> line(size_t(Ws) * 3);
    for (DWORD r = 0; r < Hs; ++r) {
        const BYTE* row = source->GetBufferRow(r);
        int channels = 3;
        const BYTE* samples = row;
        if (bits == 1 || grey) {
            channels = 1;
            for (DWORD x = 0; x < Ws; ++x)
                line[3 * x] = bits == 1 ? BYTE(source->GetBit(x, r)) : row[x];
            samples = line.data();
        } else if (bits == 8) {
            for (DWORD x = 0; x < Ws; ++x) {
                RGBQUAD entry{};
                source->GetPaletteEntry(row[x], &entry);
                line[3 * x] = entry.rgbBlue;
                line[3 * x + 1] = entry.rgbGreen;
                line[3 * x + 2] = entry.rgbRed;
            }
            samples = line.data();
        }
        ResampleLine(samples, 3, Ws, first.data() + size_t(r) * Wd * 3, 3, Wd, channels, key);
        if (!FinishRow(r, 3 * Hs, progress))
            return FALSE;
    }
    for (DWORD c = 0; c < Wd; ++c) {
        ResampleLine(first.data() + size_t(c) * 3, ptrdiff_t(Wd) * 3, Hs, second.data() + size_t(c) * 3,
                     ptrdiff_t(Wd) * 3, Hd, 3, key);
        if (!FinishRow(Wd + c, 3 * Wd, progress))
            return FALSE;
    }
    if (destinationBits == 8 && !destination->HasGrayscalePalette()) {
        if (progress != nullptr)
            progress(1.0);
        COIPImage picture;
        if (!picture.Create("Temp", Wd, Hd, 1, 1, 24))
            return FALSE;
        for (DWORD r = 0; r < Hd; ++r)
            std::memcpy(picture.GetBufferRow(r), second.data() + size_t(r) * Wd * 3, size_t(Wd) * 3);
        COIPColorReduction reduction(5);
        auto* palette = new (std::nothrow) RGBQUAD[256]();
        if (palette == nullptr)
            return FALSE;
        unsigned count = 0;
        if (!reduction.BuildPalette(&picture, palette, &count, Wd, Hd, nullptr)) {
            delete[] palette;
            return FALSE;
        }
        for (unsigned i = count; i < 256; ++i)
            palette[i] = palette[0];
        destination->SetPalette(256, palette);
        return reduction.Reduce(&picture, destination, nullptr);
    }
    for (DWORD r = 0; r < Hd; ++r) {
        const BYTE* from = second.data() + size_t(r) * Wd * 3;
        if (destinationBits == 24) {
            std::memcpy(destination->GetBufferRow(r), from, size_t(Wd) * 3);
        } else if (destinationBits == 8) {
            BYTE* to = destination->GetBufferRow(r);
            for (DWORD x = 0; x < Wd; ++x)
                to[x] = from[3 * x];
        } else {
            for (DWORD x = 0; x < Wd; ++x)
                destination->SetBit(x, r, from[3 * x] & 1);
        }
        if (!FinishRow(2 * Hd + r, 3 * Hd, progress))
            return FALSE;
    }
    return TRUE;
}

COIPImage* OIPResizeToSize(const COIPImage* image, bool resample, DWORD width, DWORD height, LONG xResolution,
                           LONG yResolution, COLORREF transparent, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    StartRows();
    // The resampling's row path copies every row of an 8-bit grey or 24-bit
    // result in full, so its result is not whitened first.
    const DWORD bits = image->GetBitsPerPixel();
    const bool everyPixel =
        resample && transparent == kOIPNoColor && (bits == 24 || (bits == 8 && image->HasGrayscalePalette()));
    std::unique_ptr<COIPImage> result(NewResultLike(*image, width, height, xResolution, yResolution, !everyPixel));
    if (!result)
        return nullptr;
    const BOOL done = resample ? OIPResampleInto(image, result.get(), transparent, progress)
                               : OIPPasteImage(image, result.get(), 0, 0, transparent, progress);
    return done ? result.release() : nullptr;
}

namespace {

DWORD Scaled(DWORD size, double factor)
{
    const double value = std::trunc(size * factor + 0.5);
    if (!(value >= 0) || value > 0xFFFFFFFFu)
        return 0xFFFFFFFFu;  // refused by Create
    return value < 1 ? 1 : DWORD(value);
}

LONG ScaledResolution(LONG resolution, double factor)
{
    return static_cast<LONG>(std::trunc(resolution * factor + 0.5));
}

}  // namespace

COIPImage* OIPResize(const COIPImage* image, double factor, COLORREF transparent, OSPPositionCallback progress)
{
    if (image == nullptr || factor == 0 || !(factor > 0))
        return nullptr;
    return OIPResizeToSize(image, true, Scaled(image->GetWidth(), factor), Scaled(image->GetHeight(), factor),
                           ScaledResolution(image->GetXResolution(), factor),
                           ScaledResolution(image->GetYResolution(), factor), transparent, progress);
}

COIPImage* OIPResizeToFit(const COIPImage* image, DWORD maximumWidth, DWORD maximumHeight,
                          OSPPositionCallback progress)
{
    if (image == nullptr || image->GetWidth() == 0 || image->GetHeight() == 0)
        return nullptr;
    const double factor =
        std::min(double(maximumWidth) / image->GetWidth(), double(maximumHeight) / image->GetHeight());
    return OIPResize(image, factor, kOIPNoColor, progress);
}

SIZE OIPCalculateFitSize(const COIPImage* image, DWORD maximumWidth, DWORD maximumHeight, double* scale)
{
    if (image == nullptr || image->GetWidth() == 0 || image->GetHeight() == 0)
        return SIZE{0, 0};
    const double s = std::min(double(maximumWidth) / image->GetWidth(), double(maximumHeight) / image->GetHeight());
    if (scale != nullptr)
        *scale = s;
    return SIZE{LONG(std::trunc(image->GetWidth() * s + 0.5)), LONG(std::trunc(image->GetHeight() * s + 0.5))};
}

COIPImage* OIPExtendCanvas(const COIPImage* image, int left, int top, int right, int bottom, COLORREF fill,
                           COLORREF transparent, OSPPositionCallback progress)
{
    if (image == nullptr)
        return nullptr;
    if (left == 0 && top == 0 && right == 0 && bottom == 0)
        return image->Clone(TRUE);
    if (!image->IsValid())
        return nullptr;
    const int64_t width = int64_t(image->GetWidth()) + left + right;
    const int64_t height = int64_t(image->GetHeight()) + top + bottom;
    if (width <= 0 || height <= 0 || width > 0xFFFFFFFFll || height > 0xFFFFFFFFll)
        return nullptr;
    std::unique_ptr<COIPImage> result(
        NewResultLike(*image, DWORD(width), DWORD(height), image->GetXResolution(), image->GetYResolution()));
    if (!result)
        return nullptr;
    if (fill != kOIPNoColor)
        OIPFillImageColorref(result.get(), fill);
    if (!OIPPasteImage(image, result.get(), left, top, transparent, progress))
        return nullptr;
    return result.release();
}

BOOL OIPResampleInto16(const COIPImage16Bit* source, COIPImage16Bit* destination, OSPPositionCallback progress)
{
    if (source == nullptr || destination == nullptr || !source->IsValid() || !destination->IsValid() ||
        source->GetBitsStored() != destination->GetBitsStored())
        return FALSE;
    StartRows();
    const DWORD Ws = source->GetWidth();
    const DWORD Hs = DWORD(source->GetHeight());
    const DWORD Wd = destination->GetWidth();
    const DWORD Hd = DWORD(destination->GetHeight());
    const auto sourceRow = [&](uint32_t r, uint16_t*) -> const uint16_t* { return source->GetRow(LONG(r)); };
    const auto target = [&](uint32_t r) { return destination->GetRow(LONG(r)); };
    const auto store = [](uint32_t, const uint16_t*) {};
    return ResampleByTaps<uint16_t>(Ws, Hs, Wd, Hd, 1, sourceRow, target, store, progress) ? TRUE : FALSE;
}

COIPImage16Bit* OIPResizeToSize16(const COIPImage16Bit* image, DWORD width, DWORD height, LONG xResolution,
                                  LONG yResolution, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    StartRows();
    auto result = std::make_unique<COIPImage16Bit>();
    if (!result->Create(width, LONG(height), width, image->GetBitsStored(), xResolution, yResolution))
        return nullptr;
    if (!OIPResampleInto16(image, result.get(), progress))
        return nullptr;
    return result.release();
}

COIPImage16Bit* OIPResize16(const COIPImage16Bit* image, double factor, OSPPositionCallback progress)
{
    if (image == nullptr || factor == 0 || !(factor > 0))
        return nullptr;
    return OIPResizeToSize16(image, Scaled(image->GetWidth(), factor), Scaled(DWORD(image->GetHeight()), factor),
                             ScaledResolution(image->GetXResolution(), factor),
                             ScaledResolution(image->GetYResolution(), factor), progress);
}
