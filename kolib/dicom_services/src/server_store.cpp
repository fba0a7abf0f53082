#include "server_store.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "Ko/Certificate.h"
#include "Ko/Credentials.h"
#include "Ko/Dialogs.h"
#include "Ko/Net.h"
#include "Ko/Path.h"
#include "credentials.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "module.h"
#include "property_objects.h"
#include "uid.h"

namespace Vu::Dicom::Services {

namespace {

constexpr char kFileName[] = "Servers.config";
constexpr UINT kLibraryCertificateStore = 4;

void Check(HRESULT result)
{
    if (FAILED(result))
        ko::throw_system_error(result);
}

template <class I>
Ko::Handle<I> Adopted(I* pointer)
{
    Ko::Handle<I> held(pointer);
    if (pointer)
        pointer->Release();
    return held;
}

std::string TextOf(const Ko::PropertySet& set, const char* name, bool& present)
{
    Ko::Variant value;
    std::string text;
    present = set.Get() && set.TryGetValue(name, value) && value.GetType() != Ko::VariantTypeEmpty &&
              value.TryGetString(text);
    return text;
}

std::string TextOf(const Ko::PropertySet& set, const char* name)
{
    bool present = false;
    return TextOf(set, name, present);
}

// The nested set an item holds (Props, or an object answering IPropertySet).
Ko::PropertySet NestedSet(Ko::IProperty* item)
{
    if (!item)
        return Ko::PropertySet(nullptr);
    Ko::Variant value;
    if (FAILED(item->GetValue(&value)))
        return Ko::PropertySet(nullptr);
    Ko::PropertySet set(nullptr);
    value.TryGetPropertySet(set);
    return set;
}

std::string ItemName(Ko::IProperty* item)
{
    Vu::StringHolder name;
    if (!item || FAILED(item->GetName(name.ReleaseAndGetAddressOf())))
        return {};
    return std::string(name.View());
}

void NameNestedSets(Ko::PropertySet& root)
{
    for (UINT i = 0; i < root.GetCount(); ++i) {
        Ko::Property item = root.GetAt(i);
        Ko::PropertySet nested = NestedSet(item.Get());
        if (!nested.Get())
            continue;
        Vu::PropertySet* ours = nullptr;
        if (SUCCEEDED(nested->QueryInterface(Vu::PropertySet::ClassId, reinterpret_cast<void**>(&ours))) && ours) {
            ours->SetNameString(ItemName(item.Get()));
            ours->Release();
        }
    }
}

// An unreadable definitions file is kept beside the new one, so that the
// next Save does not silently lose every definition.
void SetAside(const std::string& file)
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &parts);
    std::string target = file + ".bad-" + stamp;
    std::error_code failed;
    for (int n = 1; std::filesystem::exists(target, failed) && n < 1000; ++n)
        target = file + ".bad-" + stamp + "-" + std::to_string(n);
    std::filesystem::rename(file, target, failed);
    std::fprintf(stderr, "warning: %s could not be read; it was kept as %s and the server list starts empty\n",
                 file.c_str(), failed ? "(not renamed)" : target.c_str());
}

std::string NativeText(Ko::IPath* path)
{
    Vu::StringHolder text;
    if (!path || FAILED(path->ToString(text.ReleaseAndGetAddressOf())))
        return {};
    return std::string(text.View());
}

}  // namespace

// ---- server ----

Ko::Handle<Server> Server::From(IUnknown* object) noexcept
{
    if (!object)
        return {};
    void* found = nullptr;
    if (FAILED(object->QueryInterface(ClassId, &found)) || !found)
        return {};
    return Adopted(static_cast<Server*>(static_cast<Ko::Dicom::Services::IServer*>(found)));
}

HRESULT Server::GetName(KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (!m_set.Get()) {
        *out = nullptr;
        return S_OK;
    }
    return m_set->GetName(out);
}

HRESULT Server::GetDescription(KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = Vu::NewString(TextOf(Ko::PropertySet(m_set.Get()), "Uri"));
    return S_OK;
}

HRESULT Server::GetFactory(Ko::IFactory** /*out*/)
{
    return Vu::SetError(E_NOTIMPL);
}

HRESULT Server::QueryInterface(const GUID& iid, void** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (Ko::SameId(iid, Ko::IObjectConfiguration::IID)) {
        AddRef();
        *out = static_cast<Ko::IObjectConfiguration*>(this);
        return S_OK;
    }
    if (Ko::SameId(iid, Ko::IPropertySet::IID)) {
        *out = m_set.Get();
        if (m_set.Get())
            m_set->AddRef();
        return S_OK;
    }
    if (Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = static_cast<Ko::Dicom::Services::IServer*>(this);
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

HRESULT Server::Configure(HWND owner)
{
    void* made = nullptr;
    if (FAILED(Ko_CreateDialog(&Ko::Dialogs::IEditDicomServerDialog::IID, &made)) || !made)
        return S_OK;
    Ko::Handle<Ko::Dialogs::IEditDicomServerDialog> editor(static_cast<Ko::Dialogs::IEditDicomServerDialog*>(made));
    static_cast<Ko::Dialogs::IEditDicomServerDialog*>(made)->Release();
    editor->SetServer(m_set.Get());
    if (editor->ShowModal(owner) != IDOK)
        return S_OK;
    Ko::IPropertySet* edited = nullptr;
    editor->GetServer(&edited);
    if (!edited)
        return S_OK;
    m_set = Ko::Handle<Ko::IPropertySet>(edited);
    edited->Release();
    const Ko::Handle<ServerStore> store = ServerStore::Open();
    if (!store.Get())
        return Vu::SetError(E_OUTOFMEMORY);
    const HRESULT added = store->Add(static_cast<Ko::Dicom::Services::IServer*>(this));
    return FAILED(added) ? added : store->Save();
}

int Server::GetEndpointKind() const
{
    const std::string uri = TextOf(Ko::PropertySet(m_set.Get()), "Uri");
    const std::size_t colon = uri.find("://");
    if (colon == std::string::npos || colon == 0)
        return kEndpointNone;
    std::string scheme = uri.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Vu::StringHolder text(Vu::NewString(uri));
    Ko::Handle<Ko::Net::IUri> parsed;
    if (FAILED(Ko_CreateUri(text.Get(), parsed.ReleaseAndGetAddressOf())))
        return kEndpointNone;
    if (scheme == "dicom")
        return kEndpointDicom;
    if (scheme == "dicoms")
        return kEndpointDicomTls;
    if (scheme == "http")
        return kEndpointHttp;
    if (scheme == "https")
        return kEndpointHttps;
    return kEndpointNone;
}

Ko::Handle<Ko::ICertificate> FindPresentedCertificate(Ko::ICertificateStore* store, std::string_view wanted)
{
    Ko::Handle<Ko::ICertificate> containing;
    if (!store || wanted.empty())
        return containing;
    // A containing match alone would let "Lab" present "Lab2" when that one
    // comes first: an exact subject anywhere in the store wins.
    Ko::Handle<Ko::ICertificate> candidate;
    for (HRESULT step = store->First(candidate.ReleaseAndGetAddressOf()); step == S_OK && candidate.Get();) {
        Vu::StringHolder subject;
        if (SUCCEEDED(candidate->GetSubject(subject.ReleaseAndGetAddressOf()))) {
            if (subject.View() == wanted)
                return candidate;
            if (!containing.Get() && subject.View().find(wanted) != std::string_view::npos)
                containing = candidate;
        }
        Ko::Handle<Ko::ICertificate> next;
        step = store->Next(candidate.Get(), next.ReleaseAndGetAddressOf());
        candidate = next;
    }
    return containing;
}

Ko::Handle<Ko::Dicom::IAssociation> Server::CreateAssociation() const
{
    const int kind = GetEndpointKind();
    if (kind != kEndpointDicom && kind != kEndpointDicomTls)
        return {};
    const Ko::PropertySet set(m_set.Get());
    Vu::StringHolder uriText(Vu::NewString(TextOf(set, "Uri")));
    Ko::Handle<Ko::Net::IUri> uri;
    Check(Ko_CreateUri(uriText.Get(), uri.ReleaseAndGetAddressOf()));
    Vu::StringHolder host;
    Check(uri->GetHost(host.ReleaseAndGetAddressOf()));
    INT port = 0;
    if (FAILED(uri->GetPort(&port)) || port <= 0)
        port = kind == kEndpointDicom ? 104 : 2762;
    Ko::Handle<Ko::Net::IEndpoint> endpoint;
    Check(Ko_ResolveAddress(host.Get(), port, endpoint.ReleaseAndGetAddressOf()));

    Ko::Handle<Ko::ICredentials> credentials;
    if (kind == kEndpointDicomTls) {
        // None found still connects, without a certificate.
        Ko::Handle<Ko::ICertificate> certificate;
        const std::string wanted = TextOf(set, "Cert");
        Ko::Handle<Ko::ICertificateStore> store;
        if (!wanted.empty() && SUCCEEDED(Ko_OpenCertStore(nullptr, kLibraryCertificateStore, store.ReleaseAndGetAddressOf())))
            certificate = FindPresentedCertificate(store.Get(), wanted);
        // The server is checked against the URI's host, as every TLS client
        // of the library checks it.
        Check(Ko_CreateSslCredentials(host.Get(), certificate.Get(), credentials.ReleaseAndGetAddressOf()));
        Ko::Variant untrusted;
        bool acceptUntrusted = false;
        if (set.TryGetValue("AcceptUntrusted", untrusted))
            untrusted.TryGetBool(acceptUntrusted);
        if (acceptUntrusted) {
            HRESULT result = S_OK;
            Ko::Handle<Vu::Credentials> ours = Vu::Credentials::From(credentials.Get(), result);
            if (ours.Get() && ours->Kind() == Vu::CredentialsKind::Ssl) {
                static_cast<Vu::SslCredentials*>(ours.Get())->Handle()->accept_untrusted = true;
                std::fprintf(stderr, "warning: server definition \"%s\" accepts a peer whose certificate fails its checks\n",
                             TextOf(set, "Uri").c_str());
            }
        }
    }
    Ko::Handle<Ko::Dicom::IAssociation> association;
    Check(Ko_CreateDicomAssociation(endpoint.Get(), credentials.Get(), association.ReleaseAndGetAddressOf()));
    Ko::Handle<Ko::Dicom::IAssociationData> request;
    Check(association->GetRequest(request.ReleaseAndGetAddressOf()));
    auto setText = [&](HRESULT (Ko::Dicom::IAssociationData::*setter)(KoString*), const std::string& text) {
        Vu::StringHolder value(Vu::NewString(text));
        Check((request.Get()->*setter)(value.Get()));
    };
    bool present = false;
    std::string text = TextOf(set, "Called", present);
    if (present)
        setText(&Ko::Dicom::IAssociationData::SetCalledAeTitle, text);
    text = TextOf(set, "Calling", present);
    if (present)
        setText(&Ko::Dicom::IAssociationData::SetCallingAeTitle, text);
    text = TextOf(set, "ImplementationUID", present);
    setText(&Ko::Dicom::IAssociationData::SetImplementationClassUid, present ? text : LibraryImplementationUid());
    text = TextOf(set, "ImplementationVersion", present);
    setText(&Ko::Dicom::IAssociationData::SetImplementationVersionName,
            present ? text : LibraryImplementationVersion());
    Ko::Variant maximum;
    uint32_t length = 0;
    if (set.TryGetValue("MaxPduLength", maximum) && maximum.TryGetUInt32(length))
        Check(request->SetMaximumLength(length));
    return association;
}

void Server::ApplyProfile(Ko::Dicom::IAssociationData& request, std::string_view profile) const
{
    const Ko::PropertySet set(m_set.Get());
    Ko::Variant value;
    if (!set.Get() || !set.TryGetValue("Profile", value))
        return;
    Ko::PropertySet profiles(nullptr);
    if (!value.TryGetPropertySet(profiles) || !profiles.Get())
        return;
    Ko::Variant chosen;
    if (!profiles.TryGetValue(std::string(profile).c_str(), chosen))
        return;
    Ko::PropertySet syntaxes(nullptr);
    if (!chosen.TryGetPropertySet(syntaxes) || !syntaxes.Get())
        return;
    for (UINT i = 0; i < syntaxes.GetCount(); ++i) {
        Ko::Property item = syntaxes.GetAt(i);
        Vu::StringHolder abstract(Vu::NewString(ItemName(item.Get())));
        Ko::Handle<Ko::Dicom::IPresentationContext> context;
        if (FAILED(request.AddPresentationContext(abstract.Get(), context.ReleaseAndGetAddressOf())) || !context.Get())
            continue;
        Ko::PropertySet entry = NestedSet(item.Get());
        Ko::Variant transfer;
        if (!entry.Get() || !entry.TryGetValue("Transfer", transfer) || transfer.GetType() != Ko::VariantTypeVector)
            continue;
        for (UINT t = 0; t < transfer.count; ++t) {
            std::string uid;
            if (!transfer.value.elements[t].TryGetString(uid))
                continue;
            Vu::StringHolder text(Vu::NewString(uid));
            context->AddTransferSyntax(text.Get());
        }
    }
}

// ---- store ----

Ko::Handle<ServerStore> ServerStore::Open()
{
    Ko::Path folder = Ko::Path::Known(Ko::KnownPathProgramDataVendor);
    if (!folder.Get())
        ko::throw_system_error(E_FAIL);
    Ko::Path name(kFileName);
    Ko::Handle<Ko::IPath> file;
    Check(folder->Combine(name.Get(), file.ReleaseAndGetAddressOf()));
    return OpenFile(file.Get());
}

Ko::Handle<ServerStore> ServerStore::OpenFile(Ko::IPath* file)
{
    Ko::Handle<ServerStore> store = Adopted(new ServerStore());
    if (!store.Get())
        throw std::bad_alloc();
    store->m_root = Ko::PropertySet();
    if (!store->m_root.Get())
        throw std::bad_alloc();
    Check(Ko_CreatePropertyStoreFromFile(file, store->m_store.ReleaseAndGetAddressOf()));
    const bool existed = file->Exists();
    if (FAILED(store->m_store->Load(store->m_root.Get(), Ko::PropertyLoadExact))) {
        store->m_root = Ko::PropertySet();
        if (!store->m_root.Get())
            throw std::bad_alloc();
        if (existed)
            SetAside(NativeText(file));
        // A new empty file, so that the next opening finds one.
        store->m_store->Save(store->m_root.Get(), 0);
    }
    NameNestedSets(store->m_root);
    return store;
}

HRESULT ServerStore::Find(KoString* name, Ko::Dicom::Services::IServer** out)
{
    if (!name || !out)
        return Vu::SetError(E_INVALIDARG);
    const std::string_view wanted = Vu::StringView(name);
    for (UINT i = 0; i < m_root.GetCount(); ++i) {
        Ko::Property item = m_root.GetAt(i);
        if (ItemName(item.Get()) != wanted)
            continue;
        Ko::PropertySet nested = NestedSet(item.Get());
        *out = new Server(nested.Get());
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    return 1;
}

UINT ServerStore::GetCount()
{
    return m_root.GetCount();
}

HRESULT ServerStore::GetAt(UINT index, Ko::Dicom::Services::IServer** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (index >= m_root.GetCount())
        return Vu::SetError(E_BOUNDS);
    Ko::Property item = m_root.GetAt(index);
    Ko::PropertySet nested = NestedSet(item.Get());
    *out = new Server(nested.Get());
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ServerStore::CreateServer(KoString* name, Ko::Dicom::Services::IServer** out)
{
    if (!name || !out)
        return Vu::SetError(E_INVALIDARG);
    Ko::Handle<Ko::IPropertySet> set;
    // The name is copied: a borrowed reference must not be kept.
    Vu::StringHolder copy(Vu::NewString(Vu::StringView(name)));
    const HRESULT made = Ko_CreatePropertySet(copy.Get(), set.ReleaseAndGetAddressOf());
    if (FAILED(made))
        return made;
    *out = new Server(set.Get());
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ServerStore::Add(Ko::Dicom::Services::IServer* server)
{
    if (!server)
        return Vu::SetError(E_INVALIDARG);
    void* found = nullptr;
    const HRESULT asked = server->QueryInterface(Server::ClassId, &found);
    if (FAILED(asked))
        return asked;
    Ko::Handle<Server> ours = Adopted(static_cast<Server*>(static_cast<Ko::Dicom::Services::IServer*>(found)));
    Ko::IPropertySet* set = ours->Properties();
    if (!set)
        return Vu::SetError(E_INVALIDARG);
    Vu::StringHolder name;
    const HRESULT named = set->GetName(name.ReleaseAndGetAddressOf());
    if (FAILED(named))
        return named;
    Ko::Variant value;
    const HRESULT made = Ko_InitVariantFromProps(&value, set);
    if (FAILED(made))
        return made;
    const std::string key(name.View());
    for (UINT i = 0; i < m_root.GetCount(); ++i) {
        Ko::Property item = m_root.GetAt(i);
        if (ItemName(item.Get()) == key)
            return item->SetValue(&value) == S_OK ? S_OK : E_FAIL;
    }
    Ko::Property item = m_root.AddProperty(key.c_str(), Ko::VariantTypeProps);
    if (!item.Get())
        return E_OUTOFMEMORY;
    return item->SetValue(&value) == S_OK ? S_OK : E_FAIL;
}

HRESULT ServerStore::Remove(KoString* name)
{
    if (!name)
        return Vu::SetError(E_INVALIDARG);
    const std::string_view wanted = Vu::StringView(name);
    for (UINT i = 0; i < m_root.GetCount(); ++i) {
        Ko::Property item = m_root.GetAt(i);
        if (ItemName(item.Get()) == wanted) {
            m_root->Remove(name);
            break;
        }
    }
    return S_OK;
}

HRESULT ServerStore::Save()
{
    return m_store->Save(m_root.Get(), 0);
}

}  // namespace Vu::Dicom::Services

KO_API HRESULT Ko_OpenDicomServerStore(Ko::Dicom::Services::IServerStore** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        Ko::Handle<Vu::Dicom::Services::ServerStore> store = Vu::Dicom::Services::ServerStore::Open();
        store->AddRef();
        *out = store.Get();
        return S_OK;
    });
}

KO_API HRESULT Ko_CreateDicomServer(Ko::IPropertySet* properties, Ko::Dicom::Services::IServer** out)
{
    if (!properties || !out)
        return Vu::SetError(E_INVALIDARG);
    *out = new Vu::Dicom::Services::Server(properties);
    return *out ? S_OK : E_OUTOFMEMORY;
}
