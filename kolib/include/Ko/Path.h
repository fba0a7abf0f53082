// File-system paths of the export interface: Ko::IPath (one path text, both
// "/" and "\" separators), the folder iterator, the equality interface that
// paths and other objects offer, the known folders, and the Ko::Path holder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Ko/Buffer.h"
#include "Ko/ClientString.h"
#include "Ko/DateTime.h"
#include "Ko/Error.h"
#include "Ko/File.h"
#include "Ko/Handle.h"
#include "Ko/Identifiers.h"
#include "Ko/Stream.h"
#include "Ko/String.h"

namespace Ko {

// What IPath::GetInfo fills (40 bytes, little-endian).
struct PathInfo {
    uint32_t Attributes;  // FILE_ATTRIBUTE_ bits
    uint32_t Reserved;    // left untouched
    DateTime Created;     // UTC
    DateTime LastAccess;  // UTC
    DateTime LastWrite;   // UTC
    uint64_t Size;        // bytes
};
static_assert(sizeof(PathInfo) == 40);
static_assert(offsetof(PathInfo, Created) == 8 && offsetof(PathInfo, LastAccess) == 16);
static_assert(offsetof(PathInfo, LastWrite) == 24 && offsetof(PathInfo, Size) == 32);

// The kinds of Ko_GetKnownPath.
enum KnownPath : UINT {
    KnownPathExecutable = 0,           // the process's executable file
    KnownPathExecutableFolder = 1,     // its folder
    KnownPathExecutableName = 2,       // its file name
    KnownPathTemp = 3,                 // the temporary folder, with a trailing separator
    KnownPathNewTempName = 4,          // a path in it that does not exist yet
    KnownPathWindows = 5,
    KnownPathSystem = 6,
    KnownPathTwain = 7,                // the Windows folder joined with "twain_32"
    KnownPathProgramFiles = 8,
    KnownPathProgramFilesX86 = 9,
    KnownPathProgramFilesX64 = 10,
    KnownPathProgramData = 11,
    KnownPathProgramDataVendor = 12,   // program data + "Orvane", created when missing
    KnownPathProgramDataProduct = 13,  // program data + "Orvane/QM", created when missing
    KnownPathRoamingAppData = 14,
    KnownPathRoamingAppDataVendor = 15,  // roaming data + "Orvane", created when missing
    KnownPathDocuments = 16,
    KnownPathPublicDocuments = 17,
    KnownPathLast = 17,
};

struct IPathIterator;

// An equality test between objects: 0 equal, 1 not equal (not an ordering).
struct IComparable : IUnknown {
    static constexpr GUID IID = {0x24E2B87F, 0x25E3, 0x4B00, {0xA0, 0x42, 0xC7, 0x22, 0x31, 0xDB, 0xCD, 0x64}};
    using BaseInterface = IUnknown;

    virtual LONG CompareTo(IUnknown* other) = 0;

protected:
    ~IComparable() = default;
};

// One path, immutable; may be shared between threads.
struct IPath : IUnknown {
    static constexpr GUID IID = {0x96E3CF14, 0x9B9A, 0x41FD, {0xA0, 0xFD, 0x79, 0x2F, 0xCA, 0xC0, 0xEE, 0xB0}};
    using BaseInterface = IUnknown;

    // A status that cannot be read for another reason than "not found" is
    // recorded as the thread's error and answers false.
    virtual bool Exists() = 0;
    virtual bool IsDirectory() = 0;
    virtual bool IsFile() = 0;
    // Absolute: a drive letter, ":" and a separator, or a root name other
    // than a drive (\\server, \\?\, \\.\); so C:folder and \folder are relative.
    virtual bool IsRelative() = 0;
    virtual bool IsAbsolute() = 0;
    virtual bool IsLocalDrive() = 0;    // removable, fixed, CD-ROM or RAM disk
    virtual bool IsNetworkDrive() = 0;  // remote
    // Parts of the path, each a new path.
    virtual HRESULT GetDrive(IPath** out) = 0;     // C: or empty
    virtual HRESULT GetRoot(IPath** out) = 0;      // root name and root directory
    virtual HRESULT GetParent(IPath** out) = 0;    // without the last element (the root stays)
    virtual HRESULT GetStem(IPath** out) = 0;      // the file name without its extension
    virtual HRESULT GetFileName(IPath** out) = 0;  // the last element
    virtual HRESULT GetExtension(IPath** out) = 0;  // from the last dot, dot included
    // This path relative to base (both made weakly canonical first).
    virtual HRESULT GetRelativePath(IPath* base, IPath** out) = 0;
    // Attributes, times and size; on failure zero attributes and size, the
    // invalid time values, and the system error returned.
    virtual HRESULT GetInfo(PathInfo* out) = 0;
    // The path as a new UTF-8 library string (null when the path is empty).
    virtual HRESULT ToString(KoString** out) = 0;
    // The object's own UTF-16 text, valid while the object lives.
    virtual const char16_t* GetWideString() = 0;
    // Element by element, case-sensitive, any run of separators as one.
    virtual bool Equals(IPath* other) = 0;
    // The entries of this folder whose names match the pattern ("*" and "?";
    // null or empty matches nothing), files only unless includeDirectories.
    // 1 with out unchanged when nothing qualifies.
    virtual HRESULT Enumerate(KoString* pattern, bool includeDirectories, IPathIterator** out) = 0;
    // This path appended with other (an absolute other replaces it).
    virtual HRESULT Combine(IPath* other, IPath** out) = 0;

protected:
    ~IPath() = default;
};

// Steps through a folder; used by one thread at a time.
struct IPathIterator : IUnknown {
    static constexpr GUID IID = {0x1548DE79, 0xA9FB, 0x4E51, {0x93, 0x0F, 0x2A, 0x7F, 0xD8, 0xBF, 0xE6, 0xDD}};
    using BaseInterface = IUnknown;

    // 0 positioned on an entry, 1 no more entries, otherwise a failure code.
    virtual HRESULT MoveNext() = 0;
    // With status 0, a new path of the folder joined with the entry's name;
    // otherwise the status, out untouched.
    virtual HRESULT GetCurrent(IPath** out) = 0;

protected:
    ~IPathIterator() = default;
};

}  // namespace Ko

// A new path from UTF-8 text (the file-system code page); invalid UTF-8 fails.
KO_API HRESULT Ko_CreatePath(const char* text, Ko::IPath** out);
// A new path from NUL-terminated UTF-16 text.
KO_API HRESULT Ko_CreatePathW(const char16_t* text, Ko::IPath** out);
// A new path of a known folder (Ko::KnownPath); E_INVALIDARG above 17.
KO_API HRESULT Ko_GetKnownPath(UINT kind, Ko::IPath** out);

// File exports that take one of the library's paths (another implementation
// of Ko::IPath is refused with E_NOINTERFACE).

// Access 0x80000000 reads the existing file, 0x40000000 creates it anew for
// writing (others may read either way); other access values: E_INVALIDARG. An
// open failure returns the system error (recorded).
KO_API HRESULT Ko_CreateStreamFromFile(Ko::IPath* path, DWORD access, IStream** out);
// The whole file in a new buffer.
KO_API HRESULT Ko_ReadFile(Ko::IPath* path, Ko::IBuffer** out);
// Writes the bytes in place of the file's content; returns length on success,
// 0 on failure (the error recorded).
KO_API LONG Ko_WriteFile(Ko::IPath* path, const void* bytes, UINT length);
// A file object opened as the flags say (Ko::FileOpenFlags).
KO_API HRESULT Ko_OpenFile(Ko::IPath* path, UINT flags, Ko::IFile** out);

namespace Ko {

// Holder of a path. Operations on an empty holder record E_POINTER and give
// false or an empty result.
class Path : public Handle<IPath> {
public:
    using Handle<IPath>::Handle;
    Path(const Handle<IPath>& other) noexcept : Handle<IPath>(other) {}
    // A new path of the UTF-8 text; empty with the error recorded on failure.
    explicit Path(const char* text) noexcept { Ko_CreatePath(text, ReleaseAndGetAddressOf()); }
    explicit Path(const std::string& text) noexcept : Path(text.c_str()) {}

    static Path Known(KnownPath kind) noexcept
    {
        Path path;
        Ko_GetKnownPath(kind, path.ReleaseAndGetAddressOf());
        return path;
    }

    bool Exists() const noexcept { return Held() && m_pointer->Exists(); }
    bool IsDirectory() const noexcept { return Held() && m_pointer->IsDirectory(); }
    bool IsFile() const noexcept { return Held() && m_pointer->IsFile(); }
    bool IsRelative() const noexcept { return Held() && m_pointer->IsRelative(); }
    bool IsAbsolute() const noexcept { return Held() && m_pointer->IsAbsolute(); }
    bool IsLocalDrive() const noexcept { return Held() && m_pointer->IsLocalDrive(); }
    bool IsNetworkDrive() const noexcept { return Held() && m_pointer->IsNetworkDrive(); }
    bool Equals(const Path& other) const noexcept { return Held() && m_pointer->Equals(other.Get()); }

    Path GetDrive() const noexcept { return Part(&IPath::GetDrive); }
    Path GetRoot() const noexcept { return Part(&IPath::GetRoot); }
    Path GetParent() const noexcept { return Part(&IPath::GetParent); }
    Path GetStem() const noexcept { return Part(&IPath::GetStem); }
    Path GetFileName() const noexcept { return Part(&IPath::GetFileName); }
    Path GetExtension() const noexcept { return Part(&IPath::GetExtension); }
    Path GetRelativePath(const Path& base) const noexcept
    {
        Path result;
        if (Held())
            m_pointer->GetRelativePath(base.Get(), result.ReleaseAndGetAddressOf());
        return result;
    }

    // The UTF-8 text; empty when the holder or the path is empty.
    std::string ToString() const noexcept
    {
        if (!Held())
            return {};
        KoString* text = nullptr;
        if (FAILED(m_pointer->ToString(&text)) || !text)
            return {};
        std::string result;
        try {
            result.assign(text->data, text->length);
        } catch (...) {
            Ko_SetError(E_OUTOFMEMORY, nullptr);
        }
        Ko_FreeString(text);
        return result;
    }

    // A new combined path; with an empty left side, the right-hand path itself.
    Path Combine(const Path& other) const noexcept
    {
        if (!Held())
            return other;  // Held() has recorded E_POINTER
        Path result;
        m_pointer->Combine(other.Get(), result.ReleaseAndGetAddressOf());
        return result;
    }
    Path operator/(const Path& other) const noexcept { return Combine(other); }
    Path operator/(const char* text) const noexcept { return Combine(Path(text)); }

    // A path in the folder named prefix + a fresh unique identifier + suffix
    // that does not exist yet; empty with the error recorded when no path can
    // be made.
    static Path MakeUnique(const Path& folder, const char* prefix, const char* suffix) noexcept
    {
        if (!folder) {
            Ko_SetError(E_POINTER, nullptr);
            return Path();
        }
        const String before(prefix ? prefix : "");
        const String after(suffix ? suffix : "");
        for (;;) {
            String id;
            // Without a fresh identifier every try would name the same path.
            if (FAILED(Ko_MakeUniqueId(id.ReleaseAndGetAddressOf())) || !id)
                return Path();
            const String name = before + id + after;
            Path candidate = folder.Combine(Path(name.c_str()));
            if (!candidate) {
                Ko_SetError(E_POINTER, nullptr);
                return candidate;
            }
            if (!candidate->Exists())
                return candidate;
        }
    }

private:
    bool Held() const noexcept
    {
        if (m_pointer)
            return true;
        Ko_SetError(E_POINTER, nullptr);
        return false;
    }
    Path Part(HRESULT (IPath::*operation)(IPath**)) const noexcept
    {
        Path result;
        if (Held())
            (m_pointer->*operation)(result.ReleaseAndGetAddressOf());
        return result;
    }
};

}  // namespace Ko
