#include "databases/smart_card_sign_in.h"

#include "platform/smartcard.h"
#include "platform/ui/credential_prompt.h"
#include "platform/ui/wnd.h"
#include "platform/win_error.h"
#include "utility/registry_values.h"
#include "utility/translator.h"

CString GetSmartCardModule(const char* provider)
{
    CString module;
    if (provider != nullptr && OSPReadRegistryText(HKEY_LOCAL_MACHINE, kKRMSmartCardModulesKey, provider, module) &&
        !module.IsEmpty())
        return module;
    return qm::platform::kDefaultPkcs11Module;
}

BOOL VerifySmartCardPin(CWnd* parent, const char* provider)
{
    const CString saved = OSPLastError;
    qm::platform::ui::CredentialPromptRequest request;
    request.flags = CREDUI_FLAGS_REQUIRE_SMARTCARD | CREDUI_FLAGS_DO_NOT_PERSIST;
    qm::platform::ui::CredentialPromptResult typed;
    if (qm::platform::ui::PromptForCredentials(parent ? parent->GetSafeHwnd() : nullptr, request, typed) !=
        NO_ERROR) {
        OSPSetLastErrorFormatted("Unable to obtain credentials.");
        return FALSE;
    }
    const CString module = GetSmartCardModule(provider);
    OSPLastError = saved;
    const qm::platform::SmartCardPinCheck check =
        qm::platform::VerifySmartCardPin(module.GetString(), typed.password);
    typed.Wipe();
    switch (check.status) {
    case qm::platform::SmartCardPinStatus::Accepted:
        return TRUE;
    case qm::platform::SmartCardPinStatus::Refused:
        OSPSetLastErrorFormatted("Incorrect PIN (error = %lu).", check.code);
        return FALSE;
    default:
        OSPSetLastErrorFormatted("Unable to acquire crypto context (error = %lu).", check.code);
        return FALSE;
    }
}

BOOL VerifySmartCardMicrosoftBase(CWnd* parent)
{
    return VerifySmartCardPin(parent, kKRMMicrosoftBaseSmartCardProvider);
}

BOOL VerifySmartCardCacMiddleware(CWnd* parent)
{
    return VerifySmartCardPin(parent, kKRMCacMiddlewareProvider);
}
