// Runs that wait for their own sockets (run_here) and gathered sends, over
// pairs of our own streams on 127.0.0.1.
#include <sys/socket.h>

#include <chrono>
#include <future>
#include <thread>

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
