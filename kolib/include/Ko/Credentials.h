// Credentials that sockets, HTTP sessions and DICOM associations
// authenticate with: network (user, password, domain), TLS (an optional
// client certificate and the server's name), integrated (NTLM, Kerberos,
// Negotiate) and OAuth. Callers only create them and pass them on.
#pragma once

#include "Ko/Certificate.h"
#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/PropertySet.h"
#include "Ko/String.h"

namespace Ko {

struct ICredentials : IUnknown {
    static constexpr GUID IID = {0x3C8C2ACB, 0x8E80, 0x4E2C, {0x97, 0x07, 0x60, 0xB1, 0x1B, 0x64, 0x84, 0x1D}};
    using BaseInterface = IUnknown;

protected:
    ~ICredentials() = default;
};

using Credentials = Handle<ICredentials>;

// The kinds of Ko_CreateAuthCredentials.
enum AuthCredentialsKind : UINT {
    AuthNtlm = 0,
    AuthKerberos = 1,
    AuthNegotiate = 2,
    AuthOAuth = 3,
};

}  // namespace Ko

// A null user gives empty network credentials; null password or domain count as empty.
KO_API HRESULT Ko_CreateNetworkCredentials(KoString* user, KoString* password, KoString* domain, Ko::ICredentials** out);
// TLS credentials; the target is the server name certificates are checked
// against (none: only the chain is checked); the certificate (optional, with
// its private key) is presented when a server asks for one, and by a listener.
KO_API HRESULT Ko_CreateSslCredentials(KoString* target, Ko::ICertificate* certificate, Ko::ICredentials** out);
// Kinds 0 to 2: integrated credentials of that package, as the given network
// credentials (optional) or the signed-in user. Kind 3: OAuth/OpenID
// credentials configured by the properties "Wia" (sign in through the
// provider's page instead of the password grant), "ClientId", "Authority",
// "RedirectUri" and "Scope" (commas for blanks); the network credentials are
// the user's for the password grant and the page's challenges.
KO_API HRESULT Ko_CreateAuthCredentials(UINT kind, Ko::IPropertySet* properties, Ko::ICredentials* network,
                                        Ko::ICredentials** out);
