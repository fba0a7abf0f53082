// The Part 10 reading and writing exports.
#include <limits>
#include <memory>
#include <string>

#include "Ko/DicomFile.h"
#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kodicom/dataset.h"
#include "kodicom/dataset_reader.h"
#include "kodicom/dataset_writer.h"
#include "path.h"
#include "runtime_utils.h"

namespace {

constexpr HRESULT kFileTooLarge = static_cast<HRESULT>(0x80070000u | Vu::kErrorFileTooLarge);

uint64_t Measure(const Vu::Dicom::Dataset& dataset, ko::dicom::write_context& context)
{
    const uint64_t size = ko::dicom::measure_dataset(dataset, context);
    if (size > std::numeric_limits<UINT>::max())
        ko::throw_system_error(kFileTooLarge);
    return size;
}

}  // namespace

KO_API HRESULT Ko_ReadDicomDataset(const void* data, UINT length, Ko::Dicom::IDataset** out)
{
    if (!data || length == 0 || !out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    return Vu::Guarded([&] {
        auto dataset = ko::dicom::read_dataset({static_cast<const uint8_t*>(data), length});
        *out = Vu::Dicom::HandOut<Ko::Dicom::IDataset>(dataset);
        return S_OK;
    });
}

KO_API HRESULT Ko_ReadDicomFile(Ko::IPath* path, Ko::Dicom::IDataset** out)
{
    if (!path || !out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    std::u16string text;
    if (const HRESULT reached = Vu::Path::TextOf(path, text); FAILED(reached))
        return reached;
    return Vu::Guarded([&] {
        Ko::Handle<Vu::Dicom::Dataset> dataset;
        {
            const Vu::MappedFileRef file = Vu::OpenMappedFile(text, 0, false, Vu::MappedOpenExisting);
            dataset = ko::dicom::read_dataset({static_cast<const uint8_t*>(file->view), file->size});
        }
        dataset->SetPathText(text.c_str());
        *out = Vu::Dicom::HandOut<Ko::Dicom::IDataset>(dataset);
        return S_OK;
    });
}

KO_API HRESULT Ko_WriteDicomDataset(Ko::Dicom::IDataset* dataset, Ko::IBuffer** out)
{
    if (!dataset || !out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    Ko::Handle<Vu::Dicom::Dataset> own;
    if (const HRESULT reached = Vu::Dicom::Dataset::From(dataset, own); FAILED(reached))
        return reached;
    return Vu::Guarded([&] {
        ko::dicom::write_context context;
        const uint64_t size = Measure(*own.Get(), context);
        Ko::Handle<Vu::Buffer> buffer;
        *buffer.ReleaseAndGetAddressOf() = Vu::Buffer::Create(static_cast<size_t>(size));
        if (!buffer)
            return S_OK;  // E_OUTOFMEMORY is recorded; no buffer is handed out
        ko::dicom::write_dataset({buffer->GetData(), static_cast<size_t>(size)}, *own.Get(), context);
        *out = Vu::Dicom::HandOut<Ko::IBuffer>(buffer);
        return S_OK;
    });
}

KO_API HRESULT Ko_WriteDicomFile(Ko::Dicom::IDataset* dataset, Ko::IPath* path)
{
    if (!dataset || !path)
        return Vu::SetError(E_INVALIDARG);
    std::u16string text;
    if (const HRESULT reached = Vu::Path::TextOf(path, text); FAILED(reached))
        return reached;
    Ko::Handle<Vu::Dicom::Dataset> own;
    if (const HRESULT reached = Vu::Dicom::Dataset::From(dataset, own); FAILED(reached))
        return reached;
    return Vu::Guarded([&] {
        ko::dicom::write_context context;
        const uint64_t size = Measure(*own.Get(), context);
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
        ko::dicom::write_dataset({bytes.get(), static_cast<size_t>(size)}, *own.Get(), context);
        // A new file beside the target, flushed and renamed over it: a failed
        // write never leaves a truncated image where a stored one was.
        Vu::WriteWholeFile(std::u16string_view(text), bytes.get(), static_cast<size_t>(size));
        return S_OK;
    });
}
