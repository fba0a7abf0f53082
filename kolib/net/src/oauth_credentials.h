// Vu::OAuthCredentials: credentials (kind 3) that obtain a bearer token from
// an OpenID provider themselves, by the password grant or by driving the
// provider's sign-in page, and give the HTTP client its "Authorization"
// value. The discovery document is kept in a file per provider host; tokens
// live in memory only.
#pragma once

#include <mutex>
#include <string>

#include "Ko/DateTime.h"
#include "Ko/PropertySet.h"
#include "credentials.h"
#include "http_request.h"
#include "net_objects.h"
#include "oauth_answers.h"

namespace Vu {

class OAuthCredentials final : public CredentialsObject<OAuthCredentials> {
public:
    // Reads the configuration once; missing values are empty.
    static OAuthCredentials* Create(Ko::IPropertySet* properties, Ko::Handle<Credentials> network);
    ~OAuthCredentials() override;

    // The token type, a blank and the access token, signing in first when no
    // token is held or it has expired. Requests sharing these credentials
    // wait for each other's sign-in.
    HRESULT GetAuthorization(std::string& out);
    // The same, raising the failure.
    void Authorize(std::string& out);
    // The provider refused the token: the next request signs in again.
    void DropToken() noexcept;
    // When the held token expires (invalid: never).
    Ko::DateTime Expiry();

    // The discovery cache of a provider host below the product data folder.
    static std::string CacheFolder();
    static std::string CacheFile(const std::string& host);

private:
    OAuthCredentials() noexcept : CredentialsObject(CredentialsKind::OAuth) {}

    bool HoldsValidToken() const noexcept;
    void ForgetToken() noexcept;
    void Keep(ko::net::oauth_token token);

    void Connect(const Ko::Handle<Vu::Net::Uri>& uri);
    // Sends on the current request with the read-all flag; the response (or
    // none) becomes the current one.
    void Send(const char* method, const std::string& target);
    int Status() const noexcept;
    std::string Header(const char* name) const;

    void SignInIntegrated();
    void PasswordGrant();
    std::string DiscoveryValue(const std::string& key);
    std::string FetchDiscovery();
    void AuthenticateSspi(SspiPackage package, const std::string& target);
    void AuthenticateBasic(const std::string& target);

    Ko::Handle<Credentials> m_network;
    bool m_integrated = false;
    Ko::Handle<Vu::Net::Uri> m_authority;
    std::mutex m_lock;
    Ko::Handle<Vu::Http::Session> m_session;
    Ko::Handle<Vu::Http::Request> m_request;
    Ko::Handle<Vu::Http::Response> m_response;
    std::string m_clientId;
    Ko::Handle<Vu::Net::Uri> m_redirectUri;
    std::string m_scope;
    std::string m_state;
    std::string m_nonce;
    std::string m_accessToken;
    std::string m_tokenType;
    Ko::DateTime m_expiry = Ko::DateTime::Invalid();
    std::string m_idToken;
};

}  // namespace Vu
