// A smart card's PIN checked by the card itself: a PKCS#11 module is loaded
// through p11-kit, the first slot holding a token is opened and the PIN is
// presented as the user's (C_Login). Nothing is kept: the session is logged
// out and closed and the module released before the answer returns.
#pragma once

#include <string>
#include <string_view>

namespace qm::platform {

// p11-kit's proxy: every module the system registers (OpenSC's for real
// cards, SoftHSM's, ...) behind one.
constexpr const char* kDefaultPkcs11Module = "p11-kit-proxy.so";

enum class SmartCardPinStatus {
    Accepted,
    Refused,   // the card said no: code is the PKCS#11 value (0xA0 for CKR_PIN_INCORRECT)
    NoModule,  // code 126 (ERROR_MOD_NOT_FOUND), or the module's C_Initialize value
    NoToken,   // no slot holds a token: code 0xE0 (CKR_TOKEN_NOT_PRESENT), or the call's value
};

struct SmartCardPinCheck {
    SmartCardPinStatus status;
    unsigned long code;
};

// module: a path, or a name p11-kit finds in its module folder; empty or
// the proxy's name: every module the system registers, in p11-kit's order.
SmartCardPinCheck VerifySmartCardPin(const std::string& module, std::string_view pin);

}  // namespace qm::platform
