// The intraoral enhancement's stages on planes: width × height floats,
// row-major, no padding, 16-byte aligned, intensities in [0, 1]. Every
// stage gives the same value per element whichever way the rows are split
// among the parallel-loop workers. Stages that need working memory answer
// false when it cannot be had (the plane is then as it was or partly done,
// and the caller drops it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace FastImaging {

// The largest working buffer a stage asks for; larger ones come only from
// sizes no screen offers (a settings file from elsewhere) and are refused.
inline constexpr uint64_t kMaxWorkingBytes = uint64_t(1) << 34;

void MinMax(const float* values, size_t count, float& min, float& max);
void AddArrays(float* values, size_t count, const float* other);
void SubtractScalar(size_t count, float* values, float s);
void MultiplyScalar(size_t count, float* values, float s);
void DivideScalar(size_t count, float* values, float s);
// values[i] raised to e by a short log2/exp2 approximation.
void PowerInPlace(float* values, size_t count, float e);
// values[i] × before raised to e, times after: three passes' per-element
// steps in one.
void ScaledPowerInPlace(float* values, size_t count, float before, float e, float after);

void ApplyGamma(float* values, size_t count, float gamma);
void CompressBlackWhite(float* values, size_t count, float low, float high, float blackFraction, float whiteFraction);
// A plane whose values are all equal is left as it is.
void StretchToRange(size_t count, float* values, float low, float high);
bool CrossMedian(float* plane, uint32_t width, uint32_t height);

// The section equalisation works on greys: a plane value v is the grey
// 255 × v cut to a byte (values stay within [0, 1]; anything else becomes a
// byte without leaving the integer range). A select rather than a branch,
// so that the loops over a plane are vectorised.
inline uint8_t GreyOf(float v)
{
    const float scaled = 255.0f * v;
    const bool inRange = scaled > -2147483648.0f && scaled < 2147483648.0f;
    const float kept = inRange ? scaled : 0.0f;
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(kept)) & 0xFFu);
}

// The enhancement's first stages up to the cross median, on the greys the
// sections are worked out from, without the float planes between them:
// CompressBlackWhite's result as greys; EqualizeSections on them in place
// (sections across and down above 0); the table by which EqualizeSections
// turns its greys into the stretched plane; CrossMedian of such a plane as
// greys (the table rises with the grey, so the median of the table's values
// is the table's value of the greys' median), into `out`, border included;
// and the plane from greys through the table. False when working memory
// could not be had.
void CompressBlackWhiteToGreys(const float* values, size_t count, float low, float high, float blackFraction,
                               float whiteFraction, uint8_t* grey);
bool EqualizeSectionGreys(uint8_t* grey, uint32_t width, uint32_t height, uint32_t sectionsAcross,
                          uint32_t sectionsDown, float factor);
void StretchedGreyTable(const uint8_t* grey, uint64_t count, float* table);
void CrossMedianOfGreys(const uint8_t* grey, uint32_t width, uint32_t height, uint8_t* out);
void PlaneOfGreys(const uint8_t* grey, uint64_t count, const float* table, float* plane);

// Sectioned contrast equalisation. Sections across or down of 0 leave the
// plane unchanged.
bool EqualizeSections(float* plane, uint32_t width, uint32_t height, uint32_t sectionsAcross, uint32_t sectionsDown,
                      float factor);
uint32_t SectionClipLimit(float factor, uint32_t sectionWidth, uint32_t sectionHeight);
void MakeSectionHistogram(const uint8_t* grey, uint32_t width, uint32_t height, uint32_t rx, uint32_t ry, uint32_t xs,
                          uint32_t ys, uint32_t* histogram, uint32_t& count);
void ClipSectionHistogram(uint32_t* histogram, uint32_t bins, uint32_t limit);
void MapSectionHistogram(uint32_t* histogram, uint32_t count);
void InterpolateSectionBand(uint32_t bandRow, uint32_t bandColumn, uint8_t* grey, uint32_t width, uint32_t height,
                            uint32_t xs, uint32_t ys, const uint32_t* lu, const uint32_t* ru, const uint32_t* lb,
                            const uint32_t* rb, uint32_t subX, uint32_t subY);

// Kernel filters.
void PadReplicate(uint32_t p, const float* plane, uint32_t width, uint32_t height, float* padded);
bool Transpose(float* values, uint32_t width, uint32_t height);
void ConvolveRow(uint32_t n, float* out, uint32_t count, const float* in, const float* kernel);
bool Convolve2D(float* plane, uint32_t width, uint32_t height, const float* kernel, uint32_t c);
void MakeDefinitionKernel(uint32_t n, float* kernel, float a);
// False (and the kernel unusable) when its total is not above 0.
bool MakePostSharpenKernel(float* kernel, uint32_t rows, uint32_t columns, float s, double q);
// A mask of 0 leaves the plane unchanged.
bool EnhanceDefinition(float* plane, uint32_t width, uint32_t height, uint32_t n, double factor);
bool AdjustNoise(float* plane, uint32_t width, uint32_t height, uint32_t n);
// A kernel whose total is not above 0 (factor 100 or more) leaves the plane unchanged.
bool PostSharpen(float* plane, uint32_t width, uint32_t height, uint32_t c, float factor);

}  // namespace FastImaging
