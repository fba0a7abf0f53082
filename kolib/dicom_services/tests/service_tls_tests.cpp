// Service jobs over TLS against storescp +tls that demands a client
// certificate (+cf ca.crt): our PKCS #12 certificate gets verify and store
// through, while a server certificate for another host or from an unknown CA
// still fails the job; a "dicoms" definition that names no certificate of
// ours is turned away.
#include <gtest/gtest.h>

#include "service_test_support.h"
#include "test_pki.h"
#include "testsupport/isolated_folders.h"

namespace {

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
        Ko::CertificateStore own;
        ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, own.ReleaseAndGetAddressOf()), S_OK);
        Ko::CertificateStore ca;
        ko_net_test::Text path(m_pki->Path("ca.crt"));
        ASSERT_EQ(Ko_OpenCertStore(path, Ko::CertificateStoreFile, ca.ReleaseAndGetAddressOf()), S_OK);
        Ko::Certificate c;
        ASSERT_EQ(ca->First(c.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(own->Add(c.Get(), nullptr), S_OK);
        ASSERT_EQ(own->Save(), S_OK);
        m_file = DumpToFile(m_root.path(), "one",
                            "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n(0008,0018) UI [1.2.826.0.1.3680043.10.1234.66.1]\n"
                            "(0010,0010) PN [Tls^Test]\n(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n"
                            "(0028,0010) US 2\n(0028,0011) US 2\n(0028,0100) US 8\n(0028,0101) US 8\n"
                            "(0028,0102) US 7\n(0028,0103) US 0\n(7fe0,0010) OB 01\\02\\03\\04\n");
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
            Ko::Handle<Ko::Dicom::Services::IService> service = NewService(association.Get(), kind);
            ASSERT_TRUE(service.Get());
            Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
            ASSERT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
            Ko::Handle<Ko::Dicom::IDataset> dataset;
            ASSERT_EQ(Ko_ReadDicomFile(Ko::Path(m_file.string()).Get(), dataset.ReleaseAndGetAddressOf()), S_OK);
            assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get())->Write(dataset.Get());
            service->SetReader(reader.Get());
            const HRESULT result = service->Run();
            if (c.completes) {
                EXPECT_EQ(result, S_OK) << storescp->Output() << ko_net_test::RecordedMessage();
                EXPECT_EQ(service->GetState(), Ko::JobCompleted);
            } else {
                EXPECT_TRUE(FAILED(result));
                EXPECT_EQ(service->GetState(), Ko::JobFailed);
            }
        }
        std::vector<fs::path> arrived;
        for (const auto& entry : fs::directory_iterator(out))
            arrived.push_back(entry.path());
        ASSERT_EQ(arrived.size(), c.completes ? 1u : 0u);
        if (c.completes) {
            EXPECT_EQ(DumpLines(arrived[0]), DumpLines(m_file));
        }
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

}  // namespace
