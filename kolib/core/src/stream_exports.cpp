// Stream exports: memory streams, reading a whole stream, writing to one.
#include <string.h>

#include <vector>

#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/memory_stream.h"

// A null source is refused even when length is 0.
KO_API HRESULT Ko_CreateStreamFromMemory(const void* bytes, UINT length, IStream** out)
{
    if (!bytes || !out)
        return Vu::SetError(E_INVALIDARG);
    Vu::MemoryStream* stream = Vu::MemoryStream::Create(bytes, length);
    if (!stream)
        return E_OUTOFMEMORY;
    *out = stream;
    return S_OK;
}

// Collects what is left in the stream into a new buffer. *out is written only on success, so a
// caller must not read it after a failure code.
KO_API HRESULT Ko_ReadStream(IStream* stream, Ko::IBuffer** out)
{
    if (!stream || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        Ko::Handle<Vu::Buffer> buffer;
        *buffer.ReleaseAndGetAddressOf() = Vu::Buffer::Create(0);
        if (!buffer)
            return E_OUTOFMEMORY;

        // A memory stream's bytes are taken straight from its array.
        void* memory = nullptr;
        if (SUCCEEDED(stream->QueryInterface(Vu::MemoryStreamId, &memory))) {
            // QueryInterface handed over a counted reference; the handle takes it without adding
            // another and drops it on each way out of this branch. The void pointer is read back
            // as IStream first and only then cast down to the concrete class.
            Ko::Handle<IStream> held;
            *held.ReleaseAndGetAddressOf() = static_cast<IStream*>(memory);
            std::size_t count = 0;
            const BYTE* bytes = static_cast<Vu::MemoryStream*>(held.Get())->Remaining(count);
            if (!buffer->Append(bytes, count))
                return Vu::RecordedCode();
        } else {
            std::vector<BYTE> block(65536);
            // A short read is not the end of the stream: its bytes are appended and reading goes
            // on until a successful read delivers 0 bytes.
            for (;;) {
                ULONG read = 0;
                const HRESULT result = stream->Read(block.data(), static_cast<ULONG>(block.size()), &read);
                // The block may hold bytes of earlier reads, so it is wiped before the error is
                // returned.
                if (FAILED(result)) {
                    explicit_bzero(block.data(), block.size());
                    return Vu::SetError(result);
                }
                if (read == 0)
                    break;
                if (!buffer->Append(block.data(), read))
                    return Vu::RecordedCode();
            }
            explicit_bzero(block.data(), block.size());
        }
        // The local handle gives up its reference when the lambda returns; this one belongs to the
        // caller.
        buffer->AddRef();
        *out = buffer.Get();
        return S_OK;
    });
}

// Returns the number of bytes the stream reports as written, which can be less than length. A
// failed write gives 0 and records the error, so the recorded error tells it from a write of
// nothing.
KO_API LONG Ko_WriteStream(IStream* stream, const void* bytes, UINT length)
{
    if (!stream || !bytes)
        return Vu::SetError(E_INVALIDARG);
    return Vu::GuardedValue<LONG>(0, [&]() -> LONG {
        ULONG written = 0;
        const HRESULT result = stream->Write(bytes, length, &written);
        if (FAILED(result)) {
            Vu::SetError(result);
            return 0;
        }
        return static_cast<LONG>(written);
    });
}
