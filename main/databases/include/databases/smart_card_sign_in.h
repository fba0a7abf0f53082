// Smart-card sign-in: the card's PIN asked in the credential prompt and
// checked by the card through the PKCS#11 module configured for the
// provider. The provider names are those the settings offer; each maps to a
// module by the registry value
// HKEY_LOCAL_MACHINE\SOFTWARE\Quillmoss\KRM\SmartCardModules\<provider>,
// p11-kit's proxy when there is none. On failure OSPLastError says why.
#pragma once

#include "platform/afx.h"

class CWnd;

constexpr const char* kKRMMicrosoftBaseSmartCardProvider = "Microsoft Base Smart Card Crypto Provider";
constexpr const char* kKRMCacMiddlewareProvider = "CAC Middleware Cryptographic Service Provider";
constexpr const char* kKRMSmartCardModulesKey = "SOFTWARE\\Quillmoss\\KRM\\SmartCardModules";

CString GetSmartCardModule(const char* provider);
BOOL VerifySmartCardPin(CWnd* parent, const char* provider);
BOOL VerifySmartCardMicrosoftBase(CWnd* parent);
BOOL VerifySmartCardCacMiddleware(CWnd* parent);
