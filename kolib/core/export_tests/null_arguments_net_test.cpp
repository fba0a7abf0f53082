// The security exports called with one required pointer missing or one
// argument out of range: each returns its code, records it as the thread's
// error, leaves the caller's out slot alone and lets no exception out.
#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "null_case.h"

namespace null_arguments_net_test {

using namespace ko_null_arguments;

// Real credentials of the wrong kind. Both kinds share the ICredentials type, so the compiler
// accepts them anywhere and the export has to tell them apart at run time.
struct Peers {
    Ko::ICredentials* tls = nullptr;
};

using NullCase = NullCaseOf<Peers>;

// Gives the hash and key rows a non-null buffer with a matching length, so that the refusal comes
// from the argument named in the label.
const BYTE Key16[16] = {};
// These two differ in length, and the length is what their rows test.
const BYTE Scope3[3] = {};
const BYTE Scope8[8] = {};

// Rows cover missing pointers, numbers out of range and objects of the wrong kind. Nearly all
// expect E_INVALIDARG; the unknown credentials kind, 4, expects E_NOTIMPL instead, so the two
// codes must not be merged when the exports change.
const NullCase Cases[] = {
    {"Ko_OpenCertStore out", [](const Peers&, void**) -> LONG { return Ko_OpenCertStore(nullptr, 0, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateSslCredentials out",
     [](const Peers&, void**) -> LONG { return Ko_CreateSslCredentials(nullptr, nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_CreateNetworkCredentials out",
     [](const Peers&, void**) -> LONG { return Ko_CreateNetworkCredentials(nullptr, nullptr, nullptr, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateAuthCredentials out",
     [](const Peers&, void**) -> LONG { return Ko_CreateAuthCredentials(0, nullptr, nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_CreateAuthCredentials TLS credentials as the network ones",
     [](const Peers& p, void** out) -> LONG {
         // The user argument is null here and the out slot is valid, so the TLS object is what
         // gets refused. Compare the row above, where no network credentials are given and the out
         // pointer is missing.
         return Ko_CreateAuthCredentials(0, nullptr, p.tls, As<Ko::ICredentials>(out));
     },
     E_INVALIDARG},
    {"Ko_CreateAuthCredentials OAuth out",
     [](const Peers&, void**) -> LONG { return Ko_CreateAuthCredentials(3, nullptr, nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_CreateAuthCredentials OAuth with TLS credentials as the network ones",
     [](const Peers& p, void** out) -> LONG {
         // Repeats the check for kind 3. Testing kind 0 alone would not show that this kind
         // refuses TLS credentials too.
         return Ko_CreateAuthCredentials(3, nullptr, p.tls, As<Ko::ICredentials>(out));
     },
     E_INVALIDARG},
    {"Ko_CreateAuthCredentials unknown kind",
     [](const Peers&, void** out) -> LONG { return Ko_CreateAuthCredentials(4, nullptr, nullptr, As<Ko::ICredentials>(out)); },
     E_NOTIMPL},
    {"Ko_CreateHash out", [](const Peers&, void**) -> LONG { return Ko_CreateHash(5, nullptr); }, E_INVALIDARG},
    {"Ko_CreateHash unknown algorithm",
     [](const Peers&, void** out) -> LONG { return Ko_CreateHash(8, As<Ko::Crypto::IHash>(out)); }, E_INVALIDARG},
    {"Ko_CreateHmac out", [](const Peers&, void**) -> LONG { return Ko_CreateHmac(5, Key16, 16, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateHmac random source",
     [](const Peers&, void** out) -> LONG { return Ko_CreateHmac(0, Key16, 16, As<Ko::Crypto::IHash>(out)); },
     E_INVALIDARG},
    {"Ko_CreateSymmetricKey out", [](const Peers&, void**) -> LONG { return Ko_CreateSymmetricKey(6, Key16, 16, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateSymmetricKey unknown algorithm",
     [](const Peers&, void** out) -> LONG {
         // The same 16-byte key is accepted with algorithm 5 in the last test, so here the number
         // 11 is the cause of the refusal.
         return Ko_CreateSymmetricKey(11, Key16, 16, As<Ko::Crypto::IEncryptionKey>(out));
     },
     E_INVALIDARG},
    {"Ko_CreateSymmetricKey protection without a scope",
     [](const Peers&, void** out) -> LONG {
         // A null pointer with a length of 4: the length alone must not make the call read through
         // the pointer.
         return Ko_CreateSymmetricKey(10, nullptr, 4, As<Ko::Crypto::IEncryptionKey>(out));
     },
     E_INVALIDARG},
    {"Ko_CreateSymmetricKey protection scope of 3 bytes",
     [](const Peers&, void** out) -> LONG {
         // Together with the 8-byte row this tries a length on either side of 4, so a check for a
         // minimum or a maximum alone would let one of them pass.
         return Ko_CreateSymmetricKey(10, Scope3, 3, As<Ko::Crypto::IEncryptionKey>(out));
     },
     E_INVALIDARG},
    {"Ko_CreateSymmetricKey protection scope of 8 bytes",
     [](const Peers&, void** out) -> LONG {
         return Ko_CreateSymmetricKey(10, Scope8, 8, As<Ko::Crypto::IEncryptionKey>(out));
     },
     E_INVALIDARG},
    {"Ko_CreateUri out", [](const Peers&, void**) -> LONG { return Ko_CreateUri(nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_CreateUriFromParts out",
     [](const Peers&, void**) -> LONG {
         // The last test makes this same call with a real out pointer and gets S_OK, so every
         // other argument here is optional and the missing out pointer is the cause.
         return Ko_CreateUriFromParts(nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
     },
     E_INVALIDARG},
    {"Ko_ResolveAddress out", [](const Peers&, void**) -> LONG { return Ko_ResolveAddress(nullptr, 104, nullptr); },
     E_INVALIDARG},
    {"Ko_MakeEndpoint address",
     [](const Peers&, void** out) -> LONG { return Ko_MakeEndpoint(nullptr, As<Ko::Net::IEndpoint>(out)); },
     E_INVALIDARG},
    {"Ko_MakeEndpoint out",
     [](const Peers&, void**) -> LONG {
         // Sixteen bytes, the usual size of a sockaddr, so code that looks at the address before
         // it checks the out pointer still reads inside the array.
         static const BYTE address[16] = {2, 0};
         return Ko_MakeEndpoint(reinterpret_cast<const sockaddr*>(address), nullptr);
     },
     E_INVALIDARG},
    {"Ko_CreateSocket out", [](const Peers&, void**) -> LONG { return Ko_CreateSocket(nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_CreateHttpSession out", [](const Peers&, void**) -> LONG { return Ko_CreateHttpSession(nullptr, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateHttpRequest out", [](const Peers&, void**) -> LONG { return Ko_CreateHttpRequest(nullptr, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateHttpRequest URI",
     [](const Peers&, void** out) -> LONG { return Ko_CreateHttpRequest(nullptr, As<Ko::Http::IRequest>(out)); },
     E_INVALIDARG},
};

class NullArgumentsNet : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Ko_CreateSslCredentials(nullptr, nullptr, &m_peers.tls), S_OK); }
    // Runs even if SetUp failed, in which case tls may still be null.
    void TearDown() override
    {
        if (m_peers.tls)
            m_peers.tls->Release();
    }
    Peers m_peers;
};

TEST_F(NullArgumentsNet, EveryRequiredPointerAndBadArgumentIsCheckedAndRecorded)
{
    for (const NullCase& c : Cases)
        ExpectCheckedAndRecorded(m_peers, c);
}

// The counterpart of the table: nulls that must be accepted. It guards against a check that is too
// strict, which the table could not notice because its rows all expect a failure.
TEST_F(NullArgumentsNet, OptionalPointersAreAccepted)
{
    Ko::Handle<Ko::ICertificateStore> store;
    EXPECT_EQ(Ko_OpenCertStore(nullptr, 0, store.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::ICredentials> credentials;
    EXPECT_EQ(Ko_CreateNetworkCredentials(nullptr, nullptr, nullptr, credentials.ReleaseAndGetAddressOf()), S_OK);
    // Uses the same handle for a second object; the network credentials from the line above are
    // not needed again.
    EXPECT_EQ(Ko_CreateSslCredentials(nullptr, nullptr, credentials.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Crypto::IHash> hmac;
    // A null key is valid when its length is 0, so a null check in Ko_CreateHmac has to take the
    // length into account.
    EXPECT_EQ(Ko_CreateHmac(5, nullptr, 0, hmac.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Crypto::IEncryptionKey> key;
    EXPECT_EQ(Ko_CreateSymmetricKey(5, Key16, 16, key.ReleaseAndGetAddressOf()), S_OK);
    // A null target is accepted here, unlike the null out pointers in the table.
    EXPECT_EQ(store->SaveAs(nullptr), S_OK);
    Ko::Handle<Ko::Net::IUri> uri;
    EXPECT_EQ(Ko_CreateUri(nullptr, uri.ReleaseAndGetAddressOf()), S_OK);  // the empty URI
    // Null parts and port 0 are accepted as well, so none of the parts is required.
    EXPECT_EQ(Ko_CreateUriFromParts(nullptr, nullptr, 0, nullptr, nullptr, nullptr, uri.ReleaseAndGetAddressOf()), S_OK);
    // The store was opened without a name, and Save reports E_NOTIMPL even though SaveAs succeeded
    // before it. Keep this order if the calls are moved, as it shows that SaveAs with null does
    // not make Save work.
    EXPECT_EQ(store->Save(), E_NOTIMPL);
}

}  // namespace null_arguments_net_test
