// Effect objects, pipelines and masks: the parameter sets and their
// metadata, Configure's synchronisation, Apply on library and foreign
// bitmaps, Clone, the pipeline's range steps, chain order and mask.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Ko/BitmapEffect.h"
#include "koeffects/bitmap_mask.h"
#include "koeffects/named_effects.h"
#include "koeffects/pipeline.h"

namespace effect_objects_test {

namespace E = Vu::Effects;

// The byte count passed along is the vector's size times 4, not a figure taken from w and h, so
// samples has to hold exactly w * h values.
Ko::Bitmap GrayBitmap(uint32_t w, uint32_t h, const std::vector<float>& samples)
{
    Ko::Bitmap b;
    Ko_CreateBitmapFromMemory(w, h, Ko::Gray32Float, 96, 96, samples.data(),
                              static_cast<UINT>(samples.size() * 4), b.ReleaseAndGetAddressOf());
    return b;
}

// The result is a copy of the pixels at the time of the call. A later Apply on the same bitmap
// does not change it, so results from before and after can be compared. It reads 4 bytes per
// pixel, which fits the one-channel float format only.
std::vector<float> Samples(const Ko::Bitmap& b)
{
    std::vector<float> out(b.GetWidth() * b.GetHeight());
    std::memcpy(out.data(), b.GetPixels(), out.size() * 4);
    return out;
}

// The cast picks the effect interface among the bases of the concrete class. Callers pass handles
// that are temporaries and are gone by the next statement, so the returned wrapper has to hold its
// own reference to the object.
template <class X>
Ko::BitmapEffect AsEffect(const Ko::Handle<X>& typed)
{
    return Ko::BitmapEffect(static_cast<Ko::IBitmapEffect*>(typed.Get()));
}

// The text is copied out before the string is freed, and its length comes from the string's own
// field, so no terminator is relied on. A null name reads as an empty text.
std::string Name(Ko::IPropertySet* set)
{
    KoString* name = nullptr;
    set->GetName(&name);
    std::string text = name ? std::string(name->data, name->length) : "";
    Ko_FreeString(name);
    return text;
}

TEST(EffectObjects, ParameterSetsCarryNamesDefaultsAndMetadata)
{
    const Ko::BitmapEffect bc = AsEffect(E::Create<E::BC>());
    const Ko::PropertySet parameters = bc.GetParameters();
    ASSERT_FALSE(!parameters);
    EXPECT_EQ(Name(parameters.Get()), "BC");
    // Starts at a value other than the expected default, so a getter that reports success without
    // writing is caught by the next check.
    float brightness = 0;
    EXPECT_TRUE(parameters.GetValue("Brightness").TryGetFloat(brightness));
    EXPECT_FLOAT_EQ(brightness, 0.5f);
    EXPECT_EQ(parameters.GetCount(), 2u);
    const Ko::BitmapEffect blur = AsEffect(E::Create<E::Blur>());
    uint32_t size = 0;
    EXPECT_TRUE(blur.GetParameters().GetValue("Size").TryGetUInt32(size));
    EXPECT_EQ(size, 1u);
    // QueryInterface hands back a counted reference through a bare pointer, so the successful
    // query needs the Release by hand. The refused query for ITransform gives nothing to release.
    void* family = nullptr;
    ASSERT_EQ(blur->QueryInterface(Ko::BitmapEffects::INoiseRemoval::IID, &family), S_OK);
    static_cast<IUnknown*>(family)->Release();
    EXPECT_EQ(bc->QueryInterface(Ko::BitmapEffects::ITransform::IID, &family), E_NOINTERFACE);
    EXPECT_EQ(AsEffect(E::Create<E::Resize>()).GetParameters().GetCount(), 2u);
}

// The same bitmap goes through both calls: the first must leave it as it was, or the numbers
// expected of the second would not hold.
TEST(EffectObjects, ApplyUsesTheCurrentValuesAndRefusesForeignBitmaps)
{
    const Ko::BitmapEffect bc = AsEffect(E::Create<E::BC>());
    const Ko::Bitmap b = GrayBitmap(2, 1, {0.25f, 0.75f});
    ASSERT_EQ(bc.Apply(b.Get()), S_OK);
    EXPECT_EQ(Samples(b), (std::vector<float>{0.25f, 0.75f}));
    Ko::PropertySet parameters = bc.GetParameters();
    // The value is written into the set the effect returned, with no Configure in between, so the
    // next Apply has to read the live set. Brightness 0 shifts by -0.5: 0.75 becomes 0.25, and
    // 0.25 would become -0.25 and is clipped to 0.
    parameters.GetProperty("Brightness").SetValue(Vu::NumberVariant(Ko::VariantTypeFloat32, 0.0f));
    ASSERT_EQ(bc.Apply(b.Get()), S_OK);
    EXPECT_EQ(Samples(b), (std::vector<float>{0.0f, 0.25f}));
    EXPECT_EQ(bc.Apply(nullptr), E_INVALIDARG);
    Ko::Bitmap bytes;
    Ko_CreateBitmapFromMemory(2, 1, Ko::Gray8, 96, 96, nullptr, 0, bytes.ReleaseAndGetAddressOf());
    // A known byte in both pixels makes a write by the refused call visible.
    std::memset(bytes.GetPixels(), 7, 2);
    EXPECT_LT(bc.Apply(bytes.Get()), 0);  // an 8-bit bitmap is not for float kernels
    EXPECT_EQ(bytes.GetPixels()[0], 7);
}

TEST(EffectObjects, ConfigureSynchronisesAndCloneCopiesValues)
{
    const Ko::BitmapEffect bc = AsEffect(E::Create<E::BC>());
    // Holds Brightness alone. After Configure the effect's set has one entry and Contrast is gone,
    // so Configure matches the membership of the given set and does not merely copy values over.
    Ko::PropertySet only;
    only.AddProperty("Brightness", Ko::VariantTypeFloat32).SetValue(Vu::NumberVariant(Ko::VariantTypeFloat32, 0.2f));
    ASSERT_EQ(bc.Configure(only.Get()), S_OK);
    const Ko::PropertySet after = bc.GetParameters();
    EXPECT_EQ(after.GetCount(), 1u);
    EXPECT_TRUE(!after.GetProperty("Contrast"));
    EXPECT_EQ(bc.Configure(nullptr), E_INVALIDARG);
    Ko::Handle<Ko::ICloneable> cloneable;
    ASSERT_EQ(bc->QueryInterface(Ko::ICloneable::IID, reinterpret_cast<void**>(cloneable.ReleaseAndGetAddressOf())),
              S_OK);
    Ko::BitmapEffect copy;
    ASSERT_EQ(cloneable->Clone(Ko::IBitmapEffect::IID, reinterpret_cast<void**>(copy.ReleaseAndGetAddressOf())), S_OK);
    float brightness = 0;
    EXPECT_TRUE(copy.GetParameters().GetValue("Brightness").TryGetFloat(brightness));
    EXPECT_FLOAT_EQ(brightness, 0.2f);
    // Changes the copy only. The original must still read 0.2 below, which shows that the two
    // effects do not share one property set.
    copy.GetParameters().GetProperty("Brightness").SetValue(Vu::NumberVariant(Ko::VariantTypeFloat32, 0.9f));
    EXPECT_TRUE(bc.GetParameters().GetValue("Brightness").TryGetFloat(brightness));
    EXPECT_FLOAT_EQ(brightness, 0.2f);
    // A cloned Invert keeps the maximum it was made with.
    const Ko::BitmapEffect invert = AsEffect(E::CreateInvert(4095.0f));
    Ko::Handle<Ko::ICloneable> invertCloneable;
    invert->QueryInterface(Ko::ICloneable::IID, reinterpret_cast<void**>(invertCloneable.ReleaseAndGetAddressOf()));
    Ko::BitmapEffect invertCopy;
    invertCloneable->Clone(Ko::IBitmapEffect::IID, reinterpret_cast<void**>(invertCopy.ReleaseAndGetAddressOf()));
    // With the maximum of 4095 kept, 95 becomes 4095 - 95 = 4000. A copy that fell back to a
    // maximum of 1 would give -94. These whole numbers are exact in float, so the check needs no
    // tolerance.
    const Ko::Bitmap b = GrayBitmap(1, 1, {95.0f});
    invertCopy.Apply(b.Get());
    EXPECT_EQ(Samples(b)[0], 4000.0f);
}

TEST(EffectObjects, TransformsGiveTheBitmapANewBuffer)
{
    Ko::Bitmap b;
    Ko_CreateBitmapFromMemory(3, 2, Ko::Gray8, 300, 150, nullptr, 0, b.ReleaseAndGetAddressOf());
    const uint8_t rows[] = {1, 2, 3, 4, 5, 6};
    std::memcpy(b.GetPixels(), rows, 6);
    // The typed handle is kept because the angle is reached through a member of the concrete
    // class; AsEffect then wraps this same object for Apply.
    Ko::Handle<E::Rotate> rotate = E::Create<E::Rotate>();
    Ko::Property(rotate->angle.Get()).SetValue(Vu::NumberVariant(Ko::VariantTypeInt32, 90));
    ASSERT_EQ(AsEffect(rotate).Apply(b.Get()), S_OK);
    EXPECT_EQ(b.GetWidth(), 2u);
    EXPECT_EQ(b.GetDpiX(), 150.0);
    // The clockwise turn makes the left column, read from the bottom up, the new top row: 1 2 3 /
    // 4 5 6 becomes 4 1 / 5 2 / 6 3. Width and height change places, and so do the two
    // resolutions, hence 150 in x.
    EXPECT_EQ(std::vector<uint8_t>(b.GetPixels(), b.GetPixels() + 6), (std::vector<uint8_t>{4, 1, 5, 2, 6, 3}));
    const Ko::BitmapEffect resize = AsEffect(E::Create<E::Resize>());
    EXPECT_EQ(resize.Apply(b.Get()), E_INVALIDARG);  // no size set
    // Still the width from the turn: the refused resize has not replaced the buffer.
    EXPECT_EQ(b.GetWidth(), 2u);
}

TEST(Pipelines, RangeStepsChainOrderAndDisplayChain)
{
    KoString* name = nullptr;
    Ko_CreateString("Display", 7, &name);
    Ko::EffectPipeline pipeline;
    *pipeline.ReleaseAndGetAddressOf() = Vu::Pipeline::Create(name);
    Ko_FreeString(name);
    ASSERT_FALSE(!pipeline);
    // With no effects and no range set, Apply has to hand the samples back bit for bit.
    const Ko::Bitmap b = GrayBitmap(2, 1, {0.25f, 0.5f});
    ASSERT_EQ(pipeline.Apply(b.Get()), S_OK);
    EXPECT_EQ(Samples(b), (std::vector<float>{0.25f, 0.5f}));
    // The range is not reachable through the wrapper's calls used here, so the test goes to the
    // concrete pipeline. P-Min and P-Max are metadata of its set, not properties, which is why the
    // set's count below equals the number of effects.
    auto* set = static_cast<Vu::Pipeline*>(pipeline.Get())->Parameters();
    set->Metadata().Set("P-Min", Vu::NumberVariant(Ko::VariantTypeFloat32, 0));
    set->Metadata().Set("P-Max", Vu::NumberVariant(Ko::VariantTypeFloat32, 4095));
    ASSERT_EQ(pipeline.Apply(b.Get()), S_OK);
    // The chain is still empty, but the samples are now scaled up to 0..4095 and back, 0.25 to
    // 1023.75 and back to 0.25, so rounding is allowed for.
    EXPECT_NEAR(Samples(b)[0], 0.25f, 1e-6f);
    // The display chain: stored values 0..4095 arrive as 0..1; Rescale to
    // modality values and a window of the same range out.
    const Ko::BitmapEffect rescale = AsEffect(E::CreateRescale(2.0f, -1000.0f));
    // Centre 500 and width 1001 put the middle of the ramp at 499.5 and its length at 1000, so
    // modality values from -0.5 to 999.5 spread over 0..4095.
    const Ko::BitmapEffect window = AsEffect(E::CreateWindow(500.0f, 1001.0f, 0.0f, 4095.0f));
    ASSERT_EQ(pipeline.Add(rescale.Get()), S_OK);
    ASSERT_EQ(pipeline.Add(window.Get()), S_OK);
    ASSERT_EQ(pipeline.Add(rescale.Get()), S_OK);  // twice: applied twice, two entries
    EXPECT_EQ(pipeline.GetCount(), 3u);
    EXPECT_EQ(set->GetCount(), 3u);
    // Positions count from 0, so 3 is one past the last of three entries and gives an empty
    // wrapper.
    Ko::BitmapEffect missing = pipeline.GetAt(3);
    EXPECT_TRUE(!missing);
    const Ko::Bitmap stored = GrayBitmap(3, 1, {600.0f / 4095.0f, 750.0f / 4095.0f, 900.0f / 4095.0f});
    ASSERT_EQ(pipeline.Apply(stored.Get()), S_OK);
    // 600 -> 200 (window bottom edge region) -> ... then rescaled again by the
    // second Rescale: 2 x windowed - 1000, back over 4095.
    const auto out = Samples(stored);
    // Works the chain out independently. For 600: modality 200, windowed 2047.5 - 0.2995 x 4095 =
    // 821.05, rescaled again 642.1, and over 4095 about 0.1568.
    auto expected = [](float storedValue) {
        const float modality = 2.0f * storedValue - 1000.0f;
        float y = 4095.0f * 0.5f + (modality - 499.5f) / 1000.0f * 4095.0f;
        y = y > 4095.0f ? 4095.0f : (y < 0.0f ? 0.0f : y);
        return (2.0f * y - 1000.0f) / 4095.0f;
    };
    EXPECT_NEAR(out[0], expected(600.0f), 1e-4f);
    EXPECT_NEAR(out[1], expected(750.0f), 1e-4f);
    // The expected value here is about 1.357, so the step back from the range must not clip the
    // result to 1.
    EXPECT_NEAR(out[2], expected(900.0f), 1e-4f);
    // A failing effect stops the chain with its code.
    Ko::Bitmap bytes;
    Ko_CreateBitmapFromMemory(1, 1, Ko::Gray8, 96, 96, nullptr, 0, bytes.ReleaseAndGetAddressOf());
    // Failure codes are negative, so this accepts any of them and does not tie the test to one.
    EXPECT_LT(pipeline.Apply(bytes.Get()), 0);
    // The clone has the same chain and range.
    Ko::Handle<Ko::ICloneable> cloneable;
    pipeline->QueryInterface(Ko::ICloneable::IID, reinterpret_cast<void**>(cloneable.ReleaseAndGetAddressOf()));
    Ko::EffectPipeline copy;
    ASSERT_EQ(cloneable->Clone(Ko::IEffectPipeline::IID, reinterpret_cast<void**>(copy.ReleaseAndGetAddressOf())),
              S_OK);
    EXPECT_EQ(copy.GetCount(), 3u);
    // A fresh bitmap with the same input is needed because Apply worked in place on the first one.
    // The clone runs the same arithmetic, so the results are compared exactly.
    const Ko::Bitmap again = GrayBitmap(3, 1, {600.0f / 4095.0f, 750.0f / 4095.0f, 900.0f / 4095.0f});
    ASSERT_EQ(copy.Apply(again.Get()), S_OK);
    EXPECT_EQ(Samples(again), out);
}

// A mask kind for the test: forces the first pixel to 1.0 and leaves the rest.
class FirstPixelMask final : public Vu::BitmapMask {
public:
    FirstPixelMask() : BitmapMask("FirstPixel", "First Pixel") {}
    // Takes only the size from the image. The plane is laid out again for it, rows before columns,
    // and then written in full: 32767 stands for a sample of 1.0 and -1 for a pixel that keeps its
    // value.
    void BuildPlane(ko::pixel_buffer& pixels) override
    {
        ResetPlane(pixels.height, pixels.width);
        for (uint32_t i = 0; i < pixels.width * pixels.height; ++i)
            PlaneData()[i] = i == 0 ? 32767 : -1;
    }
    // The copy is a new mask of the same kind on which BuildPlane has not run, so it carries over
    // nothing of this mask's plane.
    Ko::Handle<Ko::IBitmapMask> CreateCopy() override
    {
        Ko::Handle<Ko::IBitmapMask> copy;
        *copy.ReleaseAndGetAddressOf() = new FirstPixelMask();
        return copy;
    }
};

TEST(Pipelines, TheFirstMaskActsBeforeAndAfterTheChain)
{
    Ko::BitmapMask mask;
    *mask.ReleaseAndGetAddressOf() = new FirstPixelMask();
    const Ko::Bitmap b = GrayBitmap(2, 2, {0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(mask.Apply(b.Get()), E_INVALIDARG);  // not prepared
    KoString* name = nullptr;
    Ko_CreateString("Masked", 6, &name);
    Ko::EffectPipeline pipeline;
    *pipeline.ReleaseAndGetAddressOf() = Vu::Pipeline::Create(name);
    Ko_FreeString(name);
    // The mask goes in ahead of Invert and is the only mask, so it is the one the pipeline has to
    // find and use.
    ASSERT_EQ(pipeline.Add(mask.Get()), S_OK);
    ASSERT_EQ(pipeline.Add(AsEffect(E::Create<E::Invert>()).Get()), S_OK);
    void* found = nullptr;
    ASSERT_EQ(pipeline->QueryInterface(Ko::IBitmapMask::IID, &found), S_OK);
    // The pipeline answers the mask query with the very object that was added, not with a wrapper
    // or a copy.
    EXPECT_EQ(found, static_cast<void*>(mask.Get()));
    static_cast<IUnknown*>(found)->Release();
    ASSERT_EQ(pipeline.Apply(b.Get()), S_OK);
    const auto out = Samples(b);
    // Invert alone would leave 1 - 0.1 = 0.9 here, so 1.0 shows the mask acting after the chain.
    // The other pixels are plainly inverted: 0.2 to 0.8 and 0.4 to 0.6.
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 0.8f);
    EXPECT_FLOAT_EQ(out[3], 0.6f);
    const Ko::Bitmap other = GrayBitmap(1, 2, {0.5f, 0.5f});
    EXPECT_EQ(mask.Apply(other.Get()), E_INVALIDARG);  // prepared for 2 x 2
}

}  // namespace effect_objects_test

#include "koeffects/corner_cut.h"

namespace effect_objects_test {

TEST(CornerCuts, DetectsFillsAndRestoresCutCorners)
{
    constexpr uint32_t N = 6;
    std::vector<float> pixels(N * N, 0.5f);
    // A black top-left cut of three diagonals, a fourth diagonal of 0.2 .. 0.8.
    for (uint32_t r = 0; r < N; ++r)
        for (uint32_t c = 0; c < N; ++c) {
            if (r + c < 3)
                pixels[r * N + c] = 0.0f;
            else if (r + c == 3)
                pixels[r * N + c] = 0.2f * static_cast<float>(r + 1);
        }
    pixels[N - 1] = 0.25f;  // top-right corner pixel: no cut there
    // The cut holds 1 + 2 + 3 = 6 zero pixels. The diagonal next to it runs 0.2, 0.4, 0.6, 0.8
    // from the top row down and is the source for the filling.
    const Ko::Bitmap b = GrayBitmap(N, N, pixels);
    Ko::BitmapMask mask;
    *mask.ReleaseAndGetAddressOf() = new Vu::Effects::CornerCut();
    EXPECT_EQ(Name(mask.GetParameters().Get()), "CornerCut");
    ASSERT_EQ(mask.Prepare(b.Get()), S_OK);
    // Prepare has changed the bitmap itself, so this is taken before Apply puts the zeros back.
    const auto filled = Samples(b);
    // Diagonal 3 (k = 0..2) averages diagonal 4 pairwise: (0.2+0.4)/2, (0.4+0.6)/2, (0.6+0.8)/2.
    EXPECT_FLOAT_EQ(filled[0 * N + 2], 0.3f);
    EXPECT_FLOAT_EQ(filled[1 * N + 1], 0.5f);
    EXPECT_FLOAT_EQ(filled[2 * N + 0], 0.7f);
    // Halving pairs from diagonal to diagonal weighs the four source pixels 1, 3, 3, 1: (0.2 + 3 x
    // 0.4 + 3 x 0.6 + 0.8) / 8 = 0.5.
    EXPECT_FLOAT_EQ(filled[0], 0.5f);  // binomial mean of diagonal 4
    EXPECT_FLOAT_EQ(filled[N - 1], 0.25f);
    ASSERT_EQ(mask.Apply(b.Get()), S_OK);
    const auto restored = Samples(b);
    for (uint32_t r = 0; r < N; ++r)
        for (uint32_t c = 0; c + r < 3; ++c)
            EXPECT_EQ(restored[r * N + c], 0.0f);
    // The first pixel beyond the cut keeps its own value, so the restored area ends exactly where
    // the zeros ended.
    EXPECT_FLOAT_EQ(restored[0 * N + 3], 0.2f);
    // Sizes given as 0 everywhere: nothing recorded or filled.
    Ko::PropertySet none;
    for (const char* corner : {"TopLeft", "TopRight", "BottomLeft", "BottomRight"})
        none.AddProperty(corner, Ko::VariantTypeInt32).SetValue(Vu::NumberVariant(Ko::VariantTypeInt32, 0));
    ASSERT_EQ(mask.Configure(none.Get()), S_OK);
    // The first bitmap has been through Prepare and Apply, so a new one with the cut still in it
    // shows that Prepare fills nothing.
    const Ko::Bitmap untouched = GrayBitmap(N, N, pixels);
    ASSERT_EQ(mask.Prepare(untouched.Get()), S_OK);
    EXPECT_EQ(Samples(untouched), pixels);
    // A whole image of zeros keeps a diagonal to fill from.
    const Ko::Bitmap black = GrayBitmap(3, 3, std::vector<float>(9, 0.0f));
    // A second mask is needed, because the first now has all four sizes set to 0 and would no
    // longer look for cuts.
    Ko::BitmapMask detect;
    *detect.ReleaseAndGetAddressOf() = new Vu::Effects::CornerCut();
    EXPECT_EQ(detect.Prepare(black.Get()), S_OK);
    Ko::Bitmap bytes;
    Ko_CreateBitmapFromMemory(3, 3, Ko::Gray8, 96, 96, nullptr, 0, bytes.ReleaseAndGetAddressOf());
    EXPECT_LT(detect.Prepare(bytes.Get()), 0);
}

}  // namespace effect_objects_test
