// The system stream interfaces (ISequentialStream, IStream) with their
// Windows identifiers, slot order and records, and the stream exports.
#pragma once

#include "Ko/Buffer.h"


// Seek origins.
constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);

// Stream description filled by Stat (the library fills only cbSize).
struct STATSTG {
    char16_t* pwcsName;
    DWORD type;
    uint64_t cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    GUID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

struct ISequentialStream : IUnknown {
    static constexpr GUID IID = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x07, 0x7D}};
    using BaseInterface = IUnknown;

    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    virtual HRESULT Write(const void* bytes, ULONG count, ULONG* written) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    static constexpr GUID IID = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    using BaseInterface = ISequentialStream;

    virtual HRESULT Seek(int64_t offset, DWORD origin, uint64_t* position) = 0;
    virtual HRESULT SetSize(uint64_t size) = 0;
    virtual HRESULT CopyTo(IStream* target, uint64_t count, uint64_t* read,
                           uint64_t* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(uint64_t offset, uint64_t count, DWORD type) = 0;
    virtual HRESULT UnlockRegion(uint64_t offset, uint64_t count, DWORD type) = 0;
    virtual HRESULT Stat(STATSTG* record, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** out) = 0;

protected:
    ~IStream() = default;
};

// A stream over a private copy of the bytes, positioned at 0.
KO_API HRESULT Ko_CreateStreamFromMemory(const void* bytes, UINT length, IStream** out);

// Reads the rest of the stream into a new buffer.
KO_API HRESULT Ko_ReadStream(IStream* stream, Ko::IBuffer** out);

// Writes the bytes; returns the number of bytes written (not a result code),
// 0 when the write fails, E_INVALIDARG for a missing stream or bytes.
KO_API LONG Ko_WriteStream(IStream* stream, const void* bytes, UINT length);
