// Ko_GetKnownPath: the program's own file, the temporary, Windows and system
// folders, and the shell's known folders (XDG folders on this system).
#include <unistd.h>

#include <string>

#include "Ko/Path.h"
#include "identifiers.h"
#include "kocore/error.h"
#include "kocore/file_stream.h"
#include "module_paths.h"
#include "path.h"
#include "path_grammar.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/win_error.h"
#include "time_helpers.h"

namespace {

constexpr char kVendorFolder[] = "Orvane";
constexpr char kProductFolder[] = "QM";
constexpr char kTwainFolder[] = "twain_32";

// PathGrammar works on UTF-16 while the platform calls here take UTF-8, so both parts are
// converted, joined and converted back.
std::string Joined(const std::string& folder, const char* name)
{
    return qm::platform::Utf16ToUtf8(
        Vu::PathGrammar::Join(qm::platform::Utf8ToUtf16(folder), qm::platform::Utf8ToUtf16(name)));
}

// The known folder's path; a failure ends the call with its HRESULT.
HRESULT KnownFolder(const GUID& id, std::string& path)
{
    // This SHGetKnownFolderPath fills a std::string, so there is no shell-allocated text to free
    // afterwards.
    const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &path);
    return FAILED(result) ? Vu::SetError(result) : S_OK;
}

// Creates the last folder of the path when it is missing (its parent must
// exist); an existing folder is fine.
HRESULT CreatedWhenMissing(const std::string& path)
{
    // Creating first and accepting "already exists" needs no separate test, so another process
    // making the folder at the same moment does no harm.
    if (CreateDirectory(path.c_str()) || GetLastError() == ERROR_ALREADY_EXISTS)
        return S_OK;
    return Vu::SetError(Vu::LastErrorAsHresult());
}

// Runs a query that returns the length without the closing null, 0 on failure, or a larger number
// when the buffer is too small. With the usual MAX_PATH of 260 the buffer has 261 bytes: a length
// of 260 passes, while 261 is refused because the null would not fit.
template <class Query>
HRESULT FromBuffer(Query query, std::string& path)
{
    char buffer[MAX_PATH + 1] = {};
    const auto length = query(buffer, static_cast<UINT>(sizeof buffer));
    if (length == 0 || length >= sizeof buffer)
        return Vu::SetError(length == 0 ? Vu::LastErrorAsHresult() : HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    path.assign(buffer, length);
    return S_OK;
}

// Leaves the UTF-8 text in path. After a failure its content means nothing, and Ko_GetKnownPath
// drops it.
HRESULT KnownPathText(UINT kind, std::string& path)
{
    HRESULT result = S_OK;
    switch (kind) {
    case Ko::KnownPathExecutable:
    case Ko::KnownPathExecutableFolder:
    case Ko::KnownPathExecutableName: {
        // ExecutablePath raises an exception when it fails instead of returning a code, so this
        // function has to run inside Guarded.
        path = Vu::System::ExecutablePath();
        const std::u16string wide = qm::platform::Utf8ToUtf16(path);
        if (kind == Ko::KnownPathExecutableFolder)
            path = qm::platform::Utf16ToUtf8(Vu::PathGrammar::Parent(wide));
        else if (kind == Ko::KnownPathExecutableName)
            path = qm::platform::Utf16ToUtf8(Vu::PathGrammar::FileName(wide));
        return S_OK;
    }
    case Ko::KnownPathTemp:
        // GetTempPath takes the size first, while the Windows and system folder calls take the
        // buffer first; the lambdas hide that difference from FromBuffer.
        return FromBuffer([](char* buffer, UINT size) { return GetTempPath(size, buffer); }, path);
    case Ko::KnownPathNewTempName: {
        std::string folder;
        result = FromBuffer([](char* buffer, UINT size) { return GetTempPath(size, buffer); }, folder);
        // Leaves before the loop, since a name joined to an empty folder would be a relative path.
        if (FAILED(result))
            return result;
        // Drawn again until nothing of that name exists; nothing is created.
        do {
            path = Joined(folder, Vu::MakeRandomName().c_str());
        } while (GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES);
        return S_OK;
    }
    case Ko::KnownPathWindows:
        return FromBuffer([](char* buffer, UINT size) { return GetWindowsDirectory(buffer, size); }, path);
    case Ko::KnownPathSystem:
        return FromBuffer([](char* buffer, UINT size) { return GetSystemDirectory(buffer, size); }, path);
    case Ko::KnownPathTwain:
        result = FromBuffer([](char* buffer, UINT size) { return GetWindowsDirectory(buffer, size); }, path);
        path = Joined(path, kTwainFolder);
        return result;
    case Ko::KnownPathProgramFiles:
        // A 64-bit process: the native program files folder is its own.
        return KnownFolder(FOLDERID_ProgramFiles, path);
    case Ko::KnownPathProgramFilesX86:
        return KnownFolder(FOLDERID_ProgramFilesX86, path);
    case Ko::KnownPathProgramFilesX64:
        return KnownFolder(FOLDERID_ProgramFilesX64, path);
    case Ko::KnownPathProgramData:
        return KnownFolder(FOLDERID_ProgramData, path);
    case Ko::KnownPathProgramDataVendor:
    case Ko::KnownPathProgramDataProduct:
        result = KnownFolder(FOLDERID_ProgramData, path);
        if (FAILED(result))
            return result;
        path = Joined(path, kVendorFolder);
        // The product folder lies inside the vendor folder, so this kind adds a second level to
        // the path built above.
        if (kind == Ko::KnownPathProgramDataProduct)
            path = Joined(path, kProductFolder);
        return CreatedWhenMissing(path);
    case Ko::KnownPathRoamingAppData:
        return KnownFolder(FOLDERID_RoamingAppData, path);
    case Ko::KnownPathRoamingAppDataVendor:
        result = KnownFolder(FOLDERID_RoamingAppData, path);
        if (FAILED(result))
            return result;
        path = Joined(path, kVendorFolder);
        return CreatedWhenMissing(path);
    case Ko::KnownPathDocuments:
        return KnownFolder(FOLDERID_Documents, path);
    case Ko::KnownPathPublicDocuments:
        return KnownFolder(FOLDERID_PublicDocuments, path);
    // Catches a kind that passes the range check in Ko_GetKnownPath but has no case here.
    default:
        return Vu::SetError(E_INVALIDARG);
    }
}

}  // namespace

// Clears *out before the kind is checked, so a caller that passed a valid pointer finds null there
// after a bad kind or a failed lookup.
KO_API HRESULT Ko_GetKnownPath(UINT kind, Ko::IPath** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    if (kind > Ko::KnownPathLast)
        return Vu::SetError(E_INVALIDARG);
    // String building and ExecutablePath can throw; Guarded turns that into an HRESULT so that no
    // exception leaves the exported function.
    return Vu::Guarded([&]() -> HRESULT {
        std::string path;
        const HRESULT result = KnownPathText(kind, path);
        if (FAILED(result))
            return result;
        return Vu::Path::CreateInto(qm::platform::Utf8ToUtf16(path), out);
    });
}
