#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <vector>

#include "kobitmap/vector_clones.h"
#include "float_lanes.h"
#include "koeffects/kernels.h"

namespace ko::imaging {

namespace {

// A compare-exchange of two window slots: the smaller value goes to `low`.
struct exchange {
    uint16_t low;
    uint16_t high;
};

// Batcher's odd-even merge sort over n wires (a power of two), starting
// from sorted runs of `run` wires; compare(i, j) puts the smaller value on
// wire i.
template <class Compare>
void MergeSortWires(uint32_t n, uint32_t run, const Compare& compare)
{
    for (uint32_t p = run; p < n; p += p)
        for (uint32_t k = p; k > 0; k /= 2)
            for (uint32_t j = k % p; j + k < n; j += 2 * k)
                for (uint32_t i = 0; i < k && i + j + k < n; ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p))
                        compare(i + j, i + j + k);
}

uint32_t PowerOfTwoAtLeast(uint32_t n)
{
    uint32_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// The exchanges that sort k values ascending (k wires padded with
// +infinity to a power of two, which needs no exchange); afterwards the
// value of rank d is in slot order[d].
std::vector<exchange> SortingExchanges(uint32_t k, std::vector<uint16_t>& order)
{
    std::vector<int> wire(PowerOfTwoAtLeast(k));
    for (uint32_t i = 0; i < wire.size(); ++i)
        wire[i] = i < k ? static_cast<int>(i) : -1;
    std::vector<exchange> all;
    MergeSortWires(static_cast<uint32_t>(wire.size()), 1, [&](uint32_t i, uint32_t j) {
        if (wire[j] < 0)
            return;
        if (wire[i] < 0) {
            std::swap(wire[i], wire[j]);
            return;
        }
        all.push_back({static_cast<uint16_t>(wire[i]), static_cast<uint16_t>(wire[j])});
    });
    order.resize(k);
    for (uint32_t d = 0; d < k; ++d)
        order[d] = static_cast<uint16_t>(wire[d]);
    return all;
}

// The exchanges that leave the value of rank k * k / 2 of a k x k window
// in slot `result`, for every order of the samples (ties included), given
// that each window column (slots x, k + x, 2k + x, ...) is already sorted
// ascending: Batcher's merge of the columns, each padded with +infinity to
// a power of two, skipping every exchange whose outcome the known order
// decides and keeping only those the result depends on. Being a
// selection, it yields exactly the value a partial sort would put at that
// rank.
struct selection_network {
    std::vector<exchange> sort_column;  // over the k rows of a window column
    std::vector<uint16_t> column_order;  // the row holding each rank after it
    std::vector<exchange> exchanges;    // over the k x k window slots
    uint16_t result = 0;
};

selection_network MakeSelectionNetwork(uint32_t k)
{
    const uint32_t m = k * k, run = PowerOfTwoAtLeast(k), n = PowerOfTwoAtLeast(run * k);
    constexpr int kInfinite = -1;
    std::vector<int> wire(n, kInfinite);
    for (uint32_t x = 0; x < k; ++x)
        for (uint32_t d = 0; d < k; ++d)
            wire[x * run + d] = static_cast<int>(d * k + x);
    // known[a * m + b]: slot a holds a value no larger than slot b's.
    std::vector<bool> known(std::size_t{m} * m, false);
    for (uint32_t a = 0; a < m; ++a)
        known[a * m + a] = true;
    for (uint32_t x = 0; x < k; ++x)
        for (uint32_t d1 = 0; d1 < k; ++d1)
            for (uint32_t d2 = d1; d2 < k; ++d2)
                known[(d1 * k + x) * m + d2 * k + x] = true;
    std::vector<exchange> all;
    std::vector<bool> toA(m), fromA(m), toB(m), fromB(m);
    MergeSortWires(n, run, [&](uint32_t i, uint32_t j) {
        if (wire[j] == kInfinite)
            return;  // already in order
        if (wire[i] == kInfinite) {
            std::swap(wire[i], wire[j]);  // the finite value moves down
            return;
        }
        const uint32_t a = static_cast<uint32_t>(wire[i]), b = static_cast<uint32_t>(wire[j]);
        if (known[a * m + b])
            return;
        if (known[b * m + a]) {
            std::swap(wire[i], wire[j]);
            return;
        }
        all.push_back({static_cast<uint16_t>(a), static_cast<uint16_t>(b)});
        // Afterwards a holds the smaller, b the larger of the two values.
        for (uint32_t z = 0; z < m; ++z) {
            toA[z] = known[z * m + a] && known[z * m + b];
            fromA[z] = known[a * m + z] || known[b * m + z];
            toB[z] = known[z * m + a] || known[z * m + b];
            fromB[z] = known[a * m + z] && known[b * m + z];
        }
        for (uint32_t z = 0; z < m; ++z) {
            known[z * m + a] = toA[z];
            known[a * m + z] = fromA[z];
            known[z * m + b] = toB[z];
            known[b * m + z] = fromB[z];
        }
        known[a * m + a] = known[b * m + b] = known[a * m + b] = true;
        known[b * m + a] = false;
    });
    selection_network network;
    network.sort_column = SortingExchanges(k, network.column_order);
    network.result = static_cast<uint16_t>(wire[m / 2]);
    std::vector<bool> needed(m, false);
    needed[network.result] = true;
    for (auto e = all.rbegin(); e != all.rend(); ++e) {
        if (!needed[e->low] && !needed[e->high])
            continue;
        network.exchanges.push_back(*e);
        needed[e->low] = needed[e->high] = true;
    }
    std::reverse(network.exchanges.begin(), network.exchanges.end());
    return network;
}

// Windows of up to 15 x 15 go through a network; larger ones select with
// nth_element (a network grows faster than the window: 498 exchanges for
// 9 x 9, 1310 for 13 x 13). Each size's network is made on first use.
constexpr uint32_t kMostNetworkSize = 15;

const selection_network& NetworkFor(uint32_t k)
{
    static std::array<std::once_flag, kMostNetworkSize + 1> made;
    static std::array<selection_network, kMostNetworkSize + 1> networks;
    std::call_once(made[k], [k] { networks[k] = MakeSelectionNetwork(k); });
    return networks[k];
}

// Outputs whose window is cut by the plane's edge: the samples inside it,
// row by row, and the one at position m / 2 after a partial sort.
template <class V>
float ClippedMedian(const V& view, uint32_t r, uint32_t c, int64_t k, std::vector<float>& window)
{
    const int64_t half = k / 2;
    const int64_t r0 = std::max<int64_t>(0, int64_t{r} - half);
    const int64_t r1 = std::min<int64_t>(view.rows, int64_t{r} - half + k);
    const int64_t c0 = std::max<int64_t>(0, int64_t{c} - half);
    const int64_t c1 = std::min<int64_t>(view.columns, int64_t{c} - half + k);
    float* w = window.data();
    for (int64_t y = r0; y < r1; ++y) {
        const float* source = &view.at(static_cast<uint32_t>(y), static_cast<uint32_t>(c0));
        for (int64_t x = 0; x < c1 - c0; ++x)
            *w++ = source[x * V::step];
    }
    const std::ptrdiff_t m = w - window.data();
    std::nth_element(window.data(), window.data() + m / 2, w);
    return window[static_cast<std::size_t>(m / 2)];
}

// The network runs on a block of neighbouring outputs at once, one vector
// lane per output.
constexpr uint32_t kVectorsPerBlock = 4;
constexpr uint32_t kBlock = kFloatLanes * kVectorsPerBlock;

// Room for the kBlock + k - 1 window columns, in whole vectors.
constexpr uint32_t kColumnWidth = kBlock + (kMostNetworkSize - 1 + kFloatLanes - 1) / kFloatLanes * kFloatLanes;

struct alignas(32) block_slots {
    // The window columns of the block's outputs side by side, rows
    // r - k / 2 .. r - k / 2 + k - 1; then sorted.
    float column[kMostNetworkSize][kColumnWidth];
    float slot[kMostNetworkSize * kMostNetworkSize][kBlock];
};

inline void Exchange(float* a, float* b, uint32_t vectors) noexcept
{
    for (uint32_t v = 0; v < vectors; ++v) {
        float_lanes x, y;
        LoadLanes(x, a + v * kFloatLanes);
        LoadLanes(y, b + v * kFloatLanes);
        const float_lanes smaller = x < y ? x : y, larger = x < y ? y : x;
        StoreLanes(a + v * kFloatLanes, smaller);
        StoreLanes(b + v * kFloatLanes, larger);
    }
}

// Outputs c0 .. c0 + kBlock - 1 of row r, all with whole windows. Each
// window column is sorted once for the k outputs that share it.
template <class V>
KO_VECTOR_CLONES void NetworkMedianBlock(const V& view, uint32_t r, uint32_t c0, uint32_t k,
                                         const selection_network& network, block_slots& slots, float* out) noexcept
{
    const uint32_t half = k / 2, span = kBlock + k - 1;
    for (uint32_t dy = 0; dy < k; ++dy) {
        const float* source = &view.at(r - half + dy, c0 - half);
        float* column = slots.column[dy];
        if constexpr (V::step == 1) {
            std::memcpy(column, source, sizeof(float) * span);
        } else {
            for (uint32_t x = 0; x < span; ++x)
                column[x] = source[std::size_t{x} * V::step];
        }
    }
    for (const exchange& e : network.sort_column)
        Exchange(slots.column[e.low], slots.column[e.high], kColumnWidth / kFloatLanes);
    for (uint32_t dy = 0; dy < k; ++dy)
        for (uint32_t dx = 0; dx < k; ++dx)
            std::memcpy(slots.slot[dy * k + dx], slots.column[network.column_order[dy]] + dx, sizeof(float) * kBlock);
    for (const exchange& e : network.exchanges)
        Exchange(slots.slot[e.low], slots.slot[e.high], kVectorsPerBlock);
    std::memcpy(out + c0, slots.slot[network.result], sizeof(float) * kBlock);
}

}  // namespace

template <class V>
void median(const V& view, uint32_t k)
{
    if (view.empty() || k == 0)
        return;
    float_plane output = make_plane(view.rows, view.columns);
    const uint32_t half = k / 2;
    const std::size_t most = std::min<std::size_t>(std::size_t{k} * k, std::size_t{view.rows} * view.columns);
    // Outputs whose window lies wholly inside the plane.
    const uint32_t rowBegin = std::min(half, view.rows);
    const uint32_t rowEnd = view.rows >= k ? view.rows - (k - 1 - half) : rowBegin;
    const uint32_t columnBegin = std::min(half, view.columns);
    const uint32_t columnEnd = view.columns >= k ? view.columns - (k - 1 - half) : columnBegin;
    const bool network = k <= kMostNetworkSize && columnEnd - columnBegin >= kBlock;
    parallel_for_each(view.rows, [&](uint32_t r) {
        std::vector<float> window(most);
        float* out = output.view.row(r);
        if (!network || r < rowBegin || r >= rowEnd) {
            for (uint32_t c = 0; c < view.columns; ++c)
                out[c] = ClippedMedian(view, r, c, k, window);
            return;
        }
        for (uint32_t c = 0; c < columnBegin; ++c)
            out[c] = ClippedMedian(view, r, c, k, window);
        for (uint32_t c = columnEnd; c < view.columns; ++c)
            out[c] = ClippedMedian(view, r, c, k, window);
        const selection_network& selection = NetworkFor(k);
        // On the stack, so that no row allocates; the lanes past the
        // block's columns are sorted too (their values are never used), so
        // they start out defined, and every other lane is written before
        // it is read.
        block_slots slots;
        for (uint32_t dy = 0; dy < k; ++dy)
            std::fill(slots.column[dy] + kBlock + k - 1, slots.column[dy] + kColumnWidth, 0.0f);
        // The last block is moved back to end with the interior; the
        // outputs it repeats come out the same.
        for (uint32_t c0 = columnBegin; c0 < columnEnd; c0 += kBlock)
            NetworkMedianBlock(view, r, std::min(c0, columnEnd - kBlock), k, selection, slots, out);
    });
    parallel_for_each(view.rows, [&](uint32_t r) {
        copy(view.part(r, 0, 1, view.columns), output.view.part(r, 0, 1, view.columns));
    });
}

template void median<plane_view>(const plane_view&, uint32_t);
template void median<channel_view>(const channel_view&, uint32_t);

}  // namespace ko::imaging
