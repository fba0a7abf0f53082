#include "path.h"

#include <filesystem>
#include <system_error>

#include "kocore/file_stream.h"
#include "kocore/strings.h"
#include "path_grammar.h"
#include "platform/codepage.h"
#include "platform/volume_info.h"
#include "platform/win_error.h"

namespace Vu {
namespace {

namespace fs = std::filesystem;

// ERROR_INVALID_OPERATION as an HRESULT: enumerating what is no folder.
constexpr HRESULT kNotAFolder = static_cast<HRESULT>(0x800710DDu);

// Windows file times keep 100 ns, the calendar fields they pass through keep
// milliseconds.
Ko::DateTime UtcFromFileTime(const FILETIME& time) noexcept
{
    uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    ticks -= ticks % Ko::DateTime::TicksPerMillisecond;
    return Ko::DateTime::FromFileTime(ticks, true);
}

HRESULT HresultFromErrno(int error) noexcept
{
    return HRESULT_FROM_WIN32(qm::platform::Win32ErrorFromErrno(error));
}

}  // namespace

Path* Path::Create(std::u16string_view text) noexcept
{
    try {
        return new Path(text);
    } catch (...) {
        SetError(E_OUTOFMEMORY);
        return nullptr;
    }
}

HRESULT Path::CreateInto(std::u16string_view text, Ko::IPath** out) noexcept
{
    if (!out)
        return SetError(E_INVALIDARG);
    *out = Create(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT Path::TextOf(Ko::IPath* path, std::u16string& text) noexcept
{
    if (!path)
        return SetError(E_INVALIDARG);
    void* found = nullptr;
    const HRESULT result = path->QueryInterface(ClassId, &found);
    if (FAILED(result))
        return result;
    Ko::Handle<Ko::IPath> held;
    *held.ReleaseAndGetAddressOf() = static_cast<Ko::IPath*>(found);
    return Guarded([&] {
        text = static_cast<Path*>(held.Get())->m_text;
        return S_OK;
    });
}

HRESULT Path::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = static_cast<Ko::IPath*>(this);
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

HRESULT Path::NativeTextOf(Ko::IPath* path, std::string& text)
{
    std::u16string wide;
    const HRESULT result = TextOf(path, wide);
    if (SUCCEEDED(result))
        text = qm::platform::Utf16ToUtf8(wide);
    return result;
}

std::string Path::NativeText() const
{
    return qm::platform::Utf16ToUtf8(m_text);
}

bool Path::Status(qm::platform::FileStatus& status)
{
    return GuardedValue(false, [&] {
        if (qm::platform::GetFileStatus(NativeText().c_str(), status))
            return true;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            SetError(error ? HRESULT_FROM_WIN32(error) : E_FAIL);
        return false;
    });
}

bool Path::Exists()
{
    qm::platform::FileStatus status;
    return Status(status);
}

bool Path::IsDirectory()
{
    qm::platform::FileStatus status;
    return Status(status) && (status.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Path::IsFile()
{
    // A regular file: neither a folder nor a device, pipe or socket.
    return GuardedValue(false, [&] {
        qm::platform::FileStatus status;
        if (!Status(status) || (status.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return false;
        std::error_code ignored;
        return fs::is_regular_file(fs::path(NativeText()), ignored);
    });
}

bool Path::IsRelative()
{
    return !IsAbsolute();
}

bool Path::IsAbsolute()
{
    return PathGrammar::IsAbsolute(m_text);
}

UINT Path::DriveType()
{
    return GuardedValue<UINT>(DRIVE_UNKNOWN, [&]() -> UINT {
        // Drive letters and network names have no meaning on this system's
        // paths: such a root is invalid, as an unknown drive is.
        if (PathGrammar::Split(m_text).rootNameLength != 0)
            return DRIVE_NO_ROOT_DIR;
        std::error_code error;
        fs::path folder = fs::absolute(fs::path(NativeText()), error);
        if (error)
            return DRIVE_NO_ROOT_DIR;
        // The mount that holds the path is that of its nearest existing folder.
        while (!fs::is_directory(folder, error) && folder.has_relative_path())
            folder = folder.parent_path();
        return GetDriveType(folder.c_str());
    });
}

bool Path::IsLocalDrive()
{
    const UINT type = DriveType();
    return type == DRIVE_REMOVABLE || type == DRIVE_FIXED || type == DRIVE_CDROM || type == DRIVE_RAMDISK;
}

bool Path::IsNetworkDrive()
{
    return DriveType() == DRIVE_REMOTE;
}

HRESULT Path::GetDrive(Ko::IPath** out)
{
    return CreateInto(PathGrammar::Drive(m_text), out);
}

HRESULT Path::GetRoot(Ko::IPath** out)
{
    return CreateInto(PathGrammar::Root(m_text), out);
}

HRESULT Path::GetParent(Ko::IPath** out)
{
    return CreateInto(PathGrammar::Parent(m_text), out);
}

HRESULT Path::GetStem(Ko::IPath** out)
{
    return CreateInto(PathGrammar::Stem(m_text), out);
}

HRESULT Path::GetFileName(Ko::IPath** out)
{
    return CreateInto(PathGrammar::FileName(m_text), out);
}

HRESULT Path::GetExtension(Ko::IPath** out)
{
    return CreateInto(PathGrammar::Extension(m_text), out);
}

HRESULT Path::GetRelativePath(Ko::IPath* base, Ko::IPath** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    std::u16string baseText;
    const HRESULT found = TextOf(base, baseText);
    if (FAILED(found))
        return found;
    return Guarded([&]() -> HRESULT {
        std::error_code error;
        const fs::path mine = fs::weakly_canonical(fs::path(NativeText()), error);
        if (error)
            return SetError(HresultFromErrno(error.value()));
        const fs::path from = fs::weakly_canonical(fs::path(qm::platform::Utf16ToUtf8(baseText)), error);
        if (error)
            return SetError(HresultFromErrno(error.value()));
        return CreateInto(qm::platform::Utf8ToUtf16(mine.lexically_relative(from).string()), out);
    });
}

HRESULT Path::GetInfo(Ko::PathInfo* out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&]() -> HRESULT {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesEx(NativeText().c_str(), &data)) {
            out->Attributes = 0;
            out->Created = out->LastAccess = out->LastWrite = Ko::DateTime::Invalid();
            out->Size = 0;
            return SetError(LastErrorAsHresult());
        }
        out->Attributes = data.dwFileAttributes;
        out->Created = UtcFromFileTime(data.ftCreationTime);
        out->LastAccess = UtcFromFileTime(data.ftLastAccessTime);
        out->LastWrite = UtcFromFileTime(data.ftLastWriteTime);
        out->Size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        return S_OK;
    });
}

HRESULT Path::ToString(KoString** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&]() -> HRESULT {
        *out = nullptr;
        if (m_text.empty())
            return S_OK;
        *out = NewString(NativeText());
        return *out ? S_OK : E_OUTOFMEMORY;
    });
}

bool Path::Equals(Ko::IPath* other)
{
    if (!other)
        return false;
    return GuardedValue(false, [&] {
        std::u16string otherText;
        void* found = nullptr;
        if (SUCCEEDED(other->QueryInterface(ClassId, &found))) {
            Ko::Handle<Ko::IPath> held;
            *held.ReleaseAndGetAddressOf() = static_cast<Ko::IPath*>(found);
            return PathGrammar::Equal(m_text, static_cast<Path*>(held.Get())->m_text);
        }
        // Another implementation: compare the UTF-8 texts.
        StringHolder theirs;
        if (FAILED(other->ToString(theirs.ReleaseAndGetAddressOf())))
            return false;
        return theirs.View() == (m_text.empty() ? std::string() : NativeText());
    });
}

LONG Path::CompareTo(IUnknown* other)
{
    if (!other)
        return 1;
    void* found = nullptr;
    if (FAILED(other->QueryInterface(Ko::IPath::IID, &found)))
        return 1;
    Ko::Handle<Ko::IPath> held;
    *held.ReleaseAndGetAddressOf() = static_cast<Ko::IPath*>(found);
    return Equals(held.Get()) ? 0 : 1;
}

HRESULT Path::Enumerate(KoString* pattern, bool includeDirectories, Ko::IPathIterator** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (!IsDirectory())
        return SetError(kNotAFolder);
    Ko::Handle<PathIterator> iterator;
    *iterator.ReleaseAndGetAddressOf() = PathIterator::Create(m_text, StringView(pattern), includeDirectories);
    if (!iterator)
        return E_OUTOFMEMORY;
    const HRESULT status = iterator->MoveNext();
    if (status != PathIterator::kPositioned)
        return status;
    iterator->AddRef();
    *out = iterator.Get();
    return S_OK;
}

HRESULT Path::Combine(Ko::IPath* other, Ko::IPath** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    std::u16string otherText;
    const HRESULT found = TextOf(other, otherText);
    if (FAILED(found))
        return found;
    return Guarded([&] { return CreateInto(PathGrammar::Combine(m_text, otherText), out); });
}

}  // namespace Vu
