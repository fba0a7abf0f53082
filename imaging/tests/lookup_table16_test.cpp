/*
 * Builds lookup tables from small made-up sample sets and checks the values that chosen samples
 * map to. Most mapping types are covered by a list of cases run through one loop, where Build
 * takes the samples and settings and MapSample is then asked for single results. Further tests
 * check how the bit settings shape the table and that the stretching types never fall from one
 * entry to the next. A table can be built again, and its answers then follow the latest Build.
 */
#include "imaging/lookup_table16.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace lookup_table16_test {

// The cases name just the fields they change, and designated initializers must follow declaration
// order, so moving a field here can break them.
struct Settings {
    int type = 0;
    DWORD bitsStored = 16;
    DWORD lowestBit = 0;
    bool automatic = true;
    bool positive = true;
    int brightness = 0;
    int contrast = 0;
    double gamma = 0;
    int percent = 0;
};

std::vector<uint16_t> Ramp(uint16_t first, uint16_t last)
{
    std::vector<uint16_t> samples;
    // The counter is wider than the samples: a 16-bit one would wrap from 65535 to 0 and never end
    // the loop when last is 65535.
    for (uint32_t v = first; v <= last; ++v)
        samples.push_back(static_cast<uint16_t>(v));
    return samples;
}

// Two equally frequent values and one single marker, which is the largest sample in the cases here
// and so sets the top of the range.
std::vector<uint16_t> Halves(uint16_t a, uint16_t b, size_t each, uint16_t marker)
{
    std::vector<uint16_t> samples(each, a);
    samples.insert(samples.end(), each, b);
    samples.push_back(marker);
    return samples;
}

struct Case {
    const char* name;
    std::vector<uint16_t> samples;
    Settings settings;
    std::vector<std::pair<uint16_t, int>> expected;  // sample → mapped value
};

// The table types as one table: each case builds from its samples (one row)
// and maps the listed samples.
TEST(LookupTable16Test, TableTypesMapAsSpecified)
{
    // Expected values can be worked out by hand. In the reduced 12-bit case samples drop four
    // bits: 16 >> 4 = 1 and 15 >> 4 = 0. With a largest sample of 100 the scale is 128 levels: 100
    // x 255 / 128 = 199, and inverted 255 - 199 = 56. Cumulative equalisation counts samples below
    // a value, so 20 has 50 of 101 and gives 126; the probability type includes the value itself,
    // so 10 already gives 126. Distinct-level equalisation ranks the three levels: 0, 85, 170.
    const std::vector<Case> cases = {
        {"linear 12-bit reduced", Ramp(0, 4095), {}, {{4095, 255}, {16, 1}, {15, 0}, {2048, 128}}},
        {"linear largest 100", Ramp(0, 100), {}, {{100, 199}, {64, 127}, {0, 0}}},
        {"linear all zero", std::vector<uint16_t>(10, 0), {}, {{0, 0}}},
        {"linear inverted", Ramp(0, 100), {.positive = false}, {{100, 56}, {0, 255}}},
        {"overflow beyond the entries", Ramp(0, 255),
         {.bitsStored = 8, .automatic = false},
         {{300, 0}, {255, 255}}},
        {"gamma 2", Ramp(0, 255), {.bitsStored = 8, .automatic = false, .gamma = 2.0}, {{64, 127}, {255, 255}}},
        {"brightness 10", Ramp(0, 255), {.bitsStored = 8, .automatic = false, .brightness = 10},
         {{100, 126}, {250, 255}}},
        {"contrast 50", Ramp(0, 255), {.bitsStored = 8, .automatic = false, .contrast = 50},
         {{128, 128}, {100, 86}, {200, 236}}},
        {"raw minimum to maximum", Ramp(1000, 3000), {.type = 6, .bitsStored = 12, .automatic = false},
         {{1000, 0}, {2000, 127}, {3000, 255}, {500, 0}}},
        {"cumulative equalisation", Halves(10, 20, 50, 63), {.type = 1},
         {{10, 0}, {20, 126}, {40, 252}, {63, 255}}},
        {"distinct-level equalisation", Halves(10, 20, 50, 40), {.type = 2},
         {{10, 0}, {20, 85}, {40, 170}}},
        {"probability equalisation", Halves(10, 20, 50, 63), {.type = 3},
         {{9, 0}, {10, 126}, {15, 126}, {20, 252}, {63, 255}}},
        {"ramps 3 to 98 percent", Ramp(0, 99), {.type = 8, .bitsStored = 7, .automatic = false},
         {{2, 0}, {3, 0}, {50, 126}, {98, 255}, {99, 255}}},
        {"ramps 10 and 43 percent", Ramp(0, 99), {.type = 7, .bitsStored = 7, .automatic = false},
         {{5, 20}, {10, 40}, {20, 55}, {43, 90}, {99, 255}}},
        {"full-path minimum-maximum stretch", Ramp(20, 40), {.type = 9, .bitsStored = 6, .automatic = false},
         {{20, 0}, {30, 127}, {40, 255}, {10, 0}}},
        {"full-path percentile stretch", Ramp(0, 99), {.type = 4, .bitsStored = 7, .automatic = false},
         {{0, 0}, {1, 0}, {50, 128}, {98, 255}}},
    };
    for (const Case& c : cases) {
        // A new table per case, so no result can depend on the case before.
        auto table = std::make_unique<COIPLookupTable16>();
        const Settings& s = c.settings;
        table->Build(c.samples.data(), static_cast<DWORD>(c.samples.size()), 1, s.positive, 0, s.type, s.bitsStored,
                     s.lowestBit, s.automatic, s.brightness, s.contrast, s.gamma, 0, 0, s.percent);
        for (const auto& [sample, value] : c.expected)
            EXPECT_EQ(table->MapSample(sample, true), value) << c.name << ": sample " << sample;
    }
}

TEST(LookupTable16Test, ConfigurationFollowsTheSignificantBits)
{
    auto table = std::make_unique<COIPLookupTable16>();
    const std::vector<uint16_t> twelve = Ramp(0, 4095);
    // The samples reach 4095, so automatic detection must find 12 bits although 16 are passed.
    table->Build(twelve.data(), 4096, 1, true, 0, 0, 16, 3, true, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(table->GetSignificantBits(), 12u);
    EXPECT_EQ(table->GetLowestBit(), 0u);  // automatic bits ignore the given lowest bit
    EXPECT_TRUE(table->IsReduced());
    // Without automatic detection the given bits hold: 12 stored bits from bit 4 upwards leave 8,
    // hence 256 entries.
    table->Build(twelve.data(), 4096, 1, true, 0, 0, 12, 4, false, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(table->GetBitCount(), 8u);
    EXPECT_EQ(table->MapSample(4095, true), 255);  // (4095 >> 4) = 255 of 256 entries
    // 0xFFFF >> 4 = 4095 lies beyond the 256 entries. The second argument picks the answer for
    // such samples: 0 when true, 255 when false.
    EXPECT_EQ(table->MapSample(0xFFFF, true), 0);
    EXPECT_EQ(table->MapSample(0xFFFF, false), 255);
    // Row padding is skipped when counting.
    const uint16_t padded[] = {0, 63, 9999, 63, 0, 9999};
    table->Build(padded, 2, 3, true, 1, 9, 6, 0, false, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(table->MapSample(63, true), 255);
}

// The stretches and windows of the reduced path on a broad picture: the
// table rises from 0 to 255 without falling back.
TEST(LookupTable16Test, ReducedPathStretchesRiseMonotonically)
{
    std::vector<uint16_t> samples;
    // An uneven histogram with no gaps: multiples of 97 occur 41 times, other values 1 + v / 400
    // times, from once in the darkest part to 11 times in the brightest.
    for (int v = 0; v < 4096; ++v)
        samples.insert(samples.end(), 1 + (v % 97 == 0 ? 40 : (v / 400)), static_cast<uint16_t>(v));
    for (int type : {4, 5, 9, 10, 11, 12, 13, 14, 15, 16}) {
        auto table = std::make_unique<COIPLookupTable16>();
        table->Build(samples.data(), static_cast<DWORD>(samples.size()), 1, true, 0, type, 12, 0, true, 0, 0, 0, 0,
                     0, 60);
        int previous = 0;
        bool rising = true;
        for (DWORD i = 0; i < table->GetEntries(); ++i) {
            // Once false it stays false, so a falling table is reported once per type and not for
            // each entry. Equal neighbours are allowed.
            rising = rising && table->GetEntry(i) >= previous;
            previous = table->GetEntry(i);
        }
        EXPECT_TRUE(rising) << "type " << type;
        EXPECT_EQ(table->MapSample(0, true), 0) << "type " << type;
        // A table of zeros alone would also pass as rising; this bound rules it out.
        EXPECT_GE(table->MapSample(4095, true), 128) << "type " << type;
    }
}

}  // namespace lookup_table16_test
