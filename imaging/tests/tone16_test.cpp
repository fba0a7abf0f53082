/*
 * Checks the tone operations on 16-bit images with 12-bit samples, where the maximum M is 4095.
 * The first test runs a table of one-row images through Row, an operation and Values, then checks
 * a logarithmic and exponential round trip and a percentile stretch. The second puts the
 * operations through null and empty sources, progress reports and an Esc press. Results are new
 * images that the caller owns, and the progress list and the current injector are shared statics,
 * so their order of use matters.
 */
#include "imaging/tone16.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "imaging/image16.h"
#include "test_images.h"

namespace tone16_test {

using namespace oip_test;

// One row of 12-bit samples (M = 4095).
std::unique_ptr<COIPImage16Bit> Row(const std::vector<uint16_t>& values)
{
    // The pitch is one sample more than the width, so an operation that confuses the two, or drops
    // the pitch, is noticed.
    auto image = std::make_unique<COIPImage16Bit>();
    EXPECT_TRUE(image->Create(DWORD(values.size()), 1, DWORD(values.size()) + 1, 12, 0, 0));
    for (size_t i = 0; i < values.size(); ++i)
        image->GetRow(0)[i] = values[i];
    return image;
}

// Copies the width and not the pitch, which leaves the spare sample out of comparisons.
std::vector<uint16_t> Values(const COIPImage16Bit& image)
{
    return std::vector<uint16_t>(image.GetRow(0), image.GetRow(0) + image.GetWidth());
}

// The run function returns a raw pointer that the test loop takes over.
struct Case {
    const char* name;
    std::vector<uint16_t> input;
    std::function<COIPImage16Bit*(const COIPImage16Bit*)> run;
    std::vector<uint16_t> expected;
};

TEST(Tone16Test, NumericRulesWithMaximum4095)
{
    // Fractions are cut, not rounded: normalizing 600 between 100 and 1100 gives half of 4095,
    // 2047.5, stored as 2047. Gamma 2 takes 1024 to 4095 * sqrt(1024 / 4095), about 2047.7, also
    // 2047. Equalizing follows the share of samples up to a value: one of two gives 2047, both
    // give 4094. Levels sends its middle argument to 2047 and clamps outside the outer two.
    const std::vector<Case> cases = {
        {"invert", {0, 95, 4095}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPInvert16(s, nullptr); }, {4095, 4000, 0}},
        {"invert clamps samples above M", {5000}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPInvert16(s, nullptr); }, {0}},
        {"equalize never reaches M", {0, 4095}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPEqualize16(s, nullptr); }, {2047, 4094}},
        {"equalize flat", {7, 7}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPEqualize16(s, nullptr); }, {4094, 4094}},
        {"normalize", {100, 600, 1100}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPNormalize16(s, nullptr); }, {0, 2047, 4095}},
        {"normalize flat", {9, 9}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPNormalize16(s, nullptr); }, {0, 0}},
        {"percentile flat is a copy", {9, 9}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPNormalizePercent16(s, 2, 2, nullptr); }, {9, 9}},
        {"gamma 2", {1024, 0, 4095}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPGamma16(s, 2, nullptr); }, {2047, 0, 4095}},
        {"gamma 1 is a copy", {1024}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPGamma16(s, 1, nullptr); }, {1024}},
        {"gamma 0 is a copy", {1024}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPGamma16(s, 0, nullptr); }, {1024}},
        {"levels", {100, 2000, 3000, 4000, 50}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPLevels16(s, 100, 2000, 3000, nullptr); },
         {0, 2047, 4094, 4094, 0}},
        {"brightness and contrast 0", {5, 3000}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPBrightnessContrast16(s, 0, 0, nullptr); },
         {5, 3000}},
        {"brightness 100", {0, 3000}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPBrightnessContrast16(s, 100, 0, nullptr); },
         {4095, 4095}},
        {"contrast 100", {1024, 2048, 3072}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPBrightnessContrast16(s, 0, 100, nullptr); },
         {0, 2048, 4095}},
        {"logarithmic 0 as 1", {0}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPLogarithmic16(s, 0, nullptr); },
         {std::vector<uint16_t>(1, Values(*std::unique_ptr<COIPImage16Bit>(OIPLogarithmic16(Row({0}).get(), 1, nullptr)))[0])}},
        {"logarithmic 250 as 100", {10}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPLogarithmic16(s, 250, nullptr); },
         {std::vector<uint16_t>(1, Values(*std::unique_ptr<COIPImage16Bit>(OIPLogarithmic16(Row({10}).get(), 100, nullptr)))[0])}},
        {"logarithmic ends", {0, 4095}, [](const COIPImage16Bit* s) -> COIPImage16Bit* { return OIPLogarithmic16(s, 50, nullptr); }, {0, 4095}},
    };
    for (const Case& c : cases) {
        auto image = Row(c.input);
        std::unique_ptr<COIPImage16Bit> result(c.run(image.get()));
        // Fatal, because the lines below dereference the result.
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(Values(*result), c.expected) << c.name;
        EXPECT_EQ(result->GetPitch(), image->GetPitch()) << c.name;
    }
    // The exponential table undoes the logarithmic one (within rounding).
    std::vector<uint16_t> ramp;
    // Gives 43 values from 0 to 4074, spread over the range without testing every sample.
    for (uint16_t v = 0; v < 4096; v += 97)
        ramp.push_back(v);
    auto image = Row(ramp);
    std::unique_ptr<COIPImage16Bit> lighter(OIPLogarithmic16(image.get(), 60, nullptr));
    std::unique_ptr<COIPImage16Bit> back(OIPExponential16(lighter.get(), 60, nullptr));
    // The allowance grows from 1 in the darks to 14 at 4074. The logarithmic curve is flattest at
    // the bright end, so one step of rounding there spans more source values on the way back.
    for (size_t i = 0; i < ramp.size(); ++i)
        EXPECT_NEAR(back->GetRow(0)[i], ramp[i], 1 + ramp[i] / 300) << ramp[i];
    // Percentile stretch of 100 samples at each of 10 … 19.
    std::vector<uint16_t> levels;
    for (uint16_t level = 10; level <= 19; ++level)
        levels.insert(levels.end(), 100, level);
    // Here the cuts are fractions: 0.02 of 1000 samples is 20 at either end, fewer than the 100 at
    // levels 10 and 19, so those stay the limits. The source is a temporary that dies with this
    // statement, so the result must hold its own samples.
    std::unique_ptr<COIPImage16Bit> stretched(OIPNormalizePercentile16(Row(levels).get(), 0.02, 0.02, nullptr));
    EXPECT_EQ(stretched->GetRow(0)[0], 0);
    EXPECT_EQ(stretched->GetRow(0)[999], 4095);
    // Sample 500 is the first at level 15, which lies (15 - 10) / 9 of the way up, about 2275.
    EXPECT_EQ(stretched->GetRow(0)[500], uint16_t(5.0 / 9 * 4095));
}

TEST(Tone16Test, NullSourcesEscAndProgress)
{
    using Run = std::function<COIPImage16Bit*(const COIPImage16Bit*, OSPPositionCallback)>;
    // The first three already have the signature of Run; the lambdas fix the extra parameters of
    // the others.
    const std::vector<Run> operations = {
        OIPInvert16, OIPEqualize16, OIPNormalize16,
        [](const COIPImage16Bit* s, OSPPositionCallback p) -> COIPImage16Bit* { return OIPNormalizePercent16(s, 2, 2, p); },
        [](const COIPImage16Bit* s, OSPPositionCallback p) -> COIPImage16Bit* { return OIPGamma16(s, 1.5, p); },
        [](const COIPImage16Bit* s, OSPPositionCallback p) -> COIPImage16Bit* { return OIPLevels16(s, 10, 2000, 4000, p); },
        [](const COIPImage16Bit* s, OSPPositionCallback p) -> COIPImage16Bit* { return OIPBrightnessContrast16(s, 10, 10, p); },
        [](const COIPImage16Bit* s, OSPPositionCallback p) -> COIPImage16Bit* { return OIPLogarithmic16(s, 40, p); },
        [](const COIPImage16Bit* s, OSPPositionCallback p) -> COIPImage16Bit* { return OIPExponential16(s, 40, p); },
    };
    // Never given a size, so it stands for an image without samples.
    COIPImage16Bit empty;
    EscapeInjector escape;
    for (const Run& run : operations) {
        Reported().clear();
        EXPECT_EQ(run(nullptr, Record), nullptr);
        EXPECT_EQ(run(&empty, Record), nullptr);
        // A refused source must be turned away before the first progress report.
        EXPECT_TRUE(Reported().empty());
        COIPImage16Bit image;
        ASSERT_TRUE(image.Create(70, 12, 12));
        for (DWORD i = 0; i < image.GetSampleCount(); ++i)
            image.GetSamples()[i] = uint16_t((i * 37) % 4096);
        std::unique_ptr<COIPImage16Bit> done(run(&image, Record));
        ASSERT_TRUE(done);
        ASSERT_FALSE(Reported().empty());
        // The last report stays below 1, so a caller cannot wait for 1.0 as the sign of
        // completion.
        EXPECT_LT(Reported().back(), 1.0);
        // The countdown goes 2, 1, 0, -1, so the key is posted at the third report, while some of
        // the 12 rows are still to do. Arming also empties the progress list.
        escape.Arm(2);
        EXPECT_EQ(run(&image, EscapeInjector::Callback), nullptr);
        // Sample 5 was filled with 5 * 37 = 185.
        EXPECT_EQ(image.GetSamples()[5], 185);  // the source is untouched
        // Delivers key events still in the queue, which could otherwise abort the next operation
        // in the loop.
        QCoreApplication::processEvents();
    }
}

}  // namespace tone16_test
