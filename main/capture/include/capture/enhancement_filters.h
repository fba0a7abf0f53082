// The 25 enhancement filter kinds. Each fixes its type id, display name and
// parameters with their defaults (stored in this order after the filter
// record's conditions, without range checks), and runs one image-library
// operation with them.
#pragma once

#include <cstdint>

#include "capture/filter_base_object.h"

#define QM_ENHANCEMENT_FILTER(Class, Id)                                                            \
public:                                                                                              \
    static constexpr int32_t kTypeId = Id;                                                           \
    Class();                                                                                         \
    static Class* CreateFromFile(COSPBufferedFile* file, DWORD version);                             \
    void Describe(CString& name, CString& parameters) const override;                               \
    CFilterBaseObject* Clone() const override;                                                       \
                                                                                                     \
protected:                                                                                           \
    BOOL ReadParameters(COSPBufferedFile& file) override;                                            \
    BOOL WriteParameters(COSPBufferedFile& file) const override;                                     \
    COIPImage* Run(const COIPImage* image, OSPPositionCallback progress) const override;             \
    COIPImage16Bit* Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const override; \
                                                                                                     \
public:
class CFilter_Invert : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Invert, 1)
};

class CFilter_FlipV : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_FlipV, 2)
};

class CFilter_FlipH : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_FlipH, 3)
};

class CFilter_NoiseRemovalFast : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_NoiseRemovalFast, 4)
};

class CFilter_NoiseRemoval : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_NoiseRemoval, 5)
    int32_t m_maskSize = 3;
};

class CFilter_Normalize : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Normalize, 6)
};

class CFilter_NormalizeAdaptive : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_NormalizeAdaptive, 7)
    int32_t m_lowPercent = 2;
    int32_t m_highPercent = 2;
};

class CFilter_Rotate90 : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Rotate90, 8)
};

class CFilter_Rotate180 : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Rotate180, 9)
};

class CFilter_Rotate90cc : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Rotate90cc, 10)
};

class CFilter_Equalize : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Equalize, 11)
};

class CFilter_Sharpen : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Sharpen, 12)
    int32_t m_maskSize = 3;
    int32_t m_level = 3;
};

class CFilter_Gamma : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Gamma, 13)
    double m_factor = 1.0;
};

class CFilter_Smooth : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Smooth, 14)
    int32_t m_maskSize = 3;
    int32_t m_level = 100;
};

class CFilter_Level : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Level, 15)
    int32_t m_minimum = 0;
    int32_t m_pivot = 128;
    int32_t m_maximum = 255;
};

class CFilter_Brightness : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Brightness, 16)
    int32_t m_level = 0;
};

class CFilter_Contrast : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Contrast, 17)
    int32_t m_level = 0;
};

class CFilter_DynamicLighten : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_DynamicLighten, 18)
    int32_t m_level = 5;
};

class CFilter_DynamicDarken : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_DynamicDarken, 19)
    int32_t m_level = 5;
};

class CFilter_TrimColor : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_TrimColor, 20)
    int32_t m_colour = 255;
    int32_t m_tolerance = 0;
};

class CFilter_Resize : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Resize, 21)
    double m_factor = 1.0;
};

class CFilter_SharpenSpacial : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_SharpenSpacial, 22)
    int32_t m_maskSize = 3;
    int32_t m_level = 50;
};

class CFilter_GaussianBlur : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_GaussianBlur, 23)
    int32_t m_maskSize = 3;
};

class CFilter_UnsharpMask : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_UnsharpMask, 24)
    int32_t m_maskSize = 3;
    int32_t m_level = 100;
};

class CFilter_Despeckle : public CFilterBaseObject {
    QM_ENHANCEMENT_FILTER(CFilter_Despeckle, 25)
    int32_t m_maskSize = 3;
};

#undef QM_ENHANCEMENT_FILTER
