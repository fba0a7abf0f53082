// The intraoral pipeline: the stamp reductions, the image kinds it takes and
// refuses, what it writes back, and the settings it must not trust.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "dib_blocks.h"
#include "imaging/dib_conversions.h"
#include "imaging/global_dib.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "loaded_plugin.h"
#include "orvane_io_filter/enhancement.h"
#include "orvane_io_filter/fast_imaging.h"
#include "testsupport/isolated_folders.h"
#include "utility/last_error.h"

namespace qm::test {
namespace {

using namespace orvane_io_filter;

// The table fits two rules. The reduced size is a quarter of the input, raised to an odd number
// and at least 3: 24 gives 6 and then 7, 16 gives 4 and then 5, 11 gives 2 and then 3. The halved
// value is n / 2 in whole numbers but at least 1, so 15 gives 7 while 0 and 1 both give 1. The
// rows from 0 to 4 hold those lower bounds in place.
TEST(IntraoralPipeline, StampsReduceSizesAndHalveFactors)
{
    struct Size {
        uint32_t n, reduced, halved;
    } sizes[] = {{5, 3, 2}, {9, 3, 4}, {11, 3, 5}, {15, 3, 7}, {16, 5, 8}, {20, 5, 10},
                 {21, 5, 10}, {24, 7, 12}, {0, 3, 1}, {1, 3, 1}, {2, 3, 1}, {3, 3, 1}, {4, 3, 2}};
    for (const Size& s : sizes) {
        EXPECT_EQ(ReducedSize(s.n), s.reduced) << s.n;
        EXPECT_EQ(HalvedValue(s.n), s.halved) << s.n;
    }
    Settings settings = Settings::Defaults();
    // With 9 as the second component the stamp mask is ReducedSize(9) = 3 and the full picture
    // keeps 9. Had the first component been read, the full picture would show 4.
    settings.postSharpeningMask = {4, 9};  // the second component is the one used
    const EnhanceParameters stamp = MakeParameters(settings, true);
    EXPECT_EQ(stamp.sectionsAcross, 3u);
    EXPECT_EQ(stamp.sectionsDown, 3u);
    EXPECT_EQ(stamp.definitionMask, 5u);
    EXPECT_EQ(stamp.noiseMask, 3u);
    EXPECT_EQ(stamp.postSharpeningMask, 3u);
    // The default factor 15 is halved as a whole number, so the stamp gets 7 and not 7.5.
    EXPECT_EQ(stamp.definitionFactor, 7.0);
    // A stamp gets 1 from the default factor 0, because halving never goes below 1. A stamp is
    // therefore sharpened lightly by default, while a full picture keeps 0 and skips that stage.
    EXPECT_EQ(stamp.postSharpeningFactor, 1.0f);
    const EnhanceParameters full = MakeParameters(settings, false);
    EXPECT_EQ(full.sectionsAcross, 15u);
    EXPECT_EQ(full.postSharpeningMask, 9u);
    EXPECT_EQ(full.postSharpeningFactor, 0.0f);
    EXPECT_EQ(full.definitionFactor, 15.0);
    EXPECT_EQ(full.preprocessingGamma, 0.7f);
}

// Builds a test image whose pattern is scaled to the largest value that fits the given bits, and
// hands ownership to the caller. The check on Create is not fatal, because a function that returns
// a value cannot use the ASSERT macros.
std::unique_ptr<COIPImage16Bit> Image16(uint32_t width, uint32_t height, DWORD bits)
{
    auto image = std::make_unique<COIPImage16Bit>();
    EXPECT_TRUE(image->Create(width, static_cast<LONG>(height), bits));
    // For 12 bits this is 4096 - 1 = 4095. The unsigned literal keeps the shift well defined for
    // the depths used here, up to 16.
    const uint32_t maxValue = (1u << bits) - 1;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            *image->GetPixelPtr(x, static_cast<LONG>(y)) =
                static_cast<uint16_t>(PatternValue(int(x), int(y), int(width), int(height), maxValue));
    return image;
}

// Scans every pixel and returns the largest sample, or 0 for an image without pixels.
uint32_t MaxSample(const COIPImage16Bit& image)
{
    uint32_t best = 0;
    for (LONG y = 0; y < image.GetHeight(); ++y)
        for (DWORD x = 0; x < image.GetWidth(); ++x)
            best = std::max<uint32_t>(best, *image.GetPixelPtr(x, y));
    return best;
}

// Each depth runs as a full picture and as a stamp, since the two use different parameters. Stamps
// get a smaller source, 160 x 120 against 320 x 240.
TEST(IntraoralPipeline, SamplesStayWithinTheStoredBits)
{
    for (DWORD bits : {12u, 16u, 10u}) {
        for (bool stamp : {false, true}) {
            auto source = Image16(stamp ? 160 : 320, stamp ? 120 : 240, bits);
            // The enhancement returns a new image that the caller owns, so the pointer goes
            // straight into a unique_ptr. The fatal check below must come before the result is
            // dereferenced.
            std::unique_ptr<COIPImage16Bit> result(EnhanceImage16(source.get(), Settings::Defaults(), stamp, nullptr));
            ASSERT_TRUE(result) << bits;
            // Equality checks both directions: a 10-bit result must reach 1023 and must not pass
            // it. An upper bound alone would also accept a picture that came out too dark.
            EXPECT_EQ(MaxSample(*result), (1u << bits) - 1) << bits << (stamp ? " stamp" : "");
            EXPECT_EQ(result->GetBitsStored(), bits);
        }
    }
}

// Flattens the image row by row, so two results can be compared with ==. The width is not part of
// the vector, so the comparison only makes sense for images of the same shape.
std::vector<uint16_t> Samples(const COIPImage16Bit& image)
{
    std::vector<uint16_t> samples;
    for (LONG y = 0; y < image.GetHeight(); ++y)
        for (DWORD x = 0; x < image.GetWidth(); ++x)
            samples.push_back(*image.GetPixelPtr(x, y));
    return samples;
}

// The whole enhancement of a plane keeps its stages' values bit for bit,
// however it joins them: against the stages called one after another, for
// stamps and full pictures, pictures with flat parts, planes too small for
// the median or with more sections than pixels, and settings that skip
// stages.
TEST(IntraoralPipeline, TheWholeEnhancementIsItsStagesInTurn)
{
    using namespace FastImaging;
    // The reference for EnhancePlane: the separate stages in the order the joined version has to
    // reproduce. Each stage reads what the one before it wrote, so swapping two of them changes
    // the values. The conditions belong to the reference too, because they say which settings
    // leave a stage out.
    auto stagesInTurn = [](std::vector<float>& v, uint32_t w, uint32_t h, const EnhanceParameters& p) {
        const size_t count = size_t(w) * h;
        // A gamma of 1 would change nothing in theory, but running the power function could still
        // alter low bits, so it must be skipped and not computed. Gammas of 0 or less are skipped
        // as well.
        if (p.preprocessingGamma != 1.0f && p.preprocessingGamma > 0.0f)
            ApplyGamma(v.data(), count, p.preprocessingGamma);
        // The settings hold whole percentages and the stage takes fractions, so a black
        // compression of 20 becomes 0.2.
        CompressBlackWhite(v.data(), count, 0.0f, 1.0f, float(p.blackCompression) / 100.0f,
                           float(p.whiteCompression) / 100.0f);
        EXPECT_TRUE(EqualizeSections(v.data(), w, h, p.sectionsAcross, p.sectionsDown, p.histogramFactor));
        EXPECT_TRUE(CrossMedian(v.data(), w, h));
        if (p.gamma != 1.0f && p.gamma > 0.0f)
            ApplyGamma(v.data(), count, p.gamma);
        EXPECT_TRUE(EnhanceDefinition(v.data(), w, h, p.definitionMask, p.definitionFactor));
        EXPECT_TRUE(AdjustNoise(v.data(), w, h, p.noiseMask));
        // Sharpening needs a mask wider than one pixel and a factor other than 0. With the default
        // factor a full picture leaves it out, while a stamp, whose factor is raised to 1, runs
        // it.
        if (p.postSharpeningMask > 1 && p.postSharpeningFactor != 0.0f) {
            EXPECT_TRUE(PostSharpen(v.data(), w, h, p.postSharpeningMask, p.postSharpeningFactor));
        }
    };
    Settings compressed = Settings::Defaults();
    compressed.blackCompression = 20;
    compressed.whiteCompression = 10;
    compressed.gamma = 1.4;
    compressed.postSharpeningFactor = 30;
    Settings plain = Settings::Defaults();
    // Both gamma stages drop out here, since the default gamma is already 1. The 0 sections make
    // equalizing succeed without touching the plane, while the sharpening factor of 1 keeps the
    // last stage running.
    plain.preprocessingGamma = 1.0;
    plain.blackCompression = 0;
    plain.operationSections = {0, 5};
    plain.postSharpeningFactor = 1;
    Settings crowded = Settings::Defaults();
    // 400 sections across a plane 120 pixels wide leave less than one pixel for each section.
    crowded.operationSections = {400, 3};
    // A null settings pointer selects the defaults. The 2 x 7, 50 x 2 and 1 x 1 planes are the
    // degenerate shapes, where neighbourhoods reach past the border on every pixel of at least one
    // direction.
    struct Case {
        uint32_t width, height;
        const Settings* settings;
        bool stamp;
    } cases[] = {{160, 120, nullptr, true}, {320, 240, nullptr, false}, {160, 120, &compressed, true},
                 {97, 61, &compressed, false}, {64, 48, &plain, false}, {2, 7, nullptr, true},
                 {50, 2, &compressed, true}, {120, 90, &crowded, false}, {1, 1, nullptr, true}};
    const Settings defaults = Settings::Defaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.stamp ? " stamp" : ""));
        std::vector<float> plane(size_t(c.width) * c.height);
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                // The left quarter is one constant value. For widths below 4 the integer division
                // gives 0, so the smallest planes have no flat part.
                const float flat = x < c.width / 4 ? 0.6f : 0.0f;
                // A gradient plus a small repeating ripple. The sum stays between 0.1 and 0.85, so
                // no clamping is needed.
                const float v = 0.1f + 0.7f * float(x * y) / float(c.width * c.height) +
                                0.05f * float((x * 7 + y * 13) % 17) / 17.0f;
                // Rounding down to multiples of 1/4095 gives the plane the levels of a 12-bit
                // picture, so many pixels share a value: 0.1 becomes 409/4095.
                plane[size_t(y) * c.width + x] = flat != 0.0f ? flat : std::floor(v * 4095.0f) / 4095.0f;
            }
        const EnhanceParameters p = MakeParameters(c.settings ? *c.settings : defaults, c.stamp);
        // The copy has to be taken before EnhancePlane runs, because both paths work in place.
        std::vector<float> expected = plane;
        stagesInTurn(expected, c.width, c.height, p);
        ASSERT_TRUE(EnhancePlane(plane.data(), c.width, c.height, p));
        // Comparing bytes is stricter than comparing floats: -0 and +0 count as different, and a
        // NaN is not reported merely for being unequal to itself.
        ASSERT_EQ(0, std::memcmp(plane.data(), expected.data(), plane.size() * sizeof(float)));
    }
}

TEST(IntraoralPipeline, SettingsThatWouldBreakTheImageSkipTheirStage)
{
    auto source = Image16(120, 90, 12);
    // Every run starts from the same source image, so the comparisons below depend on the
    // enhancement leaving its input alone. A failed run is reported here and yields an empty
    // vector.
    auto run = [&](const Settings& settings) {
        std::unique_ptr<COIPImage16Bit> result(EnhanceImage16(source.get(), settings, false, nullptr));
        EXPECT_TRUE(result);
        return result ? Samples(*result) : std::vector<uint16_t>();
    };
    Settings unity = Settings::Defaults();
    unity.gamma = 1.0;
    unity.preprocessingGamma = 1.0;
    // Copied from unity so that only the two gammas differ. Equal output then shows that 0 and a
    // negative gamma are passed over just as 1 is.
    Settings zeroGamma = unity;
    zeroGamma.gamma = 0.0;  // the lowest slider position
    zeroGamma.preprocessingGamma = -2.0;
    EXPECT_EQ(run(zeroGamma), run(unity));

    Settings plain = Settings::Defaults();
    Settings full = plain;
    // The default factor 0 skips sharpening, so an equal result means that 100 leaves the picture
    // as it was too.
    full.postSharpeningFactor = 100;  // offered by the dialog; the kernel's total is 0
    EXPECT_EQ(run(full), run(plain));

    // Zero sections and zero mask sizes must not make the whole enhancement fail. Only the
    // presence of a result is required here, not its values.
    Settings noSections = plain;
    noSections.operationSections = {0, 5};
    noSections.noiseMask = {0, 0};
    noSections.definitionMask = {0, 7};
    EXPECT_FALSE(run(noSections).empty());

    Settings huge = plain;
    // Converted to unsigned, -1 becomes 4294967295, a mask size that EnhanceDefinition refuses.
    // That refusal has to travel up as a null image with an error text.
    huge.definitionMask = {-1, -1};
    // Cleared first, so the text checked below can only come from this call.
    OSPLastError = "";
    EXPECT_EQ(EnhanceImage16(source.get(), huge, false, nullptr), nullptr);
    EXPECT_STREQ(OSPLastError, "Out of memory.  Not enough memory was available to operate on the image.");
}

// The progress callback is a plain function without a context argument, so its record has to live
// in globals. Tests that check the count reset it themselves, since it carries over from one test
// to the next.
int g_progressCalls = 0;
double g_lastProgress = -1;
int32_t CountProgress(double position)
{
    ++g_progressCalls;
    g_lastProgress = position;
    return 0;
}

// Gives each test a freshly loaded plugin and its own storage folder, so settings saved by one
// test cannot influence another. A fatal failure in SetUp keeps the test body from running.
class IntraoralPluginImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plugin.Loaded());
        ASSERT_TRUE(plugin.setStorageDirectory(configs.path().c_str(), "Desk"));
    }
    // Takes a picture through the whole exported path: build a global block, call the plugin, read
    // the answer back as an image. A null return means the plugin refused the picture, or that its
    // output could not be read back.
    std::unique_ptr<COIPImage> Apply(const DibPicture& picture, bool stamp)
    {
        HGLOBAL input = MakeDib(picture);
        HGLOBAL output = (stamp ? plugin.applyToStamp : plugin.applyToImage)(input, nullptr, CountProgress);
        // The caller still owns the input block after the call. Freeing it before the output is
        // read also means the output cannot lean on the input's memory.
        GlobalFree(input);
        if (!output)
            return nullptr;
        std::unique_ptr<COIPImage> image(OIPImageFromGlobalDIB(output));
        // The output block belongs to the caller as well. It is released before the image is used,
        // so the image must not point into it.
        GlobalFree(output);
        return image;
    }

    // The folder is declared before the plugin so that it is destroyed after it. Unloading the
    // plugin writes its settings, and the folder must still exist at that moment.
    TempFolder configs{"qm-iofilter-configs"};
    LoadedPlugin plugin{PluginPath("OrvaneIOFilter.IADLL")};
};

TEST_F(IntraoralPluginImages, GreyImagesComeBackGreyInTheirOwnForm)
{
    for (bool stamp : {false, true}) {
        g_progressCalls = 0;
        auto grey8 = Apply(GreyPicture8(200, 150), stamp);
        ASSERT_TRUE(grey8);
        EXPECT_EQ(grey8->GetBitsPerPixel(), 8u);
        EXPECT_TRUE(grey8->HasGrayscalePalette());
        // One call per picture, with the final position 1.0. The counter is not reset before the
        // 24-bit picture, which is why 2 is expected there.
        EXPECT_EQ(g_progressCalls, 1);
        EXPECT_EQ(g_lastProgress, 1.0);

        auto grey24 = Apply(Picture24(120, 90, true), stamp);
        ASSERT_TRUE(grey24);
        EXPECT_EQ(grey24->GetBitsPerPixel(), 24u);
        EXPECT_TRUE(grey24->IsGreyContent());
        EXPECT_EQ(g_progressCalls, 2);

        // The same picture as grey palette indices and as grey 24-bit pixels.
        bool differs = false;
        // Compares the first and third byte of each pixel, blue and red. Collecting the
        // differences in one flag gives a single failure instead of one for each pixel.
        for (DWORD y = 0; y < 90; ++y)
            for (DWORD x = 0; x < 120; ++x)
                differs |= grey24->GetBufferRow(y)[3 * x] != grey24->GetBufferRow(y)[3 * x + 2];
        EXPECT_FALSE(differs);
    }
}

TEST_F(IntraoralPluginImages, OneBitAndColouredImagesAreRefusedWithTheTextLeftAlone)
{
    // Plants a known error text. The refusals below must leave it standing, which would not show
    // if the text were empty at the start.
    plugin.applyToImage(nullptr, nullptr, nullptr);
    ASSERT_EQ(plugin.ErrorMessage(), "NULL image was specified");
    DibPicture oneBit{64, 8, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}}, {}};
    // 64 pixels of 1 bit fill 8 bytes, already a multiple of 4, so the 8 rows take 64 bytes.
    oneBit.rows.assign(size_t(RowBytes(64, 1)) * 8, 0x5A);
    DibPicture colourPalette = GreyPicture8(40, 30);
    colourPalette.palette[colourPalette.rows[0]].rgbRed ^= 0x80;  // a used entry is coloured
    for (const DibPicture& picture : {oneBit, Picture24(40, 30, false), colourPalette}) {
        g_progressCalls = 0;
        EXPECT_EQ(Apply(picture, false), nullptr) << picture.bits;
        EXPECT_EQ(plugin.ErrorMessage(), "NULL image was specified");
        // A refused picture must not report progress either, or the host would see work that never
        // happened.
        EXPECT_EQ(g_progressCalls, 0);
    }
    // Colours no pixel uses do not matter: the picture is enhanced per channel.
    DibPicture unusedColour = GreyPicture8(40, 30);
    // RGBQUAD lists blue, green, red, so this entry is pure red.
    unusedColour.palette[255] = RGBQUAD{0, 0, 255, 0};
    // Limiting the indices to 250 ensures that no pixel points at entry 255. Without this, a
    // bright pixel would turn red and the picture would be refused.
    for (auto& byte : unusedColour.rows)
        byte = static_cast<uint8_t>(std::min<int>(byte, 250));
    auto enhanced = Apply(unusedColour, false);
    ASSERT_TRUE(enhanced);
    // The 8-bit input comes back with 24 bits, because its palette is not wholly grey. The pixels
    // themselves are still grey.
    EXPECT_EQ(enhanced->GetBitsPerPixel(), 24u);
    EXPECT_TRUE(enhanced->IsGreyContent());
}

TEST_F(IntraoralPluginImages, SixteenBitBlocksKeepTheirDepthAndReachTheTop)
{
    // The block is requested with 60000, below the 65535 demanded at the end, so the result cannot
    // pass by merely handing the samples through.
    HGLOBAL input = MakeDib(Picture16(130, 97, 60000));
    HGLOBAL output = plugin.applyToImage(input, nullptr, nullptr);
    GlobalFree(input);
    ASSERT_NE(output, nullptr);
    std::unique_ptr<COIPImage16Bit> image(OIPImage16FromGlobalDIB(output));
    GlobalFree(output);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 130u);
    // The full 16-bit range is expected. A result cut to 12 bits would stop at 4095.
    EXPECT_EQ(MaxSample(*image), 65535u);
}

}  // namespace
}  // namespace qm::test
