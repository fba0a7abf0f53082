/*
 * Turns datasets into entries of one ZIP archive. A writer either starts open over an archive
 * handed to it or starts unopened and builds the archive from its property set on the first Write.
 * Each Write picks an entry name, encodes the dataset and stores the bytes; Close adds the
 * DICOMDIR if there is one and then finishes the archive. The state field steers this order: a
 * failed opening or closing is final, and a writer that is not open refuses datasets.
 */
#include "zip_writer.h"

#include "Ko/DicomFile.h"
#include "directory_io.h"
#include "factory.h"
#include "file_naming.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/dataset.h"

namespace Vu::Dicom::Services {

namespace {

// Null is an error only for non-empty text, so an empty name or description may come back as null
// with S_OK.
HRESULT OutText(std::string_view text, KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = Vu::NewString(text);
    return *out || text.empty() ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// Neither the extension nor the directory is set on this path, so names are bare stems and Close
// writes no DICOMDIR. The open state makes the first Write skip OpenFromConfiguration.
ZipWriter* ZipWriter::CreateOver(Ko::Zip::IArchive* archive)
{
    auto* writer = new ZipWriter();
    if (!writer)
        return nullptr;
    Ko::PropertySet set(kDirectoryWriterSetName);
    if (!set || !AddWriterProperties(set, true)) {
        writer->Release();
        return nullptr;
    }
    writer->m_configuration = set;
    writer->m_archive = archive;
    writer->m_state = kOpen;
    return writer;
}

IUnknown* ZipWriter::CreateForFactory(Ko::IFactory* factory)
{
    auto* writer = new ZipWriter();
    if (!writer)
        return nullptr;
    writer->m_factory = factory;
    writer->m_name = Vu::LibraryClassName(Vu::kZipWriterOwnId);
    Ko::PropertySet set(writer->m_name.c_str());
    if (!set || !AddWriterProperties(set, true)) {
        writer->Release();
        return nullptr;
    }
    writer->m_configuration = set;
    // The class has several interfaces, so the cast picks the one whose IUnknown is handed out.
    return static_cast<Ko::Dicom::Services::IDataWriter*>(writer);
}

// Leaves the state unchanged on failure; Write, its caller, then marks the writer failed.
HRESULT ZipWriter::OpenFromConfiguration()
{
    Ko::Variant value;
    Ko::Path path;
    std::string text;
    if (!m_configuration.TryGetValue("Path", value))
        return Vu::SetError(E_FAIL);
    // "Path" may hold a path object or plain text; empty text is refused.
    if (!value.TryGetPath(path)) {
        if (!value.TryGetString(text) || text.empty())
            return Vu::SetError(E_FAIL);
        path = Ko::Path(text);
    }
    Ko::Variant extension;
    std::string extensionText;
    if (m_configuration.TryGetValue("FileExt", extension))
        extension.TryGetString(extensionText);
    m_extension = NormalisedExtension(extensionText);
    bool dicomDir = false;
    Ko::Variant flag;
    if (m_configuration.TryGetValue("DicomDir", flag))
        flag.TryGetBool(dicomDir);
    // The directory object comes before the archive, so if it can't be made no archive is created.
    if (dicomDir) {
        const HRESULT made = Ko_CreateDicomDirectory(nullptr, m_directory.ReleaseAndGetAddressOf());
        if (FAILED(made))
            return made;
    }
    const HRESULT created = Ko_CreateZipArchive(path.Get(), m_archive.ReleaseAndGetAddressOf());
    if (FAILED(created))
        return created;
    m_state = kOpen;
    return S_OK;
}

// The first try uses the stem taken from the dataset. If that is empty or its name was already
// given, each further try takes a new unique stem, so a second dataset with the same stem gets its
// own entry instead of a duplicate name.
std::string ZipWriter::EntryName(const Vu::Dicom::Dataset& dataset)
{
    std::string stem = InstanceFileStem(dataset);
    for (int attempt = 0;; ++attempt) {
        if (stem.empty() || attempt > 0)
            stem = NewUniqueStem();
        std::string name = stem + m_extension;
        if (!m_given.count(name))
            return name;
    }
}

HRESULT ZipWriter::WriteEntry(const std::string& name, const void* bytes, std::uint64_t length)
{
    Vu::StringHolder text(Vu::NewString(name));
    if (!text.Get())
        return E_OUTOFMEMORY;
    Ko::Handle<Ko::Zip::IFile> entry;
    const HRESULT created = m_archive->CreateFile(text.Get(), entry.ReleaseAndGetAddressOf());
    if (FAILED(created))
        return created;
    const HRESULT written = entry->Write(bytes, length);
    // A name counts as given only once its bytes are written.
    if (SUCCEEDED(written))
        m_given.insert(name);
    return written;
}

HRESULT ZipWriter::Write(Ko::Dicom::IDataset* dataset)
{
    if (!dataset)
        return Vu::SetError(E_INVALIDARG);
    // Opening is tried once: after a failure the state is kFailed and later calls end at the
    // kInvalidState check below.
    if (m_state == kNotOpened) {
        const HRESULT opened = OpenFromConfiguration();
        if (FAILED(opened)) {
            m_state = kFailed;
            return opened;
        }
    }
    if (m_state != kOpen)
        return Vu::SetError(kInvalidState);
    Ko::Handle<Vu::Dicom::Dataset> ours;
    const HRESULT found = Vu::Dicom::Dataset::From(dataset, ours);
    if (FAILED(found))
        return found;
    return Vu::Guarded([&] {
        std::string name;
        if (m_directory.Get()) {
            Vu::StringHolder fileId;
            const HRESULT added = m_directory->AddFile(dataset, false, fileId.ReleaseAndGetAddressOf(), nullptr);
            if (FAILED(added))
                return added;
            name = std::string(fileId.View());
            // File IDs separate their parts with backslashes, ZIP entry names with slashes: A\B
            // becomes A/B. The configured extension is not added here, as the entry must match
            // what the DICOMDIR references.
            for (char& c : name)
                if (c == '\\')
                    c = '/';
        } else {
            name = EntryName(*ours.Get());
        }
        Ko::Handle<Ko::IBuffer> bytes;
        const HRESULT encoded = Ko_WriteDicomDataset(dataset, bytes.ReleaseAndGetAddressOf());
        if (FAILED(encoded))
            return encoded;
        return WriteEntry(name, bytes->GetData(), bytes->GetSize());
    });
}

HRESULT ZipWriter::Close()
{
    // A repeated Close, or one after a failure, only lets go of the handles and succeeds. Until
    // then a writer that closed well still holds its archive.
    if (m_state != kNotOpened && m_state != kOpen) {
        m_archive = nullptr;
        m_directory = nullptr;
        return S_OK;
    }
    // Set first, so that kClosed below means nothing has failed yet. A writer that never opened
    // has neither directory nor archive and just becomes closed.
    m_state = kClosed;
    HRESULT result = S_OK;
    if (m_directory.Get()) {
        Ko::Handle<Ko::IBuffer> bytes;
        result = Ko_WriteDicomDirectory(m_directory.Get(), bytes.ReleaseAndGetAddressOf());
        if (SUCCEEDED(result))
            result = Vu::Guarded([&] { return WriteEntry("DICOMDIR", bytes->GetData(), bytes->GetSize()); });
        if (FAILED(result))
            m_state = kFailed;
    }
    // The DICOMDIR has to be in before the archive is finished; if it failed, the archive is
    // released without its Close being called.
    if (m_state == kClosed && m_archive.Get()) {
        result = m_archive->Close();
        if (FAILED(result))
            m_state = kFailed;
    }
    if (m_state == kFailed) {
        m_archive = nullptr;
        m_directory = nullptr;
    }
    return FAILED(result) ? result : S_OK;
}

HRESULT ZipWriter::GetName(KoString** out) { return OutText(m_name, out); }
HRESULT ZipWriter::GetKindName(KoString** out) { return OutText("ZIP File", out); }
HRESULT ZipWriter::GetDescription(KoString** out)
{
    Ko::Variant value;
    std::string text;
    if (m_configuration.Get() && m_configuration.TryGetValue("Path", value)) {
        Ko::Path path;
        if (value.TryGetPath(path)) {
            Vu::StringHolder native;
            if (SUCCEEDED(path->ToString(native.ReleaseAndGetAddressOf())))
                text = std::string(native.View());
        } else {
            value.TryGetString(text);
        }
    }
    return OutText(text, out);
}
// The caller owns the reference it gets. A writer made by CreateOver has no factory and gives null
// with S_OK.
HRESULT ZipWriter::GetFactory(Ko::IFactory** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = m_factory.Get();
    if (*out)
        (*out)->AddRef();
    return S_OK;
}

// An interface found in the configuration or the archive belongs to that object, not to the
// writer. The archive's are reachable only while the writer holds one, so not before the first
// Write of a factory-made writer.
HRESULT ZipWriter::QueryInterface(const GUID& iid, void** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (QueryObject(iid, out, true) == S_OK)
        return S_OK;
    if (m_configuration.Get() && SUCCEEDED(m_configuration->QueryInterface(iid, out)))
        return S_OK;
    if (m_archive.Get() && SUCCEEDED(m_archive->QueryInterface(iid, out)))
        return S_OK;
    return Vu::SetError(E_NOINTERFACE);
}

}  // namespace Vu::Dicom::Services
