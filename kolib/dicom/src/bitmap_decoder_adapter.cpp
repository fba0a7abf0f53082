/*
 * Presents a dataset as a bitmap decoder whose frames come from the dataset's image, shown through
 * one presentation state made in advance. CreateBitmapDecoderFromDicom parses the bytes into a
 * dataset and passes it to Create, after which frame calls go to the image. A dataset without an
 * image still gives an adapter, but one that serves no frames.
 */
#include "kodicom/bitmap_decoder_adapter.h"

#include <new>

#include "Ko/DicomFile.h"
#include "kocore/error.h"
#include "kodicom/errors.h"
#include "platform/imaging/wic.h"

namespace Vu::Dicom {

Ko::Handle<BitmapDecoderAdapter> BitmapDecoderAdapter::Create(Dataset& dataset)
{
    Ko::Handle<BitmapDecoderAdapter> adapter;
    *adapter.ReleaseAndGetAddressOf() = new BitmapDecoderAdapter();
    if (!adapter)
        throw std::bad_alloc();
    adapter->m_dataset = &dataset;
    const HRESULT bound = dataset.GetImage(adapter->m_image.ReleaseAndGetAddressOf());
    if (FAILED(bound))
        ko::dicom::throw_error(ko::dicom::errc::invalid_image);
    if (!adapter->m_image)
        return adapter;  // a dataset without pixel data has no frames
    const HRESULT made = adapter->m_image->CreatePresentationState(adapter->m_state.ReleaseAndGetAddressOf());
    // A call that succeeds without giving a state counts as out of memory, so an adapter with an
    // image also has a state for GetFrame to pass on.
    if (FAILED(made) || !adapter->m_state)
        ko::throw_system_error(FAILED(made) ? made : E_OUTOFMEMORY);
    return adapter;
}

HRESULT BitmapDecoderAdapter::QueryInterface(const GUID& iid, void** out)
{
    // The dataset answers for itself: the reference is added to it, not to the adapter.
    if (out && Ko::SameId(iid, Ko::Dicom::IDataset::IID)) {
        m_dataset->AddRef();
        *out = static_cast<Ko::Dicom::IDataset*>(m_dataset.Get());
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

UINT BitmapDecoderAdapter::GetFrameCount()
{
    if (!m_image) {
        Vu::SetError(E_POINTER);
        return 0;
    }
    return m_image->GetFrameCount();
}

HRESULT BitmapDecoderAdapter::GetFrame(UINT index, Ko::IBitmap** out)
{
    if (!m_image)
        return Vu::SetError(E_POINTER);
    return m_image->GetFrame(index, m_state.Get(), Ko::Dicom::PresentationAll, out);
}

HRESULT CreateBitmapDecoderFromDicom(const void* data, UINT length, Ko::IBitmapDecoder** out) noexcept
{
    constexpr HRESULT kUnknownImage = WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
    *out = nullptr;
    // The 128-byte preamble and the four letters DICM of a Part 10 file already take 132 bytes.
    if (length < 132)
        return Vu::SetError(kUnknownImage);
    try {
        Ko::Handle<Ko::Dicom::IDataset> read;
        if (FAILED(Ko_ReadDicomDataset(data, length, read.ReleaseAndGetAddressOf())) || !read)
            return Vu::SetError(kUnknownImage);
        Ko::Handle<Dataset> dataset;
        if (FAILED(Dataset::From(read.Get(), dataset)))
            return Vu::SetError(kUnknownImage);
        Ko::Handle<BitmapDecoderAdapter> adapter = BitmapDecoderAdapter::Create(*dataset.Get());
        adapter->AddRef();
        *out = adapter.Get();
        return S_OK;
    } catch (...) {
        // The function is noexcept, so raised errors, Create's among them, must end here as a
        // result code.
        return Vu::SetError(kUnknownImage);
    }
}

}  // namespace Vu::Dicom
