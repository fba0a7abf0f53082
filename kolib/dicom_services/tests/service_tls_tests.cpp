// Service jobs over TLS against storescp +tls that demands a client
// certificate (+cf ca.crt): our PKCS #12 certificate gets verify and store
// through, while a server certificate for another host or from an unknown CA
// still fails the job; a "dicoms" definition whose "Cert" names a
// certificate imported with its key into the library's store gets through,
// while one that names no certificate of ours, or one kept without a key, is
// turned away.
#include <gtest/gtest.h>

#include "net_test_helpers.h"
#include "service_test_support.h"
#include "test_pki.h"
#include "testsupport/isolated_folders.h"

namespace service_tls_tests {

namespace fs = std::filesystem;
using namespace service_test;

class ServicesOverTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HavePeer("storescp") && qm::test::HavePeer("openssl") &&
                            qm::test::HavePeer("dump2dcm"),
                        "DCMTK's storescp and dump2dcm, openssl");
        setenv("QUILLMOSS_DATA_ROOT", m_root.path().c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.path().c_str(), 1);
        m_pki = std::make_unique<ko_net_test::TestPki>();
        // The library's own store trusts the test CA.
        ASSERT_NO_FATAL_FAILURE(AddToOwnStore("ca.crt", Ko::CertificateStoreFile));
        m_file = DumpToFile(m_root.path(), "one",
                            "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n(0008,0018) UI [1.2.826.0.1.3680043.10.1234.66.1]\n"
                            "(0010,0010) PN [Tls^Test]\n(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n"
                            "(0028,0010) US 2\n(0028,0011) US 2\n(0028,0100) US 8\n(0028,0101) US 8\n"
                            "(0028,0102) US 7\n(0028,0103) US 0\n(7fe0,0010) OB 01\\02\\03\\04\n");
    }

    // The first certificate of the PKI file, saved in the library's own store.
    void AddToOwnStore(const std::string& file, UINT kind)
    {
        Ko::CertificateStore own;
        ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, own.ReleaseAndGetAddressOf()), S_OK);
        Ko::CertificateStore source;
        ko_net_test::Text path(m_pki->Path(file));
        ASSERT_EQ(Ko_OpenCertStore(path, kind, source.ReleaseAndGetAddressOf()), S_OK);
        Ko::Certificate c;
        ASSERT_EQ(source->First(c.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(own->Add(c.Get(), nullptr), S_OK);
        ASSERT_EQ(own->Save(), S_OK);
    }

    std::unique_ptr<qm::test::PeerProcess> StartTlsStorescp(int& port, const std::string& certificate,
                                                            const fs::path& out)
    {
        return dicom_test::StartListener(
            [&](int p) {
                return std::vector<std::string>{"storescp",           "-aet", "SCP", "+tls", m_pki->Path("server.key"),
                                                m_pki->Path(certificate), "+cf", m_pki->Path("ca.crt"), "-od",
                                                out.string(),         std::to_string(p)};
            },
            port);
    }

    // A "dicoms" definition of localhost, so that the server certificate's
    // name is checked.
    Ko::Handle<Ko::Dicom::Services::IServer> Definition(int port, const char* cert, bool acceptUntrusted)
    {
        Ko::PropertySet set("Tls");
        set.SetValue("Uri", Ko::Variant(("dicoms://localhost:" + std::to_string(port)).c_str()));
        set.SetValue("Called", Ko::Variant("SCP"));
        set.SetValue("Calling", Ko::Variant("KOTEST"));
        if (cert)
            set.SetValue("Cert", Ko::Variant(cert));
        Ko::Variant seconds;
        Ko_InitVariantFromUInt32(&seconds, 10);
        for (const char* limit : {"ConnectTimeout", "AcseTimeout", "DimseTimeout"})
            set.SetValue(limit, seconds);
        if (acceptUntrusted) {
            Ko::Variant on;
            Ko_InitVariantFromBool(&on, TRUE);
            set.SetValue("AcceptUntrusted", on);
        }
        Ko::Handle<Ko::Dicom::Services::IServer> server;
        EXPECT_EQ(Ko_CreateDicomServer(set.Get(), server.ReleaseAndGetAddressOf()), S_OK);
        return server;
    }

    // One job over the association or definition, with our file to send;
    // it completes, or fails, as the case expects.
    void RunJob(IUnknown* over, const GUID& kind, bool completes, qm::test::PeerProcess& peer)
    {
        Ko::Handle<Ko::Dicom::Services::IService> service = NewService(over, kind);
        ASSERT_TRUE(service.Get());
        Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
        ASSERT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Ko::Dicom::IDataset> dataset;
        ASSERT_EQ(Ko_ReadDicomFile(Ko::Path(m_file.string()).Get(), dataset.ReleaseAndGetAddressOf()), S_OK);
        assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get())->Write(dataset.Get());
        service->SetReader(reader.Get());
        const HRESULT result = service->Run();
        if (completes) {
            EXPECT_EQ(result, S_OK) << peer.Output() << ko_net_test::RecordedMessage();
            EXPECT_EQ(service->GetState(), Ko::JobCompleted);
        } else {
            EXPECT_TRUE(FAILED(result)) << std::hex << result << peer.Output();
            EXPECT_EQ(service->GetState(), Ko::JobFailed);
        }
    }

    // Our file arrived in the peer's folder, or nothing did.
    void ExpectArrived(const fs::path& out, bool arrives)
    {
        std::vector<fs::path> arrived;
        for (const auto& entry : fs::directory_iterator(out))
            arrived.push_back(entry.path());
        ASSERT_EQ(arrived.size(), arrives ? 1u : 0u);
        if (arrives) {
            EXPECT_EQ(DumpLines(arrived[0]), DumpLines(m_file));
        }
    }

    qm::test::SavedEnvironment m_saved{"QUILLMOSS_DATA_ROOT", "XDG_DATA_HOME"};
    qm::test::TempFolder m_root{"qm-service-tls"};
    std::unique_ptr<ko_net_test::TestPki> m_pki;
    fs::path m_file;
};

// Our PKCS #12 certificate in the association's credentials: both jobs get
// past the demand, and the server is still checked while we present one.
TEST_F(ServicesOverTls, OurPkcs12CertificateGetsJobsPastAPeerThatDemandsOne)
{
    Ko::CertificateStore p12;
    ko_net_test::Text path(m_pki->Path("client.p12"));
    ASSERT_EQ(Ko_OpenCertStore(path, Ko::CertificateStorePkcs12, p12.ReleaseAndGetAddressOf()), S_OK);
    Ko::Certificate ours;
    ASSERT_EQ(p12->First(ours.ReleaseAndGetAddressOf()), S_OK);
    struct Case {
        const char* serverCertificate;
        bool completes;
    };
    const Case cases[] = {{"server.crt", true}, {"wronghost.crt", false}, {"unknownca.crt", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverCertificate);
        const fs::path out = m_root.path() / ("out-" + std::string(c.serverCertificate));
        fs::create_directories(out);
        int port = 0;
        auto storescp = StartTlsStorescp(port, c.serverCertificate, out);
        ASSERT_TRUE(storescp);
        for (const GUID& kind : {Ko::Dicom::Services::IVerify::IID, Ko::Dicom::Services::IStore::IID}) {
            Ko::Credentials credentials;
            ko_net_test::Text target("localhost");
            ASSERT_EQ(Ko_CreateSslCredentials(target, ours.Get(), credentials.ReleaseAndGetAddressOf()), S_OK);
            Ko::Dicom::Association association = assoc_test::NewAssociation(port, credentials.Get());
            SetTitles(association.Get(), "SCP");
            RunJob(association.Get(), kind, c.completes, *storescp);
        }
        ExpectArrived(out, c.completes);
    }
}

// A definition that names no certificate of ours: the peer that demands one
// ends the job, whether or not the definition accepts untrusted peers.
TEST_F(ServicesOverTls, ADefinitionWithoutOurCertificateIsTurnedAway)
{
    for (const bool acceptUntrusted : {false, true}) {
        SCOPED_TRACE(acceptUntrusted ? "accepting untrusted" : "checking");
        int port = 0;
        auto storescp = StartTlsStorescp(port, "server.crt", m_root.path());
        ASSERT_TRUE(storescp);
        Ko::Handle<Ko::Dicom::Services::IServer> server = Definition(port, nullptr, acceptUntrusted);
        Ko::Handle<Ko::Dicom::Services::IService> verify = NewService(server.Get(), Ko::Dicom::Services::IVerify::IID);
        ASSERT_TRUE(verify.Get());
        EXPECT_TRUE(FAILED(verify->Run()));
        EXPECT_EQ(verify->GetState(), Ko::JobFailed);
    }
}

// Our PKCS #12 certificate imported into the library's store: a definition
// whose "Cert" names it verifies and stores through the peer that demands a
// client certificate, while the store file holds the key sealed only; one
// naming the CA's certificate (kept without a key) is still turned away.
TEST_F(ServicesOverTls, ADefinitionNamingOurImportedCertificateGetsThrough)
{
    ASSERT_NO_FATAL_FAILURE(AddToOwnStore("client.p12", Ko::CertificateStorePkcs12));
    const std::string stored = ko_net_test::ReadFile((m_root.path() / "Orvane" / "Ko.sst").string());
    const std::string keyDer =
        ko_net_test::Openssl({"rsa", "-in", m_pki->Path("client.key"), "-outform", "der", "-traditional"});
    ASSERT_GT(keyDer.size(), 128u);
    EXPECT_EQ(stored.find("PRIVATE KEY"), std::string::npos);
    EXPECT_EQ(stored.find(keyDer), std::string::npos);
    EXPECT_EQ(stored.find(keyDer.substr(keyDer.size() / 2, 64)), std::string::npos);

    struct Case {
        const char* cert;
        bool completes;
    };
    const Case cases[] = {{"Test Client", true}, {"Test CA", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cert);
        const fs::path out = m_root.path() / ("out-" + std::string(c.cert));
        fs::create_directories(out);
        int port = 0;
        auto storescp = StartTlsStorescp(port, "server.crt", out);
        ASSERT_TRUE(storescp);
        Ko::Handle<Ko::Dicom::Services::IServer> server = Definition(port, c.cert, false);
        const std::pair<GUID, const char*> jobs[] = {{Ko::Dicom::Services::IVerify::IID, "verify"},
                                                     {Ko::Dicom::Services::IStore::IID, "store"}};
        for (const auto& [kind, job] : jobs) {
            SCOPED_TRACE(job);
            RunJob(server.Get(), kind, c.completes, *storescp);
        }
        ExpectArrived(out, c.completes);
    }
}

}  // namespace service_tls_tests
