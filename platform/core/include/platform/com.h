// COM shapes without COM: IUnknown and the stream interfaces as plain
// abstract classes with the Windows identifiers, slot order, records and
// results, shared by the shared library and the imaging component.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/win_types.h"

// Operation slots: QueryInterface, AddRef, Release, then each interface's own.
struct IUnknown {
    static constexpr GUID IID = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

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


// Apartments do not exist here: initialising succeeds and does nothing.
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline HRESULT CoInitializeEx(void*, DWORD) { return S_OK; }
inline void CoUninitialize() {}

// The task allocator: blocks one binary hands another (a browser's chosen
// paths) are the C library's, which every binary of the process shares.
inline void* CoTaskMemAlloc(size_t size) { return std::malloc(size ? size : 1); }
inline void* CoTaskMemRealloc(void* block, size_t size) { return std::realloc(block, size ? size : 1); }
inline void CoTaskMemFree(void* block) { std::free(block); }
