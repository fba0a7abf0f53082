// Ko_Initialize and the process-wide initialisation token.
#include "initialize.h"

#include <mutex>

#include "graphics.h"
#include "identifiers.h"
#include "kocore/error.h"

namespace Vu {
namespace {

struct ProcessToken {
    std::mutex mutex;
    KoIniToken* token = nullptr;
    // Set after a failed first call: the creation reference then belongs to
    // the process slot, and the next call hands that reference out.
    bool slotHoldsReference = false;
};

ProcessToken& Process()
{
    static auto* process = new ProcessToken();  // outlives every token
    return *process;
}

// Starts what flags ask for and the token has not started; 0 or the failure's
// code (already recorded).
HRESULT StartFacilities(KoIniToken& token, UINT flags) noexcept
{
    // OLE needs no per-thread initialisation here.
    if ((flags & Ko::InitializeNetworking) && !(token.Started() & KoIniToken::kNetworkingStarted)) {
        try {
            // Sockets need no start-up; the state holds the adapter list.
            NetworkState::Get();
        } catch (...) {
            return SetErrorFromException(std::current_exception());
        }
        token.MarkStarted(KoIniToken::kNetworkingStarted);
    }
    if ((flags & Ko::InitializeGraphics) && !(token.Started() & KoIniToken::kGraphicsStarted)) {
        const HRESULT result = Graphics::Startup();
        if (FAILED(result))
            return SetError(result);
        token.MarkStarted(KoIniToken::kGraphicsStarted);
    }
    return S_OK;
}

}  // namespace

KoIniToken::~KoIniToken()
{
    ProcessToken& process = Process();
    std::lock_guard lock(process.mutex);
    if (process.token == this) {
        process.token = nullptr;  // a later call makes a new token
        process.slotHoldsReference = false;
    }
    // A newer token that started the graphics meanwhile owns the factories
    // now. Networking, once started, stays until the process ends.
    const bool factoriesTakenOver = process.token && (process.token->Started() & kGraphicsStarted);
    if ((m_started & kGraphicsStarted) && !factoriesTakenOver)
        Graphics::ReleaseFactories();
}

KoIniToken* ProcessIniToken() noexcept
{
    ProcessToken& process = Process();
    std::lock_guard lock(process.mutex);
    return process.token;
}

}  // namespace Vu

KO_API HRESULT Ko_Initialize(UINT flags, IUnknown** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    Vu::KoIniToken* dropAfterFailure = nullptr;
    const HRESULT result = Vu::Guarded([&] {
        Vu::ProcessToken& process = Vu::Process();
        std::lock_guard lock(process.mutex);
        Vu::KoIniToken* token = nullptr;
        bool tookSlotReference = false;
        if (process.token && process.slotHoldsReference) {
            token = process.token;
            process.slotHoldsReference = false;
            tookSlotReference = true;
        } else if (process.token && Vu::Block::TryAddStrong(process.token) != 0) {
            token = process.token;
        } else {
            token = new Vu::KoIniToken();
            if (!token)
                return E_OUTOFMEMORY;
            process.token = token;
            tookSlotReference = true;  // the creation reference
        }
        const HRESULT started = Vu::StartFacilities(*token, flags);
        if (FAILED(started)) {
            // No reference is handed out; the token stays the process's.
            if (tookSlotReference)
                process.slotHoldsReference = true;
            else
                dropAfterFailure = token;
            return started;
        }
        *out = token;
        return S_OK;
    });
    if (dropAfterFailure)
        dropAfterFailure->Release();  // outside the lock: it may be the last reference
    return result;
}
