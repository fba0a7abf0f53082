// Vu::CertificateStore and Ko_OpenCertStore.
#include "certificate_store.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>

#include "Ko/Certificate.h"
#include "Ko/Path.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "platform/known_folders.h"
#include "platform/replace_file.h"
#include "platform/win_error.h"
#include "security_status.h"
#include "serialized_store.h"

namespace {

constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80092004);         // CRYPT_E_NOT_FOUND
constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002);
constexpr HRESULT kInvalidPassword = static_cast<HRESULT>(0x80070056);  // ERROR_INVALID_PASSWORD
constexpr HRESULT kBadFile = static_cast<HRESULT>(0x80092003);          // CRYPT_E_FILE_ERROR

// Whatever keeps the file from opening is reported as file not found; an empty file gives an empty
// vector.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        ko::net::throw_status(kFileNotFound);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Wraps the system error code as an HRESULT, keeping its low 16 bits so the facility part
    // stays intact: error 5 becomes 0x80070005.
    if (!qm::platform::ReplaceFileContents(path, bytes.data(), bytes.size()))
        ko::net::throw_status(static_cast<HRESULT>(0x80070000u | (GetLastError() & 0xFFFF)));
}

std::vector<ko::certificate_ptr> ReadStoreFile(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    // The content decides the format, not the file name. Only when the bytes are not a serialized
    // store are they read as a certificate file.
    if (ko::is_serialized_store(bytes.data(), bytes.size()))
        return ko::read_serialized_store(bytes.data(), bytes.size());
    std::vector<ko::certificate_ptr> certificates = ko::read_certificate_file(bytes.data(), bytes.size());
    // An empty file counts as an empty store, but bytes that yield no certificate are a bad file.
    if (certificates.empty() && !bytes.empty())
        ko::net::throw_status(kBadFile);
    return certificates;
}

// A PKCS #12 file without a password: its certificate with the private key,
// then the other certificates it carries.
std::vector<ko::certificate_ptr> ReadPkcs12(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    const unsigned char* cursor = bytes.data();
    PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes.size()));
    if (!p12) {
        // Clears OpenSSL's per-thread error queue, so a failure handled here does not show up in a
        // later, unrelated call.
        ERR_clear_error();
        ko::net::throw_status(kBadFile);
    }
    const char* password = nullptr;
    // PKCS #12 derives different keys from an empty password and from no password, and files
    // without one exist in both forms. The MAC shows which form this is. Without a MAC the
    // password stays null and the parse below decides.
    if (PKCS12_mac_present(p12)) {
        if (PKCS12_verify_mac(p12, "", 0))
            password = "";
        else if (!PKCS12_verify_mac(p12, nullptr, 0)) {
            PKCS12_free(p12);
            ERR_clear_error();
            ko::net::throw_status(kInvalidPassword);
        }
    }
    EVP_PKEY* key = nullptr;
    X509* leaf = nullptr;
    STACK_OF(X509)* others = nullptr;
    const int parsed = PKCS12_parse(p12, password, &key, &leaf, &others);
    PKCS12_free(p12);
    ERR_clear_error();
    if (!parsed)
        ko::net::throw_status(kInvalidPassword);
    std::vector<ko::certificate_ptr> certificates;
    // The entry takes over both references. Without a certificate no entry would own the key, so
    // it is freed here.
    if (leaf)
        certificates.push_back(std::make_shared<ko::certificate_entry>(leaf, key));
    else
        EVP_PKEY_free(key);
    // Each shift removes the first certificate and passes its reference to the new entry, so
    // afterwards only the empty stack itself is left to free.
    while (others && sk_X509_num(others) > 0)
        certificates.push_back(std::make_shared<ko::certificate_entry>(sk_X509_shift(others), nullptr));
    sk_X509_free(others);
    return certificates;
}

// A system store of the user: "ROOT" is the system's authorities (read
// only); any other name is a store file of the user's own.
std::string UserStorePath(const std::string& name)
{
    // Without slashes or dots the name cannot lead out of the store folder: my-store becomes
    // MY-STORE.sst, while a/b and an empty name are refused. Upper-casing makes names that differ
    // only in case share one file.
    const bool plain = !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
                           return std::isalnum(c) || c == '_' || c == '-';
                       });
    if (!plain)
        throw std::invalid_argument("invalid argument");
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return qm::platform::XdgDataHome() + "/Orvane/QM/SystemCertificates/" + upper + ".sst";
}

bool IsRootStore(const std::string& name)
{
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper == "ROOT";
}

std::string Lower(std::string text)
{
    // Works byte by byte, so letters that take several bytes in UTF-8 are not folded as
    // characters. The unsigned parameter matters because tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

namespace ko {

std::string library_store_path()
{
    Ko::Path folder = Ko::Path::Known(Ko::KnownPathProgramDataVendor);
    const std::string text = folder.ToString();
    if (text.empty())
        net::throw_status(Vu::RecordedCode());
    return text + "/Ko.sst";
}

std::vector<certificate_ptr> library_store_certificates()
{
    std::string path;
    try {
        path = library_store_path();
    } catch (const std::system_error&) {
        return {};  // no common data folder: nothing of the library's to trust
    }
    // Unlike Open, this does not create a missing file but returns an empty list. A file that
    // exists but cannot be parsed still fails in ReadStoreFile.
    std::ifstream probe(path, std::ios::binary);
    if (!probe)
        return {};
    return ReadStoreFile(path);
}

}  // namespace ko

namespace Vu {

// A list of certificates in memory, loaded once by Open. The kind, m_file and m_persist settle
// where changes go: to disk at once, on Save, or nowhere unless SaveAs is called. Entries are
// shared with the certificate objects handed out, so Add swaps in a new entry instead of altering
// an existing one.
class CertificateStore final : public Ko::Object<CertificateStore, Ko::ICertificateStore> {
public:
    // Chooses the source by kind and throws on failure, so it has to run inside guarded. The
    // library kind is tested first because it ignores the name; for the other kinds a null name
    // gives an empty store.
    static CertificateStore* Open(KoString* name, UINT kind)
    {
        const std::string text(Vu::StringView(name));
        std::vector<ko::certificate_ptr> certificates;
        std::string file;
        bool persist = false;
        UINT opened = kind;
        if (kind == Ko::CertificateStoreLibrary) {
            file = ko::library_store_path();
            std::ifstream probe(file, std::ios::binary);
            // The first use creates an empty store file, so the read that follows finds one.
            if (!probe)
                WriteWholeFile(file, ko::write_serialized_store({}));
            certificates = ReadStoreFile(file);
        } else if (!name || (kind != Ko::CertificateStoreFile && kind != Ko::CertificateStoreSystem &&
                             kind != Ko::CertificateStorePkcs12)) {
            opened = kind;  // an empty store in memory
        } else if (kind == Ko::CertificateStoreFile) {
            file = text;
            certificates = ReadStoreFile(file);
        } else if (kind == Ko::CertificateStorePkcs12) {
            certificates = ReadPkcs12(text);
        } else if (IsRootStore(text)) {
            // Neither file nor persist is set here, so additions and removals on this store stay
            // in memory.
            certificates = ReadStoreFile(ko::system_ca_bundle);
        } else {
            file = UserStorePath(text);
            std::ifstream probe(file, std::ios::binary);
            // A named store without a file starts out empty; PersistLocked creates the file, and
            // its folder if needed, on the first change.
            if (probe)
                certificates = ReadStoreFile(file);
            persist = true;
        }
        CertificateStore* store = new CertificateStore(opened, name, std::move(file), persist);
        if (store)
            store->m_certificates = std::move(certificates);
        return store;
    }

    HRESULT Find(INT kind, KoString* text, Ko::ICertificate** out) override
    {
        if (!out)
            return Vu::SetError(E_INVALIDARG);
        // Thrown inside guarded so it is reported the same way as the invalid_argument that
        // UserStorePath throws.
        if (text && !text->data && (kind == Ko::CertificateFindSubject || kind == Ko::CertificateFindIssuer))
            return ko::net::guarded([]() -> HRESULT { throw std::invalid_argument("invalid argument"); });
        return ko::net::guarded([&]() -> HRESULT {
            const std::string wanted = Lower(std::string(Vu::StringView(text)));
            std::lock_guard<std::mutex> guard(m_lock);
            // Returns the first entry whose rendered text contains the wanted text, ignoring case:
            // "lab" finds "DE, Test Lab". The match runs against the quoted form, so a value a"b
            // has to be searched as a""b. An empty text matches the first entry, and a kind other
            // than subject or issuer applies no filter and also returns the first.
            for (const ko::certificate_ptr& entry : m_certificates) {
                if (kind == Ko::CertificateFindSubject && Lower(ko::subject_text(*entry)).find(wanted) == std::string::npos)
                    continue;
                if (kind == Ko::CertificateFindIssuer && Lower(ko::issuer_text(*entry)).find(wanted) == std::string::npos)
                    continue;
                return HandOut(entry, out);
            }
            // Only a subject search treats no match as an error; other kinds return 1 and leave
            // the output untouched.
            if (kind == Ko::CertificateFindSubject)
                return Vu::SetError(kNotFound);
            return 1;
        });
    }

    HRESULT First(Ko::ICertificate** out) override { return Next(nullptr, out); }

    HRESULT Next(Ko::ICertificate* previous, Ko::ICertificate** out) override
    {
        if (!out)
            return Vu::SetError(E_INVALIDARG);
        return ko::net::guarded([&]() -> HRESULT {
            std::size_t index = 0;
            ko::certificate_ptr after;
            if (previous) {
                Ko::Handle<Certificate> ours = Certificate::From(previous);
                // From has already recorded the error, so only the code is passed on.
                if (!ours)
                    return E_INVALIDARG;
                after = ours->Entry();
            }
            std::lock_guard<std::mutex> guard(m_lock);
            if (after) {
                // The position is found by content, so the previous certificate may come from
                // another store or have been replaced since. If it is no longer in the list, the
                // walk ends with an error instead of starting over.
                const auto at = std::find_if(m_certificates.begin(), m_certificates.end(),
                                             [&](const ko::certificate_ptr& e) { return ko::same_certificate(*e, *after); });
                if (at == m_certificates.end())
                    return Vu::SetError(kNotFound);
                index = static_cast<std::size_t>(at - m_certificates.begin()) + 1;
            }
            // With three entries, passing the third gives index 3, which is past the end: the
            // result is 1 and the output stays untouched.
            if (index >= m_certificates.size())
                return 1;
            return HandOut(m_certificates[index], out);
        });
    }

    HRESULT Add(Ko::ICertificate* certificate, Ko::ICertificate** out) override
    {
        if (!certificate)
            return Vu::SetError(E_INVALIDARG);
        return ko::net::guarded([&]() -> HRESULT {
            Ko::Handle<Certificate> ours = Certificate::From(certificate);
            if (!ours)
                return E_INVALIDARG;
            const ko::certificate_ptr& added = ours->Entry();
            // The store's copy: a fresh entry sharing the certificate and key.
            X509_up_ref(added->x509);
            if (added->key)
                EVP_PKEY_up_ref(added->key);
            // The new entry's destructor will free both references, so the counts had to be raised
            // first; otherwise two entries would release the same reference.
            auto copy = std::make_shared<ko::certificate_entry>(added->x509, added->key);
            copy->properties = added->properties;
            std::lock_guard<std::mutex> guard(m_lock);
            const auto at = std::find_if(m_certificates.begin(), m_certificates.end(),
                                         [&](const ko::certificate_ptr& e) { return ko::same_certificate(*e, *copy); });
            // An equal certificate is replaced in place, keeping its position and taking the new
            // key and properties. Certificate objects handed out earlier keep the old entry alive.
            if (at != m_certificates.end())
                *at = copy;
            else
                m_certificates.push_back(copy);
            PersistLocked();
            if (out)
                return HandOut(copy, out);
            return S_OK;
        });
    }

    HRESULT Remove(Ko::ICertificate* certificate) override
    {
        if (!certificate)
            return Vu::SetError(E_INVALIDARG);
        return ko::net::guarded([&]() -> HRESULT {
            Ko::Handle<Certificate> ours = Certificate::From(certificate);
            if (!ours)
                return E_INVALIDARG;
            std::lock_guard<std::mutex> guard(m_lock);
            const auto at = std::find_if(m_certificates.begin(), m_certificates.end(),
                                         [&](const ko::certificate_ptr& e) { return ko::same_certificate(*e, *ours->Entry()); });
            if (at == m_certificates.end())
                return Vu::SetError(kNotFound);
            // Certificate objects already handed out share the entry and stay usable.
            m_certificates.erase(at);
            PersistLocked();
            return S_OK;
        });
    }

    HRESULT Save() override
    {
        // Named user stores are refused because PersistLocked has already written their changes;
        // the remaining kinds have no file to save to.
        if (m_kind != Ko::CertificateStoreFile && m_kind != Ko::CertificateStoreLibrary)
            return Vu::SetError(E_NOTIMPL);
        // Reached with no path when a file store was opened with a null name.
        if (m_file.empty())
            return Vu::SetError(E_NOTIMPL);
        return ko::net::guarded([&] {
            std::lock_guard<std::mutex> guard(m_lock);
            // Writes the serialized format even if the file was read as a plain certificate file.
            WriteWholeFile(m_file, ko::write_serialized_store(m_certificates));
            return S_OK;
        });
    }

    HRESULT SaveAs(Ko::IPath* path) override
    {
        // A null path succeeds without writing anything.
        if (!path)
            return S_OK;
        return ko::net::guarded([&] {
            KoString* text = nullptr;
            const HRESULT converted = path->ToString(&text);
            if (FAILED(converted))
                return converted;
            // Copied and freed before the write, which can throw and would otherwise leak the
            // string. The store's own m_file does not change, so a later Save still goes to the
            // original file.
            const std::string target(Vu::StringView(text));
            Ko_FreeString(text);
            std::lock_guard<std::mutex> guard(m_lock);
            WriteWholeFile(target, ko::write_serialized_store(m_certificates));
            return S_OK;
        });
    }

    ~CertificateStore() override { Ko_FreeString(m_name); }

private:
    CertificateStore(UINT kind, KoString* name, std::string file, bool persist) noexcept
        : m_kind(kind), m_file(std::move(file)), m_persist(persist)
    {
        if (name)
            Ko_DuplicateString(name, &m_name);
    }

    // Makes a new object on each call, so asking twice for one certificate gives two objects over
    // the same shared entry.
    static HRESULT HandOut(const ko::certificate_ptr& entry, Ko::ICertificate** out)
    {
        Certificate* made = Certificate::Create(entry);
        if (!made) {
            *out = nullptr;
            return S_OK;  // E_OUTOFMEMORY recorded by the allocation
        }
        *out = made;
        return S_OK;
    }

    // The user's named stores keep every change at once, as the system's do.
    void PersistLocked()
    {
        // The caller must already hold m_lock; locking it again here would be undefined, since
        // std::mutex is not recursive.
        if (m_persist && !m_file.empty()) {
            // Everything before the last slash: /a/b/MY.sst gives /a/b. The folder has to exist
            // before the file can be written.
            const std::string folder = m_file.substr(0, m_file.find_last_of('/'));
            qm::platform::CreateFolderPath(folder);
            WriteWholeFile(m_file, ko::write_serialized_store(m_certificates));
        }
    }

    // Guards m_certificates. The kind, file and persist flag do not change after construction, so
    // Save tests them without the lock.
    std::mutex m_lock;
    std::vector<ko::certificate_ptr> m_certificates;
    UINT m_kind;
    KoString* m_name = nullptr;
    // Empty for in-memory, PKCS #12 and ROOT stores.
    std::string m_file;
    // True only for system stores other than ROOT that were opened with a name.
    bool m_persist;
};

}  // namespace Vu

KO_API HRESULT Ko_OpenCertStore(KoString* name, UINT kind, Ko::ICertificateStore** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // Open reports failure by throwing, so the output is assigned only when it returns.
    return ko::net::guarded([&] {
        *out = Vu::CertificateStore::Open(name, kind);
        return S_OK;
    });
}
