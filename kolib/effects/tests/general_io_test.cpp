// The composite enhancement: regional equalisation against OpenCV's CLAHE,
// the cross median against a direct median of five, the one-tap definition
// kernel, parameters refused before any stage and the formats it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Ko/BitmapEffect.h"
#include "koeffects/general_io_enhancement.h"
#include "koeffects/named_effects.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace general_io_test {

namespace fs = std::filesystem;
namespace im = ko::imaging;
namespace E = Vu::Effects;

Ko::Variant I32(int32_t v)
{
    Ko::Variant x;
    Ko_InitVariantFromInt32(&x, v);
    return x;
}

Ko::Variant F32(float v)
{
    Ko::Variant x;
    Ko_InitVariantFromFloat32(&x, v);
    return x;
}

// A bright oval on a darker ground: 0.15 at the edges up to about 0.75 in the middle, with noise
// from a fixed seed. Distances are taken relative to the size, so the shape fills an image of any
// size alike, and the clamp keeps the samples in 0..1.
std::vector<float> Radiograph(uint32_t w, uint32_t h)
{
    std::mt19937 gen(3);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    std::vector<float> s(std::size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float dx = (x - w * 0.5f) / w, dy = (y - h * 0.5f) / h;
            const float tooth = std::exp(-(dx * dx * 9 + dy * dy * 3) * 6);
            s[std::size_t{y} * w + x] = std::clamp(0.15f + 0.6f * tooth + noise(gen), 0.0f, 1.0f);
        }
    return s;
}

Ko::Bitmap Gray(uint32_t w, uint32_t h, const std::vector<float>& s)
{
    Ko::Bitmap b;
    Ko_CreateBitmapFromMemory(w, h, Ko::Gray32Float, 96, 96, s.data(), static_cast<UINT>(s.size() * 4),
                              b.ReleaseAndGetAddressOf());
    return b;
}

std::vector<float> Samples(const Ko::Bitmap& b)
{
    const float* p = reinterpret_cast<const float*>(b.GetPixels());
    return {p, p + std::size_t{b.GetWidth()} * b.GetHeight()};
}

// Writes the values into the effect's own set, not through Configure, so properties not named keep
// their defaults. Each name has to be one that the effect already has.
Ko::Handle<E::GeneralIoEnhancement> Effect(std::initializer_list<std::pair<const char*, Ko::Variant>> values)
{
    Ko::Handle<E::GeneralIoEnhancement> effect = E::Create<E::GeneralIoEnhancement>();
    Ko::PropertySet set(effect->Parameters());
    for (const auto& [name, value] : values)
        set.GetProperty(name).SetValue(value);
    return effect;
}

TEST(GeneralIo, DefaultsKeepGrayFloatAndColourBecomesGray)
{
    Ko::Handle<E::GeneralIoEnhancement> effect = Effect({});
    Ko::Bitmap image = Gray(120, 90, Radiograph(120, 90));
    ASSERT_EQ(effect->Apply(image.Get()), S_OK);
    EXPECT_EQ(image.Get()->GetPixelFormat(), Ko::Gray32Float);
    EXPECT_EQ(image.GetWidth(), 120u);
    for (float v : Samples(image))
        ASSERT_TRUE(v >= -1e-6f && v <= 1.0f + 1e-6f);

    Ko::Bitmap colour;
    // The gray source is a temporary that lives until the end of the full statement, so its
    // pointer stays valid throughout the conversion.
    ASSERT_EQ(Ko_ConvertBitmap(Gray(64, 48, Radiograph(64, 48)).Get(), Ko::Rgb96Float, colour.ReleaseAndGetAddressOf()),
              S_OK);
    // The same effect object runs on a second image of another size and format. The wrapper is
    // unchanged but its bitmap ends up with one channel instead of three.
    ASSERT_EQ(effect->Apply(colour.Get()), S_OK);
    EXPECT_EQ(colour.Get()->GetPixelFormat(), Ko::Gray32Float);
}

TEST(GeneralIo, RefusedValuesAndFormatsLeaveTheBitmap)
{
    const std::vector<float> original = Radiograph(40, 40);
    struct Case {
        const char* name;
        Ko::Variant value;
    };
    // OperationSections is tried just outside its range of 2 to 32, well above it and below zero;
    // the two ends themselves are accepted further down. The remaining rows give negative values
    // to the gammas and the definition strength.
    const Case cases[] = {{"OperationSections", I32(1)}, {"OperationSections", I32(33)},
                          {"OperationSections", I32(55)}, {"OperationSections", I32(-4)},
                          {"PreGamma", F32(-1)},          {"PostGamma", F32(-0.5f)},
                          {"DefinitionEnhancement", I32(-3)}};
    for (const Case& c : cases) {
        Ko::Bitmap image = Gray(40, 40, original);
        Ko::Handle<E::GeneralIoEnhancement> effect = Effect({{c.name, c.value}});
        EXPECT_LT(effect->Apply(image.Get()), 0) << c.name;
        // An exact comparison: the value has to be refused before a stage has written to the
        // image, not after some of them ran.
        EXPECT_EQ(Samples(image), original) << c.name;
    }
    for (const int32_t accepted : {2, 32}) {
        Ko::Bitmap image = Gray(40, 40, original);
        EXPECT_EQ(Effect({{"OperationSections", I32(accepted)}})->Apply(image.Get()), S_OK);
    }
    Ko::Bitmap gray8;
    ASSERT_EQ(Ko_ConvertBitmap(Gray(40, 40, original).Get(), Ko::Gray8, gray8.ReleaseAndGetAddressOf()), S_OK);
    // 1600 is 40 x 40 at one byte per pixel.
    const std::vector<uint8_t> before(gray8.GetPixels(), gray8.GetPixels() + 1600);
    EXPECT_LT(Effect({})->Apply(gray8.Get()), 0);
    EXPECT_EQ(std::vector<uint8_t>(gray8.GetPixels(), gray8.GetPixels() + 1600), before);
}

TEST(GeneralIo, OneTapDefinitionStageMultipliesByOnePointTwo)
{
    // Only stages 3, 4 and 6 act: stage 3 maps to 0 .. 0.1, the cross
    // median of a constant image leaves it, and stage 6 adds 0.1 x v twice.
    std::vector<float> flat(30 * 20, 0.5f);
    // One 0 and one 1 fix the range of the otherwise constant image. Both lie in the top row,
    // which the cross median leaves alone, and the pixel below the 1 sees it against four samples
    // of 0.5, so its median is still 0.5.
    flat[0] = 0.0f;
    flat[1] = 1.0f;
    Ko::Bitmap reference = Gray(30, 20, flat);
    Ko::Handle<E::GeneralIoEnhancement> without = Effect({{"PreGamma", F32(1)}, {"BlackCompression", I32(0)},
                                                          {"PostGamma", F32(1)}, {"NoiseAdjustment", I32(1)},
                                                          {"DefinitionEnhancement", I32(0)}});
    ASSERT_EQ(without->Apply(reference.Get()), S_OK);
    Ko::Bitmap image = Gray(30, 20, flat);
    // Differs from the reference in DefinitionEnhancement alone, so the ratio of the two results
    // is the effect of that one stage.
    Ko::Handle<E::GeneralIoEnhancement> one = Effect({{"PreGamma", F32(1)}, {"BlackCompression", I32(0)},
                                                      {"PostGamma", F32(1)}, {"NoiseAdjustment", I32(1)},
                                                      {"DefinitionEnhancement", I32(1)}});
    ASSERT_EQ(one->Apply(image.Get()), S_OK);
    const std::vector<float> a = Samples(reference), b = Samples(image);
    // The result is limited to 1: a reference sample of 0.5 must become 0.6, while 0.9 would reach
    // 1.08 and is held at 1.
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(b[i], std::min(1.0f, a[i] * 1.2f), 1e-6f) << i;
    const im::float_array k = im::definition_kernel(1, 20.0f);
    EXPECT_NEAR(k[0], 0.1f, 1e-7f);
}

TEST(GeneralIo, CrossMedianIsTheMedianOfFiveInside)
{
    constexpr uint32_t W = 17, H = 11;
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> u(0, 1);
    std::vector<float> s(W * H);
    for (float& v : s)
        v = u(gen);
    // The filter works in place on a copy. The expected medians are taken from the untouched s, so
    // a filter that read neighbours it had already replaced would fail.
    std::vector<float> out = s;
    im::cross_median({out.data(), H, W, W});
    for (uint32_t r = 0; r < H; ++r)
        for (uint32_t c = 0; c < W; ++c) {
            // Pixels on the border lack one of the four neighbours and have to keep their value.
            if (r == 0 || c == 0 || r == H - 1 || c == W - 1) {
                EXPECT_EQ(out[r * W + c], s[r * W + c]);
                continue;
            }
            float v[5] = {s[(r - 1) * W + c], s[r * W + c - 1], s[r * W + c], s[r * W + c + 1], s[(r + 1) * W + c]};
            std::sort(v, v + 5);
            // A median of five is one of the five inputs and not a computed number, so equality is
            // exact.
            EXPECT_EQ(out[r * W + c], v[2]);
        }
    // Two rows have no inside, so nothing may change, not even the single outlier.
    std::vector<float> thin(2 * 9, 0.3f);
    thin[4] = 0.9f;
    const std::vector<float> before = thin;
    im::cross_median({thin.data(), 2, 9, 9});
    EXPECT_EQ(thin, before);
}

TEST(GeneralIo, HistogramFactorZeroDoesNotClip)
{
    // With no clipping each region's table is its plain cumulative
    // histogram: a two-level image maps its upper level to 255.
    std::vector<uint8_t> pixels(64 * 64);
    // Every third pixel is 200 and the rest are 40, so both levels occur in each region.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i % 3) ? 40 : 200;
    im::regional_equalize(pixels.data(), 64, 64, 64, 4, 4, 0.0f);
    // The index moves on from row 20, column 20 to the next multiple of 3: 1300 leaves a remainder
    // of 1, so 2 is added and pixel 1302 is read, which held 200. The cumulative count is complete
    // at the upper level, hence 255.
    EXPECT_EQ(pixels[64 * 20 + 20 + ((64 * 20 + 20) % 3 == 0 ? 0 : 3 - (64 * 20 + 20) % 3)], 255);
    // 33 regions along one side is one more than the limit, the same bound that OperationSections
    // has.
    EXPECT_THROW(im::regional_equalize(pixels.data(), 64, 64, 64, 2, 33, 1.0f), std::invalid_argument);
}

// Imports the modules in a separate process and goes by its exit status, so a missing interpreter
// and a missing module both count as not available.
bool HaveOpenCv() { return std::system("/usr/bin/python3 -c 'import cv2, numpy' >/dev/null 2>&1") == 0; }

TEST(GeneralIoPeer, RegionalEqualisationAgainstOpenCvClahe)
{
    QM_REQUIRE_PEER(HaveOpenCv(), "python3-opencv");
    qm::test::TempFolder folder("qm-gio-cv");
    constexpr uint32_t W = 240, H = 240, Tiles = 8;
    const std::vector<float> image = Radiograph(W, H);
    std::vector<uint8_t> pixels(W * H);
    // Adding 0.5 rounds to the nearest level, and the limit is applied before the cast: 1.0 gives
    // 255.5, which is held at 255.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(std::min(255.0f, image[i] * 255.0f + 0.5f));
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the script reads the file. The script below is written the same way.
    std::ofstream(folder.path() / "in.u8", std::ios::binary)
        .write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    std::ofstream(folder.path() / "peer.py")
        << "import cv2, numpy as np\n"
           "a = np.fromfile('in.u8', np.uint8).reshape(240, 240)\n"
           "cv2.createCLAHE(clipLimit=2.0, tileGridSize=(8, 8)).apply(a).tofile('out.u8')\n";
    // The script names its files without a path, so it has to start inside the folder. Its literal
    // 240, 8 and 2.0 repeat W, H, Tiles and the factor used here and must be changed along with
    // them.
    ASSERT_EQ(std::system(("cd '" + folder.path().string() + "' && /usr/bin/python3 peer.py").c_str()), 0);
    std::ifstream in(folder.path() / "out.u8", std::ios::binary);
    const std::vector<uint8_t> peer{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A result file that is absent reads as an empty vector, and this stops the test before the
    // loop indexes it.
    ASSERT_EQ(peer.size(), pixels.size());
    im::regional_equalize(pixels.data(), W, H, W, Tiles, Tiles, 2.0f);
    // Same clip limit (tile area x factor / 256) and tile grid; the two
    // interpolate between tables differently (ours from the region corners,
    // OpenCV's from the tile centres), so they agree on average, not per pixel.
    double difference = 0;
    // Averages the absolute difference over all pixels. Both operands are widened to int first, so
    // the difference can be negative before abs.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        difference += std::abs(int{pixels[i]} - int{peer[i]});
    // (13.2 grey levels on this image; a wrong clip or table is far off.)
    EXPECT_LT(difference / pixels.size(), 16.0);
}

}  // namespace general_io_test
