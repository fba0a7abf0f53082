// The runners against real peers on 127.0.0.1: DCMTK's storescp, dcmqrscp,
// wlmscpfs and the scripted peer of the shared library's tests.
#include "dicom_client/service_runners.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/query_identifiers.h"
#include "dicom_client/service_run.h"
#include "peer_support.h"
#include "utility/last_error.h"

namespace {

using client_test::ServerAt;
using Ko::Dicom::Dataset;
namespace fs = std::filesystem;

// Shorter association limits for the duration of a test.
class ShortLimits {
public:
    // The member initialiser copies the current limits before the body changes them, and the new
    // set starts from that copy, so every limit except the connect and the association one keeps
    // its value.
    explicit ShortLimits(UINT acseMs) : m_saved(GetServiceTimeLimits())
    {
        ServiceTimeLimits limits = m_saved;
        limits.connectMs = 3000;
        limits.acseMs = acseMs;
        SetServiceTimeLimits(limits);
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so
    // the next test does not inherit the short limits.
    ~ShortLimits() { SetServiceTimeLimits(m_saved); }

private:
    ServiceTimeLimits m_saved;
};

// A file that cannot be opened gives an empty string, not an error, so a missing log shows up as
// failed text searches in the caller.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ServiceRunners, VerificationAgainstStorescpLogsEveryProposal)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    auto storescp = client_test::StartListener(
        [](int p) { return std::vector<std::string>{"storescp", "-d", "-aet", "SCP", std::to_string(p)}; }, port);
    ASSERT_TRUE(storescp);
    qm::test::TempFolder folder;
    CKoDicomLogging log;
    log.OpenFile(folder.path().c_str(), "comm.log");
    const CKoDicomServerEntry server = ServerAt(port);
    // The marker text proves that a successful echo leaves the last error alone; an empty string
    // could not be told from one that the run had cleared.
    OSPLastError = "unchanged";
    EXPECT_EQ(DicomEchoServer(&server, &log, nullptr, 0), kServiceSucceeded);
    EXPECT_STREQ(OSPLastError, "unchanged");
    // Closing comes before reading back, so that nothing logged is still waiting to be written to
    // the file.
    log.Close();
    const std::string text = ReadAll(folder / "comm.log");
    EXPECT_NE(text.find("Echo Service State: OK"), std::string::npos);
    // Presentation context IDs are odd numbers starting at 1, so the 39th proposal has ID 2 * 39 -
    // 1 = 77. Finding 77 but not 79 pins the count from both sides.
    EXPECT_NE(text.find("PC 77: "), std::string::npos) << "39 contexts proposed";
    EXPECT_EQ(text.find("PC 79: "), std::string::npos);
    EXPECT_NE(text.find("Server AE: 'SCP'"), std::string::npos);
    EXPECT_NE(text.find("Implementation Version: ORVANE-2"), std::string::npos);
    // storescp saw our 39 proposals too.
    EXPECT_TRUE(storescp->Expect("Context ID:\\s+77 ", std::chrono::seconds(5)));
}

TEST(ServiceRunners, FailedVerificationsTable)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp") && qm::test::HavePeer("/usr/bin/python3"),
                    "DCMTK's storescp and python3");
    // Even if the connect limit of 3000 ms and this 1500 ms are both used up, a case needs about
    // 4.5 s, which stays under the 10 s bound checked for each case.
    ShortLimits limits(1500);
    struct Case {
        const char* peer;  // "refuse", "closed", or a mode of the scripted peer
        int result;
        const char* message;
    } const cases[] = {
        {"refuse", kServiceFailed, "reject"},
        {"closed", kServiceUnreachable, "The server could not be reached"},
        {"mute", kServiceUnreachable, "The server could not be reached"},
        {"status-0110", kServiceFailed, "An error was reported from the server: Processing failure"},
    };
    for (const Case& c : cases) {
        int port = 0;
        std::unique_ptr<qm::test::PeerProcess> peer;
        const std::string kind = c.peer;
        // The two start helpers fill in port themselves. For "closed" no process is started: the
        // port is merely free, and peer stays null, which the check below allows for that kind
        // only.
        if (kind == "refuse")
            peer = client_test::StartListener(
                [](int p) { return std::vector<std::string>{"storescp", "--refuse", "-aet", "SCP", std::to_string(p)}; },
                port);
        else if (kind == "closed")
            port = qm::test::FreeLoopbackPort();
        else
            peer = client_test::StartScriptedPeer(kind, port);
        ASSERT_TRUE(kind == "closed" || peer) << kind;
        const CKoDicomServerEntry server = ServerAt(port);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(DicomEchoServer(&server, nullptr, nullptr, 0), c.result) << kind;
        // Find matches a part of the text, so the table holds just the telling piece of a message,
        // such as "reject".
        EXPECT_NE(OSPLastError.Find(c.message), -1) << kind << ": " << OSPLastError.GetString();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << kind;
    }
}

TEST(ServiceRunners, CancelWhileThePeerHoldsTheAssociation)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("/usr/bin/python3"), "python3");
    int port = 0;
    auto peer = client_test::StartScriptedPeer("silent", port);
    ASSERT_TRUE(peer);
    const CKoDicomServerEntry server = ServerAt(port);
    // The echo blocks, so it runs on its own thread, and the message is copied there directly
    // after the call. The future is declared after peer and server; if an ASSERT returns early,
    // its destructor waits for the run while both still exist.
    auto run = std::async(std::launch::async, [&] {
        const int result = DicomEchoServer(&server, nullptr, nullptr, 0);
        return std::make_pair(result, CString(OSPLastError));
    });
    // 0x0030 is the command field of a C-ECHO request. Waiting for it makes sure that the
    // association stands and the run is waiting for a reply when the cancel arrives.
    ASSERT_TRUE(peer->Expect("request 0x0030", std::chrono::seconds(10)));
    CancelServiceRuns();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto [result, message] = run.get();
    EXPECT_EQ(result, kServiceCancelled);
    EXPECT_STREQ(message, "The user terminated the operation.");
}

TEST(ServiceRunners, NullServerAndInterpretationTable)
{
    EXPECT_EQ(DicomEchoServer(nullptr, nullptr, nullptr, 0), kServiceFailed);
    Ko::Error none(nullptr);
    Ko::Error timeout(nullptr);
    // 10060 is the Winsock code for a connection time-out. Together with JobFailed it has to give
    // kServiceUnreachable, while the same state with an empty error gives kServiceFailed.
    Ko_SetError(HRESULT_FROM_WIN32(10060), timeout.ReleaseAndGetAddressOf());
    Ko::Error plain(nullptr);
    Ko_SetError(E_FAIL, plain.ReleaseAndGetAddressOf());
    Dataset failedReply;
    // The reply carries status B000 in (0000,0900). The job itself completed, so this row shows
    // that a non-zero status alone turns the result into a failure.
    failedReply.GetOrCreate(0x00000900).SetInt64(0, 0xB000);
    struct Case {
        LONG state;
        const Dataset* reply;
        const Ko::Error* error;
        int result;
        const char* message;
    } const cases[] = {
        {Ko::JobCancelled, nullptr, &none, kServiceCancelled, "The user terminated the operation."},
        {Ko::JobAborted, nullptr, &none, kServiceFailed, "The operation was aborted."},
        {Ko::JobFailed, nullptr, &timeout, kServiceUnreachable, "The server could not be reached"},
        {Ko::JobFailed, nullptr, &none, kServiceFailed, "A general error was encountered"},
        {Ko::JobNotStarted, nullptr, &none, kServiceFailed, "DICOM communcations were not started"},
        {Ko::JobCompleted, nullptr, &none, kServiceSucceeded, nullptr},
        {Ko::JobCompleted, &failedReply, &none, kServiceFailed, "Status B000"},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so that a message left by the row before cannot satisfy the
        // search.
        OSPLastError.Empty();
        // Rows without a reply pass a null dataset; with JobCompleted that counts as success.
        const Dataset reply = c.reply ? *c.reply : Dataset(nullptr);
        EXPECT_EQ(InterpretServiceResult(c.state, reply, *c.error), c.result) << c.state;
        if (c.message) {
            EXPECT_NE(OSPLastError.Find(c.message), -1) << c.state << ": " << OSPLastError.GetString();
        }
    }
    // A failure that is neither a connect failure nor a time-out is no unreachable server.
    EXPECT_FALSE(IsServerUnreachableError(plain));
}

}  // namespace
