// OAuth/OpenID credentials against a small python OpenID provider on
// loopback (TLS with the test CA): the password grant, the integrated
// sign-in with its redirect forms, the discovery cache file, and requests
// sharing one credentials object.
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "http_request.h"
#include "net_test_helpers.h"
#include "oauth_credentials.h"
#include "test_pki.h"
#include "testsupport/isolated_folders.h"

namespace oauth_credentials_tests {

using ko_net_test::Text;

// Expected of the password grant when there is no user to sign in with, whether the network
// credentials are missing or empty.
constexpr HRESULT kNoCredentials = static_cast<HRESULT>(0x8009030E);
// Expected when the token answer is not a JSON object holding an access token.
constexpr HRESULT kInvalidToken = static_cast<HRESULT>(0x80090308);
// Expected when a 401 during sign-in offers no scheme the client can answer.
constexpr HRESULT kProtocolMismatch = static_cast<HRESULT>(0x80090367);
// Expected when the discovery document is not JSON.
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070490);
// The longest life a token is given, in the ticks that DateTime counts.
constexpr std::uint64_t kHour = Ko::DateTime::TicksPerHour;

std::string ProviderScript() { return std::string(QM_TEST_DATA_DIR) + "/oidc_provider.py"; }

// Returns an empty text when there is no response or no content, so after a failed request the
// comparison with the expected header fails instead of crashing.
std::string BodyOf(Ko::Http::IResponse* response)
{
    Ko::Handle<Ko::Http::IContent> part;
    if (!response || FAILED(response->GetContent(0, part.ReleaseAndGetAddressOf())) || !part)
        return {};
    const BYTE* data = nullptr;
    UINT size = 0;
    part->GetData(&data, &size);
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The provider process with its request counters.
class Provider {
public:
    // Starts the script and waits until it reports its port. A process that never does leaves the
    // port at 0, which Started tells the caller.
    Provider(const ko_net_test::TestPki& pki, std::vector<std::string> options, bool tls = true)
    {
        std::vector<std::string> argv{"python3", ProviderScript()};
        if (tls) {
            argv.insert(argv.end(), {"--cert", pki.Path("server.crt"), "--key", pki.Path("server.key")});
        }
        argv.insert(argv.end(), options.begin(), options.end());
        m_process = std::make_unique<qm::test::PeerProcess>(argv);
        const std::optional<std::string> port = m_process->Expect("PORT ([0-9]+)");
        if (port)
            m_port = std::stoi(*port);
        // The host name matters: the discovery cache file is named after it, and the tests look
        // for the file under localhost.
        m_base = std::string(tls ? "https" : "http") + "://localhost:" + std::to_string(m_port);
    }

    bool Started() const { return m_port > 0; }
    const std::string& Base() const { return m_base; }

    // Gives -1 when the provider does not answer, so the comparison fails rather than the
    // conversion throwing.
    int Count(const std::string& path) { return std::stoi(Ask("count", "COUNT", path)); }
    std::string Query(const std::string& path) { return Ask("query", "QUERY", path); }

private:
    // One question and one answer over the process's input and output. The third question might
    // send count /token 3 and wait for a line starting COUNT 3, whose rest is the result.
    std::string Ask(const std::string& verb, const std::string& answer, const std::string& path)
    {
        // A new number for each question, so a late answer to an earlier one is not taken for this
        // one.
        const std::string tag = std::to_string(++m_tag);
        m_process->Send(verb + " " + path + " " + tag + "\n");
        return m_process->Expect(answer + " " + tag + " ([^\\n]*)").value_or("-1");
    }

    std::unique_ptr<qm::test::PeerProcess> m_process;
    int m_port = 0;
    int m_tag = 0;
    std::string m_base;
};

// A null user makes a credentials object with nothing in it, which is not the same as having no
// object; the failure table tests both.
Ko::Credentials Network(const char* user, const char* password)
{
    Ko::Credentials made;
    if (!user) {
        EXPECT_EQ(Ko_CreateNetworkCredentials(nullptr, nullptr, nullptr, made.ReleaseAndGetAddressOf()), S_OK);
        return made;
    }
    Text u(user), p(password), d("");
    EXPECT_EQ(Ko_CreateNetworkCredentials(u, p, d, made.ReleaseAndGetAddressOf()), S_OK);
    return made;
}

// Builds the credentials from named texts, as an application would. The network credentials may be
// null, in which case there is no user name or password to sign in with.
Ko::Credentials OAuth(const std::map<std::string, std::string>& texts, bool integrated, Ko::ICredentials* network)
{
    Ko::PropertySet properties;
    for (const auto& [name, value] : texts)
        EXPECT_TRUE(properties.SetValue(name.c_str(), Ko::Variant(value.c_str())));
    // The flag selects the sign-in through redirects; without it the authority is used as the
    // token endpoint of the password grant.
    if (integrated) {
        Ko::Variant flag;
        Ko_InitVariantFromBool(&flag, TRUE);
        EXPECT_TRUE(properties.SetValue("Wia", flag));
    }
    Ko::Credentials made;
    EXPECT_EQ(Ko_CreateAuthCredentials(Ko::AuthOAuth, properties.Get(), network, made.ReleaseAndGetAddressOf()), S_OK);
    return made;
}

// Goes from the public interface to the library's own class, which has GetAuthorization and
// Expiry. The reference outlives the local handle, so the caller must keep the credentials alive
// while using it.
Vu::OAuthCredentials& Ours(const Ko::Credentials& credentials)
{
    HRESULT result = S_OK;
    Ko::Handle<Vu::Credentials> found = Vu::Credentials::From(credentials.Get(), result);
    EXPECT_EQ(result, S_OK);
    // Checked ahead of the cast, which would not notice another kind by itself.
    EXPECT_EQ(found->Kind(), Vu::CredentialsKind::OAuth);
    return static_cast<Vu::OAuthCredentials&>(*found.Get());
}

struct Authorization {
    // Starts as a failure, so a result that was never filled in cannot pass for success.
    HRESULT result = E_FAIL;
    std::string text;
};

// Asks for the header text directly, signing in if needed but without sending a request for a
// resource.
Authorization Authorize(const Ko::Credentials& credentials)
{
    Authorization got;
    got.result = Ours(credentials).GetAuthorization(got.text);
    return got;
}

class OAuthCredentials : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without openssl the pointer stays null, and SetUp then reports the missing program for
        // each test.
        if (qm::test::HavePeer("openssl"))
            s_pki = new ko_net_test::TestPki();
    }
    static void TearDownTestSuite()
    {
        delete s_pki;
        // Cleared so that no later check finds a pointer to the deleted object.
        s_pki = nullptr;
    }
    void SetUp() override
    {
        QM_REQUIRE_PEER(s_pki != nullptr, "openssl");
        QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
        // Both variables lead to this test's own temporary folder and must be set before a store
        // is opened. The certificate store and the discovery cache then start out empty in each
        // test and leave the user's files alone.
        setenv("QUILLMOSS_DATA_ROOT", m_root.path().c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.path().c_str(), 1);
        Ko::CertificateStore own;
        ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, own.ReleaseAndGetAddressOf()), S_OK);
        Ko::CertificateStore ca;
        Text path(s_pki->Path("ca.crt"));
        ASSERT_EQ(Ko_OpenCertStore(path, Ko::CertificateStoreFile, ca.ReleaseAndGetAddressOf()), S_OK);
        Ko::Certificate c;
        ASSERT_EQ(ca->First(c.ReleaseAndGetAddressOf()), S_OK);
        // The provider's certificate comes from the test CA, so the CA has to be in the library's
        // store before a TLS connection to the provider can succeed.
        ASSERT_EQ(own->Add(c.Get(), nullptr), S_OK);
        ASSERT_EQ(own->Save(), S_OK);
    }
    // The setting is shared by the process, and one test below turns it on.
    void TearDown() override { ko::net::http_client_settings().allow_plain_passwords = false; }

    // A failed start is recorded, but the provider is still returned, because a function with a
    // result cannot use ASSERT.
    std::unique_ptr<Provider> Start(std::vector<std::string> options, bool tls = true)
    {
        auto provider = std::make_unique<Provider>(*s_pki, std::move(options), tls);
        EXPECT_TRUE(provider->Started()) << "the provider did not start";
        return provider;
    }

    // The space in the client's name and the comma in the scope are there to be converted; the
    // test of the redirect checks how both arrive in the query.
    static std::map<std::string, std::string> SignInSettings(const Provider& provider)
    {
        return {{"ClientId", "viewer app"},
                {"Authority", provider.Base() + "/tenant"},
                {"RedirectUri", "https://app.invalid/cb"},
                {"Scope", "openid,profile"}};
    }

    // A GET of the provider's /resource carrying the credentials.
    static Ko::Handle<Ko::Http::IResponse> Fetch(const Provider& provider, const Ko::Credentials& credentials,
                                                 const std::string& path, HRESULT expected = S_OK)
    {
        Ko::Handle<Ko::Net::IUri> uri;
        Text text(provider.Base() + "/");
        EXPECT_EQ(Ko_CreateUri(text, uri.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Ko::Http::IRequest> request;
        EXPECT_EQ(Ko_CreateHttpRequest(uri.Get(), request.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(request->SetCredentials(credentials.Get()), S_OK);
        Ko::Handle<Ko::Http::IResponse> response;
        Text get("GET"), target(path);
        // The credentials obtain their token inside Send, so a sign-in that fails is seen here as
        // the result of the request.
        EXPECT_EQ(request->Send(get, target, TRUE, response.ReleaseAndGetAddressOf()), expected)
            << ko_net_test::RecordedMessage();
        // May be empty when a failure was expected; BodyOf accepts that.
        return response;
    }

    // Named by host alone. Providers on different ports of localhost therefore share one file,
    // which is why some tests delete it between rows.
    std::string CachePath(const std::string& host) const
    {
        return (m_root.path() / "Orvane" / "QM" / "Auth" / (host + ".config")).string();
    }

    // Shared by the tests of the suite, while the folder below is new for each one.
    static ko_net_test::TestPki* s_pki;
    qm::test::TempFolder m_root{"qm-oauth"};
};

ko_net_test::TestPki* OAuthCredentials::s_pki = nullptr;

// The provider numbers the tokens it hands out, so T1 or T2 in the echoed header shows whether a
// token was used again or fetched anew.
TEST_F(OAuthCredentials, ThePasswordGrantTokenIsReusedUntilTheServerRefusesIt)
{
    auto provider = Start({});
    // The quote in the password has to survive the encoding of the grant request; a password that
    // differs is refused.
    Ko::Credentials network = Network("alice", "s3cr\"t");
    Ko::Credentials credentials = OAuth({{"Authority", provider->Base() + "/token"}}, false, network.Get());

    EXPECT_EQ(BodyOf(Fetch(*provider, credentials, "/resource").Get()), "Bearer T1");
    EXPECT_EQ(BodyOf(Fetch(*provider, credentials, "/resource").Get()), "Bearer T1");
    EXPECT_EQ(provider->Count("/token"), 1);
    // The password grant uses the authority as it stands and looks up no discovery document.
    EXPECT_EQ(provider->Count("/.well-known/openid-configuration"), 0);
    EXPECT_FALSE(Ours(credentials).Expiry().IsValid());  // no lifetime given: it never expires

    // A 401 from the resource drops the token; the next request gets a new one.
    Ko::Handle<Ko::Http::IResponse> refused = Fetch(*provider, credentials, "/reject");
    ASSERT_TRUE(refused.Get());
    // The refusal itself goes back to the caller; the new token is fetched by the request after
    // it.
    EXPECT_EQ(refused->GetStatusCode(), 401);
    EXPECT_EQ(BodyOf(Fetch(*provider, credentials, "/resource").Get()), "Bearer T2");
    EXPECT_EQ(provider->Count("/token"), 2);
}

// Each row signs in twice, once directly and once through a request, and must fail in the same way
// both times. A failure is thus not remembered as a usable state.
TEST_F(OAuthCredentials, ThePasswordGrantFailsClearly)
{
    auto provider = Start({});
    auto notJson = Start({"--token", "notjson"});
    auto plain = Start({}, false);
    struct Case {
        const char* name;
        Provider* provider;
        const char* user;
        const char* password;
        // Tells a missing credentials object from one that is present but empty; the user is null
        // in both rows.
        bool withNetwork;
        HRESULT expected;
    } cases[] = {
        {"no network credentials", provider.get(), nullptr, nullptr, false, kNoCredentials},
        {"empty network credentials", provider.get(), nullptr, nullptr, true, kNoCredentials},
        {"wrong password", provider.get(), "alice", "wrong", true, E_FAIL},
        {"answer not JSON", notJson.get(), "alice", "s3cr\"t", true, kInvalidToken},
        {"password in the clear", plain.get(), "alice", "s3cr\"t", true, E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ko::Credentials network = c.withNetwork ? Network(c.user, c.password) : Ko::Credentials();
        Ko::Credentials credentials = OAuth({{"Authority", c.provider->Base() + "/token"}}, false, network.Get());
        const Authorization got = Authorize(credentials);
        EXPECT_EQ(got.result, c.expected) << ko_net_test::RecordedMessage();
        // The error recorded for the thread must agree with the returned one, so that callers who
        // look at either see the same failure.
        EXPECT_EQ(ko_net_test::RecordedCode(), c.expected);
        EXPECT_TRUE(got.text.empty());
        // A request carrying them fails before anything goes out.
        Fetch(*c.provider, credentials, "/resource", c.expected);
    }
    EXPECT_EQ(provider->Count("/token"), 2);  // only the wrong password reached the endpoint, twice
    // Refused before the password was sent, not after the provider had seen it.
    EXPECT_EQ(plain->Count("/token"), 0);

    // With the setting on, the same plain provider is accepted. It answers with T1 because no
    // earlier request reached it.
    ko::net::http_client_settings().allow_plain_passwords = true;
    Ko::Credentials network = Network("alice", "s3cr\"t");
    Ko::Credentials allowed = OAuth({{"Authority", plain->Base() + "/token"}}, false, network.Get());
    EXPECT_EQ(Authorize(allowed).text, "Bearer T1");
}

// The provider's 7200 seconds are cut to 3600, while 60 stays 60.
TEST_F(OAuthCredentials, ALifetimeFromTheProviderIsCappedAtAnHour)
{
    for (const char* seconds : {"7200", "60"}) {
        SCOPED_TRACE(seconds);
        auto provider = Start({"--expires-in", seconds});
        Ko::Credentials network = Network("alice", "s3cr\"t");
        Ko::Credentials credentials = OAuth({{"Authority", provider->Base() + "/token"}}, false, network.Get());
        // The moment the token arrives is not known exactly, but it lies between these two
        // readings of the clock. The expiry must therefore lie between before plus the lifetime
        // and after plus the lifetime.
        const std::uint64_t before = Ko::DateTime::UtcNow().Ticks();
        EXPECT_EQ(Authorize(credentials).text, "Bearer T1");
        const std::uint64_t after = Ko::DateTime::UtcNow().Ticks();
        const std::uint64_t lifetime = std::string(seconds) == "60" ? 60 * Ko::DateTime::TicksPerSecond : kHour;
        const Ko::DateTime expiry = Ours(credentials).Expiry();
        // Stops here if there is no expiry, as its ticks would mean nothing.
        ASSERT_TRUE(expiry.IsValid());
        EXPECT_TRUE(expiry.IsUtc());
        EXPECT_GE(expiry.Ticks(), before + lifetime);
        EXPECT_LE(expiry.Ticks(), after + lifetime);
    }
    // A token that is already over is fetched again.
    auto provider = Start({"--expires-in", "0"});
    Ko::Credentials network = Network("alice", "s3cr\"t");
    Ko::Credentials credentials = OAuth({{"Authority", provider->Base() + "/token"}}, false, network.Get());
    EXPECT_EQ(Authorize(credentials).text, "Bearer T1");
    // With a lifetime of 0 the token expires the moment it arrives. The pause moves the clock past
    // that moment, so the second call cannot fall on the same tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Authorize(credentials).text, "Bearer T2");
}

// Follows one sign-in from the discovery document through the redirect to the token, then looks at
// the query that was sent and the file that was left behind.
TEST_F(OAuthCredentials, TheIntegratedSignInReadsTheTokenFromTheRedirect)
{
    auto provider = Start({});
    Ko::Credentials credentials = OAuth(SignInSettings(*provider), true, nullptr);
    const std::uint64_t before = Ko::DateTime::UtcNow().Ticks();
    EXPECT_EQ(BodyOf(Fetch(*provider, credentials, "/resource").Get()), "Bearer A");
    const std::uint64_t after = Ko::DateTime::UtcNow().Ticks();
    // "expires_in=7200" still gives an hour.
    const Ko::DateTime expiry = Ours(credentials).Expiry();
    EXPECT_GE(expiry.Ticks(), before + kHour);
    EXPECT_LE(expiry.Ticks(), after + kHour);

    // Within the hour nothing is sent.
    EXPECT_EQ(Authorize(credentials).text, "Bearer A");
    // One sign-in served both the request and the direct call after it, and needed one discovery.
    EXPECT_EQ(provider->Count("/authorize"), 1);
    EXPECT_EQ(provider->Count("/.well-known/openid-configuration"), 1);

    const std::string query = provider->Query("/authorize");
    // The part of the query known in advance. The space in the client's name becomes %20, the
    // comma in the scope becomes a space and then %20, and the redirect address is sent unescaped.
    const std::string start = "client_id=viewer%20app&response_type=token%20id_token&scope=openid%20profile"
                              "&redirect_uri=https://app.invalid/cb&state=";
    ASSERT_EQ(query.substr(0, start.size()), start) << query;
    const std::string rest = query.substr(start.size());
    // What follows is 32 characters of state, the 7 of &nonce= and 32 of nonce, 71 in all. The
    // size is asserted first because the substr calls below rely on it.
    ASSERT_EQ(rest.size(), 32u + 7u + 32u) << rest;
    EXPECT_EQ(rest.substr(32, 7), "&nonce=");
    EXPECT_EQ(rest.find_first_not_of("0123456789abcdef&nonce="), std::string::npos);
    // The nonce starts at 32 + 7 = 39. The two values must be made separately, not one copied from
    // the other.
    EXPECT_NE(rest.substr(0, 32), rest.substr(39));

    // The discovery document is kept compact, for this user only.
    const std::string cache = CachePath("localhost");
    const std::string document = ko_net_test::ReadFile(cache);
    // The colon directly after the name, like the absence of line ends below, shows that the
    // document was written out again without spacing.
    EXPECT_NE(document.find("\"authorization_endpoint\":"), std::string::npos) << document;
    EXPECT_NE(document.find("/authorize\""), std::string::npos) << document;
    EXPECT_EQ(document.find('\n'), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(cache.c_str(), &info), 0);
    // The mask leaves just the permission bits, as st_mode also holds the file type. The file is
    // for its owner alone, and so is its folder.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(std::filesystem::path(cache).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The provider answers the authorize request in the manner named by the mode. Failing rows also
// check that a request with these credentials never reaches the resource.
TEST_F(OAuthCredentials, SignInAnswersOfEveryForm)
{
    struct Case {
        const char* mode;
        bool network;
        HRESULT expected;
        // The header text expected; empty for a failed sign-in.
        const char* text;
    } cases[] = {
        {"fragment", false, S_OK, "Bearer A"},
        {"query", false, S_OK, "Bearer A"},            // the query wins over the fragment
        {"emptypath", false, S_OK, "Bearer A"},        // "#/cb?..." rebuilt as path /cb with its query
        {"relative", false, S_OK, "Bearer S2"},        // "/step2" against the answering origin
        {"basic", true, S_OK, "Bearer A"},             // a Basic challenge answered over TLS
        {"error", false, E_FAIL, ""},                  // error=access_denied
        {"Error", false, E_FAIL, ""},                  // "Error..." in another case
        {"wrongstate", false, E_FAIL, ""},             // an answer for another sign-in
        {"loop", false, E_FAIL, ""},                   // redirects without end
        {"page", false, E_FAIL, ""},                   // an answer without a token
        {"unknown", false, kProtocolMismatch, ""},     // a challenge of no known scheme
        {"nochallenge", false, kProtocolMismatch, ""}, // a 401 without one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The file is per host, whatever the port: each provider needs its own.
        std::filesystem::remove(CachePath("localhost"));
        auto provider = Start({"--authorize", c.mode});
        // Only the row with a Basic challenge needs a user; elsewhere the handle is empty.
        Ko::Credentials network = c.network ? Network("alice", "s3cr\"t") : Ko::Credentials();
        Ko::Credentials credentials = OAuth(SignInSettings(*provider), true, network.Get());
        const Authorization got = Authorize(credentials);
        EXPECT_EQ(got.result, c.expected) << ko_net_test::RecordedMessage();
        EXPECT_EQ(got.text, c.text);
        if (FAILED(c.expected)) {
            // A failed sign-in sends no header at all.
            Fetch(*provider, credentials, "/resource", c.expected);
            EXPECT_EQ(provider->Count("/resource"), 0);
        }
        if (std::string(c.mode) == "loop") {
            // Counts both sign-ins of this row, the direct one and the one through Fetch, so 20 is
            // the limit for the two together.
            EXPECT_LE(provider->Count("/again"), 20);
        }
    }
}

TEST_F(OAuthCredentials, AnNtlmChallengeIsAnsweredAndTheSignInFormPosted)
{
    auto provider = Start({"--authorize", "ntlm"});
    // Made here and not with Network, which passes an empty domain.
    Ko::Credentials network;
    Text user("alice"), password("s3cr\"t"), domain("TEST");
    ASSERT_EQ(Ko_CreateNetworkCredentials(user, password, domain, network.ReleaseAndGetAddressOf()), S_OK);
    Ko::Credentials credentials = OAuth(SignInSettings(*provider), true, network.Get());
    const Authorization got = Authorize(credentials);
    EXPECT_EQ(got.result, S_OK) << ko_net_test::RecordedMessage();
    EXPECT_EQ(got.text, "Bearer N");
    // The page that follows the NTLM exchange holds a form, and the client must post it to get its
    // token.
    EXPECT_EQ(provider->Count("/signin"), 1);
    // First GET, the GET with the first token, the POST with the last one.
    EXPECT_EQ(provider->Count("/authorize"), 3);
}

// The number of discovery requests tells whether the file was used: it stays at 1 while the file
// is accepted and rises by one each time the file is missing or refused.
TEST_F(OAuthCredentials, TheDiscoveryFileIsSharedPerHostAndFetchedAgainWhenUntrusted)
{
    auto provider = Start({});
    // Makes new credentials on each call. A token held by earlier ones cannot help, so the file is
    // the only thing that carries over.
    auto signIn = [&](const std::string& tenant) {
        std::map<std::string, std::string> settings = SignInSettings(*provider);
        settings["Authority"] = provider->Base() + tenant;
        Ko::Credentials credentials = OAuth(settings, true, nullptr);
        return Authorize(credentials);
    };
    EXPECT_EQ(signIn("/one").text, "Bearer A");
    EXPECT_EQ(signIn("/two").text, "Bearer A");  // another authority on the same host
    EXPECT_EQ(provider->Count("/.well-known/openid-configuration"), 1);

    const std::string cache = CachePath("localhost");
    std::filesystem::remove(cache);
    EXPECT_EQ(signIn("/one").text, "Bearer A");
    EXPECT_EQ(provider->Count("/.well-known/openid-configuration"), 2);

    // A file others could have written is not believed, and is replaced.
    ASSERT_EQ(::chmod(cache.c_str(), 0666), 0);
    EXPECT_EQ(signIn("/one").text, "Bearer A");
    EXPECT_EQ(provider->Count("/.well-known/openid-configuration"), 3);
    struct stat info {};
    ASSERT_EQ(::stat(cache.c_str(), &info), 0);
    // Besides the new request, the mode shows that the file was written anew with its narrow
    // permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Nor is one that no longer holds JSON.
    ko_net_test::WriteFile(cache, "{\"authorization_endpoint\":");
    EXPECT_EQ(signIn("/one").text, "Bearer A");
    EXPECT_EQ(provider->Count("/.well-known/openid-configuration"), 4);
}

// Covers a document that cannot be had, one that cannot be read, and one that names an endpoint
// without TLS.
TEST_F(OAuthCredentials, DiscoveryFailures)
{
    struct Case {
        std::vector<std::string> options;
        HRESULT expected;
    } cases[] = {
        {{"--discovery", "missing"}, E_FAIL},
        {{"--discovery", "notjson"}, kNotFound},
        // Challenges are only answered for a provider proven by TLS.
        {{"--endpoint", "http://127.0.0.1:9/authorize"}, E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        auto provider = Start(c.options);
        Ko::Credentials credentials = OAuth(SignInSettings(*provider), true, nullptr);
        EXPECT_EQ(Authorize(credentials).result, c.expected) << ko_net_test::RecordedMessage();
        // The next row's provider is on localhost too and would otherwise be judged by a file left
        // from this one. Removing a file that does not exist is no error.
        std::filesystem::remove(CachePath("localhost"));
    }
}

// Four threads share one credentials object. The first to need a token fetches it, and the others
// must wait for that token instead of asking for their own.
TEST_F(OAuthCredentials, ConcurrentRequestsWaitForOneSignIn)
{
    // The delay keeps the first token request open long enough for the other threads to arrive
    // during it.
    auto provider = Start({"--token-delay", "0.3"});
    Ko::Credentials network = Network("alice", "s3cr\"t");
    Ko::Credentials credentials = OAuth({{"Authority", provider->Base() + "/token"}}, false, network.Get());
    // Sized before the threads start, so the vector never moves its elements. Each thread writes
    // only its own, which needs no lock.
    std::vector<std::string> bodies(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < bodies.size(); ++i)
        threads.emplace_back([&, i] { bodies[i] = BodyOf(Fetch(*provider, credentials, "/resource").Get()); });
    // Joined before the bodies are read, since until then the threads may still be writing.
    for (std::thread& t : threads)
        t.join();
    for (const std::string& body : bodies)
        EXPECT_EQ(body, "Bearer T1");
    EXPECT_EQ(provider->Count("/token"), 1);
}

// Works on the parameter text alone, without a provider.
TEST(OAuthAnswers, RedirectParameters)
{
    struct Case {
        const char* text;
        HRESULT expected;
        const char* access;
        const char* type;
        // In seconds, and -1 when none was set. A lifetime of 7200 becomes 3600, 59 is kept, and
        // one that is not a number, such as soon, also gives 3600.
        std::int64_t lifetime;
    } cases[] = {
        {"access_token=A&token_type=Bearer&expires_in=7200&state=s", S_OK, "A", "Bearer", 3600},
        {"access_token=A%2B&expires_in=59", S_OK, "A%2B", "", 59},  // values stay as received
        {"expires_in=soon&access_token=A", S_OK, "A", "", 3600},
        {"novalue&=x&access_token=", S_OK, "", "", -1},
        {"error=access_denied&access_token=A", E_FAIL, "", "", -1},
        {"access_token=A&ERROR_description=x", E_FAIL, "A", "", -1},
        {"state=t&access_token=A", E_FAIL, "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ko::net::oauth_token token;
        // The pairs are read from left to right and reading stops at the first one that fails.
        // With the error in front the token stays empty, with the error behind it the A has
        // already been stored. The names of error parameters match in either case, and a state
        // other than s is refused.
        EXPECT_EQ(ko::net::read_redirect_parameters(c.text, "s", token), c.expected);
        EXPECT_EQ(token.access_token, c.access);
        EXPECT_EQ(token.token_type, c.type);
        EXPECT_EQ(token.lifetime, c.lifetime);
    }
}

TEST(OAuthAnswers, TokenResponsesAndSignInForms)
{
    struct TokenCase {
        const char* body;
        HRESULT expected;
        // A number in quotes is read like a bare one, so 86400 is capped at 3600. A negative value
        // also gives 3600, whereas an answer without the field leaves -1.
        std::int64_t lifetime;
    } tokens[] = {
        {R"({"access_token":"A","token_type":"Bearer","expires_in":300})", S_OK, 300},
        {R"({"access_token":"A","expires_in":"86400"})", S_OK, 3600},
        {R"({"access_token":"A","expires_in":-5})", S_OK, 3600},
        {R"({"access_token":"A"})", S_OK, -1},
        {R"({"token_type":"Bearer"})", kInvalidToken, -1},
        {R"(["access_token"])", kInvalidToken, -1},
        {"not json", kInvalidToken, -1},
    };
    for (const TokenCase& c : tokens) {
        SCOPED_TRACE(c.body);
        ko::net::oauth_token token;
        EXPECT_EQ(ko::net::read_token_response(c.body, token), c.expected);
        EXPECT_EQ(token.lifetime, c.lifetime);
    }

    // Two forms, of which the first is to be taken, and an input without name or value.
    const std::string page = R"(<html><body><p>Signing in</p><form method="post" action="https://idp/login">)"
                             R"(<input name="user" value="a b"/><input name="csrf" value="x&amp;y"/><input/></form>)"
                             R"(<form action="https://second/"/></body></html>)";
    ko::net::sign_in_form form;
    ASSERT_TRUE(ko::net::read_sign_in_form(reinterpret_cast<const std::uint8_t*>(page.data()), page.size(), form));
    EXPECT_EQ(form.action, "https://idp/login");
    // The value x&amp;y is first decoded to x&y and then encoded as x%26y, so its ampersand does
    // not divide two fields. The nameless input still adds a pair, the lone equals sign at the
    // end.
    EXPECT_EQ(form.body, "user=a%20b&csrf=x%26y&=");
    const std::string none = "<html><p>nothing</p></html>";
    // A page without a form is reported through the result, so callers must check it before using
    // the form.
    EXPECT_FALSE(ko::net::read_sign_in_form(reinterpret_cast<const std::uint8_t*>(none.data()), none.size(), form));
}

}  // namespace oauth_credentials_tests
