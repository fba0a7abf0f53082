// Both enhancements with their defaults on a 12-bit intra-oral phantom
// (tooth-like shapes, noise, cut corners), against stored fingerprints of
// their results, so that a change that alters the picture is seen; and the
// corner cuts found on the phantom and restored after a pipeline of
// Rescale, Window and LaplacianPyramid configured from one nested set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "Ko/BitmapEffect.h"

namespace enhancement_phantom_test {

// A cut of 24 diagonals has 24 x 25 / 2 = 300 pixels per corner. The block grid of Fingerprint is
// placed for this size: its last block ends at x = 265 and y = 195, so a smaller image would be
// read past its end.
constexpr uint32_t W = 320, H = 240, Cut = 24;

// 12-bit samples scaled to 0 .. 1 as the float conversion of the image does.
std::vector<float> Phantom()
{
    // The fixed seed gives the same image at each call, which the stored results rest on. One
    // noise value is drawn per pixel, row by row and for cut pixels too, so another loop order or
    // a skipped draw changes the picture. The standard fixes the generator's sequence but not how
    // normal_distribution uses it, so the stored numbers also depend on the standard library.
    std::mt19937 gen(12);
    std::normal_distribution<double> noise(0.0, 40.0);
    std::vector<float> s(W * H);
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            double v = 600;  // soft tissue
            for (int t = 0; t < 3; ++t) {
                // The teeth are centred at x = 70, 160 and 250, too far apart to add to one
                // another noticeably. The fourth power in the crown gives a flat top with a steep
                // edge, and the pulp is a narrower dip around y = 122. There the value is about
                // 600 + 2600 - 900 = 2300 before noise.
                const double cx = 70 + 90 * t, dx = (x - cx) / 28.0, dy = (y - 130.0) / 80.0;
                const double crown = std::exp(-std::pow(dx * dx + dy * dy, 2.0));
                const double pulp = std::exp(-(dx * dx * 9 + (dy + 0.1) * (dy + 0.1) * 4) * 3);
                v += 2600 * crown - 900 * pulp;
            }
            // The lower bound is 1, not 0, so outside the cuts no sample is 0. The corner test
            // relies on this when it takes each zero for a cut pixel.
            v = std::clamp(std::round(v + noise(gen)), 1.0, 4095.0);
            const bool cut = x + y < Cut || (W - 1 - x) + y < Cut || x + (H - 1 - y) < Cut ||
                             (W - 1 - x) + (H - 1 - y) < Cut;
            s[y * W + x] = cut ? 0.0f : static_cast<float>(v / 4095.0);
        }
    return s;
}

Ko::Bitmap Gray(const std::vector<float>& s)
{
    Ko::Bitmap b;
    Ko_CreateBitmapFromMemory(W, H, Ko::Gray32Float, 96, 96, s.data(), static_cast<UINT>(s.size() * 4),
                              b.ReleaseAndGetAddressOf());
    return b;
}

std::vector<float> Samples(const Ko::Bitmap& b)
{
    const float* p = reinterpret_cast<const float*>(b.GetPixels());
    return {p, p + std::size_t{b.GetWidth()} * b.GetHeight()};
}

// Mean, deviation and a 4 x 4 grid of 16 x 16 block means.
std::vector<double> Fingerprint(const std::vector<float>& s)
{
    // Sums are kept in double, since the deviation comes from a difference of two close numbers
    // and would lose digits in float.
    double sum = 0, squares = 0;
    for (float v : s) {
        sum += v;
        squares += double{v} * v;
    }
    const double mean = sum / s.size();
    std::vector<double> f = {mean, std::sqrt(squares / s.size() - mean * mean)};
    for (uint32_t gy = 0; gy < 4; ++gy)
        for (uint32_t gx = 0; gx < 4; ++gx) {
            double block = 0;
            const uint32_t y0 = 30 + gy * 50, x0 = 40 + gx * 70;
            for (uint32_t y = y0; y < y0 + 16; ++y)
                for (uint32_t x = x0; x < x0 + 16; ++x)
                    block += s[y * W + x];
            f.push_back(block / 256);
        }
    return f;
}

// The computed values are printed as a whole list with six decimals, like the stored ones, so a
// failure shows the complete new fingerprint. The size check comes first because the loop indexes
// both lists; a failed ASSERT leaves this helper only, not the test that called it.
void ExpectFingerprint(const char* what, const std::vector<float>& s, const std::vector<double>& stored)
{
    const std::vector<double> f = Fingerprint(s);
    std::string printed;
    for (double v : f)
        printed += std::to_string(v) + ", ";
    ASSERT_EQ(f.size(), stored.size()) << what << ": " << printed;
    // Float rounding and summation order move these in the sixth digit;
    // a change of the picture moves them in the third.
    for (std::size_t i = 0; i < f.size(); ++i)
        EXPECT_NEAR(f[i], stored[i], 2e-4) << what << " value " << i << ": " << printed;
}

TEST(EnhancementPhantom, DefaultsMatchTheStoredResults)
{
    const Ko::EffectFactory factory = Ko::EffectFactory::Get();
    Ko::Bitmap pyramid = Gray(Phantom());
    ASSERT_EQ(factory.CreateEffect("LaplacianPyramid").Apply(pyramid.Get()), S_OK);
    ExpectFingerprint("LaplacianPyramid", Samples(pyramid),
                      {0.295652, 0.243152, 0.165568, 0.144251, 0.152089, 0.233401, 0.414520, 0.132084, 0.252864,
                       0.740061, 0.594008, 0.098415, 0.379418, 0.762395, 0.292714, 0.141118, 0.189780, 0.614366});
    // Built anew, because the first effect has overwritten its own image; the fixed seed makes the
    // two inputs equal.
    Ko::Bitmap general = Gray(Phantom());
    ASSERT_EQ(factory.CreateEffect("GeneralIoEnhancement").Apply(general.Get()), S_OK);
    ExpectFingerprint("GeneralIoEnhancement", Samples(general),
                      {0.147649, 0.286050, 0.003982, 0.001545, 0.001710, 0.024416, 0.225150, 0.001115, 0.019265,
                       0.752606, 0.475689, 0.000527, 0.038665, 0.716042, 0.072879, 0.001163, 0.002844, 0.325374});
}

Ko::Variant F32(float v)
{
    Ko::Variant x;
    Ko_InitVariantFromFloat32(&x, v);
    return x;
}

// Wraps a whole set as one value, which is how one property set is nested in another below.
Ko::Variant Props(const Ko::PropertySet& set)
{
    Ko::Variant v;
    Ko_InitVariantFromProps(&v, set.Get());
    return v;
}

TEST(EnhancementPhantom, CornerCutsSurviveAConfiguredPipeline)
{
    const Ko::EffectFactory factory = Ko::EffectFactory::Get();
    const Ko::EffectPipeline pipeline = factory.CreatePipeline("Chain");
    // The order matters: the mask comes first, and the pyramid ends up at position 3, where it is
    // fetched after Configure.
    for (const char* name : {"CornerCut", "Rescale", "Window", "LaplacianPyramid"})
        ASSERT_EQ(pipeline.Add(factory.CreateEffect(name).Get()), S_OK) << name;

    Ko::PropertySet rescale("Rescale"), window("Window"), pyramid("LaplacianPyramid"), control("AlgorithmParams");
    rescale.AddProperty("Slope", Ko::VariantTypeFloat32).SetValue(F32(0.9f));
    // An intercept of 0.05 lifts a sample of 0 to 0.05, so cut pixels do not stay black by
    // themselves on the way through the chain.
    rescale.AddProperty("Intercept", Ko::VariantTypeFloat32).SetValue(F32(0.05f));
    window.AddProperty("WindowCenter", Ko::VariantTypeFloat32).SetValue(F32(0.45f));
    window.AddProperty("WindowWidth", Ko::VariantTypeFloat32).SetValue(F32(0.8f));
    // The level count goes in as a float, yet the algorithm has to report the whole number 4
    // further down.
    pyramid.AddProperty("NumLevels", Ko::VariantTypeFloat32).SetValue(F32(4));
    control.AddProperty("ContrastBoost", Ko::VariantTypeFloat32).SetValue(F32(12));
    pyramid.AddProperty("AlgorithmParams", Ko::VariantTypeProps).SetValue(Props(control));
    Ko::PropertySet all("Chain");
    // The keys are the names of the effects they are meant for. CornerCut has no entry, and the
    // chain must still have four effects after Configure, or GetAt(3) would find nothing.
    all.AddProperty("Rescale", Ko::VariantTypeProps).SetValue(Props(rescale));
    all.AddProperty("Window", Ko::VariantTypeProps).SetValue(Props(window));
    all.AddProperty("LaplacianPyramid", Ko::VariantTypeProps).SetValue(Props(pyramid));
    ASSERT_EQ(pipeline.Configure(all.Get()), S_OK);

    const Ko::BitmapEffect inPipeline = pipeline.GetAt(3);
    Ko::Handle<Ko::BitmapEffects::IPyramidAlgorithm> levels;
    ASSERT_EQ(inPipeline->QueryInterface(Ko::BitmapEffects::IPyramidAlgorithm::IID,
                                         reinterpret_cast<void**>(levels.ReleaseAndGetAddressOf())),
              S_OK);
    // Reading the count from the effect inside the pipeline shows that the value travelled from
    // the outer set through the nested one.
    EXPECT_EQ(levels->GetLevelCount(), 4u);

    const std::vector<float> original = Phantom();
    Ko::Bitmap image = Gray(original);
    ASSERT_EQ(pipeline.Apply(image.Get()), S_OK);
    const std::vector<float> out = Samples(image);
    std::size_t cutPixels = 0, changedInside = 0;
    for (uint32_t i = 0; i < W * H; ++i) {
        if (original[i] == 0.0f) {
            ++cutPixels;
            EXPECT_EQ(out[i], 0.0f) << i;
        } else if (std::fabs(out[i] - original[i]) > 1e-3f) {
            ++changedInside;
        }
    }
    // The count must be 4 x 300 = 1200, so the exact comparison above has covered each cut pixel
    // and nothing else.
    EXPECT_EQ(cutPixels, 4u * Cut * (Cut + 1) / 2);
    // Without this, a pipeline that did nothing would pass, since untouched cut pixels are 0 as
    // well. More than half of the 76800 pixels must have moved by over 0.001.
    EXPECT_GT(changedInside, W * H / 2);
}

}  // namespace enhancement_phantom_test
