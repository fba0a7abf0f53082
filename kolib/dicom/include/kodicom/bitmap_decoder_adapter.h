// Vu::Dicom::BitmapDecoderAdapter: a dataset's frames offered as a bitmap
// decoder, each decoded through the image's own presentation state with
// every transform applied.
#pragma once

#include "Ko/Bitmap.h"
#include "Ko/DicomImage.h"
#include "kocore/object.h"
#include "kodicom/dataset.h"

namespace Vu::Dicom {

class BitmapDecoderAdapter final : public Ko::Object<BitmapDecoderAdapter, Ko::IBitmapDecoder> {
public:
    // An adapter over the dataset, its image and that image's presentation
    // state (neither when the dataset has no pixel data). Raises when the
    // image or the state cannot be made.
    static Ko::Handle<BitmapDecoderAdapter> Create(Dataset& dataset);

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    UINT GetFrameCount() override;
    HRESULT GetFrame(UINT index, Ko::IBitmap** out) override;

private:
    BitmapDecoderAdapter() noexcept = default;

    Ko::Handle<Dataset> m_dataset;
    Ko::Handle<Ko::Dicom::IImage> m_image;
    Ko::Handle<Ko::Dicom::IPresentationState> m_state;
};

// The adapter over DICOM Part 10 bytes; WINCODEC_ERR_UNKNOWNIMAGEFORMAT,
// recorded, for anything that is not a dataset with frames.
HRESULT CreateBitmapDecoderFromDicom(const void* data, UINT length, Ko::IBitmapDecoder** out) noexcept;

}  // namespace Vu::Dicom
