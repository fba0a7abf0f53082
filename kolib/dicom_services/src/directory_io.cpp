/*
 * Reads DICOM files out of a folder one by one and writes datasets into a folder as files, with an
 * optional DICOMDIR. An object made by a factory carries a property set and opens itself on the
 * first Read or Write; one made directly over a folder is open from the start. Both sides move
 * through a state held in m_state, and report each dataset or failure to their event sinks. A
 * result of 1 is not a failure: in the reader it marks the end of the folder. A writer has to be
 * closed, since the DICOMDIR is stored only then.
 */
#include "directory_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Ko/DicomFile.h"
#include "Ko/Error.h"
#include "Ko/Shell.h"
#include "platform/com.h"
#include "factory.h"
#include "file_naming.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/dataset.h"
#include "platform/win_error.h"

namespace Vu::Dicom::Services {

namespace {

// The reader's answer both when no path is configured and when the configured one does not exist.
constexpr HRESULT kNotADirectory = static_cast<HRESULT>(0x8007010Bu);

HRESULT OutText(std::string_view text, KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = Vu::NewString(text);
    // A null string is accepted for empty text, so only non-empty text that yields null counts as
    // out of memory.
    return *out || text.empty() ? S_OK : E_OUTOFMEMORY;
}

// Empty for a null path as well as for one that cannot be turned into text; callers cannot tell
// the two apart.
std::string PathText(Ko::IPath* path)
{
    if (!path)
        return {};
    Vu::StringHolder text;
    if (FAILED(path->ToString(text.ReleaseAndGetAddressOf())))
        return {};
    return std::string(text.View());
}

// Empty when the name makes no path or the two cannot be joined, so the result needs a check
// before use.
Ko::Handle<Ko::IPath> Child(Ko::IPath* folder, const std::string& name)
{
    Ko::Path leaf(name);
    Ko::Handle<Ko::IPath> joined;
    if (!leaf || FAILED(folder->Combine(leaf.Get(), joined.ReleaseAndGetAddressOf())))
        return {};
    return joined;
}

Ko::Handle<Ko::IError> LastError()
{
    Ko::Handle<Ko::IError> error;
    Ko_GetError(error.ReleaseAndGetAddressOf());
    return error;
}

// The "Path" property's value as a path object; empty when it holds none.
Ko::Handle<Ko::IPath> ConfiguredPath(const Ko::PropertySet& configuration)
{
    Ko::Variant value;
    if (!configuration.TryGetValue("Path", value))
        return {};
    Ko::Path path;
    if (value.TryGetPath(path))
        return Ko::Handle<Ko::IPath>(path.Get());
    // The property may also have been set as plain text; empty text counts as no path.
    std::string text;
    if (value.TryGetString(text) && !text.empty())
        return Ko::Path(text);
    return {};
}

Ko::Variant PathVariant(Ko::IPath* path)
{
    Ko::Variant value;
    Ko_InitVariantFromPath(&value, path);
    return value;
}

Ko::Variant BoolVariant(bool on)
{
    Ko::Variant value;
    Ko_InitVariantFromBool(&value, on ? TRUE : FALSE);
    return value;
}

Ko::Variant Int32Variant(int32_t number)
{
    Ko::Variant value;
    Ko_InitVariantFromInt32(&value, number);
    return value;
}

}  // namespace

// Shared set-up of the writers' properties; archive only changes how the user browses for the
// path. On false the set may already hold some of the properties, so the caller has to drop it.
bool AddWriterProperties(Ko::PropertySet& set, bool archive)
{
    Ko::Property path = set.AddProperty("Path", Ko::VariantTypePath);
    Ko::Property extension = set.AddProperty("FileExt", Ko::VariantTypeString);
    Ko::Property dicomDir = set.AddProperty("DicomDir", Ko::VariantTypeBool);
    if (!path || !extension || !dicomDir)
        return false;
    path.SetDisplayName("Path");
    path.SetMayBeNull(false);
    path.SetIsSerializable(false);
    if (archive) {
        Ko::Variant kind;
        Ko_InitVariantFromUInt32(&kind, 1);
        path.SetFolderBrowserType(kind);
        path.SetFolderBrowserFilter("ZIP Files\\*.zip");
    } else {
        path.SetFolderBrowserType(Int32Variant(2));
    }
    extension.SetDisplayName("Filename Extenison");
    extension.SetDefault(Ko::Variant(".dic"));
    extension.SetOption(Ko::Variant{Ko::Variant(".dic"), Ko::Variant(".dcm")});
    dicomDir.SetDisplayName("Include DICOMDIR");
    dicomDir.SetDefault(BoolVariant(false));
    return true;
}

// ---- reader ----

DirectoryReader::DirectoryReader(Ko::IPath* folder) noexcept : m_folder(folder), m_state(kOpen)
{
    Reset();
}

IUnknown* DirectoryReader::CreateForFactory(Ko::IFactory* factory)
{
    // Only the property set is prepared here; the folder is looked up at the first Read, so the
    // path can still be set or browsed for in between.
    auto* reader = new DirectoryReader();
    if (!reader)
        return nullptr;
    reader->m_factory = factory;
    reader->m_name = Vu::LibraryClassName(Vu::kDirectoryReaderOwnId);
    Ko::PropertySet set(reader->m_name.c_str());
    // Without a set the property stays empty, so both failures leave through the one exit below.
    Ko::Property path = set.Get() ? set.AddProperty("Path", Ko::VariantTypePath) : Ko::Property();
    if (!path) {
        reader->Release();
        return nullptr;
    }
    path.SetDisplayName("Path");
    path.SetMayBeNull(false);
    path.SetIsSerializable(false);
    reader->m_configuration = set;
    return static_cast<Ko::Dicom::Services::IDataReader*>(reader);
}

HRESULT DirectoryReader::OpenFromConfiguration()
{
    if (m_state != kNotOpened || !m_configuration)
        return Vu::SetError(kInvalidState);
    Ko::Handle<Ko::IPath> folder = ConfiguredPath(m_configuration);
    // Path and state have to be in place before Reset, which lists m_folder. An error from here
    // makes Read mark the reader as failed, and later Reads then answer kInvalidState.
    if (!folder || !folder->Exists())
        return Vu::SetError(kNotADirectory);
    m_folder = folder;
    m_state = kOpen;
    return Reset();
}

// Starts the listing afresh. Before a folder is known there is nothing to list and that is no
// error. The new iterator is kept in a local until the listing succeeds, so a failed Reset leaves
// the former position untouched.
HRESULT DirectoryReader::Reset()
{
    if (!m_folder)
        return S_OK;
    Ko::Handle<Ko::IPathIterator> iterator;
    Vu::StringHolder pattern(Vu::NewString("*"));
    const HRESULT listed = m_folder->Enumerate(pattern.Get(), false, iterator.ReleaseAndGetAddressOf());
    if (FAILED(listed))
        return listed;
    m_iterator = iterator;
    // A listing result of 1 means no entries, and Read then ends without asking the iterator.
    m_iteratorAtEnd = listed == 1;
    return S_OK;
}

// Returns the next readable dataset, or 1 at the end of the folder. Entries that fail to read are
// reported to the sinks and passed over, so one call may go through several files: if a.txt is
// listed before b.dcm and is not DICOM, the first call fires OnReadError for a.txt and returns the
// dataset of b.dcm.
HRESULT DirectoryReader::Read(Ko::Dicom::IDataset** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (m_state == kNotOpened) {
        const HRESULT opened = OpenFromConfiguration();
        if (FAILED(opened)) {
            m_state = kFailed;
            return opened;
        }
    }
    // Neither an iterator nor the end mark means that no listing has succeeded.
    if (m_state != kOpen || (!m_iterator && !m_iteratorAtEnd))
        return Vu::SetError(kInvalidState);
    if (m_iteratorAtEnd)
        return 1;
    for (;;) {
        Ko::Handle<Ko::IPath> entry;
        const HRESULT current = m_iterator->GetCurrent(entry.ReleaseAndGetAddressOf());
        if (current == 1)
            return 1;
        if (FAILED(current))
            return current;
        // Kept for QueryInterface, and set before reading, so it also names an entry that then
        // fails.
        m_current = entry;
        Ko::Handle<Ko::Dicom::IDataset> dataset;
        const HRESULT read = Ko_ReadDicomFile(entry.Get(), dataset.ReleaseAndGetAddressOf());
        // Moves on before the outcome is looked at, so that a bad file is left behind and the next
        // call starts at the following entry.
        const HRESULT moved = m_iterator->MoveNext();
        if (read == S_OK) {
            m_sinks.Fire([&](Ko::Dicom::Services::IDataReaderEvents* sink) { sink->OnRead(this, dataset.Get()); });
            // The local handle gives up its reference on return; this one belongs to the caller.
            dataset->AddRef();
            *out = dataset.Get();
            if (FAILED(moved))
                m_iteratorAtEnd = true;  // the next Read ends the folder
            return S_OK;
        }
        if (read == 1)
            return 1;
        const Ko::Handle<Ko::IError> error = LastError();
        m_sinks.Fire([&](Ko::Dicom::Services::IDataReaderEvents* sink) {
            sink->OnReadError(this, static_cast<IUnknown*>(entry.Get()), error.Get());
        });
        if (moved == 1)
            return 1;
        if (FAILED(moved))
            return moved;
    }
}

HRESULT DirectoryReader::GetName(KoString** out) { return OutText(m_name, out); }
HRESULT DirectoryReader::GetKindName(KoString** out) { return OutText("Folder", out); }
HRESULT DirectoryReader::GetDescription(KoString** out)
{
    // The opened folder comes first, then the configured one. The handle from ConfiguredPath is a
    // temporary that lives to the end of this expression; kept as a raw pointer in a statement of
    // its own, it would dangle.
    return OutText(PathText(m_folder.Get() ? m_folder.Get()
                                     : (m_configuration.Get() ? ConfiguredPath(m_configuration).Get() : nullptr)),
                   out);
}
HRESULT DirectoryReader::GetFactory(Ko::IFactory** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = m_factory.Get();
    // An object made without a factory answers S_OK with null; otherwise the caller owns the added
    // reference.
    if (*out)
        (*out)->AddRef();
    return S_OK;
}

// Lets the user pick the folder and stores it in the configuration. A reader already open keeps
// its folder, because the configuration is read only on opening. Any result but S_OK leaves the
// property alone and is passed on.
HRESULT DirectoryReader::Configure(HWND owner)
{
    if (!m_configuration.Get())
        return Vu::SetError(kInvalidState);
    KoString title{};
    KoString* titleText = nullptr;
    static constexpr char kTitle[] = "Folder Properties";
    // The length excludes the terminating zero: sizeof is 18 here, the text 17 characters.
    Ko_CreateStringReference(kTitle, sizeof kTitle - 1, &title, &titleText);
    Ko::BrowseOptions options{};
    options.mode = 2;
    options.title = titleText;
    Ko::BrowseResult result{};
    const HRESULT browsed = Ko_BrowseForFiles(owner, &options, &result);
    if (browsed == S_OK && result.paths) {
        Ko::Path folder;
        Ko_CreatePathW(result.paths, folder.ReleaseAndGetAddressOf());
        Ko::Variant value;
        Ko_InitVariantFromPath(&value, folder.Get());
        if (!folder.Get() || !m_configuration.SetValue("Path", value)) {
            CoTaskMemFree(result.paths);
            return Vu::SetError(E_FAIL);
        }
    }
    // The dialog's path text is ours to free on both ways out; freeing null does nothing.
    CoTaskMemFree(result.paths);
    return browsed;
}

HRESULT DirectoryReader::QueryInterface(const GUID& iid, void** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // The object's own interfaces win; others are looked for on the configuration, then on the
    // current entry. What the last step answers therefore follows the file last read.
    const HRESULT own = QueryObject(iid, out, true);
    if (own == S_OK)
        return own;
    if (m_configuration.Get() && SUCCEEDED(m_configuration->QueryInterface(iid, out)))
        return S_OK;
    if (m_current.Get() && SUCCEEDED(m_current->QueryInterface(iid, out)))
        return S_OK;
    return Vu::SetError(E_NOINTERFACE);
}

// ---- writer ----

bool DirectoryWriter::MakeConfiguration(const char* name)
{
    Ko::PropertySet set(name);
    if (!set || !AddWriterProperties(set, false))
        return false;
    // Taken over only when complete, so a half-filled set is never kept.
    m_configuration = set;
    return true;
}

DirectoryWriter* DirectoryWriter::CreateOver(Ko::IPath* folder)
{
    auto* writer = new DirectoryWriter();
    if (!writer)
        return nullptr;
    if (!writer->MakeConfiguration(kDirectoryWriterSetName)) {
        writer->Release();
        return nullptr;
    }
    writer->m_folder = folder;
    writer->m_folderText = PathText(folder);
    // GetDescription reads the path from the configuration, not from m_folder, so it has to be
    // stored there too.
    writer->m_configuration.SetValue("Path", PathVariant(folder));
    writer->m_configuration.SetValue("FileExt", Ko::Variant(".dic"));
    // Open at once, so Write skips OpenFromConfiguration, the step that reads FileExt and DicomDir
    // and makes a missing folder.
    writer->m_state = kOpen;
    return writer;
}

IUnknown* DirectoryWriter::CreateForFactory(Ko::IFactory* factory)
{
    auto* writer = new DirectoryWriter();
    if (!writer)
        return nullptr;
    writer->m_factory = factory;
    writer->m_name = Vu::LibraryClassName(Vu::kDirectoryWriterOwnId);
    if (!writer->MakeConfiguration(writer->m_name.c_str())) {
        writer->Release();
        return nullptr;
    }
    return static_cast<Ko::Dicom::Services::IDataWriter*>(writer);
}

HRESULT DirectoryWriter::OpenFromConfiguration()
{
    if (m_state != kNotOpened || !m_configuration)
        return Vu::SetError(kInvalidState);
    Ko::Handle<Ko::IPath> folder = ConfiguredPath(m_configuration);
    if (!folder)
        return Vu::SetError(E_FAIL);
    if (folder->Exists() && !folder->IsDirectory())
        return Vu::SetError(E_INVALIDARG);
    // A missing or non-text value leaves the text empty, and NormalisedExtension settles what that
    // becomes.
    Ko::Variant extension;
    std::string text;
    if (m_configuration.TryGetValue("FileExt", extension))
        extension.TryGetString(text);
    m_extension = NormalisedExtension(text);
    bool dicomDir = false;
    Ko::Variant flag;
    if (m_configuration.TryGetValue("DicomDir", flag))
        flag.TryGetBool(dicomDir);
    if (!folder->Exists()) {
        // One level only: a missing parent is the caller's mistake.
        if (::mkdir(PathText(folder.Get()).c_str(), 0777) != 0)
            return Vu::SetError(HRESULT_FROM_WIN32(qm::platform::Win32ErrorFromErrno(errno)));
        // Remembered so that Close can remove the folder again if the writer fails.
        m_createdFolder = true;
    }
    if (dicomDir) {
        const HRESULT made = Ko_CreateDicomDirectory(folder.Get(), m_directory.ReleaseAndGetAddressOf());
        if (FAILED(made))
            return made;
    }
    // Set last: an opening that fails earlier leaves the state at kNotOpened, and the next Write
    // tries again, unlike the reader.
    m_folder = folder;
    m_folderText = PathText(folder.Get());
    m_state = kOpen;
    return S_OK;
}

// Picks a file name that is neither given out by this writer nor present in the folder. The first
// attempt uses the dataset's own stem, later ones a new unique stem each: with the stem 1.2.3 and
// the extension .dic, an existing 1.2.3.dic makes the second attempt draw another stem.
std::string DirectoryWriter::NameFile(Ko::Dicom::IDataset* /*dataset*/, const Vu::Dicom::Dataset& ours)
{
    std::string stem = InstanceFileStem(ours);
    for (int attempt = 0;; ++attempt) {
        if (stem.empty() || attempt > 0)
            stem = NewUniqueStem();
        const std::string name = stem + m_extension;
        if (m_given.count(name))
            continue;
        // A path that cannot be built counts as free here; Write builds it again and reports the
        // failure.
        const Ko::Handle<Ko::IPath> path = Child(m_folder.Get(), name);
        if (path.Get() && path->Exists())
            continue;
        return name;
    }
}

// Writes one dataset and tells the sinks how it went. A failed opening is returned without an
// event, as nothing was tried with the dataset. A failed write leaves the state as it is, so
// further datasets can follow.
HRESULT DirectoryWriter::Write(Ko::Dicom::IDataset* dataset)
{
    if (!dataset)
        return Vu::SetError(E_INVALIDARG);
    if (m_state == kNotOpened) {
        const HRESULT opened = OpenFromConfiguration();
        if (FAILED(opened))
            return opened;
    }
    Ko::Handle<Vu::Dicom::Dataset> ours;
    HRESULT result = Vu::Dicom::Dataset::From(dataset, ours);
    Ko::Handle<Ko::IPath> file;
    if (SUCCEEDED(result)) {
        result = Vu::Guarded([&] {
            if (m_directory.Get()) {
                // The directory names the file (its file ID), writes it into
                // the folder and enters it, so the DICOMDIR references it.
                Vu::StringHolder fileId;
                const HRESULT added = m_directory->AddFile(dataset, true, fileId.ReleaseAndGetAddressOf(), nullptr);
                if (FAILED(added))
                    return added;
                // File IDs separate their parts with backslashes, the file system with slashes:
                // A\B becomes A/B.
                std::string relative(fileId.View());
                for (char& c : relative)
                    if (c == '\\')
                        c = '/';
                file = Child(m_folder.Get(), relative);
                return S_OK;
            }
            const std::string name = NameFile(dataset, *ours.Get());
            file = Child(m_folder.Get(), name);
            if (!file)
                return Vu::SetError(E_OUTOFMEMORY);
            const HRESULT written = Ko_WriteDicomFile(dataset, file.Get());
            // Noted only after success, so a name whose write failed is not held back by this set.
            if (SUCCEEDED(written))
                m_given.insert(name);
            return written;
        });
    }
    if (FAILED(result)) {
        const Ko::Handle<Ko::IError> error = LastError();
        m_sinks.Fire([&](Ko::Dicom::Services::IDataWriterEvents* sink) { sink->OnWriteError(this, dataset, error.Get()); });
        return result;
    }
    // Reached only on success, so both fields describe finished files; QueryInterface falls back
    // on m_lastFile.
    m_lastFile = file;
    m_written.push_back(PathText(file.Get()));
    m_sinks.Fire([&](Ko::Dicom::Services::IDataWriterEvents* sink) { sink->OnWritten(this, dataset); });
    return S_OK;
}

// Finishes the folder. Closing a closed writer does nothing, while closing a failed one again only
// retries the removal of its folder.
HRESULT DirectoryWriter::Close()
{
    if (m_state == kClosed)
        return S_OK;
    HRESULT result = S_OK;
    if (m_state == kNotOpened || m_state == kOpen) {
        // Set before the DICOMDIR is written; a failure below turns it into kFailed.
        m_state = kClosed;
        if (m_directory.Get()) {
            Ko::Handle<Ko::IBuffer> bytes;
            // Encoded and stored only now, when the files of all successful Writes have been
            // entered.
            result = Ko_WriteDicomDirectory(m_directory.Get(), bytes.ReleaseAndGetAddressOf());
            if (SUCCEEDED(result)) {
                const Ko::Handle<Ko::IPath> target = Child(m_folder.Get(), "DICOMDIR");
                const LONG written =
                    target.Get() ? Ko_WriteFile(target.Get(), bytes->GetData(), bytes->GetSize()) : E_OUTOFMEMORY;
                // Only a negative result is an error; zero and positive ones both become S_OK.
                result = written < 0 ? written : S_OK;
            }
            if (FAILED(result))
                m_state = kFailed;
        }
        if (m_state != kFailed)
            return result;
    }
    // A failed writer takes away the folder it made (only an empty one goes).
    if (m_createdFolder && !m_folderText.empty() && ::rmdir(m_folderText.c_str()) == 0)
        m_createdFolder = false;
    // The failure is reported by the Close that met it; on a later call result is still S_OK.
    return m_state == kFailed && FAILED(result) ? result : S_OK;
}

HRESULT DirectoryWriter::GetName(KoString** out) { return OutText(m_name, out); }
HRESULT DirectoryWriter::GetKindName(KoString** out) { return OutText("Folder", out); }
HRESULT DirectoryWriter::GetDescription(KoString** out)
{
    return OutText(PathText(ConfiguredPath(m_configuration).Get()), out);
}
HRESULT DirectoryWriter::GetFactory(Ko::IFactory** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = m_factory.Get();
    if (*out)
        (*out)->AddRef();
    return S_OK;
}

HRESULT DirectoryWriter::QueryInterface(const GUID& iid, void** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // The same order as in the reader, ending with the file last written, so that step finds
    // nothing before the first successful Write.
    if (QueryObject(iid, out, true) == S_OK)
        return S_OK;
    if (m_configuration.Get() && SUCCEEDED(m_configuration->QueryInterface(iid, out)))
        return S_OK;
    if (m_lastFile.Get() && SUCCEEDED(m_lastFile->QueryInterface(iid, out)))
        return S_OK;
    return Vu::SetError(E_NOINTERFACE);
}

}  // namespace Vu::Dicom::Services
