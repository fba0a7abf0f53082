/*
 * Tests the file object through its two interfaces: IFile for direct reading, writing and
 * positioning, and IAsyncFile for operations that report to a callback. Files are opened by the
 * fixture's Open in a temporary folder, and their content is checked by name once the object has
 * closed them. Completions gathers what callbacks receive and lets the test wait for it. An
 * operation keeps its file object alive, so the asynchronous tests take a weak reference, drop
 * their own handles and wait until the object is gone before they look at the results.
 */
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kocore/file.h"
#include "kocore/object_block.h"
#include "platform/win_error.h"
#include "temp_folder.h"

namespace file_tests {

class FileObject : public kotest::TempFolderTest {
protected:
    // Waits until the file object is destroyed: its pending operations keep
    // it alive until their callbacks have returned and they are released.
    static void WaitUntilGone(Ko::IWeakReference* weak)
    {
        void* alive = nullptr;
        for (int i = 0; i < 10000 && weak->Resolve(IUnknown::IID, &alive) == S_OK; ++i) {
            // Resolve gave a strong reference, which would itself keep the file alive if it were
            // not released in each round. The limit of 10000 rounds with a pause of 1 ms keeps a
            // leaked reference from hanging the test.
            static_cast<IUnknown*>(alive)->Release();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static Ko::Handle<Ko::IWeakReference> WeakTo(Ko::IFile* file)
    {
        Ko::Handle<Ko::IWeakReference> weak;
        EXPECT_EQ(Ko_AddWeakRef(file, weak.ReleaseAndGetAddressOf()), S_OK);
        return weak;
    }

    // Gives an empty handle when opening fails. Callers that expect a failure pass its code, and
    // the error it recorded can be read right afterwards.
    Ko::Handle<Ko::IFile> Open(const std::string& name, UINT flags, HRESULT expected = S_OK)
    {
        Ko::Handle<Ko::IFile> file;
        EXPECT_EQ(Vu::File::Open(Path(name).c_str(), flags, file.ReleaseAndGetAddressOf()), expected);
        return file;
    }
    static Ko::Handle<Ko::IAsyncFile> Async(Ko::IFile* file)
    {
        // This is a further strong reference to the file object. Used as a temporary it ends with
        // the statement; kept in a variable it must be dropped before WaitUntilGone can succeed.
        Ko::Handle<Ko::IAsyncFile> async;
        EXPECT_EQ(file->QueryInterface(Ko::IAsyncFile::IID, reinterpret_cast<void**>(async.ReleaseAndGetAddressOf())),
                  S_OK);
        return async;
    }
};

TEST_F(FileObject, ModesOpenCreateTruncateAndAppend)
{
    {
        // Opening for read and write creates the missing file. The inner block ends the last
        // reference, which closes the file before it is read by name.
        Ko::Handle<Ko::IFile> created = Open("f.bin", Ko::FileOpenReadWrite);
        EXPECT_EQ(created->Write("hello", 5), 5u);
    }
    EXPECT_EQ(ReadFile(Path("f.bin")), "hello");
    {
        Ko::Handle<Ko::IFile> append = Open("f.bin", Ko::FileOpenAppend);
        // Appending starts at the end of the existing five bytes, so six more make a size of 11.
        EXPECT_EQ(append->GetPosition(), 5u);
        EXPECT_EQ(append->Write(" world", 6), 6u);
        EXPECT_EQ(append->GetSize(), 11u);
    }
    EXPECT_EQ(ReadFile(Path("f.bin")), "hello world");
    {
        Ko::Handle<Ko::IFile> reader = Open("f.bin", 0);
        char out[16] = {};
        EXPECT_EQ(reader->Read(out, sizeof out), 11u);
        EXPECT_EQ(reader->Write("x", 1), 0u);  // read access only: failure recorded
        // Write reports just a count, so the reason for the 0 has to come from the recorded error.
        Ko::Error error;
        EXPECT_LT(error->GetCode(), 0);
    }
    { Ko::Handle<Ko::IFile> fresh = Open("f.bin", Ko::FileOpenCreateAlways); }
    EXPECT_EQ(ReadFile(Path("f.bin")), "");
}

TEST_F(FileObject, MissingFileForReadingIsASystemError)
{
    Ko::Handle<Ko::IFile> file = Open("missing.bin", 0, E_FAIL);
    EXPECT_TRUE(!file);
    Ko::Error error;
    // The call itself says no more than E_FAIL; the cause is in the error record, as a system code
    // marked with its category.
    EXPECT_EQ(error->GetCode(), 2);
    EXPECT_EQ(error->GetCategory(), Ko::ErrorCategorySystem);
}

TEST_F(FileObject, PositionsAndSeekOrigins)
{
    WriteFile(Path("p.bin"), "0123456789");
    Ko::Handle<Ko::IFile> file = Open("p.bin", Ko::FileOpenReadWrite);
    EXPECT_EQ(file->SetPosition(4), 4u);
    // Origin 1 counts from the current position, 2 from the end, 0 from the start: 4 + 2 = 6, then
    // 10 - 1 = 9, then 3.
    EXPECT_EQ(file->Seek(2, 1), 6u);
    EXPECT_EQ(file->Seek(-1, 2), 9u);
    EXPECT_EQ(file->Seek(3, 0), 3u);
    // A target before the start is refused, and 0xFFFFFFFF is the failure value, not a position.
    EXPECT_EQ(file->Seek(-5, 0), 0xFFFFFFFFu);
    EXPECT_EQ(file->Flush(), S_OK);
    EXPECT_EQ(file->Close(), S_OK);
    // The object outlives its handle: after Close the calls still work but answer with their
    // failure values.
    EXPECT_EQ(file->GetHandle(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(file->GetSize(), 0xFFFFFFFFu);
    char out[2];
    EXPECT_EQ(file->Read(out, 2), 0u);
    EXPECT_EQ(file->Close(), S_OK);  // closing twice is harmless
}

TEST_F(FileObject, ExclusiveOpenKeepsOthersOut)
{
    Ko::Handle<Ko::IFile> owner = Open("x.bin", Ko::FileOpenReadWrite | Ko::FileOpenExclusive);
    // Even an open for reading is refused while the owner holds the file.
    Open("x.bin", 0, E_FAIL);
    Ko::Error error;
    EXPECT_EQ(error->GetCode(), static_cast<HRESULT>(ERROR_SHARING_VIOLATION));
}

TEST_F(FileObject, DeleteOnCloseRemovesTheFile)
{
    {
        Ko::Handle<Ko::IFile> temp = Open("gone.bin", Ko::FileOpenReadWrite | Ko::FileOpenDeleteOnClose);
        temp->Write("x", 1);
        struct stat info {};
        // The file can be seen under its name while it is open; it goes when the block releases
        // the object.
        EXPECT_EQ(stat(Path("gone.bin").c_str(), &info), 0);
    }
    struct stat info {};
    EXPECT_NE(stat(Path("gone.bin").c_str(), &info), 0);
}

// Collects completions and lets the test wait for them.
struct Completions {
    // Holds copies, so the test can examine a completion after its callback has returned without
    // keeping the buffer or the error.
    struct Seen {
        std::string bytes;
        UINT size;
        HRESULT error;
        uintptr_t context;
        // Strong references to the file counted during the callback, which shows whether the
        // operation holds one.
        LONG fileStrong;
    };

    static void Callback(Ko::IThreadContext* op, Ko::IFile* file, Ko::IBuffer* buffer, Ko::IError* error,
                         uintptr_t context)
    {
        op->MayRunLong();
        op->MayRunLong();  // only the first counts
        // The callback is a plain function, so the collecting object travels in the context value
        // and must outlive the operation.
        auto* self = reinterpret_cast<Completions*>(context);
        Seen seen{std::string(reinterpret_cast<char*>(buffer->GetData()), buffer->GetSize()), buffer->GetSize(),
                  error ? error->GetCode() : S_OK, context, Vu::Block::StrongCount(file)};
        std::lock_guard<std::mutex> guard(self->lock);
        self->seen.push_back(seen);
        // Notified with the lock still held: the waiting test cannot go on, and so cannot destroy
        // this object, before the notification is done.
        self->changed.notify_all();
    }

    void WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        // The condition is tested before sleeping, so a completion that came earlier is not
        // missed.
        changed.wait(guard, [&] { return seen.size() >= count; });
    }

    uintptr_t Context() { return reinterpret_cast<uintptr_t>(this); }

    // Guards seen while callbacks may run. The tests index into seen without it only after
    // WaitUntilGone, when no operation is left to add anything.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Seen> seen;
};

TEST_F(FileObject, AsyncReadDeliversExactlyTheBytesRead)
{
    WriteFile(Path("a.bin"), "0123456789");
    Ko::Handle<Ko::IFile> file = Open("a.bin", Ko::FileOpenAsynchronous);
    Completions done;
    // Asks for 100 bytes at offset 6 of a 10-byte file. The buffer must shrink to the four bytes
    // there are, "6789".
    ASSERT_EQ(Async(file.Get())->ReadAsync(6, 100, &Completions::Callback, done.Context()), S_OK);
    done.WaitFor(1);
    // Taken while the file is still held; after the next line there would be nothing left to take
    // it from.
    Ko::Handle<Ko::IWeakReference> weak = WeakTo(file.Get());
    file = nullptr;
    WaitUntilGone(weak.Get());
    EXPECT_EQ(done.seen[0].bytes, "6789");
    EXPECT_EQ(done.seen[0].error, S_OK);
    EXPECT_EQ(done.seen[0].context, done.Context());
}

TEST_F(FileObject, FailedAsyncReadKeepsTheRequestedSize)
{
    WriteFile(Path("short.bin"), "abc");
    Ko::Handle<Ko::IFile> file = Open("short.bin", Ko::FileOpenAsynchronous);
    Completions done;
    // Offset 10 lies beyond the three bytes of the file, so nothing is read. Unlike after a short
    // read, the buffer then keeps the 8 bytes asked for, and the error tells the difference.
    ASSERT_EQ(Async(file.Get())->ReadAsync(10, 8, &Completions::Callback, done.Context()), S_OK);
    done.WaitFor(1);
    Ko::Handle<Ko::IWeakReference> weak = WeakTo(file.Get());
    file = nullptr;
    WaitUntilGone(weak.Get());
    EXPECT_EQ(done.seen[0].error, HRESULT_FROM_WIN32(ERROR_HANDLE_EOF));
    EXPECT_EQ(done.seen[0].size, 8u);
}

TEST_F(FileObject, AsyncWritesAtOffsetsAndAtTheEnd)
{
    WriteFile(Path("w.bin"), "0123456789");
    Ko::Handle<Ko::IFile> file = Open("w.bin", Ko::FileOpenReadWrite | Ko::FileOpenAsynchronous |
                                                   Ko::FileOpenWriteThrough);
    Ko::Handle<Ko::IAsyncFile> async = Async(file.Get());
    Completions done;
    ASSERT_EQ(async->WriteAsync(2, "ab", 2, &Completions::Callback, done.Context()), S_OK);
    // Waiting between the writes fixes their order, on which both the final content and the
    // indexes into seen depend.
    done.WaitFor(1);
    ASSERT_EQ(async->WriteAsync(Ko::IAsyncFile::EndOfFile, "XYZ", 3, &Completions::Callback, done.Context()), S_OK);
    done.WaitFor(2);
    ASSERT_EQ(async->WriteAsync(0, "!", 1, nullptr, 0), S_OK);  // no callback needed for writes
    // The last write has no callback, so the disappearance of the file object is the sign that it
    // has finished.
    Ko::Handle<Ko::IWeakReference> weak = WeakTo(file.Get());
    file = nullptr;
    async = nullptr;
    WaitUntilGone(weak.Get());  // the pending write held the last reference
    // From "0123456789", "ab" at offset 2 gives "01ab456789", the end write adds "XYZ", and "!"
    // replaces the first byte.
    EXPECT_EQ(ReadFile(Path("w.bin")), "!1ab456789XYZ");
    EXPECT_EQ(done.seen[0].error, S_OK);
    EXPECT_EQ(done.seen[1].bytes, "XYZ");
}

TEST_F(FileObject, PendingOperationKeepsTheFileOpenUntilItsCallbackReturned)
{
    WriteFile(Path("held.bin"), "payload");
    Completions done;
    // Declared outside the block, as is the collector, because the callback may run after the file
    // handle is gone.
    Ko::Handle<Ko::IWeakReference> weak;
    {
        Ko::Handle<Ko::IFile> file = Open("held.bin", Ko::FileOpenAsynchronous);
        weak = WeakTo(file.Get());
        ASSERT_EQ(Async(file.Get())->ReadAsync(0, 7, &Completions::Callback, done.Context()), S_OK);
    }  // the caller's references are gone; the operation holds its own
    done.WaitFor(1);
    WaitUntilGone(weak.Get());
    EXPECT_EQ(done.seen[0].bytes, "payload");
    // The count may be higher than one if the callback ran before the block released its own
    // handle, so only the lower bound is certain.
    EXPECT_GE(done.seen[0].fileStrong, 1);
}

TEST_F(FileObject, AsyncArgumentChecks)
{
    WriteFile(Path("c.bin"), "abc");
    Ko::Handle<Ko::IFile> file = Open("c.bin", Ko::FileOpenReadWrite | Ko::FileOpenAsynchronous);
    Ko::Handle<Ko::IAsyncFile> async = Async(file.Get());
    // Context 0 would be unusable in the callback, but a refused call must not reach it.
    EXPECT_EQ(async->ReadAsync(0, 0, &Completions::Callback, 0), E_INVALIDARG);
    EXPECT_EQ(async->ReadAsync(0, 1, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(async->WriteAsync(0, nullptr, 1, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(async->WriteAsync(0, "a", 0, nullptr, 0), E_INVALIDARG);
    WriteFile(Path("plain.bin"), "abc");
    Ko::Handle<Ko::IFile> plain = Open("plain.bin", 0);
    ASSERT_TRUE(plain.Get());
    // The interface is there even on a file opened without the asynchronous flag; it is the
    // operation that is refused.
    EXPECT_EQ(Async(plain.Get())->ReadAsync(0, 1, &Completions::Callback, 0), E_NOT_VALID_STATE);
}

}  // namespace file_tests
