// ZIP archives: opening an archive to list, read and extract its entries, and
// creating one whose entries are written one at a time from memory, with or
// without a password (traditional ZIP encryption). Failures of the archive
// code carry the "zip" category's messages ("crc error", "bad zip file", ...).
#pragma once

#include <cstdint>

#include "Ko/Buffer.h"
#include "Ko/Collection.h"
#include "Ko/DateTime.h"
#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/Path.h"
#include "Ko/Property.h"
#include "Ko/String.h"

namespace Ko::Zip {

struct IFile : IUnknown {
    static constexpr GUID IID = {0x010A6BB4, 0xF809, 0x4B19, {0x93, 0x59, 0x74, 0x33, 0xC4, 0x21, 0x99, 0xD3}};
    using BaseInterface = IUnknown;

    // The name as stored in the archive (its bytes as they are).
    virtual HRESULT GetName(KoString** out) = 0;
    // The entry's DOS date and time, marked UTC (no time-zone change).
    virtual HRESULT GetTime(DateTime* out) = 0;
    // Kept to the format's 2-second resolution for a later Write.
    virtual HRESULT SetTime(DateTime value) = 0;
    // Low 32 bits of the sizes (not result codes).
    virtual UINT GetCompressedSize() = 0;
    virtual UINT GetSize() = 0;
    // The entry's bytes, checked against their size and CRC.
    virtual HRESULT Read(IBuffer** out) = 0;
    // Adds the entry with these bytes to an archive being created.
    virtual HRESULT Write(const void* data, uint64_t length) = 0;

protected:
    ~IFile() = default;
};

struct IArchive : IUnknown {
    static constexpr GUID IID = {0x08123A80, 0x9B6B, 0x4C4E, {0xBB, 0x46, 0xB4, 0x1B, 0x08, 0xDF, 0xF5, 0xD9}};
    using BaseInterface = IUnknown;

    // Null clears it.
    virtual HRESULT SetPassword(KoString* password) = 0;
    // The entries found when the archive was opened (not a result code).
    virtual UINT GetCount() = 0;
    virtual HRESULT GetAt(UINT index, IFile** out) = 0;
    // Writes every entry into the folder, or, when one fails, leaves the
    // folder as it was. Entries that would land outside it are refused.
    virtual HRESULT ExtractAll(IPath* folder) = 0;
    // A new entry; nothing is written until its Write.
    virtual HRESULT CreateFile(KoString* name, IFile** out) = 0;
    // In an archive being created this writes the central directory.
    virtual HRESULT Close() = 0;

protected:
    ~IArchive() = default;
};

}  // namespace Ko::Zip

KO_API HRESULT Ko_OpenZipArchive(Ko::IPath* path, Ko::Zip::IArchive** out);
KO_API HRESULT Ko_CreateZipArchive(Ko::IPath* path, Ko::Zip::IArchive** out);

namespace Ko::Zip {

// Holder of an entry.
class File : public Handle<IFile> {
public:
    using Handle<IFile>::Handle;
    File() noexcept = default;

    String GetName() const noexcept
    {
        String name;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetName(name.ReleaseAndGetAddressOf());
        return name;
    }
    UINT GetSize() const noexcept { return detail::HeldOrRecord(m_pointer) ? m_pointer->GetSize() : 0; }
    // Empty on failure (the error recorded).
    Buffer Read() const noexcept
    {
        Buffer bytes;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->Read(bytes.ReleaseAndGetAddressOf());
        return bytes;
    }
    bool Write(const void* data, uint64_t length) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->Write(data, length));
    }
};

// Holder of an archive, indexed over its entries.
class Archive : public Handle<IArchive>, public RandomAccessCollection<Archive, File> {
public:
    using Handle<IArchive>::Handle;
    Archive() noexcept = default;

    // Empty on failure (the error recorded).
    static Archive Open(IPath* path) noexcept
    {
        Archive archive;
        Ko_OpenZipArchive(path, archive.ReleaseAndGetAddressOf());
        return archive;
    }
    static Archive Create(IPath* path) noexcept
    {
        Archive archive;
        Ko_CreateZipArchive(path, archive.ReleaseAndGetAddressOf());
        return archive;
    }

    UINT GetCount() const noexcept { return detail::HeldOrRecord(m_pointer) ? m_pointer->GetCount() : 0; }
    File GetAt(UINT index) const noexcept
    {
        File file;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetAt(index, file.ReleaseAndGetAddressOf());
        return file;
    }
    bool SetPassword(const char* password) const noexcept
    {
        if (!detail::HeldOrRecord(m_pointer))
            return false;
        detail::TextArgument text(password);
        return SUCCEEDED(m_pointer->SetPassword(text.string));
    }
    File CreateFile(const char* name) const noexcept
    {
        File file;
        if (detail::HeldOrRecord(m_pointer)) {
            detail::TextArgument text(name);
            m_pointer->CreateFile(text.string, file.ReleaseAndGetAddressOf());
        }
        return file;
    }
    bool ExtractAll(IPath* folder) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->ExtractAll(folder));
    }
    bool Close() const noexcept { return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->Close()); }
};

}  // namespace Ko::Zip
