// Vu::File: a file object with synchronous access and asynchronous reads and
// writes completed on the completion pool.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "Ko/File.h"
#include "kocore/buffer.h"
#include "kocore/object.h"

namespace Vu {

class File final : public Ko::Object<File, Ko::IFile, Ko::IAsyncFile> {
public:
    // Opens the file as the open flags say (Ko::FileOpenFlags). A system
    // failure is raised as a system error: E_FAIL with the code recorded.
    static HRESULT Open(const char* path, UINT flags, Ko::IFile** out) noexcept;

    UINT Read(void* buffer, UINT count) override;
    UINT Write(const void* bytes, UINT count) override;
    UINT GetSize() override;
    UINT GetPosition() override;
    UINT SetPosition(UINT position) override;
    UINT Seek(LONG offset, UINT origin) override;
    HRESULT Flush() override;
    HRESULT Close() override;
    HANDLE GetHandle() override;

    HRESULT ReadAsync(UINT offset, UINT count, Ko::AsyncFileCallback callback, uintptr_t context) override;
    HRESULT WriteAsync(UINT offset, const void* bytes, UINT count, Ko::AsyncFileCallback callback,
                       uintptr_t context) override;

    ~File() override;

private:
    class Op;
    friend class Op;

    File(int handle, UINT flags, std::string path) noexcept : m_handle(handle), m_flags(flags), m_path(std::move(path)) {}
    HRESULT Start(int kind, UINT offset, Buffer* buffer, Ko::AsyncFileCallback callback, uintptr_t context) noexcept;
    // The transfer of one operation on a pool thread: bytes moved, or an HRESULT.
    HRESULT Transfer(int kind, uint64_t offset, bool append, BYTE* bytes, UINT count, UINT& moved) noexcept;
    HRESULT WriteAt(const BYTE* bytes, UINT count, uint64_t offset, UINT& moved) noexcept;
    UINT MoveTo(int64_t offset, int origin) noexcept;

    int m_handle;
    UINT m_flags;
    std::string m_path;  // kept for delete-on-close
    std::mutex m_appendLock;
};

}  // namespace Vu
