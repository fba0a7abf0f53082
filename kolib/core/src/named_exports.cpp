// Exports of buffers over files that several processes map.
#include "Ko/NamedObjects.h"
#include "kocore/error.h"
#include "named_objects.h"
#include "platform/codepage.h"

namespace {

HRESULT MapFile(Ko::IPath* path, UINT size, bool readWrite, Ko::IBuffer** out) noexcept
{
    if (!path || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        const char16_t* wide = path->GetWideString();
        // A view cannot be built from a null pointer, so null is passed on as an empty path.
        const std::string text = qm::platform::Utf16ToUtf8(wide ? std::u16string_view(wide) : std::u16string_view());
        *out = Vu::Ipc::CreateSharedMemory(text, size, readWrite);
        return S_OK;
    });
}

}  // namespace

KO_API HRESULT Ko_CreateSharedBuffer(Ko::IPath* path, UINT size, Ko::IBuffer** out)
{
    // The mapping is writable, so a shorter file is grown: 4096 over a 100-byte file extends it to
    // 4096 bytes.
    return MapFile(path, size, true, out);
}

// Size 0 maps the file at its present length, for reading; an empty file fails with
// ERROR_FILE_INVALID.
KO_API HRESULT Ko_OpenSharedBuffer(Ko::IPath* path, Ko::IBuffer** out) { return MapFile(path, 0, false, out); }
