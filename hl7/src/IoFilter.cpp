/*
 * Carries reads and writes through a layered I/O object by alternating between the inner object
 * and the Decode and Encode steps of a derived class. Received bytes collect in input until Decode
 * finds a unit; outgoing bytes wait in output and leave in pieces through encoded. The
 * asynchronous paths go round by way of the inner object's completions, which find the filter
 * through owner. A pending read and a pending write each hold a reference on the filter until the
 * callback has returned.
 */
#include "IoFilter.h"

#include "IoService.h"
#include "WinSockErrors.h"

namespace Orvane::Io {

using namespace Orvane::Net;

IoFilter::IoFilter(IoBase* innerObject) : inner(innerObject) {
    if (inner != nullptr) inner->owner = this;
}

IoFilter::~IoFilter() {
    if (inner != nullptr) {
        // Cleared first, so that a later completion of an inner object that outlives the filter
        // finds no owner and returns.
        inner->owner = nullptr;
        inner->Release();
    }
    decoded.Release();
    encoded.Release();
}

void IoFilter::Close() {
    if (inner != nullptr) inner->Close();
}

int IoFilter::ReadAsync(CompletionCallback callback) {
    if (inner == nullptr) {
        SetError(kErrorInvalidHandle);
        return -1;
    }
    if (filterReadCallback != nullptr) {
        SetError(kWsaAlready);
        return -1;
    }
    // Bytes left from an earlier receive may already hold a whole unit, and the peer may send
    // nothing more until that one is handled.
    const int found = Decode();
    if (found < 0) return -1;

    filterReadCallback = callback;
    // Callback and reference are in place before the work is started, since its completion may run
    // on another thread before this call returns.
    AddRef();
    if (found > 0) {
        // A unit is already here; deliver it from a worker, never from inside this call.
        IoService* service = IoService::Existing();
        if (service == nullptr) {
            filterReadCallback = nullptr;
            SetError(kErrorInvalidHandle);
            Release();
            return -1;
        }
        service->Post([this] { DeliverRead(); });
        return 0;
    }
    if (inner->ReadAsync(&IoFilter::OnInnerRead) != 0) {
        filterReadCallback = nullptr;
        SetError(inner->Error());
        Release();
        return -1;
    }
    return 0;
}

void IoFilter::OnInnerRead(IoBase* innerObject) {
    auto* filter = static_cast<IoFilter*>(innerObject->owner);
    if (filter == nullptr) return;
    filter->SetError(filter->inner != nullptr ? innerObject->Error() : kErrorInvalidHandle);
    if (filter->Error() == 0) {
        IoBuffer* received = innerObject->InputBuffer();
        filter->input.Append(received->data, received->size);
        // Zero asks for more bytes and leaves without Release, because the read is still pending
        // and keeps its reference. A unit or a decoding error goes on to DeliverRead.
        if (filter->Decode() == 0) {
            if (innerObject->ReadAsync(&IoFilter::OnInnerRead) == 0) return;  // wait for more
            filter->SetError(innerObject->Error());
        }
    }
    filter->DeliverRead();
}

void IoFilter::DeliverRead() {
    // The slot is emptied before the call so that the callback can start the next read itself.
    // Release comes last because it may destroy the filter.
    CompletionCallback callback = filterReadCallback.exchange(nullptr);
    if (callback != nullptr) callback(this);
    Release();
}

int IoFilter::Read() {
    if (inner == nullptr) {
        SetError(kErrorInvalidHandle);
        return -1;
    }
    int result;
    while ((result = Decode()) == 0) {
        if (inner->Read() == -1) {
            SetError(inner->Error());
            return -1;
        }
        IoBuffer* received = inner->InputBuffer();
        input.Append(received->data, received->size);
    }
    return result;
}

int IoFilter::WriteAsync(const IoBuffer& buffer, CompletionCallback callback) {
    if (inner == nullptr) {
        SetError(kErrorInvalidHandle);
        return -1;
    }
    if (filterWriteCallback != nullptr) {
        SetError(kWsaAlready);
        return -1;
    }
    // The caller's bytes are copied, so its buffer need not outlive this call.
    output.Assign(buffer.data, buffer.size);
    const int consumed = Encode(output);
    if (consumed < 0) return -1;
    filterWriteCallback = callback;
    AddRef();
    // This comes before the inner write starts, as OnInnerWrite may look at output on another
    // thread.
    output.Consume(static_cast<uint32_t>(consumed));
    if (inner->WriteAsync(encoded, &IoFilter::OnInnerWrite) != 0) {
        filterWriteCallback = nullptr;
        SetError(inner->Error());
        Release();
        return -1;
    }
    return 0;
}

void IoFilter::OnInnerWrite(IoBase* innerObject) {
    auto* filter = static_cast<IoFilter*>(innerObject->owner);
    if (filter == nullptr) return;
    filter->SetError(filter->inner != nullptr ? innerObject->Error() : kErrorInvalidHandle);
    if (filter->Error() == 0 && filter->output.size > 0) {
        const int consumed = filter->Encode(filter->output);
        if (consumed >= 0) {
            filter->output.Consume(static_cast<uint32_t>(consumed));
            if (innerObject->WriteAsync(filter->encoded, &IoFilter::OnInnerWrite) == 0) return;
            filter->SetError(innerObject->Error());
        }
    }
    filter->DeliverWrite();
}

void IoFilter::DeliverWrite() {
    CompletionCallback callback = filterWriteCallback.exchange(nullptr);
    if (callback != nullptr) callback(this);
    Release();
}

int IoFilter::Write(const IoBuffer& buffer) {
    if (inner == nullptr) {
        SetError(kErrorInvalidHandle);
        return -1;
    }
    output.Assign(buffer.data, buffer.size);
    int result = 0;
    // An empty buffer skips the loop and returns 0 without calling Encode, whereas WriteAsync
    // encodes once even then.
    while (output.size > 0) {
        const int consumed = Encode(output);
        if (consumed < 0) return -1;
        output.Consume(static_cast<uint32_t>(consumed));
        result = inner->Write(encoded);
        if (result == -1) {
            SetError(inner->Error());
            return -1;
        }
    }
    return result;
}

}  // namespace Orvane::Io
