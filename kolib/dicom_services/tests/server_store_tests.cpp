// Server definitions and "Servers.config": opening, adding, replacing,
// saving, a damaged file kept aside, endpoint kinds, profiles, and the
// association a definition makes, checked against storescp over TLS.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Ko/Ko.h"
#include "association_data.h"
#include "raw_pdu_socket.h"
#include "server_store.h"
#include "test_pki.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace server_store_tests {

namespace fs = std::filesystem;
using Ko::Dicom::Services::IServer;
using Ko::Dicom::Services::IServerStore;

// Gives each test its own temporary data root. GoogleTest builds a new fixture object for every
// test, so Servers.config starts out absent and nothing one test saves reaches the next.
class ServerStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument 1 overwrites a value already in the environment; with 0 a developer's
        // own setting would win and the tests would work on real data. Both variables must be set
        // before a test opens its first store.
        setenv("QUILLMOSS_DATA_ROOT", m_root.path().c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.path().c_str(), 1);
    }

    // Only names the path. The folder is made by opening a store, so a test that wants a file in
    // place beforehand has to create the folder itself.
    fs::path ConfigFile() const { return m_root.path() / "Orvane" / "Servers.config"; }

    // Uses EXPECT rather than ASSERT because an ASSERT needs a function returning void. A failed
    // open therefore does not stop the test here, and callers assert on the returned handle before
    // using it.
    static Ko::Handle<IServerStore> Open()
    {
        Ko::Handle<IServerStore> store;
        EXPECT_EQ(Ko_OpenDicomServerStore(store.ReleaseAndGetAddressOf()), S_OK);
        return store;
    }

    // Returns the whole text of a file. A file that cannot be opened also gives an empty string,
    // so a test that cares about the difference checks that the file exists as well.
    static std::string Read(const fs::path& file)
    {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Built before SetUp runs, so it sees the two variables before they are overwritten. Being
    // declared ahead of m_root, it is also destroyed after the temporary folder.
    qm::test::SavedEnvironment m_saved{"QUILLMOSS_DATA_ROOT", "XDG_DATA_HOME"};
    qm::test::TempFolder m_root{"qm-servers"};
};

// Makes a named definition through the store. Putting it among the stored entries is a separate
// step, so callers pass the result to Add.
Ko::Dicom::Services::Server NewServer(IServerStore* store, const char* name)
{
    Ko::Dicom::Services::Server server;
    EXPECT_EQ(store->CreateServer(Ko::String(name).Get(), server.ReleaseAndGetAddressOf()), S_OK);
    return server;
}

TEST_F(ServerStoreTest, OpeningCreatesTheFolderAndAnEmptyFile)
{
    // Without this check, finding the file later would not prove that opening the store created
    // it.
    ASSERT_FALSE(fs::exists(ConfigFile().parent_path()));
    Ko::Handle<IServerStore> store = Open();
    ASSERT_TRUE(store.Get());
    EXPECT_EQ(store->GetCount(), 0u);
    ASSERT_TRUE(fs::exists(ConfigFile()));
    std::string text = Read(ConfigFile());
    // White space is dropped so that the layout of the empty object stays free: a brace pair split
    // over two lines still reads as {}.
    text.erase(std::remove_if(text.begin(), text.end(), ::isspace), text.end());
    EXPECT_EQ(text, "{}");
    Ko::Dicom::Services::Server none;
    // Three edge cases of an empty store: index 0 is already out of bounds, removing an unknown
    // name counts as success, and a null name is an invalid argument rather than a name not found.
    EXPECT_EQ(store->GetAt(0, none.ReleaseAndGetAddressOf()), E_BOUNDS);
    EXPECT_EQ(store->Remove(Ko::String("unknown").Get()), S_OK);
    EXPECT_EQ(store->Find(nullptr, none.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

TEST_F(ServerStoreTest, AddReplacesByNameAndSaveWritesOneMember)
{
    {
        // This store lives in a block of its own, so it is released before the file is parsed and
        // reopened. What the later checks see has gone through the disk.
        Ko::Handle<IServerStore> store = Open();
        Ko::Dicom::Services::Server first = NewServer(store.Get(), "Main");
        first.GetProperties().SetValue("Uri", Ko::Variant("dicom://first:104"));
        ASSERT_EQ(store->Add(first.Get()), S_OK);
        // Same name, different object. Three Add calls then leave two entries, and the values of
        // "Main" have to be those of this second object.
        Ko::Dicom::Services::Server second = NewServer(store.Get(), "Main");
        second.GetProperties().SetValue("Uri", Ko::Variant("dicom://second:105"));
        second.GetProperties().SetValue("Called", Ko::Variant("PACS"));
        ASSERT_EQ(store->Add(second.Get()), S_OK);
        // The temporary definition lives until the end of the full statement, so the raw pointer
        // stays valid for the length of the Add call.
        ASSERT_EQ(store->Add(NewServer(store.Get(), "Other").Get()), S_OK);
        EXPECT_EQ(store->GetCount(), 2u);
        ASSERT_EQ(store->Save(), S_OK);
    }
    // Reads the file with a JSON parser that shares no code with the store. Python keeps the
    // members in file order, so the printed list checks order as well as names. The path goes in
    // as sys.argv[1] and needs no quoting inside the script.
    const auto parsed = qm::test::RunCommand(
        {"python3", "-c",
         "import json,sys; d=json.load(open(sys.argv[1])); print(list(d), d['Main']['Uri'], d['Main']['Called'])",
         ConfigFile().string()});
    EXPECT_EQ(parsed.output, "['Main', 'Other'] dicom://second:105 PACS\n") << Read(ConfigFile());

    // The wrapper's default constructor opens the store by itself, and the two entries counted
    // next come from the saved file.
    Ko::Dicom::Services::ServerStore reopened;
    ASSERT_TRUE(reopened.Get());
    EXPECT_EQ(reopened.GetCount(), 2u);
    std::vector<std::string> names;
    for (const Ko::Dicom::Services::Server& server : reopened)
        names.push_back(server.GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Main", "Other"}));
    Ko::Dicom::Services::Server found;
    ASSERT_EQ(reopened->Find(Ko::String("Main").Get(), found.ReleaseAndGetAddressOf()), S_OK);
    std::string uri;
    found.GetProperties().GetValue("Uri").TryGetString(uri);
    EXPECT_EQ(uri, "dicom://second:105");
    // Two server objects of one store share their properties.
    Ko::Dicom::Services::Server again = reopened.GetAt(0);
    // The value is set through one object with neither Add nor Save, then read through the other.
    // An edit made by one holder is therefore visible to the other at once.
    again.GetProperties().SetValue("Calling", Ko::Variant("ME"));
    std::string calling;
    found.GetProperties().GetValue("Calling").TryGetString(calling);
    EXPECT_EQ(calling, "ME");
    // Names are case-sensitive. A name that is not found gives 1, which is a success code, so
    // SUCCEEDED cannot tell it from a hit; compare with S_OK.
    EXPECT_EQ(reopened->Find(Ko::String("main").Get(), found.ReleaseAndGetAddressOf()), 1);
    EXPECT_EQ(reopened->Remove(Ko::String("Main").Get()), S_OK);
    EXPECT_EQ(reopened.GetCount(), 1u);
}

TEST_F(ServerStoreTest, AnUnreadableFileIsKeptAsideAndTheStoreOpensEmpty)
{
    // No store has been opened yet, and an ofstream does not create missing folders.
    fs::create_directories(ConfigFile().parent_path());
    // An empty file too (the fuzzer's first find): read, refused, kept aside.
    std::ofstream(ConfigFile()).flush();
    ASSERT_TRUE(Open().Get());
    // Clears away what the first opening set aside. Otherwise the count further down would include
    // that file as well as the one for the damaged text.
    for (const auto& entry : fs::directory_iterator(ConfigFile().parent_path()))
        if (entry.path() != ConfigFile())
            fs::remove(entry.path());
    // Two braces open and none closes. The "Main" member could be read up to the cut, but the
    // count of 0 shows that no partial entry is kept.
    const std::string damaged = "{\"Main\": {\"Uri\": \"dicom://x\"";
    // Truncates the file left by the opening above. The temporary stream is closed at the end of
    // the statement, so the text is on disk before the store reads it.
    std::ofstream(ConfigFile()) << damaged;
    Ko::Handle<IServerStore> store = Open();
    ASSERT_TRUE(store.Get());
    EXPECT_EQ(store->GetCount(), 0u);
    int keptAside = 0;
    for (const auto& entry : fs::directory_iterator(ConfigFile().parent_path())) {
        // With start position 0, rfind can match only at the beginning of the name, which makes
        // this a prefix test. Whatever follows "bad-" is left open.
        if (entry.path().filename().string().rfind("Servers.config.bad-", 0) == 0) {
            ++keptAside;
            EXPECT_EQ(Read(entry.path()), damaged);
        }
    }
    EXPECT_EQ(keptAside, 1);
    EXPECT_TRUE(fs::exists(ConfigFile()));
}

TEST(ServerDefinition, EndpointKindsAndTheProfilesContexts)
{
    struct Case {
        const char* uri;
        int kind;
    };
    // The kind follows from the scheme alone, compared without regard to case: dicom 1, dicoms 2,
    // http 3, https 4, and 0 for another scheme or no URI. A missing port does not matter.
    const Case cases[] = {{"dicom://host:104", 1}, {"DICOMS://host", 2}, {"dicoms://host:2762", 2},
                          {"http://host/wado", 3}, {"HTTPS://host", 4},   {"ftp://host", 0},
                          {"not a uri", 0},        {"", 0}};
    for (const Case& c : cases) {
        Ko::PropertySet set("S");
        if (*c.uri)
            set.SetValue("Uri", Ko::Variant(c.uri));
        // The handle holds a reference of its own, so the Release below gives back the one that
        // came with new and leaves the handle as sole owner.
        Ko::Handle<Vu::Dicom::Services::Server> server(new Vu::Dicom::Services::Server(set.Get()));
        server->Release();
        EXPECT_EQ(server->GetEndpointKind(), c.kind) << c.uri;
    }

    // "Profile" / "Store" / <abstract syntax> / "Transfer": the contexts to propose.
    Ko::PropertySet syntax("1.2.840.10008.5.1.4.1.1.7");
    syntax.SetValue("Transfer", Ko::Variant{Ko::Variant("1.2.840.10008.1.2.4.80"), Ko::Variant("1.2.840.10008.1.2.1")});
    Ko::PropertySet store("Store");
    Ko::Variant syntaxValue;
    // A property set is nested by wrapping it in a variant. The levels are therefore built from
    // the inside out: syntax, "Store", "Profile", and last the definition.
    Ko_InitVariantFromProps(&syntaxValue, syntax.Get());
    store.SetValue("1.2.840.10008.5.1.4.1.1.7", syntaxValue);
    Ko::PropertySet profiles("Profile");
    Ko::Variant storeValue;
    Ko_InitVariantFromProps(&storeValue, store.Get());
    profiles.SetValue("Store", storeValue);
    Ko::PropertySet definition("S");
    Ko::Variant profileValue;
    Ko_InitVariantFromProps(&profileValue, profiles.Get());
    definition.SetValue("Profile", profileValue);
    Ko::Handle<IServer> made;
    ASSERT_EQ(Ko_CreateDicomServer(definition.Get(), made.ReleaseAndGetAddressOf()), S_OK);
    // Gets from the interface to the implementing object, on which ApplyProfile can be called
    // directly.
    Ko::Handle<Vu::Dicom::Services::Server> server = Vu::Dicom::Services::Server::From(made.Get());
    ASSERT_TRUE(server.Get());
    Vu::Dicom::AssociationDataPtr request = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(1));
    // The profile has no "Query" section, so this adds nothing and raises no error. The single
    // context found after the next call thus comes from "Store".
    server->ApplyProfile(*request.Get(), "Query");
    EXPECT_EQ(request->contexts.size(), 0u);
    server->ApplyProfile(*request.Get(), "Store");
    ASSERT_EQ(request->contexts.size(), 1u);
    EXPECT_EQ(request->contexts[0]->abstractSyntax, "1.2.840.10008.5.1.4.1.1.7");
    ASSERT_EQ(request->contexts[0]->transferSyntaxes.size(), 2u);
    EXPECT_EQ(std::string(request->contexts[0]->transferSyntaxes[0]->uid), "1.2.840.10008.1.2.4.80");
    EXPECT_EQ(Ko_CreateDicomServer(nullptr, made.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

// A "dicoms" definition reaches storescp +tls only when its certificate is
// good for the URI's host, or when the definition accepts untrusted peers.
TEST_F(ServerStoreTest, TlsDefinitionsCheckTheServer)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp") && qm::test::HavePeer("openssl"), "DCMTK's storescp, openssl");
    ko_net_test::TestPki pki;
    {
        // The definitions below are handed no store object, so the test CA is added to the library
        // store and saved before the first of them connects.
        Ko::CertificateStore own;
        ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, own.ReleaseAndGetAddressOf()), S_OK);
        Ko::CertificateStore ca;
        ko_net_test::Text caPath(pki.Path("ca.crt"));
        ASSERT_EQ(Ko_OpenCertStore(caPath, Ko::CertificateStoreFile, ca.ReleaseAndGetAddressOf()), S_OK);
        Ko::Certificate c;
        ASSERT_EQ(ca->First(c.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(own->Add(c.Get(), nullptr), S_OK);
        ASSERT_EQ(own->Save(), S_OK);
    }
    struct Case {
        const char* certificate;
        bool acceptUntrusted;
        bool connects;
    };
    // The second and fourth rows use the same certificate, so AcceptUntrusted alone turns a
    // refused connection into an accepted one.
    const Case cases[] = {{"server", false, true}, {"wronghost", false, false}, {"unknownca", false, false},
                          {"wronghost", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.certificate) + (c.acceptUntrusted ? " accepting untrusted" : ""));
        int port = 0;
        // Each row needs its own listener because the certificate is a command-line argument. The
        // port in use comes back through the last parameter.
        auto storescp = dicom_test::StartListener(
            [&](int p) {
                // All certificates are served with the one server.key, so each must have been
                // issued for that key. With -ic storescp ignores the client's certificate, and
                // only our check of the server decides the outcome.
                return std::vector<std::string>{"storescp", "+tls", pki.Path("server.key"),
                                                pki.Path(std::string(c.certificate) + ".crt"), "-ic", std::to_string(p)};
            },
            port);
        ASSERT_TRUE(storescp);
        Ko::PropertySet set("Tls");
        // The host is part of the test: "localhost" is the name that the "server" certificate has
        // to be good for.
        set.SetValue("Uri", Ko::Variant(("dicoms://localhost:" + std::to_string(port)).c_str()));
        set.SetValue("Called", Ko::Variant("STORESCP"));
        set.SetValue("Calling", Ko::Variant("KOTEST"));
        // The other rows leave the property unset, so they test the default, which is to refuse.
        if (c.acceptUntrusted) {
            Ko::Variant on;
            Ko_InitVariantFromBool(&on, TRUE);
            set.SetValue("AcceptUntrusted", on);
        }
        Ko::Handle<Vu::Dicom::Services::Server> server(new Vu::Dicom::Services::Server(set.Get()));
        server->Release();
        // Nothing has been negotiated yet, so the request can still be read and given a context
        // before Request is called.
        Ko::Handle<Ko::Dicom::IAssociation> association = server->CreateAssociation();
        ASSERT_TRUE(association.Get());
        Ko::Handle<Ko::Dicom::IAssociationData> request;
        ASSERT_EQ(association->GetRequest(request.ReleaseAndGetAddressOf()), S_OK);
        Ko::String implementation;
        ASSERT_EQ(request->GetImplementationClassUid(implementation.ReleaseAndGetAddressOf()), S_OK);
        // The suffix is 11 characters long. Text and number must change together, and a UID
        // shorter than that would make substr throw.
        EXPECT_EQ(implementation.ToStdString().substr(implementation.ToStdString().size() - 11), ".7876.3.100");
        Ko::Handle<Ko::Dicom::IPresentationContext> context;
        ASSERT_EQ(request->AddPresentationContext(Ko::String("1.2.840.10008.1.1").Get(), context.ReleaseAndGetAddressOf()),
                  S_OK);
        context->AddTransferSyntax(Ko::String("1.2.840.10008.1.2").Get());
        Ko::Dicom::IAssociationTimeouts* timeouts = nullptr;
        // QueryInterface hands out a reference on a raw pointer, which the Release after
        // SetTimeouts gives back.
        ASSERT_EQ(association->QueryInterface(Ko::Dicom::IAssociationTimeouts::IID, reinterpret_cast<void**>(&timeouts)),
                  S_OK);
        timeouts->SetTimeouts(5000, 5000, 5000);
        timeouts->Release();
        const HRESULT requested = association->Request();
        if (c.connects) {
            EXPECT_EQ(requested, S_OK);
            EXPECT_EQ(association->ReleaseAssociation(), S_OK);
        } else {
            // Pins only that the request fails, not the code, which is printed in hex for a
            // diagnosis.
            EXPECT_TRUE(FAILED(requested)) << std::hex << requested;
        }
    }
}

// With "Lab2" stored before "Lab", a definition naming "Lab" presents
// "Lab", not the first subject that merely contains the text.
TEST_F(ServerStoreTest, PresentedCertificateTakesTheExactSubjectFirst)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("openssl"), "openssl");
    qm::test::TempFolder folder{"qm-lab-certs"};
    Ko::CertificateStore own;
    ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, own.ReleaseAndGetAddressOf()), S_OK);
    for (const char* name : {"Lab2", "Lab"}) {
        const std::string base = (folder.path() / name).string();
        // The certificates are self-signed, and -nodes leaves the key without a passphrase, so
        // openssl does not stop to ask for one.
        ko_net_test::Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", base + ".key", "-out",
                              base + ".crt", "-subj", std::string("/CN=") + name, "-days", "2"});
        Ko::CertificateStore file;
        ko_net_test::Text path(base + ".crt");
        ASSERT_EQ(Ko_OpenCertStore(path, Ko::CertificateStoreFile, file.ReleaseAndGetAddressOf()), S_OK);
        Ko::Certificate c;
        ASSERT_EQ(file->First(c.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(own->Add(c.Get(), nullptr), S_OK);
    }
    struct Case {
        const char* wanted;
        const char* presented;  // empty: none
    };
    // An exact subject wins; failing that, the first stored subject containing the text is taken,
    // so "La" and "ab" both give "Lab2". "lab" differs in case and "Lab3" is contained in neither
    // subject. The empty text finds nothing, although every subject contains it.
    const Case cases[] = {{"Lab", "Lab"}, {"Lab2", "Lab2"}, {"La", "Lab2"}, {"ab", "Lab2"}, {"lab", ""},
                          {"Lab3", ""},   {"", ""}};
    for (const Case& c : cases) {
        Ko::Handle<Ko::ICertificate> chosen = Vu::Dicom::Services::FindPresentedCertificate(own.Get(), c.wanted);
        std::string subject;
        // With no certificate chosen the subject stays empty, which is how the table writes
        // "none".
        if (chosen.Get()) {
            Ko::String text;
            ASSERT_EQ(chosen->GetSubject(text.ReleaseAndGetAddressOf()), S_OK);
            subject = text.ToStdString();
        }
        EXPECT_EQ(subject, c.presented) << c.wanted;
    }
    EXPECT_FALSE(Vu::Dicom::Services::FindPresentedCertificate(nullptr, "Lab").Get());
}

}  // namespace server_store_tests
