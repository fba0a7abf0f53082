// Small services the exports share: whole files read and written, mapped
// files, resources copied, base64 decoding and UTF-16 conversion. Failures
// are raised as system errors (the HRESULT of the thread's last error).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace Vu {

using Bytes = std::vector<uint8_t>;

// Files of 4 GiB or more are refused with ERROR_FILE_TOO_LARGE: sizes are
// 32-bit on the export interface and must never be silently cut.
constexpr uint64_t kLargestWholeFile = 0xFFFFFFFFull;

// The whole file; exactly the bytes read.
Bytes ReadWholeFile(const std::string& path);
Bytes ReadWholeFile(std::u16string_view path);

// Creates or truncates the file and writes every byte (a partly written file
// stays on disk when a write fails).
void WriteWholeFile(const std::string& path, const void* bytes, size_t length);
void WriteWholeFile(std::u16string_view path, const void* bytes, size_t length);

// Creation dispositions of a mapped file.
enum MappedFileDisposition : int {
    MappedOpenExisting = 0,
    MappedCreateNew = 1,
    MappedCreateAlways = 3,
    MappedOpenAlways = 4,  // any other value means this too
};

// A reference-counted mapped view of a file; the last Release unmaps the
// view, closes the file and frees the record.
struct MappedFile {
    static constexpr uint32_t kMappedFlag = 0x10000000;

    std::atomic<int32_t> referenceCount{1};
    int file = -1;
    void* view = nullptr;
    uint32_t size = 0;
    std::u16string path;
    uint32_t flags = kMappedFlag;

    void AddRef() noexcept { referenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept;

private:
    ~MappedFile();
    friend class MappedFileRef;
    friend MappedFile* NewMappedFile();
};

// Owns one reference to a mapped file.
class MappedFileRef {
public:
    MappedFileRef() noexcept = default;
    explicit MappedFileRef(MappedFile* adopted) noexcept : m_file(adopted) {}
    MappedFileRef(const MappedFileRef& other) noexcept : m_file(other.m_file)
    {
        if (m_file)
            m_file->AddRef();
    }
    MappedFileRef& operator=(MappedFileRef other) noexcept
    {
        std::swap(m_file, other.m_file);
        return *this;
    }
    ~MappedFileRef()
    {
        if (m_file)
            m_file->Release();
    }
    MappedFile* operator->() const noexcept { return m_file; }
    MappedFile* Get() const noexcept { return m_file; }

private:
    MappedFile* m_file = nullptr;
};

// Maps `size` bytes of the file (0 = the whole file). A writable mapping
// larger than the file grows the file to that size.
MappedFileRef OpenMappedFile(std::u16string_view path, uint32_t size, bool writable, int disposition);

// Reads from the record's file until length bytes or the end; 0 at the end of
// the file, a raised error when the read failed.
uint32_t ReadFromFile(MappedFile& file, void* buffer, uint32_t length);

// A copy of a resource of a module (null: this binary); empty when not found.
Bytes LoadResourceBytes(const char* module, UINT id, const char* type);

// RFC 4648 decoding that stops at the first "=" or character outside the
// alphabet; a final group of 2 or 3 characters gives 1 or 2 bytes.
Bytes Base64Decode(const char* text, size_t length);

// RFC 4648 encoding with "=" padding to a multiple of four characters.
std::string Base64Encode(const uint8_t* bytes, size_t length);

// UTF-8 of UTF-16 text; length -1 reads up to the NUL (not included).
std::string ToUtf8(const char16_t* text, ptrdiff_t length);

}  // namespace Vu
