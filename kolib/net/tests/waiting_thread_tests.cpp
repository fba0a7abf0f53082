// Runs that wait for their own sockets (run_here) and gathered sends, over
// pairs of our own streams on 127.0.0.1.
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "stream_test_support.h"
#include "waiting_thread.h"

namespace waiting_thread_tests {

using namespace ko_net_test;
using ko::net::stream_ptr;
using namespace std::chrono_literals;

struct Pair {
    stream_ptr listening;
    stream_ptr client;
    stream_ptr server;
};

Pair Connected(const std::shared_ptr<Recorder>& events = nullptr)
{
    Pair pair;
    pair.listening = ko::net::stream::create();
    pair.listening->handle = ko::net::socket_handle::create();
    pair.listening->handle->bind(Loopback(0));
    pair.listening->handle->listen(4);
    pair.client = events ? NewStream(events) : ko::net::stream::create();
    pair.server = ko::net::stream::create();
    auto accepting = std::async(std::launch::async, [&] { ko::sync_wait(ko::net::accept(pair.listening, pair.server, false)); });
    ko::sync_wait(ko::net::connect(pair.client, Loopback(PortOf(pair.listening->handle->local))));
    accepting.get();
    return pair;
}

// Writes to the stream's peer from another thread after a while, so that a
// receive on the stream has to wait for it.
std::thread WriteLater(const stream_ptr& to, std::string text)
{
    return std::thread([to, text] {
        std::this_thread::sleep_for(50ms);
        ::send(to->handle->native(), text.data(), text.size(), MSG_NOSIGNAL);
    });
}

ko::task<std::thread::id> ReceiveOnThread(stream_ptr s)
{
    co_await ko::net::receive(s);
    co_return std::this_thread::get_id();
}

TEST(WaitingThread, AStepCompletesOnTheThreadThatWaitsForIt)
{
    Pair pair = Connected();
    std::thread writer = WriteLater(pair.server, "answer");
    EXPECT_EQ(ko::net::run_here(ReceiveOnThread(pair.client)), std::this_thread::get_id());
    writer.join();
    EXPECT_EQ(TakeReceived(*pair.client), "answer");
    // A sync_wait's step goes on where the reactor hands it: elsewhere.
    writer = WriteLater(pair.server, "again");
    EXPECT_NE(ko::sync_wait(ReceiveOnThread(pair.client)), std::this_thread::get_id());
    writer.join();
}

long CodeOfRun(ko::task<std::size_t> work, std::chrono::milliseconds limit, std::function<void()> cancel,
               bool& timedOut)
{
    try {
        ko::net::run_here(std::move(work), limit, std::move(cancel), timedOut);
        return 0;
    } catch (const std::system_error& e) {
        return e.code().value();
    }
}

TEST(WaitingThread, TheLimitRunsTheCancelAndTheStepEnds)
{
    Pair pair = Connected();
    const auto start = std::chrono::steady_clock::now();
    bool timedOut = false;
    int cancels = 0;
    const long code = CodeOfRun(ko::net::receive(pair.client), 100ms,
                                [&] {
                                    ++cancels;
                                    pair.client->handle->cancel();
                                },
                                timedOut);
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(code, ko::net::error_operation_aborted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(WaitingThread, ACancelOnAnotherThreadEndsTheWait)
{
    Pair pair = Connected();
    std::thread canceller([&] {
        std::this_thread::sleep_for(50ms);
        pair.client->handle->cancel();
    });
    bool timedOut = false;
    EXPECT_EQ(CodeOfRun(ko::net::receive(pair.client), 0ms, {}, timedOut), ko::net::error_operation_aborted);
    EXPECT_FALSE(timedOut);
    canceller.join();
}

// A step that waits for another inside itself, as the message sender does
// when its pieces fill: the inner run has no limit of its own.
ko::task<std::size_t> ReceiveInside(stream_ptr s)
{
    co_return ko::net::run_here(ko::net::receive(s));
}

TEST(WaitingThread, AnInnerRunKeepsTheOuterLimit)
{
    Pair pair = Connected();
    // Should the limit be lost, this ends the test instead of a hang.
    std::promise<void> ended;
    std::thread watchdog([&, done = ended.get_future()] {
        if (done.wait_for(10s) == std::future_status::timeout)
            pair.client->handle->cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    bool timedOut = false;
    const long code = CodeOfRun(ReceiveInside(pair.client), 100ms, [&] { pair.client->handle->cancel(); }, timedOut);
    ended.set_value();
    watchdog.join();
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(code, ko::net::error_operation_aborted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(WaitingThread, AWaitLeftAtTheRunsEndContinuesElsewhere)
{
    Pair pair = Connected();
    std::promise<std::string> received;
    auto spawner = [&]() -> ko::task<void> {
        // Started here, it waits beyond the run that started it.
        ko::spawn([](stream_ptr s, std::promise<std::string>& out) -> ko::task<void> {
            co_await ko::net::receive(s);
            out.set_value(TakeReceived(*s));
        }(pair.client, received));
        co_return;
    };
    ko::net::run_here(spawner());
    std::future<std::string> text = received.get_future();
    ::send(pair.server->handle->native(), "late", 4, MSG_NOSIGNAL);
    ASSERT_EQ(text.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(text.get(), "late");
}

TEST(WaitingThread, AWaitLeftOnACancelledSocketEndsCancelled)
{
    Pair pair = Connected();
    pair.client->handle->cancel();
    std::promise<long> ended;
    auto spawner = [&]() -> ko::task<void> {
        ko::spawn([](stream_ptr s, std::promise<long>& out) -> ko::task<void> {
            try {
                co_await ko::net::receive(s);
                out.set_value(0);
            } catch (const std::system_error& e) {
                out.set_value(e.code().value());
            }
        }(pair.client, ended));
        co_return;
    };
    ko::net::run_here(spawner());
    std::future<long> code = ended.get_future();
    ASSERT_EQ(code.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(code.get(), ko::net::error_operation_aborted);
}

// A peer that pushes a run of small messages at the stream, each its own
// send, as a query's matches come, then waits until the stream's side has
// taken the run in and goes on with short exchanges: in each it either sends
// a message and waits for the answer (as after a query's final status), or
// waits for a request and answers it. Its receives give up when the stream's
// side closes.
struct Exchange {
    bool peerFirst;
    std::string message;  // what the side that speaks first sends
    std::string answer;
};

class PushingPeer {
public:
    PushingPeer(stream_ptr s, std::vector<std::string> run, std::vector<Exchange> exchanges)
        : m_stream(std::move(s)), m_run(std::move(run)), m_exchanges(std::move(exchanges)), m_thread([this] { Push(); })
    {
    }
    ~PushingPeer() { Join(); }
    PushingPeer(const PushingPeer&) = delete;
    PushingPeer& operator=(const PushingPeer&) = delete;

    void RunTaken() { m_taken.set_value(); }
    // What it received, in order, once it has ended.
    std::string Received()
    {
        Join();
        return m_received;
    }

private:
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Exactly `count` bytes, or false when the other side closed.
    bool Take(int fd, std::size_t count)
    {
        std::string bytes(count, '\0');
        std::size_t at = 0;
        while (at < count) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 10000) != 1)
                return false;
            const ssize_t n = ::recv(fd, bytes.data() + at, count - at, 0);
            if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN)))
                return false;
            if (n > 0)
                at += static_cast<std::size_t>(n);
        }
        m_received += bytes;
        return true;
    }
    void Push()
    {
        const int fd = m_stream->handle->native();
        for (const std::string& message : m_run)
            ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        if (m_taken.get_future().wait_for(10s) != std::future_status::ready)
            return;
        for (const Exchange& e : m_exchanges) {
            if (e.peerFirst) {
                ::send(fd, e.message.data(), e.message.size(), MSG_NOSIGNAL);
                if (!Take(fd, e.answer.size()))
                    return;
            } else {
                if (!Take(fd, e.message.size()))
                    return;
                ::send(fd, e.answer.data(), e.answer.size(), MSG_NOSIGNAL);
            }
        }
    }

    stream_ptr m_stream;
    std::vector<std::string> m_run;
    std::vector<Exchange> m_exchanges;
    std::promise<void> m_taken;
    std::string m_received;
    std::thread m_thread;
};

ko::task<void> ReceiveUntil(stream_ptr s, std::string& into, std::size_t count)
{
    while (into.size() < count) {
        co_await ko::net::receive(s);
        into += TakeReceived(*s);
    }
}

ko::task<void> SendText(stream_ptr s, const std::string& text)
{
    const iovec piece{const_cast<char*>(text.data()), text.size()};
    co_await ko::net::send_pieces(std::move(s), std::span<const iovec>(&piece, 1));
}

// The stream's side: takes the run in, tells the peer, then plays its part of
// each exchange.
ko::task<std::size_t> TakeRunThenExchange(stream_ptr s, PushingPeer& peer, std::string& received,
                                          std::size_t runBytes, const std::vector<Exchange>& exchanges)
{
    co_await ReceiveUntil(s, received, runBytes);
    peer.RunTaken();
    for (const Exchange& e : exchanges) {
        if (e.peerFirst) {
            co_await ReceiveUntil(s, received, received.size() + e.message.size());
            co_await SendText(s, e.answer);
        } else {
            co_await SendText(s, e.message);
            co_await ReceiveUntil(s, received, received.size() + e.answer.size());
        }
    }
    co_return received.size();
}

struct PushCase {
    const char* name;
    int matches;
    std::vector<Exchange> exchanges;
};

void PrintTo(const PushCase& c, std::ostream* out) { *out << c.name; }

class CoalescedReceive : public ::testing::TestWithParam<PushCase> {};

// The stream's side takes the peer's run in together, yet a short message
// after it (a query's final status) or the answer to a request is taken at
// once, while the peer waits: should a wait hold out for more bytes than
// the peer sends, the run's limit ends it with an error instead.
TEST_P(CoalescedReceive, EveryByteArrivesInOrderAndEachWaitingPeerIsAnswered)
{
    const PushCase& c = GetParam();
    Pair pair = Connected();
    std::vector<std::string> run;
    std::string expected;
    for (int i = 0; i < c.matches; ++i) {
        std::string message = "match " + std::to_string(i) + ";";
        message.resize(48, '.');
        expected += message;
        run.push_back(std::move(message));
    }
    const std::size_t runBytes = expected.size();
    std::string expectedByPeer;
    for (const Exchange& e : c.exchanges) {
        expected += e.peerFirst ? e.message : e.answer;
        expectedByPeer += e.peerFirst ? e.answer : e.message;
    }
    // Its owner knows the peer pushes runs.
    pair.client->coalesce_at_most = SIZE_MAX;
    PushingPeer peer(pair.server, run, c.exchanges);
    std::string received;
    bool timedOut = false;
    const long code = CodeOfRun(TakeRunThenExchange(pair.client, peer, received, runBytes, c.exchanges), 10s,
                                [&] { pair.client->handle->cancel(); }, timedOut);
    ko::net::close_socket(*pair.client);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(received == expected) << received.size() << " of " << expected.size() << " bytes, ending \""
                                      << received.substr(received.size() - std::min<std::size_t>(received.size(), 20))
                                      << "\"";
    EXPECT_EQ(peer.Received(), expectedByPeer);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CoalescedReceive,
    ::testing::Values(PushCase{"ALastShortMessageTheyWaitToHaveAnswered", 400, {{true, "final", "answer"}}},
                      PushCase{"RequestsOfOursTheyAnswer", 400,
                               {{false, "ask 1", "reply 1"}, {false, "ask 2", "reply 2"}, {false, "ask 3", "reply 3"}}},
                      PushCase{"BothAfterAShortRun", 3, {{true, "final", "answer"}, {false, "release", "done"}}}),
    [](const ::testing::TestParamInfo<PushCase>& info) { return std::string(info.param.name); });

TEST(GatheredSend, PiecesArriveInOrderAndEachIsReportedSent)
{
    auto events = std::make_shared<Recorder>();
    Pair pair = Connected(events);
    // A piece larger than the socket's buffers makes the send wait for room.
    std::string large(8u << 20, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>('a' + i % 23);
    const std::string head = "head", tail = "tail";
    const iovec pieces[] = {{const_cast<char*>(head.data()), head.size()},
                            {nullptr, 0},
                            {large.data(), large.size()},
                            {const_cast<char*>(tail.data()), tail.size()}};
    const std::size_t total = head.size() + large.size() + tail.size();
    auto reading = std::async(std::launch::async, [&] { return ReceiveBytes(pair.server, total); });
    events->Clear();
    ko::net::run_here(ko::net::send_pieces(pair.client, pieces));
    EXPECT_EQ(reading.get(), head + large + tail);
    EXPECT_EQ(events->Only("sent"),
              (std::vector<std::string>{"sent 4", "sent 0", "sent " + std::to_string(large.size()), "sent 4"}));
    EXPECT_EQ(events->Only("sending").size(), 4u);
}

}  // namespace waiting_thread_tests
