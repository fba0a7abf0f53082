// File objects: synchronous access (Ko::IFile) and asynchronous reads and
// writes that complete on a pool thread (Ko::IAsyncFile).
#pragma once

#include <cstdint>

#include "Ko/Buffer.h"
#include "Ko/Error.h"
#include "Ko/ThreadContext.h"

namespace Ko {

// Open flags. The low three bits choose the mode: 1 or 2 read and write,
// opening or creating; 3 read and write, always created anew; anything else
// read access to an existing file.
enum FileOpenFlags : UINT {
    FileOpenReadWrite = 0x01,
    FileOpenAppend = 0x02,          // read and write, positioned at the end
    FileOpenCreateAlways = 0x03,
    FileOpenExclusive = 0x08,       // nobody else may open it
    FileOpenAsynchronous = 0x10,    // required for Ko::IAsyncFile
    FileOpenWriteThrough = 0x20,    // every completed write is flushed
    FileOpenDeleteOnClose = 0x40,
};

struct IFile : IUnknown {
    static constexpr GUID IID = {0x668BEF5D, 0x54DF, 0x4C2A, {0xA4, 0x8B, 0x5D, 0xE2, 0x87, 0xA4, 0xD5, 0xE5}};
    using BaseInterface = IUnknown;

    // Bytes read; 0 with the system error recorded on failure.
    virtual UINT Read(void* buffer, UINT count) = 0;
    // Bytes written; 0 with the system error recorded on failure.
    virtual UINT Write(const void* bytes, UINT count) = 0;
    // The low 32 bits of the size; 0xFFFFFFFF on failure (nothing recorded).
    virtual UINT GetSize() = 0;
    virtual UINT GetPosition() = 0;
    virtual UINT SetPosition(UINT position) = 0;
    // Origin 0 start, 1 current position, anything else the end.
    virtual UINT Seek(LONG offset, UINT origin) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT Close() = 0;
    virtual HANDLE GetHandle() = 0;

protected:
    ~IFile() = default;
};

// Called on a pool thread when an asynchronous operation ends. Everything it
// receives is borrowed; `error` is null on success. For a read, `buffer`
// holds exactly the bytes read.
using AsyncFileCallback = void (*)(IThreadContext* operation, IFile* file, IBuffer* buffer, IError* error,
                                   uintptr_t context);

struct IAsyncFile : IUnknown {
    static constexpr GUID IID = {0x9DBCC07E, 0xBCCD, 0x4C29, {0x84, 0x41, 0xBA, 0x36, 0xFA, 0xD1, 0xD5, 0xD9}};
    using BaseInterface = IUnknown;

    static constexpr UINT EndOfFile = 0xFFFFFFFFu;  // WriteAsync offset: append

    virtual HRESULT ReadAsync(UINT offset, UINT count, AsyncFileCallback callback, uintptr_t context) = 0;
    virtual HRESULT WriteAsync(UINT offset, const void* bytes, UINT count, AsyncFileCallback callback,
                               uintptr_t context) = 0;

protected:
    ~IAsyncFile() = default;
};

}  // namespace Ko
