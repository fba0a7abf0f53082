// Credentials of every kind, integrated-authentication contexts stepped
// against gss-ntlmssp's acceptor in the same process, and TLS channel bindings.
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "Ko/Credentials.h"
#include "credentials.h"
#include "net_test_helpers.h"
#include "security_context.h"
#include "security_status.h"
#include "sspi_identity.h"
#include "test_pki.h"
#include "testsupport/isolated_folders.h"

namespace credentials_tests {

using namespace ko_net_test;

// Builds credentials through the exported Ko_Create functions, then looks inside the objects
// behind them at the identity record, the TLS handle and the security context. Network supplies
// the starting credentials, and Implementation and IdentityOf turn an interface pointer into the
// concrete class. For the NTLM and Negotiate tests, Sspi wraps network credentials and Converse
// passes tokens between a client and an acceptor, with no socket between them. Those tests depend
// on environment variables the fixture sets before it acquires credentials. The last tests compare
// TLS channel binding bytes with digests computed by outside tools.
Ko::Credentials Network(const char* user, const char* password, const char* domain)
{
    Ko::Credentials made;
    // A null argument has to reach the function as a null KoString*, which is not the same as an
    // empty text, so a Text is made only for the arguments given. The unique_ptrs keep the texts
    // alive until the call has returned.
    std::unique_ptr<Text> u(user ? new Text(user) : nullptr);
    std::unique_ptr<Text> p(password ? new Text(password) : nullptr);
    std::unique_ptr<Text> d(domain ? new Text(domain) : nullptr);
    EXPECT_EQ(Ko_CreateNetworkCredentials(u ? static_cast<KoString*>(*u) : nullptr, p ? static_cast<KoString*>(*p) : nullptr,
                                          d ? static_cast<KoString*>(*d) : nullptr, made.ReleaseAndGetAddressOf()),
              S_OK);
    return made;
}

// Reaches the implementation class behind the public interface. The returned handle keeps the
// object alive on its own, whatever the caller does with the pointer it passed in.
Ko::Handle<Vu::Credentials> Implementation(Ko::ICredentials* credentials)
{
    HRESULT result = S_OK;
    Ko::Handle<Vu::Credentials> ours = Vu::Credentials::From(credentials, result);
    EXPECT_EQ(result, S_OK);
    return ours;
}

// The returned pointer leads into memory owned by the credentials, and the handle taken here is
// released on return. The caller must therefore hold the credentials for as long as it reads the
// record; a temporary will do only for a comparison with null.
const ko::auth_identity_exw* IdentityOf(Ko::ICredentials* credentials)
{
    Ko::Handle<Vu::Credentials> ours = Implementation(credentials);
    // The cast below is valid for the Network kind only, so the kind is compared first.
    EXPECT_EQ(ours->Kind(), Vu::CredentialsKind::Network);
    return static_cast<Vu::NetworkCredentials*>(ours.Get())->Identity();
}

TEST(NetworkCredentials, IdentityRecordLayout)
{
    // Without a user name there is no record at all, even though a password and a domain were
    // given.
    EXPECT_EQ(IdentityOf(Network(nullptr, "ignored", "ignored").Get()), nullptr);

    Ko::Credentials one = Network("a", nullptr, nullptr);
    const ko::auth_identity_exw* identity = IdentityOf(one.Get());
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->Version, 0x200u);
    // 72 is the size of the record alone. The texts behind it are not counted, as the address
    // check on User further down shows.
    EXPECT_EQ(identity->Length, 72u);
    EXPECT_EQ(identity->Flags, 2u);
    EXPECT_EQ(identity->UserLength, 1u);
    EXPECT_EQ(identity->User[0], u'a');
    EXPECT_EQ(identity->User[1], u'\0');
    EXPECT_EQ(identity->PasswordLength, 0u);
    EXPECT_EQ(identity->Password[0], u'\0');
    EXPECT_EQ(identity->DomainLength, 0u);
    EXPECT_EQ(identity->Domain[0], u'\0');
    // The texts follow the record: user, password, domain.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(identity->User), reinterpret_cast<const std::uint8_t*>(identity) + 72);
    // Offsets count UTF-16 units. "a" and its terminator take two, so the password starts at User
    // + 2; the empty password is a lone terminator, so the domain starts one unit after it.
    EXPECT_EQ(identity->Password, identity->User + 2);
    EXPECT_EQ(identity->Domain, identity->Password + 1);

    // With 60 characters in each text, the lengths must say 60 and index 60 must hold the
    // terminator, so the lengths leave the terminator out.
    const std::string sixty(60, 'x');
    Ko::Credentials longOnes = Network(sixty.c_str(), (sixty + "").c_str(), sixty.c_str());
    identity = IdentityOf(longOnes.Get());
    EXPECT_EQ(identity->UserLength, 60u);
    EXPECT_EQ(identity->PasswordLength, 60u);
    EXPECT_EQ(identity->DomainLength, 60u);
    EXPECT_EQ(identity->User[60], u'\0');
    EXPECT_EQ(identity->Password[60], u'\0');
    EXPECT_EQ(identity->Domain[60], u'\0');
    EXPECT_EQ(ko::identity_password(identity), std::u16string(60, u'x'));

    // Input is UTF-8 and the record is UTF-16: the two bytes C3 B6 must become the single unit
    // 00F6.
    Ko::Credentials accented = Network("j\xC3\xB6rg", "p\xC3\xA4ss", "DOM");
    EXPECT_EQ(ko::identity_user_name(IdentityOf(accented.Get())), u"j\u00F6rg");
}

TEST(Credentials, ClassIdentityAndKindChecks)
{
    Ko::Credentials network = Network("user", "password", "DOMAIN");
    Vu::Credentials* found = nullptr;
    // Asking for ClassId yields the implementation object itself, and as with other QueryInterface
    // calls the result carries a reference that has to be released.
    ASSERT_EQ(network->QueryInterface(Vu::Credentials::ClassId, reinterpret_cast<void**>(&found)), S_OK);
    EXPECT_EQ(static_cast<Ko::ICredentials*>(found), network.Get());
    EXPECT_EQ(network->AddRef(), 3u);  // ours, the query's, this one
    network->Release();
    found->Release();

    Ko::Credentials tls;
    // With both arguments null the credentials are still usable: the handle is valid, but it has
    // neither a target name nor a certificate.
    ASSERT_EQ(Ko_CreateSslCredentials(nullptr, nullptr, tls.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Vu::Credentials> ours = Implementation(tls.Get());
    ASSERT_EQ(ours->Kind(), Vu::CredentialsKind::Ssl);
    const ko::credentials_handle& handle = static_cast<Vu::SslCredentials*>(ours.Get())->Handle();
    EXPECT_TRUE(handle.valid());
    EXPECT_TRUE(handle->target_name.empty());
    EXPECT_FALSE(handle->certificate);
    EXPECT_EQ(handle->credential_use, 2u);
    EXPECT_EQ(handle->context_requirements, 0xC01Cu);

    Ko::Credentials out;
    // The two refusals return different codes, and neither may leave anything in the out handle.
    EXPECT_EQ(Ko_CreateAuthCredentials(4, nullptr, network.Get(), out.ReleaseAndGetAddressOf()), E_NOTIMPL);
    EXPECT_EQ(Ko_CreateAuthCredentials(0, nullptr, tls.Get(), out.ReleaseAndGetAddressOf()), E_INVALIDARG);
    EXPECT_EQ(out.Get(), nullptr);
}

TEST(SspiCredentials, UnknownPackageCodes)
{
    try {
        // Acquiring reports failure by throwing, not by an HRESULT, so the line after it is
        // reached only if 7 was wrongly accepted.
        ko::acquire_sspi_credentials(7, nullptr);
        ADD_FAILURE() << "no failure";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ko::sec::E_BAD_PKGID);
    }
}

// A context stepped with an acceptor until both complete; the number of steps.
int Converse(ko::security_context& client, ko::security_context& server)
{
    // Both start as "continue needed" so that the loop is entered and an acceptor that never ran
    // cannot pass the final check.
    HRESULT clientStatus = ko::sec::I_CONTINUE_NEEDED;
    HRESULT serverStatus = ko::sec::I_CONTINUE_NEEDED;
    int steps = 0;
    // The limit of ten steps ends an exchange in which the two sides would keep answering each
    // other for ever.
    while (clientStatus == ko::sec::I_CONTINUE_NEEDED && steps < 10) {
        clientStatus = client.step();
        ++steps;
        EXPECT_GE(clientStatus, 0);
        // No output means there is no token to hand over, so the acceptor is not stepped again.
        if (client.output_size == 0)
            break;
        // Each context reads from its own input buffer, so the token is copied across and
        // input_size is set before the other side steps. A stale size would make it parse the
        // wrong number of bytes.
        std::memcpy(server.input(), client.output(), client.output_size);
        server.input_size = client.output_size;
        serverStatus = server.step();
        EXPECT_GE(serverStatus, 0);
        if (server.output_size) {
            std::memcpy(client.input(), server.output(), server.output_size);
            client.input_size = server.output_size;
        } else if (clientStatus == ko::sec::I_CONTINUE_NEEDED && serverStatus == 0) {
            // The acceptor is finished and sent nothing back, so another client step would have no
            // new input.
            break;
        }
    }
    // The acceptor decides whether the logon succeeded, so its status is the one that must be zero
    // at the end.
    EXPECT_EQ(serverStatus, 0);
    return steps;
}

// Gives the NTLM and Kerberos libraries accounts and settings from a temporary folder. m_saved
// names the three variables SetUp changes; being declared after m_folder it is destroyed first,
// while the files those variables point to still exist.
class IntegratedAuthentication : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(std::ifstream("/usr/lib/x86_64-linux-gnu/gssntlmssp/gssntlmssp.so").good(), "gss-ntlmssp");
        const std::string users = (m_folder.path() / "users").string();
        // The acceptor looks the account up here as domain, user and password. Sspi must use the
        // same domain and user, and the password Secret-123 is the only one that matches.
        WriteFile(users, "TESTDOM:alice:Secret-123\n");
        // Kerberos stays on this machine: no realm, no lookups in the DNS.
        const std::string krb5 = (m_folder.path() / "krb5.conf").string();
        WriteFile(krb5, "[libdefaults]\n default_realm = NOWHERE.INVALID\n dns_lookup_kdc = false\n"
                        " dns_lookup_realm = false\n[realms]\n NOWHERE.INVALID = {\n  kdc = 127.0.0.1:1\n }\n");
        // The final 1 replaces a value already present in the environment. The variables must be
        // in place before a test acquires credentials.
        setenv("NTLM_USER_FILE", users.c_str(), 1);
        setenv("KRB5_CONFIG", krb5.c_str(), 1);
        setenv("KRB5CCNAME", ("FILE:" + (m_folder.path() / "ccache").string()).c_str(), 1);
    }

    // Wraps network credentials for alice in credentials of the given kind. The returned handle
    // holds its own reference, so the object outlives the locals here; if creation failed the
    // handle is empty, which the tests check before using it.
    Ko::Handle<Vu::SspiCredentials> Sspi(UINT kind, const char* password)
    {
        Ko::Credentials network = Network("alice", password, "TESTDOM");
        Ko::Credentials made;
        const HRESULT result = Ko_CreateAuthCredentials(kind, nullptr, network.Get(), made.ReleaseAndGetAddressOf());
        EXPECT_EQ(result, S_OK) << std::hex << result;
        Ko::Handle<Vu::SspiCredentials> sspi;
        if (made.Get()) {
            Ko::Handle<Vu::Credentials> ours = Implementation(made.Get());
            EXPECT_EQ(ours->Kind(), Vu::CredentialsKind::Sspi);
            sspi = static_cast<Vu::SspiCredentials*>(ours.Get());
        }
        return sspi;
    }

    qm::test::TempFolder m_folder{"qm-sspi"};
    qm::test::SavedEnvironment m_saved{"NTLM_USER_FILE", "KRB5_CONFIG", "KRB5CCNAME"};
};

TEST_F(IntegratedAuthentication, NtlmStepsToCompletion)
{
    auto credentials = Sspi(Ko::AuthNtlm, "Secret-123");
    ASSERT_TRUE(credentials.Get());
    // The context belongs to the credentials object, so its lock is held while the context is
    // being stepped.
    std::lock_guard<std::mutex> guard(credentials->Lock());
    ko::security_context server(ko::acquire_sspi_acceptor(ko::sspi_ntlm));
    ko::security_context& client = credentials->Context();
    // Step one sends the negotiate message and brings back the acceptor's challenge; step two
    // answers it, the acceptor returns zero and the loop ends with a count of 2.
    EXPECT_EQ(Converse(client, server), 2);  // negotiate, then authenticate
    EXPECT_EQ(client.stream_sizes[2], 0u);  // no stream or integrity asked for
}

TEST_F(IntegratedAuthentication, NegotiateStepsToCompletionOverNtlm)
{
    auto credentials = Sspi(Ko::AuthNegotiate, "Secret-123");
    ASSERT_TRUE(credentials.Get());
    ko::security_context server(ko::acquire_sspi_acceptor(ko::sspi_negotiate));
    // The step count is not compared here; what counts is Converse's own check that the acceptor
    // completed.
    Converse(credentials->Context(), server);
}

// Steps by hand because Converse expects every step to succeed. The client cannot tell that its
// password is wrong: it still answers the challenge, and only the acceptor's second step, which
// compares that answer with the user file, fails.
TEST_F(IntegratedAuthentication, AWrongPasswordIsRefusedByTheAcceptor)
{
    auto credentials = Sspi(Ko::AuthNtlm, "wrong");
    ASSERT_TRUE(credentials.Get());
    ko::security_context server(ko::acquire_sspi_acceptor(ko::sspi_ntlm));
    ko::security_context& client = credentials->Context();
    ASSERT_EQ(client.step(), ko::sec::I_CONTINUE_NEEDED);
    std::memcpy(server.input(), client.output(), client.output_size);
    server.input_size = client.output_size;
    ASSERT_EQ(server.step(), ko::sec::I_CONTINUE_NEEDED);
    std::memcpy(client.input(), server.output(), server.output_size);
    client.input_size = server.output_size;
    client.step();
    std::memcpy(server.input(), client.output(), client.output_size);
    server.input_size = client.output_size;
    EXPECT_THROW(server.step(), std::system_error);
}

TEST_F(IntegratedAuthentication, ChannelBindingsAgreeOnBothSides)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("openssl"), "openssl");
    TestPki pki;
    FILE* file = std::fopen(pki.Path("server.crt").c_str(), "r");
    ASSERT_NE(file, nullptr);
    X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    auto credentials = Sspi(Ko::AuthNtlm, "Secret-123");
    ASSERT_TRUE(credentials.Get());
    ko::security_context server(ko::acquire_sspi_acceptor(ko::sspi_ntlm));
    // Both sides get the same certificate before the first step, so the bindings are known when
    // the tokens are made and checked.
    credentials->Context().set_channel_bindings(certificate);
    server.set_channel_bindings(certificate);
    Converse(credentials->Context(), server);
    X509_free(certificate);
}

// Returns the binding bytes computed for one PEM certificate. A file that cannot be opened or
// parsed leaves a null certificate and so gives empty bindings.
std::vector<std::uint8_t> BindingsOf(const std::string& certificateFile)
{
    FILE* file = std::fopen(certificateFile.c_str(), "r");
    X509* certificate = file ? PEM_read_X509(file, nullptr, nullptr, nullptr) : nullptr;
    if (file)
        std::fclose(file);
    // An empty credentials handle is enough, because the context is never stepped.
    ko::security_context context{ko::credentials_handle()};
    context.set_channel_bindings(certificate);
    // Freed before the bindings are read: the context keeps the computed bytes, not the
    // certificate.
    X509_free(certificate);
    return context.channel_bindings();
}

TEST(ChannelBindings, LayoutAndDigestFollowTheSignature)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("openssl") && qm::test::HavePeer("sha256sum"), "openssl and sha256sum");
    TestPki pki;
    // A certificate signed with SHA-1 is still hashed with SHA-256 for this binding type, which is
    // why the digest below is 32 bytes long and is compared with sha256sum.
    const std::string sha1 = pki.SignedWith("sha1");
    const auto bindings = BindingsOf(sha1);
    // 85 is a 32-byte header, the 21 characters of "tls-server-end-point:" and a 32-byte digest.
    ASSERT_EQ(bindings.size(), 85u);
    // The header ends with the length of the data after it, 21 + 32 = 53, and the offset where
    // that data starts, 32. The 24 bytes before them stay zero.
    EXPECT_EQ(bindings[24], 21 + 32);
    EXPECT_EQ(bindings[28], 32);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(bindings[i], 0) << i;
    EXPECT_EQ(std::string(bindings.begin() + 32, bindings.begin() + 53), "tls-server-end-point:");
    // The digest covers the whole certificate in DER form, so the PEM file is converted before it
    // is hashed.
    const std::string der = Openssl({"x509", "-in", sha1, "-outform", "der"});
    const auto sum = qm::test::RunCommand({"sha256sum"}, der);
    EXPECT_EQ(Hex(std::vector<unsigned char>(bindings.begin() + 53, bindings.end())), sum.output.substr(0, 64));

    // SHA-384 keeps its own digest of 48 bytes: 32 + 21 + 48 = 101.
    EXPECT_EQ(BindingsOf(pki.SignedWith("sha384")).size(), 101u);
    // An algorithm without a digest of its own (Ed25519) gives none.
    Openssl({"req", "-x509", "-newkey", "ed25519", "-nodes", "-keyout", pki.Path("ed.key"), "-out", pki.Path("ed.crt"),
             "-subj", "/CN=ed", "-days", "2"});
    EXPECT_TRUE(BindingsOf(pki.Path("ed.crt")).empty());

    // The first bindings stay; null drops them.
    FILE* a = std::fopen(sha1.c_str(), "r");
    X509* first = PEM_read_X509(a, nullptr, nullptr, nullptr);
    std::fclose(a);
    FILE* b = std::fopen(pki.SignedWith("sha384").c_str(), "r");
    X509* second = PEM_read_X509(b, nullptr, nullptr, nullptr);
    std::fclose(b);
    ko::security_context context{ko::credentials_handle()};
    context.set_channel_bindings(first);
    context.set_channel_bindings(second);
    // 85 is the size for the first certificate; had the second replaced it, the size would be 101.
    EXPECT_EQ(context.channel_bindings().size(), 85u);
    context.set_channel_bindings(nullptr);
    EXPECT_TRUE(context.channel_bindings().empty());
    X509_free(first);
    X509_free(second);
}

}  // namespace credentials_tests
