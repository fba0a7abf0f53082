// ZIP exports: an existing archive opened for reading, a new one for writing.
#include "Ko/Zip.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "zip_archive.h"

namespace {

// Both entry points end here and differ only in the mode. A failed path conversion returns its own
// code and leaves out unchanged.
HRESULT OpenArchive(Ko::IPath* path, Vu::Zip::Mode mode, Ko::Zip::IArchive** out)
{
    if (!path || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        KoString* text = nullptr;
        const HRESULT converted = path->ToString(&text);
        if (FAILED(converted))
            return converted;
        // The text is copied and released before the archive is opened, because Open may raise and
        // would otherwise leave the string behind.
        const std::string name(Vu::StringView(text));
        Vu::ReleaseString(text);
        *out = Vu::Zip::Archive::Open(name, mode);
        return S_OK;
    });
}

}  // namespace

KO_API HRESULT Ko_OpenZipArchive(Ko::IPath* path, Ko::Zip::IArchive** out)
{
    return OpenArchive(path, Vu::Zip::Mode::Read, out);
}

KO_API HRESULT Ko_CreateZipArchive(Ko::IPath* path, Ko::Zip::IArchive** out)
{
    return OpenArchive(path, Vu::Zip::Mode::Create, out);
}
