// Ko_PromptForCredentials: the UI layer's credential prompt through the
// window-system record, the typed name split into user and domain by the
// platform's parser, answered as network credentials. The typed texts live
// only in buffers wiped here and in the credentials object.
#include <openssl/crypto.h>

#include <string>

#include "Ko/Credentials.h"
#include "Ko/Shell.h"
#include "Ko/Window.h"
#include "kocore/error.h"
#include "platform/credential_user_name.h"
#include "platform/user_names.h"
#include "platform/win_error.h"
#include "shell_support.h"

namespace {

using qm::platform::WindowResolver;

constexpr uint32_t kListCurrentUser = 1;
constexpr uint32_t kSaveCheckBox = 2;
constexpr uint32_t kGeneric = 4;
constexpr uint32_t kCreduiShowSaveCheckBox = 0x00040;
constexpr uint32_t kCreduiGenericCredentials = 0x40000;
constexpr uint32_t kCreduiDoNotPersist = 0x00002;
constexpr const char kDefaultText[] = "Enter Credentials";

template <class Text>
void Wipe(Text& text) noexcept
{
    text.resize(text.capacity());
    if (!text.empty())
        OPENSSL_cleanse(text.data(), text.size() * sizeof(typename Text::value_type));
    text.clear();
}

// The typed texts, wiped whatever way the call ends.
struct Typed {
    std::string userName;
    std::string password;
    bool received = false;
    ~Typed()
    {
        Wipe(userName);
        Wipe(password);
    }
};

void Receive(void* context, const char* userName, size_t userNameLength, const char* password,
             size_t passwordLength)
{
    auto& typed = *static_cast<Typed*>(context);
    typed.userName.assign(userName ? userName : "", userName ? userNameLength : 0);
    typed.password.assign(password ? password : "", password ? passwordLength : 0);
    typed.received = true;
}

std::string TextOr(const KoString* text)
{
    const QByteArray bytes = Vu::Shell::Text(text).toUtf8();
    return bytes.isEmpty() ? std::string(kDefaultText) : bytes.toStdString();
}

// Library strings of the parts (their last release wipes them).
struct Parts {
    KoString* user = nullptr;
    KoString* domain = nullptr;
    KoString* password = nullptr;
    ~Parts()
    {
        Ko_FreeString(user);
        Ko_FreeString(domain);
        Ko_FreeString(password);
    }
};

}  // namespace

KO_API HRESULT Ko_PromptForCredentials(HWND owner, const Ko::CredentialPromptOptions* options,
                                       Ko::ICredentials** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    const auto prompt = Ko::WindowSystemField(&WindowResolver::promptForCredentials);
    if (!prompt)
        return Vu::SetError(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
    const uint32_t flags = options ? options->flags : 0;
    const std::string caption = TextOr(options ? options->caption : nullptr);
    const std::string message = TextOr(options ? options->message : nullptr);
    // Listing the current user's credentials: the login name is offered.
    const std::string login = (flags & kListCurrentUser) ? qm::platform::UserName() : std::string();
    uint32_t promptFlags = kCreduiDoNotPersist;
    if (flags & kSaveCheckBox)
        promptFlags |= kCreduiShowSaveCheckBox;
    if ((flags & kGeneric) && !(flags & kListCurrentUser))
        promptFlags |= kCreduiGenericCredentials;
    const qm::platform::WindowSystemCredentialRequest request{caption.c_str(), message.c_str(), login.c_str(),
                                                              promptFlags};
    Typed typed;
    const uint32_t status = prompt(owner, &request, Receive, &typed);
    if (status == ERROR_CANCELLED)
        return S_FALSE;  // 1: cancelled, the output untouched
    if (status != 0)
        return Vu::SetError(HRESULT_FROM_WIN32(status));
    if (!typed.received)
        return Vu::SetError(E_UNEXPECTED);

    // "DOMAIN\user" and "user@domain" split; a bare name is the user with
    // an empty domain, and a name the parser refuses is kept whole as the
    // user rather than lost.
    std::string user;
    std::string domain;
    if (!qm::platform::ParseCredentialUserName(typed.userName, user, domain) || user.empty()) {
        Wipe(user);
        Wipe(domain);
        user = typed.userName;
    }
    Parts parts;
    HRESULT result = Ko_CreateString(user.data(), static_cast<UINT>(user.size()), &parts.user);
    if (SUCCEEDED(result))
        result = Ko_CreateString(domain.data(), static_cast<UINT>(domain.size()), &parts.domain);
    if (SUCCEEDED(result))
        result = Ko_CreateString(typed.password.data(), static_cast<UINT>(typed.password.size()), &parts.password);
    Wipe(user);
    Wipe(domain);
    if (FAILED(result))
        return Vu::SetError(E_OUTOFMEMORY);
    Ko::ICredentials* made = nullptr;
    result = Ko_CreateNetworkCredentials(parts.user, parts.password, parts.domain, &made);
    if (FAILED(result) || !made)
        return Vu::SetError(FAILED(result) ? result : E_OUTOFMEMORY);
    *out = made;
    return S_OK;
}
