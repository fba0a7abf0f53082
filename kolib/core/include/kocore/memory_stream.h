// Vu::MemoryStream: an IStream over a private, growable copy of bytes with a
// 32-bit position.
#pragma once

#include <cstddef>

#include "Ko/Stream.h"
#include "kocore/buffer.h"
#include "kocore/object.h"

namespace Vu {

// Answered by a memory stream so that the library's readers reach its bytes
// directly; the pointer handed out is the stream's IStream.
inline constexpr GUID MemoryStreamId = {0xB66E8BAD, 0x51F1, 0x441E, {0xAF, 0x1E, 0xEB, 0x81, 0xFB, 0xFE, 0x96, 0x69}};

class MemoryStream final : public Ko::Object<MemoryStream, IStream> {
public:
    // A stream holding a copy of the bytes, or null with the error recorded.
    static MemoryStream* Create(const void* bytes, std::size_t count) noexcept;

    // Answers IUnknown, IStream, ISequentialStream and MemoryStreamId only.
    HRESULT QueryInterface(const GUID& iid, void** out) override;

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override;
    HRESULT Write(const void* bytes, ULONG count, ULONG* written) override;
    HRESULT Seek(int64_t offset, DWORD origin, uint64_t* position) override;
    HRESULT SetSize(uint64_t size) override;
    HRESULT CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) override { return SetError(E_NOTIMPL); }
    HRESULT Commit(DWORD) override { return SetError(E_NOTIMPL); }
    HRESULT Revert() override { return SetError(E_NOTIMPL); }
    HRESULT LockRegion(uint64_t, uint64_t, DWORD) override { return SetError(E_NOTIMPL); }
    HRESULT UnlockRegion(uint64_t, uint64_t, DWORD) override { return SetError(E_NOTIMPL); }
    HRESULT Stat(STATSTG* record, DWORD flags) override;
    HRESULT Clone(IStream**) override { return SetError(E_NOTIMPL); }

    // Hands the bytes over with their storage as a buffer; the stream is then
    // empty at position 0. Null with the error recorded when no buffer object
    // can be had (the bytes are then dropped too).
    Buffer* TakeBytes() noexcept;
    // Hands the malloc'd storage {first, end, capacity end} over to the
    // caller, who frees it with std::free; the stream is then empty.
    void TakeStorage(BYTE*& first, BYTE*& end, BYTE*& capacityEnd) noexcept;

    // The bytes from the position to the end (none when past the end).
    const BYTE* Remaining(std::size_t& count) const noexcept;

    ~MemoryStream() override;

private:
    MemoryStream() noexcept = default;
    bool Grow(std::size_t capacity) noexcept;
    std::size_t Size() const noexcept { return static_cast<std::size_t>(m_end - m_first); }

    BYTE* m_first = nullptr;
    BYTE* m_end = nullptr;
    BYTE* m_capacityEnd = nullptr;
    ULONG m_position = 0;
};

}  // namespace Vu
