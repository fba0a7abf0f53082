// The background downloader and full images for stamps, over a retrieval installed for the test: a recording one for the
// rules, and one built on DicomRetrieveData against dcmqrscp for the order
// of the C-GETs.
#include "dicom_client/background_downloader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/full_images.h"
#include "dicom_client/query_identifiers.h"
#include "dicom_client/server_list.h"
#include "dicom_client/service_run.h"
#include "dicom_client/service_runners.h"
#include "import_export_interface/image_retrieval.h"
#include "client_database_fixture.h"
#include "get_retrieval.h"
#include "peer_support.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "utility/last_error.h"
#include "utility_ui/message_pump.h"

namespace {

using Ko::Dicom::Dataset;
using namespace std::chrono_literals;

// Root of the UIDs in these tests. The series is this plus ".1" and an image adds a suffix of its
// own, so the ".1.2" of AddThree becomes "1.2.826.0.1.3680043.9.7.57.1.2".
const std::string kStudy = "1.2.826.0.1.3680043.9.7.57";

// A stamp of an image acquired on the date, from the source.
Dataset StampData(const std::string& sop, const char* date, bool stamp = true)
{
    Dataset dataset;
    SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(dataset, 0x0020000D, kStudy.c_str(), TRUE);
    SetDicomString(dataset, 0x0020000E, (kStudy + ".1").c_str(), TRUE);
    // An empty UID leaves the tag out altogether instead of writing an empty value, which is how
    // AddThree gets a stamp that cannot be queued.
    if (!sop.empty())
        SetDicomString(dataset, 0x00080018, sop.c_str(), TRUE);
    // The acquisition date is what the tests vary to fix the download order. The time below is the
    // same for every dataset, so the date alone decides.
    SetDicomString(dataset, 0x00080022, date, TRUE);
    SetDicomString(dataset, 0x00080032, "101500", TRUE);
    if (stamp)
        SetStampOrThumbnail(dataset, 1);
    return dataset;
}

// The source name decides which method of the retrieval is called for the stamp, so a test picks
// its route here. The returned wrapper is the one in the list, so the list must outlive its use.
CKoDicomImageWrapper* AddStamp(CKoDicomImageWrapperList& list, const std::string& sop, const char* date,
                               const char* source = "<Local Database>", bool stamp = true)
{
    CKoDicomImageWrapper* wrapper = list.AddDataset(StampData(sop, date, stamp));
    wrapper->sourceName = source;
    return wrapper;
}

// Answers every retrieval with a full image of the SOP instance asked for,
// records the calls, and can hold the first one until released.
class RecordingRetrieval : public IImageRetrieval {
public:
    // Installation is global and the destructor installs nullptr, not whatever was there before.
    // When one of these is nested inside another, the outer one is therefore no longer installed
    // after the inner one goes.
    RecordingRetrieval() { InstallImageRetrieval(this); }
    ~RecordingRetrieval() override { InstallImageRetrieval(nullptr); }

    BOOL RetrieveFromDICOMServer(const char*, const char*, const char* sop, const char*,
                                 CKoDicomImageWrapperList& images, const CKoDicomServerEntry&, BOOL, BOOL modal,
                                 BOOL stays, BOOL showErrors) override
    {
        // The three flags are recorded in the order modal, stays, showErrors. The other routes
        // record an empty list, so LastFlags also shows whether the last call went to a server
        // directly.
        return Answer("server", sop, images, {modal, stays, showErrors});
    }
    BOOL RetrieveThroughProxyServer(const char*, const char*, const char* sop, CKoDicomImageWrapperList& images,
                                    const CKoDicomServerEntry&, BOOL) override
    {
        return Answer("proxy", sop, images, {});
    }
    BOOL RetrieveFromLocalDatabase(const char*, const char*, const char* sop, CKoDicomImageWrapperList& images,
                                   BOOL) override
    {
        return Answer("local", sop, images, {});
    }
    BOOL RetrieveFromAdditionalDatabases(const char* folder, const char*, const char*, const char* sop,
                                         CKoDicomImageWrapperList& images, BOOL) override
    {
        // The folder becomes part of the record, giving for example "additional /data/extra"
        // followed by the SOP instance UID.
        return Answer(std::string("additional ") + folder, sop, images, {});
    }
    BOOL ListImageFilesFromLocalDatabase(const char*, const char*, const char*, CStringArray&) override
    {
        return FALSE;
    }
    BOOL ListImageFilesFromAdditionalDatabase(const char*, const char*, const char*, const char*,
                                              CStringArray&) override
    {
        return FALSE;
    }

    // Returns a copy made under the mutex, because a download worker may be appending a call while
    // the test thread reads.
    std::vector<std::string> Calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    std::vector<BOOL> LastFlags()
    {
        std::lock_guard lock(m_mutex);
        return m_flags;
    }
    // Call this before a worker starts: the flag is set without the mutex, and a call that has
    // already passed the check in Answer is not held.
    void HoldFirst() { m_hold = true; }
    // Waits until the held call has begun.
    bool WaitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        // The predicate covers a call that was held before this wait began. After ten seconds the
        // result is false, so a worker that fails to start fails the test instead of hanging it.
        return m_changed.wait_for(lock, 10s, [this] { return m_held; });
    }
    void Release()
    {
        // The flag changes under the mutex so that the held call cannot test it and then miss the
        // wake-up.
        std::lock_guard lock(m_mutex);
        m_hold = false;
        m_changed.notify_all();
    }
    bool HeldCallReturned() const { return m_heldReturned; }
    // Makes the full image of a SOP instance; a plain copy of the stamp without it.
    std::function<Dataset(const std::string&)> makeFull;

private:
    // Every retrieval route ends here. The call is recorded before any hold, so a held call
    // already counts in Calls, and the answer is success in every case.
    BOOL Answer(const std::string& kind, const char* sop, CKoDicomImageWrapperList& images, std::vector<BOOL> flags)
    {
        std::unique_lock lock(m_mutex);
        m_calls.push_back(kind + " " + sop);
        m_flags = flags;
        // m_held stays true after the release, so at most one call per object is held. A test that
        // needs a second hold has to build a second object.
        const bool held = m_hold && !m_held;
        if (held) {
            m_held = true;
            m_changed.notify_all();
            // Waiting gives up the mutex, so Calls, LastFlags and Release can be used from other
            // threads while this call is stuck.
            m_changed.wait(lock, [this] { return !m_hold; });
            // Long enough for a waiter that did not wait to be gone.
            lock.unlock();
            // The mutex is free during the sleep, so a stop that returned too early would find
            // HeldCallReturned still false, which is what the waiting tests look for.
            std::this_thread::sleep_for(200ms);
            lock.lock();
        }
        // makeFull runs with the mutex held, so it must not call Calls, LastFlags or Release on
        // this object; that would lock the same mutex again. Without it the answer is a dataset
        // with the stamp mark left off.
        Dataset full = makeFull ? makeFull(sop) : StampData(sop, "20200101", false);
        // This name marks a dataset as retrieved, since StampData sets no patient name. It also
        // replaces any name that makeFull put in.
        SetDicomString(full, 0x00100010, "FULL^IMAGE", TRUE);
        images.AddDataset(full);
        // Set after the last write to the caller's list, so a true value means the held call no
        // longer touches it.
        if (held)
            m_heldReturned = true;
        return TRUE;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
    std::vector<BOOL> m_flags;
    bool m_hold = false;
    bool m_held = false;
    std::atomic<bool> m_heldReturned{false};
};

// Pumps until the condition holds or ten seconds have passed.
template <class Condition>
bool PumpUntil(Condition condition)
{
    // The condition is tested before the deadline in each round, so one that already holds
    // succeeds without pumping at all.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        OSPPumpMessages();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The retrieval is a member, so it is installed before SetUp and stays until after TearDown.
// Downloaders are locals of the test bodies and are destroyed before it, which keeps the retrieval
// alive as long as a worker may call it.
class BackgroundDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument of 0 keeps a platform already chosen in the environment. This has to
        // come before the application is created, since Qt picks its platform plugin then.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qm::platform::ui::EnsureApplication();
        // The hook keeps tests from stopping at a message box: the text is stored as "caption:
        // text" and the current value of answer is returned. It captures this fixture, so TearDown
        // must remove it.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return answer;
        });
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        // The configuration is shared by all tests in the process, so the warning that
        // ManyImagesAskFirst switches on is switched off here even if that test fails midway.
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_warnWhenManyImagesLoad = 0;
            f.m_multiThreadedDicomProcessing = 1;
        });
    }

    // 2020-01-01, 2021-06-01 and 2019-03-01; a plain image and a stamp
    // without SOP instance UID beside them.
    void AddThree(CKoDicomImageWrapperList& list)
    {
        // The dates are deliberately out of order in the list: latest first gives .1.2, .1.1,
        // .1.3, which matches neither list order nor its reverse. The two entries that must not be
        // queued carry the latest dates, so they would show up at the front if they slipped in.
        AddStamp(list, kStudy + ".1.1", "20200101");
        AddStamp(list, kStudy + ".1.2", "20210601");
        AddStamp(list, kStudy + ".1.3", "20190301");
        AddStamp(list, kStudy + ".1.4", "20220101", "<Local Database>", false);
        AddStamp(list, "", "20230101");
    }

    RecordingRetrieval retrieval;
    std::vector<std::string> boxes;
    int answer = IDYES;
};

TEST_F(BackgroundDownload, QueuesOnceLatestFirstAndHandsEachOutOnce)
{
    CBackgroundImageDownloader downloader;
    CKoDicomImageWrapperList list;
    AddThree(list);
    // FALSE queues without starting a worker, so the counts can be checked while nothing is being
    // fetched; the tests that pass TRUE rely on the worker starting at once.
    downloader.QueueStamps(&list, FALSE);
    EXPECT_EQ(downloader.GetQueueCount(), 3);  // the plain image and the stamp without UID are not queued
    downloader.QueueStamps(&list, FALSE);
    EXPECT_EQ(downloader.GetQueueCount(), 3);
    EXPECT_TRUE(retrieval.Calls().empty());

    downloader.Start();
    ASSERT_TRUE(PumpUntil([&] { return downloader.GetDownloadedCount() == 3; }));
    // The exact list proves both the order and that queueing the same stamps twice led to one
    // fetch per image.
    EXPECT_EQ(retrieval.Calls(), (std::vector<std::string>{"local " + kStudy + ".1.2", "local " + kStudy + ".1.1",
                                                           "local " + kStudy + ".1.3"}));
    EXPECT_EQ(retrieval.LastFlags(), std::vector<BOOL>{});
    EXPECT_DOUBLE_EQ(downloader.GetProgress(), 1.0);
    // Downloaded images are not queued again.
    downloader.QueueStamps(&list, TRUE);
    EXPECT_EQ(downloader.GetQueueCount(), 0);
    for (const char* n : {".1.1", ".1.2", ".1.3"}) {
        const std::string uid = kStudy + n;
        Dataset taken = downloader.TakeDownloaded(CString(uid.c_str()).MakeLower());
        ASSERT_TRUE(taken.Get() != nullptr) << uid;
        EXPECT_EQ(std::string(GetDicomString(taken, 0x00080018)), uid);
        EXPECT_FALSE(IsStampOrThumbnail(taken));
        // Taking an image removes it from the downloader, so a second take with the same UID
        // yields an empty dataset.
        EXPECT_TRUE(downloader.TakeDownloaded(uid.c_str()).Get() == nullptr);
    }
    // The worker that ended by itself stays recorded until a stop.
    EXPECT_TRUE(downloader.HasWorker());
    // Waiting on a worker that has already finished returns and clears its record, after which
    // HasWorker is false.
    downloader.WaitForDownload(TRUE);
    EXPECT_FALSE(downloader.HasWorker());
}

TEST_F(BackgroundDownload, WaitReturnsAfterTheFetchUnderWayAndNoLaterOneStarts)
{
    CBackgroundImageDownloader downloader;
    CKoDicomImageWrapperList list;
    AddThree(list);
    retrieval.HoldFirst();
    downloader.QueueStamps(&list, TRUE);
    // The stop must arrive while a fetch is under way. Without this wait it could come before the
    // first fetch, and the test would prove nothing about waiting.
    ASSERT_TRUE(retrieval.WaitUntilHeld());
    // The release comes from another thread because WaitForDownload blocks this one until the held
    // call returns. The 300 ms give that wait time to begin first.
    std::thread releaser([&] {
        std::this_thread::sleep_for(300ms);
        retrieval.Release();
    });
    downloader.WaitForDownload(TRUE);
    releaser.join();
    EXPECT_TRUE(retrieval.HeldCallReturned());
    EXPECT_FALSE(downloader.HasWorker());
    EXPECT_EQ(downloader.GetDownloadedCount(), 0);  // the stopped worker drops what it fetched
    // Three were queued and the worker had taken .1.2 out before fetching it, so .1.1 and .1.3
    // remain.
    EXPECT_EQ(downloader.GetQueueCount(), 2);
    // Gives a fetch wrongly started after the stop time to appear in Calls before the count is
    // checked.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(retrieval.Calls().size(), 1u);

    // A new start fetches the rest, latest first.
    downloader.Start();
    // Two, not three: the dropped .1.2 does not go back into the queue, so it is not fetched again
    // and the call list ends with three entries in all.
    ASSERT_TRUE(PumpUntil([&] { return downloader.GetDownloadedCount() == 2; }));
    EXPECT_EQ(retrieval.Calls(), (std::vector<std::string>{"local " + kStudy + ".1.2", "local " + kStudy + ".1.1",
                                                           "local " + kStudy + ".1.3"}));
}

// The fault mended: a worker stopped without waiting is still waited for by
// Reset and by the destructor, so it never writes into freed arrays.
TEST_F(BackgroundDownload, ResetAndDestructionWaitForAWorkerStoppedWithoutWaiting)
{
    // The first round goes through Reset and the second through the destructor, since both have to
    // wait for the abandoned worker.
    for (const bool destroy : {false, true}) {
        // Each round needs its own object because a retrieval holds one call in its life. It is
        // declared before the downloader so that it is destroyed after it.
        RecordingRetrieval own;
        auto downloader = std::make_unique<CBackgroundImageDownloader>();
        CKoDicomImageWrapperList list;
        AddThree(list);
        own.HoldFirst();
        downloader->QueueStamps(&list, TRUE);
        ASSERT_TRUE(own.WaitUntilHeld());
        // FALSE asks the worker to stop and returns at once. Release has not been scheduled yet,
        // so a call that waited here would block for good. The downloader stops reporting a worker
        // although the fetch is still held.
        downloader->WaitForDownload(FALSE);
        EXPECT_FALSE(downloader->HasWorker());
        std::thread releaser([&] {
            std::this_thread::sleep_for(300ms);
            own.Release();
        });
        if (destroy) {
            downloader.reset();
        } else {
            downloader->Reset();
            EXPECT_EQ(downloader->GetQueueCount(), 0);
            EXPECT_EQ(downloader->GetDownloadedCount(), 0);
        }
        // Checked before the join, so it is Reset or the destructor that must have waited, not
        // this thread waiting for the releaser.
        EXPECT_TRUE(own.HeldCallReturned()) << destroy;
        releaser.join();
        EXPECT_EQ(own.Calls().size(), 1u) << destroy;
    }
}

TEST_F(BackgroundDownload, StampCases)
{
    CKoDicomImageWrapperList list;
    // Starts as TRUE so that the FALSE expected below must have been written by the call.
    BOOL replaced = TRUE;
    // Not a stamp: nothing retrieved.
    CKoDicomImageWrapper* plain = AddStamp(list, kStudy + ".2.1", "20200101", "<Local Database>", false);
    // An image that is already full counts as success with nothing replaced, so callers need not
    // test for stamps first.
    EXPECT_TRUE(ReplaceStampWithFullImage(nullptr, plain, TRUE, replaced, TRUE));
    EXPECT_FALSE(replaced);
    EXPECT_TRUE(retrieval.Calls().empty());
    // No wrapper.
    EXPECT_FALSE(ReplaceStampWithFullImage(nullptr, nullptr, FALSE, replaced, TRUE));
    EXPECT_STREQ(OSPLastError.GetString(), "An invalid DICOM image object was encountered");
    // Empty source.
    CKoDicomImageWrapper* nowhere = AddStamp(list, kStudy + ".2.2", "20200101", "");
    EXPECT_FALSE(ReplaceStampWithFullImage(nullptr, nowhere, TRUE, replaced, TRUE));
    EXPECT_STREQ(OSPLastError.GetString(), "Unable to determine where the image came from.");
    // One box is shown for the failure, and its text ends with the same reason that is left in
    // OSPLastError.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Unable To Obtain The Full Images: The full image could not be obtained for the image "
                        "stamp.  Your current operation can not be completed.  Unable to determine where the image "
                        "came from.");
    EXPECT_TRUE(IsStampOrThumbnail(*nowhere));

    // Held by the downloader: no retrieval, and taken out of it.
    {
        CBackgroundImageDownloader downloader;
        CKoDicomImageWrapperList one;
        AddStamp(one, kStudy + ".2.3", "20200101");
        downloader.QueueStamps(&one, TRUE);
        ASSERT_TRUE(PumpUntil([&] { return downloader.GetDownloadedCount() == 1; }));
        // Counted after the background fetch, so an equal count later means the replacement made
        // no retrieval of its own.
        const size_t before = retrieval.Calls().size();
        // This is another wrapper in another list; the downloader finds the image by its SOP
        // instance UID, not by the wrapper that was queued.
        CKoDicomImageWrapper* held = AddStamp(list, kStudy + ".2.3", "20200101");
        held->selected = true;
        EXPECT_TRUE(ReplaceStampWithFullImage(&downloader, held, TRUE, replaced, FALSE));
        EXPECT_TRUE(replaced);
        EXPECT_EQ(retrieval.Calls().size(), before);
        EXPECT_EQ(downloader.GetDownloadedCount(), 0);
        EXPECT_FALSE(IsStampOrThumbnail(*held));
        EXPECT_EQ(std::string(GetDicomString(*held, 0x00100010)), "FULL^IMAGE");
        // The wrapper stays and its dataset is exchanged, so state such as the selection survives
        // the replacement.
        EXPECT_TRUE(held->selected);
    }
    // Not held: fetched from the origin with the flags 1, 0, 1.
    {
        // The stamp's source name is matched with this entry's name. Nothing connects to the port,
        // because the recording retrieval answers instead.
        CKoDicomServerEntry server = client_test::ServerAt(104, "QRSCP", "QMTEST");
        server.m_name = "Stamp Origin";
        ASSERT_TRUE(theDicomServers().Add(server, FALSE, FALSE));
        CKoDicomImageWrapper* remote = AddStamp(list, kStudy + ".2.4", "20200101", "Stamp Origin");
        EXPECT_TRUE(ReplaceStampWithFullImage(nullptr, remote, TRUE, replaced, TRUE));
        EXPECT_EQ(retrieval.Calls().back(), "server " + kStudy + ".2.4");
        EXPECT_EQ(retrieval.LastFlags(), (std::vector<BOOL>{TRUE, FALSE, TRUE}));
        // Proxy retrieval on, for this server: through the proxy.
        theConfiguration.m_enableProxyRetrieval = 1;
        // With the restriction on, being in the proxy list decides the route: the listed server
        // goes through the proxy, and once the list is emptied the same server is asked directly.
        theConfiguration.m_restrictProxyServers = 1;
        theConfiguration.m_proxyServers.Add("Stamp Origin");
        CKoDicomImageWrapper* proxied = AddStamp(list, kStudy + ".2.6", "20200101", "Stamp Origin");
        EXPECT_TRUE(ReplaceStampWithFullImage(nullptr, proxied, TRUE, replaced, TRUE));
        EXPECT_EQ(retrieval.Calls().back(), "proxy " + kStudy + ".2.6");
        theConfiguration.m_proxyServers.RemoveAll();
        CKoDicomImageWrapper* direct = AddStamp(list, kStudy + ".2.7", "20200101", "Stamp Origin");
        EXPECT_TRUE(ReplaceStampWithFullImage(nullptr, direct, TRUE, replaced, TRUE));
        EXPECT_EQ(retrieval.Calls().back(), "server " + kStudy + ".2.7");
        theConfiguration.m_enableProxyRetrieval = 0;
        theConfiguration.m_restrictProxyServers = 0;
        // The lower-case spelling is accepted as the source of an additional database, and
        // sourceDetail supplies the folder to look in.
        CKoDicomImageWrapper* extra = AddStamp(list, kStudy + ".2.5", "20200101", "<local database ex>");
        extra->sourceDetail = "/data/extra";
        EXPECT_TRUE(ReplaceStampWithFullImage(nullptr, extra, TRUE, replaced, TRUE));
        EXPECT_EQ(retrieval.Calls().back(), "additional /data/extra " + kStudy + ".2.5");
        // The server list outlives the test, so the entry is taken out again; Remove wants an
        // index, hence the lookup by name first.
        theDicomServers().Remove(theDicomServers().IndexOf(theDicomServers().FindByName("Stamp Origin")), FALSE);
    }
}

TEST_F(BackgroundDownload, ManyImagesAskFirst)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_warnWhenManyImagesLoad = 1; });
    // The two sides of the limit: ten images load without a question, eleven ask first.
    for (const int count : {10, 11}) {
        boxes.clear();
        CKoDicomImageWrapperList list;
        for (int i = 0; i < count; ++i)
            AddStamp(list, kStudy + ".3." + std::to_string(count) + "." + std::to_string(i), "20200101");
        BOOL any = FALSE;
        // Refusing makes the case of ten meaningful: had a question been asked there, the call
        // would have failed.
        answer = IDNO;
        const BOOL done = ReplaceStampsInList(nullptr, &list, TRUE, any);
        if (count == 10) {
            EXPECT_TRUE(done);
            EXPECT_TRUE(any);
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_FALSE(done);
            EXPECT_FALSE(any);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "Multiple Image Download Warning: Warning: The operation you are attempting requires "
                                "downloading of 11 images.  This may take some time complete.  Did you want to "
                                "download the images and continue?");
            EXPECT_STREQ(OSPLastError.GetString(),
                         "Too many images were selected and the user cancelled the operation");
        }
    }
}

TEST_F(BackgroundDownload, SelectedStampsOnly)
{
    CKoDicomImageWrapperList list;
    CKoDicomImageWrapper* first = AddStamp(list, kStudy + ".4.1", "20200101");
    CKoDicomImageWrapper* second = AddStamp(list, kStudy + ".4.2", "20200101");
    BOOL any = FALSE;
    // Nothing selected and all when none selected: every stamp.
    EXPECT_TRUE(GetFullImagesForStamps(nullptr, &list, TRUE, TRUE, FALSE, FALSE, any));
    EXPECT_TRUE(any);
    EXPECT_EQ(retrieval.Calls().size(), 2u);
    // The first call turned both into full images, so they are marked as stamps again to give the
    // second call something to choose between.
    SetStampOrThumbnail(*first, 1);
    SetStampOrThumbnail(*second, 1);
    second->selected = true;
    EXPECT_TRUE(GetFullImagesForStamps(nullptr, &list, TRUE, TRUE, FALSE, FALSE, any));
    // With one image selected, the others are left alone: the third call is for .4.2, and the
    // first image is still a stamp.
    EXPECT_EQ(retrieval.Calls().back(), "local " + kStudy + ".4.2");
    EXPECT_EQ(retrieval.Calls().size(), 3u);
    EXPECT_TRUE(IsStampOrThumbnail(*first));
    EXPECT_FALSE(GetFullImagesForStamps(nullptr, nullptr, TRUE, TRUE, FALSE, FALSE, any));
    EXPECT_STREQ(OSPLastError.GetString(), "An invalid DICOM image list was encountered");
    EXPECT_FALSE(ReplaceStampsOfSeries(nullptr, nullptr, "", "", FALSE, any));
    EXPECT_STREQ(OSPLastError.GetString(), "An invalid DICOM image list object was encountered");
}

}  // namespace

namespace {

using client_test::GetRetrieval;

TEST(BackgroundDownloadPeer, FetchesByCGetLatestFirst)
{
    // Every program is checked before the archive is built, so a missing one is reported by name
    // and not as a failed download.
    for (const char* tool : {"dcmqrscp", "storescu", "dump2dcm"})
        QM_REQUIRE_PEER(qm::test::HavePeer(tool), "DCMTK's dcmqrscp, storescu and dump2dcm");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qm::platform::ui::EnsureApplication();
    qm::test::TempFolder folder{"qm-bg-download"};
    const std::string study = "1.2.826.0.1.3680043.9.7.58";
    std::vector<client_test::fs::path> files;
    for (int n = 1; n <= 3; ++n)
        files.push_back(client_test::MakeImage(folder.path(), "DOE^JOHN", study, 1, n));
    client_test::Archive archive(files);
    ASSERT_TRUE(archive.Running());
    GetRetrieval retrieval;
    CKoDicomServerEntry server = client_test::ServerAt(archive.Port(), "QRSCP", "QMTEST");
    server.m_name = "Background Archive";
    ASSERT_TRUE(theDicomServers().Add(server, FALSE, FALSE));

    CKoDicomImageWrapperList list;
    const char* dates[] = {"20200101", "20210601", "20190301"};
    for (int n = 1; n <= 3; ++n) {
        // StampData writes the study and series of kStudy, so both are overwritten below to match
        // the images in the archive.
        Dataset stamp = StampData(study + ".1." + std::to_string(n), dates[n - 1]);
        SetDicomString(stamp, 0x0020000D, study.c_str(), TRUE);
        SetDicomString(stamp, 0x0020000E, (study + ".1").c_str(), TRUE);
        list.AddDataset(stamp)->sourceName = "Background Archive";
    }
    {
        CBackgroundImageDownloader downloader;
        downloader.QueueStamps(&list, TRUE);
        ASSERT_TRUE(PumpUntil([&] { return downloader.GetDownloadedCount() == 3; }))
            << downloader.GetDownloadedCount() << " " << retrieval.LastError() << "\n" << archive.Output();
        for (int n = 1; n <= 3; ++n) {
            const std::string uid = study + ".1." + std::to_string(n);
            Dataset taken = downloader.TakeDownloaded(uid.c_str());
            ASSERT_TRUE(taken.Get() != nullptr) << uid;
            // The stamps were made without a patient name, so this value can only have come from
            // the archive's file.
            EXPECT_EQ(std::string(GetDicomString(taken, 0x00100010)), "DOE^JOHN");
            EXPECT_TRUE(downloader.TakeDownloaded(uid.c_str()).Get() == nullptr);
        }
        downloader.Reset();
    }
    // Done after the downloader's scope has closed, so no worker is left that could still look the
    // server up.
    theDicomServers().Remove(theDicomServers().IndexOf(theDicomServers().FindByName("Background Archive")), FALSE);
    // dcmqrscp's log: three C-GETs, latest acquisition first.
    const std::string log = archive.Output();
    std::vector<std::string> order;
    // The value stands in brackets before the tag's name in the log, as in "UI [1.2.3] # 5, 1
    // SOPInstanceUID". From that name the search goes back to the nearest opening bracket and on
    // to its closing one, giving "1.2.3".
    for (size_t at = log.find("C-GET RQ"); at != std::string::npos; at = log.find("C-GET RQ", at + 1)) {
        const size_t uid = log.find("SOPInstanceUID", at);
        ASSERT_NE(uid, std::string::npos);
        const size_t open = log.rfind('[', uid);
        const size_t close = log.find(']', open);
        order.push_back(log.substr(open + 1, close - open - 1));
    }
    EXPECT_EQ(order, (std::vector<std::string>{study + ".1.2", study + ".1.1", study + ".1.3"})) << log;
}

}  // namespace

namespace {

// "Save and keep retrieved images in the local database": a full image not
// yet kept is added, its file becomes the wrapper's, and the to-store record
// for the server it came from goes; one already kept is found; with the
// option off nothing is added.
class StampKeeping : public client_test::ClientDatabaseTest {
protected:
    void SetUp() override
    {
        ClientDatabaseTest::SetUp();
        // The added element names the server the image came from. The stamps in this test have the
        // local database as their source, so the to-store record to remove is known from the full
        // image.
        retrieval.makeFull = [](const std::string& sop) {
            Dataset full = client_test::MakeDataset(sop);
            SetDicomString(full, 0xC0000001, "Stamp Origin", TRUE);
            return full;
        };
    }
    void TearDown() override
    {
        // Switched off before the base class closes the databases, and so that later tests do not
        // store what they retrieve.
        theConfiguration.m_keepRetrievedImages = 0;
        ClientDatabaseTest::TearDown();
    }
    RecordingRetrieval retrieval;
};

TEST_F(StampKeeping, KeptInTheLocalDatabaseWhenAsked)
{
    const std::string kept = "1.2.826.0.1.3680043.9.7.59.1";
    const std::string notKept = "1.2.826.0.1.3680043.9.7.59.2";
    // The same image waits for two servers, so the test can show that the record for its origin
    // goes while the other stays.
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(kept.c_str(), "Stamp Origin", "", 0));
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(kept.c_str(), "Other Server", "", 0));
    CKoDicomImageWrapperList list;
    BOOL replaced = FALSE;

    theConfiguration.m_keepRetrievedImages = 1;
    CKoDicomImageWrapper* first = AddStamp(list, kept, "20200101");
    ASSERT_TRUE(ReplaceStampWithFullImage(nullptr, first, TRUE, replaced, FALSE)) << OSPLastError.GetString();
    EXPECT_TRUE(replaced);
    // GoogleTest evaluates the streamed part when the check fails, so front is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(StoredUids(), std::vector<std::string>{kept});
    const CString file = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), kept.c_str());
    EXPECT_FALSE(file.IsEmpty());
    EXPECT_EQ(std::string(first->fileName), std::string(file));
    EXPECT_EQ(theToStoreDatabase.FindRecord(kept.c_str(), "Stamp Origin"), -1);
    EXPECT_NE(theToStoreDatabase.FindRecord(kept.c_str(), "Other Server"), -1);

    // Kept already: found, not added twice.
    CKoDicomImageWrapper* again = AddStamp(list, kept, "20200101");
    ASSERT_TRUE(ReplaceStampWithFullImage(nullptr, again, TRUE, replaced, FALSE));
    // The second wrapper gets the path of the file stored the first time, and the list of stored
    // UIDs still has one entry.
    EXPECT_EQ(std::string(again->fileName), std::string(file));
    EXPECT_EQ(StoredUids(), std::vector<std::string>{kept});

    theConfiguration.m_keepRetrievedImages = 0;
    CKoDicomImageWrapper* second = AddStamp(list, notKept, "20200101");
    ASSERT_TRUE(ReplaceStampWithFullImage(nullptr, second, TRUE, replaced, FALSE));
    EXPECT_TRUE(replaced);
    EXPECT_EQ(StoredUids(), std::vector<std::string>{kept});
    // The image is replaced in memory all the same, but with nothing stored there is no file for
    // the wrapper to name.
    EXPECT_TRUE(second->fileName.IsEmpty());
}

}  // namespace
