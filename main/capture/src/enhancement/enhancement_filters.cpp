#include "capture/enhancement_filters.h"

#include <algorithm>

#include "imaging/convolution.h"
#include "imaging/crop.h"
#include "imaging/filters16.h"
#include "imaging/flips.h"
#include "imaging/geometry16.h"
#include "imaging/histogram_tone.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"
#include "imaging/point_tone.h"
#include "imaging/resize.h"
#include "imaging/rotate_custom.h"
#include "imaging/tone16.h"
#include "utility/buffered_file.h"
#include "utility/colour_helpers.h"
#include "utility/translator.h"

namespace {

// Parameters are stored as 32-bit patterns and taken as they are: the
// formats print them unsigned, the operations take sizes unsigned.
unsigned long Unsigned(int32_t value) { return static_cast<uint32_t>(value); }
uint32_t Size(int32_t value) { return static_cast<uint32_t>(value); }

template <class... Values>
BOOL ReadAll(COSPBufferedFile& file, Values&... values)
{
    return (file.Read(values) && ...);
}

template <class... Values>
BOOL WriteAll(COSPBufferedFile& file, const Values&... values)
{
    return (file.Write(values) && ...);
}

}  // namespace

CFilter_Invert::CFilter_Invert() : CFilterBaseObject(kTypeId) {}

CFilter_Invert* CFilter_Invert::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Invert;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Invert::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Invert Image");
    parameters.Empty();
}

CFilterBaseObject* CFilter_Invert::Clone() const
{
    auto* copy = new CFilter_Invert;
    return copy;
}

BOOL CFilter_Invert::ReadParameters(COSPBufferedFile& /*file*/) { return TRUE; }

BOOL CFilter_Invert::WriteParameters(COSPBufferedFile& /*file*/) const { return TRUE; }

COIPImage* CFilter_Invert::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPInvert(image, progress);
}

COIPImage16Bit* CFilter_Invert::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPInvert16(image, progress);
}

CFilter_FlipV::CFilter_FlipV() : CFilterBaseObject(kTypeId) {}

CFilter_FlipV* CFilter_FlipV::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_FlipV;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_FlipV::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Flip Vertically");
    parameters.Empty();
}

CFilterBaseObject* CFilter_FlipV::Clone() const
{
    auto* copy = new CFilter_FlipV;
    return copy;
}

BOOL CFilter_FlipV::ReadParameters(COSPBufferedFile& /*file*/) { return TRUE; }

BOOL CFilter_FlipV::WriteParameters(COSPBufferedFile& /*file*/) const { return TRUE; }

COIPImage* CFilter_FlipV::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPFlipVertical(image, progress);
}

COIPImage16Bit* CFilter_FlipV::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPFlipVertical16(image, progress);
}

CFilter_FlipH::CFilter_FlipH() : CFilterBaseObject(kTypeId) {}

CFilter_FlipH* CFilter_FlipH::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_FlipH;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_FlipH::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Flip Horizontally");
    parameters.Empty();
}

CFilterBaseObject* CFilter_FlipH::Clone() const
{
    auto* copy = new CFilter_FlipH;
    return copy;
}

BOOL CFilter_FlipH::ReadParameters(COSPBufferedFile& /*file*/) { return TRUE; }

BOOL CFilter_FlipH::WriteParameters(COSPBufferedFile& /*file*/) const { return TRUE; }

COIPImage* CFilter_FlipH::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPFlipHorizontal(image, progress);
}

COIPImage16Bit* CFilter_FlipH::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPFlipHorizontal16(image, progress);
}

CFilter_NoiseRemovalFast::CFilter_NoiseRemovalFast() : CFilterBaseObject(kTypeId) {}

CFilter_NoiseRemovalFast* CFilter_NoiseRemovalFast::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_NoiseRemovalFast;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_NoiseRemovalFast::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Fast Noise Removal");
    parameters.Empty();
}

CFilterBaseObject* CFilter_NoiseRemovalFast::Clone() const
{
    auto* copy = new CFilter_NoiseRemovalFast;
    return copy;
}

BOOL CFilter_NoiseRemovalFast::ReadParameters(COSPBufferedFile& /*file*/) { return TRUE; }

BOOL CFilter_NoiseRemovalFast::WriteParameters(COSPBufferedFile& /*file*/) const { return TRUE; }

COIPImage* CFilter_NoiseRemovalFast::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPFastNoiseRemoval(image, progress);
}

COIPImage16Bit* CFilter_NoiseRemovalFast::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPFastNoiseRemoval16(image, progress);
}

CFilter_NoiseRemoval::CFilter_NoiseRemoval() : CFilterBaseObject(kTypeId) {}

CFilter_NoiseRemoval* CFilter_NoiseRemoval::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_NoiseRemoval;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_NoiseRemoval::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Noise Removal");
    parameters.Format(OSPTranslate("Mask size = (%lu x %lu)"), Unsigned(m_maskSize), Unsigned(m_maskSize));
}

CFilterBaseObject* CFilter_NoiseRemoval::Clone() const
{
    auto* copy = new CFilter_NoiseRemoval;
    copy->m_maskSize = m_maskSize;
    return copy;
}

BOOL CFilter_NoiseRemoval::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_maskSize); }

BOOL CFilter_NoiseRemoval::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_maskSize); }

COIPImage* CFilter_NoiseRemoval::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    COIPKernel kernel;
    kernel.SetIdentity(Size(m_maskSize), Size(m_maskSize));
    return OIPMedian(image, &kernel, progress);
}

COIPImage16Bit* CFilter_NoiseRemoval::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPMedian16(image, Size(m_maskSize), progress);
}

CFilter_Normalize::CFilter_Normalize() : CFilterBaseObject(kTypeId) {}

CFilter_Normalize* CFilter_Normalize::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Normalize;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Normalize::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Normalize");
    parameters.Empty();
}

CFilterBaseObject* CFilter_Normalize::Clone() const
{
    auto* copy = new CFilter_Normalize;
    return copy;
}

BOOL CFilter_Normalize::ReadParameters(COSPBufferedFile& /*file*/) { return TRUE; }

BOOL CFilter_Normalize::WriteParameters(COSPBufferedFile& /*file*/) const { return TRUE; }

COIPImage* CFilter_Normalize::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPNormalize(image, nullptr, progress);
}

COIPImage16Bit* CFilter_Normalize::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPNormalize16(image, progress);
}

CFilter_NormalizeAdaptive::CFilter_NormalizeAdaptive() : CFilterBaseObject(kTypeId) {}

CFilter_NormalizeAdaptive* CFilter_NormalizeAdaptive::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_NormalizeAdaptive;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_NormalizeAdaptive::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Adaptive Normalization");
    parameters.Format(OSPTranslate("Discard percentage low = %lu%%; Discard percentage high = %lu%%"), Unsigned(m_lowPercent), Unsigned(m_highPercent));
}

CFilterBaseObject* CFilter_NormalizeAdaptive::Clone() const
{
    auto* copy = new CFilter_NormalizeAdaptive;
    copy->m_lowPercent = m_lowPercent;
    copy->m_highPercent = m_highPercent;
    return copy;
}

BOOL CFilter_NormalizeAdaptive::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_lowPercent, m_highPercent); }

BOOL CFilter_NormalizeAdaptive::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_lowPercent, m_highPercent); }

COIPImage* CFilter_NormalizeAdaptive::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPNormalizeAdaptivePercent(image, Size(m_lowPercent), Size(m_highPercent), nullptr, progress);
}

COIPImage16Bit* CFilter_NormalizeAdaptive::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPNormalizePercent16(image, Size(m_lowPercent), Size(m_highPercent), progress);
}

CFilter_Rotate90::CFilter_Rotate90() : CFilterBaseObject(kTypeId) {}

CFilter_Rotate90* CFilter_Rotate90::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Rotate90;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Rotate90::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Rotate 90 Degrees");
    parameters.Empty();
}

CFilterBaseObject* CFilter_Rotate90::Clone() const
{
    auto* copy = new CFilter_Rotate90;
    return copy;
}

BOOL CFilter_Rotate90::ReadParameters(COSPBufferedFile& /*file*/) { return TRUE; }

BOOL CFilter_Rotate90::WriteParameters(COSPBufferedFile& /*file*/) const { return TRUE; }

COIPImage* CFilter_Rotate90::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPRotate90(image, progress);
}

COIPImage16Bit* CFilter_Rotate90::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPRotate90_16(image, progress);
}

CFilter_Rotate180::CFilter_Rotate180() : CFilterBaseObject(kTypeId) {}

CFilter_Rotate180* CFilter_Rotate180::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Rotate180;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Rotate180::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Rotate 180 Degrees");
    parameters.Empty();
}

CFilterBaseObject* CFilter_Rotate180::Clone() const
{
    auto* copy = new CFilter_Rotate180;
    return copy;
}

BOOL CFilter_Rotate180::ReadParameters(COSPBufferedFile& /*file*/) { return TRUE; }

BOOL CFilter_Rotate180::WriteParameters(COSPBufferedFile& /*file*/) const { return TRUE; }

COIPImage* CFilter_Rotate180::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPRotate180(image, progress);
}

COIPImage16Bit* CFilter_Rotate180::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPRotate180_16(image, progress);
}

CFilter_Rotate90cc::CFilter_Rotate90cc() : CFilterBaseObject(kTypeId) {}

CFilter_Rotate90cc* CFilter_Rotate90cc::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Rotate90cc;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Rotate90cc::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Rotate 90 Degrees Counter-clockwise");
    parameters.Empty();
}

CFilterBaseObject* CFilter_Rotate90cc::Clone() const
{
    auto* copy = new CFilter_Rotate90cc;
    return copy;
}

BOOL CFilter_Rotate90cc::ReadParameters(COSPBufferedFile& /*file*/) { return TRUE; }

BOOL CFilter_Rotate90cc::WriteParameters(COSPBufferedFile& /*file*/) const { return TRUE; }

COIPImage* CFilter_Rotate90cc::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPRotate90CounterClockwise(image, progress);
}

COIPImage16Bit* CFilter_Rotate90cc::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPRotate90CounterClockwise_16(image, progress);
}

CFilter_Equalize::CFilter_Equalize() : CFilterBaseObject(kTypeId) {}

CFilter_Equalize* CFilter_Equalize::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Equalize;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Equalize::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Equalize");
    parameters.Empty();
}

CFilterBaseObject* CFilter_Equalize::Clone() const
{
    auto* copy = new CFilter_Equalize;
    return copy;
}

BOOL CFilter_Equalize::ReadParameters(COSPBufferedFile& /*file*/) { return TRUE; }

BOOL CFilter_Equalize::WriteParameters(COSPBufferedFile& /*file*/) const { return TRUE; }

COIPImage* CFilter_Equalize::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPEqualize(image, nullptr, progress);
}

COIPImage16Bit* CFilter_Equalize::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPEqualize16(image, progress);
}

CFilter_Sharpen::CFilter_Sharpen() : CFilterBaseObject(kTypeId) {}

CFilter_Sharpen* CFilter_Sharpen::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Sharpen;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Sharpen::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Laplace Edge Enhancement");
    parameters.Format(OSPTranslate("Mask size = (%lu x %lu); Level = %lu"), Unsigned(m_maskSize), Unsigned(m_maskSize), Unsigned(m_level));
}

CFilterBaseObject* CFilter_Sharpen::Clone() const
{
    auto* copy = new CFilter_Sharpen;
    copy->m_maskSize = m_maskSize;
    copy->m_level = m_level;
    return copy;
}

BOOL CFilter_Sharpen::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_maskSize, m_level); }

BOOL CFilter_Sharpen::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_maskSize, m_level); }

COIPImage* CFilter_Sharpen::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    COIPKernel kernel;
    kernel.SetLaplace(Size(m_maskSize), Size(m_maskSize), static_cast<double>(m_level));
    return OIPLaplaceEdge(image, &kernel, progress);
}

COIPImage16Bit* CFilter_Sharpen::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPLaplace16(image, Size(m_maskSize), Size(m_level), progress);
}

CFilter_Gamma::CFilter_Gamma() : CFilterBaseObject(kTypeId) {}

CFilter_Gamma* CFilter_Gamma::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Gamma;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Gamma::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Gamma Correction");
    parameters.Format(OSPTranslate("Factor = %.02lf"), m_factor);
}

CFilterBaseObject* CFilter_Gamma::Clone() const
{
    auto* copy = new CFilter_Gamma;
    copy->m_factor = m_factor;
    return copy;
}

BOOL CFilter_Gamma::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_factor); }

BOOL CFilter_Gamma::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_factor); }

COIPImage* CFilter_Gamma::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPGamma(image, m_factor, m_factor, m_factor, kOIPNoKeyColor, progress);
}

COIPImage16Bit* CFilter_Gamma::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPGamma16(image, m_factor, progress);
}

CFilter_Smooth::CFilter_Smooth() : CFilterBaseObject(kTypeId) {}

CFilter_Smooth* CFilter_Smooth::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Smooth;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Smooth::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Smooth");
    parameters.Format(OSPTranslate("Mask size = (%lu x %lu); Level = %lu"), Unsigned(m_maskSize), Unsigned(m_maskSize), Unsigned(m_level));
}

CFilterBaseObject* CFilter_Smooth::Clone() const
{
    auto* copy = new CFilter_Smooth;
    copy->m_maskSize = m_maskSize;
    copy->m_level = m_level;
    return copy;
}

BOOL CFilter_Smooth::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_maskSize, m_level); }

BOOL CFilter_Smooth::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_maskSize, m_level); }

COIPImage* CFilter_Smooth::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    COIPKernel kernel;
    kernel.SetSmooth(Size(m_maskSize), Size(m_maskSize), Size(m_level));
    return OIPConvolve(image, &kernel, progress);
}

COIPImage16Bit* CFilter_Smooth::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPSmooth16(image, Size(m_maskSize), Size(m_level), progress);
}

CFilter_Level::CFilter_Level() : CFilterBaseObject(kTypeId) {}

CFilter_Level* CFilter_Level::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Level;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Level::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Level Adjustment");
    parameters.Format(OSPTranslate("Min Value = %lu; Pivot Value = %lu; Max Value = %lu"), Unsigned(m_minimum), Unsigned(m_pivot), Unsigned(m_maximum));
}

CFilterBaseObject* CFilter_Level::Clone() const
{
    auto* copy = new CFilter_Level;
    copy->m_minimum = m_minimum;
    copy->m_pivot = m_pivot;
    copy->m_maximum = m_maximum;
    return copy;
}

BOOL CFilter_Level::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_minimum, m_pivot, m_maximum); }

BOOL CFilter_Level::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_minimum, m_pivot, m_maximum); }

COIPImage* CFilter_Level::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPLevels(image, m_minimum, m_pivot, m_maximum, progress);
}

COIPImage16Bit* CFilter_Level::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    const double top = static_cast<double>(image ? image->GetMaxValue() : 0);
    // Values come unchecked from shared files; out of range they stay
    // within what a sample can be asked for.
    const auto scale = [top](int32_t value) {
        return static_cast<uint32_t>(std::clamp(top * (value / 255.0), 0.0, 4294967295.0));
    };
    return OIPLevels16(image, scale(m_minimum), scale(m_pivot), scale(m_maximum), progress);
}

CFilter_Brightness::CFilter_Brightness() : CFilterBaseObject(kTypeId) {}

CFilter_Brightness* CFilter_Brightness::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Brightness;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Brightness::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Brightness Adjustment");
    parameters.Format(OSPTranslate("Level = %ld"), static_cast<long>(m_level));
}

CFilterBaseObject* CFilter_Brightness::Clone() const
{
    auto* copy = new CFilter_Brightness;
    copy->m_level = m_level;
    return copy;
}

BOOL CFilter_Brightness::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_level); }

BOOL CFilter_Brightness::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_level); }

COIPImage* CFilter_Brightness::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPBrightnessContrast(image, m_level, 0, kOIPNoKeyColor, progress);
}

COIPImage16Bit* CFilter_Brightness::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPBrightnessContrast16(image, m_level, 0, progress);
}

CFilter_Contrast::CFilter_Contrast() : CFilterBaseObject(kTypeId) {}

CFilter_Contrast* CFilter_Contrast::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Contrast;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Contrast::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Contrast Adjustment");
    parameters.Format(OSPTranslate("Level = %ld"), static_cast<long>(m_level));
}

CFilterBaseObject* CFilter_Contrast::Clone() const
{
    auto* copy = new CFilter_Contrast;
    copy->m_level = m_level;
    return copy;
}

BOOL CFilter_Contrast::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_level); }

BOOL CFilter_Contrast::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_level); }

COIPImage* CFilter_Contrast::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPBrightnessContrast(image, 0, m_level, kOIPNoKeyColor, progress);
}

COIPImage16Bit* CFilter_Contrast::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPBrightnessContrast16(image, 0, m_level, progress);
}

CFilter_DynamicLighten::CFilter_DynamicLighten() : CFilterBaseObject(kTypeId) {}

CFilter_DynamicLighten* CFilter_DynamicLighten::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_DynamicLighten;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_DynamicLighten::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Lighten Dynamic Range Compression");
    parameters.Format(OSPTranslate("Level = %lu"), Unsigned(m_level));
}

CFilterBaseObject* CFilter_DynamicLighten::Clone() const
{
    auto* copy = new CFilter_DynamicLighten;
    copy->m_level = m_level;
    return copy;
}

BOOL CFilter_DynamicLighten::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_level); }

BOOL CFilter_DynamicLighten::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_level); }

COIPImage* CFilter_DynamicLighten::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPDynamicLighten(image, Size(m_level), progress);
}

COIPImage16Bit* CFilter_DynamicLighten::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPLogarithmic16(image, Size(m_level), progress);
}

CFilter_DynamicDarken::CFilter_DynamicDarken() : CFilterBaseObject(kTypeId) {}

CFilter_DynamicDarken* CFilter_DynamicDarken::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_DynamicDarken;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_DynamicDarken::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Darken Dynamic Range Compression");
    parameters.Format(OSPTranslate("Level = %lu"), Unsigned(m_level));
}

CFilterBaseObject* CFilter_DynamicDarken::Clone() const
{
    auto* copy = new CFilter_DynamicDarken;
    copy->m_level = m_level;
    return copy;
}

BOOL CFilter_DynamicDarken::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_level); }

BOOL CFilter_DynamicDarken::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_level); }

COIPImage* CFilter_DynamicDarken::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPDynamicDarken(image, Size(m_level), progress);
}

COIPImage16Bit* CFilter_DynamicDarken::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPExponential16(image, Size(m_level), progress);
}

CFilter_TrimColor::CFilter_TrimColor() : CFilterBaseObject(kTypeId) {}

CFilter_TrimColor* CFilter_TrimColor::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_TrimColor;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_TrimColor::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Trim Color");
    if (m_colour == 0)
        parameters.Format(OSPTranslate("Black; Tolerance = %lu"), Unsigned(m_tolerance));
    else if (m_colour == 255)
        parameters.Format(OSPTranslate("White; Tolerance = %lu"), Unsigned(m_tolerance));
    else
        parameters.Format(OSPTranslate("Gray %.0lf%%; Tolerance = %lu"), m_colour / 2.55, Unsigned(m_tolerance));
}

CFilterBaseObject* CFilter_TrimColor::Clone() const
{
    auto* copy = new CFilter_TrimColor;
    copy->m_colour = m_colour;
    copy->m_tolerance = m_tolerance;
    return copy;
}

BOOL CFilter_TrimColor::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_colour, m_tolerance); }

BOOL CFilter_TrimColor::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_colour, m_tolerance); }

COIPImage* CFilter_TrimColor::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPTrimColor(image, m_tolerance, static_cast<COLORREF>(m_colour) * 0x010101u, nullptr, progress);
}

COIPImage16Bit* CFilter_TrimColor::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    const int bits = image ? static_cast<int>(image->GetBitsStored()) : 0;
    return OIPTrim16(image, Size(m_tolerance), OSPScaleToBits(bits, m_colour), progress);
}

CFilter_Resize::CFilter_Resize() : CFilterBaseObject(kTypeId) {}

CFilter_Resize* CFilter_Resize::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Resize;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Resize::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Resize");
    parameters.Format(OSPTranslate("Factor = %.02lf"), m_factor);
}

CFilterBaseObject* CFilter_Resize::Clone() const
{
    auto* copy = new CFilter_Resize;
    copy->m_factor = m_factor;
    return copy;
}

BOOL CFilter_Resize::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_factor); }

BOOL CFilter_Resize::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_factor); }

COIPImage* CFilter_Resize::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPResize(image, m_factor, kOIPNoKeyColor, progress);
}

COIPImage16Bit* CFilter_Resize::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPResize16(image, m_factor, progress);
}

CFilter_SharpenSpacial::CFilter_SharpenSpacial() : CFilterBaseObject(kTypeId) {}

CFilter_SharpenSpacial* CFilter_SharpenSpacial::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_SharpenSpacial;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_SharpenSpacial::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Sharpen");
    parameters.Format(OSPTranslate("Mask size = (%lu x %lu); Level = %lu"), Unsigned(m_maskSize), Unsigned(m_maskSize), Unsigned(m_level));
}

CFilterBaseObject* CFilter_SharpenSpacial::Clone() const
{
    auto* copy = new CFilter_SharpenSpacial;
    copy->m_maskSize = m_maskSize;
    copy->m_level = m_level;
    return copy;
}

BOOL CFilter_SharpenSpacial::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_maskSize, m_level); }

BOOL CFilter_SharpenSpacial::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_maskSize, m_level); }

COIPImage* CFilter_SharpenSpacial::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    COIPKernel kernel;
    kernel.SetSharpen(Size(m_maskSize), Size(m_maskSize), Size(m_level));
    return OIPConvolve(image, &kernel, progress);
}

COIPImage16Bit* CFilter_SharpenSpacial::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPSharpen16(image, Size(m_maskSize), Size(m_level), progress);
}

CFilter_GaussianBlur::CFilter_GaussianBlur() : CFilterBaseObject(kTypeId) {}

CFilter_GaussianBlur* CFilter_GaussianBlur::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_GaussianBlur;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_GaussianBlur::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Gaussian Blur");
    parameters.Format(OSPTranslate("Mask size = (%lu x %lu)"), Unsigned(m_maskSize), Unsigned(m_maskSize));
}

CFilterBaseObject* CFilter_GaussianBlur::Clone() const
{
    auto* copy = new CFilter_GaussianBlur;
    copy->m_maskSize = m_maskSize;
    return copy;
}

BOOL CFilter_GaussianBlur::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_maskSize); }

BOOL CFilter_GaussianBlur::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_maskSize); }

COIPImage* CFilter_GaussianBlur::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    COIPKernel kernel;
    kernel.SetGaussian(Size(m_maskSize), Size(m_maskSize));
    return OIPConvolve(image, &kernel, progress);
}

COIPImage16Bit* CFilter_GaussianBlur::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPGaussianBlur16(image, Size(m_maskSize), progress);
}

CFilter_UnsharpMask::CFilter_UnsharpMask() : CFilterBaseObject(kTypeId) {}

CFilter_UnsharpMask* CFilter_UnsharpMask::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_UnsharpMask;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_UnsharpMask::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Gaussian Edge Enhancement");
    parameters.Format(OSPTranslate("Mask size = (%lu x %lu); Level = %lu"), Unsigned(m_maskSize), Unsigned(m_maskSize), Unsigned(m_level));
}

CFilterBaseObject* CFilter_UnsharpMask::Clone() const
{
    auto* copy = new CFilter_UnsharpMask;
    copy->m_maskSize = m_maskSize;
    copy->m_level = m_level;
    return copy;
}

BOOL CFilter_UnsharpMask::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_maskSize, m_level); }

BOOL CFilter_UnsharpMask::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_maskSize, m_level); }

COIPImage* CFilter_UnsharpMask::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return OIPUnsharpMask(image, m_level / 100.0, m_maskSize, m_maskSize, progress);
}

COIPImage16Bit* CFilter_UnsharpMask::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPUnsharpMask16(image, m_level / 100.0, Size(m_maskSize), Size(m_maskSize), progress);
}

CFilter_Despeckle::CFilter_Despeckle() : CFilterBaseObject(kTypeId) {}

CFilter_Despeckle* CFilter_Despeckle::CreateFromFile(COSPBufferedFile* file, DWORD version)
{
    auto* filter = new CFilter_Despeckle;
    if (filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CFilter_Despeckle::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate("Despeckle Noise Removal");
    parameters.Format(OSPTranslate("Mask size = (%lu x %lu)"), Unsigned(m_maskSize), Unsigned(m_maskSize));
}

CFilterBaseObject* CFilter_Despeckle::Clone() const
{
    auto* copy = new CFilter_Despeckle;
    copy->m_maskSize = m_maskSize;
    return copy;
}

BOOL CFilter_Despeckle::ReadParameters(COSPBufferedFile& file) { return ReadAll(file, m_maskSize); }

BOOL CFilter_Despeckle::WriteParameters(COSPBufferedFile& file) const { return WriteAll(file, m_maskSize); }

COIPImage* CFilter_Despeckle::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    COIPKernel kernel;
    kernel.SetIdentity(Size(m_maskSize), Size(m_maskSize));
    return OIPDespeckle(image, &kernel, progress);
}

COIPImage16Bit* CFilter_Despeckle::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return OIPDespeckle16(image, Size(m_maskSize), progress);
}
