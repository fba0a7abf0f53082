// Retrieval through the proxy server against the python3 proxy of the
// proxy window's tests (127.0.0.1, a run-time port): the request as the
// proxy reads it, then the images from the local database or, with the
// query after proxy retrieval on, from dcmqrscp as the query server.
#include <gtest/gtest.h>

#include <set>

#include "../../databases/tests/login_test_support.h"
#include "../../dicom_client/tests/peer_support.h"
#include "dicom_client/proxy_comm_dlg.h"
#include "dicom_client/server_list.h"
#include "import_export_interface/forwarded_image_purge_list.h"
#include "import_export_interface/image_retrieval.h"
#include "import_export/install.h"
#include "import_export_test_support.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"

namespace qm::test::proxy_retrieval_test {
namespace {

namespace fs = std::filesystem;

// Sends retrieval requests to a scripted proxy process and checks three things: the fields the
// proxy read, the images that come back and the message boxes shown. Each proxy chooses its own
// port, which must reach the configuration before the request is made. Once the proxy has
// answered, the images are looked up in the local database or, with that setting on, fetched from
// a DICOM archive. The proxy itself delivers no images in these tests.
const char* const kPython = "/usr/bin/python3";
// Compared whole with the recorded box, caption included, so it must match the program's text
// letter for letter.
const std::string kNotRetrieved = "Proxy Server Communcation Error: The selected item was not retrieved by the proxy "
                                  "server or was not saved to the local database.";

std::unique_ptr<PeerProcess> StartProxy(const std::string& scenario, int& port)
{
    auto peer = std::make_unique<PeerProcess>(std::vector<std::string>{
        kPython, QM_SOURCE_DIR "/main/dicom_client/tests/data/proxy_peer.py", scenario});
    // The peer prints its port once it accepts connections, so waiting for that line also keeps
    // the request from being sent too early. Without the line the result is null and port keeps
    // its value.
    const auto listening = peer->Expect("listening ([0-9]+)");
    if (!listening)
        return nullptr;
    port = std::stoi(*listening);
    return peer;
}

// Shorter text passes unchanged. The 73 characters of longUid, 7 and then 66 sevens, come out as
// 63.
std::string Cut(const std::string& text) { return text.substr(0, 63); }

std::set<std::string> Uids(const CKoDicomImageWrapperList& images)
{
    // A set makes the comparison independent of the order in which the images arrive.
    std::set<std::string> uids;
    for (INT_PTR i = 0; i < images.GetCount(); ++i)
        uids.insert(GetDicomString(*images[i], 0x00080018).GetString());
    return uids;
}

class ProxyRetrievalTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ImportExportTest::SetUp();
        qm::import_export::InstallImportExport();
        theConfiguration.m_proxyAddress = "127.0.0.1";
        theConfiguration.m_logDicomCommunications = 0;
        for (const char* sop : {"1.5.1", "1.5.2"})
            ASSERT_TRUE(theImageDatabase.AddImage(MakeImage(sop)));
        m_dataServer.m_name = "PACS MAIN";
    }
    void TearDown() override
    {
        // These hooks are global and the base fixture does not know them, so they are taken out
        // here.
        InstallImageRetrieval(nullptr);
        InstallForwardedImagePurgeList(nullptr);
        ImportExportTest::TearDown();
    }
    // The proxy plays the scenario; the request's fields as it read them.
    BOOL Retrieve(const char* scenario, const std::string& study, const std::string& series, const std::string& sop,
                  CKoDicomImageWrapperList& images, std::string* fields = nullptr)
    {
        int port = 0;
        // Every call starts a proxy of its own, which lives until the end of this method; the port
        // is therefore set anew each time.
        auto proxy = StartProxy(scenario, port);
        EXPECT_TRUE(proxy);
        if (!proxy)
            return FALSE;
        theConfiguration.m_proxyPort = port;
        const BOOL result =
            RetrieveThroughProxyServer(study.c_str(), series.c_str(), sop.c_str(), images, m_dataServer, FALSE);
        if (fields) {
            // Read after the retrieval, when the proxy has seen the request. If the line is
            // missing, fields becomes empty and the caller's comparison fails.
            const auto read = proxy->Expect("fields ([^\\n]*)");
            *fields = read ? *read : std::string();
        }
        return result;
    }

    CKoDicomServerEntry m_dataServer;
};

TEST_F(ProxyRetrievalTest, TheRequestCarriesTheLevelAndCutTextsThenTheLocalDatabaseAnswers)
{
    QM_REQUIRE_PEER(HavePeer(kPython), "python3");
    const std::string longUid = "1.2.3.1" + std::string(66, '7');
    const std::string computer = Cut(OSPGetComputerName(FALSE).GetString());
    const std::string user = Cut(OSPGetUserName().GetString());
    struct Case {
        std::string study, series, sop;
        // The level follows the series first: none gives 0, a series alone 1, a series with an
        // image 2. An image without a series stays at 0, yet its UID is still sent and narrows the
        // local lookup to that image.
        int level;
        std::set<std::string> uids;
    };
    const Case cases[] = {
        {"1.2.3.1", "1.2.3.1.1", "1.5.2", 2, {"1.5.2"}},
        {"1.2.3.1", "1.2.3.1.1", "", 1, {"1.5.1", "1.5.2"}},
        {"1.2.3.1", "", "", 0, {"1.5.1", "1.5.2"}},
        {"1.2.3.1", "", "1.5.2", 0, {"1.5.2"}},
        // The proxy is asked for the first 63 characters; the database
        // holds no such study.
        {longUid, "", "", 0, {}},
    };
    // 75 characters long, so the proxy must see the first 63: "PACS " and 58 times M.
    m_dataServer.m_name = ("PACS " + std::string(70, 'M')).c_str();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.study + "/" + c.series + "/" + c.sop);
        boxes.clear();
        CKoDicomImageWrapperList images;
        std::string fields;
        EXPECT_EQ(Retrieve("ok", c.study, c.series, c.sop, images, &fields), !c.uids.empty());
        EXPECT_EQ(fields, "0|" + std::to_string(c.level) + "|" + Cut(c.study) + "|" + c.series + "|" + c.sop + "|" +
                              computer + "|" + user + "|" + Cut(m_dataServer.m_name.GetString()));
        EXPECT_EQ(Uids(images), c.uids);
        EXPECT_EQ(boxes, c.uids.empty() ? std::vector<std::string>{kNotRetrieved} : std::vector<std::string>{});
    }
}

TEST_F(ProxyRetrievalTest, TheQueryServerAfterTheProxy)
{
    QM_REQUIRE_PEER(HavePeer(kPython) && HavePeer("dcmqrscp") && HavePeer("storescu") && HavePeer("dump2dcm"),
                    "python3 and DCMTK");
    TempFolder files{"qm-proxy-study"};
    // The fixture's local images belong to another study, so any image returned for this one has
    // to come from the archive.
    const std::string study = "1.2.826.0.1.3680043.10.1234.61.8";
    const std::vector<fs::path> stored{client_test::MakeImage(files.path(), "PROXY^PAT", study, 1, 1),
                                       client_test::MakeImage(files.path(), "PROXY^PAT", study, 2, 1)};
    client_test::Archive archive(stored);
    ASSERT_TRUE(archive.Running());
    CKoDicomServerEntry query = client_test::ServerAt(archive.Port(), "QRSCP", "QMTEST");
    query.m_name = "PROXY QUERY";
    ASSERT_TRUE(theDicomServers().Add(query, FALSE, FALSE));
    // A valid definition whose port has no listener, so the lookup by name succeeds and the
    // connection fails.
    CKoDicomServerEntry closed = client_test::ServerAt(FreeLoopbackPort(), "QRSCP", "QMTEST");
    closed.m_name = "PROXY CLOSED";
    ASSERT_TRUE(theDicomServers().Add(closed, FALSE, FALSE));
    theConfiguration.m_queryAfterProxy = 1;

    struct Case {
        const char* server;
        BOOL answer;
        size_t images;
        std::vector<std::string> boxes;  // the prefix of each box
    };
    // The second row differs from the first only in case and is not found: the name has to match
    // exactly. The last row gives two boxes, first the failed connection and then the failed
    // retrieval.
    const Case cases[] = {
        {"PROXY QUERY", TRUE, 2, {}},
        {"proxy query", FALSE, 0,
         {"Could Not Retrieve Remote Image: Error!  The Proxy query server 'proxy query' definition could not be "
          "found."}},
        {"NOSUCH", FALSE, 0,
         {"Could Not Retrieve Remote Image: Error!  The Proxy query server 'NOSUCH' definition could not be found."}},
        {"PROXY CLOSED", FALSE, 0,
         {"Server Communcation Error: The images could not be received.\n\n",
          "Could Not Retrieve Remote Image: Error!  A remote image could not be retrieved from a remote server."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        theConfiguration.m_proxyServerSetting = c.server;
        boxes.clear();
        CKoDicomImageWrapperList images;
        EXPECT_EQ(Retrieve("ok", study, "", "", images), c.answer) << archive.Output();
        EXPECT_EQ(static_cast<size_t>(images.GetCount()), c.images);
        // Stops the test on a different count, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i].substr(0, c.boxes[i].size()), c.boxes[i]);
    }
    // The server list is global and the fixture does not restore it. Each index is looked up just
    // before its removal, because removing one entry can shift the others.
    theDicomServers().Remove(theDicomServers().IndexOf(theDicomServers().FindByName("PROXY CLOSED")), FALSE);
    theDicomServers().Remove(theDicomServers().IndexOf(theDicomServers().FindByName("PROXY QUERY")), FALSE);
}

TEST_F(ProxyRetrievalTest, AProxyErrorAndCancelFetchNothing)
{
    QM_REQUIRE_PEER(HavePeer(kPython), "python3");
    int port = 0;
    // Started directly instead of through Retrieve, because the callback below has to watch the
    // proxy's output while the request is still running.
    auto proxy = StartProxy("error", port);
    ASSERT_TRUE(proxy);
    theConfiguration.m_proxyPort = port;
    DialogScript script;
    script.Add([&](CDialog& dialog) {
        // The proxy's error keeps the window for the operator's Cancel.
        EXPECT_TRUE(RunUntil([&] { return proxy->Output().find("done") != std::string::npos; }, 20000));
        EXPECT_FALSE(dialog.HasEnded());
        auto* proxyWindow = dynamic_cast<CProxyCommDlg*>(&dialog);
        // Inside the lambda a failed assertion leaves only the callback, so the pointer is never
        // used when it is null.
        ASSERT_NE(proxyWindow, nullptr);
        ClickWindow(proxyWindow->CancelButton());
    });
    CKoDicomImageWrapperList images;
    EXPECT_FALSE(RetrieveThroughProxyServer("1.2.3.1", "", "", images, m_dataServer, FALSE));
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(images.GetCount(), 0);
    // After the operator's own Cancel no message box follows; the proxy window has already been
    // the one dialog shown.
    EXPECT_TRUE(script.boxes.empty());
}

}  // namespace
}  // namespace qm::test::proxy_retrieval_test
