// File exports over path objects: streams, whole files and file objects.
#include "Ko/Path.h"
#include <string.h>

#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/file.h"
#include "kocore/file_stream.h"
#include "path.h"
#include "runtime_utils.h"

namespace {

// Checks the arguments, then runs `use` on the UTF-8 text of one of our paths;
// the path query's failure for another kind.
template <class Use>
HRESULT WithNativePath(Ko::IPath* path, const void* out, Use use)
{
    if (!path || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        std::string text;
        const HRESULT found = Vu::Path::NativeTextOf(path, text);
        if (FAILED(found))
            return found;
        return use(text);
    });
}

}  // namespace

KO_API HRESULT Ko_CreateStreamFromFile(Ko::IPath* path, DWORD access, IStream** out)
{
    return WithNativePath(path, out,
                          [&](const std::string& text) { return Vu::FileStream::Open(text.c_str(), access, out); });
}

KO_API HRESULT Ko_ReadFile(Ko::IPath* path, Ko::IBuffer** out)
{
    return WithNativePath(path, out, [&](const std::string& text) -> HRESULT {
        Vu::Bytes bytes = Vu::ReadWholeFile(text);
        Vu::Buffer* buffer = Vu::Buffer::CreateCopy(bytes.data(), bytes.size());
        if (!bytes.empty())  // an empty file has no storage to clear
            explicit_bzero(bytes.data(), bytes.size());
        if (!buffer)
            return E_OUTOFMEMORY;
        *out = buffer;
        return S_OK;
    });
}

KO_API LONG Ko_WriteFile(Ko::IPath* path, const void* bytes, UINT length)
{
    if (!path || !bytes)
        return Vu::SetError(E_INVALIDARG);
    return Vu::GuardedValue<LONG>(0, [&]() -> LONG {
        std::string text;
        if (FAILED(Vu::Path::NativeTextOf(path, text)))
            return 0;
        Vu::WriteWholeFile(text, bytes, length);
        return static_cast<LONG>(length);
    });
}

KO_API HRESULT Ko_OpenFile(Ko::IPath* path, UINT flags, Ko::IFile** out)
{
    return WithNativePath(path, out, [&](const std::string& text) { return Vu::File::Open(text.c_str(), flags, out); });
}
