#include "IoService.h"

#include <asio/post.hpp>
#include <atomic>
#include <memory>
#include <mutex>

namespace Orvane::Net {

namespace {

std::mutex serviceMutex;
// Destroyed at process exit, which stops and joins the workers.
std::unique_ptr<IoService> service;
std::atomic<IoService*> current{nullptr};

}  // namespace

IoService& IoService::Create() {
    std::lock_guard lock(serviceMutex);
    if (!service) {
        service.reset(new IoService());
        current.store(service.get());
    }
    return *service;
}

IoService* IoService::Existing() { return current.load(); }

IoService::IoService() : keepRunning_(asio::make_work_guard(context_)) {
    // Callbacks run host code that may block for a while, so keep a margin
    // of threads beyond the processors.
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const unsigned count = std::max(4u, 2 * processors);
    try {
        for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { RunWorker(); });
    } catch (...) {
        keepRunning_.reset();
        context_.stop();
        for (std::thread& worker : workers_) worker.join();
        throw;
    }
}

IoService::~IoService() {
    current.store(nullptr);
    keepRunning_.reset();
    context_.stop();
    for (std::thread& worker : workers_) {
        // A host that exits from inside a callback ends on one of our own threads.
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else if (worker.joinable())
            worker.join();
    }
}

namespace {
std::atomic<bool> socketsStarted{false};
}

bool IoService::SocketsStarted() { return socketsStarted.load(); }
void IoService::SetSocketsStarted(bool started) { socketsStarted.store(started); }

void IoService::RunWorker() {
    for (;;) {
        try {
            context_.run();
            return;
        } catch (...) {
            // A completion must never take a worker down; carry on serving.
        }
    }
}

void IoService::Post(std::function<void()> routine) { asio::post(context_, std::move(routine)); }

}  // namespace Orvane::Net
