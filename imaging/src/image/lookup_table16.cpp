/*
 * Turns 16-bit samples into a table of 8-bit grey values for one picture at a time. Build fixes
 * which bits of a sample index the table, then takes one of two paths. The full path fills an
 * entry for each level straight from a histogram. The reduced path works out a 256-step curve on
 * the top eight bits, spreads it over the whole table and smooths the jumps. Both share m_counts
 * as the histogram, which Build must clear before either path counts into it. Brightness, contrast
 * and gamma are applied last, to the finished entries.
 */
#include "imaging/lookup_table16.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "utility/significant_bits.h"

COIPLookupTable16::COIPLookupTable16()
{
    std::memset(m_counts, 0, sizeof m_counts);
    std::memset(m_table, 0, sizeof m_table);
    std::memset(m_second, 0, sizeof m_second);
}

// Visits samples row by row and skips the padding, which is given in samples and not in bytes.
// With width 500 and padding 12, row 2 starts at sample 1024. Zero width or height visits nothing,
// which is how Build makes a null buffer harmless here.
template <class Visit>
void COIPLookupTable16::ForEachSample(const Visit& visit) const
{
    const size_t rowLength = size_t(m_width) + m_rowPadding;
    for (DWORD row = 0; row < m_height; ++row) {
        const uint16_t* line = m_samples + rowLength * row;
        for (DWORD x = 0; x < m_width; ++x)
            visit(line[x]);
    }
}

void COIPLookupTable16::Build(const uint16_t* samples, DWORD width, DWORD height, bool positive, DWORD rowPadding,
                              int type, DWORD bitsStored, DWORD lowestBit, bool automaticBits, int brightness,
                              int contrast, double gamma, int, int, int percent)
{
    // Only the pointer is kept, so the buffer has to stay valid while the paths below scan it.
    m_samples = samples;
    m_width = samples ? width : 0;
    m_height = samples ? height : 0;
    m_rowPadding = rowPadding;
    m_percent = percent;
    m_bitsStored = bitsStored;
    if (automaticBits) {
        // Counted over the first width × height samples as they lie, as the
        // significant-bit count has always been taken.
        m_significantBits = samples ? static_cast<DWORD>(OSPCountSignificantBits(
                                          samples, size_t(width) * height, TRUE, static_cast<int>(bitsStored)))
                                    : 1;
        // The count is held to bitsStored, with 0 taken as 1, so stray bits above the stored ones
        // cannot enlarge the table.
        m_significantBits = std::min<DWORD>(m_significantBits, std::max<DWORD>(bitsStored, 1));
        m_lowestBit = 0;
    } else {
        m_significantBits = bitsStored;
        m_lowestBit = lowestBit;
    }
    // An index is (sample >> m_lowestBit) & m_mask. Twelve significant bits from bit 0 give mask
    // 4095, 4096 entries and a reduce shift of 4, so sample 0xABC falls in histogram bin 0xAB. The
    // limit of 16 keeps the table at 65536 entries or fewer.
    m_bitCount = std::min<DWORD>(m_significantBits - m_lowestBit, 16);
    m_mask = (1u << m_bitCount) - 1;
    m_entries = 1u << m_bitCount;
    m_reduced = m_bitCount >= 8;
    m_reduceShift = m_reduced ? m_bitCount - 8 : 0;

    // Counting only increments, and several stretches return early without writing, so leftovers
    // of an earlier Build would show through.
    std::memset(m_table, 0, sizeof m_table);
    std::memset(m_counts, 0, sizeof m_counts);
    // These three types index the table by the raw sample value, so they take the full path
    // whatever the bit count.
    if (m_reduced && type != kRawMinMax && type != kRampsDental && type != kRampsWindow)
        ReducedPath(type, positive);
    else
        FullPath(type, positive);
    ToneAdjust(brightness, contrast, gamma);
}

// --- scans and stretches ---------------------------------------------------

uint64_t COIPLookupTable16::Total(DWORD levels) const
{
    uint64_t total = 0;
    for (DWORD k = 0; k < levels; ++k)
        total += m_counts[k];
    return total;
}

// Finds the level at which the running count from the dark end reaches the threshold. Empty levels
// are passed over, so a threshold of 0 or 1 gives the first populated level. With counts 5, 0, 10,
// 30 and threshold 12 the answer is level 2. An empty histogram gives 0.
DWORD COIPLookupTable16::ScanBelow(DWORD levels, uint64_t threshold) const
{
    uint64_t sum = 0;
    for (DWORD k = 0; k < levels; ++k) {
        if (m_counts[k] == 0)
            continue;
        sum += m_counts[k];
        if (sum >= threshold)
            return k;
    }
    return 0;
}

// Mirror of ScanBelow from the bright end. It starts at index levels itself, so m_counts must hold
// one entry more than the levels in use. Level 0 is not tested: when nothing above it reaches the
// threshold the result is 0 anyway.
DWORD COIPLookupTable16::ScanAbove(DWORD levels, uint64_t threshold) const
{
    uint64_t sum = 0;
    for (DWORD k = levels; k >= 1; --k) {
        if (m_counts[k] == 0)
            continue;
        sum += m_counts[k];
        if (sum >= threshold)
            return k;
    }
    return 0;
}

// Maps low and below to 0, high and above to 255, and the levels between linearly, rounded down:
// with low 10 and high 20, level 15 becomes 127. The target is left as the caller prepared it when
// both limits coincide, which also avoids a division by zero.
void COIPLookupTable16::Stretch(BYTE* target, DWORD levels, DWORD low, DWORD high) const
{
    if (low == high)
        return;
    BYTE last = 0;
    for (DWORD k = 0; k < levels; ++k) {
        if (m_counts[k] == 0) {
            // No sample has this level, so it repeats the last value of the ramp, or 0 before the
            // ramp has begun.
            target[k] = last;
        } else if (k <= low) {
            target[k] = 0;
        } else if (k >= high) {
            target[k] = 255;
        } else {
            // Reached only when low < k < high, so neither unsigned difference can wrap.
            const double value = std::floor(double(k - low) / double(high - low) * 255.0);
            last = static_cast<BYTE>(std::min(value, 255.0));
            target[k] = last;
        }
    }
}

// Cuts a share of the samples at each end and stretches what is left. With 1000 samples and 0.02,
// the low limit is the level where the count from below reaches 20, and the high limit is found
// likewise from above.
void COIPLookupTable16::PercentileStretch(BYTE* target, DWORD levels, double below, double above) const
{
    const uint64_t total = Total(levels);
    const DWORD low = ScanBelow(levels, static_cast<uint64_t>(std::floor(below * double(total))));
    const DWORD high = ScanAbove(levels, static_cast<uint64_t>(std::floor(double(total) * above)));
    Stretch(target, levels, low, high);
}

// Stretches between the lowest and the highest populated level, with nothing cut. If all samples
// share one level, the limits meet and Stretch writes nothing.
void COIPLookupTable16::MinMaxStretch(BYTE* target, DWORD levels) const
{
    DWORD low = 0;
    for (DWORD k = 0; k < levels; ++k)
        if (m_counts[k] != 0) {
            low = k;
            break;
        }
    DWORD high = 0;
    for (DWORD k = levels; k >= 1; --k)
        if (m_counts[k] != 0) {
            high = k;
            break;
        }
    Stretch(target, levels, low, high);
}

void COIPLookupTable16::OneSidedStretch(BYTE* target, DWORD levels, double fraction, bool positive,
                                        bool topCut) const
{
    const uint64_t cut = static_cast<uint64_t>(std::floor(double(Total(levels)) * fraction));
    // The one-sided stretch cuts the dark end of a positive picture, the top
    // cut its bright end; a negative picture swaps them.
    const bool cutLow = positive != topCut;
    // A threshold of 1 stops at the outermost populated level, so the end that is not cut keeps
    // its full range.
    const DWORD low = ScanBelow(levels, cutLow ? cut : 1);
    const DWORD high = ScanAbove(levels, cutLow ? 1 : cut);
    Stretch(target, levels, low, high);
}

// Grows a window outwards from the most frequent level until it holds percent of the inner
// samples, then stretches it. With 10, 50, 30 and 10 samples in levels 1 to 4 of 6 and percent 80,
// it starts at level 2 with 50, takes level 3 for its 30 and stops at 80.
void COIPLookupTable16::PeakStretch(BYTE* target, DWORD levels, int percent, bool reducedPath) const
{
    if (levels < 3)
        return;
    DWORD peak = 1;
    uint64_t inner = 0;
    // The first and last levels are left out, so large areas of pure black or white neither become
    // the peak nor raise the target. Of equal peaks the highest level wins.
    for (DWORD k = 1; k <= levels - 2; ++k) {
        inner += m_counts[k];
        if (m_counts[k] >= m_counts[peak])
            peak = k;
    }
    const uint64_t target_ = static_cast<uint64_t>(std::floor(double(inner) * percent / 100.0));
    const DWORD rightLimit = reducedPath ? levels - 2 : levels - 1;
    DWORD left = peak;
    DWORD right = peak;
    uint64_t held = m_counts[peak];
    while (held < target_) {
        const bool canLeft = left > 1;
        const bool canRight = right < rightLimit;
        // With both limits reached the window cannot grow, so a percent above 100 still ends the
        // loop.
        if (!canLeft && !canRight)
            break;
        bool growRight;
        if (!canLeft)
            growRight = true;
        else if (!canRight)
            growRight = false;
        else
            growRight = m_counts[right + 1] > m_counts[left - 1];
        if (growRight)
            held += m_counts[++right];
        else
            held += m_counts[--left];
    }
    Stretch(target, levels, left, right);
}

// Builds a curve of two straight parts: low to middle covers 0 to 128, and middle to high covers
// 128 to 255. The middle is the level below or at which a chosen share of the samples lies, and
// that share depends on how tall the peak is against the window width.
void COIPLookupTable16::AutomaticWindow(BYTE* target, DWORD levels, bool reducedPath) const
{
    const uint64_t total = Total(levels);
    uint64_t peak = 0;
    for (DWORD k = 0; k < levels; ++k)
        peak = std::max<uint64_t>(peak, m_counts[k]);
    DWORD low = ScanBelow(levels, static_cast<uint64_t>(std::floor(double(total) * 0.005)));
    DWORD high = ScanAbove(levels, static_cast<uint64_t>(std::floor(double(total) * 0.02)));
    // Levels with fewer samples than this count as noise at the window's edges. For a million
    // samples it is about 50; under 20000 samples it is 0 and nothing is trimmed.
    const double floorCount = std::floor(double(total) * 0.00005);
    const auto below = [&](DWORD k) { return double(m_counts[k]) < floorCount; };
    if (reducedPath) {
        if (low == 0 && below(5))
            low = 5;
        if (high == 255 && below(250))
            high = 250;
    } else {
        if (low == 0 && levels > 5 && below(5))
            low = 5;
        if (high == levels && levels > 5 && below(levels - 5))
            high = levels - 5;
    }
    while (low < high && below(low))
        ++low;
    while (high > low && below(high))
        --high;
    // Leaves the target untouched, and guarantees a divisor of at least 1 in the next division.
    if (low >= high)
        return;
    const uint64_t d = peak / (high - low);
    const double fraction = d > 105 ? 0.85 : (d < 90 ? 0.65 : 0.75);
    DWORD middle = ScanBelow(levels, static_cast<uint64_t>(std::floor(fraction * double(total))));
    if (!reducedPath) {
        low = static_cast<DWORD>(uint64_t(low) * levels / 255);
        high = static_cast<DWORD>(uint64_t(high) * levels / 255);
        middle = static_cast<DWORD>(uint64_t(middle) * levels / 255);
    }
    for (DWORD k = 0; k < levels; ++k) {
        int value;
        if (k < middle) {
            // With low 36, middle 100 and high 228, level 68 gives 32 * 128 / 64 = 64 here, and
            // level 164 gives 64 + 128 = 192 in the upper part.
            value = (low < middle && low < k) ? static_cast<int>((k - low) * 128 / (middle - low)) : 0;
            if (value > 255)
                value = 0;
        } else if (k == middle) {
            value = 128;
        } else if (middle >= m_entries || middle >= high) {
            value = 128;
        } else if (k < high) {
            value = static_cast<int>(std::floor(128.0 / double(high - middle) * double(k - middle))) + 128;
        } else {
            value = 256;
        }
        target[k] = static_cast<BYTE>(std::min(value, 255));
    }
}

// Gives each level the share of the total lying strictly below it, so the lowest populated level
// becomes 0. With distinctLevels a populated level counts once, however many samples it has. Four
// levels of 10 samples each give 0, 64, 128 and 255; the last entry is set directly.
void COIPLookupTable16::Equalize(bool distinctLevels)
{
    const DWORD levels = m_entries;
    uint64_t total = 0;
    for (DWORD k = 0; k < levels; ++k)
        total += distinctLevels ? (m_counts[k] != 0) : m_counts[k];
    if (total == 0)
        return;
    uint64_t below = 0;
    for (DWORD j = 0; j + 1 < levels; ++j) {
        m_table[j] = static_cast<BYTE>(std::floor(double(below) / double(total) * 255.0 + 0.5));
        below += distinctLevels ? (m_counts[j] != 0) : m_counts[j];
    }
    m_table[levels - 1] = 255;
}

// Unlike Equalize, a level's own samples are included in its share, so the lowest populated level
// is above 0 if it holds enough samples: 10 of 40 give 64. The cap at 1.0 absorbs rounding errors
// in the running sum.
void COIPLookupTable16::ProbabilityEqualize()
{
    const double samples = double(m_width) * double(m_height);
    double running = 0;
    for (DWORD j = 0; j < m_entries; ++j) {
        if (samples > 0)
            running = std::min(running + m_counts[j] / samples, 1.0);
        m_table[j] = static_cast<BYTE>(std::min(std::floor(running * 255.0 + 0.5), 255.0));
    }
}

// --- the two paths ---------------------------------------------------------

void COIPLookupTable16::RawMinMax()
{
    if (m_width == 0 || m_height == 0)
        return;
    uint16_t smallest = m_samples[0];
    uint16_t largest = m_samples[0];
    ForEachSample([&](uint16_t v) {
        smallest = std::min(smallest, v);
        largest = std::max(largest, v);
    });
    const DWORD divisor = largest == smallest ? 1 : DWORD(largest - smallest);
    // The counter is wider than a sample, since a 16-bit one could never pass a largest value of
    // 65535. Samples from 100 to 300 map 200 to 100 * 255 / 200 = 127.
    for (DWORD m = smallest; m <= largest; ++m)
        m_table[m] = static_cast<BYTE>((m - smallest) * 255 / divisor);
}

// Joins three straight ramps at two percentile levels, a and b, of the raw sample values. The
// dental type runs 0 to 40, 40 to 90 and 90 to 255; the other is 0 below a, climbs to 255 at b and
// stays there.
void COIPLookupTable16::Ramps(int type)
{
    if (m_width == 0 || m_height == 0)
        return;
    std::unique_ptr<uint32_t[]> raw(new (std::nothrow) uint32_t[kTableSize]());
    // The table then keeps the zeros from Build.
    if (!raw)
        return;
    DWORD smallest = 0xFFFF;
    DWORD largest = 0;
    ForEachSample([&](uint16_t v) {
        ++raw[v];
        smallest = std::min<DWORD>(smallest, v);
        largest = std::max<DWORD>(largest, v);
    });
    const double n = double(m_width) * double(m_height);
    const uint64_t A = static_cast<uint64_t>(std::floor(n * (type == kRampsDental ? 0.1 : 0.03)));
    const uint64_t B = static_cast<uint64_t>(std::floor(n * (type == kRampsDental ? 0.43 : 0.98)));
    DWORD a = 0;
    DWORD b = 0;
    uint64_t s = 0;
    // Each limit ends as the highest level with no more than its share of samples below it. It
    // stays 0 if the lowest level alone exceeds that share.
    for (DWORD v = smallest + 1; v <= largest; ++v) {
        s += raw[v - 1];  // the samples below v
        if (s <= A)
            a = v;
        if (s <= B)
            b = v;
    }
    // Both ends are written, so the next ramp overwrites the shared entry. If p lies above q
    // nothing is drawn. With a at 200 and b at 300, the dental entry 250 is 40 + 50 * 50 / 100 =
    // 65.
    const auto ramp = [this](DWORD p, DWORD q, double range, double base) {
        const double divisor = p == q ? 1.0 : double(q) - double(p);
        for (DWORD i = p; i <= q; ++i)
            m_table[i] = static_cast<BYTE>(std::clamp(std::floor(base + range * (double(i) - p) / divisor), 0.0, 255.0));
    };
    if (type == kRampsDental) {
        ramp(smallest, a, 40, 0);
        ramp(a, b, 50, 40);
        ramp(b, largest, 165, 90);
    } else {
        ramp(smallest, a, 0, 0);
        ramp(a, b, 255, 0);
        ramp(b, largest, 0, 255);
    }
}

void COIPLookupTable16::FullPath(int type, bool positive)
{
    const DWORD N = m_entries;
    const auto fillLinear = [this, N] {
        for (DWORD i = 0; i < N; ++i)
            m_table[i] = static_cast<BYTE>(std::min(std::floor(double(i) * (1.0 / N) * 255.0), 255.0));
    };
    const auto invert = [this, N, positive] {
        if (!positive)
            for (DWORD i = 0; i < N; ++i)
                m_table[i] = static_cast<BYTE>(255 - m_table[i]);
    };
    switch (type) {
    case kLinear:
        fillLinear();
        invert();
        return;
    case kAutomaticWindow:
        // This linear table is what remains if AutomaticWindow finds no usable window.
        fillLinear();
        ForEachSample([&](uint16_t v) {
            const DWORD reduced = (DWORD(v) >> m_lowestBit) & m_mask;
            ++m_counts[std::min<DWORD>(static_cast<DWORD>(std::floor(double(reduced) * (1.0 / N) * 255.0)), 255)];
        });
        AutomaticWindow(m_table, N, false);
        invert();
        return;
    case kRawMinMax:
        RawMinMax();
        return;
    case kRampsDental:
    case kRampsWindow:
        Ramps(type);
        return;
    default:
        break;
    }
    ForEachSample([&](uint16_t v) { ++m_counts[(DWORD(v) >> m_lowestBit) & m_mask]; });
    switch (type) {
    case kCumulativeEqualize: Equalize(false); break;
    case kDistinctLevelEqualize: Equalize(true); break;
    case kPercentile2: PercentileStretch(m_table, N, 0.02, 0.02); break;
    case kPercentile1: PercentileStretch(m_table, N, 0.01, 0.01); break;
    case kPercentileHalf: PercentileStretch(m_table, N, 0.005, 0.005); break;
    case kPercentileTenth: PercentileStretch(m_table, N, 0.001, 0.001); break;
    case kMinMaxStretch: MinMaxStretch(m_table, N); break;
    case kOneSided2: OneSidedStretch(m_table, N, 0.02, positive, false); break;
    case kOneSided1: OneSidedStretch(m_table, N, 0.01, positive, false); break;
    case kTopCut3: OneSidedStretch(m_table, N, 0.03, positive, true); break;
    case kPeak: PeakStretch(m_table, N, m_percent, false); break;
    default: ProbabilityEqualize(); break;
    }
    // Comes last because the stretches build rising curves; OneSidedStretch has already swapped
    // its ends to allow for it.
    invert();
}

void COIPLookupTable16::ReducedPath(int type, bool positive)
{
    // For now each entry holds its own histogram bin, which ComposeAndSmooth uses as an index into
    // m_second.
    for (DWORD i = 0; i < m_entries; ++i)
        m_table[i] = static_cast<BYTE>(i >> m_reduceShift);
    // The linear type uses no histogram: it is not counted for it.
    if (type != kLinear)
        ForEachSample([&](uint16_t v) { ++m_counts[(((DWORD(v) >> m_lowestBit) & m_mask) >> m_reduceShift) & 255]; });
    bool stretched = true;
    // m_second still holds a full-size table after an earlier smoothing, and a stretch that
    // returns early would leave that in place.
    std::memset(m_second, 0, sizeof m_second);
    switch (type) {
    case kLinear: stretched = false; break;
    case kAutomaticWindow: AutomaticWindow(m_second, 256, true); break;
    case kMinMaxStretch: MinMaxStretch(m_second, 256); break;
    case kOneSided2: OneSidedStretch(m_second, 256, 0.03, positive, false); break;
    case kOneSided1: OneSidedStretch(m_second, 256, 0.01, positive, false); break;
    case kTopCut3: OneSidedStretch(m_second, 256, 0.03, positive, true); break;
    case kPeak: PeakStretch(m_second, 256, m_percent, true); break;
    case kPercentile1: PercentileStretch(m_second, 256, 0.01, 0.01); break;
    case kPercentileHalf: PercentileStretch(m_second, 256, 0.005, 0.005); break;
    case kPercentileTenth: PercentileStretch(m_second, 256, 0.001, 0.001); break;
    // Types without a case above, the equalizing ones among them, get the two per cent stretch on
    // this path.
    default: PercentileStretch(m_second, 256, 0.02, 0.02); break;
    }
    if (stretched)
        ComposeAndSmooth();
    // Has to follow the smoothing, which acts only on rising steps.
    if (!positive)
        for (DWORD i = 0; i < m_entries; ++i)
            m_table[i] = static_cast<BYTE>(255 - m_table[i]);
}

// Replaces each bin number by its curve value, then turns jumps of more than one grey value into
// gradual climbs. Each climb runs from the middle of one run of equal entries to the middle of the
// next, so neighbouring climbs never overlap.
void COIPLookupTable16::ComposeAndSmooth()
{
    for (DWORD i = 0; i < m_entries; ++i)
        m_table[i] = m_second[m_table[i]];
    // From here m_table is only read and m_second only written, so one smoothed step cannot affect
    // the next.
    std::memcpy(m_second, m_table, sizeof m_table);
    DWORD starts[256];
    DWORD used = 1;
    starts[0] = 0;
    for (DWORD i = 1; i < m_entries && used < 256; ++i)
        if (m_table[i] != m_table[i - 1])
            starts[used++] = i;
    // Unused slots point at the last entry, where the step is 0 or the run is empty, so the loop
    // below skips them.
    for (DWORD k = used; k < 256; ++k)
        starts[k] = m_entries - 1;
    for (DWORD k = 1; k <= 255; ++k) {
        const DWORD start = starts[k - 1];
        const DWORD end = starts[k];
        const int lo = m_table[start];
        const int step = int(m_table[end]) - lo;
        if (step <= 1 || end <= start)
            continue;
        const DWORD from = end - start == 1 ? start + 1 : start + (end - start) / 2 + 1;
        // Testing k == 255 first keeps starts[k + 1] inside the array.
        const DWORD upper =
            (k == 255 || starts[k + 1] <= end || starts[k + 1] - end == 1) ? end : end + (starts[k + 1] - end) / 2;
        uint64_t S = 0;
        for (DWORD j = from; j <= upper; ++j)
            S += m_table[j];
        if (S == 0)
            continue;
        uint64_t R = 0;
        for (DWORD j = from; j < upper; ++j) {
            R += m_table[j];
            // The climb follows the running share of the entries' sum. For runs of 10 from entry 0
            // and 20 from entry 16, the next starting at 32, entries 9 to 24 sum to 250; entries
            // 15 and 16 become 13 and 14.
            m_second[j] = static_cast<BYTE>(std::min(lo + std::floor(double(step) * double(R) / double(S) + 0.5), 255.0));
        }
    }
    std::memcpy(m_table, m_second, sizeof m_table);
}

void COIPLookupTable16::ToneAdjust(int brightness, int contrast, double gamma)
{
    if (brightness != 0 || contrast != 0) {
        for (DWORD i = 0; i < m_entries; ++i) {
            const double v = m_table[i];
            // Contrast is a percentage of the distance from 128 and brightness a percentage of
            // full scale. Value 178 with contrast 20 and brightness 20 becomes 178 + 10 + 51 =
            // 239.
            double t = v + (v - 128.0) * contrast / 100.0 + brightness / 100.0 * 255.0;
            t = std::clamp(t, 0.0, 255.0);
            m_table[i] = static_cast<BYTE>(std::floor(t + 0.5));
        }
    }
    // Gamma 0 means no correction, and skipping it also avoids dividing by zero. Gamma 2 lifts 64
    // to 127.
    if (gamma != 0 && gamma != 1) {
        for (DWORD i = 0; i < m_entries; ++i)
            m_table[i] = static_cast<BYTE>(std::floor(std::min(255.0 * std::pow(m_table[i] / 255.0, 1.0 / gamma), 255.0)));
    }
}
