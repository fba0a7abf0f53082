// Plain streams against socat and against each other on 127.0.0.1.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include <gtest/gtest.h>

#include "stream_test_support.h"

namespace stream_tests {

using namespace ko_net_test;
using ko::net::stream_ptr;

// Runs plain streams over loopback TCP, with either a socat process or a second stream of the same
// library as the other end. Each test gets a fresh recorder, which turns callbacks into text lines
// in the order they ran. The tests drive connect, send, receive, accept, shutdown and close to
// their end with ko::sync_wait, then compare the handle's flags, the chains and the recorded
// lines. Since sync_wait blocks, a test whose two ends must progress together puts one of them on
// a second thread or hands it to ko::spawn.
class Streams : public ::testing::Test {
protected:
    std::shared_ptr<Recorder> m_events = std::make_shared<Recorder>();
};

std::unique_ptr<qm::test::PeerProcess> SocatEcho(int& port)
{
    // With fork, socat keeps listening after a connection has been taken. The result is null when
    // no attempt got a listening peer, so callers assert it before they use the port.
    return StartListeningPeer(
        [](int p) {
            return std::vector<std::string>{"socat", "TCP-LISTEN:" + std::to_string(p) + ",bind=127.0.0.1,fork,reuseaddr",
                                            "EXEC:cat"};
        },
        port);
}

TEST_F(Streams, SendsWholeChunksAndGetsEveryByteBack)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("socat"), "socat");
    int port = 0;
    auto peer = SocatEcho(port);
    ASSERT_TRUE(peer);
    stream_ptr s = NewStream(m_events);
    ko::sync_wait(ko::net::connect(s, Loopback(port)));
    // The flags are compared whole, so an extra flag left set would fail as surely as a missing
    // one.
    EXPECT_EQ(s->handle->flags, ko::net::socket_bound | ko::net::socket_connected);
    // Bound implicitly to the wildcard address with a port the system chose.
    EXPECT_EQ(s->handle->local.base.sa_family, AF_INET);
    EXPECT_NE(PortOf(s->handle->local), 0);
    EXPECT_EQ(PortOf(s->handle->remote), port);

    // The pattern repeats every 26 bytes and 65536 is not a multiple of 26: the second chunk
    // starts with 'q', not 'a'. Chunks that were swapped or sent twice would therefore not compare
    // equal.
    std::string data(70000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>('a' + i % 26);
    s->send_chain.write(data.data(), data.size());
    ko::sync_wait(ko::net::send(s));
    // 70000 bytes leave as one full chunk of 65536 and a rest of 70000 - 65536 = 4464. The prefix
    // "sent" does not match the "sending" lines.
    EXPECT_EQ(m_events->Only("sent"), (std::vector<std::string>{"sent 65536", "sent 4464"}));
    EXPECT_EQ(s->send_chain.content_length(), 0u);
    // The echo may come back in pieces of any size, so the bytes are gathered until all 70000 are
    // there.
    EXPECT_EQ(ReceiveBytes(s, data.size()), data);
    EXPECT_EQ(m_events->Events().front(), "connecting");
    EXPECT_EQ(m_events->Events()[1], "connected");

    ko::sync_wait(ko::net::shutdown(s));
    EXPECT_EQ(s->handle->flags, 0u);
    EXPECT_EQ(m_events->Events().back(), "closed");
}

TEST_F(Streams, APeerCloseFailsTheNextReceiveWith10101)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("socat"), "socat");
    int port = 0;
    // The command prints three bytes and exits, which makes socat close the connection without any
    // action on this side.
    auto peer = StartListeningPeer(
        [](int p) {
            return std::vector<std::string>{"socat", "TCP-LISTEN:" + std::to_string(p) + ",bind=127.0.0.1,reuseaddr,fork",
                                            "SYSTEM:printf bye"};
        },
        port);
    ASSERT_TRUE(peer);
    stream_ptr s = NewStream(m_events);
    ko::sync_wait(ko::net::connect(s, Loopback(port)));
    // The three bytes must be taken out of the chain first. A receive with bytes still buffered
    // returns those and would not notice the close.
    EXPECT_EQ(ReceiveBytes(s, 3), "bye");
    EXPECT_EQ(CodeOf(ko::net::receive(s)), ko::net::error_disconnected);
    // The failed receive itself has cleared the flags; the test calls neither close nor shutdown.
    EXPECT_EQ(s->handle->flags, 0u);
}

TEST_F(Streams, ARefusedConnectLeavesTheFlagsZero)
{
    const int port = qm::test::FreeLoopbackPort();  // nobody listens there
    stream_ptr s = NewStream(m_events);
    // The refusal is reported with the Winsock number 10061, not with the errno value of the host.
    EXPECT_EQ(CodeOf(ko::net::connect(s, Loopback(port))), 10061);
    // The test never assigned a handle, so this one comes from the failed connect. The check stops
    // the test before a null handle is dereferenced.
    ASSERT_TRUE(s->handle);
    EXPECT_EQ(s->handle->flags, 0u);
    EXPECT_EQ(m_events->Events(), (std::vector<std::string>{"connecting"}));
}

TEST_F(Streams, BufferedBytesAreReturnedWithoutTouchingTheNetwork)
{
    stream_ptr s = NewStream(m_events);
    // The stream is never connected, so the count of 5 can only come from the chain, and no
    // "receiving" line may appear.
    s->receive_chain.write("12345", 5);
    EXPECT_EQ(ko::sync_wait(ko::net::receive(s)), 5u);
    EXPECT_TRUE(m_events->Events().empty());
}

// A listener of ours on 127.0.0.1 with a port the system chose.
stream_ptr Listener(const std::shared_ptr<Recorder>& events)
{
    stream_ptr listening = NewStream(events);
    // The handle is made by hand because bind and listen are calls on the handle and no connect
    // precedes them.
    listening->handle = ko::net::socket_handle::create();
    // Port 0 asks the system for a free port. Callers read the real one from handle->local, which
    // is meaningful only after this bind.
    listening->handle->bind(Loopback(0));
    listening->handle->listen(8);
    return listening;
}

TEST_F(Streams, AcceptHandsTheFirstBytesToTheAcceptedStream)
{
    stream_ptr listening = Listener(m_events);
    const int port = PortOf(listening->handle->local);
    auto clientEvents = std::make_shared<Recorder>();
    stream_ptr client = NewStream(clientEvents);
    // The client needs its own thread because the accept below blocks this one until a connection
    // arrives.
    std::thread connector([&] {
        ko::sync_wait(ko::net::connect(client, Loopback(port)));
        client->send_chain.write("first words", 11);
        ko::sync_wait(ko::net::send(client));
    });
    stream_ptr accepted = ko::net::stream::create();
    ko::sync_wait(ko::net::accept(listening, accepted, true));
    // Joining comes before any look at the client: until then the other thread may still be
    // changing its handle and chains.
    connector.join();
    EXPECT_EQ(accepted->handle->flags, ko::net::socket_accepted);
    // The port the accepted side sees as remote is the client's local port, which proves that the
    // two streams are ends of one connection.
    EXPECT_EQ(PortOf(accepted->handle->remote), PortOf(client->handle->local));
    const auto events = m_events->Events();
    // The accepted stream has no recorder, so both lines were reported through the listener's
    // callbacks.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "accepting");
    // The bytes may trail the connection; whatever came with it is in the chain.
    EXPECT_EQ(events[1], "accepted " + std::to_string(accepted->receive_chain.content_length()));
    // This holds however the 11 bytes were split: those already in the chain are returned first,
    // and the rest is read from the socket.
    EXPECT_EQ(ReceiveBytes(accepted, 11), "first words");

    // Both directions, then an orderly close seen by the other side.
    accepted->send_chain.write("answer", 6);
    ko::sync_wait(ko::net::send(accepted));
    EXPECT_EQ(ReceiveBytes(client, 6), "answer");
    ko::sync_wait(ko::net::shutdown(accepted));
    EXPECT_EQ(CodeOf(ko::net::receive(client)), ko::net::error_disconnected);
}

TEST_F(Streams, CloseOnAListenerCancelsItsPendingAccept)
{
    stream_ptr listening = Listener(m_events);
    EXPECT_EQ(listening->handle->flags, ko::net::socket_bound | ko::net::socket_listening);
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    stream_ptr accepted = ko::net::stream::create();
    // No client ever connects, so waiting for this accept here would block for good. The
    // completion may run on another thread, hence the lock around the shared results.
    ko::spawn(ko::net::accept(listening, accepted, false), [&](std::exception_ptr e) {
        std::lock_guard<std::mutex> guard(lock);
        failure = e;
        done = true;
        ended.notify_all();
    });
    ko::sync_wait(ko::net::close(listening));
    std::unique_lock<std::mutex> guard(lock);
    // The predicate covers a completion that came before the wait began, and the time limit turns
    // a lost cancellation into a failure instead of a hang.
    ASSERT_TRUE(ended.wait_for(guard, std::chrono::seconds(20), [&] { return done; }));
    // Rethrowing a null exception_ptr is undefined, so the test must stop here if the accept
    // succeeded.
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ko::net::error_operation_aborted);
    }
    EXPECT_EQ(listening->handle->flags, 0u);
    EXPECT_FALSE(accepted->handle);
    EXPECT_EQ(m_events->Events(), (std::vector<std::string>{"accepting", "closing", "closed"}));
}

// A listener's owner lets its callbacks go as it closes it, on its own
// thread, while an accept on another thread is just starting and reports
// through them: the accept ends aborted, each time, and never calls
// callbacks that are gone.
TEST_F(Streams, CallbacksLetGoWhileAnAcceptStartsAreNeverCalledGone)
{
    // The overlap of the two threads differs from run to run, so it is tried 300 times, each time
    // with a new listener and recorder.
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const auto events = std::make_shared<Recorder>();
        stream_ptr listening = Listener(events);
        stream_ptr accepted = ko::net::stream::create();
        std::atomic<bool> started{false};
        std::exception_ptr failure;
        std::thread accepting([&] {
            started = true;
            try {
                ko::sync_wait(ko::net::accept(listening, accepted, false));
            } catch (...) {
                // An exception leaving the thread function would end the process. It is stored
                // instead and read only after the join, so it needs no lock.
                failure = std::current_exception();
            }
        });
        // Waiting for the thread to run brings the reset and close near the start of the accept,
        // on either side of it.
        while (!started)
            std::this_thread::yield();
        listening->callbacks.reset();
        ko::sync_wait(ko::net::close(listening));
        accepting.join();
        ASSERT_TRUE(failure);
    }
}

TEST_F(Streams, CloseOfAStreamThatNeverConnectedDoesNothing)
{
    stream_ptr s = NewStream(m_events);
    s->handle = ko::net::socket_handle::create();
    ko::sync_wait(ko::net::close(s));
    EXPECT_TRUE(m_events->Events().empty());
    // The same handle is bound after the first close, so a close that had nothing to do must leave
    // it usable.
    s->handle->bind(Loopback(0));
    ko::sync_wait(ko::net::close(s));  // bound only: no shutdown, flags cleared
    EXPECT_EQ(s->handle->flags, 0u);
    // The list was empty before the bind, so both lines belong to the second close.
    EXPECT_EQ(m_events->Events(), (std::vector<std::string>{"closing", "closed"}));
}

TEST_F(Streams, AStreamDroppedWithAPendingReceiveLivesUntilItCompletes)
{
    stream_ptr listening = Listener(m_events);
    const int port = PortOf(listening->handle->local);
    stream_ptr client = ko::net::stream::create();
    stream_ptr accepted = ko::net::stream::create();
    std::thread connector([&] { ko::sync_wait(ko::net::connect(client, Loopback(port))); });
    ko::sync_wait(ko::net::accept(listening, accepted, false));
    connector.join();

    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::size_t got = 0;
    // The stream is passed by value, so the coroutine frame owns a reference for as long as the
    // receive is pending. The wrapper is needed because the completion callback gets only an
    // exception, not the byte count.
    auto receiveOnce = [](stream_ptr s, std::size_t& count) -> ko::task<void> { count = co_await ko::net::receive(s); };
    ko::spawn(receiveOnce(client, got), [&](std::exception_ptr) {
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        ended.notify_all();
    });
    // A weak pointer watches the stream without keeping it alive.
    std::weak_ptr<ko::net::stream> watch = client;
    client.reset();  // only the pending receive holds it now
    EXPECT_FALSE(watch.expired());
    accepted->send_chain.write("late", 4);
    ko::sync_wait(ko::net::send(accepted));
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(ended.wait_for(guard, std::chrono::seconds(20), [&] { return done; }));
    // The count is written before the callback sets done under the lock, so it can be read once
    // the wait has seen done.
    EXPECT_EQ(got, 4u);
}

TEST(Tasks, ResultsExceptionsAndBrokenPromises)
{
    auto answer = []() -> ko::task<int> { co_return 42; };
    EXPECT_EQ(ko::sync_wait(answer()), 42);
    auto raise = []() -> ko::task<int> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine.
        // Without it the exception would leave the call itself, not the awaited task.
        throw std::runtime_error("raised");
        co_return 0;
    };
    EXPECT_THROW(ko::sync_wait(raise()), std::runtime_error);
    auto awaitEmpty = []() -> ko::task<void> {
        // A default-constructed task has no coroutine behind it, so awaiting it throws
        // broken_promise instead of waiting forever.
        ko::task<int> none;
        co_await none;
    };
    EXPECT_THROW(ko::sync_wait(awaitEmpty()), cppcoro::broken_promise);
    // A finished task is awaited without suspending and keeps its result.
    auto twice = [](ko::task<int>& inner) -> ko::task<int> {
        // The inner task is awaited as an lvalue, so its result stays in place for the second
        // await: 42 + 42 = 84.
        const int first = co_await inner;
        co_return first + co_await inner;
    };
    ko::task<int> inner = answer();
    EXPECT_EQ(ko::sync_wait(twice(inner)), 84);
}

}  // namespace stream_tests
