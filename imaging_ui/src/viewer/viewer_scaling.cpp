#include "viewer/viewer_scaling.h"

#include <QImage>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "imaging/image.h"
#include "imaging/row_loop.h"
#include "platform/ui/dc.h"

namespace oip_viewer {

namespace {

// Weights are fixed-point numbers whose sum over one output sample is kOne.
constexpr int kWeightBits = 14;
constexpr uint32_t kOne = 1u << kWeightBits;
// Output rows per task; an enlarging task stretches the source rows its
// first output row needs anew, so it takes more rows to share them.
constexpr int kRowGrain = 8;
constexpr int kEnlargedRowGrain = 32;

// The source samples each output sample takes along one axis: `taps`
// consecutive ones from first[o], with weights[o * taps + k].
struct AxisFilter {
    int taps = 1;
    std::vector<int> first;
    std::vector<uint32_t> weights;
};

// The weights of output sample o before they are made fixed-point: shrinking
// averages the source over the sample's footprint; enlarging interpolates
// between the two nearest source samples, centres aligned.
int Footprint(int o, int sourceLength, double scale, std::vector<double>& piece)
{
    piece.clear();
    int first = 0;
    if (scale > 1.0) {
        const double lo = o * scale, hi = std::min(double(sourceLength), (o + 1) * scale);
        first = std::min(sourceLength - 1, static_cast<int>(std::floor(lo)));
        for (int i = first; i < sourceLength && i < hi; ++i) {
            const double overlap = std::min(hi, i + 1.0) - std::max(lo, double(i));
            if (overlap > 1e-9 || piece.empty())
                piece.push_back(std::max(0.0, overlap) / scale);
        }
    } else {
        const double at = std::max(0.0, (o + 0.5) * scale - 0.5);
        first = std::min(sourceLength - 1, static_cast<int>(std::floor(at)));
        const double fraction = first + 1 < sourceLength ? at - first : 0.0;
        piece.push_back(1.0 - fraction);
        if (first + 1 < sourceLength)
            piece.push_back(fraction);
    }
    return first;
}

// The filter of one axis; the same length copies.
AxisFilter MakeFilter(int sourceLength, int outputLength)
{
    AxisFilter filter;
    filter.first.resize(static_cast<size_t>(outputLength));
    if (sourceLength == outputLength) {
        filter.weights.assign(static_cast<size_t>(outputLength), kOne);
        for (int o = 0; o < outputLength; ++o)
            filter.first[static_cast<size_t>(o)] = o;
        return filter;
    }
    const double scale = double(sourceLength) / double(outputLength);
    std::vector<double> piece;
    for (int o = 0; o < outputLength; ++o) {
        Footprint(o, sourceLength, scale, piece);
        filter.taps = std::max(filter.taps, static_cast<int>(piece.size()));
    }
    filter.weights.assign(static_cast<size_t>(outputLength) * static_cast<size_t>(filter.taps), 0);
    for (int o = 0; o < outputLength; ++o) {
        int first = Footprint(o, sourceLength, scale, piece);
        // Taps past the source's end would read outside it: those filters start earlier.
        const int shift = std::min(first, std::max(0, first + filter.taps - sourceLength));
        first -= shift;
        filter.first[static_cast<size_t>(o)] = first;
        uint32_t* weights = &filter.weights[static_cast<size_t>(o) * static_cast<size_t>(filter.taps)];
        uint32_t sum = 0;
        size_t largest = 0;
        for (size_t k = 0; k < piece.size(); ++k) {
            const auto w = static_cast<uint32_t>(std::lround(piece[k] * kOne));
            weights[k + static_cast<size_t>(shift)] = w;
            sum += w;
            if (piece[k] > piece[largest])
                largest = k;
        }
        // The rounding's remainder goes to the heaviest sample.
        weights[largest + static_cast<size_t>(shift)] += kOne - sum;
    }
    return filter;
}

inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Blended runs of values: the loops below are worth AVX2 where there is one
// (not under the thread sanitizer, whose resolvers would run before it is set up).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define OIP_VIEWER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define OIP_VIEWER_CLONES
#endif

// 24-bit pixels (blue, green, red) as 0xFFRRGGBB values.
void ConvertRow24Plain(const BYTE* p, int width, uint32_t* out)
{
    for (int x = 0; x < width; ++x)
        out[x] = Pack(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
}

#if defined(__x86_64__)
// Four pixels a step with one byte shuffle; the last few, whose 16-byte
// read would pass the row's end, go one at a time.
__attribute__((target("ssse3"))) void ConvertRow24Shuffled(const BYTE* p, int width, uint32_t* out)
{
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_shuffle_epi8(in, order), opaque));
    }
    ConvertRow24Plain(p + 3 * x, width - x, out + x);
}

const bool g_byteShuffle = __builtin_cpu_supports("ssse3");
#endif

void ConvertRow24(const BYTE* p, int width, uint32_t* out)
{
#if defined(__x86_64__)
    if (g_byteShuffle) {
        ConvertRow24Shuffled(p, width, out);
        return;
    }
#endif
    ConvertRow24Plain(p, width, out);
}

// out[j] = (wa a[j] + wb b[j] + half) >> shift over a run of values.
OIP_VIEWER_CLONES void BlendTwo(BYTE* out, const uint16_t* a, const uint16_t* b, uint32_t wa, uint32_t wb,
                                size_t n, uint32_t half, int shift)
{
    for (size_t j = 0; j < n; ++j)
        out[j] = static_cast<BYTE>((wa * a[j] + wb * b[j] + half) >> shift);
}

// The source pixels as blue, green, red: 24 bits directly, 8 bits through
// the colour table that is drawn (black past its end).
struct PixelReader {
    int bits = 24;
    uint32_t table[256]{};

    // The pixels [from, from + width) of the row as output pixels.
    void Convert(const BYTE* row, int from, int width, uint32_t* out) const
    {
        if (bits == 24) {
            ConvertRow24(row + static_cast<size_t>(from) * 3, width, out);
        } else {
            const BYTE* p = row + from;
            for (int x = 0; x < width; ++x)
                out[x] = 0xFF000000u | table[p[x]];
        }
    }

    // Adds weight × the pixels [from, from + count) of the row to sums (three a pixel).
    void Accumulate(const BYTE* row, int from, int count, uint32_t weight, uint32_t* sums) const
    {
        if (bits == 24) {
            const BYTE* p = row + static_cast<size_t>(from) * 3;
            for (int j = 0; j < count * 3; ++j)
                sums[j] += weight * p[j];
        } else {
            const BYTE* p = row + from;
            for (int x = 0; x < count; ++x) {
                const uint32_t c = table[p[x]];
                sums[3 * x] += weight * (c & 0xFF);
                sums[3 * x + 1] += weight * ((c >> 8) & 0xFF);
                sums[3 * x + 2] += weight * (c >> 16);
            }
        }
    }
};

// Output columns [firstX, lastX) from the weighted samples of one row
// stretched down (value × 256), whose first sample is source column `base`.
template <int Taps>
void ScaleAcross(const uint16_t* column, int base, const AxisFilter& across, int firstX, int lastX, uint32_t* out)
{
    constexpr int kShift = kWeightBits + 8;
    constexpr uint32_t kHalf = 1u << (kShift - 1);
    const int taps = Taps > 0 ? Taps : across.taps;
    for (int x = firstX; x < lastX; ++x) {
        const uint16_t* in = &column[static_cast<size_t>(across.first[static_cast<size_t>(x)] - base) * 3];
        const uint32_t* weights = &across.weights[static_cast<size_t>(x) * static_cast<size_t>(taps)];
        uint32_t b = 0, g = 0, r = 0;
        for (int k = 0; k < taps; ++k) {
            b += weights[k] * in[3 * k];
            g += weights[k] * in[3 * k + 1];
            r += weights[k] * in[3 * k + 2];
        }
        out[x - firstX] = Pack((r + kHalf) >> kShift, (g + kHalf) >> kShift, (b + kHalf) >> kShift);
    }
}

void ScaleAcrossAny(const uint16_t* column, int base, const AxisFilter& across, int firstX, int lastX, uint32_t* out)
{
    switch (across.taps) {
    case 1: ScaleAcross<1>(column, base, across, firstX, lastX, out); break;
    case 2: ScaleAcross<2>(column, base, across, firstX, lastX, out); break;
    case 3: ScaleAcross<3>(column, base, across, firstX, lastX, out); break;
    default: ScaleAcross<0>(column, base, across, firstX, lastX, out); break;
    }
}

// The same across a source row, the result kept as value × 256 for the pass
// down, four values a pixel (blue, green, red and an opaque fourth) so that
// the pass down writes the output pixels' bytes directly.
template <int Taps>
void ScaleAcrossKeep(const uint16_t* column, int base, const AxisFilter& across, int firstX, int lastX,
                     uint16_t* out)
{
    constexpr uint32_t kHalf = 1u << (kWeightBits - 1);
    const int taps = Taps > 0 ? Taps : across.taps;
    for (int x = firstX; x < lastX; ++x) {
        const uint16_t* in = &column[static_cast<size_t>(across.first[static_cast<size_t>(x)] - base) * 3];
        const uint32_t* weights = &across.weights[static_cast<size_t>(x) * static_cast<size_t>(taps)];
        uint32_t b = 0, g = 0, r = 0;
        for (int k = 0; k < taps; ++k) {
            b += weights[k] * in[3 * k];
            g += weights[k] * in[3 * k + 1];
            r += weights[k] * in[3 * k + 2];
        }
        uint16_t* pixel = out + static_cast<size_t>(x - firstX) * 4;
        pixel[0] = static_cast<uint16_t>((b + kHalf) >> kWeightBits);
        pixel[1] = static_cast<uint16_t>((g + kHalf) >> kWeightBits);
        pixel[2] = static_cast<uint16_t>((r + kHalf) >> kWeightBits);
        pixel[3] = 255 << 8;
    }
}

void ScaleAcrossKeepAny(const uint16_t* column, int base, const AxisFilter& across, int firstX, int lastX,
                        uint16_t* out)
{
    switch (across.taps) {
    case 1: ScaleAcrossKeep<1>(column, base, across, firstX, lastX, out); break;
    case 2: ScaleAcrossKeep<2>(column, base, across, firstX, lastX, out); break;
    case 3: ScaleAcrossKeep<3>(column, base, across, firstX, lastX, out); break;
    default: ScaleAcrossKeep<0>(column, base, across, firstX, lastX, out); break;
    }
}

// body(first, last) over [first, last) of the rows, in blocks spread over the processors.
template <class Body>
void ForEachRowBlock(int first, int last, const Body& body, [[maybe_unused]] int grain = kRowGrain)
{
#if defined(__SANITIZE_THREAD__)
    oip_detail::SplitForSanitizer(static_cast<uint32_t>(first), static_cast<uint32_t>(last), 1,
                                  [&body](uint32_t from, uint32_t to) { body(int(from), int(to)); });
#else
    tbb::parallel_for(tbb::blocked_range<int>(first, last, grain),
                      [&body](const tbb::blocked_range<int>& range) { body(range.begin(), range.end()); });
#endif
}

}  // namespace

bool DrawScaled(CDC* dc, const COIPImage& image, const CRect& from, const CRect& to, const CRect& visible)
{
    const DWORD bits = image.GetBitsPerPixel();
    if (!dc || !image.IsValid() || image.IsFlipped() || (bits != 8 && bits != 24))
        return false;
    if (from.left < 0 || from.top < 0 || from.right > static_cast<LONG>(image.GetWidth()) ||
        from.bottom > static_cast<LONG>(image.GetHeight()))
        return false;
    // A context that scales again (printing) stretches the source itself.
    CSize device(to.Width(), to.Height());
    dc->LPtoDP(&device);
    if (device.cx != to.Width() || device.cy != to.Height())
        return false;
    const int sourceWidth = from.Width(), sourceHeight = from.Height();
    const int width = to.Width(), height = to.Height();
    CRect shown;
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0 || !shown.IntersectRect(&to, &visible))
        return true;

    PixelReader reader;
    reader.bits = static_cast<int>(bits);
    if (bits == 8) {
        const RGBQUAD* colours = image.GetColorTable();
        const DWORD count = std::min<DWORD>(256, image.GetColorTableCount());
        if (!colours)
            return false;
        for (DWORD i = 0; i < count; ++i)
            reader.table[i] = colours[i].rgbBlue | (uint32_t(colours[i].rgbGreen) << 8) |
                              (uint32_t(colours[i].rgbRed) << 16);
    }
    // The filters of the whole stretch; only the part that shows is worked out.
    const AxisFilter across = MakeFilter(sourceWidth, width);
    const AxisFilter down = MakeFilter(sourceHeight, height);
    const int firstX = shown.left - to.left, lastX = shown.right - to.left;
    const int firstY = shown.top - to.top, lastY = shown.bottom - to.top;
    const int outWidth = lastX - firstX, outHeight = lastY - firstY;
    // The source columns those output columns read.
    const int firstColumn = across.first[static_cast<size_t>(firstX)];
    const int lastColumn = std::min(sourceWidth, across.first[static_cast<size_t>(lastX - 1)] + across.taps);
    const int columns = lastColumn - firstColumn;

    // The scaled pixels go straight into the context's own bitmap where it
    // lends them; elsewhere (a clip, a printer) through a picture kept
    // between paints of the same size, as a new one costs its page faults.
    BYTE* pixels = nullptr;
    size_t stride = 0;
    const auto outputRow = [&](int y) { return pixels + static_cast<size_t>(y - firstY) * stride; };
    const int pictureHeight = static_cast<int>(image.GetHeight());
    const auto sourceRow = [&](int row) {
        return image.GetBufferRow(static_cast<DWORD>(pictureHeight - 1 - (from.top + row)));
    };

    const auto render = [&](uint8_t* firstRow, size_t rowBytes) {
        pixels = firstRow;
        stride = rowBytes;
        if (sourceWidth == width && sourceHeight == height) {
            ForEachRowBlock(firstY, lastY, [&](int firstRow, int lastRow) {
                for (int y = firstRow; y < lastRow; ++y)
                    reader.Convert(sourceRow(y), from.left + firstX, outWidth, reinterpret_cast<uint32_t*>(outputRow(y)));
            });
        } else if (sourceHeight < height) {
            // Enlarged rows: each source row is stretched across once and the
            // output rows blend the stretched rows (a window of down.taps, kept
            // in slots by row number modulo down.taps).
            ForEachRowBlock(firstY, lastY, [&](int firstRow, int lastRow) {
                const int taps = down.taps;
                const size_t length = static_cast<size_t>(outWidth) * 4;
                std::vector<uint32_t> sums(static_cast<size_t>(columns) * 3);
                std::vector<uint16_t> line(static_cast<size_t>(columns) * 3);
                std::vector<uint16_t> stretched(static_cast<size_t>(taps) * length);
                std::vector<int> held(static_cast<size_t>(taps), -1);
                std::vector<const uint16_t*> rows(static_cast<size_t>(taps));
                for (int y = firstRow; y < lastRow; ++y) {
                    const int top = down.first[static_cast<size_t>(y)];
                    for (int k = 0; k < taps; ++k) {
                        const int r = top + k;
                        const auto slot = static_cast<size_t>(r % taps);
                        uint16_t* kept = &stretched[slot * length];
                        if (held[slot] != r) {
                            std::fill(sums.begin(), sums.end(), 0u);
                            reader.Accumulate(sourceRow(r), from.left + firstColumn, columns, 1u << 8, sums.data());
                            std::copy(sums.begin(), sums.end(), line.begin());
                            ScaleAcrossKeepAny(line.data(), firstColumn, across, firstX, lastX, kept);
                            held[slot] = r;
                        }
                        rows[static_cast<size_t>(k)] = kept;
                    }
                    const uint32_t* weights = &down.weights[static_cast<size_t>(y) * static_cast<size_t>(taps)];
                    // Blended over the whole row as one run of values (which
                    // vectorises), straight into the pixels' bytes.
                    static_assert(std::endian::native == std::endian::little, "pixels are 0xFFRRGGBB in memory order");
                    BYTE* blended = outputRow(y);
                    constexpr int kShift = kWeightBits + 8;
                    constexpr uint32_t kHalf = 1u << (kShift - 1);
                    if (taps == 2) {
                        const uint16_t* a = rows[0];
                        const uint16_t* b = rows[1];
                        BlendTwo(blended, a, b, weights[0], weights[1], length, kHalf, kShift);
                    } else {
                        for (size_t j = 0; j < length; ++j) {
                            uint32_t v = kHalf;
                            for (int k = 0; k < taps; ++k)
                                v += weights[k] * rows[static_cast<size_t>(k)][j];
                            blended[j] = static_cast<BYTE>(v >> kShift);
                        }
                    }
                }
            }, kEnlargedRowGrain);
        } else {
            // Shrunk (or kept) rows: the source rows of each output row are
            // weighted down first, then across.
            ForEachRowBlock(firstY, lastY, [&](int firstRow, int lastRow) {
                std::vector<uint32_t> sums(static_cast<size_t>(columns) * 3);
                std::vector<uint16_t> column(static_cast<size_t>(columns) * 3);
                for (int y = firstRow; y < lastRow; ++y) {
                    const int top = down.first[static_cast<size_t>(y)];
                    std::fill(sums.begin(), sums.end(), 0u);
                    for (int k = 0; k < down.taps; ++k) {
                        const uint32_t weight =
                            down.weights[static_cast<size_t>(y) * static_cast<size_t>(down.taps) + static_cast<size_t>(k)];
                        if (weight != 0)
                            reader.Accumulate(sourceRow(top + k), from.left + firstColumn, columns, weight, sums.data());
                    }
                    for (size_t j = 0; j < sums.size(); ++j)
                        column[j] = static_cast<uint16_t>((sums[j] + (1u << (kWeightBits - 9))) >> (kWeightBits - 8));
                    ScaleAcrossAny(column.data(), firstColumn, across, firstX, lastX,
                                   reinterpret_cast<uint32_t*>(outputRow(y)));
                }
            });
        }
    };
    if (dc->WriteOwnPixels(shown.left, shown.top, outWidth, outHeight, render))
        return true;
    thread_local QImage picture;
    if (picture.width() != outWidth || picture.height() != outHeight) {
        picture = QImage(outWidth, outHeight, QImage::Format_RGB32);
        if (picture.isNull())
            return false;
    }
    render(picture.bits(), static_cast<size_t>(picture.bytesPerLine()));
    return dc->StretchImage(shown.left, shown.top, outWidth, outHeight, picture, FALSE, SRCCOPY) != FALSE;
}

}  // namespace oip_viewer
