// Vu::Dicom::PresentationState: the display transforms of one image (modality
// rescale, window, inversion), read once from the image's dataset and handed
// out as a fresh effect pipeline for every frame shown.
#pragma once

#include <cstdint>

#include "Ko/BitmapEffect.h"
#include "Ko/ClientString.h"
#include "Ko/DicomImage.h"
#include "kocore/object.h"
#include "kodicom/dataset.h"

namespace Vu::Dicom {

class Image;

class PresentationState final : public Ko::Object<PresentationState, Ko::Dicom::IPresentationState> {
public:
    static constexpr GUID ClassId = {0x5B1D7E22, 0x3C49, 0x4A6F, {0x8E, 0x0D, 0x91, 0x47, 0xA2, 0x6C, 0x3B, 0xF8}};

    static constexpr const char* kGrayscaleClass = "1.2.840.10008.5.1.4.1.1.11.1";
    static constexpr const char* kColorClass = "1.2.840.10008.5.1.4.1.1.11.2";

    // A complete state made from the image; raises when memory runs out.
    static Ko::Handle<PresentationState> Create(Image& image);

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT GetSopClassUid(KoString** out) override;
    HRESULT CreatePipeline(UINT flags, Ko::IEffectPipeline** out) override;

    int32_t MinimumPixelValue() const noexcept { return m_minimum; }
    int32_t MaximumPixelValue() const noexcept { return m_maximum; }

    // A grey image without a stored window is shown over the range its frame
    // really holds: the pipeline for such a frame needs that frame's lowest
    // and highest stored sample.
    bool WindowsFrameRange() const noexcept { return m_windowsFrameRange; }
    // CreatePipeline with, when the state has no stored window and flag 2 is
    // given, a window over the stored samples low..high after the rescale.
    HRESULT CreateFramePipeline(UINT flags, double low, double high, Ko::IEffectPipeline** out);

private:
    PresentationState() noexcept = default;

    void MakeRescale();
    void MakeWindow();
    void MakeInversion(bool monochrome1);
    Ko::BitmapEffect MakeWindowEffect(float centre, float width) const;
    Ko::BitmapEffect MakeRangeWindow(UINT flags, double low, double high) const;
    HRESULT BuildPipeline(UINT flags, const Ko::BitmapEffect& window, Ko::IEffectPipeline** out);

    Ko::Handle<Dataset> m_dataset;
    int32_t m_bitsStored = 0;
    bool m_signed = false;
    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    Ko::String m_class;
    Ko::BitmapEffect m_rescale;
    Ko::BitmapEffect m_window;
    Ko::BitmapEffect m_inversion;
    // The stored modality rescale, for the range window.
    float m_slope = 1.0f;
    float m_intercept = 0.0f;
    bool m_windowsFrameRange = false;
};

}  // namespace Vu::Dicom
