/*
 * Equalises the contrast of a view in place, either over the whole view or tile by tile with a
 * clipped histogram. Both ways scale the samples to 0..1, count them into bins, turn the counts
 * into fractions and accumulate these into a lookup table. The tiled way finishes all its tables
 * before it changes a sample through them, then blends the tables of neighbouring tiles so that no
 * tile borders show.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "koeffects/kernels.h"

namespace ko::imaging {

template <class V>
void equalize(const V& view)
{
    if (view.empty())
        return;
    // Taken before normalize_to overwrites the samples; the last step needs the old range to
    // restore it.
    const auto [min, max] = min_max(view);
    normalize_to(view, 0.0f, 1.0f);
    // Multiplying as double keeps a large view from overflowing 32 bits. A 100 x 100 view gives
    // 10000 samples and 100 bins.
    const double count = static_cast<double>(view.rows) * view.columns;
    const auto n = static_cast<uint32_t>(std::sqrt(count));
    float_array bins(n);
    for (uint32_t i = 0; i < n; ++i)
        bins[i] = 0.0f;
    histogram(view, bins, 0.0f, 1.0f);
    for (uint32_t i = 0; i < n; ++i)
        bins[i] /= static_cast<float>(count);
    float_array cumulative(n);
    cumulate(cumulative, bins);
    map_through_cdf(view, cdf_table{static_cast<float>(n), n - 1, cumulative.data});
    normalize_to(view, min, max);
}

template <class V>
void clahe(const V& view, uint32_t tX, float limit, uint32_t tY)
{
    if (view.empty() || tX == 0 || tY == 0)
        return;
    // Unlike equalize, this does not restore the old range at the end.
    normalize_to(view, 0.0f, 1.0f);
    // More tiles than pixels ends at one tile per pixel anyway; starting the
    // search for a divisor there keeps a huge count from counting down for
    // minutes.
    tY = std::min(tY, view.rows);
    tX = std::min(tX, view.columns);
    // Tiles must divide the view exactly, so each count drops to the nearest divisor: 8 tiles over
    // 100 columns become 5, each 20 wide. The search ends at 1 at the latest.
    while (tY > 1 && view.rows % tY)
        --tY;
    while (tX > 1 && view.columns % tX)
        --tX;
    const uint32_t tileH = view.rows / tY, tileW = view.columns / tX;
    const uint32_t N = tileH * tileW;
    const uint32_t B = static_cast<uint32_t>(std::sqrt(static_cast<float>(N))) + 1;
    // The limit is a multiple of the mean bin count. A 64 x 64 tile has 4096 samples and 65 bins,
    // so a limit of 2 clips at about 126.
    const float clip = static_cast<float>(N) / static_cast<float>(B) * limit;
    const uint32_t tiles = tX * tY;
    float_plane histograms = make_plane(tiles, B);
    float_plane cumulative = make_plane(tiles, B);
    fill(histograms.view, 0.0f);
    for (uint32_t i = 0; i < tY; ++i) {
        for (uint32_t j = 0; j < tX; ++j) {
            const uint32_t t = i * tX + j;
            float_array row;
            row.data = histograms.view.row(t);
            row.count = B;
            histogram(view.part(i * tileH, j * tileW, tileH, tileW), row, 0.0f, 1.0f);
            float excess = 0.0f;
            for (uint32_t b = 0; b < B; ++b) {
                if (row[b] > clip) {
                    excess += row[b] - clip;
                    row[b] = clip;
                }
            }
            // The cut counts are shared out equally, which keeps the tile's total. Counts 10, 2,
            // 0, 0 clipped at 4 leave an excess of 6 and become 5.5, 3.5, 1.5, 1.5. A bin may thus
            // end above the clip.
            for (uint32_t b = 0; b < B; ++b) {
                row[b] += excess / static_cast<float>(B);
                row[b] /= static_cast<float>(N);
            }
            float_array out;
            out.data = cumulative.view.row(t);
            out.count = B;
            cumulate(out, row);
        }
    }
    auto table = [&](uint32_t tileRow, uint32_t tileColumn) {
        return cdf_table{static_cast<float>(B), B - 1, cumulative.view.row(tileRow * tX + tileColumn)};
    };
    // Bands between tile centres: band 0 and the last band reach the edges.
    struct Band {
        uint32_t start, size, before, after;
    };
    // For length 100 and 5 tiles of 20, the bands start at 0, 10, 30, 50, 70 and 90. The first and
    // last are 10 long and name the same tile twice, so nothing is blended across them.
    auto bands = [](uint32_t length, uint32_t tile, uint32_t count) {
        std::vector<Band> out;
        const uint32_t first = tile / 2;
        out.push_back({0, first, 0, 0});
        for (uint32_t b = 1; b < count; ++b)
            out.push_back({first + (b - 1) * tile, tile, b - 1, b});
        const uint32_t lastStart = first + (count - 1) * tile;
        out.push_back({lastStart, length - lastStart, count - 1, count - 1});
        return out;
    };
    for (const Band& v : bands(view.rows, tileH, tY)) {
        for (const Band& h : bands(view.columns, tileW, tX)) {
            // One-pixel tiles have tile / 2 equal to 0, which makes the first band empty.
            if (v.size == 0 || h.size == 0)
                continue;
            const cdf_table TL = table(v.before, h.before), TR = table(v.before, h.after);
            const cdf_table BL = table(v.after, h.before), BR = table(v.after, h.after);
            const double H = v.size, W = h.size;
            const float area = static_cast<float>(H * W);
            for (uint32_t dy = 0; dy < v.size; ++dy) {
                for (uint32_t dx = 0; dx < h.size; ++dx) {
                    float& s = view.at(v.start + dy, h.start + dx);
                    const float x = s;
                    // Weights grow with the distance from the opposite side. In a 20 x 20 band at
                    // dx 5, dy 10, TL and BL weigh 150 each, TR and BR 50 each; together they make
                    // the area, 400.
                    const double top = cdf_lookup(TR, x) * dx + cdf_lookup(TL, x) * (W - dx);
                    const double bottom = cdf_lookup(BR, x) * dx + cdf_lookup(BL, x) * (W - dx);
                    s = static_cast<float>((bottom * dy + top * (H - dy)) / area);
                }
            }
        }
    }
}

// The template bodies are visible only in this source file, so each view type that callers use has
// to be instantiated here.
template void equalize<plane_view>(const plane_view&);
template void equalize<channel_view>(const channel_view&);
template void clahe<plane_view>(const plane_view&, uint32_t, float, uint32_t);
template void clahe<channel_view>(const channel_view&, uint32_t, float, uint32_t);

}  // namespace ko::imaging
