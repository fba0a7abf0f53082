#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "kobitmap/vector_clones.h"
#include "float_lanes.h"
#include "koeffects/kernels.h"

namespace ko::imaging {

namespace {

// A compare-exchange of two window slots: the smaller value goes to `low`.
struct exchange {
    uint8_t low;
    uint8_t high;
};

// The exchanges that leave the value of rank `target` among m window
// samples in slot `result`, for every order of the samples (ties
// included): Batcher's odd-even merge sort of the next power of two,
// the padding taken as +infinity, keeping only the exchanges the result
// depends on. Being a selection, it yields exactly the value a partial
// sort would put at that rank.
struct selection_network {
    std::vector<exchange> exchanges;
    uint8_t result = 0;
};

selection_network MakeSelectionNetwork(uint32_t m, uint32_t target)
{
    uint32_t n = 1;
    while (n < m)
        n <<= 1;
    // Which slot each wire of the network carries; padding wires carry
    // +infinity, which needs no slot.
    constexpr int kInfinite = -1;
    std::vector<int> wire(n);
    for (uint32_t i = 0; i < n; ++i)
        wire[i] = i < m ? static_cast<int>(i) : kInfinite;
    std::vector<exchange> all;
    auto compare = [&](uint32_t i, uint32_t j) {
        if (wire[j] == kInfinite)
            return;  // already in order
        if (wire[i] == kInfinite) {
            std::swap(wire[i], wire[j]);  // the finite value moves down
            return;
        }
        all.push_back({static_cast<uint8_t>(wire[i]), static_cast<uint8_t>(wire[j])});
    };
    for (uint32_t p = 1; p < n; p += p)
        for (uint32_t k = p; k > 0; k /= 2)
            for (uint32_t j = k % p; j + k < n; j += 2 * k)
                for (uint32_t i = 0; i < k && i + j + k < n; ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p))
                        compare(i + j, i + j + k);
    selection_network network;
    network.result = static_cast<uint8_t>(wire[target]);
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

// Windows of up to 7 x 7 go through a network; larger ones select with
// nth_element, where a network would no longer be cheaper.
constexpr uint32_t kMostNetworkSize = 7;

const selection_network& NetworkFor(uint32_t k)
{
    static const std::array<selection_network, kMostNetworkSize + 1> networks = [] {
        std::array<selection_network, kMostNetworkSize + 1> made;
        for (uint32_t size = 1; size <= kMostNetworkSize; ++size)
            made[size] = MakeSelectionNetwork(size * size, size * size / 2);
        return made;
    }();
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

struct alignas(32) block_slots {
    float slot[kMostNetworkSize * kMostNetworkSize][kBlock];
};

// Outputs c0 .. c0 + kBlock - 1 of row r, all with whole windows.
template <class V>
KO_VECTOR_CLONES void NetworkMedianBlock(const V& view, uint32_t r, uint32_t c0, uint32_t k,
                                         const selection_network& network, block_slots& slots, float* line,
                                         float* out) noexcept
{
    const uint32_t half = k / 2, span = kBlock + k - 1;
    for (uint32_t dy = 0; dy < k; ++dy) {
        const float* source = &view.at(r - half + dy, c0 - half);
        if constexpr (V::step == 1) {
            for (uint32_t dx = 0; dx < k; ++dx)
                std::memcpy(slots.slot[dy * k + dx], source + dx, sizeof(float) * kBlock);
        } else {
            for (uint32_t x = 0; x < span; ++x)
                line[x] = source[std::size_t{x} * V::step];
            for (uint32_t dx = 0; dx < k; ++dx)
                std::memcpy(slots.slot[dy * k + dx], line + dx, sizeof(float) * kBlock);
        }
    }
    for (const exchange& e : network.exchanges) {
        float* a = slots.slot[e.low];
        float* b = slots.slot[e.high];
        for (uint32_t v = 0; v < kVectorsPerBlock; ++v) {
            float_lanes x, y;
            LoadLanes(x, a + v * kFloatLanes);
            LoadLanes(y, b + v * kFloatLanes);
            const float_lanes smaller = x < y ? x : y, larger = x < y ? y : x;
            StoreLanes(a + v * kFloatLanes, smaller);
            StoreLanes(b + v * kFloatLanes, larger);
        }
    }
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
        block_slots slots;
        float line[kBlock + kMostNetworkSize];
        // The last block is moved back to end with the interior; the
        // outputs it repeats come out the same.
        for (uint32_t c0 = columnBegin; c0 < columnEnd; c0 += kBlock)
            NetworkMedianBlock(view, r, std::min(c0, columnEnd - kBlock), k, selection, slots, line, out);
    });
    parallel_for_each(view.rows, [&](uint32_t r) {
        copy(view.part(r, 0, 1, view.columns), output.view.part(r, 0, 1, view.columns));
    });
}

template void median<plane_view>(const plane_view&, uint32_t);
template void median<channel_view>(const channel_view&, uint32_t);

}  // namespace ko::imaging
