// Pixel-format conversion: the sample, luminance and channel rules as one
// table of cases, every accepted pair, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bitmap_test_support.h"
#include "kobitmap/convert.h"

namespace convert_test {

using bitmap_test::Make;
using bitmap_test::Samples;
using ko::codec::convert_pixels;

// Sources and targets as bytes so that one table holds every sample type.
template <class T>
std::vector<uint8_t> Bytes(std::initializer_list<T> values)
{
    // The bytes keep the machine's own order, so a uint16_t of 257 becomes the bytes 1, 1 and a
    // float its four raw bytes. That is the layout the pixel buffers hold, so inputs and expected
    // results can be compared without decoding.
    std::vector<uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), std::data(values), out.size());
    return out;
}

// One conversion of a single-row image. The width is not stored: the test derives it from the size
// of `in` and the source format, so `in` must hold whole pixels. `resultFormat` stands apart from
// `target` because the format of the result is checked in its own right.
struct Case {
    const char* name;
    uint32_t source;
    std::vector<uint8_t> in;
    uint32_t target;
    uint32_t resultFormat;
    std::vector<uint8_t> out;
};

// Each entry pins one rule at a value where a near miss would show. Expected floats are compared
// byte for byte, so they must be exactly the values the conversion produces, not close ones.
std::vector<Case> Cases()
{
    // Narrowing integers divides by 257 and cuts off: 65534 gives 254 and 256 gives 0, where a
    // shift by eight bits would give 255 and 1. Floats round instead: 0.5 * 255 = 127.5 gives 128.
    // Red in Rgb24 weighs 0.2126 * 255 = 54.2, so 54, and Gray16 widens that 8-bit result: 54 *
    // 257 = 13878. Rgb48 green is weighed at full depth: 0.7152 * 65535 = 46870.6, cut to 46870.
    // Premultiplying 200 by alpha 128 gives 200 * 128 / 255 = 100.4, so 100.
    return {
        {"Gray16 65535 to Gray8", Ko::Gray16, Bytes<uint16_t>({65535, 65534, 256, 0}), Ko::Gray8, Ko::Gray8,
         Bytes<uint8_t>({255, 254, 0, 0})},
        {"Gray32Float to Gray8 rounds and limits", Ko::Gray32Float, Bytes<float>({0.5f, -0.1f, 1.2f, 0.0f}), Ko::Gray8,
         Ko::Gray8, Bytes<uint8_t>({128, 0, 255, 0})},
        {"Gray32Float to GrayInt32", Ko::Gray32Float, Bytes<float>({2.0f, -1.0f}), Ko::GrayInt32, Ko::GrayInt32,
         Bytes<int32_t>({131070, 0})},
        {"GrayInt8 to Gray8", Ko::GrayInt8, Bytes<int8_t>({-128, 127}), Ko::Gray8, Ko::Gray8, Bytes<uint8_t>({0, 255})},
        {"GrayInt8 to Gray16", Ko::GrayInt8, Bytes<int8_t>({-128, 127}), Ko::Gray16, Ko::Gray16,
         Bytes<uint16_t>({0, 65535})},
        {"GrayInt16 to Gray8", Ko::GrayInt16, Bytes<int16_t>({-32768, 32767}), Ko::Gray8, Ko::Gray8,
         Bytes<uint8_t>({0, 255})},
        {"GrayInt32 to Gray8 limits", Ko::GrayInt32, Bytes<int32_t>({300, -5}), Ko::Gray8, Ko::Gray8,
         Bytes<uint8_t>({255, 0})},
        {"GrayInt32 to Gray32Float unscaled", Ko::GrayInt32, Bytes<int32_t>({300, -5}), Ko::Gray32Float,
         Ko::Gray32Float, Bytes<float>({300.0f, -5.0f})},
        {"Gray8 to Gray16 and float", Ko::Gray8, Bytes<uint8_t>({255, 1}), Ko::Gray16, Ko::Gray16,
         Bytes<uint16_t>({65535, 257})},
        {"Gray8 to Gray64Float", Ko::Gray8, Bytes<uint8_t>({255, 51}), Ko::Gray64Float, Ko::Gray64Float,
         Bytes<double>({1.0, 0.2})},
        {"Gray8 to Rgba32 replicates, alpha full", Ko::Gray8, Bytes<uint8_t>({9}), Ko::Rgba32, Ko::Rgba32,
         Bytes<uint8_t>({9, 9, 9, 255})},
        {"Gray16 to Rgba128Float alpha 1", Ko::Gray16, Bytes<uint16_t>({65535}), Ko::Rgba128Float, Ko::Rgba128Float,
         Bytes<float>({1.0f, 1.0f, 1.0f, 1.0f})},
        {"Rgb24 red to Gray8", Ko::Rgb24, Bytes<uint8_t>({255, 0, 0}), Ko::Gray8, Ko::Gray8, Bytes<uint8_t>({54})},
        {"Rgb24 red to Gray16", Ko::Rgb24, Bytes<uint8_t>({255, 0, 0}), Ko::Gray16, Ko::Gray16,
         Bytes<uint16_t>({13878})},
        {"Bgr24 red to Gray8", Ko::Bgr24, Bytes<uint8_t>({0, 0, 255}), Ko::Gray8, Ko::Gray8, Bytes<uint8_t>({54})},
        {"Rgb48 to Gray8", Ko::Rgb48, Bytes<uint16_t>({65535, 65535, 65535}), Ko::Gray8, Ko::Gray8,
         Bytes<uint8_t>({255})},
        {"RgbInt96 to Gray16 limits", Ko::RgbInt96, Bytes<int32_t>({-1000, -1000, -1000, 100000, 100000, 100000}),
         Ko::Gray16, Ko::Gray16, Bytes<uint16_t>({0, 65535})},
        {"Rgb96Float to Gray8", Ko::Rgb96Float, Bytes<float>({1.0f, 1.0f, 1.0f}), Ko::Gray8, Ko::Gray8,
         Bytes<uint8_t>({255})},
        {"Rgb24 to Bgr24", Ko::Rgb24, Bytes<uint8_t>({10, 20, 30}), Ko::Bgr24, Ko::Bgr24, Bytes<uint8_t>({30, 20, 10})},
        {"Rgb24 to Rgba32", Ko::Rgb24, Bytes<uint8_t>({10, 20, 30}), Ko::Rgba32, Ko::Rgba32,
         Bytes<uint8_t>({10, 20, 30, 255})},
        {"Bgra32 to Rgba32", Ko::Bgra32, Bytes<uint8_t>({1, 2, 3, 4}), Ko::Rgba32, Ko::Rgba32,
         Bytes<uint8_t>({3, 2, 1, 4})},
        {"Bgra32 to Rgb24 drops alpha", Ko::Bgra32, Bytes<uint8_t>({1, 2, 3, 4}), Ko::Rgb24, Ko::Rgb24,
         Bytes<uint8_t>({3, 2, 1})},
        {"Bgra32 to Rgba64", Ko::Bgra32, Bytes<uint8_t>({1, 2, 3, 4}), Ko::Rgba64, Ko::Rgba64,
         Bytes<uint16_t>({771, 514, 257, 1028})},
        {"Bgra64 alpha to float", Ko::Bgra64, Bytes<uint16_t>({0, 0, 0, 65535}), Ko::Rgba128Float, Ko::Rgba128Float,
         Bytes<float>({0.0f, 0.0f, 0.0f, 1.0f})},
        {"Pbgra32 source read straight", Ko::Pbgra32, Bytes<uint8_t>({10, 20, 30, 128}), Ko::Rgba32, Ko::Rgba32,
         Bytes<uint8_t>({30, 20, 10, 128})},
        {"Pbgra32 target of an opaque source", Ko::Rgb24, Bytes<uint8_t>({10, 20, 30}), Ko::Pbgra32, Ko::Pbgra32,
         Bytes<uint8_t>({30, 20, 10, 255})},
        {"Prgba128Float target of grey", Ko::Gray8, Bytes<uint8_t>({0}), Ko::Prgba128Float,
         Ko::Prgba128Float, Bytes<float>({0.0f, 0.0f, 0.0f, 1.0f})},
        {"Bgra32 to Pbgra32 premultiplies", Ko::Bgra32, Bytes<uint8_t>({200, 100, 50, 128, 255, 255, 255, 0}),
         Ko::Pbgra32, Ko::Pbgra32, Bytes<uint8_t>({100, 50, 25, 128, 0, 0, 0, 0})},
        {"Rgba32 to Pbgra32 premultiplies", Ko::Rgba32, Bytes<uint8_t>({50, 100, 200, 128}), Ko::Pbgra32,
         Ko::Pbgra32, Bytes<uint8_t>({100, 50, 25, 128})},
        {"Rgba64 to Prgba64 premultiplies", Ko::Rgba64, Bytes<uint16_t>({65535, 32768, 0, 32768}), Ko::Prgba64,
         Ko::Prgba64, Bytes<uint16_t>({32768, 16384, 0, 32768})},
        {"Bgra32 to Pbgra64 premultiplies", Ko::Bgra32, Bytes<uint8_t>({255, 0, 0, 0}), Ko::Pbgra64, Ko::Pbgra64,
         Bytes<uint16_t>({0, 0, 0, 0})},
        {"Rgba128Float to Prgba128Float premultiplies", Ko::Rgba128Float, Bytes<float>({1.0f, 0.5f, 0.25f, 0.5f}),
         Ko::Prgba128Float, Ko::Prgba128Float, Bytes<float>({0.5f, 0.25f, 0.125f, 0.5f})},
        {"Prgba32 to Pbgra32 is not premultiplied twice", Ko::Prgba32, Bytes<uint8_t>({100, 50, 25, 128}),
         Ko::Pbgra32, Ko::Pbgra32, Bytes<uint8_t>({25, 50, 100, 128})},
        {"12-bit grey keeps its values in Gray16", 0x1100C, Bytes<uint16_t>({4095, 17}), Ko::Gray16, Ko::Gray16,
         Bytes<uint16_t>({4095, 17})},
        {"1-bit grey keeps its values in Gray8", 0x11001, Bytes<uint8_t>({1, 0}), Ko::Gray8, Ko::Gray8,
         Bytes<uint8_t>({1, 0})},
        {"Gray64Float to Gray16 nearest", Ko::Gray64Float, Bytes<double>({0.5}), Ko::Gray16, Ko::Gray16,
         Bytes<uint16_t>({32768})},
        {"GrayInt16 to Gray32Float", Ko::GrayInt16, Bytes<int16_t>({32767}), Ko::Gray32Float, Ko::Gray32Float,
         Bytes<float>({1.0f})},
        {"Rgb48 to Gray16 luminance", Ko::Rgb48, Bytes<uint16_t>({0, 65535, 0}), Ko::Gray16, Ko::Gray16,
         Bytes<uint16_t>({46870})},
    };
}

// Runs the table through convert_pixels and also checks that width and resolution survive the
// change of format.
TEST(ConvertPixels, FollowsTheConversionRules)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A format code holds the samples per pixel in bits 12 to 15 and the bits per sample in
        // the low byte. Rounding up gives the stored size of the narrow formats: 0x1100C is (1 *
        // 12 + 7) / 8 = 2 bytes, and 0x11001 is (1 * 1 + 7) / 8 = 1 byte.
        const uint32_t bpp = (((c.source >> 12) & 0xF) * (c.source & 0xFF) + 7) / 8;
        ko::pixel_buffer source = Make<uint8_t>(static_cast<uint32_t>(c.in.size() / bpp), 1, c.source, c.in);
        // The two resolutions differ so that a result with x and y swapped, or one copied into
        // both, fails.
        source.dpiX = 72.0;
        source.dpiY = 144.0;
        const ko::pixel_buffer result = convert_pixels(c.target, source);
        EXPECT_EQ(result.format, c.resultFormat);
        EXPECT_EQ(result.width, source.width);
        EXPECT_EQ(result.dpiX, 72.0);
        EXPECT_EQ(result.dpiY, 144.0);
        EXPECT_EQ(Samples<uint8_t>(result), c.out);
    }
}

// The white test pairs each of these with each entry of kTargets, so a format belongs here only if
// all those targets accept it. Its samples must also be whole bytes: the test divides by bits / 8,
// which would be zero for a 1-bit format.
const uint32_t kSources[] = {Ko::Gray8,   Ko::Gray16,     Ko::Gray32Float, Ko::Gray64Float, Ko::GrayInt8,
                             Ko::GrayInt16, Ko::GrayInt32, Ko::Bgr24,       Ko::Bgr48,       Ko::Bgra32,
                             Ko::Bgra64,  Ko::Pbgra32,    Ko::Rgb24,       Ko::Rgb48,       Ko::Rgb96Float,
                             Ko::Rgb192Float, Ko::RgbInt96, Ko::Rgba32,    Ko::Rgba64,      Ko::Rgba128Float,
                             Ko::Prgba32};
// GrayInt32 is the one signed target, and the check for signed results relies on that by reading
// four bytes a sample. GrayInt8, GrayInt16 and RgbInt96 cannot join the list, since the refusal
// test expects them to be turned down for a Gray8 source.
const uint32_t kTargets[] = {Ko::Gray8,    Ko::Gray16,      Ko::Gray32Float, Ko::Gray64Float, Ko::GrayInt32,
                             Ko::Bgr24,    Ko::Bgr48,       Ko::Rgb24,       Ko::Rgb48,       Ko::Rgb96Float,
                             Ko::Rgb192Float, Ko::Bgra32,   Ko::Bgra64,      Ko::Rgba32,      Ko::Rgba64,
                             Ko::Rgba128Float, Ko::Pbgra32, Ko::Pbgra64,     Ko::Prgba32,     Ko::Prgba64,
                             Ko::Prgba128Float};

// White of a source as a signed 32-bit sample or a float from a signed
// 32-bit source: those rules copy values unscaled.
double UnscaledWhite(uint32_t source)
{
    // Bits 8 to 11 of a format code give the sample type: 1 is floating point, 2 is signed, and
    // the remaining formats used here are unsigned.
    const uint32_t bits = source & 0xFF, type = (source >> 8) & 0xF;
    // GrayInt16 white arrives in GrayInt32 as 32767, not stretched to 65535. The nominal white of
    // a signed 32-bit sample is 65535, far below what the type can hold.
    if (type == 2)
        return bits == 8 ? 127 : bits == 16 ? 32767 : 65535;
    // Float sources are the scaled case: 1.0 becomes 65535 in a signed 32-bit sample.
    if (type == 1)
        return 65535;
    return bits == 8 ? 255 : 65535;
}

TEST(ConvertPixels, EveryAcceptedPairConvertsWhiteToWhite)
{
    // White (the nominal maximum) stays white through every pair: the
    // rescaling and channel placement meet at the ends of the range.
    for (uint32_t source : kSources) {
        ko::pixel_buffer in;
        in.Allocate(3, 2, source);
        const uint32_t bits = source & 0xFF;
        const uint32_t type = (source >> 8) & 0xF;
        // This counts samples, not pixels, so colour and alpha are filled alike. Full alpha
        // matters for the premultiplied targets, where a lower alpha would darken the white.
        const std::size_t count = in.GetByteLength() / (bits / 8);
        for (std::size_t i = 0; i < count; ++i) {
            uint8_t* p = in.pixels + i * (bits / 8);
            if (type == 1 && bits == 32) {
                const float one = 1.0f;
                std::memcpy(p, &one, 4);
            } else if (type == 1) {
                const double one = 1.0;
                std::memcpy(p, &one, 8);
            } else if (type == 2) {
                // Copying the first bits / 8 bytes of a 64-bit value yields the right sample on a
                // little-endian machine, where the low-order bytes come first. One statement thus
                // serves 8, 16 and 32 bits.
                const int64_t top = bits == 8 ? 127 : bits == 16 ? 32767 : 65535;
                std::memcpy(p, &top, bits / 8);
            } else {
                // All bits set is the maximum of an unsigned sample of either width, 255 or 65535.
                std::memset(p, 0xFF, bits / 8);
            }
        }
        for (uint32_t target : kTargets) {
            SCOPED_TRACE(std::to_string(source) + " to " + std::to_string(target));
            const ko::pixel_buffer out = convert_pixels(target, in);
            ASSERT_EQ(out.format, ko::codec::converted_format(target));
            // From here on the layout is read from the result's own format rather than from the
            // target asked for, which is why the format is asserted first.
            const uint32_t outBits = out.format & 0xFF;
            const uint32_t outType = (out.format >> 8) & 0xF;
            const std::size_t samples = out.GetByteLength() / (outBits / 8);
            for (std::size_t i = 0; i < samples; ++i) {
                const uint8_t* p = out.pixels + i * (outBits / 8);
                // In the four-sample formats alpha comes last, whether the colours run red first
                // or blue first.
                const bool alpha = (out.format >> 12 & 0xF) == 4 && i % 4 == 3;
                // Signed 32-bit sources are copied into float unscaled, so their white is 65535.0.
                // Alpha is not part of that rule: these sources have none, and the conversion
                // supplies the full value 1.0.
                const double floatWhite = type == 2 && bits == 32 && !alpha ? 65535.0 : 1.0;
                if (outType == 1 && outBits == 32) {
                    float v;
                    std::memcpy(&v, p, 4);
                    // The tolerance grows with the expected white: 0.00001 around 1.0, about 0.66
                    // around 65535.
                    ASSERT_NEAR(v, floatWhite, 1e-5 * floatWhite) << "sample " << i;
                } else if (outType == 1) {
                    double v;
                    std::memcpy(&v, p, 8);
                    ASSERT_NEAR(v, floatWhite, 1e-5 * floatWhite) << "sample " << i;
                } else if (outType == 2) {
                    int32_t v;
                    std::memcpy(&v, p, 4);
                    ASSERT_EQ(v, UnscaledWhite(source)) << "sample " << i;
                } else {
                    // Full white is 0xFF in each byte for 8-bit and 16-bit samples alike, so the
                    // check needs neither the sample width nor the byte order.
                    for (uint32_t b = 0; b < outBits / 8; ++b)
                        ASSERT_EQ(p[b], 0xFF) << "sample " << i;
                }
            }
        }
    }
}

// Asking for the format the source already has must not hand back shared pixels. The differing
// pointers show it, and the write through the copy confirms that the source keeps its value.
TEST(ConvertPixels, SameFormatIsAFreshCopy)
{
    ko::pixel_buffer source = Make<uint8_t>(2, 1, Ko::Gray8, {5, 6});
    ko::pixel_buffer copy = convert_pixels(Ko::Gray8, source);
    EXPECT_NE(copy.pixels, source.pixels);
    copy.pixels[0] = 99;
    EXPECT_EQ(source.pixels[0], 5);
}

// A width of zero with a height of 4 is valid input. The result still takes the target format and
// keeps the height, so a caller can rely on both even when there are no pixels.
TEST(ConvertPixels, EmptySourceGivesEmptyResult)
{
    ko::pixel_buffer source;
    source.Allocate(0, 4, Ko::Rgb24);
    const ko::pixel_buffer out = convert_pixels(Ko::Gray16, source);
    EXPECT_EQ(out.format, uint32_t{Ko::Gray16});
    EXPECT_EQ(out.height, 4u);
    EXPECT_EQ(out.GetByteLength(), 0u);
}

// Acceptance depends on the pair, not on either format alone: 0x1100C converts to Gray16 in the
// table above but is refused for Gray8, and 0x11001 converts to Gray8 but not to Rgb24.
TEST(ConvertPixels, RefusesFormatsOutsideTheTables)
{
    struct Refused {
        uint32_t source, target;
    };
    const Refused cases[] = {
        {Ko::Gray8, Ko::Indexed8},    {Ko::Gray8, Ko::PlanarRgb24}, {Ko::Gray8, Ko::GrayInt16},
        {Ko::Gray8, Ko::GrayInt8},    {Ko::Gray8, Ko::RgbInt96},    {Ko::Prgba64, Ko::Gray8},
        {Ko::Indexed8, Ko::Rgb24},    {Ko::PlanarRgb24, Ko::Rgb24}, {0x1100C, Ko::Gray8},
        {0x11004, Ko::Gray16},        {0x11001, Ko::Rgb24},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " to " + std::to_string(c.target));
        ko::pixel_buffer source;
        // The image has pixels, so the refusal cannot be mistaken for the handling of an empty
        // source.
        source.Allocate(2, 2, c.source);
        // The exception is caught by hand because its message is checked too. ADD_FAILURE records
        // a conversion that went through and lets the remaining pairs run.
        try {
            convert_pixels(c.target, source);
            ADD_FAILURE() << "converted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid format");
        }
    }
}

}  // namespace convert_test
