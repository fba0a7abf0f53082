// The loop every image operation shares: rows one after another on the
// calling thread, the columns of a row split over the processors, and Esc
// and progress between rows.
#pragma once

// Qt defines `emit` as a keyword macro, which oneTBB uses as a name: the
// macro is put aside while oneTBB's headers are read.
#pragma push_macro("emit")
#undef emit
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#pragma pop_macro("emit")

#include <cstdint>
#include <thread>
#include <vector>

#include "imaging/escape.h"
#include "utility/status_model.h"

namespace oip_detail {

#if defined(__SANITIZE_THREAD__)
// The thread sanitizer cannot see oneTBB's own synchronisation (the library
// is not instrumented), so under it the columns are split over plain threads
// that are joined: the same ranges, checked for races between them.
template <class Body>
void SplitForSanitizer(uint32_t first, uint32_t last, uint32_t align, const Body& body)
{
    constexpr uint32_t kParts = 4;
    std::vector<std::thread> threads;
    uint32_t from = first;
    for (uint32_t part = 1; part <= kParts && from < last; ++part) {
        uint32_t to = part == kParts ? last : first + (last - first) * part / kParts;
        to = to / align * align;
        if (to <= from)
            continue;
        threads.emplace_back([&body, from, to] { body(from, to); });
        from = to;
    }
    if (from < last)
        body(from, last);
    for (std::thread& thread : threads)
        thread.join();
}
#endif

// Fewer pixels than this per task cost more in scheduling than they save.
constexpr uint32_t kColumnGrain = 64;

// step(column) for every column of [first, last), spread over the workers.
// Cheap steps (a table look-up) pass a larger grain.
template <class Step>
void RunColumns(uint32_t first, uint32_t last, const Step& step, uint32_t grain = kColumnGrain)
{
    if (first >= last)
        return;
    if (grain < kColumnGrain)
        grain = kColumnGrain;
    if (last - first <= grain) {
        for (uint32_t x = first; x < last; ++x)
            step(x);
        return;
    }
#if defined(__SANITIZE_THREAD__)
    SplitForSanitizer(first, last, 1, [&step](uint32_t from, uint32_t to) {
        for (uint32_t x = from; x < to; ++x)
            step(x);
    });
    return;
#endif
    tbb::parallel_for(tbb::blocked_range<uint32_t>(first, last, grain),
                      [&step](const tbb::blocked_range<uint32_t>& range) {
                          for (uint32_t x = range.begin(); x != range.end(); ++x)
                              step(x);
                      });
}

// As RunColumns, for steps that write pixels of a 1-bit row: every task
// starts and ends on a multiple of 8 columns (from column 0), so no two
// tasks update one byte.
template <class Step>
void RunBitColumns(uint32_t first, uint32_t last, const Step& step)
{
    if (first >= last)
        return;
    const uint32_t firstByte = first / 8;
    const uint32_t lastByte = (last + 7) / 8;
    if (last - first <= kColumnGrain) {
        for (uint32_t x = first; x < last; ++x)
            step(x);
        return;
    }
#if defined(__SANITIZE_THREAD__)
    (void)firstByte;
    (void)lastByte;
    SplitForSanitizer(first, last, 8, [&step](uint32_t from, uint32_t to) {
        for (uint32_t x = from; x < to; ++x)
            step(x);
    });
    return;
#endif
    tbb::parallel_for(tbb::blocked_range<uint32_t>(firstByte, lastByte, kColumnGrain / 8),
                      [&](const tbb::blocked_range<uint32_t>& range) {
                          const uint32_t from = range.begin() * 8 > first ? range.begin() * 8 : first;
                          const uint32_t to = range.end() * 8 < last ? range.end() * 8 : last;
                          for (uint32_t x = from; x < to; ++x)
                              step(x);
                      });
}

inline void StartRows()
{
    OIPGetEscapeMonitor().Reset();
}

// After row `row` of `rows`: false when Esc was seen (the caller gives up),
// else the progress is reported.
inline bool FinishRow(uint32_t row, uint32_t rows, OSPPositionCallback progress)
{
    if (OIPGetEscapeMonitor().CheckEscape())
        return false;
    if (progress != nullptr)
        progress(static_cast<double>(row) / static_cast<double>(rows));
    return true;
}

}  // namespace oip_detail
