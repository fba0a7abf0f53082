// Certificate stores of every kind against certificates made by openssl.
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include "Ko/Certificate.h"
#include "certificate.h"
#include "net_test_helpers.h"
#include "test_pki.h"
#include "testsupport/isolated_folders.h"

namespace certificate_store_tests {

using namespace ko_net_test;

// Shares one set of openssl-made certificates among all its tests, since making them is suite
// work, and gives each test a fresh data root, so that stores kept under it start out empty. Tests
// open stores through Open and read them through All and Subject.
class CertificateStores : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without openssl the pointer stays null, and SetUp checks it before a test body uses it.
        if (qm::test::HavePeer("openssl"))
            s_pki = new TestPki();
    }
    static void TearDownTestSuite()
    {
        delete s_pki;
        s_pki = nullptr;
    }

    void SetUp() override
    {
        QM_REQUIRE_PEER(s_pki != nullptr, "openssl");
        // The last argument makes setenv replace a value that is already set. Both variables have
        // to point into the test's folder before the first store is opened.
        setenv("QUILLMOSS_DATA_ROOT", m_root.path().c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.path().c_str(), 1);
    }

    // Opens a store and checks the result code. An empty name is passed as a null string, not as
    // an empty one. The check does not end the test, and after an expected failure the returned
    // store is null, so a test that goes on to use the store asserts it first where a failure is
    // likely.
    static Ko::CertificateStore Open(const std::string& name, UINT kind, HRESULT expected = S_OK)
    {
        Ko::CertificateStore store;
        Text text(name);
        EXPECT_EQ(Ko_OpenCertStore(name.empty() ? nullptr : static_cast<KoString*>(text), kind,
                                   store.ReleaseAndGetAddressOf()),
                  expected);
        return store;
    }

    // Collects the certificates in store order by walking First and Next. It also checks how the
    // walk ends, so an empty store passes only when First itself reports the end.
    static std::vector<Ko::Certificate> All(Ko::ICertificateStore* store)
    {
        std::vector<Ko::Certificate> found;
        Ko::Certificate current;
        HRESULT result = store->First(current.ReleaseAndGetAddressOf());
        while (result == S_OK) {
            found.push_back(current);
            // Next finds its place from the current certificate, so the result goes into a second
            // variable; ReleaseAndGetAddressOf on `current` would release that certificate before
            // the call could use it.
            Ko::Certificate next;
            result = store->Next(current.Get(), next.ReleaseAndGetAddressOf());
            current = next;
        }
        // The end is S_FALSE, a success code, so the loop compares with S_OK; a real error would
        // stop the walk too and then fail here.
        EXPECT_EQ(result, 1);
        return found;
    }

    static std::string Subject(Ko::ICertificate* c)
    {
        KoString* s = nullptr;
        EXPECT_EQ(c->GetSubject(&s), S_OK);
        return TextOf(s);
    }

    // openssl's "C = US, O = X, CN = y" as the values alone.
    static std::string OpensslNameValues(const std::string& line)
    {
        // The separator is captured and put back while the attribute name and " = " are dropped:
        // "C = US, O = X" becomes "US, X". The pattern needs the spaces around the equals sign.
        return std::regex_replace(line, std::regex("(^|, )[A-Za-z]+ = "), "$1");
    }

    static TestPki* s_pki;
    qm::test::TempFolder m_root{"qm-certs"};
    // Built together with the fixture, thus before SetUp changes the two variables.
    qm::test::SavedEnvironment m_saved{"QUILLMOSS_DATA_ROOT", "XDG_DATA_HOME"};
};

TestPki* CertificateStores::s_pki = nullptr;

TEST_F(CertificateStores, Pkcs12WithoutPasswordOpensAndTextsAgreeWithOpenssl)
{
    Ko::CertificateStore store = Open(s_pki->Path("client.p12"), Ko::CertificateStorePkcs12);
    ASSERT_TRUE(store.Get());
    Ko::Certificate first;
    ASSERT_EQ(store->First(first.ReleaseAndGetAddressOf()), S_OK);

    // Runs openssl for one field and keeps what follows the first '=', without the line end:
    // "serial=0A\n" gives "0A". Later equals signs, as in "subject=O = X", stay for
    // OpensslNameValues to handle.
    auto field = [&](const char* option) {
        std::string line = Openssl({"x509", "-in", s_pki->Path("client.crt"), "-noout", option});
        line = line.substr(line.find('=') + 1);
        return line.substr(0, line.find_last_not_of("\r\n") + 1);
    };
    EXPECT_EQ(Subject(first.Get()), OpensslNameValues(field("-subject")));
    KoString* issuer = nullptr;
    ASSERT_EQ(first->GetIssuer(&issuer), S_OK);
    EXPECT_EQ(TextOf(issuer), OpensslNameValues(field("-issuer")));
    KoString* serial = nullptr;
    ASSERT_EQ(first->GetSerialNumber(&serial), S_OK);
    EXPECT_EQ(TextOf(serial), field("-serial"));
    // A fixed text as well, so that the comparison with openssl cannot pass merely because both
    // sides came out equally wrong.
    EXPECT_EQ(Subject(first.Get()), "Quillmoss Tests, Test Client");
}

TEST_F(CertificateStores, Pkcs12WithAPasswordFails)
{
    // The code is written as an unsigned hex literal that does not fit a signed 32-bit HRESULT,
    // hence the cast.
    Ko::CertificateStore store = Open(s_pki->Path("client-password.p12"), Ko::CertificateStorePkcs12,
                                      static_cast<HRESULT>(0x80070056));
    EXPECT_FALSE(store.Get());
}

TEST_F(CertificateStores, LibraryStoreIsCreatedAndKeepsWhatIsSaved)
{
    const std::string file = (m_root.path() / "Orvane" / "Ko.sst").string();
    // Makes sure that the file seen below was created by Open and is not left from elsewhere.
    ASSERT_FALSE(std::filesystem::exists(file));
    Ko::CertificateStore store = Open("", Ko::CertificateStoreLibrary);
    ASSERT_TRUE(store.Get());
    EXPECT_TRUE(std::filesystem::exists(file));
    // The empty serialized store: header, then the end element.
    EXPECT_EQ(ReadFile(file), std::string("\0\0\0\0CERT", 8) + std::string(12, '\0'));

    // The order of this list is the order expected from the reopened store below.
    for (const char* name : {"server.crt", "client.crt", "ca.crt"}) {
        Ko::CertificateStore source = Open(s_pki->Path(name), Ko::CertificateStoreFile);
        Ko::Certificate c;
        ASSERT_EQ(source->First(c.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(store->Add(c.Get(), nullptr), S_OK);
        ASSERT_EQ(store->Add(c.Get(), nullptr), S_OK);  // replaces, one copy stays
    }
    ASSERT_EQ(store->Save(), S_OK);

    Ko::CertificateStore reopened = Open("", Ko::CertificateStoreLibrary);
    const auto all = All(reopened.Get());
    // Six calls to Add leave three certificates, as each second one replaces the first.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(Subject(all[0].Get()), "localhost");
    EXPECT_EQ(Subject(all[1].Get()), "Quillmoss Tests, Test Client");
    EXPECT_EQ(Subject(all[2].Get()), "US, Quillmoss Tests, Quillmoss Test CA");

    // The file holds each certificate's DER form as a certificate element.
    const std::string bytes = ReadFile(file);
    const std::string der = Openssl({"x509", "-in", s_pki->Path("client.crt"), "-outform", "der"});
    const std::size_t at = bytes.find(der);
    ASSERT_NE(at, std::string::npos);
    // Keeps the offsets below from wrapping around: the element's 12-byte header has to fit in
    // front of the DER bytes.
    ASSERT_GE(at, 12u);
    // Reads four bytes, lowest first, so 20 00 00 00 in hex is 32. The step through unsigned char
    // keeps a byte such as 0xff from being sign-extended over the higher ones.
    const auto u32 = [&](std::size_t offset) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + 3])) << 24;
    };
    // The header is three such numbers, directly ahead of the data: 32, 1 and the length of the
    // DER bytes.
    EXPECT_EQ(u32(at - 12), 32u);
    EXPECT_EQ(u32(at - 8), 1u);
    EXPECT_EQ(u32(at - 4), der.size());
}

// Whether the certificate came with a private key that is its own.
bool CarriesItsKey(Ko::ICertificate* certificate)
{
    // Goes from the public interface to the library's own object, because the key is looked up in
    // its entry.
    Ko::Handle<Vu::Certificate> ours = Vu::Certificate::From(certificate);
    const ko::certificate_entry& entry = *ours->Entry();
    // X509_check_private_key returns 1 only when the key matches the certificate's public key, so
    // a foreign key counts as none. The null test comes first and skips the call when there is no
    // key.
    return entry.key && X509_check_private_key(entry.x509, entry.key) == 1;
}

// A PKCS #12 certificate saved in the library store keeps its key, sealed
// under the user's key: a user without that key (or a damaged seal) gets the
// certificate alone, and saving then does not lose the sealed key.
TEST_F(CertificateStores, TheLibraryStoreKeepsAnImportedKeySealed)
{
    const std::string file = (m_root.path() / "Orvane" / "Ko.sst").string();
    {
        Ko::CertificateStore store = Open("", Ko::CertificateStoreLibrary);
        Ko::CertificateStore p12 = Open(s_pki->Path("client.p12"), Ko::CertificateStorePkcs12);
        Ko::CertificateStore ca = Open(s_pki->Path("ca.crt"), Ko::CertificateStoreFile);
        // The client certificate goes in first and the CA second, so below index 0 is the one with
        // a key and index 1 the one without.
        for (Ko::ICertificateStore* source : {p12.Get(), ca.Get()}) {
            Ko::Certificate c;
            ASSERT_EQ(source->First(c.ReleaseAndGetAddressOf()), S_OK);
            ASSERT_EQ(store->Add(c.Get(), nullptr), S_OK);
        }
        ASSERT_EQ(store->Save(), S_OK);
    }
    const std::string saved = ReadFile(file);
    // Rules out a PEM copy of the key; the two searches further down look for its binary form.
    EXPECT_EQ(saved.find("PRIVATE KEY"), std::string::npos);
    // The RSA key's own DER form lies inside every clear encoding of it.
    const std::string rsaDer = Openssl({"rsa", "-in", s_pki->Path("client.key"), "-outform", "der", "-traditional"});
    // Shows that openssl really returned a key. The searches mean nothing with an empty string,
    // and the slice from the middle needs its full 64 bytes.
    ASSERT_GT(rsaDer.size(), 1000u);
    EXPECT_EQ(saved.find(rsaDer), std::string::npos);
    // A piece from the middle also finds a clear copy whose beginning or end was changed.
    EXPECT_EQ(saved.find(rsaDer.substr(rsaDer.size() / 2, 64)), std::string::npos);
    const std::string sealedId("\x00\x80\x00\x00\x00\x00\x00\x00", 8);
    const std::size_t sealedAt = saved.find(sealedId);
    // The position is used again at the end, to damage the sealed data.
    ASSERT_NE(sealedAt, std::string::npos);
    ASSERT_EQ(saved.find(sealedId, sealedAt + 1), std::string::npos);  // the CA has no key

    // Opens the store anew at each call, so it shows what is in the file under the current
    // XDG_DATA_HOME. The certificates it returns outlive the store they were listed from.
    auto reopened = [&] {
        Ko::CertificateStore store = Open("", Ko::CertificateStoreLibrary);
        return All(store.Get());
    };
    {
        const auto all = reopened();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(Subject(all[0].Get()), "Quillmoss Tests, Test Client");
        EXPECT_TRUE(CarriesItsKey(all[0].Get()));
        EXPECT_FALSE(CarriesItsKey(all[1].Get()));
    }

    // Another user's copy of the file, under that user's own key: the
    // certificate loads without the key, and a save keeps the sealed key as
    // it was.
    qm::test::TempFolder otherUser{"qm-other-user"};
    const std::filesystem::path otherFile = otherUser.path() / "Orvane" / "Ko.sst";
    std::filesystem::create_directories(otherFile.parent_path());
    // The copy has to be in place before the store is opened, since opening a library store
    // without a file creates an empty one.
    WriteFile(otherFile.string(), saved);
    // Only this variable moves; QUILLMOSS_DATA_ROOT still names the first folder.
    setenv("XDG_DATA_HOME", otherUser.path().c_str(), 1);
    {
        Ko::CertificateStore store = Open("", Ko::CertificateStoreLibrary);
        const auto all = All(store.Get());
        ASSERT_EQ(all.size(), 2u);
        EXPECT_FALSE(CarriesItsKey(all[0].Get()));
        ASSERT_EQ(store->Save(), S_OK);
    }
    // Compared byte for byte: the sealed key that could not be opened was written back unchanged,
    // and nothing else in the file moved.
    EXPECT_EQ(ReadFile(otherFile.string()), saved);
    setenv("XDG_DATA_HOME", m_root.path().c_str(), 1);
    // Back with the first user the key opens again, so its absence above came from the change of
    // user and not from the file.
    EXPECT_TRUE(CarriesItsKey(reopened()[0].Get()));

    // A damaged seal gives the certificate alone; the store still opens.
    std::string damaged = saved;
    // Skips the element's 12-byte header and flips one bit at offset 40 of the sealed data. Header
    // and length stay intact, so the file can still be walked and only the seal is wrong.
    damaged[sealedAt + 12 + 40] = static_cast<char>(damaged[sealedAt + 12 + 40] ^ 0x01);
    WriteFile(file, damaged);
    const auto all = reopened();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FALSE(CarriesItsKey(all[0].Get()));
}

// A store file of the older layout (no key elements, no hash property) loads.
TEST_F(CertificateStores, AStoreFileWithoutKeysStillLoads)
{
    const std::string der = Openssl({"x509", "-in", s_pki->Path("client.crt"), "-outform", "der"});
    // The reverse of reading a field: four bytes, lowest first, so 32 becomes 20 00 00 00 in hex.
    // The braces make a string of exactly these four characters, NULs included.
    const auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    const std::string file = (m_root.path() / "old.sst").string();
    // Built by hand: the 8-byte header, one certificate element (32, 1, length, DER) and an end
    // element of three zeros.
    WriteFile(file, std::string("\0\0\0\0CERT", 8) + u32(32) + u32(1) + u32(static_cast<std::uint32_t>(der.size())) +
                        der + u32(0) + u32(0) + u32(0));
    Ko::CertificateStore store = Open(file, Ko::CertificateStoreFile);
    const auto all = All(store.Get());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(Subject(all[0].Get()), "Quillmoss Tests, Test Client");
    EXPECT_FALSE(CarriesItsKey(all[0].Get()));
}

TEST_F(CertificateStores, FindBySubjectAndIssuer)
{
    Ko::CertificateStore store = Open("", Ko::CertificateStoreMemory);
    for (const char* name : {"server.crt", "client.crt"}) {
        Ko::CertificateStore source = Open(s_pki->Path(name), Ko::CertificateStoreFile);
        Ko::Certificate c;
        ASSERT_EQ(source->First(c.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(store->Add(c.Get(), nullptr), S_OK);
    }
    Ko::Certificate found;
    // A null text sets no condition, so the first certificate added is found, which is the
    // server's.
    ASSERT_EQ(store->Find(Ko::CertificateFindSubject, nullptr, found.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(Subject(found.Get()), "localhost");
    // Lower case and only a part of the subject: the search ignores case and matches inside the
    // text.
    Text client("test client");
    ASSERT_EQ(store->Find(Ko::CertificateFindSubject, client, found.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(Subject(found.Get()), "Quillmoss Tests, Test Client");
    Text nobody("nobody at all");
    // The two kinds of search report no match differently: by subject it is an error code, by
    // issuer the success code S_FALSE. A caller that tests only for failure would miss the second.
    EXPECT_EQ(store->Find(Ko::CertificateFindSubject, nobody, found.ReleaseAndGetAddressOf()), Ko::CRYPT_E_NOT_FOUND_RESULT);
    EXPECT_EQ(store->Find(Ko::CertificateFindIssuer, nobody, found.ReleaseAndGetAddressOf()), 1);
    // ReleaseAndGetAddressOf had already dropped the earlier match, so this shows that the failed
    // search stored nothing.
    EXPECT_FALSE(found.Get());
    Text ca("Quillmoss Test CA");
    EXPECT_EQ(store->Find(Ko::CertificateFindIssuer, ca, found.ReleaseAndGetAddressOf()), S_OK);
    // A string object whose own text pointer is null is refused, unlike the null string above,
    // which matches the first certificate.
    KoString noText{nullptr, 0, 1, 0};
    EXPECT_EQ(store->Find(Ko::CertificateFindSubject, &noText, found.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

TEST_F(CertificateStores, RemoveTellsWhetherItDeleted)
{
    Ko::CertificateStore source = Open(s_pki->Path("server.crt"), Ko::CertificateStoreFile);
    Ko::Certificate c;
    ASSERT_EQ(source->First(c.ReleaseAndGetAddressOf()), S_OK);
    Ko::CertificateStore store = Open("", Ko::CertificateStoreMemory);
    // The certificate comes from another store and has not been added here yet, so there is
    // nothing to delete.
    EXPECT_EQ(store->Remove(c.Get()), Ko::CRYPT_E_NOT_FOUND_RESULT);
    Ko::Certificate copy;
    // The second argument receives the certificate as the store holds it; other tests pass null
    // when they don't need it.
    ASSERT_EQ(store->Add(c.Get(), copy.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_TRUE(copy.Get());
    EXPECT_EQ(store->Remove(c.Get()), S_OK);
    EXPECT_EQ(All(store.Get()).size(), 0u);
    EXPECT_EQ(store->Save(), E_NOTIMPL);  // memory stores have no file
}

TEST_F(CertificateStores, SystemStores)
{
    Ko::CertificateStore root = Open("ROOT", Ko::CertificateStoreSystem);
    ASSERT_TRUE(root.Get());
    // Depends on the machine's installed root certificates, so a system with ten or fewer fails
    // here.
    EXPECT_GT(All(root.Get()).size(), 10u);
    EXPECT_EQ(root->Save(), E_NOTIMPL);

    // The user's "MY" keeps what is added at once.
    {
        Ko::CertificateStore my = Open("MY", Ko::CertificateStoreSystem);
        Ko::CertificateStore p12 = Open(s_pki->Path("client.p12"), Ko::CertificateStorePkcs12);
        Ko::Certificate c;
        ASSERT_EQ(p12->First(c.ReleaseAndGetAddressOf()), S_OK);
        // There is no Save after this; the block closes the store, and the one opened next has to
        // find the certificate.
        ASSERT_EQ(my->Add(c.Get(), nullptr), S_OK);
    }
    Ko::CertificateStore again = Open("MY", Ko::CertificateStoreSystem);
    // Exactly one, which also needs "MY" to have been empty when the test began.
    ASSERT_EQ(All(again.Get()).size(), 1u);
    // A system store's name must not lead out of its folder, so this one is refused as an
    // argument.
    Open("../escape", Ko::CertificateStoreSystem, E_INVALIDARG);
}

TEST_F(CertificateStores, FileStoresAndTheirFaults)
{
    // Opening a file store does not create a missing file, unlike the library store, and the code
    // differs from the one for unreadable content.
    Open(s_pki->Path("absent.sst"), Ko::CertificateStoreFile, static_cast<HRESULT>(0x80070002));
    // These files go into the certificate folder shared by the whole suite, so their names must
    // not clash with those other tests rely on.
    const std::string broken = s_pki->Path("broken.sst");
    // The header is good, but the one element announces 65535 bytes (ff ff 00 00) and the file
    // ends right after it.
    WriteFile(broken, std::string("\0\0\0\0CERT", 8) + std::string("\x20\0\0\0\x01\0\0\0\xff\xff\0\0", 12));
    Open(broken, Ko::CertificateStoreFile, static_cast<HRESULT>(0x80092003));
    // Text that is neither a serialized store nor a certificate gives the same code as the cut-off
    // store.
    WriteFile(broken, "not a certificate at all");
    Open(broken, Ko::CertificateStoreFile, static_cast<HRESULT>(0x80092003));

    // SaveAs writes a serialized store that opens as a file store.
    Ko::CertificateStore pem = Open(s_pki->Path("ca.crt"), Ko::CertificateStoreFile);
    const std::string saved = s_pki->Path("saved.sst");
    Ko::Path target(saved);
    ASSERT_EQ(pem->SaveAs(target.Get()), S_OK);
    EXPECT_EQ(pem->SaveAs(nullptr), S_OK);
    Ko::CertificateStore reopened = Open(saved, Ko::CertificateStoreFile);
    EXPECT_EQ(All(reopened.Get()).size(), 1u);
    // A store opened from a named file has a place to save to, where the memory store answers
    // E_NOTIMPL.
    EXPECT_EQ(reopened->Save(), S_OK);
    // Without a name: an empty memory store.
    Ko::CertificateStore unnamed = Open("", Ko::CertificateStoreFile);
    EXPECT_EQ(All(unnamed.Get()).size(), 0u);
}

}  // namespace certificate_store_tests
