// File exports over path objects: streams, whole files and file objects.
#include "Ko/Path.h"
#include <string.h>

#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/file.h"
#include "kocore/file_stream.h"
#include "path.h"
#include "platform/codepage.h"
#include "runtime_utils.h"

namespace {

// The UTF-8 text of one of our paths; the query's failure for another kind.
HRESULT NativeText(Ko::IPath* path, std::string& text)
{
    std::u16string wide;
    const HRESULT result = Vu::Path::TextOf(path, wide);
    if (SUCCEEDED(result))
        text = qm::platform::Utf16ToUtf8(wide);
    return result;
}

}  // namespace

KO_API HRESULT Ko_CreateStreamFromFile(Ko::IPath* path, DWORD access, IStream** out)
{
    if (!path || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        std::string text;
        const HRESULT found = NativeText(path, text);
        if (FAILED(found))
            return found;
        return Vu::FileStream::Open(text.c_str(), access, out);
    });
}

KO_API HRESULT Ko_ReadFile(Ko::IPath* path, Ko::IBuffer** out)
{
    if (!path || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        std::string text;
        const HRESULT found = NativeText(path, text);
        if (FAILED(found))
            return found;
        Vu::Bytes bytes = Vu::ReadWholeFile(text);
        Vu::Buffer* buffer = Vu::Buffer::CreateCopy(bytes.data(), bytes.size());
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
        if (FAILED(NativeText(path, text)))
            return 0;
        Vu::WriteWholeFile(text, bytes, length);
        return static_cast<LONG>(length);
    });
}

KO_API HRESULT Ko_OpenFile(Ko::IPath* path, UINT flags, Ko::IFile** out)
{
    if (!path || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        std::string text;
        const HRESULT found = NativeText(path, text);
        if (FAILED(found))
            return found;
        return Vu::File::Open(text.c_str(), flags, out);
    });
}
