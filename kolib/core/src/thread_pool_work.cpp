// Work items on the process's pool: Vu::ThreadContext and Ko_QueueWork.
#include "Ko/ThreadPool.h"
#include "kocore/completion_pool.h"
#include "kocore/error.h"
#include "kocore/object.h"

namespace Vu {
namespace {

class ThreadContext final : public Ko::Object<ThreadContext, Ko::IThreadContext> {
public:
    ThreadContext(Ko::WorkCallback callback, uintptr_t argument, Ko::ICancellationToken* token) noexcept
        : m_callback(callback), m_argument(argument), m_token(token)
    {
    }

    // Also answers the token queued with the work.
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (out && Ko::SameId(iid, Ko::ICancellationToken::IID)) {
            if (!m_token)
                return SetError(E_NOINTERFACE);
            m_token->AddRef();
            *out = m_token.Get();
            return S_OK;
        }
        return QueryObject(iid, out, true);
    }

    void MayRunLong() override
    {
        if (!m_toldMayRunLong) {
            m_toldMayRunLong = true;
            CompletionPool::Instance().MayRunLong();
        }
    }

    // On a pool thread; consumes the queue's reference.
    void Run() noexcept
    {
        try {
            m_callback(this, m_argument);
        } catch (...) {
            // A callback's exception must not end the pool thread.
        }
        Release();
    }

private:
    Ko::WorkCallback m_callback;
    uintptr_t m_argument;
    Ko::Handle<Ko::ICancellationToken> m_token;
    bool m_toldMayRunLong = false;
};

}  // namespace
}  // namespace Vu

KO_API HRESULT Ko_QueueWork(Ko::WorkCallback callback, uintptr_t argument, Ko::ICancellationToken* token)
{
    if (!callback)
        return Vu::SetError(E_INVALIDARG);
    auto* context = new Vu::ThreadContext(callback, argument, token);
    if (!context)
        return E_OUTOFMEMORY;
    try {
        Vu::CompletionPool::Instance().Submit([context] { context->Run(); });
    } catch (...) {
        context->Release();
        return Vu::SetErrorFromException(std::current_exception());
    }
    return S_OK;
}
