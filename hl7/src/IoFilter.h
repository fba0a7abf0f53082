// An I/O object stacked on another one: its user reads decoded units and
// writes bytes that are encoded before they reach the inner object.
#pragma once

#include "IoBase.h"

namespace Orvane::Io {

class IoFilter : public IoBase {
public:
    // Takes over the creator's reference to `inner`.
    explicit IoFilter(IoBase* inner);

    IoBase* Lower() override { return inner; }
    bool IsOpen() override { return inner != nullptr && inner->IsOpen(); }
    IoBase* Underlying() override { return inner; }
    IoBuffer* InputBuffer() override { return &decoded; }
    int ReadAsync(CompletionCallback callback) override;
    int Read() override;
    int WriteAsync(const IoBuffer& buffer, CompletionCallback callback) override;
    int Write(const IoBuffer& buffer) override;
    void Close() override;

    // Source bytes consumed after placing their encoded form in `encoded`, or -1.
    virtual int Encode(const IoBuffer& source) = 0;
    // 0: no complete unit yet; n > 0: a unit occupying n raw bytes is in
    // `decoded`; -1: error (error field set).
    virtual int Decode() = 0;

    IoBase* inner = nullptr;
    IoBuffer decoded;
    std::atomic<CompletionCallback> filterReadCallback{nullptr};
    IoBuffer encoded;
    std::atomic<CompletionCallback> filterWriteCallback{nullptr};

protected:
    ~IoFilter() override;

private:
    static void OnInnerRead(IoBase* innerObject);
    static void OnInnerWrite(IoBase* innerObject);
    void DeliverRead();
    void DeliverWrite();
};

}  // namespace Orvane::Io
