// Every filter kind runs its image-library operation with the converted
// parameters: the filter's result equals the operation called directly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "capture/enhancement_filters.h"
#include "capture/image_filters.h"
#include "enhancement_test_support.h"
#include "imaging/convolution.h"
#include "imaging/crop.h"
#include "imaging/filters16.h"
#include "imaging/flips.h"
#include "imaging/geometry16.h"
#include "imaging/histogram_tone.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"
#include "imaging/point_tone.h"
#include "imaging/resize.h"
#include "imaging/rotate_custom.h"
#include "imaging/tone16.h"
#include "testsupport/isolated_folders.h"
#include "utility/buffered_file.h"

namespace {

using Direct = std::function<COIPImage*(const COIPImage*)>;
using Direct16 = std::function<COIPImage16Bit*(const COIPImage16Bit*)>;

// Runs each filter kind and the image-library operation it stands for on equal pictures and
// compares the pixels, at 8, 24 and 16 bits. One table row supplies both sides: the settings given
// to the filter object and direct calls with those settings already converted. The filters take
// the image pointer by reference and may replace it, so a test passes a raw pointer to a clone and
// takes ownership once the call is over. The remaining tests check that the conversions have a
// visible effect, that a refused operation keeps the image, and that descriptions and saved chains
// carry the parameters.
COIPImage* WithKernel(const COIPImage* image, std::function<void(COIPKernel&)> build,
                      COIPImage* (*operation)(const COIPImage*, const COIPKernel*, OSPPositionCallback))
{
    COIPKernel kernel;
    build(kernel);
    // The kernel is a local object, so it serves this one call and is gone afterwards; the
    // returned image belongs to the caller and may be null when the operation refuses the picture.
    return operation(image, &kernel, nullptr);
}

// The parameter values stand twice in a row, once in setUp for the filter and once inside the
// direct calls, so a change to one needs the same change in the other. A null setUp means the
// filter's defaults must already match the direct calls, as for type 15 with 0, 128 and 255.
struct CatalogueCase {
    int32_t typeId;
    std::function<void(CFilterBaseObject&)> setUp;  // non-default parameters
    // May return null for a 24-bit picture the operation does not take; the test then expects the
    // filter to leave its image alone.
    Direct direct;
    // Must return an image for each row, because the 16-bit test accepts no refusal.
    Direct16 direct16;
};

// Wraps a setter for one concrete filter class so that rows for different classes fit the same
// setUp type.
template <class Filter>
std::function<void(CFilterBaseObject&)> Set(std::function<void(Filter&)> set)
{
    // The cast is to a reference, so a row that pairs a type id with the wrong class throws
    // std::bad_cast instead of writing into an unrelated object.
    return [set](CFilterBaseObject& filter) { set(dynamic_cast<Filter&>(filter)); };
}

const std::vector<CatalogueCase>& Cases()
{
    // Built on the first call and kept, so the returned reference stays valid for the tests that
    // walk it. The direct calls show what the filters must convert: for type 24 a level of 150
    // becomes the factor 1.5, and a mask size of 5 becomes width and height 5. Types 18 and 19 use
    // differently named operations at 16 bits, the logarithmic and the exponential one.
    static const std::vector<CatalogueCase> cases = {
        {1, nullptr, [](auto* i) { return OIPInvert(i, nullptr); }, [](auto* i) { return OIPInvert16(i, nullptr); }},
        {2, nullptr, [](auto* i) { return OIPFlipVertical(i, nullptr); },
         [](auto* i) { return OIPFlipVertical16(i, nullptr); }},
        {3, nullptr, [](auto* i) { return OIPFlipHorizontal(i, nullptr); },
         [](auto* i) { return OIPFlipHorizontal16(i, nullptr); }},
        {4, nullptr, [](auto* i) { return OIPFastNoiseRemoval(i, nullptr); },
         [](auto* i) { return OIPFastNoiseRemoval16(i, nullptr); }},
        {5, Set<CFilter_NoiseRemoval>([](auto& f) { f.m_maskSize = 5; }),
         [](auto* i) { return WithKernel(i, [](COIPKernel& k) { k.SetIdentity(5, 5); }, OIPMedian); },
         [](auto* i) { return OIPMedian16(i, 5u, nullptr); }},
        {6, nullptr, [](auto* i) { return OIPNormalize(i, nullptr, nullptr); },
         [](auto* i) { return OIPNormalize16(i, nullptr); }},
        {7, Set<CFilter_NormalizeAdaptive>([](auto& f) { f.m_lowPercent = 5; f.m_highPercent = 10; }),
         [](auto* i) { return OIPNormalizeAdaptivePercent(i, 5, 10, nullptr, nullptr); },
         [](auto* i) { return OIPNormalizePercent16(i, 5, 10, nullptr); }},
        {8, nullptr, [](auto* i) { return OIPRotate90(i, nullptr); }, [](auto* i) { return OIPRotate90_16(i, nullptr); }},
        {9, nullptr, [](auto* i) { return OIPRotate180(i, nullptr); },
         [](auto* i) { return OIPRotate180_16(i, nullptr); }},
        {10, nullptr, [](auto* i) { return OIPRotate90CounterClockwise(i, nullptr); },
         [](auto* i) { return OIPRotate90CounterClockwise_16(i, nullptr); }},
        {11, nullptr, [](auto* i) { return OIPEqualize(i, nullptr, nullptr); },
         [](auto* i) { return OIPEqualize16(i, nullptr); }},
        {12, Set<CFilter_Sharpen>([](auto& f) { f.m_maskSize = 5; f.m_level = 40; }),
         [](auto* i) { return WithKernel(i, [](COIPKernel& k) { k.SetLaplace(5, 5, 40.0); }, OIPLaplaceEdge); },
         [](auto* i) { return OIPLaplace16(i, 5u, 40u, nullptr); }},
        {13, Set<CFilter_Gamma>([](auto& f) { f.m_factor = 1.5; }),
         [](auto* i) { return OIPGamma(i, 1.5, 1.5, 1.5, 0xFFFFFFFFu, nullptr); },
         [](auto* i) { return OIPGamma16(i, 1.5, nullptr); }},
        {14, Set<CFilter_Smooth>([](auto& f) { f.m_maskSize = 5; f.m_level = 60; }),
         [](auto* i) { return WithKernel(i, [](COIPKernel& k) { k.SetSmooth(5, 5, 60); }, OIPConvolve); },
         [](auto* i) { return OIPSmooth16(i, 5u, 60u, nullptr); }},
        // At 12 bits 0, 128 and 255 become 0, 2055 (4095 x 128 / 255 = 2055.5, truncated) and 4095.
        {15, nullptr, [](auto* i) { return OIPLevels(i, 0, 128, 255, nullptr); },
         [](auto* i) { return OIPLevels16(i, 0, 2055, 4095, nullptr); }},
        {16, Set<CFilter_Brightness>([](auto& f) { f.m_level = -40; }),
         [](auto* i) { return OIPBrightnessContrast(i, -40, 0, 0xFFFFFFFFu, nullptr); },
         [](auto* i) { return OIPBrightnessContrast16(i, -40, 0, nullptr); }},
        {17, Set<CFilter_Contrast>([](auto& f) { f.m_level = 30; }),
         [](auto* i) { return OIPBrightnessContrast(i, 0, 30, 0xFFFFFFFFu, nullptr); },
         [](auto* i) { return OIPBrightnessContrast16(i, 0, 30, nullptr); }},
        {18, Set<CFilter_DynamicLighten>([](auto& f) { f.m_level = 20; }),
         [](auto* i) { return OIPDynamicLighten(i, 20, nullptr); },
         [](auto* i) { return OIPLogarithmic16(i, 20, nullptr); }},
        {19, Set<CFilter_DynamicDarken>([](auto& f) { f.m_level = 20; }),
         [](auto* i) { return OIPDynamicDarken(i, 20, nullptr); },
         [](auto* i) { return OIPExponential16(i, 20, nullptr); }},
        // Grey 128 is 0x808080 in colour and 2056 (rounded) at 12 bits.
        {20, Set<CFilter_TrimColor>([](auto& f) { f.m_colour = 128; f.m_tolerance = 10; }),
         [](auto* i) { return OIPTrimColor(i, 10, 0x808080u, nullptr, nullptr); },
         [](auto* i) { return OIPTrim16(i, 10, 2056, nullptr); }},
        {21, Set<CFilter_Resize>([](auto& f) { f.m_factor = 0.5; }),
         [](auto* i) { return OIPResize(i, 0.5, 0xFFFFFFFFu, nullptr); },
         [](auto* i) { return OIPResize16(i, 0.5, nullptr); }},
        {22, Set<CFilter_SharpenSpacial>([](auto& f) { f.m_maskSize = 5; f.m_level = 70; }),
         [](auto* i) { return WithKernel(i, [](COIPKernel& k) { k.SetSharpen(5, 5, 70); }, OIPConvolve); },
         [](auto* i) { return OIPSharpen16(i, 5u, 70u, nullptr); }},
        {23, Set<CFilter_GaussianBlur>([](auto& f) { f.m_maskSize = 5; }),
         [](auto* i) { return WithKernel(i, [](COIPKernel& k) { k.SetGaussian(5, 5); }, OIPConvolve); },
         [](auto* i) { return OIPGaussianBlur16(i, 5u, nullptr); }},
        {24, Set<CFilter_UnsharpMask>([](auto& f) { f.m_maskSize = 5; f.m_level = 150; }),
         [](auto* i) { return OIPUnsharpMask(i, 1.5, 5, 5, nullptr); },
         [](auto* i) { return OIPUnsharpMask16(i, 1.5, 5u, 5u, nullptr); }},
        {25, Set<CFilter_Despeckle>([](auto& f) { f.m_maskSize = 5; }),
         [](auto* i) { return WithKernel(i, [](COIPKernel& k) { k.SetIdentity(5, 5); }, OIPDespeckle); },
         [](auto* i) { return OIPDespeckle16(i, 5u, nullptr); }},
    };
    return cases;
}

std::unique_ptr<CFilterBaseObject> MakeFilter(const CatalogueCase& c)
{
    std::unique_ptr<CFilterBaseObject> filter(CreateEnhancementFilter(c.typeId));
    // An unknown type id gives a null filter, which is passed on so that the caller's assertion
    // reports it rather than setUp running on nothing.
    if (filter && c.setUp)
        c.setUp(*filter);
    return filter;
}

// A picture with a border of one colour around content, so Trim has work.
COIPImage* MakeFramedImage(DWORD bits, bool greyContent)
{
    // The caller owns the picture. The greyContent flag changes 24-bit pictures only; an 8-bit one
    // keeps its gradient either way.
    COIPImage* image = qm::test::MakeGradientImage(24, 18, bits);
    if (bits == 24 && greyContent)
        for (DWORD y = 0; y < 18; ++y)
            for (DWORD x = 0; x < 24; ++x) {
                // Equal channels make the pixel grey, and the mask wraps the sum into a byte: x =
                // 10, y = 5 gives 370 + 55 = 425, stored as 169.
                const BYTE value = static_cast<BYTE>((x * 37 + y * 11) & 0xFF);
                image->SetPixelRGB(x, y, value, value, value);
            }
    // The frame takes columns 0 to 2 and 21 to 23 and rows 0, 1, 16 and 17, leaving content of 18
    // by 14. Its sides are wider than its top and bottom, so a mix-up of the two directions would
    // show in the trimmed size.
    for (DWORD y = 0; y < 18; ++y)
        for (DWORD x = 0; x < 24; ++x)
            if (x < 3 || y < 2 || x > 20 || y > 15) {
                // An 8-bit pixel holds a palette index and not a colour, so the frame is written
                // as index 128 there.
                if (bits == 8)
                    image->SetPixelIndex(x, y, 128);
                else
                    image->SetPixelRGB(x, y, 128, 128, 128);
            }
    return image;
}

COIPImage16Bit* MakeFramedImage16()
{
    // The same size and frame as the other pictures, at 12 bits. The frame value 2056 is what the
    // type 20 row trims away; another value beyond the tolerance would leave Trim without work.
    COIPImage16Bit* image = qm::test::MakeGradientImage16(24, 18, 12);
    for (LONG y = 0; y < 18; ++y)
        for (DWORD x = 0; x < 24; ++x)
            if (x < 3 || y < 2 || x > 20 || y > 15)
                *image->GetPixelPtr(x, y) = 2056;
    return image;
}

TEST(EnhancementCatalogue, EveryKindEqualsItsOperationOn8And24BitImages)
{
    // Twenty-five kinds over three pictures. The two 24-bit ones differ in whether the content is
    // grey, since an operation may accept or treat the two differently.
    const struct {
        DWORD bits;
        bool grey;
    } pictures[] = {{8, true}, {24, false}, {24, true}};
    // Counts refusals over the 24-bit pictures. Six kinds may refuse, each on two pictures, which
    // gives the limit of 12 tested at the end.
    int refused = 0;
    for (const auto& picture : pictures) {
        for (const auto& c : Cases()) {
            SCOPED_TRACE(testing::Message() << "type " << c.typeId << ", " << picture.bits << " bits"
                                            << (picture.grey ? " grey" : " colour"));
            // Made again for each kind, so no case can see changes left behind by the one before.
            std::unique_ptr<COIPImage> source(MakeFramedImage(picture.bits, picture.grey));
            std::unique_ptr<COIPImage> expected(c.direct(source.get()));
            auto filter = MakeFilter(c);
            ASSERT_NE(filter.get(), nullptr);
            ASSERT_EQ(filter->GetTypeId(), c.typeId);
            // Kept as a raw pointer because Apply may put another image in its place; the old
            // address is noted to tell whether it did.
            COIPImage* held = source->Clone(TRUE);
            COIPImage* before = held;
            filter->Apply(held, "", "", nullptr);
            // Ownership starts after Apply. Taken earlier, the smart pointer would still hold the
            // first address even if Apply had replaced that image.
            std::unique_ptr<COIPImage> result(held);
            if (expected) {
                EXPECT_TRUE(qm::test::SamePixels(result.get(), expected.get()));
            } else {
                // What the operation refuses leaves the held image as it was.
                ASSERT_EQ(picture.bits, 24u) << "every kind works on 8-bit grey";
                ++refused;
                // The same address shows that the image was not replaced, and the pixel comparison
                // below shows that it was not changed in place.
                EXPECT_EQ(held, before);
                EXPECT_TRUE(qm::test::SamePixels(result.get(), source.get()));
            }
        }
    }
    // The image library's histogram and levels operations (ids 6, 7, 11, 15,
    // 18, 19) take palette pictures only.
    EXPECT_LE(refused, 12);
}

TEST(EnhancementCatalogue, EveryKindEqualsItsOperationOn16BitImages)
{
    for (const auto& c : Cases()) {
        SCOPED_TRACE(testing::Message() << "type " << c.typeId);
        std::unique_ptr<COIPImage16Bit> source(MakeFramedImage16());
        std::unique_ptr<COIPImage16Bit> expected(c.direct16(source.get()));
        // Unlike at 24 bits, a null result is a failure here, so the comparison below always has a
        // picture to compare with.
        ASSERT_NE(expected.get(), nullptr);
        auto filter = MakeFilter(c);
        COIPImage16Bit* held = source->Clone();
        filter->Apply16Bit(held, "", "", nullptr);
        // As in the other test, held may now point to a new image, and whichever it is gets
        // deleted here.
        std::unique_ptr<COIPImage16Bit> result(held);
        EXPECT_TRUE(qm::test::SamePixels(result.get(), expected.get()));
    }
}

// The conversions would hide behind a result that merely changed: the cases
// above must not all be the identity.
TEST(EnhancementCatalogue, TheLevelsAndTrimConversionsMatter)
{
    std::unique_ptr<COIPImage16Bit> source(MakeFramedImage16());
    // This is what the filter would give if it passed its 8-bit limits straight to a 12-bit
    // picture: with 255 as the maximum, far below the 4095 the picture can hold. The filter's
    // result has to differ from it.
    std::unique_ptr<COIPImage16Bit> unscaled(OIPLevels16(source.get(), 0, 128, 255, nullptr));
    CFilter_Level level;
    COIPImage16Bit* held = source->Clone();
    level.Apply16Bit(held, "", "", nullptr);
    std::unique_ptr<COIPImage16Bit> result(held);
    EXPECT_FALSE(qm::test::SamePixels(result.get(), unscaled.get()));

    // The tolerance stays at its default of 0, so the grey must become exactly the frame's 2056.
    // Truncating 2055.5 to 2055 would miss the frame.
    CFilter_TrimColor trim;
    trim.m_colour = 128;
    // The image from the first half already belongs to result, so the pointer can be used again
    // without losing it.
    held = source->Clone();
    trim.Apply16Bit(held, "", "", nullptr);
    std::unique_ptr<COIPImage16Bit> trimmed(held);
    // Three columns go on each side, 24 - 6 = 18, and two rows at top and bottom, 18 - 4 = 14.
    EXPECT_EQ(trimmed->GetWidth(), 18u);
    EXPECT_EQ(trimmed->GetHeight(), 14);
}

TEST(EnhancementCatalogue, AFailedOperationKeepsTheImage)
{
    CFilter_Resize resize;
    resize.m_factor = 0.0;  // the operation refuses it
    std::unique_ptr<COIPImage> source(qm::test::MakeGradientImage(10, 8, 24));
    COIPImage* held = source->Clone(TRUE);
    COIPImage* before = held;
    // A negative value stands for a callback that has not run yet.
    double first = -1;
    // The lambda below captures nothing, so that it converts to a plain function pointer, and it
    // reaches the local variable through this static pointer. The pointer is set in a separate
    // statement because a static initialiser would run once only and keep an old address if the
    // test were repeated in one process.
    static double* seen = nullptr;
    seen = &first;
    // Keeps the first position reported and ignores later ones: once 0 or more is stored, the test
    // for a negative value fails.
    resize.Apply(held, "", "", [](double position) -> int32_t {
        if (*seen < 0)
            *seen = position;
        return 0;
    });
    std::unique_ptr<COIPImage> result(held);
    EXPECT_EQ(held, before);
    // Progress was reported from 0 even though the operation then gave no image.
    EXPECT_EQ(first, 0.0);
    EXPECT_TRUE(qm::test::SamePixels(result.get(), source.get()));
}

// The filter comes from a function, so a row can set parameters on a fresh object; the loop below
// owns and deletes what it returns.
struct DescribeCase {
    std::function<CFilterBaseObject*()> make;
    const char* name;
    const char* parameters;
};

TEST(EnhancementCatalogue, DescriptionsFillTheirFormats)
{
    // The rows pick out formatting choices: a factor is shown with two decimals, a negative level
    // keeps its sign, and a trim colour of 0 or 255 gets a name while 128 becomes a percentage,
    // 128 / 255 = 50.2, shown as 50.
    const DescribeCase cases[] = {
        {[] { return new CFilter_Level; }, "Level Adjustment", "Min Value = 0; Pivot Value = 128; Max Value = 255"},
        {[] {
             auto* f = new CFilter_TrimColor;
             f->m_colour = 128;
             f->m_tolerance = 10;
             return f;
         },
         "Trim Color", "Gray 50%; Tolerance = 10"},
        {[] {
             auto* f = new CFilter_TrimColor;
             f->m_colour = 0;
             return f;
         },
         "Trim Color", "Black; Tolerance = 0"},
        {[] { return new CFilter_TrimColor; }, "Trim Color", "White; Tolerance = 0"},
        {[] {
             auto* f = new CFilter_Gamma;
             f->m_factor = 1.5;
             return f;
         },
         "Gamma Correction", "Factor = 1.50"},
        {[] {
             auto* f = new CFilter_Brightness;
             f->m_level = -40;
             return f;
         },
         "Brightness Adjustment", "Level = -40"},
        {[] { return new CFilter_NormalizeAdaptive; }, "Adaptive Normalization",
         "Discard percentage low = 2%; Discard percentage high = 2%"},
        {[] { return new CFilter_UnsharpMask; }, "Gaussian Edge Enhancement", "Mask size = (3 x 3); Level = 100"},
        {[] { return new CFilter_Despeckle; }, "Despeckle Noise Removal", "Mask size = (3 x 3)"},
        {[] { return new CFilter_DynamicDarken; }, "Darken Dynamic Range Compression", "Level = 5"},
        {[] { return new CFilter_Rotate90cc; }, "Rotate 90 Degrees Counter-clockwise", ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CFilterBaseObject> filter(c.make());
        // The text starts out filled, so a filter without parameters, such as the rotation, must
        // empty it rather than leave it alone.
        CString name, parameters = "stale";
        filter->Describe(name, parameters);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(parameters, c.parameters) << c.name;
    }
}

TEST(EnhancementCatalogue, EveryKindRoundTripsItsParametersThroughAFile)
{
    qm::test::TempFolder folder;
    const auto path = folder / "set";
    CImageFilters chain;
    chain.m_name = "All";
    for (const auto& c : Cases()) {
        auto filter = MakeFilter(c);
        // A condition text is set on each filter, so the file has to carry it beside the
        // parameters.
        filter->m_conditionText = "C";
        // The chain takes over the filter, hence release; a smart pointer kept here would delete
        // it a second time.
        chain.Add(filter.release());
    }
    {
        // The block destroys the writer before the reader opens the same path.
        COSPBufferedFile file(51200);
        ASSERT_TRUE(file.OpenWrite(path.c_str(), _SH_DENYWR, TRUE));
        ASSERT_TRUE(chain.Write(&file));
        file.Close();
    }
    CImageFilters back;
    {
        COSPBufferedFile file(51200);
        ASSERT_TRUE(file.OpenRead(path.c_str(), _SH_DENYNO));
        ASSERT_TRUE(back.Read(&file));
    }
    // Both chains are indexed together below, so their lengths must agree first.
    ASSERT_EQ(back.GetSize(), chain.GetSize());
    for (INT_PTR i = 0; i < chain.GetSize(); ++i) {
        CString n1, p1, n2, p2;
        // The description serves as a comparison that needs no knowledge of the concrete class. It
        // sees what the text shows, so a gamma factor is compared to two decimals; the kind itself
        // is compared by type id.
        chain[i]->Describe(n1, p1);
        back[i]->Describe(n2, p2);
        EXPECT_EQ(back[i]->GetTypeId(), chain[i]->GetTypeId());
        EXPECT_STREQ(p2, p1) << n1.GetString();
        EXPECT_STREQ(back[i]->m_conditionText, "C");
    }
}

}  // namespace
