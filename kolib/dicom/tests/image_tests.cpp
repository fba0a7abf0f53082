// The image over a dataset's pixel data: binding edge cases as one table,
// frame decoding, presentation states and the bitmap decoder over DICOM bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "Ko/DicomImage.h"
#include "image_support.h"
#include "kobitmap/bitmap.h"
#include "kodicom/image.h"
#include "koeffects/pipeline.h"
#include "property_objects.h"

namespace image_tests {

using namespace image_test;
using Ko::Dicom::Dataset;
using Ko::Dicom::Image;

// The literal does not fit a signed 32-bit HRESULT, so it is converted explicitly; as a negative
// value it counts as a failure.
constexpr HRESULT kUnknownImageFormat = static_cast<HRESULT>(0x88982F07u);

// Uses EXPECT because ASSERT macros need a function that returns void. On failure the test goes on
// with whatever handle came back, and the recorded detail is printed. S_FALSE, the answer for a
// dataset without an image, fails here too.
Image ImageOf(const Dataset& dataset)
{
    Image image;
    EXPECT_EQ(dataset->GetImage(image.ReleaseAndGetAddressOf()), S_OK) << LastError().detail;
    return image;
}

// ---- binding and decoding edge cases --------------------------------------

struct EdgeCase {
    const char* name;
    // A function rather than a finished dataset, so that the dataset is built while its own test
    // runs and not when the table is initialised.
    std::function<Dataset()> make;
    // Returns void, which lets the checks use ASSERT macros. A failed ASSERT leaves this function
    // only.
    std::function<void(const Dataset&)> check;
};

std::vector<uint8_t> Bytes(size_t count, uint8_t value = 7) { return std::vector<uint8_t>(count, value); }

// Each row becomes one test: make builds a dataset and check binds it and looks at the result. A
// new edge case needs just a new row with a name of its own.
const EdgeCase kEdgeCases[] = {
    {"FloatPixelDataOnlyHasNoImage",
     [] {
         // Sixteen bytes are exactly the 2 x 2 samples of 32 bits, so the size gives no reason to
         // refuse. The pixels lie under 0x7FE00008 instead of the default tag of SetFragments.
         Dataset d = GreyDataset(2, 2, 32);
         SetFragments(d, {Bytes(16)}, 0x7FE00008);
         return d;
     },
     [](const Dataset& d) {
         Ko::Handle<Ko::Dicom::IImage> image;
         // S_FALSE also passes SUCCEEDED, so a caller has to compare with S_OK or test the handle
         // before using the image.
         EXPECT_EQ(d->GetImage(image.ReleaseAndGetAddressOf()), S_FALSE);
         EXPECT_FALSE(image.Get());
     }},
    {"RowsZeroIsInvalidImage",
     [] {
         Dataset d = GreyDataset(4, 4, 8);
         // Replaces the height written by GreyDataset. The sixteen bytes would fit the former 4 x
         // 4 image, so the zero height is the one thing left to object to.
         SetUnsigned(d, 0x00280010, 0);
         SetFragments(d, {Bytes(16)});
         return d;
     },
     [](const Dataset& d) {
         Ko::Handle<Ko::Dicom::IImage> image;
         EXPECT_EQ(d->GetImage(image.ReleaseAndGetAddressOf()), E_FAIL);
         const Recorded error = LastError();
         // The outer code and the message of the detail are separate: GetImage itself returns the
         // general E_FAIL, and the recorded error tells which failure it was.
         EXPECT_EQ(error.code, 21);
         EXPECT_EQ(error.detail, "Invalid image");
     }},
    {"NamedModelWithoutSamplesIsInvalidImage",
     [] {
         Dataset d = GreyDataset(4, 4, 8);
         // The photometric interpretation stays MONOCHROME2. Leaving out the sample count is
         // accepted when no model is named, as UnnamedModelWithoutSamples would be, but here a
         // model is named and binding fails.
         d.Remove(0x00280002);
         SetFragments(d, {Bytes(16)});
         return d;
     },
     [](const Dataset& d) {
         Ko::Handle<Ko::Dicom::IImage> image;
         EXPECT_EQ(d->GetImage(image.ReleaseAndGetAddressOf()), E_FAIL);
         EXPECT_EQ(LastError().code, 21);
     }},
    {"SignedTwelveBitsAreSignExtended",
     [] {
         // Twelve of sixteen bits are stored, so bit 11 is the sign. 0x0800 has it set and stands
         // for -2048; 0x07FF is 2047, the largest positive value.
         Dataset d = GreyDataset(2, 1, 16, 12, true);
         SetFragments(d, {Words({0x0800, 0x07FF})});
         return d;
     },
     [](const Dataset& d) {
         const Image image = ImageOf(d);
         EXPECT_EQ(image.GetPixelFormat(), Ko::GrayInt16);
         const Ko::Bitmap frame = image.GetFrame(0);
         ASSERT_TRUE(frame.Get());
         EXPECT_EQ(frame.GetPixelFormat(), Ko::GrayInt16);
         // The samples are read as unsigned to compare bit patterns: -2048 in sixteen bits is
         // 0xF800, so the four upper bits must have been filled with the sign.
         EXPECT_EQ(Samples<uint16_t>(frame)[0], 0xF800);
         EXPECT_EQ(Samples<uint16_t>(frame)[1], 0x07FF);
     }},
    {"NativeFramesCountAPadByteAndAPartialFrame",
     [] {
         Dataset d = GreyDataset(100, 100, 8);
         // One frame takes 100 * 100 = 10000 bytes, so this is three whole frames and one pad
         // byte.
         SetFragments(d, {Bytes(30001)});
         return d;
     },
     [](const Dataset& d) {
         const Image image = ImageOf(d);
         // The odd byte must not add a fourth frame. Index 2 is therefore the last valid one, and
         // index 3 is refused as out of bounds.
         EXPECT_EQ(image.GetFrameCount(), 3u);
         EXPECT_TRUE(image.GetFrame(2).Get());
         Ko::Handle<Ko::IBitmap> frame;
         EXPECT_EQ(image->GetFrame(3, nullptr, 0, frame.ReleaseAndGetAddressOf()), E_BOUNDS);
     }},
    {"PartialLastNativeFrameIsOutOfRange",
     [] {
         Dataset d = GreyDataset(100, 100, 8);
         // Two whole frames and half of a third: 25000 = 2 * 10000 + 5000.
         SetFragments(d, {Bytes(25000)});
         return d;
     },
     [](const Dataset& d) {
         const Image image = ImageOf(d);
         EXPECT_EQ(image.GetFrameCount(), 3u);
         EXPECT_TRUE(image.GetFrame(1).Get());
         Ko::Handle<Ko::IBitmap> frame;
         // The partial frame is counted, so index 2 passes the bounds check and gives no E_BOUNDS.
         // It fails later, when its 10000 bytes are not there, and that failure carries the detail
         // text.
         EXPECT_EQ(image->GetFrame(2, nullptr, 0, frame.ReleaseAndGetAddressOf()), E_FAIL);
         const Recorded error = LastError();
         EXPECT_EQ(error.code, 21);
         EXPECT_EQ(error.detail, "Frame out of range");
     }},
    {"PaletteIndexBeyondTheTableTakesTheLastEntry",
     [] {
         Dataset d = GreyDataset(2, 1, 16, 16, false, "PALETTE COLOR");
         // The three passes write the red, green and blue tables; their tags follow one another,
         // so c is added to the first tag.
         for (uint32_t c = 0; c < 3; ++c) {
             d.Remove(0x00281101 + c);
             const Ko::Dicom::Element descriptor = d.GetOrCreate(0x00281101 + c, 0x5355);
             // The descriptor holds the number of entries, the first index mapped and the bits per
             // entry.
             descriptor.SetUInt64(0, 256);
             descriptor.SetUInt64(1, 0);
             descriptor.SetUInt64(2, 16);
             std::vector<uint16_t> table(256);
             for (uint32_t i = 0; i < 256; ++i)
                 table[i] = static_cast<uint16_t>(i * 100 + c);
             const std::vector<uint8_t> bytes = Words(table);
             d.Remove(0x00281201 + c);
             d.GetOrCreate(0x00281201 + c, 0x574F /*OW*/).SetBytes(bytes.data(), static_cast<UINT>(bytes.size()));
         }
         // Index 300 lies beyond the 256 entries and must take entry 255; index 2 is an ordinary
         // lookup beside it.
         SetFragments(d, {Words({300, 2})});
         return d;
     },
     [](const Dataset& d) {
         const Image image = ImageOf(d);
         // The image reports the indexed format of the stored pixels, whereas a decoded frame has
         // already gone through the palette and is Rgb48.
         EXPECT_EQ(image.GetPixelFormat(), 0x21010u);
         const Ko::Bitmap frame = image.GetFrame(0);
         ASSERT_TRUE(frame.Get());
         EXPECT_EQ(frame.GetPixelFormat(), Ko::Rgb48);
         const uint16_t* rgb = Samples<uint16_t>(frame);
         // Entry 255 gives 25500 in red and 25502 in blue. Sample 3 is the red of the second
         // pixel: 2 * 100 + 0 = 200.
         EXPECT_EQ(rgb[0], 25500);
         EXPECT_EQ(rgb[2], 25502);
         EXPECT_EQ(rgb[3], 200);
     }},
    {"PaletteDescriptorZeroMeansAFullTable",
     [] {
         Dataset d = GreyDataset(1, 1, 16, 16, false, "PALETTE COLOR");
         // All entries but the last are zero, so 4242 can come from index 65535 alone.
         std::vector<uint16_t> table(65536);
         table[65535] = 4242;
         const std::vector<uint8_t> bytes = Words(table);
         for (uint32_t c = 0; c < 3; ++c) {
             const Ko::Dicom::Element descriptor = d.GetOrCreate(0x00281101 + c, 0x5355);
             // A US value ends at 65535 and cannot hold 65536, so a count of 0 stands for the full
             // table. Taken literally it would leave no entry to look up.
             descriptor.SetUInt64(0, 0);
             descriptor.SetUInt64(1, 0);
             descriptor.SetUInt64(2, 16);
             d.GetOrCreate(0x00281201 + c, 0x574F).SetBytes(bytes.data(), static_cast<UINT>(bytes.size()));
         }
         SetFragments(d, {Words({65535})});
         return d;
     },
     [](const Dataset& d) {
         const Ko::Bitmap frame = ImageOf(d).GetFrame(0);
         ASSERT_TRUE(frame.Get());
         EXPECT_EQ(Samples<uint16_t>(frame)[0], 4242);
     }},
    {"YbrFullOfThreeSamplesBindsAsRgb24",
     [] {
         Dataset d = GreyDataset(2, 2, 8, 8, false, "YBR_FULL");
         SetUnsigned(d, 0x00280002, 3);
         // Four pixels of three 8-bit samples are exactly twelve bytes.
         SetFragments(d, {Bytes(12)});
         return d;
     },
     [](const Dataset& d) { EXPECT_EQ(ImageOf(d).GetPixelFormat(), Ko::Rgb24); }},
    {"UnnamedModelOfOneSampleIsGrey",
     [] {
         Dataset d = GreyDataset(4, 3, 8, 8, false, nullptr);
         // Here 4 * 3 pixels share twelve bytes, one byte for each pixel. The same twelve bytes
         // over 2 x 2 pixels are expected to bind as Rgb24 further down.
         SetFragments(d, {Bytes(12)});
         return d;
     },
     [](const Dataset& d) { EXPECT_EQ(ImageOf(d).GetPixelFormat(), Ko::Gray8); }},
    {"UnnamedModelWithAPaletteIsIndexed",
     [] {
         Dataset d = GreyDataset(4, 3, 8, 8, false, nullptr);
         const Ko::Dicom::Element descriptor = d.GetOrCreate(0x00281101, 0x5355);
         // The first red descriptor value is all the palette this dataset gets: no table data, no
         // green and no blue. That is enough to make the image indexed, but not enough to decode
         // it.
         descriptor.SetUInt64(0, 256);
         SetFragments(d, {Bytes(12)});
         return d;
     },
     [](const Dataset& d) {
         const Image image = ImageOf(d);
         // Binding succeeds on the descriptor alone; the missing tables come to light when a frame
         // is asked for.
         EXPECT_EQ(image.GetPixelFormat(), Ko::Indexed8);
         // The palette is incomplete: every frame fails its lookup.
         Ko::Handle<Ko::IBitmap> frame;
         EXPECT_EQ(image->GetFrame(0, nullptr, 0, frame.ReleaseAndGetAddressOf()), E_FAIL);
         EXPECT_EQ(LastError().detail, "Invalid format");
     }},
    {"UnnamedModelOfThreeSamplesIsRedFirstColour",
     [] {
         Dataset d = GreyDataset(2, 2, 8, 8, false, nullptr);
         // GreyDataset has set the sample count to 1, yet twelve bytes over four pixels make three
         // bytes a pixel, and the expected format follows the data.
         SetFragments(d, {Bytes(12)});
         return d;
     },
     [](const Dataset& d) { EXPECT_EQ(ImageOf(d).GetPixelFormat(), Ko::Rgb24); }},
    {"NativeRgbOfOneSampleIsShownGrey",
     [] {
         Dataset d = GreyDataset(4, 3, 8, 8, false, "RGB");
         SetUnsigned(d, 0x00280002, 3);
         // Twelve pixels of three samples would need 36 bytes. Thirteen bytes hold one sample for
         // each pixel and a pad byte, so the image is expected to be grey in spite of its RGB
         // model.
         SetFragments(d, {Bytes(13)});
         return d;
     },
     [](const Dataset& d) {
         const Image image = ImageOf(d);
         EXPECT_EQ(image.GetPixelFormat(), Ko::Gray8);
         const Ko::Bitmap frame = image.GetFrame(0);
         ASSERT_TRUE(frame.Get());
         EXPECT_EQ(frame.GetPixelFormat(), Ko::Gray8);
     }},
    {"TwoSpacingValuesGiveTwoResolutions",
     [] {
         Dataset d = GreyDataset(2, 2, 8);
         SetText(d, 0x00280030, {"0.1", "0.2"});
         SetFragments(d, {Bytes(4)});
         return d;
     },
     [](const Dataset& d) {
         // Row spacing first: 0.1 mm between rows, 0.2 mm between columns.
         const Image image = ImageOf(d);
         // An inch has 25.4 mm. The column spacing sets the horizontal resolution, 25.4 / 0.2 =
         // 127, and the row spacing the vertical one, 25.4 / 0.1 = 254. Swapped values would fail
         // both lines.
         EXPECT_DOUBLE_EQ(image.GetDpiX(), 127.0);
         EXPECT_DOUBLE_EQ(image.GetDpiY(), 254.0);
     }},
    {"OneSpacingValueServesBothDirections",
     [] {
         Dataset d = GreyDataset(2, 2, 8);
         // This is a different spacing tag from the one in the case above, and it holds a single
         // value.
         SetText(d, 0x00181164, {"0.1"});
         SetFragments(d, {Bytes(4)});
         return d;
     },
     [](const Dataset& d) {
         const Image image = ImageOf(d);
         EXPECT_DOUBLE_EQ(image.GetDpiX(), 254.0);
         EXPECT_DOUBLE_EQ(image.GetDpiY(), 254.0);
     }},
    {"NoSpacingIsOneDotPerInch",
     [] {
         Dataset d = GreyDataset(2, 2, 8);
         SetFragments(d, {Bytes(4)});
         return d;
     },
     [](const Dataset& d) {
         const Image image = ImageOf(d);
         // Without a spacing the resolution is 1 rather than 0, so code that divides by it still
         // gets a finite result.
         EXPECT_DOUBLE_EQ(image.GetDpiX(), 1.0);
         EXPECT_DOUBLE_EQ(image.GetDpiY(), 1.0);
     }},
    {"JpegNamedButNativeDataDecodesRaw",
     [] {
         Dataset d = GreyDataset(3, 2, 8);
         // The UID names baseline JPEG, but the fragment is six plain samples for 3 x 2 pixels,
         // with no JPEG marker in it.
         SetText(d, 0x00020010, {"1.2.840.10008.1.2.4.50"}, 0x4955 /*UI*/);
         SetFragments(d, {{1, 2, 3, 4, 5, 6}});
         return d;
     },
     [](const Dataset& d) {
         const Ko::Bitmap frame = ImageOf(d).GetFrame(0);
         ASSERT_TRUE(frame.Get());
         EXPECT_EQ(frame.GetPixelFormat(), Ko::Gray8);
         // The last sample is checked, which shows that the raw bytes were taken over to the end
         // of the frame.
         EXPECT_EQ(Samples<uint8_t>(frame)[5], 6);
         // The dataset keeps naming its own syntax.
         EXPECT_STREQ(d.GetElement(0x00020010).GetString(0).Get()->data, "1.2.840.10008.1.2.4.50");
     }},
    {"RgbThroughItsOwnStateBecomesFloatUntransformed",
     [] {
         Dataset d = GreyDataset(2, 1, 8, 8, false, "RGB");
         SetUnsigned(d, 0x00280002, 3);
         SetUnsigned(d, 0x00280006, 0);
         SetFragments(d, {{0, 51, 255, 255, 102, 0}});
         return d;
     },
     [](const Dataset& d) {
         const Image image = ImageOf(d);
         // Flags 31 ask for all the transforms a state can offer, so unchanged colours show that a
         // colour state has none to apply.
         const Ko::Bitmap frame = image.GetFrame(0, image.CreatePresentationState(), 31);
         ASSERT_TRUE(frame.Get());
         EXPECT_EQ(frame.GetPixelFormat(), Ko::Rgb96Float);
         const float* rgb = Samples<float>(frame);
         // Bytes are scaled by 255: 51 / 255 = 0.2 and 102 / 255 = 0.4. Samples 0 to 2 are the
         // first pixel, so index 4 is the green of the second.
         EXPECT_FLOAT_EQ(rgb[1], 0.2f);
         EXPECT_FLOAT_EQ(rgb[2], 1.0f);
         EXPECT_FLOAT_EQ(rgb[4], 0.4f);
     }},
    {"OneBitGreyUnpacksToBlackAndWhite",
     [] {
         Dataset d = GreyDataset(8, 1, 1);
         // 0x05 is binary 00000101, and the lowest bit is the first pixel: white, black, white,
         // then five black ones. Read from the highest bit, the first pixel would be black.
         SetFragments(d, {{0x05}});
         return d;
     },
     [](const Dataset& d) {
         const Ko::Bitmap frame = ImageOf(d).GetFrame(0);
         ASSERT_TRUE(frame.Get());
         EXPECT_EQ(frame.GetPixelFormat(), Ko::Gray8);
         EXPECT_EQ(Samples<uint8_t>(frame)[0], 255);
         EXPECT_EQ(Samples<uint8_t>(frame)[1], 0);
         EXPECT_EQ(Samples<uint8_t>(frame)[2], 255);
     }},
    {"AnRleFragmentIsOneFrameWhateverItsLength",
     [] {
         Dataset d = GreyDataset(2, 2, 8);
         SetText(d, 0x00020010, {"1.2.840.10008.1.2.5"}, 0x4955);
         // An RLE frame starts with a 64-byte header of little-endian 32-bit words: the number of
         // segments, then the offset of each. Setting the low byte of a word is enough for these
         // small numbers.
         std::vector<uint8_t> rle(64, 0);
         rle[0] = 1;   // one segment
         rle[4] = 64;  // starting right after the header
         // A control byte n from 0 to 127 is followed by n + 1 literal bytes, so 3 announces the
         // four samples.
         for (const uint8_t b : {3, 10, 20, 30, 40})  // a literal run of four bytes
             rle.push_back(b);
         SetFragments(d, {rle});
         return d;
     },
     [](const Dataset& d) {
         const Image image = ImageOf(d);
         // The fragment is 64 + 5 = 69 bytes long while a decoded frame takes 4. Dividing the
         // lengths as for native data would give a wrong count; for encapsulated data the fragment
         // counts.
         EXPECT_EQ(image.GetFrameCount(), 1u);
         const Ko::Bitmap frame = image.GetFrame(0);
         ASSERT_TRUE(frame.Get()) << LastError().detail;
         EXPECT_EQ(Samples<uint8_t>(frame)[3], 40);
     }},
    {"RleCannotDescribeMoreThanItsRunsHold",
     [] {
         Dataset d = GreyDataset(4000, 4000, 16);
         SetText(d, 0x00020010, {"1.2.840.10008.1.2.5"}, 0x4955);
         std::vector<uint8_t> rle(64, 0);
         // Two segments, one for each byte of a 16-bit sample. They start at 64 and 66, so each is
         // two bytes long.
         rle[0] = 2;
         rle[4] = 64;
         rle[8] = 66;
         // A control byte n above 128 repeats the next byte 257 - n times: 0x81 is 129 and gives
         // 128 zeros. Both segments together hold 256 bytes, against the 4000 * 4000 * 2 =
         // 32000000 that the frame describes.
         for (const uint8_t b : {0x81, 0, 0x81, 0})
             rle.push_back(b);
         SetFragments(d, {rle});
         return d;
     },
     [](const Dataset& d) {
         Image image;
         // Binding does not unpack the runs, so it succeeds; the shortage is reported by GetFrame.
         ASSERT_EQ(d->GetImage(image.ReleaseAndGetAddressOf()), S_OK) << LastError().detail;
         Ko::Handle<Ko::IBitmap> frame;
         EXPECT_EQ(image->GetFrame(0, nullptr, 0, frame.ReleaseAndGetAddressOf()), E_FAIL);
         EXPECT_EQ(LastError().detail, "Frame out of range");
     }},
    {"HugeDimensionsAgainstAShortFragmentFailWithoutReading",
     [] {
         // With three samples of two bytes a frame would take 65535 * 65535 * 6 = 25769017350
         // bytes, more than 32 bits can count. A size that wrapped around could look small enough
         // for the 64 bytes given.
         Dataset d = GreyDataset(65535, 65535, 16);
         SetUnsigned(d, 0x00280002, 3);
         SetText(d, 0x00280004, {"RGB"}, 0x5343);
         SetFragments(d, {Bytes(64)});
         return d;
     },
     [](const Dataset& d) {
         Image image;
         const HRESULT bound = d->GetImage(image.ReleaseAndGetAddressOf());
         // The refusal may come from binding or from decoding. Both are accepted as long as the
         // result is E_FAIL.
         if (bound == S_OK) {
             Ko::Handle<Ko::IBitmap> frame;
             EXPECT_EQ(image->GetFrame(0, nullptr, 0, frame.ReleaseAndGetAddressOf()), E_FAIL);
         } else {
             EXPECT_EQ(bound, E_FAIL);
         }
     }},
};

class ImageEdgeCase : public testing::TestWithParam<EdgeCase> {};

TEST_P(ImageEdgeCase, BindsAndDecodesAsDescribed)
{
    // The dataset stays alive in this variable while check uses it and the images made from it.
    const Dataset dataset = GetParam().make();
    GetParam().check(dataset);
}

// ValuesIn copies the table during static initialisation, so the table has to stand above this
// line. The names become part of the test names and must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ImageEdgeCase, testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Image, AnswersItsDatasetAndRefusesDecodedPixels)
{
    Dataset dataset = GreyDataset(2, 2, 8);
    SetFragments(dataset, {Bytes(4)});
    const Image image = ImageOf(dataset);
    // The image answers to the bitmap interface but has no decoded pixels of its own; these come
    // from GetFrame.
    EXPECT_EQ(image->GetPixels(), nullptr);
    EXPECT_TRUE(image.GetDataset().Get() == dataset.Get());
    Ko::Handle<Ko::IBitmap> bitmap;
    EXPECT_EQ(image->QueryInterface(Ko::IBitmap::IID, reinterpret_cast<void**>(bitmap.ReleaseAndGetAddressOf())),
              S_OK);
    HBITMAP handle = nullptr;
    EXPECT_EQ(image->CreateHBITMAP(&handle), E_NOTIMPL);
    Ko::Handle<Ko::IBitmap> frame;
    // The missing output pointer is tested with a valid index, so that the bounds check cannot be
    // what refuses the call. The next line does the reverse: a valid pointer with index 9 of a
    // one-frame image.
    EXPECT_EQ(image->GetFrame(0, nullptr, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(image->GetFrame(9, nullptr, 0, frame.ReleaseAndGetAddressOf()), E_BOUNDS);
}

// ---- presentation states ------------------------------------------------

struct PipelineView {
    // Kept in pipeline order, so a comparison with a list also checks the order in which the
    // effects run.
    std::vector<std::string> effects;
    std::map<std::string, float> values;  // "Effect.Property" -> value
    std::map<std::string, float> metadata;  // "Effect.Property.Key" and "P-Min"/"P-Max"
    std::string displayName;
};

float FloatOf(const Ko::Variant& value)
{
    // NaN equals nothing, not even itself, so a value that cannot be read as a float fails the
    // comparison instead of passing as zero.
    float f = NAN;
    value.TryGetFloat(f);
    return f;
}

// Flattens a pipeline into names and numbers that tests can compare. Values are keyed by effect
// name, so two effects of the same name would share keys, while the effects list would still show
// both.
PipelineView Inspect(const Ko::EffectPipeline& pipeline)
{
    PipelineView view;
    Ko::Handle<Ko::IPropertySet> set;
    EXPECT_EQ(pipeline->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(set.ReleaseAndGetAddressOf())),
              S_OK);
    HRESULT result = S_OK;
    // Goes from the public interface to the implementation object, because the metadata are read
    // through the latter.
    Vu::PropertySet* own = Vu::PropertySet::From(set.Get(), result);
    if (!own)
        return view;
    // Keys that are absent are left out of the map, so a test that reads one with at() fails with
    // an exception rather than seeing a default.
    for (const char* key : {"P-Min", "P-Max"})
        if (const Ko::Variant* value = own->Metadata().Find(key))
            view.metadata[key] = FloatOf(*value);
    if (const Ko::Variant* name = own->Metadata().Find("UI-DisplayName"))
        if (name->type == Ko::VariantTypeString && name->value.string)
            view.displayName = name->value.string->data;
    for (UINT i = 0; i < pipeline.GetCount(); ++i) {
        const Ko::BitmapEffect effect = pipeline.GetAt(i);
        Ko::Handle<Ko::IPropertySet> parameters;
        effect->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(parameters.ReleaseAndGetAddressOf()));
        Vu::PropertySet* p = Vu::PropertySet::From(parameters.Get(), result);
        if (!p) {
            // Records the failure and goes on, so the remaining effects are still listed in the
            // output.
            ADD_FAILURE() << "an effect without parameters";
            continue;
        }
        const std::string name(Vu::StringView(p->NameString()));
        view.effects.push_back(name);
        for (UINT k = 0; k < p->GetCount(); ++k) {
            Ko::Handle<Ko::IProperty> property;
            p->GetAt(k, property.ReleaseAndGetAddressOf());
            const Ko::Property item(property.Get());
            const std::string key = name + "." + item.GetName();
            view.values[key] = FloatOf(item.GetValue());
            for (const char* meta : {"Min", "Max", "UI-FloatDigits"})
                if (const Ko::Variant* value = static_cast<Vu::Property*>(property.Get())->Metadata().Find(meta))
                    view.metadata[key + "." + meta] = FloatOf(*value);
        }
    }
    return view;
}

// Four samples of two bytes take the eight bytes. Twelve stored unsigned bits give the range 0 to
// 4095 that the tests below expect.
Dataset StateDataset()
{
    Dataset d = GreyDataset(2, 2, 16, 12);
    SetFragments(d, {Bytes(8)});
    return d;
}

TEST(PresentationState, TwelveBitCtWindowAndRescale)
{
    Dataset d = StateDataset();
    SetText(d, 0x00281053, {"1"});
    SetText(d, 0x00281052, {"-1024"});
    // Two centres but one width: the first centre is paired with the width, and 60 must not
    // appear.
    SetText(d, 0x00281050, {"40", "60"});
    SetText(d, 0x00281051, {"400"});
    const Ko::Dicom::PresentationState state = ImageOf(d).CreatePresentationState();
    ASSERT_TRUE(state.Get());
    EXPECT_STREQ(state.GetSopClassUid().Get()->data, "1.2.840.10008.5.1.4.1.1.11.1");
    const PipelineView view = Inspect(state.CreatePipeline(31));
    // The rescale has to come first, because the window centre and width are given in rescaled
    // units.
    EXPECT_EQ(view.effects, (std::vector<std::string>{"Rescale", "Window"}));
    EXPECT_FLOAT_EQ(view.values.at("Rescale.Slope"), 1);
    EXPECT_FLOAT_EQ(view.values.at("Rescale.Intercept"), -1024);
    EXPECT_FLOAT_EQ(view.values.at("Window.WindowCenter"), 40);
    EXPECT_FLOAT_EQ(view.values.at("Window.WindowWidth"), 400);
    // The bounds stay those of the stored values, 0 to 2^12 - 1 = 4095, and are not moved by the
    // intercept of -1024.
    EXPECT_FLOAT_EQ(view.values.at("Window.Min"), 0);
    EXPECT_FLOAT_EQ(view.values.at("Window.Max"), 4095);
    EXPECT_FLOAT_EQ(view.metadata.at("P-Min"), 0);
    EXPECT_FLOAT_EQ(view.metadata.at("P-Max"), 4095);
    EXPECT_FLOAT_EQ(view.metadata.at("Rescale.Intercept.Min"), -4095);
    // The widest window covers all 2^12 = 4096 stored values, one more than the largest value.
    EXPECT_FLOAT_EQ(view.metadata.at("Window.WindowWidth.Max"), 4096);
    EXPECT_FLOAT_EQ(view.metadata.at("Window.WindowCenter.UI-FloatDigits"), 0);
    EXPECT_EQ(view.displayName, "Grayscale Softcopy Presentation State Storage");
    // Flags choose among the transforms.
    EXPECT_EQ(Inspect(state.CreatePipeline(2)).effects, (std::vector<std::string>{"Window"}));
    EXPECT_TRUE(Inspect(state.CreatePipeline(4)).effects.empty());
}

TEST(PresentationState, MissingAttributesLeaveTransformsOutOrTakeDefaults)
{
    Dataset d = StateDataset();
    SetText(d, 0x00281053, {"2"});  // a slope without intercept: no rescale
    // A centre without a width still makes a window, and its width falls back to the full range of
    // 2^12 = 4096.
    SetText(d, 0x00281050, {"100"});
    const PipelineView view = Inspect(ImageOf(d).CreatePresentationState().CreatePipeline(31));
    EXPECT_EQ(view.effects, (std::vector<std::string>{"Window"}));
    EXPECT_FLOAT_EQ(view.values.at("Window.WindowWidth"), 4096);

    Dataset noBits = StateDataset();
    // Without the stored bit count the range falls back to that of eight bits, 0 to 255, although
    // sixteen bits are still allocated.
    noBits.Remove(0x00280101);
    const PipelineView defaults = Inspect(ImageOf(noBits).CreatePresentationState().CreatePipeline(31));
    EXPECT_FLOAT_EQ(defaults.metadata.at("P-Min"), 0);
    EXPECT_FLOAT_EQ(defaults.metadata.at("P-Max"), 255);
}

TEST(PresentationState, SignedRangeBoundsTheInterceptMetadata)
{
    // Sixteen signed bits run from -2^15 = -32768 to 2^15 - 1 = 32767. The slope and intercept
    // change nothing but are both needed, or there would be no rescale effect to inspect.
    Dataset d = GreyDataset(2, 2, 16, 16, true);
    SetFragments(d, {Bytes(8)});
    SetText(d, 0x00281053, {"1"});
    SetText(d, 0x00281052, {"0"});
    const PipelineView view = Inspect(ImageOf(d).CreatePresentationState().CreatePipeline(1));
    EXPECT_FLOAT_EQ(view.metadata.at("P-Min"), -32768);
    EXPECT_FLOAT_EQ(view.metadata.at("P-Max"), 32767);
    EXPECT_FLOAT_EQ(view.metadata.at("Rescale.Intercept.Min"), -32768);
    EXPECT_FLOAT_EQ(view.metadata.at("Rescale.Intercept.Max"), 32767);
}

// Checks the decision twice for each pair of attributes: as an effect in the pipeline and as
// values in the decoded frame, so the two cannot drift apart.
TEST(PresentationState, InversionFollowsPhotometricAndShape)
{
    struct Case {
        const char* photometric;
        const char* shape;
        bool inverted;
    };
    // As DCMTK shows them: the shape decides, and without one MONOCHROME1 is
    // shown with its lowest value white.
    for (const Case c : {Case{"MONOCHROME1", "IDENTITY", false}, Case{"MONOCHROME1", "INVERSE", true},
                         Case{"MONOCHROME2", "INVERSE", true}, Case{"MONOCHROME2", "IDENTITY", false},
                         Case{"MONOCHROME1", nullptr, true}, Case{"MONOCHROME2", nullptr, false}}) {
        SCOPED_TRACE(std::string(c.photometric) + " " + (c.shape ? c.shape : "-"));
        Dataset d = GreyDataset(2, 1, 16, 12, false, c.photometric);
        SetFragments(d, {Words({0, 1000})});
        // A null shape leaves the attribute out altogether, which is different from writing
        // IDENTITY: with MONOCHROME1 the first inverts and the second does not.
        if (c.shape)
            SetText(d, 0x20500020, {c.shape});
        const Image image = ImageOf(d);
        const Ko::Dicom::PresentationState state = image.CreatePresentationState();
        const PipelineView view = Inspect(state.CreatePipeline(4));
        EXPECT_EQ(view.effects.size(), c.inverted ? 1u : 0u);
        // Flag 4 alone keeps a window out of the result, so the samples are just scaled over the
        // 12-bit range.
        const Ko::Bitmap frame = image.GetFrame(0, state, 4);
        ASSERT_TRUE(frame.Get());
        ASSERT_EQ(frame.GetPixelFormat(), Ko::Gray32Float);
        const float* v = Samples<float>(frame);
        // 1000 / 4095 is about 0.244, and inverted about 0.756. The first sample, 0, is not needed
        // to tell the two apart.
        EXPECT_NEAR(v[1], c.inverted ? 1.0f - 1000.0f / 4095.0f : 1000.0f / 4095.0f, 1e-5f);
    }
}

TEST(PresentationState, ColourStateHasAnEmptyPipelineNamedByItsClass)
{
    Dataset d = GreyDataset(1, 1, 8, 8, false, "RGB");
    SetUnsigned(d, 0x00280002, 3);
    SetFragments(d, {Bytes(3)});
    const Ko::Dicom::PresentationState state = ImageOf(d).CreatePresentationState();
    // The class UID ends in .2 for colour, where the grey state above ends in .1; the display name
    // follows from it.
    EXPECT_STREQ(state.GetSopClassUid().Get()->data, "1.2.840.10008.5.1.4.1.1.11.2");
    const PipelineView view = Inspect(state.CreatePipeline(31));
    EXPECT_TRUE(view.effects.empty());
    EXPECT_EQ(view.displayName, "Color Softcopy Presentation State Storage");
    EXPECT_EQ(state->GetSopClassUid(nullptr), E_INVALIDARG);
}

// Twelve-bit data keep their full range through the floating-point frame:
// the window is applied to the stored values, not to a sixteenth of them.
TEST(PresentationState, TwelveBitWindowSeesStoredValues)
{
    Dataset d = GreyDataset(3, 1, 16, 12);
    SetFragments(d, {Words({900, 1200, 1500})});
    SetText(d, 0x00281050, {"1200"});
    // The DICOM linear window runs from 1200 - 0.5 - 200 = 999.5 to 1399.5, so 900 falls below it
    // and 1500 above.
    SetText(d, 0x00281051, {"401"});
    const Image image = ImageOf(d);
    const Ko::Bitmap frame = image.GetFrame(0, image.CreatePresentationState(), 31);
    ASSERT_TRUE(frame.Get());
    const float* v = Samples<float>(frame);
    EXPECT_NEAR(v[0], 0.0f, 1e-4f);
    // The centre sample is half a step above the middle: (1200 - 1199.5) / 400 + 0.5 = 0.50125.
    // The tolerance of 0.001 is smaller than that offset, so a plain 0.5 would not pass.
    EXPECT_NEAR(v[1], 0.5f + 0.5f / 400.0f, 1e-3f);
    EXPECT_NEAR(v[2], 1.0f, 1e-4f);
}

// Without Window Center a frame is windowed over the values it holds after
// the rescale, so a CT or an MR whose values fill a small part of the 16-bit
// range is shown with its whole contrast, not as a flat grey.
TEST(PresentationState, WithoutStoredWindowEachFrameIsShownOverItsOwnRange)
{
    struct Case {
        const char* what;
        bool isSigned;
        // Null means that neither slope nor intercept is written; the two are set together or not
        // at all.
        const char* slope;
        const char* intercept;
        std::vector<uint16_t> samples;
        float middle;  // display value of the second sample
    };
    // The middle of the first row is not read, since its lowest value is the fourth sample and
    // other checks apply. In the last row 10, 20 and 30 become 80, 60 and 40, so the order is
    // reversed.
    const Case cases[] = {
        {"signed CT with rescale", true, "1", "-1024", {128, 1000, 2191, 0xFF00}, 0.0f},
        {"signed MR without rescale", true, nullptr, nullptr, {127, 1136, 2145, 127}, (1136.0f - 127) / 2018},
        {"unsigned DX", false, nullptr, nullptr, {1200, 2500, 3800, 3800}, 0.5f},
        {"negative slope", false, "-2", "100", {10, 20, 30, 30}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dataset d = GreyDataset(4, 1, 16, 16, c.isSigned);
        SetFragments(d, {Words(c.samples)});
        if (c.slope) {
            SetText(d, 0x00281053, {c.slope});
            SetText(d, 0x00281052, {c.intercept});
        }
        const Image image = ImageOf(d);
        const Ko::Dicom::PresentationState state = image.CreatePresentationState();
        const Ko::Bitmap frame = image.GetFrame(0, state, 31);
        ASSERT_TRUE(frame.Get());
        ASSERT_EQ(frame.GetPixelFormat(), Ko::Gray32Float);
        const float* v = Samples<float>(frame);
        const bool inverted = c.slope && c.slope[0] == '-';
        // The window runs from -256 to 2191. Sample 128 lies 384 above the bottom of a span of
        // 2447, so it shows as about 0.157. The intercept moves both ends alike and cancels out.
        if (c.isSigned && c.slope) {
            // 0xFF00 is -256, the lowest stored value.
            EXPECT_NEAR(v[3], 0.0f, 1e-4f);
            EXPECT_NEAR(v[0], (128.0f + 256) / (2191 + 256), 1e-3f);
        } else {
            // A negative slope turns the smallest stored value into the largest rescaled one, so
            // the first sample is white and the third black.
            EXPECT_NEAR(v[0], inverted ? 1.0f : 0.0f, 1e-4f);
            EXPECT_NEAR(v[1], c.middle, 1e-3f);
        }
        EXPECT_NEAR(v[2], inverted ? 0.0f : 1.0f, 1e-4f);
        // The window is the frame's, not one of the state's transforms.
        EXPECT_EQ(Inspect(state.CreatePipeline(2)).effects, std::vector<std::string>{});
        // Without flag 2 nothing windows the frame.
        const Ko::Bitmap plain = image.GetFrame(0, state, 1);
        ASSERT_TRUE(plain.Get());
        if (!c.slope) {
            // Without a window the value is scaled over the full 16-bit range: 2500 / 65535 is
            // about 0.038, and the signed 1136 gives (1136 + 32768) / 65535, about 0.517. The
            // samples are kept as unsigned words, so signed ones are converted back first.
            EXPECT_NEAR(Samples<float>(plain)[1],
                        (static_cast<float>(c.isSigned ? static_cast<int16_t>(c.samples[1]) : c.samples[1]) -
                         static_cast<float>(c.isSigned ? -32768 : 0)) /
                            65535.0f,
                        1e-4f);
        }
    }
}

// 8-bit samples are display values: without a window they are shown as stored.
TEST(PresentationState, WithoutStoredWindowEightBitSamplesAreShownAsStored)
{
    Dataset d = GreyDataset(3, 1, 8, 8);
    // Three pixels and a pad byte to make the length even. The pad byte 0 is not a sample and must
    // not show up in the frame.
    SetFragments(d, {std::vector<uint8_t>{96, 100, 255, 0}});
    const Image image = ImageOf(d);
    const Ko::Bitmap frame = image.GetFrame(0, image.CreatePresentationState(), 31);
    ASSERT_TRUE(frame.Get());
    const float* v = Samples<float>(frame);
    // Windowed over its own range of 96 to 255 the first sample would be 0; scaled as stored it is
    // 96 / 255, about 0.376.
    EXPECT_NEAR(v[0], 96.0f / 255, 1e-4f);
    EXPECT_NEAR(v[1], 100.0f / 255, 1e-4f);
    EXPECT_NEAR(v[2], 1.0f, 1e-4f);
}

// ---- the bitmap decoder over DICOM bytes --------------------------------

std::vector<uint8_t> Part10Bytes(const Dataset& dataset)
{
    // The file meta information goes into the dataset itself, so the caller's dataset is changed,
    // and a transfer syntax set before is replaced by explicit VR little endian.
    SetText(dataset, 0x00020010, {"1.2.840.10008.1.2.1"}, 0x4955);
    SetText(dataset, 0x00020002, {"1.2.840.10008.5.1.4.1.1.7"}, 0x4955);
    SetText(dataset, 0x00020003, {"1.2.3.4"}, 0x4955);
    Ko::Handle<Ko::IBuffer> buffer;
    EXPECT_EQ(Ko_WriteDicomDataset(dataset.Get(), buffer.ReleaseAndGetAddressOf()), S_OK);
    if (!buffer.Get())
        return {};
    const auto* data = static_cast<const uint8_t*>(buffer->GetData());
    // The bytes are copied because the buffer handle is released when this function returns.
    return std::vector<uint8_t>(data, data + buffer->GetSize());
}

TEST(DicomBitmapDecoder, DecodesEveryFrameThroughTheImagesOwnState)
{
    Dataset d = GreyDataset(2, 1, 16, 12, false, "MONOCHROME1");
    SetText(d, 0x20500020, {"INVERSE"});
    // Each frame is two samples of two bytes, so the eight bytes are two frames, the second with
    // the values in reverse order.
    std::vector<uint8_t> two = Words({0, 4095, 4095, 0});
    SetFragments(d, {two});
    const std::vector<uint8_t> bytes = Part10Bytes(d);
    ASSERT_FALSE(bytes.empty());
    Ko::Handle<Ko::IBitmapDecoder> decoder;
    ASSERT_EQ(Ko_CreateBitmapDecoder(bytes.data(), static_cast<UINT>(bytes.size()), decoder.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(decoder->GetFrameCount(), 2u);
    for (UINT i = 0; i < 2; ++i) {
        Ko::Bitmap frame;
        ASSERT_EQ(decoder->GetFrame(i, frame.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(frame.GetPixelFormat(), Ko::Gray32Float);
        // The first stored samples are 0 and 4095, which the inversion turns into 1 and 0. The
        // different results also show that the index picks the frame.
        EXPECT_NEAR(Samples<float>(frame)[0], i == 0 ? 1.0f : 0.0f, 1e-5f);  // MONOCHROME1 shown inverted
    }
    Ko::Handle<Ko::Dicom::IDataset> dataset;
    // The decoder also gives access to the parsed dataset, so a caller can read attributes without
    // parsing the bytes again.
    EXPECT_EQ(decoder->QueryInterface(Ko::Dicom::IDataset::IID,
                                      reinterpret_cast<void**>(dataset.ReleaseAndGetAddressOf())),
              S_OK);
    Ko::Bitmap beyond;
    EXPECT_EQ(decoder->GetFrame(2, beyond.ReleaseAndGetAddressOf()), E_BOUNDS);
}

TEST(DicomBitmapDecoder, RefusesBytesNoCodecKnows)
{
    // A DICOM file has a 128-byte preamble and then the letters DICM. These 100 bytes end before
    // that place; the 400 below reach past it but hold other bytes there.
    const std::vector<uint8_t> noise(100, 0x5A);
    Ko::Handle<Ko::IBitmapDecoder> decoder;
    EXPECT_EQ(Ko_CreateBitmapDecoder(noise.data(), 100, decoder.ReleaseAndGetAddressOf()), kUnknownImageFormat);
    std::vector<uint8_t> notDicom(400, 0x5A);
    EXPECT_EQ(Ko_CreateBitmapDecoder(notDicom.data(), 400, decoder.ReleaseAndGetAddressOf()), kUnknownImageFormat);
}

TEST(DicomBitmapDecoder, DatasetWithoutPixelsHasNoFrames)
{
    Dataset d;
    // Any attribute outside the pixel data will do: the bytes are a valid DICOM file, and the
    // decoder is created although there is nothing to decode.
    SetText(d, 0x00100010, {"Nobody"});
    const std::vector<uint8_t> bytes = Part10Bytes(d);
    Ko::Handle<Ko::IBitmapDecoder> decoder;
    ASSERT_EQ(Ko_CreateBitmapDecoder(bytes.data(), static_cast<UINT>(bytes.size()), decoder.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(decoder->GetFrameCount(), 0u);
    Ko::Bitmap frame;
    // With no image behind the decoder the answer is E_POINTER, and not the E_BOUNDS that an index
    // past the last frame gets above.
    EXPECT_EQ(decoder->GetFrame(0, frame.ReleaseAndGetAddressOf()), E_POINTER);
}

}  // namespace image_tests
