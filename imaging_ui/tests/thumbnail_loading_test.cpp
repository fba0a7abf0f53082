// The strip loading files made by ImageMagick on worker threads: one load at
// a time, shown cells first, a crossed box for an unreadable file, and
// stopping, emptying, refilling and destroying the strip while loads run.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "imaging_ui/thumbnail_button.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "peer_tools.h"
#include "platform/ui/gdi_sys_colors.h"
#include "testsupport/isolated_folders.h"
#include "thumbnail_test_support.h"

namespace thumbnail_loading_test {

using namespace oip_thumbnail_test;

constexpr int kFiles = 200;
constexpr int kUnreadable = 2;

// Sees each load start on the thread that runs it and holds a worker's
// load there until the test lets it go, so a running load is seen running
// however quickly it would otherwise end. A load on the user-interface
// thread is recorded but never held: holding it would hang the test.
class LoadGate {
public:
    void Install()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_uiThread = std::this_thread::get_id();
        m_paths.clear();
        m_threads.clear();
        m_released = 0;
        m_open = false;
        OIPSetThumbnailLoadWatcher(&LoadGate::Watch);
    }
    // Lets every load go, held or to come, and stops watching.
    void Remove()
    {
        OIPSetThumbnailLoadWatcher(nullptr);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_signal.notify_all();
    }
    size_t Started()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_paths.size();
    }
    std::string Path(size_t load)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_paths.at(load);
    }
    bool OnUiThread(size_t load)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads.at(load) == m_uiThread;
    }
    // Lets the first `count` loads go.
    void Release(size_t count)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = std::max(m_released, count);
        }
        m_signal.notify_all();
    }

private:
    static void Watch(const tagOIPThumbnailRequest& request);

    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::thread::id m_uiThread;
    std::vector<std::string> m_paths;
    std::vector<std::thread::id> m_threads;
    size_t m_released = 0;
    bool m_open = false;
};

LoadGate g_gate;

void LoadGate::Watch(const tagOIPThumbnailRequest& request)
{
    std::unique_lock<std::mutex> lock(g_gate.m_mutex);
    const size_t load = g_gate.m_paths.size();
    g_gate.m_paths.emplace_back(request.path);
    g_gate.m_threads.push_back(std::this_thread::get_id());
    if (std::this_thread::get_id() == g_gate.m_uiThread)
        return;
    // Bounded, so that a strip that never lets this load go fails its
    // checks instead of hanging.
    g_gate.m_signal.wait_for(lock, std::chrono::seconds(30),
                             [load] { return g_gate.m_open || g_gate.m_released > load; });
}

class ThumbnailLoading : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new qm::test::TempFolder("qm-thumb-files");
        if (!oip_test::HaveProgram("convert"))
            return;
        // One ImageMagick run writes all the pictures, 300 x 200 each.
        const std::string command = "convert -size 300x200 gradient:red-blue -duplicate " +
                                    std::to_string(kFiles - 1) + " +adjoin '" +
                                    (folder->path() / "picture_%03d.jpg").string() + "' 2>&1";
        made = oip_test::RunCommand(command, true).status == 0;
        std::ofstream(Path(kUnreadable), std::ios::trunc) << "not a picture at all";
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static std::string Path(int i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "picture_%03d.jpg", i);
        return (folder->path() / name).string();
    }

    void SetUp() override
    {
        QM_REQUIRE_PEER(oip_test::HaveProgram("convert"), "ImageMagick's convert");
        ASSERT_TRUE(made);
        owner = std::make_unique<Owner>();
    }
    void TearDown() override
    {
        g_gate.Remove();
        strip.reset();
        owner.reset();
        EXPECT_TRUE(qm::test::RunUntil([] { return OIPRunningThumbnailLoaders() == 0; }, 20000));
        Settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void FillWithFiles(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(strip->AppendFile(Path(i).c_str(), ("File " + std::to_string(i)).c_str(), i, 0, FALSE, 0), i);
    }
    int CountLoading()
    {
        int n = 0;
        for (int i = 0; i < strip->GetEntryCount(); ++i)
            n += strip->GetEntry(i)->IsLoading() ? 1 : 0;
        return n;
    }
    int CountLoaded()
    {
        int n = 0;
        for (int i = 0; i < strip->GetEntryCount(); ++i)
            n += strip->GetEntry(i)->loaded ? 1 : 0;
        return n;
    }
    // Runs the loop until the condition holds, checking at every turn that
    // no two loads run together, and noting the order in which entries load.
    bool RunLoadsUntil(const std::function<bool()>& done, std::vector<int>* order = nullptr)
    {
        std::set<int> seen;
        // Each turn delivers only what is waiting, then looks: a turn that
        // kept delivering for a while could see a run of quick loads start
        // and end within it.
        const auto runUntil = [](const std::function<bool()>& condition, int limitMs) {
            QElapsedTimer clock;
            clock.start();
            while (!condition()) {
                if (clock.elapsed() > limitMs)
                    return false;
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            }
            return true;
        };
        return runUntil(
            [&] {
                EXPECT_LE(CountLoading(), 1);
                if (order)
                    for (int i = 0; i < strip->GetEntryCount(); ++i)
                        if (strip->GetEntry(i)->loaded && seen.insert(i).second)
                            order->push_back(i);
                return done();
            },
            30000);
    }
    // Lets `count` loads run one after another, each held on its thread
    // while the strip turns its loop (and with `repaint`, paints all its
    // cells): the held load must be the only entry loading, run on a loader
    // thread, and have no load start beside it. Returns the entries in the
    // order their loads started.
    std::vector<int> RunHeldLoads(size_t count, bool repaint = true)
    {
        std::vector<int> order;
        for (size_t k = 0; k < count; ++k) {
            const size_t load = heldLoads;
            if (!qm::test::RunUntil([&] { return g_gate.Started() > load; }, 30000)) {
                ADD_FAILURE() << "load " << load << " never started";
                break;
            }
            EXPECT_FALSE(g_gate.OnUiThread(load)) << "load " << load << " ran on the user-interface thread";
            EXPECT_EQ(CountLoading(), 1) << "load " << load;
            int running = -1;
            for (int i = 0; i < strip->GetEntryCount(); ++i)
                if (strip->GetEntry(i)->IsLoading())
                    running = i;
            if (running >= 0) {
                EXPECT_EQ(g_gate.Path(load), std::string(strip->GetEntry(running)->path.GetString()));
                order.push_back(running);
            }
            if (repaint) {
                strip->Invalidate(TRUE);
                Settle();
            } else {
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(g_gate.Started(), load + 1) << "a load started while load " << load << " ran";
            heldLoads = load + 1;
            g_gate.Release(heldLoads);
        }
        return order;
    }

    static inline qm::test::TempFolder* folder = nullptr;
    static inline bool made = false;
    std::unique_ptr<Owner> owner;
    std::unique_ptr<COIPThumbnailCtrl> strip;
    size_t heldLoads = 0;  // loads RunHeldLoads has let go
};

TEST_F(ThumbnailLoading, ShownCellsLoadOneAtATimeInCellOrderOnWorkers)
{
    g_gate.Install();
    strip = MakeStrip(*owner);
    FillWithFiles(kFiles);
    EXPECT_EQ(RunHeldLoads(4), (std::vector<int>{0, 1, 2, 3}));
    std::vector<int> order;
    ASSERT_TRUE(RunLoadsUntil([&] { return CountLoaded() == 4 && CountLoading() == 0; }, &order));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    Settle();
    EXPECT_EQ(CountLoaded(), 4) << "entries not shown wait";
    EXPECT_EQ(g_gate.Started(), 4u);
    const COIPImage* first = strip->GetEntry(0)->GetImage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), 128u);
    EXPECT_LE(std::abs(static_cast<int>(first->GetHeight()) - 85), 1);
    EXPECT_EQ(first->GetBitsPerPixel(), 24u);
    EXPECT_TRUE(strip->GetEntry(kUnreadable)->loaded);
    EXPECT_EQ(strip->GetEntry(kUnreadable)->GetImage(), nullptr);

    // Scrolling to the end loads what comes into view.
    strip->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(RunHeldLoads(4), (std::vector<int>{kFiles - 4, kFiles - 3, kFiles - 2, kFiles - 1}));
    ASSERT_TRUE(RunLoadsUntil([&] { return strip->GetEntry(kFiles - 1)->loaded && CountLoading() == 0; }));
    EXPECT_EQ(CountLoaded(), 8);
    EXPECT_TRUE(strip->GetEntry(kFiles - 4)->loaded);
    EXPECT_FALSE(strip->GetEntry(100)->loaded);

    // A grid holding all of them loads all of them, still one at a time.
    strip->SetGrid(10, 20);
    std::vector<int> rest;
    for (int i = 4; i < kFiles - 4; ++i)
        rest.push_back(i);
    // Painting a grid this size at every load would be slow; the loop still
    // turns with each load held.
    EXPECT_EQ(RunHeldLoads(rest.size(), false), rest);
    ASSERT_TRUE(RunLoadsUntil([&] { return CountLoaded() == kFiles && CountLoading() == 0; }));
    EXPECT_EQ(g_gate.Started(), static_cast<size_t>(kFiles)) << "each entry loaded once";
    for (int i = 0; i < kFiles; ++i) {
        if (i != kUnreadable) {
            ASSERT_NE(strip->GetEntry(i)->GetImage(), nullptr) << i;
        }
    }
}

TEST_F(ThumbnailLoading, UnreadableFileShowsACrossedBox)
{
    strip = MakeStrip(*owner);
    strip->SetThemedCells(FALSE);
    FillWithFiles(4);
    ASSERT_TRUE(RunLoadsUntil([&] { return CountLoaded() == 4 && CountLoading() == 0; }));
    Settle();
    qm::test::TempFolder shots("qm-thumb-shot");
    const std::string png = (shots.path() / "strip.png").string();
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(strip.get(), png));
    const QImage shot = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    COIPThumbnailButton* cell = strip->GetCell(kUnreadable);
    ASSERT_EQ(cell->entryIndex, kUnreadable);
    const CRect box = cell->imageRect + CPoint(cell->cellLeft, cell->cellTop);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    const QColor greyColour(GetRValue(grey), GetGValue(grey), GetBValue(grey));
    int greyPixels = 0;
    for (int y = box.top + 2; y < box.bottom - 2; ++y)
        for (int x = box.left + 2; x < box.right - 2; ++x)
            greyPixels += QColor(shot.pixel(x, y)) == greyColour ? 1 : 0;
    EXPECT_GT(greyPixels, box.Width() * box.Height() / 2);
    // Both diagonals are black: sample a quarter of the way along each.
    const auto blackNear = [&](double fx, double fy) {
        const int x = box.left + static_cast<int>(box.Width() * fx);
        const int y = box.top + static_cast<int>(box.Height() * fy);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (QColor(shot.pixel(x + dx, y + dy)) == QColor(Qt::black))
                    return true;
        return false;
    };
    EXPECT_TRUE(blackNear(0.25, 0.25));
    EXPECT_TRUE(blackNear(0.75, 0.25));
    EXPECT_TRUE(blackNear(0.25, 0.75));
    EXPECT_FALSE(blackNear(0.5, 0.2)) << "between the diagonals the box is grey";
    // A readable neighbour shows its picture: red at the top, blue below.
    COIPThumbnailButton* good = strip->GetCell(0);
    const CRect picture = good->imageRect + CPoint(good->cellLeft, good->cellTop);
    const QColor top(shot.pixel(picture.CenterPoint().x, picture.CenterPoint().y - 30));
    EXPECT_GT(top.red(), 150);
    EXPECT_LT(top.blue(), 100);
}

TEST_F(ThumbnailLoading, StopEmptyRefillAndDestroyWhileLoadsRun)
{
    strip = MakeStrip(*owner, 10, 20);
    FillWithFiles(kFiles);
    ASSERT_TRUE(RunLoadsUntil([&] { return CountLoaded() >= 5; }));
    strip->StopLoading(5000);
    EXPECT_EQ(CountLoading(), 0) << "stopping waits for the running load and installs it";
    const int loaded = CountLoaded();
    Settle();
    EXPECT_EQ(CountLoaded(), loaded) << "no new loads while stopped";

    strip->RemoveAll();
    EXPECT_EQ(strip->GetEntryCount(), 0);
    // Refill: images start their workers at once, files wait for the queue.
    std::vector<std::unique_ptr<COIPImage>> images;
    for (int i = 0; i < 30; ++i) {
        images.push_back(Solid(400, 300, BYTE(i * 8), 40, 90));
        ASSERT_EQ(strip->AppendImage(images.back().get(), "image", i, 1, FALSE, FALSE), i);
    }
    FillWithFiles(0);
    for (int i = 0; i < 20; ++i)
        strip->AppendFile(Path(i).c_str(), "file", i, 2, FALSE, 0);
    ASSERT_TRUE(qm::test::RunUntil(
        [&] {
            for (int i = 0; i < 30; ++i)
                if (!strip->GetEntry(i)->loaded)
                    return false;
            return CountLoading() == 0;
        },
        20000));
    for (int i = 0; i < 30; ++i)
        ASSERT_NE(strip->GetEntry(i)->GetImage(), nullptr) << i;
    EXPECT_FALSE(strip->GetEntry(30)->loaded) << "still stopped: queued files wait";

    // Reset starts over and loads again.
    strip->Reset();
    FillWithFiles(40);
    ASSERT_TRUE(RunLoadsUntil([&] { return CountLoaded() >= 3; }));

    // Destroyed with loads pending: it waits for them; the completions
    // posted meanwhile find no window and free their results.
    for (int i = 0; i < 10; ++i)
        strip->AppendImage(images[static_cast<size_t>(i)].get(), "late", 99, i, FALSE, FALSE);
    strip.reset();
    EXPECT_TRUE(qm::test::RunUntil([] { return OIPRunningThumbnailLoaders() == 0; }, 20000));
    Settle();
}

TEST_F(ThumbnailLoading, RemovingEntriesWhileTheirLoadsRunNeverLeavesOneLoading)
{
    // Each round's load is held until it has been seen running, then let go
    // just before the removal, which has to wait for it.
    g_gate.Install();
    strip = MakeStrip(*owner, 5, 4);
    FillWithFiles(60);
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(RunLoadsUntil(
            [&] { return g_gate.Started() > heldLoads || CountLoaded() == strip->GetEntryCount(); }));
        int running = -1;
        for (int i = 0; i < strip->GetEntryCount(); ++i)
            if (strip->GetEntry(i)->IsLoading())
                running = i;
        EXPECT_NE(running, -1) << "round " << round << ": a started load shows its entry loading";
        heldLoads = g_gate.Started();
        g_gate.Release(heldLoads);
        if (round % 2 == 0 && running >= 0) {
            strip->RemoveEntry(running);
            EXPECT_EQ(CountLoading(), 0) << "the removed entry's load was waited for";
        } else {
            strip->RemoveEntry(round % 3);
            EXPECT_LE(CountLoading(), 1);
        }
        strip->InsertFile(0, Path(10 + round).c_str(), "again", round, 3, FALSE, 0);
        QCoreApplication::processEvents();
    }
    g_gate.Remove();
    ASSERT_TRUE(RunLoadsUntil([&] { return CountLoading() == 0 && strip->GetEntry(0)->loaded; }));
}

}  // namespace thumbnail_loading_test
