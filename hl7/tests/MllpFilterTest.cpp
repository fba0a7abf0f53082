#include "Mllp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "IoService.h"
#include "WinSockErrors.h"

namespace Orvane::Hl7 {
namespace {

using namespace std::chrono_literals;

std::string Text(const Io::IoBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data), buffer.size);
}

// An inner object whose completions the test drives by hand.
class ScriptedInner : public Io::IoHandle {
public:
    explicit ScriptedInner(bool* destroyed = nullptr) : destroyed_(destroyed) {}

    Io::IoBase* Lower() override { return this; }
    bool IsOpen() override { return !closed; }
    Io::IoBase* Underlying() override { return this; }
    Io::IoBuffer* InputBuffer() override { return &input; }
    int ReadAsync(Io::CompletionCallback callback) override {
        if (readCallback != nullptr) {
            SetError(Net::kWsaAlready);
            return -1;
        }
        readCallback = callback;
        AddRef();
        ++readsStarted;
        return 0;
    }
    int Read() override {
        if (chunks.empty()) {
            SetError(Net::kWsaConnectionReset);
            return -1;
        }
        input.Assign(chunks.front().data(), static_cast<uint32_t>(chunks.front().size()));
        chunks.pop_front();
        return static_cast<int>(input.size);
    }
    int WriteAsync(const Io::IoBuffer& buffer, Io::CompletionCallback callback) override {
        written += Text(buffer);
        writeCallback = callback;
        AddRef();
        return 0;
    }
    int Write(const Io::IoBuffer& buffer) override {
        written += Text(buffer);
        return static_cast<int>(buffer.size);
    }
    void Close() override { closed = true; }

    // Completes the pending read with these bytes, or with an error code.
    void Deliver(const std::string& bytes, int32_t code = 0) {
        input.Assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
        SetError(code);
        Io::CompletionCallback callback = readCallback.exchange(nullptr);
        ASSERT_NE(callback, nullptr);
        callback(this);
        Release();
    }
    void CompleteWrite(int32_t code = 0) {
        SetError(code);
        Io::CompletionCallback callback = writeCallback.exchange(nullptr);
        ASSERT_NE(callback, nullptr);
        callback(this);
        Release();
    }

    bool closed = false;
    int readsStarted = 0;
    std::string written;
    std::deque<std::string> chunks;

protected:
    ~ScriptedInner() override {
        if (destroyed_ != nullptr) *destroyed_ = true;
    }

private:
    bool* destroyed_;
};

// Completions observed by the filter's user.
struct Completions {
    std::mutex mutex;
    std::condition_variable changed;
    int reads = 0, writes = 0;
    int32_t lastError = -1;
    std::string decoded;
    std::thread::id thread;

    bool WaitForReads(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 30s, [&] { return reads >= count; });
    }
};
Completions* completions = nullptr;

void OnRead(Io::IoBase* object) {
    std::lock_guard lock(completions->mutex);
    ++completions->reads;
    completions->lastError = object->Error();
    completions->decoded = Text(*object->InputBuffer());
    completions->thread = std::this_thread::get_id();
    completions->changed.notify_all();
}

void OnWrite(Io::IoBase* object) {
    std::lock_guard lock(completions->mutex);
    ++completions->writes;
    completions->lastError = object->Error();
}

class MllpFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Net::IoService::Create();
        completions = &seen;
        inner = new ScriptedInner(&innerDestroyed);
        inner->AddRef();  // the test's own look at it
        filter = new Mllp(inner);
    }
    void TearDown() override {
        filter->Release();
        inner->Release();
        EXPECT_TRUE(innerDestroyed);  // the filter released its inner object
    }

    Completions seen;
    bool innerDestroyed = false;
    ScriptedInner* inner = nullptr;
    Mllp* filter = nullptr;
};

const std::string kFrame = "\x0bMSH|^~\\&|A\r\x1c\r";

TEST_F(MllpFilterTest, EncodeWrapsTheBytes) {
    const Io::IoBuffer source = Io::IoBuffer::FromBytes("abc", 3);
    EXPECT_EQ(filter->Encode(source), 3);
    EXPECT_EQ(Text(filter->encoded), "\x0b" "abc\x1c\r");
    Io::IoBuffer copy = source;
    copy.Release();
}

TEST_F(MllpFilterTest, DecodeFindsTheFrame) {
    struct Row {
        std::string raw;
        int result;
        std::string decoded;
    };
    const Row rows[] = {
        {"", 0, ""},
        {kFrame, static_cast<int>(kFrame.size()), "MSH|^~\\&|A\r"},
        {kFrame + "\x0bnext\x1c\r", static_cast<int>(kFrame.size()), "MSH|^~\\&|A\r"},
        {"\x0b" "a\x1cX\x1c\r", 6, "a\x1cX"},
        {"\x0b" "abc", 0, ""},
        {std::string("\x0b" "a\0b\x1c\r", 6), 0, ""},
        {"\x0b\x1c\r", 3, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.raw);
        Mllp* codec = new Mllp(nullptr);
        codec->input.Assign(row.raw.data(), static_cast<uint32_t>(row.raw.size()));
        EXPECT_EQ(codec->Decode(), row.result);
        if (row.result > 0) {
            EXPECT_EQ(Text(codec->decoded), row.decoded);
            EXPECT_EQ(codec->input.size, row.raw.size());  // the frame stays in the input
        }
        codec->Release();
    }
    Mllp* codec = new Mllp(nullptr);
    codec->input.Assign("\n\x0b", 2);
    EXPECT_EQ(codec->Decode(), -1);
    EXPECT_EQ(codec->Error(), Net::kErrorInvalidData);
    codec->Release();
}

TEST_F(MllpFilterTest, FrameSplitOverThreeReadsCompletesAfterTheThird) {
    ASSERT_EQ(filter->ReadAsync(OnRead), 0);
    inner->Deliver(kFrame.substr(0, 4));
    inner->Deliver(kFrame.substr(4, kFrame.size() - 5));  // ends between 0x1C and 0x0D
    EXPECT_EQ(seen.reads, 0);
    EXPECT_EQ(inner->readsStarted, 3);
    inner->Deliver(kFrame.substr(kFrame.size() - 1));
    EXPECT_EQ(seen.reads, 1);
    EXPECT_EQ(seen.lastError, 0);
    EXPECT_EQ(seen.decoded, "MSH|^~\\&|A\r");
}

TEST_F(MllpFilterTest, UnitAlreadyHeldIsDeliveredFromAWorkerNotInsideTheCall) {
    ASSERT_EQ(filter->ReadAsync(OnRead), 0);
    inner->Deliver(kFrame);
    ASSERT_EQ(seen.reads, 1);
    ASSERT_EQ(filter->ReadAsync(OnRead), 0);
    EXPECT_EQ(inner->readsStarted, 1);  // nothing more asked of the inner object
    ASSERT_TRUE(seen.WaitForReads(2));
    EXPECT_NE(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(seen.decoded, "MSH|^~\\&|A\r");
    // The worker drops the read's reference just after the callback returns.
    for (int i = 0; i < 3000 && filter->References() > 1; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(filter->References(), 1);
}

TEST_F(MllpFilterTest, ReadFailures) {
    ASSERT_EQ(filter->ReadAsync(OnRead), 0);
    EXPECT_EQ(filter->ReadAsync(OnRead), -1);
    EXPECT_EQ(filter->Error(), Net::kWsaAlready);
    inner->Deliver("\n" + kFrame);
    EXPECT_EQ(seen.reads, 1);
    EXPECT_EQ(seen.lastError, Net::kErrorInvalidData);

    // Bad bytes already held fail the next read at once.
    EXPECT_EQ(filter->ReadAsync(OnRead), -1);
    EXPECT_EQ(filter->Error(), Net::kErrorInvalidData);
}

TEST_F(MllpFilterTest, PeerCloseBeforeTheEndCompletesWithTheInnerError) {
    ASSERT_EQ(filter->ReadAsync(OnRead), 0);
    inner->Deliver("\x0bpartial");
    inner->Deliver("", Net::kWsaConnectionReset);
    EXPECT_EQ(seen.reads, 1);
    EXPECT_EQ(seen.lastError, Net::kWsaConnectionReset);
}

TEST_F(MllpFilterTest, FrameBeyondTheLimitFailsTheRead) {
    ASSERT_EQ(filter->ReadAsync(OnRead), 0);
    const std::string chunk(1024 * 1024, 'A');
    inner->Deliver("\x0b" + chunk);
    int chunks = 1;
    while (seen.reads == 0 && chunks < 40) {
        inner->Deliver(chunk);
        ++chunks;
    }
    EXPECT_EQ(seen.reads, 1);
    EXPECT_EQ(seen.lastError, Net::kWsaMessageSize);
    EXPECT_EQ(chunks, 17);  // 16 MiB are accepted, the 17th mebibyte is refused
}

TEST_F(MllpFilterTest, FrameOfExactlyTheLimitIsAccepted) {
    ASSERT_EQ(filter->ReadAsync(OnRead), 0);
    inner->Deliver("\x0b" + std::string(Mllp::kMaxFrameBytes, 'A'));
    EXPECT_EQ(seen.reads, 0);
    inner->Deliver("\x1c\r");
    EXPECT_EQ(seen.reads, 1);
    EXPECT_EQ(seen.lastError, 0);
    EXPECT_EQ(seen.decoded.size(), Mllp::kMaxFrameBytes);
}

TEST_F(MllpFilterTest, WritesAreFramedAndCompleteOnce) {
    const Io::IoBuffer text = Io::IoBuffer::FromBytes("ACK", 3);
    ASSERT_EQ(filter->WriteAsync(text, OnWrite), 0);
    EXPECT_EQ(filter->WriteAsync(text, OnWrite), -1);
    EXPECT_EQ(filter->Error(), Net::kWsaAlready);
    EXPECT_EQ(inner->written, "\x0b" "ACK\x1c\r");
    inner->CompleteWrite();
    EXPECT_EQ(seen.writes, 1);
    EXPECT_EQ(seen.lastError, 0);

    EXPECT_EQ(filter->Write(text), 6);
    EXPECT_EQ(inner->written, "\x0b" "ACK\x1c\r\x0b" "ACK\x1c\r");
    Io::IoBuffer copy = text;
    copy.Release();
}

TEST_F(MllpFilterTest, BlockingReadGathersChunks) {
    inner->chunks = {kFrame.substr(0, 3), kFrame.substr(3)};
    EXPECT_EQ(filter->Read(), static_cast<int>(kFrame.size()));
    EXPECT_EQ(Text(*filter->InputBuffer()), "MSH|^~\\&|A\r");
}

TEST_F(MllpFilterTest, CloseAndOpenFollowTheInnerObject) {
    EXPECT_TRUE(filter->IsOpen());
    EXPECT_EQ(filter->Lower(), inner);
    EXPECT_EQ(filter->Underlying(), inner);
    EXPECT_EQ(inner->owner, filter);
    filter->Close();
    EXPECT_FALSE(filter->IsOpen());
}

TEST(MllpWithoutInnerTest, OperationsFailWithInvalidHandle) {
    Mllp* filter = new Mllp(nullptr);
    const Io::IoBuffer text = Io::IoBuffer::FromBytes("x", 1);
    EXPECT_EQ(filter->ReadAsync(OnRead), -1);
    EXPECT_EQ(filter->Error(), Net::kErrorInvalidHandle);
    EXPECT_EQ(filter->WriteAsync(text, OnWrite), -1);
    EXPECT_EQ(filter->Read(), -1);
    EXPECT_EQ(filter->Write(text), -1);
    EXPECT_FALSE(filter->IsOpen());
    filter->Close();
    filter->Release();
    Io::IoBuffer copy = text;
    copy.Release();
}

}  // namespace
}  // namespace Orvane::Hl7
