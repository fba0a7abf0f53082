// Vu::Path, the library's path object (one UTF-16 text, stored as given), and
// Vu::PathIterator, the folder listing behind IPath::Enumerate.
#pragma once

#include <string>
#include <string_view>

#include "Ko/Path.h"
#include "kocore/object.h"
#include "platform/file_system.h"

namespace Vu {

class Path final : public Ko::Object<Path, Ko::IPath, Ko::IComparable> {
public:
    // Asked for through QueryInterface, a Vu::Path answers with itself (one
    // new reference), which is how operations reach another path's text.
    static constexpr GUID ClassId = {0x005FFF97, 0x22FC, 0x4DD3, {0xB4, 0x70, 0x20, 0x94, 0x47, 0x06, 0xBE, 0x9F}};

    // A new path, or null with E_OUTOFMEMORY recorded.
    static Path* Create(std::u16string_view text) noexcept;
    // Create, handed out through out: 0, or E_OUTOFMEMORY with out null.
    static HRESULT CreateInto(std::u16string_view text, Ko::IPath** out) noexcept;
    // Another path's text through ClassId; the query's failure otherwise.
    static HRESULT TextOf(Ko::IPath* path, std::u16string& text) noexcept;
    // The same as the file system takes it (UTF-8); may raise std::bad_alloc.
    static HRESULT NativeTextOf(Ko::IPath* path, std::string& text);

    HRESULT QueryInterface(const GUID& iid, void** out) override;

    bool Exists() override;
    bool IsDirectory() override;
    bool IsFile() override;
    bool IsRelative() override;
    bool IsAbsolute() override;
    bool IsLocalDrive() override;
    bool IsNetworkDrive() override;
    HRESULT GetDrive(Ko::IPath** out) override;
    HRESULT GetRoot(Ko::IPath** out) override;
    HRESULT GetParent(Ko::IPath** out) override;
    HRESULT GetStem(Ko::IPath** out) override;
    HRESULT GetFileName(Ko::IPath** out) override;
    HRESULT GetExtension(Ko::IPath** out) override;
    HRESULT GetRelativePath(Ko::IPath* base, Ko::IPath** out) override;
    HRESULT GetInfo(Ko::PathInfo* out) override;
    HRESULT ToString(KoString** out) override;
    const char16_t* GetWideString() override { return m_text.c_str(); }
    bool Equals(Ko::IPath* other) override;
    HRESULT Enumerate(KoString* pattern, bool includeDirectories, Ko::IPathIterator** out) override;
    HRESULT Combine(Ko::IPath* other, Ko::IPath** out) override;

    LONG CompareTo(IUnknown* other) override;

    const std::u16string& Text() const noexcept { return m_text; }
    // The text as the file system takes it (UTF-8).
    std::string NativeText() const;

private:
    explicit Path(std::u16string_view text) : m_text(text) {}
    // The status of the path; false when it cannot be read, with the reason
    // recorded unless the path simply does not exist.
    bool Status(qm::platform::FileStatus& status);
    // Drive type of the mount holding the path (or its nearest existing folder).
    UINT DriveType();

    std::u16string m_text;
};

class PathIterator final : public Ko::Object<PathIterator, Ko::IPathIterator> {
public:
    static constexpr HRESULT kPositioned = 0;
    static constexpr HRESULT kNoMoreEntries = 1;

    // A new iterator before its first entry, or null with E_OUTOFMEMORY recorded.
    static PathIterator* Create(std::u16string_view folder, std::string_view pattern, bool includeDirectories) noexcept;

    HRESULT MoveNext() override;
    HRESULT GetCurrent(Ko::IPath** out) override;
    HRESULT Status() const noexcept { return m_status; }

    ~PathIterator() override;

private:
    PathIterator(std::u16string_view folder, std::string_view pattern, bool includeDirectories)
        : m_folder(folder), m_pattern(pattern), m_includeDirectories(includeDirectories)
    {
    }
    bool Qualifies() const noexcept;

    std::u16string m_folder;
    std::string m_pattern;
    bool m_includeDirectories;
    HANDLE m_find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATA m_data{};
    HRESULT m_status = kNoMoreEntries;
    bool m_finished = false;  // the listing has ended (or failed)
};

}  // namespace Vu
