// X.509 certificates and the stores that hold them: files, the system's and
// the user's stores, PKCS #12 files and the library's own store.
#pragma once

#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/Path.h"
#include "Ko/String.h"

namespace Ko {

// The kinds of Ko_OpenCertStore: the name is a file path (1, 3), a store name
// such as "MY" or "ROOT" (2), or ignored (4 and any other kind, which gives a
// new empty store in memory).
enum CertificateStoreKind : UINT {
    CertificateStoreMemory = 0,
    CertificateStoreFile = 1,
    CertificateStoreSystem = 2,
    CertificateStorePkcs12 = 3,
    CertificateStoreLibrary = 4,
};

// How ICertificateStore::Find searches: 1 subject text, 2 issuer text,
// anything else the first certificate.
enum CertificateFindKind : INT {
    CertificateFindFirst = 0,
    CertificateFindSubject = 1,
    CertificateFindIssuer = 2,
};

struct ICertificate : IUnknown {
    static constexpr GUID IID = {0x32396AA0, 0xBA21, 0x47A0, {0xB6, 0xB3, 0x38, 0x96, 0x8C, 0xD1, 0xDF, 0x8A}};
    using BaseInterface = IUnknown;

    // The names' attribute values joined by ", " (in the certificate's order).
    virtual HRESULT GetSubject(KoString** out) = 0;
    virtual HRESULT GetIssuer(KoString** out) = 0;
    // Upper-case hexadecimal, most significant byte first.
    virtual HRESULT GetSerialNumber(KoString** out) = 0;

protected:
    ~ICertificate() = default;
};

// Results: 0 with a certificate; 1 with none where a search or an enumeration
// ends; a failure code otherwise (a subject search that matches nothing is
// CRYPT_E_NOT_FOUND).
struct ICertificateStore : IUnknown {
    static constexpr GUID IID = {0xAA332828, 0x6865, 0x4A6A, {0xA9, 0x0F, 0xB4, 0x2C, 0x85, 0xAD, 0xF3, 0x7B}};
    using BaseInterface = IUnknown;

    virtual HRESULT Find(INT kind, KoString* text, ICertificate** out) = 0;
    virtual HRESULT First(ICertificate** out) = 0;
    // The one after previous (null: the first).
    virtual HRESULT Next(ICertificate* previous, ICertificate** out) = 0;
    // Adds or replaces; out (optional) receives the store's copy.
    virtual HRESULT Add(ICertificate* certificate, ICertificate** out) = 0;
    // CRYPT_E_NOT_FOUND when the store does not hold it.
    virtual HRESULT Remove(ICertificate* certificate) = 0;
    // Writes a file store or the library's store back; E_NOTIMPL for others.
    virtual HRESULT Save() = 0;
    // Writes the store as a serialized store file; a null path does nothing.
    virtual HRESULT SaveAs(IPath* path) = 0;

protected:
    ~ICertificateStore() = default;
};

using Certificate = Handle<ICertificate>;
using CertificateStore = Handle<ICertificateStore>;

inline constexpr HRESULT CRYPT_E_NOT_FOUND_RESULT = static_cast<HRESULT>(0x80092004);

}  // namespace Ko

KO_API HRESULT Ko_OpenCertStore(KoString* name, UINT kind, Ko::ICertificateStore** out);
