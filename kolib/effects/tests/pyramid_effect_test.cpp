// The "LaplacianPyramid" effect and its controls: derived level values,
// level count and algorithm changes, nested configuration, the formats it
// leaves alone and the neutral collapse through the effect.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Ko/BitmapEffect.h"
#include "koeffects/named_effects.h"
#include "koeffects/pyramid_effect.h"

namespace pyramid_effect_test {

namespace E = Vu::Effects;

// Drives the pyramid controls and the effect that owns them through their parameters, then checks
// derived level values, error codes and pixels. Small helpers wrap and unwrap the values, and a
// computed image stands in for real input, the same at every call. Some tests work on a control
// alone; the others go through the effect, where a parameter change or Configure must reach the
// right control before Apply uses it. Order matters throughout: a change of a control value
// derives its level values again, so settings for single levels have to come after it. FloatOf
// starts from -1, so a read that writes nothing doesn't pass for one of the expected values.
float FloatOf(const E::Param& p)
{
    float v = -1;
    Ko::Property(p.Get()).GetValue().TryGetFloat(v);
    return v;
}

Ko::Variant F32(float v)
{
    Ko::Variant x;
    Ko_InitVariantFromFloat32(&x, v);
    return x;
}

// AlgorithmType is set with an unsigned value, whereas NumLevels is set with a float although it
// is a count.
Ko::Variant U32(uint32_t v)
{
    Ko::Variant x;
    Ko_InitVariantFromUInt32(&x, v);
    return x;
}

// The samples stay between about 0.2 and 0.85: a slow wave of 0.3 around 0.5, plus a fine pattern
// of at most 0.05 * 10 / 11. Other formats are made by converting this float image, so they show
// the same content.
Ko::Bitmap Phantom(uint32_t w, uint32_t h, uint32_t format = Ko::Gray32Float)
{
    std::vector<float> samples(std::size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            samples[std::size_t{y} * w + x] =
                0.5f + 0.3f * std::sin(x * 0.11f) * std::cos(y * 0.07f) + 0.05f * ((x * 7 + y * 13) % 11) / 11.0f;
    Ko::Bitmap b;
    Ko_CreateBitmapFromMemory(w, h, Ko::Gray32Float, 96, 96, samples.data(), static_cast<UINT>(samples.size() * 4),
                              b.ReleaseAndGetAddressOf());
    if (format != Ko::Gray32Float) {
        Ko::Bitmap converted;
        Ko_ConvertBitmap(b.Get(), static_cast<Ko::PixelFormat>(format), converted.ReleaseAndGetAddressOf());
        return converted;
    }
    return b;
}

std::vector<uint8_t> Bytes(const Ko::Bitmap& b)
{
    const uint8_t* p = static_cast<const uint8_t*>(b.GetPixels());
    const uint32_t format = b.Get()->GetPixelFormat();
    // Bits 16 to 19 of the format code hold the channel count and the low byte the bits per
    // channel. A code with 1 and 16 there gives 1 * (16 / 8) = 2 bytes. The rows are read as
    // packed.
    const std::size_t bytesPerPixel = ((format >> 16) & 0xF) * ((format & 0xFF) / 8);
    return {p, p + bytesPerPixel * b.GetWidth() * b.GetHeight()};
}

TEST(PyramidControl, LevelValuesFromTheInitialParameters)
{
    E::LaplacianPyramid_LocalContrast_Control control(E::LaplacianPyramid_LocalContrast_Control::Fast);
    control.SetLevelCount(6);
    // Level 1 has the full boost of 20, and each step beyond it divides by 2^1.5: 20 / 2.8284 =
    // 7.0711, then 20 / 8 = 2.5, down to 20 / 64 = 0.3125. Level 0 is an exception with 2.5.
    const float boost[] = {2.5f, 20, 7.0711f, 2.5f, 0.8839f, 0.3125f};
    // Here it is the part above 1 that falls by the same factor: 1 + 5 at level 1, 1 + 5 / 2.8284
    // = 2.7678 at level 2, 1 + 5 / 8 = 1.625 at level 3. Values thus approach 1 and not 0.
    const float removal[] = {2.7678f, 6, 2.7678f, 1.625f, 1.221f, 1.0781f};
    // The distance to 1 halves from level 1 on: 1 - 0.6, 1 - 0.3, 1 - 0.15 and so on. Level 0
    // shares the value of level 1.
    const float smooth[] = {0.4f, 0.4f, 0.7f, 0.85f, 0.925f, 0.9625f};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(FloatOf(control.Level(i).ContrastBoost), boost[i], 1e-4) << i;
        EXPECT_NEAR(FloatOf(control.Level(i).NoiseRemoval), removal[i], 1e-4) << i;
        EXPECT_NEAR(FloatOf(control.Level(i).Smoothness), smooth[i], 1e-4) << i;
        EXPECT_NEAR(FloatOf(control.Level(i).EdgeEnhance), 0.3f, 1e-6) << i;
    }
}

TEST(PyramidControl, LevelCountKeepsLoadedLevelsAndLoadMatchesByPosition)
{
    E::LaplacianPyramid_LocalContrast_Control control(E::LaplacianPyramid_LocalContrast_Control::Variance);
    control.SetLevelCount(6);
    // A nested set: "Levels" with differently named items, one more than the control has.
    Ko::PropertySet load("Load");
    Ko::PropertySet items("Levels");
    // The boosts run from 40 to 46, so a value tells which item it came from. The seventh has no
    // level to go to and must be passed over without harm.
    for (int i = 0; i < 7; ++i) {
        Ko::PropertySet level("L");
        level.AddProperty("ContrastBoost", Ko::VariantTypeFloat32).SetValue(F32(40.0f + i));
        Ko::Variant v;
        Ko_InitVariantFromProps(&v, level.Get());
        items.AddProperty(("x" + std::to_string(i)).c_str(), Ko::VariantTypeProps).SetValue(v);
    }
    Ko::Variant v;
    Ko_InitVariantFromProps(&v, items.Get());
    load.AddProperty("Levels", Ko::VariantTypeProps).SetValue(v);
    control.Load(load.Get());
    EXPECT_FLOAT_EQ(FloatOf(control.Level(5).ContrastBoost), 45.0f);
    // Shrinking drops levels 4 and 5 with their loaded values. After growing back, level 3 still
    // has its loaded 43, while level 5 starts from the control's values.
    control.SetLevelCount(4);
    control.SetLevelCount(6);
    EXPECT_FLOAT_EQ(FloatOf(control.Level(3).ContrastBoost), 43.0f);
    EXPECT_NEAR(FloatOf(control.Level(5).ContrastBoost), 0.3125f, 1e-4);  // derived again
    // Any change of a control value overwrites the loaded values of its kind.
    Ko::Property(control.EdgeEnhanceBias.Get()).SetValue(F32(2.0f));
    EXPECT_NEAR(FloatOf(control.Level(3).ContrastBoost), 43.0f, 1e-6);
    // 1.5 leads to the same 2.5 that level 3 has in the test of the initial parameters. Loaded
    // boosts survive a change of the edge bias but not one of their own bias.
    Ko::Property(control.ContrastBoostBias.Get()).SetValue(F32(1.5f));
    EXPECT_NEAR(FloatOf(control.Level(3).ContrastBoost), 2.5f, 1e-4);
    // The "Levels" set names its items "Level-n" and holds the level sets.
    const Ko::PropertySet levels = Ko::PropertySet(control.Parameters()).GetValue("Levels").GetPropertySet();
    ASSERT_FALSE(!levels);
    ASSERT_EQ(levels.GetCount(), 6u);
    EXPECT_EQ(levels.GetAt(5).GetName(), "Level-5");
    // The pointers must be equal: the item holds the level's own set, so a change made through it
    // reaches the level.
    EXPECT_EQ(levels.GetAt(5).GetValue().GetPropertySet().Get(),
              static_cast<Ko::IPropertySet*>(control.Level(5).Parameters()));
}

TEST(PyramidEffect, LevelsAlgorithmTypeAndNestedConfigure)
{
    Ko::Handle<E::LaplacianPyramidAlgorithm> effect = E::Create<E::LaplacianPyramidAlgorithm>();
    ASSERT_FALSE(!effect);
    EXPECT_EQ(effect->GetLevelCount(), 6u);
    const Ko::PropertySet params(effect->Parameters());
    // AlgorithmParams exposes the selected control's own set, which is control 0 at the start.
    EXPECT_EQ(params.GetValue("AlgorithmParams").GetPropertySet().Get(),
              static_cast<Ko::IPropertySet*>(effect->Control(0).Parameters()));

    Ko::PropertySet three("p");
    three.AddProperty("NumLevels", Ko::VariantTypeFloat32).SetValue(F32(3));
    ASSERT_EQ(effect->Configure(three.Get()), S_OK);
    EXPECT_EQ(effect->GetLevelCount(), 3u);
    // The count goes to all three controls, not just the selected one, so a later switch finds the
    // same number of levels.
    for (uint32_t c = 0; c < 3; ++c)
        EXPECT_EQ(effect->Control(c).LevelCount(), 3u);

    Ko::Bitmap image = Phantom(96, 80);
    ASSERT_EQ(effect->Apply(image.Get()), S_OK);
    // The planes stay with the control after Apply and are dropped once another control is
    // selected.
    EXPECT_TRUE(effect->Control(0).HasPlanes());
    Ko::Property(effect->AlgorithmType.Get()).SetValue(U32(2));
    EXPECT_EQ(effect->SelectedIndex(), 2u);
    EXPECT_FALSE(effect->Control(0).HasPlanes());
    // Valid indices are 0 to 2. The setter has no result to return, so the refusal is seen in the
    // thread of calls only through the unchanged index and the code in Ko::Error.
    Ko::Property(effect->AlgorithmType.Get()).SetValue(U32(3));
    EXPECT_EQ(effect->SelectedIndex(), 2u);
    EXPECT_EQ(Ko::Error()->GetCode(), E_BOUNDS);
    ASSERT_EQ(effect->Apply(image.Get()), S_OK);  // still the selected control

    // A level count no image can use is refused, the levels kept.
    Ko::Property(effect->NumLevels.Get()).SetValue(F32(1e9f));
    EXPECT_EQ(effect->GetLevelCount(), 3u);
    EXPECT_LT(effect->Apply(image.Get()), 0);
    // The refused value makes Apply fail even though the old levels are kept, so a usable count is
    // put back before going on.
    Ko::Property(effect->NumLevels.Get()).SetValue(F32(3));

    Ko::PropertySet nested("Params");
    nested.AddProperty("ContrastBoost", Ko::VariantTypeFloat32).SetValue(F32(10));
    Ko::Variant v;
    Ko_InitVariantFromProps(&v, nested.Get());
    Ko::PropertySet outer("outer");
    outer.AddProperty("AlgorithmParams", Ko::VariantTypeProps).SetValue(v);
    // The nested set goes to the control selected at that moment, which is 2. Its level 1 takes
    // the full new boost of 10, while control 0 keeps 20 and the effect's own Sigma isn't touched.
    ASSERT_EQ(effect->Configure(outer.Get()), S_OK);
    EXPECT_FLOAT_EQ(FloatOf(effect->Control(2).ContrastBoost), 10.0f);
    EXPECT_FLOAT_EQ(FloatOf(effect->Control(2).Level(1).ContrastBoost), 10.0f);
    EXPECT_FLOAT_EQ(FloatOf(effect->Control(0).ContrastBoost), 20.0f);
    EXPECT_NEAR(FloatOf(effect->Sigma), 0.411f, 1e-6);

    Ko::ICloneable* cloneable = nullptr;
    // QueryInterface adds a reference, which the Release below gives back. The effect offers
    // ICloneable, yet asking Clone for an IBitmapEffect must be refused.
    ASSERT_EQ(effect->QueryInterface(Ko::ICloneable::IID, reinterpret_cast<void**>(&cloneable)), S_OK);
    void* copy = nullptr;
    EXPECT_EQ(cloneable->Clone(Ko::IBitmapEffect::IID, &copy), E_NOINTERFACE);
    cloneable->Release();
}

TEST(PyramidEffect, OtherFormatsUnchangedAndNeutralLevelsReproduce)
{
    Ko::Handle<E::LaplacianPyramidAlgorithm> effect = E::Create<E::LaplacianPyramidAlgorithm>();
    // An integer format isn't an error: Apply reports S_OK and leaves every byte as it was.
    for (uint32_t format : {uint32_t{Ko::Gray8}, uint32_t{Ko::Gray16}}) {
        Ko::Bitmap image = Phantom(70, 70, format);
        ASSERT_FALSE(!image);
        const std::vector<uint8_t> before = Bytes(image);
        EXPECT_EQ(effect->Apply(image.Get()), S_OK);
        EXPECT_EQ(Bytes(image), before);
    }
    Ko::Bitmap boosted = Phantom(128, 128);
    const std::vector<uint8_t> original = Bytes(boosted);
    ASSERT_EQ(effect->Apply(boosted.Get()), S_OK);
    // With its initial parameters the effect must change the picture. Without this check, an
    // effect that did nothing would pass the neutral comparison below.
    EXPECT_NE(Bytes(boosted), original);

    for (uint32_t c = 0; c < 3; ++c) {
        Ko::Property(effect->AlgorithmType.Get()).SetValue(U32(c));
        E::LaplacianPyramid_LocalContrast_Control& control = effect->Control(c);
        // A boost of 0 with a smoothness of 1 makes a level neutral. These are set on the levels
        // themselves, after the control is selected, and no control value is changed before Apply,
        // as that would derive them again.
        for (uint32_t i = 0; i < control.LevelCount(); ++i) {
            Ko::Property(control.Level(i).ContrastBoost.Get()).SetValue(F32(0));
            Ko::Property(control.Level(i).Smoothness.Get()).SetValue(F32(1));
        }
        Ko::Bitmap image = Phantom(128, 128);
        ASSERT_EQ(effect->Apply(image.Get()), S_OK);
        const float* a = reinterpret_cast<const float*>(image.GetPixels());
        const std::vector<uint8_t> bytes = original;
        const float* b = reinterpret_cast<const float*>(bytes.data());
        // Taking the image apart and adding it up again rounds in float, so the samples are
        // compared within 2e-5 and not bit for bit.
        for (uint32_t k = 0; k < 128 * 128; ++k)
            ASSERT_NEAR(a[k], b[k], 2e-5f) << "control " << c << " sample " << k;
    }
}

TEST(PyramidEffect, LevelImages)
{
    E::LaplacianPyramid_LocalContrast_Control control(E::LaplacianPyramid_LocalContrast_Control::StdDev);
    control.SetLevelCount(3);
    Ko::Bitmap image = Phantom(256, 256);
    // The control works on a plane of floats in place, so it gets a copy of the samples and the
    // bitmap stays as it was.
    std::vector<float> samples(reinterpret_cast<const float*>(image.GetPixels()),
                               reinterpret_cast<const float*>(image.GetPixels()) + 256 * 256);
    control.Apply({samples.data(), 256, 256, 256}, 0.411f, 3);
    Ko::Variant out;
    EXPECT_EQ(control.LevelImage(2, "Contrast", &out), S_OK);
    EXPECT_EQ(out.type, Ko::VariantTypeUnknown);
    // Three levels have the indices 0 to 2, so 2 is the last that works and 3 is out of bounds.
    EXPECT_EQ(control.LevelImage(3, "Contrast", &out), E_BOUNDS);
    // The result 1 is not negative, so a test for failure alone would take it for success; callers
    // have to compare with S_OK.
    EXPECT_EQ(control.LevelImage(0, "detail", &out), 1);
}

}  // namespace pyramid_effect_test
