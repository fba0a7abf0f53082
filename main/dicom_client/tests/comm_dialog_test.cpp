// The communication window and its live log, driven by clicks offscreen
// against DCMTK's storescp and the scripted peer on 127.0.0.1.
#include "dicom_client/comm_dialog.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Ko/DicomServiceObjects.h"
#include "Ko/Error.h"
#include "configuration/program_configuration.h"
#include "dicom_client/association_setup.h"
#include "dicom_client/query_identifiers.h"
#include "dicom_client/service_run.h"
#include "dicom_client/service_runners.h"
#include "peer_support.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/ui/message_pump.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_list.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "testsupport/mouse_events.h"
#include "utility_ui/window_placement.h"

namespace {

using Ko::Dicom::Dialogs::CommDialog;
namespace Services = Ko::Dicom::Services;

constexpr const char* kKey = "SOFTWARE\\Orvane\\QuillmossKRM";

// A registry of this test's own, so that placements start from nothing.
void IsolateRegistry()
{
    // Both statics are set up on the first call only, so all the tests of the process share one
    // folder, and it lasts until the process ends.
    static qm::test::TempFolder folder("qm-commwindow");
    static const bool set = setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1) == 0;
    (void)set;
}

// Runs the message loop until the condition holds, and returns false once the time is up. The
// condition is tested before the clock, so one that already holds returns at once without pumping.
// A condition that never holds turns the call into a plain timed wait, as the timer test uses it.
bool Pump(const std::function<bool()>& done, int ms = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        qm::platform::ui::PumpMessagesWithoutPainting();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// An association with a verification service on it, prepared but not started. The tests pass the
// service to a dialog or a log and never start it themselves.
class Job {
public:
    explicit Job(const CKoDicomServerEntry& server)
    {
        EXPECT_TRUE(CreateServerAssociation(&server, association, nullptr));
        PrepareEchoAssociation(association.Get(), server.m_serverAeTitle, server.m_clientAeTitle, 0, 0);
        // Only the two connection limits are changed, to 3 seconds, and the others keep their
        // values. They are stored before the limits are applied to the association.
        ServiceTimeLimits limits = GetServiceTimeLimits();
        limits.connectMs = 3000;
        limits.acseMs = 3000;
        SetServiceTimeLimits(limits);
        ApplyServiceTimeLimits(association.Get(), true);
        Ko_CreateDicomService(association.Get(), &Services::IVerify::IID, service.ReleaseAndGetAddressOf());
        EXPECT_TRUE(!!service);
    }
    // Declared before the service, so the service handle is released first when the job goes away.
    Ko::Dicom::Association association;
    Ko::Handle<Services::IService> service;
};

// Column 0 is the name of the row itself and comes from the item message; other columns are cells
// and come from the cell message. A cell request not answered with 1 reads as an empty string.
std::string Read(HWND grid, LRESULT row, int column)
{
    if (column == 0) {
        Ko::PGITEM item{};
        item.version = 1;
        item.mask = Ko::PGIF_TEXT;
        SendMessage(grid, Ko::PGM_GETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        // The text is copied by its length and a null one reads as empty. The message hands the
        // string over to the caller, so it is freed after the copy.
        std::string text = item.text ? std::string(item.text->data, item.text->length) : std::string();
        Ko_FreeString(item.text);
        return text;
    }
    Ko::PGCELL cell{};
    cell.version = 1;
    cell.mask = Ko::PGCF_TEXT;
    cell.column = column;
    if (SendMessage(grid, Ko::PGM_GETCELL, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)) != 1)
        return "";
    std::string text = cell.text ? std::string(cell.text->data, cell.text->length) : std::string();
    Ko_FreeString(cell.text);
    return text;
}

// The tree as "depth name = value" lines.
void Dump(HWND grid, LRESULT row, int depth, std::vector<std::string>& out)
{
    // Row 0 stands for the root, which is not listed itself; its children get depth 0. Each row is
    // added before its own children, so the list has the order of the fully expanded tree.
    const LRESULT count = SendMessage(grid, Ko::PGM_GETCHILDCOUNT, static_cast<WPARAM>(row), 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT child = SendMessage(grid, Ko::PGM_GETCHILD, static_cast<WPARAM>(row), i);
        out.push_back(std::to_string(depth) + " " + Read(grid, child, 0) + " = " + Read(grid, child, 1));
        Dump(grid, child, depth + 1, out);
    }
}

std::vector<std::string> Tree(HWND grid)
{
    std::vector<std::string> out;
    Dump(grid, 0, 0, out);
    return out;
}

// The lines in this order (others may come between).
::testing::AssertionResult InOrder(const std::vector<std::string>& tree, const std::vector<std::string>& wanted)
{
    // The position only moves forward and steps past each match, so a line wanted twice needs two
    // rows. "3 Presentation = " is wanted twice in the verification test, once under the request
    // and once under the response.
    size_t at = 0;
    for (const std::string& line : wanted) {
        while (at < tree.size() && tree[at] != line)
            ++at;
        if (at == tree.size()) {
            std::string all;
            for (const auto& l : tree)
                all += l + "\n";
            return ::testing::AssertionFailure() << "missing in order: " << line << "\n" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

std::string Text(HWND window)
{
    CWnd* wnd = CWnd::FromHandle(window);
    CString text;
    if (wnd)
        wnd->GetWindowText(text);
    return std::string(text);
}

// A handle without a window object counts as hidden, so callers can pass on the result of a failed
// control lookup without testing it.
bool Visible(HWND window)
{
    CWnd* wnd = CWnd::FromHandle(window);
    return wnd && wnd->IsWindowVisible();
}

// Sends mouse events to the middle of the button, so the click takes the path of a real one. A
// missing button fails the test but returns only from this helper.
void ClickButton(HWND dialog, int id)
{
    CWnd* button = CWnd::FromHandle(dialog)->GetDlgItem(id);
    ASSERT_NE(button, nullptr);
    CRect rect;
    button->GetClientRect(&rect);
    qm::test::Click(*button, CPoint(rect.Width() / 2, rect.Height() / 2));
}

// Gives each test a visible owner window for its dialogs. The registry is redirected first in the
// set-up, before the application or any window could read a stored placement.
class CommWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        IsolateRegistry();
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(m_owner.CreateEx(0, "", "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    }
    void TearDown() override { m_owner.DestroyWindow(); }

    // Opens the window shown, waits for the job's end as the user would.
    HWND Open(CommDialog& dialog)
    {
        const HWND window = dialog.CreateModeless(m_owner.GetSafeHwnd());
        if (!window)
            return nullptr;
        // Sets a fixed place and size, so that the layout does not depend on a placement kept by
        // an earlier test.
        CWnd::FromHandle(window)->SetWindowPos(nullptr, 0, 0, 560, 420, SWP_NOZORDER);
        CWnd::FromHandle(window)->ShowWindow(SW_SHOW);
        return window;
    }
    bool WaitForEnd(CommDialog& dialog)
    {
        // The state of the job alone is not enough, since it can change before the window has
        // reacted. Waiting for control 1002 to disappear as well lets the callers check the
        // buttons straight afterwards.
        return Pump([&] {
            const LONG state = dialog.service->GetState();
            return state != Ko::JobNotStarted && state != Ko::JobRunning && !Visible(GetDlgItem(dialog, 1002));
        });
    }
    // Returns null both when the dialog has no window and when the control does not exist.
    static HWND GetDlgItem(CommDialog& dialog, int id)
    {
        CWnd* item = dialog.window ? CWnd::FromHandle(dialog.window)->GetDlgItem(id) : nullptr;
        return item ? item->GetSafeHwnd() : nullptr;
    }
    void Shot(HWND window, const char* name)
    {
        // Pictures are written only when the environment variable names a folder, so an ordinary
        // run leaves no files behind.
        if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(window), std::string(docs) + "/" + name));
        }
    }
    CWnd m_owner;
};

// Starts storescp with a port supplied by the listener helper, which also reports it through the
// reference. With refuse set, the peer rejects associations instead of accepting them. The caller
// has to keep the returned process for as long as the peer is needed.
std::unique_ptr<qm::test::PeerProcess> Storescp(int& port, bool refuse)
{
    return client_test::StartListener(
        [refuse](int p) {
            std::vector<std::string> argv{"storescp", "-d", "-aet", "SCP"};
            if (refuse)
                argv.push_back("--refuse");
            argv.push_back(std::to_string(p));
            return argv;
        },
        port);
}

TEST_F(CommWindow, VerificationShowsItsWholeAssociationAndOkEndsWithOne)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    auto peer = Storescp(port, false);
    ASSERT_TRUE(peer);
    Job job(client_test::ServerAt(port));
    auto dialog = Ko::Dicom::Dialogs::CreateCommDialog(0);
    dialog->service = job.service;
    const HWND window = Open(*dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Text(window), "Verifying SCP (127.0.0.1:" + std::to_string(port) + ")");
    ASSERT_TRUE(WaitForEnd(*dialog));
    // Rows reach the grid in batches, so the last ones can still be on their way when the job has
    // ended. The wait for more than 20 rows gives the next batch time to arrive.
    ASSERT_TRUE(Pump([&] { return Tree(dialog->Grid()).size() > 20; }, 3000));
    EXPECT_TRUE(Visible(GetDlgItem(*dialog, IDOK)));
    EXPECT_FALSE(Visible(GetDlgItem(*dialog, IDCANCEL)));
    EXPECT_FALSE(Visible(GetDlgItem(*dialog, 1002)));
    const auto tree = Tree(dialog->Grid());
    const std::string endpoint = "127.0.0.1:" + std::to_string(port);
    EXPECT_TRUE(InOrder(tree, {"0 Connected = " + endpoint, "1 Association = Accepted", "2 Request = ",
                               "3 Called AE = SCP", "3 Calling AE = QMTEST", "3 Presentation = ",
                               "4 1: Verification SOP Class = ", "5 Transfer Syntax (2) = ", "2 Response = ",
                               "3 Presentation = ", "4 1: Verification SOP Class = Explicit VR Little Endian",
                               "1 Sent = C-ECHO Request", "1 Received = C-ECHO Response", "1 Released = ",
                               "1 Closed = ", "0 Done = Success"}));
    // Every one of the echo association's 39 proposals is listed with its syntaxes.
    EXPECT_EQ(std::count_if(tree.begin(), tree.end(),
                            [](const std::string& l) { return l.rfind("5 Transfer Syntax (", 0) == 0; }),
              39);
    // Only the unit is pinned: the many proposals push the request past 1024 bytes, but the exact
    // count is left open.
    EXPECT_NE(std::find_if(tree.begin(), tree.end(),
                           [](const std::string& l) { return l.rfind("1 Bytes Sent = ", 0) == 0 && l.find(" KB") != std::string::npos; }),
              tree.end());
    Shot(window, "communication-window-verify.png");
    ClickButton(window, IDOK);
    EXPECT_EQ(dialog->endCode, 1);
    EXPECT_FALSE(!!dialog->jobError);
    DestroyWindow(window);
}

TEST_F(CommWindow, RejectedAssociationCloseEndsWithMinusOneAndLeavesTheError)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    auto peer = Storescp(port, true);
    ASSERT_TRUE(peer);
    Job job(client_test::ServerAt(port));
    auto dialog = Ko::Dicom::Dialogs::CreateCommDialog(0);
    dialog->service = job.service;
    dialog->batchPeriodMs = 0;
    const HWND window = Open(*dialog);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForEnd(*dialog));
    // Without batching every row is there when the end arrives.
    const auto tree = Tree(dialog->Grid());
    EXPECT_TRUE(InOrder(tree, {"0 Connected = 127.0.0.1:" + std::to_string(port), "1 Association = Rejected",
                               "2 Response = ", "3 Result = 1", "3 Source = 1", "3 Reason = 1"}));
    // The failure must be the very last row and at the top level. The message after the equals
    // sign is not compared.
    EXPECT_EQ(tree.back().rfind("0 Failed = ", 0), 0u) << tree.back();
    EXPECT_EQ(Text(GetDlgItem(*dialog, IDCANCEL)), "Close");
    EXPECT_TRUE(Visible(GetDlgItem(*dialog, IDCANCEL)));
    EXPECT_FALSE(Visible(GetDlgItem(*dialog, IDOK)));
    ASSERT_TRUE(!!dialog->jobError);
    // Read before the click, because it is compared below with the error that is left once the
    // window is gone.
    const HRESULT code = dialog->jobError->GetCode();
    ClickButton(window, IDCANCEL);
    EXPECT_EQ(dialog->endCode, -1);
    DestroyWindow(window);
    // A default-constructed error picks up the one recorded last, so this shows that closing the
    // window leaves the job's error for the caller.
    Ko::Error last;
    ASSERT_TRUE(!!last);
    EXPECT_EQ(last->GetCode(), code);
}

TEST_F(CommWindow, CancelClickWhileThePeerHoldsTheAssociationEndsWithTwo)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("/usr/bin/python3"), "python3");
    int port = 0;
    auto peer = client_test::StartScriptedPeer("silent", port);
    ASSERT_TRUE(peer);
    Job job(client_test::ServerAt(port));
    auto dialog = Ko::Dicom::Dialogs::CreateCommDialog(0);
    dialog->service = job.service;
    const HWND window = Open(*dialog);
    ASSERT_NE(window, nullptr);
    // The peer reports the C-ECHO request and then stays silent, so the job is certainly waiting
    // for an answer when Cancel is clicked.
    ASSERT_TRUE(peer->Expect("request 0x0030", std::chrono::seconds(10)));
    EXPECT_EQ(dialog->service->GetState(), Ko::JobRunning);
    EXPECT_TRUE(Visible(GetDlgItem(*dialog, IDCANCEL)));
    ClickButton(window, IDCANCEL);
    // The click sets the end code at once, while the job may still be winding up. Its state is
    // therefore checked only after the window has been destroyed.
    EXPECT_EQ(dialog->endCode, 2);
    // Closing waits for the job to end.
    DestroyWindow(window);
    EXPECT_EQ(job.service->GetState(), Ko::JobCancelled);
}

TEST_F(CommWindow, RunsThroughTheRunnersTable)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    auto peer = Storescp(port, false);
    ASSERT_TRUE(peer);
    // A free port on which nothing listens gives the unreachable case.
    const int closedPort = qm::test::FreeLoopbackPort();
    struct Case {
        int port;
        DWORD flags;
        int result;
    };
    // Both cases carry the auto-close flag, so the runner returns without a click on any button.
    for (const Case& c : {Case{port, kRunWithOwnerWindow | kAutoCloseWindow, kServiceSucceeded},
                          Case{closedPort, kRunWithOwnerWindow | kAutoCloseWindow, kServiceUnreachable}}) {
        // Removes a placement kept by an earlier test, so that a value found after the run can
        // only come from this run. If the key does not exist yet there is nothing to remove.
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            RegDeleteValue(key, "Dicom.CommDialog");
            RegCloseKey(key);
        }
        const CKoDicomServerEntry server = client_test::ServerAt(c.port);
        EXPECT_EQ(DicomEchoServer(&server, nullptr, m_owner.GetSafeHwnd(), c.flags), c.result) << c.port;
        // Never shown, so nothing was kept of its place.
        DWORD size = 0;
        // Reset so that only a key opened here is closed again. The query passes no buffer, since
        // it matters only whether the value exists.
        key = nullptr;
        const bool stored = RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) == ERROR_SUCCESS &&
                            RegQueryValueEx(key, "Dicom.CommDialog", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
        if (key)
            RegCloseKey(key);
        EXPECT_FALSE(stored);
    }
}

TEST_F(CommWindow, AMaximisedPlacementComesBackNormalAndTheCloseKeepsIt)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    auto peer = Storescp(port, false);
    ASSERT_TRUE(peer);
    WINDOWPLACEMENT stored{};
    stored.length = sizeof stored;
    stored.showCmd = 3;  // maximised
    // Left, top, right and bottom, so the window is 540 - 40 = 500 wide, which is the width
    // checked below.
    stored.rcNormalPosition = {40, 30, 540, 430};
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "Dicom.CommDialog", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&stored), sizeof stored);
    RegCloseKey(key);

    Job job(client_test::ServerAt(port));
    auto dialog = Ko::Dicom::Dialogs::CreateCommDialog(0);
    dialog->service = job.service;
    // Created directly and not through Open(), which would move the window to 0,0 and hide the
    // restored position.
    const HWND window = dialog->CreateModeless(m_owner.GetSafeHwnd());
    ASSERT_NE(window, nullptr);
    CWnd::FromHandle(window)->ShowWindow(SW_SHOW);
    WINDOWPLACEMENT now{};
    OSPGetWindowPlacement(window, &now);
    EXPECT_EQ(now.showCmd, 1u);
    // With this flag left set, a later restore from the minimised state would maximise the window
    // again.
    EXPECT_EQ(now.flags & WPF_RESTORETOMAXIMIZED, 0u);
    EXPECT_EQ(now.rcNormalPosition.left, 40);
    EXPECT_EQ(now.rcNormalPosition.right - now.rcNormalPosition.left, 500);
    ASSERT_TRUE(WaitForEnd(*dialog));
    // Moved from 40 to 60, so that the value read back at the end can be told from the one stored
    // at the start.
    CWnd::FromHandle(window)->SetWindowPos(nullptr, 60, 50, 520, 380, SWP_NOZORDER);
    ClickButton(window, IDOK);
    EXPECT_EQ(dialog->endCode, 1);
    DestroyWindow(window);
    // The close kept the window's last place: 44 bytes with the length 44.
    WINDOWPLACEMENT saved{};
    // Goes in as the capacity of the buffer and comes back as the number of bytes stored.
    DWORD size = sizeof saved;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegQueryValueEx(key, "Dicom.CommDialog", nullptr, nullptr, reinterpret_cast<BYTE*>(&saved), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Three 4-byte fields, two points of 8 bytes and one rectangle of 16 bytes: 12 + 16 + 16 = 44.
    EXPECT_EQ(size, 44u);
    EXPECT_EQ(saved.length, 44u);
    EXPECT_EQ(saved.rcNormalPosition.left, 60);
}

// The modal run of a runner: a timer on the owner waits for the window's OK
// button, takes the picture and clicks it.
struct ModalWatch {
    HWND owner = nullptr;
    // Stays null until the enumeration has found the window; the ticks before that do nothing.
    HWND dialog = nullptr;
    bool clicked = false;
    std::vector<std::string> tree;
    std::string title;
    const char* picture = nullptr;
    bool minimized = false;
};
// The timer and enumeration callbacks receive no context of their own, so they reach the watch
// through this pointer. It refers to a local of the running test: it is set before the timer
// starts and cleared after the timer is killed.
ModalWatch* g_watch = nullptr;

// A match is owned by the watched window and has the log grid, control 1001, which tells it from
// other owned windows. Returning TRUE keeps the enumeration going.
BOOL FindOwned(HWND window, LPARAM)
{
    if (GetWindow(window, GW_OWNER) == g_watch->owner && CWnd::FromHandle(window) &&
        CWnd::FromHandle(window)->GetDlgItem(1001))
        g_watch->dialog = window;
    return TRUE;
}

// Runs from the message loop of the modal dialog while the test itself is blocked in the runner
// call. Each tick tries again until OK is visible and the last row reports success, so it suits
// only runs expected to succeed.
void WatchTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_watch || g_watch->clicked)
        return;
    EnumWindows(&FindOwned, 0);
    if (!g_watch->dialog)
        return;
    CWnd* dialog = CWnd::FromHandle(g_watch->dialog);
    CWnd* ok = dialog ? dialog->GetDlgItem(IDOK) : nullptr;
    if (!ok || !ok->IsWindowVisible())
        return;
    // The log shows the end at the next batch.
    const auto tree = Tree(dialog->GetDlgItem(1001)->GetSafeHwnd());
    if (tree.empty() || tree.back().rfind("0 Done", 0) != 0)
        return;
    // Set before the click, so that a tick arriving while the click is handled does nothing. The
    // state, rows and title are also taken first, because the click ends the dialog and the resize
    // below could change the state.
    g_watch->clicked = true;
    g_watch->minimized = dialog->GetWidget() && dialog->GetWidget()->isMinimized();
    g_watch->tree = tree;
    g_watch->title = Text(g_watch->dialog);
    dialog->SetWindowPos(nullptr, 0, 0, 560, 420, SWP_NOZORDER);
    if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs && g_watch->picture)
        qm::platform::ui::RenderWindowToPng(dialog, std::string(docs) + "/" + g_watch->picture);
    CRect rect;
    ok->GetClientRect(&rect);
    qm::test::Click(*ok, CPoint(rect.Width() / 2, rect.Height() / 2));
}

TEST_F(CommWindow, FindRunsModallyWithItsMatchesAndOkReturnsThem)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("dcmqrscp") && qm::test::HavePeer("storescu") &&
                        qm::test::HavePeer("dump2dcm"),
                    "DCMTK's dcmqrscp, storescu and dump2dcm");
    qm::test::TempFolder folder("qm-commwindow-find");
    std::vector<std::filesystem::path> files;
    for (const char* patient : {"DOE^JOHN", "DOE^JANE", "ROE^RICHARD"})
        files.push_back(client_test::MakeImage(folder.path(), patient, std::string("1.2.826.0.1.3680043.9.7.") +
                                                   std::to_string(files.size() + 1), 1, 1));
    client_test::Archive archive(files);
    ASSERT_TRUE(archive.Running());
    const CKoDicomServerEntry server = client_test::ServerAt(archive.Port(), "QRSCP");
    // One match count serves for both the returned datasets and the study rows in the log. An
    // empty name matches all three patients. No match at all is a warning in the log, yet the run
    // still counts as succeeded.
    struct Case {
        const char* patient;
        size_t matches;
        const char* receiving;
        const char* picture;
    } const cases[] = {
        {"", 3, "1 Receiving... = Done: Matched 3 items", "communication-window-find.png"},
        {"DOE^JANE", 1, "1 Receiving... = Done: Matched 1 items", nullptr},
        {"NOBODY", 0, "1 Receiving... = Warning: Matched 0 items", nullptr},
    };
    for (const Case& c : cases) {
        ModalWatch watch;
        watch.owner = m_owner.GetSafeHwnd();
        watch.picture = c.picture;
        g_watch = &watch;
        m_owner.SetTimer(77, 50, &WatchTick);
        Ko::Dicom::Dataset identifier;
        SetStudyLevelKeys(identifier, TRUE);
        SetQueryKeyPatientName(identifier, c.patient);
        std::vector<Ko::Dicom::Dataset> results;
        const int result = DicomFindData(&server, "1.2.840.10008.5.1.4.1.2.2.1", identifier, results, nullptr,
                                         m_owner.GetSafeHwnd(), 0);
        // The timer is stopped before the pointer is cleared and before the watch leaves its
        // scope, so no tick can use a dead watch.
        m_owner.KillTimer(77);
        g_watch = nullptr;
        EXPECT_EQ(result, kServiceSucceeded) << c.patient;
        EXPECT_TRUE(watch.clicked) << c.patient;
        EXPECT_EQ(results.size(), c.matches) << c.patient;
        EXPECT_EQ(watch.title, "Querying QRSCP (127.0.0.1:" + std::to_string(archive.Port()) + ")");
        EXPECT_TRUE(InOrder(watch.tree, {"1 Association = Accepted", "1 Sending = C-FIND Request", c.receiving,
                                         "0 Done = Success"}))
            << c.patient;
        // The rows of the matches are identical, so they are counted; an ordered search would be
        // satisfied with one of them.
        const auto studies = std::count(watch.tree.begin(), watch.tree.end(), std::string("2 Study = S1"));
        EXPECT_EQ(static_cast<size_t>(studies), c.matches) << c.patient;
    }
}

// "Display DICOM communications window" as the configuration files hold it:
// on, the window of a run is shown; off, the same run goes through it
// minimised, and still ends by its OK.
TEST_F(CommWindow, TheDisplaySettingShowsTheWindowOrKeepsItMinimised)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    auto peer = Storescp(port, false);
    ASSERT_TRUE(peer);
    qm::test::TempFolder root("qm-commwindow-setting");
    qm::platform::SetDataRootOverride(root.path().string());
    const CKoDicomServerEntry server = client_test::ServerAt(port);
    // The last round turns the setting on again, showing that a minimised run does not affect the
    // next one.
    for (const int32_t shown : {1, 0, 1}) {
        SCOPED_TRACE(shown);
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_displayDicomCommunicationsWindow = shown; });
        ASSERT_TRUE(theConfiguration.Save());
        // The opposite value is put in memory after saving, so the right one can only come from
        // the file. With shown = 0, the file holds 0, memory is set to 1, and the load must bring
        // back 0.
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_displayDicomCommunicationsWindow = !shown; });
        ASSERT_TRUE(theConfiguration.Load());
        ModalWatch watch;
        watch.owner = m_owner.GetSafeHwnd();
        g_watch = &watch;
        m_owner.SetTimer(77, 50, &WatchTick);
        // Without the auto-close flag the run ends only by the click on OK, even when the window
        // is minimised.
        const int result = DicomEchoServer(&server, nullptr, m_owner.GetSafeHwnd(), 0);
        m_owner.KillTimer(77);
        g_watch = nullptr;
        EXPECT_EQ(result, kServiceSucceeded);
        EXPECT_TRUE(watch.clicked);
        EXPECT_EQ(watch.minimized, shown == 0);
    }
    // The data root and the setting belong to the whole process, so both are put back for the
    // tests that follow.
    qm::platform::SetDataRootOverride(std::string());
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_displayDicomCommunicationsWindow = 1; });
}

TEST_F(CommWindow, NoServiceEndsTheWindowWithMinusOne)
{
    // With no service set there is no job to wait for, so the modal run returns by itself and
    // needs no click.
    CommDialog dialog;
    EXPECT_EQ(dialog.Run(m_owner.GetSafeHwnd(), -1), -1);
    ASSERT_TRUE(!!dialog.jobError);
    EXPECT_EQ(dialog.jobError->GetCode(), E_POINTER);
}

TEST(ServiceLogTexts, ByteCountsAndCommandNames)
{
    using Ko::Dicom::Dialogs::DimseCommandName;
    using Ko::Dicom::Dialogs::FormatByteCount;
    // The unit changes exactly at 1024: 1023 is still in bytes, and 1536 / 1024 gives 1.50 KB. The
    // last count is 5 * 1073741824, which does not fit in 32 bits.
    const std::pair<uint64_t, const char*> counts[] = {
        {0, "0 bytes"},          {1023, "1023 bytes"},      {1024, "1.00 KB"},        {1536, "1.50 KB"},
        {1048576, "1.00 MB"},    {1073741824, "1.00 GB"},   {5368709120ULL, "5.00 GB"},
    };
    for (const auto& [count, text] : counts)
        EXPECT_EQ(FormatByteCount(count), text) << count;
    // A response is its request's code with 0x8000 added, so 0x8150 is the answer to 0x0150. Codes
    // without a name appear as four hex digits, even 0xFFFF, which has the response bit set.
    const std::pair<uint32_t, const char*> names[] = {
        {0x0001, "C-STORE Request"}, {0x8030, "C-ECHO Response"}, {0x0FFF, "C-CANCEL Request"},
        {0x8150, "N-DELETE Response"}, {0x0021, "C-MOVE Request"}, {0x1234, "1234"}, {0xFFFF, "FFFF"},
    };
    for (const auto& [command, text] : names)
        EXPECT_EQ(DimseCommandName(command), text) << command;
}

}  // namespace

namespace {

// A bare dialog holding nothing but the log grid, so that the log can be tested without the
// communication window.
class GridHost : public Ko::DialogHandle {
public:
    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND) override
    {
        out = Ko::DialogTemplate(u"Log", (style ? style : WS_POPUP | WS_CAPTION) | DS_SETFONT, 0, nullptr, 0, 0, 300,
                                 200);
        out.AddControl(u"KoPropUIWnd", nullptr, 0x56000018, 0, 0, 0, 300, 200, 1001);
    }
};

// The first letter goes into the low byte: 'U' (0x55) and 'S' (0x53) give 0x5355.
constexpr uint16_t Vr(char a, char b) { return static_cast<uint16_t>(a | (b << 8)); }

TEST_F(CommWindow, MessageDumpNamesUnknownTagsNumbersItemsAndKeepsLargeValues)
{
    GridHost host;
    const HWND window = host.CreateModeless(m_owner.GetSafeHwnd());
    ASSERT_NE(window, nullptr);
    const HWND grid = CWnd::FromHandle(window)->GetDlgItem(1001)->GetSafeHwnd();
    // Nothing listens on this port and the job is never run; the test calls the log's event
    // methods itself.
    Job job(client_test::ServerAt(qm::test::FreeLoopbackPort()));
    {
        // The log writes into the grid, so it lives in an inner block and is gone before the
        // window is destroyed.
        Ko::Dicom::Dialogs::ServiceLog log(grid);
        ASSERT_TRUE(log.Start(job.service.Get(), -1, 0));
        EXPECT_EQ(log.Kind(), 1);
        Ko::Dicom::IAssociation* association = job.association.Get();
        log.OnConnected(association);
        Ko::Dicom::Dataset message;
        message.GetOrCreate(0x00000100, Vr('U', 'S')).SetInt64(0, 0x0030);
        // Larger than 2147483647, so a signed 32-bit conversion on the way to the text would show
        // up as a negative number.
        message.GetOrCreate(0x00111001, Vr('U', 'L')).SetUInt64(0, 3000000000ULL);
        message.GetOrCreate(0x00111002, Vr('F', 'D')).SetDouble(0, 1.5);
        // Set after the two private elements but expected above them, because the dump follows the
        // order of the tags and not that of insertion.
        const Ko::Dicom::Element sequence = message.GetOrCreate(0x00081115, Vr('S', 'Q'));
        // Items are stored from 0 but shown from 1. Index 0 gets 1.2.4 and index 1 gets 1.2.3, so
        // swapped items would be noticed.
        for (UINT i = 0; i < 2; ++i) {
            Ko::Dicom::Dataset item;
            item.GetOrCreate(0x00081150, Vr('U', 'I')).SetString(0, i ? "1.2.3" : "1.2.4");
            sequence.SetItem(i, item);
        }
        log.OnMessageSent(association, message.Get(), 1);
        // Events of an association the log has not seen add nothing.
        Job other(client_test::ServerAt(qm::test::FreeLoopbackPort()));
        log.OnClosed(other.association.Get());
        log.OnBytesSent(association, nullptr, 1536);
        const auto tree = Tree(grid);
        // The port was chosen inline and is not known here, so it is taken from the first row
        // itself; only the address is really compared.
        EXPECT_TRUE(InOrder(tree, {"0 Connected = 127.0.0.1:" + tree[0].substr(tree[0].rfind(':') + 1),
                                   "1 Bytes Sent = 1.50 KB", "1 Bytes Received = 0", "1 Sent = C-ECHO Request",
                                   "2 Command Field = 48", "2 Referenced Series Sequence = ", "3 Item 1 = ",
                                   "4 Referenced SOP Class UID = 1.2.4", "3 Item 2 = ",
                                   "4 Referenced SOP Class UID = 1.2.3", "2 (0011,1001) = 3000000000",
                                   "2 (0011,1002) = 1.500000"}));
        EXPECT_EQ(std::count(tree.begin(), tree.end(), "1 Closed = "), 0);
    }
    DestroyWindow(window);
}

}  // namespace

namespace {

// Records the id of each timer message and reports it as handled, while other messages go on to
// the base class.
class TimerHost : public GridHost {
public:
    std::vector<WPARAM> ticks;
    Ko::MessageResult DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == Ko::Dicom::Dialogs::TimerMessage) {
            ticks.push_back(wParam);
            return {true, 0};
        }
        return GridHost::DialogProc(message, wParam, lParam);
    }
};

TEST_F(CommWindow, WindowTimersDeliverTheirIdAndNothingAfterTheStop)
{
    TimerHost host;
    const HWND window = host.CreateModeless(m_owner.GetSafeHwnd());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Ko::Dicom::Dialogs::StartWindowTimer(window, 7, 10));
    // Starting an id again restarts it rather than adding a second timer.
    ASSERT_TRUE(Ko::Dicom::Dialogs::StartWindowTimer(window, 7, 10));
    // Three ticks show that the timer repeats and does not fire just once.
    ASSERT_TRUE(Pump([&] { return host.ticks.size() >= 3; }, 5000));
    Ko::Dicom::Dialogs::StopWindowTimer(window, 7);
    const size_t stopped = host.ticks.size();
    // Waits 150 ms, about 15 periods, so that a timer still running would add ticks. The result is
    // ignored because the condition never holds.
    Pump([] { return false; }, 150);
    EXPECT_EQ(host.ticks.size(), stopped);
    // As many sevens as there are ticks means that no other id was delivered.
    EXPECT_EQ(std::count(host.ticks.begin(), host.ticks.end(), 7u), static_cast<long>(host.ticks.size()));
    EXPECT_FALSE(Ko::Dicom::Dialogs::StartWindowTimer(nullptr, 1, 10));
    DestroyWindow(window);
}

}  // namespace
