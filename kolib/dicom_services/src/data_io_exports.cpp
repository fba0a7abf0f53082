// Creating the services' data readers and writers from what the caller has:
// nothing, a folder, a queue or an archive.
#include "Ko/DicomDataIo.h"
#include "Ko/Path.h"
#include "Ko/Sync.h"
#include "Ko/Zip.h"
#include "dataset_collection.h"
#include "directory_io.h"
#include "factory.h"
#include "kocore/error.h"
#include "zip_writer.h"

namespace {

using Vu::Dicom::Services::DatasetCollection;
using Vu::Dicom::Services::QueueSource;

// The usual Windows "file not found" code as an HRESULT, also returned when the path exists but is
// not a directory.
constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002u);

template <class I>
Ko::Handle<I> Ask(IUnknown* object, HRESULT& result)
{
    // The raw pointer from QueryInterface carries a reference and the handle adds its own, so the
    // first is released here. The caller gets an empty handle when the interface is not there, and
    // the reason in result.
    I* found = nullptr;
    result = object->QueryInterface(I::IID, reinterpret_cast<void**>(&found));
    Ko::Handle<I> held(SUCCEEDED(result) ? found : nullptr);
    if (found)
        found->Release();
    return held;
}

template <class Interface, class Object>
HRESULT HandOut(Object* object, Interface** out) noexcept
{
    *out = object;
    // No reference is added: the one the object was created with goes to the caller. A null object
    // still clears *out and is reported as out of memory.
    return object ? S_OK : E_OUTOFMEMORY;
}

// The factory's directory and archive classes come from this area.
const bool g_creatorsInstalled = [] {
    // These registrations run once, during static initialization; the returned true exists only to
    // give the constant an initializer that does the work.
    Vu::SetDefaultClassCreator(Vu::DefaultClass::DirectoryReader, &Vu::Dicom::Services::DirectoryReader::CreateForFactory);
    Vu::SetDefaultClassCreator(Vu::DefaultClass::DirectoryWriter, &Vu::Dicom::Services::DirectoryWriter::CreateForFactory);
    Vu::SetDefaultClassCreator(Vu::DefaultClass::ZipWriter, &Vu::Dicom::Services::ZipWriter::CreateForFactory);
    return true;
}();

}  // namespace

KO_API HRESULT Ko_CreateDicomDataReader(IUnknown* source, Ko::Dicom::Services::IDataReader** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    (void)g_creatorsInstalled;
    return Vu::Guarded([&]() -> HRESULT {
        // Without a source the reader is an empty in-memory collection. It also implements the
        // writer interface, so the caller can query for that and fill it.
        if (!source)
            return HandOut<Ko::Dicom::Services::IDataReader>(new DatasetCollection(), out);
        HRESULT asked = S_OK;
        // The kinds are tried in a fixed order, path before queue, and the first interface found
        // decides. An object that offers both is therefore read as a folder.
        if (Ko::Handle<Ko::IPath> path = Ask<Ko::IPath>(source, asked); path.Get()) {
            if (!path->IsDirectory())
                return Vu::SetError(kFileNotFound);
            return HandOut<Ko::Dicom::Services::IDataReader>(new Vu::Dicom::Services::DirectoryReader(path.Get()), out);
        }
        // A QueueSource passes foreign interface requests on to its queue, so giving one as the
        // source yields a second reader over the same queue.
        if (Ko::Handle<Ko::IConcurrentQueue> queue = Ask<Ko::IConcurrentQueue>(source, asked); queue.Get())
            return HandOut<Ko::Dicom::Services::IDataReader>(new QueueSource(queue.Get()), out);
        // Nothing matched, so this is the failure of the last query made, the one for the queue.
        return asked;
    });
}

KO_API HRESULT Ko_CreateDicomDataWriter(IUnknown* target, Ko::Dicom::Services::IDataWriter** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    (void)g_creatorsInstalled;
    return Vu::Guarded([&]() -> HRESULT {
        // The default writer is the same collection class that serves as the default reader, so
        // what was written can be read back from it.
        if (!target)
            return HandOut<Ko::Dicom::Services::IDataWriter>(new DatasetCollection(), out);
        HRESULT asked = S_OK;
        if (Ko::Handle<Ko::IPath> path = Ask<Ko::IPath>(target, asked); path.Get()) {
            // The folder has to exist beforehand; it is not created here.
            if (!path->IsDirectory())
                return Vu::SetError(kFileNotFound);
            return HandOut<Ko::Dicom::Services::IDataWriter>(Vu::Dicom::Services::DirectoryWriter::CreateOver(path.Get()),
                                                             out);
        }
        if (Ko::Handle<Ko::IConcurrentQueue> queue = Ask<Ko::IConcurrentQueue>(target, asked); queue.Get())
            return HandOut<Ko::Dicom::Services::IDataWriter>(new QueueSource(queue.Get()), out);
        // Only writing knows archives. This is the last query, so its failure is what an
        // unsupported target gets back.
        if (Ko::Handle<Ko::Zip::IArchive> archive = Ask<Ko::Zip::IArchive>(target, asked); archive.Get())
            return HandOut<Ko::Dicom::Services::IDataWriter>(Vu::Dicom::Services::ZipWriter::CreateOver(archive.Get()),
                                                             out);
        return asked;
    });
}
