#include "platform/smartcard.h"

#include <p11-kit/p11-kit.h>
#include <p11-kit/pkcs11.h>
#include <cstring>  // glibc's <string.h>, with explicit_bzero

#include <string>
#include <vector>

#include "platform/win_error.h"

namespace qm::platform {
namespace {

// The modules for the length of one check: one named module, or for the
// proxy's name every module the system registers (what the proxy offers),
// loaded through p11-kit directly since it does not load its own proxy.
class LoadedModules {
public:
    explicit LoadedModules(const std::string& name)
    {
        if (name.empty() || name == kDefaultPkcs11Module) {
            m_registered = p11_kit_modules_load_and_initialize(0);
            for (CK_FUNCTION_LIST** m = m_registered; m != nullptr && *m != nullptr; ++m)
                modules.push_back(*m);
            return;
        }
        m_single = p11_kit_module_load(name.c_str(), P11_KIT_MODULE_UNMANAGED | P11_KIT_MODULE_CRITICAL);
        if (m_single == nullptr)
            return;
        initialization = p11_kit_module_initialize(m_single);
        if (initialization != CKR_OK) {
            p11_kit_module_release(m_single);
            m_single = nullptr;
            return;
        }
        modules.push_back(m_single);
    }
    ~LoadedModules()
    {
        if (m_registered != nullptr)
            p11_kit_modules_finalize_and_release(m_registered);
        if (m_single != nullptr) {
            p11_kit_module_finalize(m_single);
            p11_kit_module_release(m_single);
        }
    }
    LoadedModules(const LoadedModules&) = delete;
    LoadedModules& operator=(const LoadedModules&) = delete;

    std::vector<CK_FUNCTION_LIST*> modules;
    CK_RV initialization = CKR_OK;

private:
    CK_FUNCTION_LIST** m_registered = nullptr;
    CK_FUNCTION_LIST* m_single = nullptr;
};

SmartCardPinCheck Login(CK_FUNCTION_LIST* f, CK_SLOT_ID slot, std::string_view pin)
{
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    CK_RV rv = f->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session);
    if (rv != CKR_OK)
        return {SmartCardPinStatus::NoToken, static_cast<unsigned long>(rv)};
    std::string copy(pin);
    auto login = [&] {
        return f->C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(copy.data()),
                          static_cast<CK_ULONG>(copy.size()));
    };
    rv = login();
    if (rv == CKR_USER_ALREADY_LOGGED_IN) {
        // Someone else's login proves nothing about this PIN: ask again.
        f->C_Logout(session);
        rv = login();
    }
    explicit_bzero(copy.data(), copy.size());
    if (rv == CKR_OK)
        f->C_Logout(session);
    f->C_CloseSession(session);
    if (rv == CKR_OK)
        return {SmartCardPinStatus::Accepted, 0};
    return {SmartCardPinStatus::Refused, static_cast<unsigned long>(rv)};
}

}  // namespace

SmartCardPinCheck VerifySmartCardPin(const std::string& module, std::string_view pin)
{
    LoadedModules loaded(module);
    if (loaded.modules.empty()) {
        if (loaded.initialization != CKR_OK)
            return {SmartCardPinStatus::NoModule, static_cast<unsigned long>(loaded.initialization)};
        const bool proxy = module.empty() || module == kDefaultPkcs11Module;
        // The proxy without any registered module is a system without cards.
        return proxy ? SmartCardPinCheck{SmartCardPinStatus::NoToken, static_cast<unsigned long>(CKR_TOKEN_NOT_PRESENT)}
                     : SmartCardPinCheck{SmartCardPinStatus::NoModule, ERROR_MOD_NOT_FOUND};
    }
    // The first slot, in module order, whose token can take a user login.
    for (CK_FUNCTION_LIST* f : loaded.modules) {
        CK_ULONG count = 0;
        if (f->C_GetSlotList(CK_TRUE, nullptr, &count) != CKR_OK || count == 0)
            continue;
        std::vector<CK_SLOT_ID> slots(count);
        if (f->C_GetSlotList(CK_TRUE, slots.data(), &count) != CKR_OK)
            continue;
        slots.resize(count);
        for (CK_SLOT_ID slot : slots) {
            CK_TOKEN_INFO info;
            if (f->C_GetTokenInfo(slot, &info) != CKR_OK || !(info.flags & CKF_TOKEN_INITIALIZED) ||
                !(info.flags & CKF_USER_PIN_INITIALIZED))
                continue;
            return Login(f, slot, pin);
        }
    }
    return {SmartCardPinStatus::NoToken, static_cast<unsigned long>(CKR_TOKEN_NOT_PRESENT)};
}

}  // namespace qm::platform
