// Queueing a million small work items: KoLib's Ko_QueueWork against Asio's
// post on an asio::thread_pool with as many threads as the machine has cores.
// Each item adds one to a counter; a run ends when the last item has run.
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "Ko/Ko.h"

namespace {

constexpr int kDefaultItems = 1000000;

// Counts finished items and wakes the timing thread after the last one.
struct Finish {
    explicit Finish(int items) : remaining(items) {}
    void One()
    {
        if (remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            finished.notify_one();
        }
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return done; });
    }

    std::atomic<int> remaining;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

void KoItem(Ko::IThreadContext*, uintptr_t argument) { reinterpret_cast<Finish*>(argument)->One(); }

double KoLibMilliseconds(int items)
{
    Finish finish(items);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < items; ++i) {
        if (Ko_QueueWork(KoItem, reinterpret_cast<uintptr_t>(&finish), nullptr) != S_OK) {
            std::fprintf(stderr, "Ko_QueueWork failed\n");
            std::exit(1);
        }
    }
    finish.Wait();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double AsioMilliseconds(int items, asio::thread_pool& pool)
{
    Finish finish(items);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < items; ++i)
        asio::post(pool, [&finish] { finish.One(); });
    finish.Wait();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultItems;
    const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    asio::thread_pool pool(threads);

    // A short warm-up of both, so that thread start-up is not measured.
    KoLibMilliseconds(items / 100 + 1);
    AsioMilliseconds(items / 100 + 1, pool);

    double ko = 0;
    double asioTime = 0;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        ko += KoLibMilliseconds(items);
        asioTime += AsioMilliseconds(items, pool);
    }
    ko /= kRounds;
    asioTime /= kRounds;
    pool.join();

    std::printf("work items: %d, pool threads: %u\n", items, threads);
    std::printf("Ko_QueueWork:  %.1f ms (%.0f ns per item)\n", ko, ko * 1e6 / items);
    std::printf("asio::post:    %.1f ms (%.0f ns per item)\n", asioTime, asioTime * 1e6 / items);
    std::printf("ratio Ko_QueueWork / asio::post: %.2f\n", ko / asioTime);
    return 0;
}
