// Reading and writing the pixel attributes of a dataset for the image code:
// first values as numbers or text, and whole new elements written in one go.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "kodicom/dataset.h"

namespace Vu::Dicom::attributes {

namespace tags {
constexpr uint32_t TransferSyntaxUid = 0x00020010;
constexpr uint32_t SopClassUid = 0x00080016;
constexpr uint32_t ImagerPixelSpacing = 0x00181164;
constexpr uint32_t SamplesPerPixel = 0x00280002;
constexpr uint32_t PhotometricInterpretation = 0x00280004;
constexpr uint32_t PlanarConfiguration = 0x00280006;
constexpr uint32_t NumberOfFrames = 0x00280008;
constexpr uint32_t Rows = 0x00280010;
constexpr uint32_t Columns = 0x00280011;
constexpr uint32_t PixelSpacing = 0x00280030;
constexpr uint32_t BitsAllocated = 0x00280100;
constexpr uint32_t BitsStored = 0x00280101;
constexpr uint32_t HighBit = 0x00280102;
constexpr uint32_t PixelRepresentation = 0x00280103;
constexpr uint32_t WindowCenter = 0x00281050;
constexpr uint32_t WindowWidth = 0x00281051;
constexpr uint32_t RescaleIntercept = 0x00281052;
constexpr uint32_t RescaleSlope = 0x00281053;
constexpr uint32_t VoiLutFunction = 0x00281056;
constexpr uint32_t RedPaletteDescriptor = 0x00281101;
constexpr uint32_t GreenPaletteDescriptor = 0x00281102;
constexpr uint32_t BluePaletteDescriptor = 0x00281103;
constexpr uint32_t RedPaletteData = 0x00281201;
constexpr uint32_t GreenPaletteData = 0x00281202;
constexpr uint32_t BluePaletteData = 0x00281203;
constexpr uint32_t LossyImageCompression = 0x00282110;
constexpr uint32_t LossyImageCompressionRatio = 0x00282112;
constexpr uint32_t LossyImageCompressionMethod = 0x00282114;
constexpr uint32_t PresentationLutShape = 0x20500020;
constexpr uint32_t PixelData = 0x7FE00010;
}  // namespace tags

// The first value, when the element is present, has one and it reads as the type.
std::optional<uint64_t> FirstUnsigned(const Dataset& dataset, uint32_t tag) noexcept;
std::optional<int64_t> FirstSigned(const Dataset& dataset, uint32_t tag) noexcept;
std::optional<std::string> FirstText(const Dataset& dataset, uint32_t tag) noexcept;
// The index-th value as text.
std::optional<std::string> TextAt(const Dataset& dataset, uint32_t tag, unsigned index) noexcept;

// Case-blind comparison of ASCII text.
bool SameText(std::string_view a, std::string_view b) noexcept;

// New elements replacing any of the same tag. Raise std::bad_alloc.
void WriteUnsigned(Dataset& dataset, uint32_t tag, uint16_t vr, uint64_t value);
void WriteTexts(Dataset& dataset, uint32_t tag, uint16_t vr, std::initializer_list<std::string_view> values);
inline void WriteText(Dataset& dataset, uint32_t tag, uint16_t vr, std::string_view value)
{
    WriteTexts(dataset, tag, vr, {value});
}
inline void Remove(Dataset& dataset, uint32_t tag) noexcept { dataset.Take(tag); }

}  // namespace Vu::Dicom::attributes
