// The process-wide I/O service: one Asio I/O context run by worker threads.
#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <functional>
#include <thread>
#include <vector>

namespace Orvane::Net {

class IoService {
public:
    // Creates the service on first call; later calls return the same one.
    // Raises std::system_error when worker threads cannot be started.
    static IoService& Create();
    // The service, or null before Create.
    static IoService* Existing();

    // The process-wide "sockets layer started" flag of Hl7Gate_NetStartup.
    static bool SocketsStarted();
    static void SetSocketsStarted(bool started);

    asio::io_context& Context() { return context_; }
    // Runs the routine on a worker thread (never inside the caller).
    void Post(std::function<void()> routine);
    size_t WorkerCount() const { return workers_.size(); }

    ~IoService();

private:
    IoService();
    void RunWorker();

    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> keepRunning_;
    std::vector<std::thread> workers_;
};

}  // namespace Orvane::Net
