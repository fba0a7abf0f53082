// Thumbnail entries: what each Set operation keeps, the animation steps, the
// drag picture, and loads: inline, on workers, waited for with a limit and
// cancelled when the entry goes first. A loader held up on a named pipe
// stands for a slow file.
#include "imaging_ui/thumbnail_entry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "imaging/bmp_file.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "platform/dib_records.h"
#include "testsupport/isolated_folders.h"
#include "thumbnail_test_support.h"
#include "utility_ui/image_list.h"

namespace thumbnail_entry_test {

using namespace oip_thumbnail_test;

// Serves the file's bytes to every reader that opens the pipe, once
// released; until then readers wait, as on a slow disk.
class SlowFile {
public:
    // The pipe exists as soon as this returns, so a loader can be pointed at it at once. SIGPIPE
    // is ignored for the whole process because a reader may close early; write then returns an
    // error instead of ending the test program.
    SlowFile(const std::filesystem::path& pipe, std::string bytes) : m_pipe(pipe), m_bytes(std::move(bytes))
    {
        signal(SIGPIPE, SIG_IGN);
        EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    }
    ~SlowFile()
    {
        // Starting the writer here, if the test never did, gives the join below one path for both
        // cases. The stop flag is set only after that and ends the loop at its next check.
        Release();
        m_stop = true;
        if (m_writer.joinable())
            m_writer.join();
    }
    void Release()
    {
        // A joinable thread means the pipe was already released, so a second call, such as the
        // destructor's, does nothing.
        if (m_writer.joinable())
            return;
        m_writer = std::thread([this] {
            while (!m_stop) {
                // Opening a pipe for writing without blocking fails while no reader has it open.
                // Polling this way lets the thread keep checking m_stop; a blocking open with no
                // reader would hang the join in the destructor.
                const int fd = open(m_pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    continue;
                }
                // Clears O_NONBLOCK again, so that writes wait when the pipe is full rather than
                // fail and cut the file short.
                fcntl(fd, F_SETFL, 0);
                size_t done = 0;
                while (done < m_bytes.size()) {
                    const ssize_t n = write(fd, m_bytes.data() + done, m_bytes.size() - done);
                    // An error here usually means the reader closed its end; the rest is dropped
                    // and the loop goes back to wait for the next reader.
                    if (n <= 0)
                        break;
                    done += static_cast<size_t>(n);
                }
                // Closing gives the reader its end of file. The outer loop then serves the next
                // open from the first byte again.
                close(fd);
            }
        });
    }

private:
    std::filesystem::path m_pipe;
    std::string m_bytes;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

// Writes a 300 x 150 picture to the given path and returns the file's bytes. The file stays on
// disk, so a caller may ignore the result and load the file itself.
std::string BmpBytes(const std::filesystem::path& where)
{
    auto image = Solid(300, 150, 10, 200, 30);
    COIPBmpImageWrite writer;
    EXPECT_TRUE(writer.Write(where.c_str(), image.get(), nullptr));
    std::ifstream in(where, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ThumbnailEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = std::make_unique<Owner>();
        strip = MakeStrip(*owner);
    }
    void TearDown() override
    {
        // The strip goes before the owner it was made on. Entries declared in a test body are
        // already gone by now, so none outlives the strip it points to.
        strip.reset();
        owner.reset();
        // Workers can outlast their entries, so each test waits for the count to reach zero, for
        // up to 10 seconds, and leaves no loader running into the next one.
        ASSERT_TRUE(qm::test::RunUntil([] { return OIPRunningThumbnailLoaders() == 0; }, 10000));
        // Deferred deletions are sent by hand, since no event loop is left running here to deliver
        // them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    qm::test::TempFolder dir{"qm-thumbs"};
    std::unique_ptr<Owner> owner;
    std::unique_ptr<COIPThumbnailCtrl> strip;
};

TEST_F(ThumbnailEntry, SequencesStepByIntervalOverCycle)
{
    std::vector<std::unique_ptr<COIPImage>> frames;
    std::vector<COIPImage*> pointers;
    for (int i = 0; i < 4; ++i) {
        frames.push_back(Solid(8, 8, BYTE(i), 0, 0));
        pointers.push_back(frames.back().get());
    }
    struct Case {
        int interval, cycle;
        std::vector<int> shown;
    };
    // With 4 frames, an interval of 125 and a cycle of 1000, call k (from 0) is expected to show k
    // * 4 * 125 / 1000 = k / 2, rounded half up and capped at 3: call 5 gives 2.5, so frame 3, and
    // call 8 starts over at 0. A cycle of 0 moves one frame per call, and an interval as long as
    // the cycle stays on frame 0.
    for (const Case& c : {Case{125, 1000, {0, 1, 1, 2, 2, 3, 3, 3, 0, 1}}, Case{125, 0, {0, 1, 2, 3, 0, 1}},
                          Case{250, 1000, {0, 1, 2, 3, 0}}, Case{100, 100, {0, 0, 0}}}) {
        // A new entry for each case starts the animation at its first frame; the borrowed frames
        // outlive them all.
        COIPThumbnailCtrlEntry entry(strip.get());
        entry.SetImages(&pointers, "seq", 1, 2, FALSE, TRUE);
        ASSERT_TRUE(entry.IsSequence());
        EXPECT_TRUE(entry.loaded);
        EXPECT_FALSE(entry.ownsImages);
        std::vector<int> shown;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            const COIPImage* image = entry.GetDisplayImage(c.interval, c.cycle);
            // Frames are told apart by address. A null or foreign image would come out as 4, which
            // no expected row contains.
            shown.push_back(static_cast<int>(std::find(pointers.begin(), pointers.end(), image) - pointers.begin()));
        }
        EXPECT_EQ(shown, c.shown) << c.interval << " / " << c.cycle;
    }
    // Copies, not borrowed: reduced to the strip's size and freed by the entry.
    auto big = Solid(512, 256, 1, 2, 3);
    std::vector<COIPImage*> one = {big.get(), nullptr};
    COIPThumbnailCtrlEntry copied(strip.get());
    copied.SetImages(&one, "c", 0, 0, FALSE, FALSE);
    ASSERT_EQ(copied.GetSequence().size(), 1u) << "null images are skipped";
    // 512 x 256 is divided by 4 to fit a width of 128, which gives a height of 64.
    EXPECT_EQ(copied.GetSequence()[0]->GetWidth(), 128u);
    EXPECT_EQ(copied.GetSequence()[0]->GetHeight(), 64u);
    EXPECT_TRUE(copied.ownsImages);
}

TEST_F(ThumbnailEntry, ImagesKeptAsBorrowedFullOrReducedCopies)
{
    auto small = Solid(40, 30, 9, 8, 7);
    auto large = Solid(1000, 500, 9, 8, 7);
    {
        // The inner scope destroys the entry before the check on the image below, so the check
        // covers the destructor too.
        COIPThumbnailCtrlEntry borrowed(strip.get());
        borrowed.SetImage(small.get(), "b", 3, 4, TRUE, TRUE);
        EXPECT_EQ(borrowed.GetImage(), small.get()) << "the caller's own image";
        EXPECT_FALSE(borrowed.ownsImages);
        EXPECT_TRUE(borrowed.loaded);
        EXPECT_EQ(borrowed.key1, 3);
        EXPECT_EQ(std::string(borrowed.caption.GetString()), "b");
    }
    EXPECT_TRUE(small->IsValid()) << "a borrowed image is never freed";
    COIPThumbnailCtrlEntry fits(strip.get());
    fits.SetImage(small.get(), "f", 0, 0, TRUE, FALSE);
    ASSERT_NE(fits.GetImage(), nullptr);
    EXPECT_NE(fits.GetImage(), small.get());
    EXPECT_EQ(fits.GetImage()->GetWidth(), 40u) << "never enlarged: a full-size copy";
    COIPThumbnailCtrlEntry reduced(strip.get());
    reduced.SetImage(large.get(), "r", 0, 0, TRUE, FALSE);
    ASSERT_NE(reduced.GetImage(), nullptr);
    EXPECT_EQ(reduced.GetImage()->GetWidth(), 128u);
    EXPECT_EQ(reduced.GetImage()->GetHeight(), 64u);
    EXPECT_EQ(reduced.GetImage()->GetBitsPerPixel(), 24u);
}

TEST_F(ThumbnailEntry, PackedDibsBecomeReducedCopiesAndBadOnesLeaveNoImage)
{
    auto source = Solid(600, 300, 200, 100, 50);
    HGLOBAL block = source->CreateGlobalDIB(nullptr, 0);
    ASSERT_NE(block, nullptr);
    COIPThumbnailCtrlEntry entry(strip.get());
    // The block has to stay allocated until the worker is done with it, which is why GlobalFree
    // comes only after the wait.
    entry.SetPackedDIB(block, "dib", 1, 1, FALSE);  // on a worker
    // A limit of -1 waits until the load is over. The result is in the entry on return, without
    // the test turning the event loop.
    entry.WaitForLoader(-1);
    EXPECT_FALSE(entry.IsLoading());
    EXPECT_TRUE(entry.loaded);
    ASSERT_NE(entry.GetImage(), nullptr);
    EXPECT_EQ(entry.GetImage()->GetWidth(), 128u);
    GlobalFree(block);

    // Twelve zeroed bytes are too few even for a 40-byte BITMAPINFOHEADER. TRUE in the call below
    // loads on this thread, so the outcome can be checked at once.
    HGLOBAL bad = GlobalAlloc(GHND, 12);
    COIPThumbnailCtrlEntry broken(strip.get());
    broken.SetPackedDIB(bad, "bad", 1, 1, TRUE);
    EXPECT_TRUE(broken.loaded) << "loaded, with nothing to show";
    EXPECT_EQ(broken.GetImage(), nullptr);
    GlobalFree(bad);
}

TEST_F(ThumbnailEntry, CopiesTextsAndReleasesWithoutTheSharedImage)
{
    COIPThumbnailCtrlEntry text(strip.get());
    text.SetText("words", 5, 6);
    EXPECT_TRUE(text.textOnly);
    EXPECT_TRUE(text.loaded);
    COIPThumbnailCtrlEntry copy(strip.get());
    // The copy takes the keys and the caption, but neither the text-only mark nor an image.
    copy.CopyFrom(&text);
    EXPECT_FALSE(copy.textOnly);
    EXPECT_EQ(copy.GetImage(), nullptr);
    EXPECT_EQ(copy.key2, 6);
    EXPECT_EQ(std::string(copy.caption.GetString()), "words");

    COIPImage* shared = Solid(20, 20, 1, 1, 1).release();
    strip->SetSharedImage(shared, TRUE);  // the strip deletes it
    {
        COIPThumbnailCtrlEntry entry(strip.get());
        entry.SetImage(shared, "s", 0, 0, TRUE, TRUE);
        // With ownership forced on, only the comparison with the strip's shared image can keep
        // ReleaseImages from deleting it.
        entry.ownsImages = TRUE;  // even then the shared image stays
        entry.ReleaseImages();
        EXPECT_EQ(entry.GetImage(), nullptr);
    }
    EXPECT_TRUE(shared->IsValid());

    COIPThumbnailCtrlEntry orphan(nullptr);
    orphan.SetText("none", 1, 1);
    EXPECT_FALSE(orphan.loaded) << "an entry without a strip takes nothing";
}

TEST_F(ThumbnailEntry, DragImageIsTheHalvedCentreOfA128PixelCopy)
{
    auto picture = Solid(400, 200, 0, 0, 255);
    COIPThumbnailCtrlEntry entry(strip.get());
    POINT hot{-1, -1};
    // With no image there is nothing to drag, so the result is null.
    EXPECT_EQ(entry.CreateDragImage(&hot), nullptr);
    entry.SetImage(picture.get(), "d", 0, 0, TRUE, FALSE);
    // The caller owns the returned list. The hot spot is the middle of the 128 x 64 picture: 64,
    // 32.
    std::unique_ptr<COSPImageList> list(entry.CreateDragImage(&hot));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetImageCount(), 1);
    EXPECT_EQ(list->GetImageSize(), CSize(128, 64));
    EXPECT_EQ(list->GetFlags() & OSP_ILC_COLOR24, OSP_ILC_COLOR24);
    EXPECT_EQ(hot.x, 64);
    EXPECT_EQ(hot.y, 32);
}

TEST_F(ThumbnailEntry, WaitingWithLimitZeroWaitsOnceAndTheLoadStillLands)
{
    const std::string bytes = BmpBytes(dir.path() / "source.bmp");
    SlowFile slow(dir.path() / "slow.bmp", bytes);
    const int index = strip->AppendFile((dir.path() / "slow.bmp").c_str(), "slow", 1, 1, FALSE, 0);
    ASSERT_GE(index, 0);
    COIPThumbnailCtrlEntry* entry = strip->GetEntry(index);
    // AppendFile only queues the file; the load starts while the event loop runs. It then stays
    // running, because nothing writes to the pipe yet.
    ASSERT_TRUE(qm::test::RunUntil([&] { return entry->IsLoading() != FALSE; }, 5000)) << "the strip queued it";
    QElapsedTimer clock;
    clock.start();
    entry->WaitForLoader(0);
    const qint64 waited = clock.elapsed();
    // The lower bound leaves 50 ms for timer slack below one wait of 500 ms; a second wait would
    // reach 1000 and fail the upper bound.
    EXPECT_GE(waited, 450);
    EXPECT_LT(waited, 1000) << "one wait of 500 ms at most";
    EXPECT_TRUE(entry->IsLoading());
    EXPECT_FALSE(entry->loaded);
    slow.Release();
    // The loop has to turn here, because the result arrives as a posted completion on this thread.
    ASSERT_TRUE(qm::test::RunUntil([&] { return entry->loaded != FALSE; }, 10000));
    EXPECT_FALSE(entry->IsLoading()) << "the posted completion cleared it";
    // (The readers measure files first, so a pipe reads as no picture.)
}

// The entry goes while its loader is still held up: the loader is
// cancelled, and neither writes into the freed entry nor leaks its result
// (AddressSanitizer and ThreadSanitizer builds watch this).
TEST_F(ThumbnailEntry, EntryDestroyedBeforeItsLoaderCancelsIt)
{
    const std::string bytes = BmpBytes(dir.path() / "source.bmp");
    SlowFile slow(dir.path() / "slow.bmp", bytes);
    // The loader can't finish before slow.Release() below, which this same thread calls, so
    // RemoveEntry must not wait for it to end.
    strip->SetWaitLimit(0);
    strip->AppendFile((dir.path() / "slow.bmp").c_str(), "slow", 1, 1, FALSE, 0);
    ASSERT_TRUE(qm::test::RunUntil([&] { return strip->GetEntry(0)->IsLoading() != FALSE; }, 5000));
    EXPECT_EQ(OIPRunningThumbnailLoaders(), 1);
    strip->RemoveEntry(0);
    EXPECT_EQ(strip->GetEntryCount(), 0);
    // Removing the entry does not stop the worker, which is still blocked on the pipe; the count
    // falls only once the pipe is released and the worker returns.
    EXPECT_EQ(OIPRunningThumbnailLoaders(), 1) << "still held up, cancelled";
    slow.Release();
    ASSERT_TRUE(qm::test::RunUntil([] { return OIPRunningThumbnailLoaders() == 0; }, 10000));
    Settle();  // a completion posted anyway would find no entry
}

TEST_F(ThumbnailEntry, LoadsOnlyWhatItCanAndOnlyOnce)
{
    COIPThumbnailCtrlEntry empty(strip.get());
    empty.Load(0);
    EXPECT_FALSE(empty.IsLoading()) << "nothing kept to load";
    EXPECT_FALSE(empty.loaded);
    EXPECT_FALSE(empty.HasPendingLoad());

    strip->SetUseLoaderThreads(FALSE);
    COIPThumbnailCtrlEntry inlineFile(strip.get());
    const auto path = dir.path() / "inline.bmp";
    BmpBytes(path);
    inlineFile.SetFile(path.c_str(), "i", 0, 0, FALSE, 0);
    EXPECT_TRUE(inlineFile.loaded) << "without loader threads the file loads at once";
    ASSERT_NE(inlineFile.GetImage(), nullptr);
    EXPECT_EQ(std::string(inlineFile.path.GetString()), path.string());

    strip->SetUseLoaderThreads(TRUE);
    COIPThumbnailCtrlEntry kept(strip.get());
    // With loader threads on, SetFile only keeps the request. This entry was never added to the
    // strip's list, so the test calls Load itself.
    kept.SetFile(path.c_str(), "k", 0, 0, FALSE, 0);
    EXPECT_FALSE(kept.loaded);
    EXPECT_TRUE(kept.HasPendingLoad());
    kept.Load(0);
    EXPECT_TRUE(kept.IsLoading());
    kept.Load(0);  // a second Load while one runs starts nothing
    // At most one rather than exactly one, since the worker may already have finished this small
    // file.
    EXPECT_LE(OIPRunningThumbnailLoaders(), 1);
    kept.WaitForLoader(-1);
    EXPECT_TRUE(kept.loaded);
    EXPECT_FALSE(kept.IsLoading());

    COIPThumbnailCtrlEntry unreadable(strip.get());
    const auto junk = dir.path() / "junk.jpg";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // SetFile reads it.
    std::ofstream(junk) << "this is no picture";
    // TRUE loads on this thread although loader threads are on. A file that can't be read still
    // counts as loaded, with no image.
    unreadable.SetFile(junk.c_str(), "j", 0, 0, TRUE, 0);
    EXPECT_TRUE(unreadable.loaded);
    EXPECT_EQ(unreadable.GetImage(), nullptr);
}

}  // namespace thumbnail_entry_test
