// The 25 enhancement filter kinds as one class over one table (in
// enhancement_filters.cpp): each row fixes a kind's type id, display name,
// parameters with their defaults (stored in the row's order after the
// filter record's conditions, without range checks), its parameter text and
// the image-library operations it runs with them.
#pragma once

#include <cstdint>

#include "capture/filter_base_object.h"

class CEnhancementFilter : public CFilterBaseObject {
public:
    struct Kind;  // one row of the table

    static constexpr int32_t kKindCount = 25;

    // A new filter of the kind with its defaults; null for an unknown type id.
    static CEnhancementFilter* Create(int32_t typeId);
    // The kind's filter as read from a filter record; null for an unknown
    // type id, a null file or a short record.
    static CEnhancementFilter* CreateFromFile(int32_t typeId, COSPBufferedFile* file, DWORD version);

    void Describe(CString& name, CString& parameters) const override;
    CFilterBaseObject* Clone() const override;

    // The parameters of every kind; a kind stores, shows and uses only those
    // its row names, the others keep their zero.
    int32_t m_maskSize = 0;
    int32_t m_level = 0;
    int32_t m_lowPercent = 0;
    int32_t m_highPercent = 0;
    int32_t m_minimum = 0;
    int32_t m_pivot = 0;
    int32_t m_maximum = 0;
    int32_t m_colour = 0;
    int32_t m_tolerance = 0;
    double m_factor = 0.0;

protected:
    // typeId must be a kind's (1 to kKindCount); the parameters take its defaults.
    explicit CEnhancementFilter(int32_t typeId);

    BOOL ReadParameters(COSPBufferedFile& file) override;
    BOOL WriteParameters(COSPBufferedFile& file) const override;
    COIPImage* Run(const COIPImage* image, OSPPositionCallback progress) const override;
    COIPImage16Bit* Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const override;

private:
    const Kind& m_kind;
};

// The name of one kind, so callers can make a kind's filter by its name and
// a filter read or cloned is still known as its kind's. Nothing of its own.
template <int32_t TypeId>
class CEnhancementFilterOf final : public CEnhancementFilter {
    static_assert(TypeId >= 1 && TypeId <= kKindCount);

public:
    static constexpr int32_t kTypeId = TypeId;
    CEnhancementFilterOf() : CEnhancementFilter(TypeId) {}
};

using CFilter_Invert = CEnhancementFilterOf<1>;
using CFilter_FlipV = CEnhancementFilterOf<2>;
using CFilter_FlipH = CEnhancementFilterOf<3>;
using CFilter_NoiseRemovalFast = CEnhancementFilterOf<4>;
using CFilter_NoiseRemoval = CEnhancementFilterOf<5>;
using CFilter_Normalize = CEnhancementFilterOf<6>;
using CFilter_NormalizeAdaptive = CEnhancementFilterOf<7>;
using CFilter_Rotate90 = CEnhancementFilterOf<8>;
using CFilter_Rotate180 = CEnhancementFilterOf<9>;
using CFilter_Rotate90cc = CEnhancementFilterOf<10>;
using CFilter_Equalize = CEnhancementFilterOf<11>;
using CFilter_Sharpen = CEnhancementFilterOf<12>;
using CFilter_Gamma = CEnhancementFilterOf<13>;
using CFilter_Smooth = CEnhancementFilterOf<14>;
using CFilter_Level = CEnhancementFilterOf<15>;
using CFilter_Brightness = CEnhancementFilterOf<16>;
using CFilter_Contrast = CEnhancementFilterOf<17>;
using CFilter_DynamicLighten = CEnhancementFilterOf<18>;
using CFilter_DynamicDarken = CEnhancementFilterOf<19>;
using CFilter_TrimColor = CEnhancementFilterOf<20>;
using CFilter_Resize = CEnhancementFilterOf<21>;
using CFilter_SharpenSpacial = CEnhancementFilterOf<22>;
using CFilter_GaussianBlur = CEnhancementFilterOf<23>;
using CFilter_UnsharpMask = CEnhancementFilterOf<24>;
using CFilter_Despeckle = CEnhancementFilterOf<25>;
