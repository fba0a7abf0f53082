// Reference counting and string life cycles of KoLib, measured through the
// exports as the main program uses them, each against its standard peer:
//   Ko_AddRef + Ko_Release            vs  std::shared_ptr copy + destruction
//   interface AddRef + Release        vs  std::shared_ptr copy + destruction
//   Ko_CreateString + Ko_FreeString   vs  std::string construction + destruction
// Each figure is the best of several runs; a ratio below 1 means KoLib is faster.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "Ko/Ko.h"

namespace {

template <class T>
inline void KeepAlive(T const& value)
{
    asm volatile("" : : "r,m"(value) : "memory");
}

template <class Body>
double NanosecondsPerOp(long operations, Body&& body)
{
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        body(operations);
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(stop - start).count() / operations);
    }
    return best;
}

void Report(const char* what, double ours, const char* peer, double theirs)
{
    std::printf("%-44s %8.2f ns   %-34s %8.2f ns   ratio %.2f\n", what, ours, peer, theirs, ours / theirs);
}

}  // namespace

int main(int argc, char** argv)
{
    const long operations = argc > 1 ? std::atol(argv[1]) : 5'000'000;
    // The workstation is multi-threaded; a process that has never started a
    // thread lets shared_ptr skip its atomic operations, which would not be
    // the peer's real cost.
    std::thread([] {}).join();

    void* block = Ko_AllocObject(16);
    const double exportRefs = NanosecondsPerOp(operations, [&](long n) {
        for (long i = 0; i < n; ++i) {
            Ko_AddRef(block);
            Ko_Release(block);
            KeepAlive(block);
        }
    });
    Ko_Release(block);
    Ko_FreeObject(block);

    auto shared = std::make_shared<int>(7);
    const double sharedCopies = NanosecondsPerOp(operations, [&](long n) {
        for (long i = 0; i < n; ++i) {
            std::shared_ptr<int> copy(shared);
            KeepAlive(copy);
        }
    });
    Report("Ko_AddRef + Ko_Release", exportRefs, "shared_ptr copy + destroy", sharedCopies);

    Ko::IBuffer* buffer = nullptr;
    Ko_AllocBuffer(nullptr, 16, &buffer);
    const double interfaceRefs = NanosecondsPerOp(operations, [&](long n) {
        for (long i = 0; i < n; ++i) {
            Ko::Handle<Ko::IBuffer> copy(buffer);
            KeepAlive(copy);
        }
    });
    buffer->Release();
    Report("Ko::Handle copy (virtual AddRef + Release)", interfaceRefs, "shared_ptr copy + destroy", sharedCopies);

    for (std::size_t length : {8u, 40u, 200u}) {
        std::string text(length, 'k');
        const double libraryStrings = NanosecondsPerOp(operations / 2, [&](long n) {
            for (long i = 0; i < n; ++i) {
                KoString* s = nullptr;
                Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &s);
                KeepAlive(s);
                Ko_FreeString(s);
            }
        });
        const double standardStrings = NanosecondsPerOp(operations / 2, [&](long n) {
            for (long i = 0; i < n; ++i) {
                std::string s(text.data(), text.size());
                KeepAlive(s);
            }
        });
        char what[64];
        std::snprintf(what, sizeof what, "Ko_CreateString + Ko_FreeString (%zu bytes)", length);
        char peer[64];
        std::snprintf(peer, sizeof peer, "std::string construction (%zu)", length);
        Report(what, libraryStrings, peer, standardStrings);
    }
    return 0;
}
