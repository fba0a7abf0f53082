// DICOM images of the export interface: the pixel data of a dataset seen as a
// bitmap description whose frames are decoded on demand, optionally through
// the display transforms of a presentation state, and written back frame by
// frame or re-encoded into another transfer syntax.
#pragma once

#include "Ko/Bitmap.h"
#include "Ko/BitmapEffect.h"
#include "Ko/Collection.h"
#include "Ko/DicomDataset.h"

namespace Ko::Dicom {

// Flags of IPresentationState::CreatePipeline and IImage::GetFrame.
enum PresentationFlags : UINT {
    PresentationRescale = 1,
    PresentationWindow = 2,
    PresentationInvert = 4,
    PresentationAll = 31,
};

// The display transforms of one image, read once from its dataset. Grey
// images are of class "1.2.840.10008.5.1.4.1.1.11.1", all others of
// "1.2.840.10008.5.1.4.1.1.11.2".
struct IPresentationState : IUnknown {
    static constexpr GUID IID = {0x9F75D03C, 0xE01D, 0x4191, {0xB6, 0xA6, 0x95, 0xE7, 0x68, 0xC3, 0xD5, 0x44}};
    using BaseInterface = IUnknown;

    // 0 with null when the state has no class.
    virtual HRESULT GetSopClassUid(KoString** out) = 0;
    // A new pipeline of the transforms the flags select; E_NOTIMPL for a
    // class other than the two. A result of 1 means nothing to apply.
    virtual HRESULT CreatePipeline(UINT flags, IEffectPipeline** out) = 0;

protected:
    ~IPresentationState() = default;
};

// The pixel data of a dataset as a bitmap: GetPixels is always null, frames
// come from GetFrame. QueryInterface for IDataset answers the image's dataset.
struct IImage : IBitmap {
    static constexpr GUID IID = {0x163181AD, 0x6656, 0x47C9, {0x9C, 0x28, 0xC7, 0x6C, 0x41, 0x2B, 0xEF, 0x02}};
    using BaseInterface = IBitmap;

    // Re-encodes every frame when the codec changes; E_INVALIDARG for every failure.
    virtual HRESULT SetTransferSyntax(KoString* uid) = 0;
    virtual HRESULT CreatePresentationState(IPresentationState** out) = 0;
    // The number of frames (not a result code).
    virtual UINT GetFrameCount() = 0;
    // A new bitmap of the frame, through the state's transforms when a state
    // and flags are given. E_BOUNDS past the last frame.
    virtual HRESULT GetFrame(UINT index, IPresentationState* state, UINT flags, IBitmap** out) = 0;
    // Stores the bitmap (one of this library's) as the frame.
    virtual HRESULT SetFrame(UINT index, IBitmap* bitmap) = 0;

protected:
    ~IImage() = default;
};

// Holder of a presentation state.
class PresentationState : public Handle<IPresentationState> {
public:
    using Handle<IPresentationState>::Handle;

    // The class UID; empty when none or on failure.
    String GetSopClassUid() const noexcept
    {
        String uid;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetSopClassUid(uid.ReleaseAndGetAddressOf());
        return uid;
    }
    // The pipeline of the flags; empty on failure.
    EffectPipeline CreatePipeline(UINT flags) const noexcept
    {
        EffectPipeline pipeline;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->CreatePipeline(flags, pipeline.ReleaseAndGetAddressOf());
        return pipeline;
    }
};

// Holder of an image, indexed over its plain frames.
class Image : public Handle<IImage>, public RandomAccessCollection<Image, Bitmap> {
public:
    using Handle<IImage>::Handle;
    Image() noexcept = default;
    // The image of the dataset's pixel data; empty when it has none or on failure.
    explicit Image(const Dataset& dataset) noexcept
    {
        if (detail::HeldOrRecord(dataset.Get()))
            dataset->GetImage(ReleaseAndGetAddressOf());
    }

    PixelFormat GetPixelFormat() const noexcept
    {
        return detail::HeldOrRecord(m_pointer) ? m_pointer->GetPixelFormat() : PixelFormatUnknown;
    }
    UINT GetWidth() const noexcept { return detail::HeldOrRecord(m_pointer) ? m_pointer->GetWidth() : 0; }
    UINT GetHeight() const noexcept { return detail::HeldOrRecord(m_pointer) ? m_pointer->GetHeight() : 0; }
    double GetDpiX() const noexcept { return detail::HeldOrRecord(m_pointer) ? m_pointer->GetDpiX() : 0.0; }
    double GetDpiY() const noexcept { return detail::HeldOrRecord(m_pointer) ? m_pointer->GetDpiY() : 0.0; }
    UINT GetCount() const noexcept { return detail::HeldOrRecord(m_pointer) ? m_pointer->GetFrameCount() : 0; }
    UINT GetFrameCount() const noexcept { return GetCount(); }
    Bitmap GetAt(UINT index) const noexcept { return GetFrame(index); }
    // The frame, through the state's transforms when a state and flags are given.
    Bitmap GetFrame(UINT index, const PresentationState& state = {}, UINT flags = 0) const noexcept
    {
        Bitmap frame;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetFrame(index, state.Get(), flags, frame.ReleaseAndGetAddressOf());
        return frame;
    }
    bool SetFrame(UINT index, const Bitmap& bitmap) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->SetFrame(index, bitmap.Get()));
    }
    bool SetTransferSyntax(const char* uid) const noexcept
    {
        if (!detail::HeldOrRecord(m_pointer))
            return false;
        detail::TextArgument text(uid);
        return SUCCEEDED(m_pointer->SetTransferSyntax(text.string));
    }
    PresentationState CreatePresentationState() const noexcept
    {
        PresentationState state;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->CreatePresentationState(state.ReleaseAndGetAddressOf());
        return state;
    }
    // The dataset the image belongs to; empty on failure.
    Dataset GetDataset() const noexcept
    {
        Dataset dataset(nullptr);
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->QueryInterface(IDataset::IID, reinterpret_cast<void**>(dataset.ReleaseAndGetAddressOf()));
        return dataset;
    }
};

}  // namespace Ko::Dicom
