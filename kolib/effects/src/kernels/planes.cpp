/*
 * Builds float planes over new or existing pixel buffers and runs work on several threads.
 * dispatch looks at a buffer's format and hands either one gray plane or three channel planes to a
 * callback, the latter through run_on_channels. parallel_rows cuts rows into blocks and passes
 * them to parallel_for_each. Both thread runners wait for all their work before rethrowing a
 * stored exception on the calling thread, so callbacks may safely refer to the caller's locals.
 */
#include "koeffects/planes.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#include <typeinfo>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

namespace ko::imaging {

float_plane make_plane(uint32_t rows, uint32_t columns)
{
    float_plane plane;
    // Allocate takes the width first, while the view takes rows first.
    plane.storage.Allocate(columns, rows, Ko::Gray32Float);
    plane.view = {reinterpret_cast<float*>(plane.storage.pixels), rows, columns, columns};
    return plane;
}

float_array::float_array(uint32_t n) { resize(n); }

// Keeps the contents when the size is unchanged; otherwise the old values are dropped, not copied
// over.
void float_array::resize(uint32_t n)
{
    if (data && n == count)
        return;
    // Allocating into a separate buffer first means that a throwing Allocate leaves the array as
    // it was.
    ko::pixel_buffer fresh;
    fresh.Allocate(n, 1, Ko::Gray32Float);
    storage = std::move(fresh);
    data = reinterpret_cast<float*>(storage.pixels);
    count = n;
}

// Wraps the buffer without copying, so writes through the view change the buffer's own pixels.
float_plane gray_plane(const ko::pixel_buffer& buffer)
{
    if (buffer.format != Ko::Gray32Float)
        throw std::bad_cast();
    float_plane plane;
    plane.storage.Share(buffer);
    plane.view = {reinterpret_cast<float*>(buffer.pixels), buffer.height, buffer.width, buffer.width};
    return plane;
}

channel_plane_t channel_plane(const ko::pixel_buffer& buffer, int channel)
{
    if (buffer.format != Ko::Rgb96Float || channel < 0 || channel > 2)
        throw std::bad_cast();
    channel_plane_t plane;
    plane.storage.Share(buffer);
    // The view starts at the channel's first sample, and rows lie 3 * width floats apart: for
    // width 4 and channel 1, row 2 starts at float 2 * 12 + 1 = 25.
    plane.view = {reinterpret_cast<float*>(buffer.pixels) + channel, buffer.height, buffer.width, 3 * buffer.width};
    return plane;
}

void run_on_channels(const std::function<void(int channel)>& share)
{
    // Each share keeps its own failure: the group is never cancelled, so a
    // failing channel does not stop the others half-way.
    std::exception_ptr failures[3];
    const auto run = [&](int channel) {
        try {
            share(channel);
        } catch (...) {
            failures[channel] = std::current_exception();
        }
    };
#if defined(__SANITIZE_THREAD__)
    // oneTBB's own synchronisation is invisible to the thread sanitizer:
    // there the shares run on joined plain threads, so that only the
    // kernels' own accesses are judged.
    std::thread first(run, 1), second(run, 2);
    run(0);
    first.join();
    second.join();
#else
    tbb::task_group group;
    // The channel is captured by value because the loop variable moves on before a task may start.
    for (int channel = 1; channel <= 2; ++channel)
        group.run([&, channel] { run(channel); });
    run(0);
    group.wait();
#endif
    // If several channels failed, the lowest-numbered one is reported.
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

// Runs task for the indices 0 to n - 1 in no fixed order. A throw ends only the range it happened
// in, so other ranges carry on while some indices may never run.
void parallel_for_each(uint32_t n, const std::function<void(uint32_t index)>& task)
{
    std::exception_ptr first;
    std::mutex guard;
    const auto range = [&](uint32_t from, uint32_t to) {
        try {
            for (uint32_t i = from; i != to; ++i)
                task(i);
        } catch (...) {
            // Ranges can fail at the same time; the one that takes the lock first is kept, which
            // need not be the lowest index.
            std::lock_guard<std::mutex> lock(guard);
            if (!first)
                first = std::current_exception();
        }
    };
#if defined(__SANITIZE_THREAD__)
    // As for the channels: four joined plain threads over the same tasks.
    constexpr uint32_t kParts = 4;
    std::vector<std::thread> threads;
    for (uint32_t part = 1; part < kParts; ++part)
        threads.emplace_back(range, n * part / kParts, n * (part + 1) / kParts);
    range(0, n / kParts);
    for (std::thread& thread : threads)
        thread.join();
#else
    tbb::parallel_for(tbb::blocked_range<uint32_t>(0, n),
                      [&](const tbb::blocked_range<uint32_t>& r) { range(r.begin(), r.end()); });
#endif
    if (first)
        std::rethrow_exception(first);
}

// Calls body with disjoint row ranges that together cover all rows, possibly at the same time. For
// 1000 rows of 1000 columns the grain is 65, giving 16 blocks, the last being rows 975 to 999.
void parallel_rows(uint32_t rows, uint32_t columns, const std::function<void(uint32_t first, uint32_t last)>& body)
{
    if (rows == 0)
        return;
    const uint32_t grain = std::max<uint32_t>(1, 65536 / std::max<uint32_t>(1, columns));
    const uint32_t blocks = (rows + grain - 1) / grain;
    // Small views stay on the calling thread, sparing them the cost of scheduling.
    if (blocks == 1) {
        body(0u, rows);
        return;
    }
    parallel_for_each(blocks, [&](uint32_t b) { body(b * grain, std::min(rows, b * grain + grain)); });
}

// Calls gray once, or channel three times, possibly at once. Formats that gray_plane or
// channel_plane refuses throw std::bad_cast before any callback runs, and an empty buffer causes
// no call.
void dispatch(const ko::pixel_buffer& buffer, const std::function<void(const plane_view&)>& gray,
              const std::function<void(const channel_view&)>& channel)
{
    if ((buffer.format & 0xF0000) == 0x10000) {
        const float_plane plane = gray_plane(buffer);
        if (!plane.view.empty())
            gray(plane.view);
        return;
    }
    const channel_plane_t planes[3] = {channel_plane(buffer, 0), channel_plane(buffer, 1), channel_plane(buffer, 2)};
    if (planes[0].view.empty())
        return;
    run_on_channels([&](int c) { channel(planes[c].view); });
}

}  // namespace ko::imaging
