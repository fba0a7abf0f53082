// The Part 10 reading and writing exports.
#include <unistd.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "Ko/DicomFile.h"
#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/dataset.h"
#include "kodicom/dataset_reader.h"
#include "kodicom/dataset_writer.h"
#include "kodicom/errors.h"
#include "kodicom/file_meta.h"
#include "kodicom/implementation_identity.h"
#include "kodicom/gathered_file.h"
#include "kodicom/mapped_source.h"
#include "path.h"
#include "platform/codepage.h"
#include "platform/win_error.h"
#include "runtime_utils.h"
#include "time_helpers.h"
#include "uid.h"

namespace {

constexpr HRESULT kFileTooLarge = static_cast<HRESULT>(0x80070000u | Vu::kErrorFileTooLarge);

uint64_t Measure(const Vu::Dicom::Dataset& dataset, ko::dicom::write_context& context)
{
    const uint64_t size = ko::dicom::measure_dataset(dataset, context);
    if (size > std::numeric_limits<UINT>::max())
        ko::throw_system_error(kFileTooLarge);
    return size;
}

// True when a value of the dataset refers to a file that was truncated after
// it was read: the lost part reads as zeros, which must never be written out
// as if they were the file's data.
bool RefersToDamagedFile(const Vu::Dicom::Dataset& dataset)
{
    for (const auto& handle : dataset.Elements()) {
        const ko::dicom::element_value& value = handle->Value();
        if (value.type() == ko::dicom::value_type::fragments) {
            for (const ko::dicom::fragment& bytes : value.span<ko::dicom::fragment>())
                if (bytes.source() && bytes.source()->damaged())
                    return true;
        } else if (value.type() == ko::dicom::value_type::items) {
            for (const ko::dicom::item_slot& item : value.span<ko::dicom::item_slot>())
                if (item.Get() && RefersToDamagedFile(*item.Get()))
                    return true;
        }
    }
    return false;
}

// The first view that a value of the dataset (its own elements, not items)
// refers to; null when every value is in memory.
ko::dicom::source_ref FirstViewOf(const Vu::Dicom::Dataset& dataset)
{
    for (const auto& handle : dataset.Elements()) {
        const ko::dicom::element_value& value = handle->Value();
        if (value.type() != ko::dicom::value_type::fragments)
            continue;
        for (const ko::dicom::fragment& bytes : value.span<ko::dicom::fragment>())
            if (bytes.source())
                return bytes.source();
    }
    return nullptr;
}

void RefuseDamaged(const Vu::Dicom::Dataset& dataset)
{
    if (RefersToDamagedFile(dataset))
        Vu::RaiseWin32(ERROR_FILE_INVALID);  // the file was altered externally
}

// The dataset as a Part 10 file into the file made of `place` (a
// replacement's target or an unnamed file's folder), made only once the
// dataset measured and checked whole, so a dataset that cannot be written
// touches no file. A file always names its content and who wrote it, also
// when the dataset was made without a meta group. The values go to the file
// where they lie, with no image of it in memory.
template <typename File>
void WritePart10File(Ko::Handle<Vu::Dicom::Dataset>& own, std::optional<File>& file, const std::string& place)
{
    own = Vu::Dicom::WithFileMeta(*own.Get());
    ko::dicom::write_context context;
    const uint64_t size = Measure(*own.Get(), context);
    RefuseDamaged(*own.Get());
    file.emplace(place);
    ko::dicom::gathered_output gather(file->fd());
    ko::dicom::write_dataset({nullptr, static_cast<size_t>(size), &gather}, *own.Get(), context);
    gather.finish();
    if (gather.written() != size)
        ko::dicom::throw_insufficient_size();
    RefuseDamaged(*own.Get());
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
            // Long values keep referring to the mapping after the read; it
            // lives as long as they do and outlives a rename of the file.
            ko::dicom::source_ref file = ko::dicom::mapped_source::open(text);
            dataset = ko::dicom::read_dataset({file->data(), file->size()}, file);
            // The read went over the values it refers to (and the kernel
            // mapped the pages around each it touched): none of them needs
            // to stay resident until the values are used.
            file->release();
        }
        dataset->SetPathText(text.c_str());
        *out = Vu::Dicom::HandOut<Ko::Dicom::IDataset>(dataset);
        return S_OK;
    });
}

KO_API HRESULT Ko_ReadDicomFileBesides(Ko::IPath* path, Ko::Dicom::IDataset* sibling, Ko::Dicom::IDataset** out)
{
    if (!path || !out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    Ko::Handle<Vu::Dicom::Dataset> other;
    if (!sibling || FAILED(Vu::Dicom::Dataset::From(sibling, other)))
        return Ko_ReadDicomFile(path, out);
    std::u16string text;
    if (const HRESULT reached = Vu::Path::TextOf(path, text); FAILED(reached))
        return reached;
    const ko::dicom::source_ref view = FirstViewOf(*other.Get());
    if (!view || !view->guarded() || !view->shows_file_at(qm::platform::Utf16ToUtf8(text).c_str()))
        return Ko_ReadDicomFile(path, out);
    return Vu::Guarded([&] {
        Ko::Handle<Vu::Dicom::Dataset> dataset = ko::dicom::read_dataset({view->data(), view->size()}, view);
        // The parse went over the bytes before the first value it left in
        // the view (the pixels, which it did not read): only their pages
        // were mapped, and only they need letting go.
        const uint8_t* parsedTo = view->data() + view->size();
        for (const auto& handle : dataset->Elements())
            if (handle->Value().type() == ko::dicom::value_type::fragments)
                for (const ko::dicom::fragment& bytes : handle->Value().span<ko::dicom::fragment>())
                    if (bytes.source() == view && bytes.data() < parsedTo)
                        parsedTo = bytes.data();
        view->release(view->data(), static_cast<size_t>(parsedTo - view->data()));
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
        own = Vu::Dicom::WithFileMeta(*own.Get());
        ko::dicom::write_context context;
        const uint64_t size = Measure(*own.Get(), context);
        Ko::Handle<Vu::Buffer> buffer;
        *buffer.ReleaseAndGetAddressOf() = Vu::Buffer::Create(static_cast<size_t>(size));
        if (!buffer)
            return S_OK;  // E_OUTOFMEMORY is recorded; no buffer is handed out
        ko::dicom::write_dataset({buffer->GetData(), static_cast<size_t>(size)}, *own.Get(), context);
        RefuseDamaged(*own.Get());
        *out = Vu::Dicom::HandOut<Ko::IBuffer>(buffer);
        return S_OK;
    });
}

namespace {

HRESULT WriteDicomFile(Ko::Dicom::IDataset* dataset, Ko::IPath* path, bool flushNew)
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
        // A new file beside the target, flushed and renamed over it: a failed
        // write never leaves a truncated image where a stored one was.
        std::optional<ko::dicom::replacement_file> file;
        WritePart10File(own, file, qm::platform::Utf16ToUtf8(text));
        if (flushNew)
            file->commit();
        else
            file->commit_leaving_flush();
        return S_OK;
    });
}

}  // namespace

KO_API HRESULT Ko_WriteDicomFile(Ko::Dicom::IDataset* dataset, Ko::IPath* path)
{
    return WriteDicomFile(dataset, path, true);
}

KO_API HRESULT Ko_WriteDicomFileLeavingFlush(Ko::Dicom::IDataset* dataset, Ko::IPath* path)
{
    return WriteDicomFile(dataset, path, false);
}

KO_API HRESULT Ko_WriteUnnamedDicomFile(Ko::Dicom::IDataset* dataset, Ko::IPath* folder, int* fd)
{
    if (!dataset || !folder || !fd)
        return Vu::SetError(E_INVALIDARG);
    *fd = -1;
    std::u16string text;
    if (const HRESULT reached = Vu::Path::TextOf(folder, text); FAILED(reached))
        return reached;
    Ko::Handle<Vu::Dicom::Dataset> own;
    if (const HRESULT reached = Vu::Dicom::Dataset::From(dataset, own); FAILED(reached))
        return reached;
    return Vu::Guarded([&] {
        std::optional<ko::dicom::unnamed_file> file;
        WritePart10File(own, file, qm::platform::Utf16ToUtf8(text));
        *fd = file->release();
        return S_OK;
    });
}

KO_API HRESULT Ko_NameDicomFile(int fd, Ko::IPath* path)
{
    if (fd < 0)
        return Vu::SetError(E_INVALIDARG);
    std::u16string text;
    const HRESULT reached = path ? Vu::Path::TextOf(path, text) : Vu::SetError(E_INVALIDARG);
    if (FAILED(reached)) {
        close(fd);
        return reached;
    }
    return Vu::Guarded([&] {
        ko::dicom::replacement_file file(qm::platform::Utf16ToUtf8(text), fd);
        file.commit();
        return S_OK;
    });
}

KO_API HRESULT Ko_SetDicomImplementation(KoString* classUid, KoString* versionName)
{
    return Vu::Guarded([&] {
        const std::string uid = classUid ? std::string(Vu::StringView(classUid)) : std::string();
        const std::string version = versionName ? std::string(Vu::StringView(versionName)) : std::string();
        if ((!uid.empty() && !Vu::IsValidDicomUid(uid)) || version.size() > 16)
            return Vu::SetError(E_INVALIDARG);
        Vu::Dicom::SetImplementationIdentity(uid, version);
        return S_OK;
    });
}
