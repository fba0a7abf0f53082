// Vu::Zip: an archive over minizip (read, create or append mode) and the
// entry objects that keep it alive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include "Ko/Zip.h"
#include "kocore/object.h"

namespace Vu::Zip {

enum class Mode { Read = 0, Create = 1, Append = 2 };

// One entry as the central directory lists it.
struct Entry {
    std::string name;
    unz_file_info64 info{};
    unz64_file_pos position{};
};

inline constexpr uint32_t kDirectoryAttribute = 0x10;
inline constexpr uint32_t kNormalFileAttribute = 128;

class Archive final : public Ko::Object<Archive, Ko::Zip::IArchive> {
public:
    // Opens the archive; raises "bad zip file" when it cannot be opened and
    // the reader's code when its directory cannot be listed.
    static Archive* Open(const std::string& path, Mode mode);

    HRESULT SetPassword(KoString* password) override;
    UINT GetCount() override { return static_cast<UINT>(m_entries.size()); }
    HRESULT GetAt(UINT index, Ko::Zip::IFile** out) override;
    HRESULT ExtractAll(Ko::IPath* folder) override;
    HRESULT CreateFile(KoString* name, Ko::Zip::IFile** out) override;
    HRESULT Close() override;

    // The entry's bytes (read mode, not a directory); raises on failure.
    std::vector<uint8_t> ReadEntry(const Entry& entry);
    // Adds the entry (create and append modes); raises on failure.
    void WriteEntry(const Entry& entry, const void* data, uint64_t length);

    // Closes the handles without reporting errors.
    ~Archive() override;

private:
    Archive(std::string path, Mode mode) noexcept : m_path(std::move(path)), m_mode(mode) {}
    void CloseHandles(bool report);
    // An encrypted entry read raw, decrypted, inflated and checked here.
    std::vector<uint8_t> ReadEncrypted(const unz_file_info64& info);

    std::string m_path;
    Mode m_mode;
    std::string m_password;
    unzFile m_unzip = nullptr;
    zipFile m_zip = nullptr;
    std::vector<Entry> m_entries;
};

class File final : public Ko::Object<File, Ko::Zip::IFile> {
public:
    File(Archive* archive, Entry entry) noexcept;

    HRESULT GetName(KoString** out) override;
    HRESULT GetTime(Ko::DateTime* out) override;
    HRESULT SetTime(Ko::DateTime value) override;
    UINT GetCompressedSize() override { return static_cast<UINT>(m_entry.info.compressed_size); }
    UINT GetSize() override { return static_cast<UINT>(m_entry.info.uncompressed_size); }
    HRESULT Read(Ko::IBuffer** out) override;
    HRESULT Write(const void* data, uint64_t length) override;

private:
    Ko::Handle<Archive> m_archive;
    Entry m_entry;
};

// DOS date and time (date in the high 16 bits) to and from date-time
// values, without a time-zone change.
Ko::DateTime DateTimeFromDos(uint32_t dosDateTime) noexcept;
uint32_t DosFromDateTime(Ko::DateTime value) noexcept;

}  // namespace Vu::Zip
