// The loop every image operation shares. Rows are done in order, in steps:
// a step is either one row with its columns split over the processors
// (RunColumns), or a block of consecutive rows split over the processors
// (RunRowBlocks), sized so that a step is worth the workers' start-up and
// the Esc check. Esc and progress are looked at between steps, on the
// calling thread; the source is only read.
#pragma once

// Qt defines `emit` as a keyword macro, which oneTBB uses as a name: the
// macro is put aside while oneTBB's headers are read.
#pragma push_macro("emit")
#undef emit
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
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

// About this many samples (bytes of 8-bit or 24-bit rows, 16-bit values)
// make one block of rows: a few milliseconds of a specialised kernel on all
// processors, while a 4000 x 3000 picture still reports progress several
// times and Esc is answered in a fraction of a second.
constexpr size_t kBlockSamples = size_t(1) << 22;

// Rows per block for rows of `samplesPerRow` samples, `cost` times as dear
// per sample as a plain copy's.
inline uint32_t RowsPerBlock(size_t samplesPerRow, size_t cost = 1)
{
    const size_t work = samplesPerRow * (cost == 0 ? 1 : cost);
    const size_t rows = work == 0 ? kBlockSamples : kBlockSamples / work;
    return rows == 0 ? 1u : (rows > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(rows));
}

// A grain that splits `rows` into about one task per worker: for bodies
// with a fixed cost per call (tables cleared and added in), which many small
// tasks would repeat.
inline uint32_t OneTaskPerWorker(uint32_t rows)
{
    const int workers = tbb::this_task_arena::max_concurrency();
    const uint32_t share = workers > 1 ? (rows + uint32_t(workers) - 1) / uint32_t(workers) : rows;
    return share == 0 ? 1 : share;
}

// body(from, to) for ranges of rows that together cover [first, last): the
// rows of one block of `blockRows` rows are split over the workers, which are
// waited for before the next block. After each block Esc is checked (false:
// the caller gives up) and progress receives the block's last row / `rows`
// scaled into [progressFrom, progressFrom + progressSpan). Body calls of one
// block run at once, each on at least `grain` rows where the block has them;
// each must write only its own rows' results.

template <class Body>
bool RunRowBlocks(uint32_t first, uint32_t last, uint32_t blockRows, OSPPositionCallback progress, const Body& body,
                  double progressFrom = 0.0, double progressSpan = 1.0, uint32_t grain = 1)
{
    if (blockRows == 0)
        blockRows = 1;
    const uint32_t rows = last;
    for (uint32_t from = first; from < last;) {
        const uint32_t to = last - from > blockRows ? from + blockRows : last;
#if defined(__SANITIZE_THREAD__)
        (void)grain;
        SplitForSanitizer(from, to, 1, body);
#else
        if (to - from == 1)
            body(from, to);
        else
            tbb::parallel_for(tbb::blocked_range<uint32_t>(from, to, grain == 0 ? 1 : grain),
                              [&body](const tbb::blocked_range<uint32_t>& range) { body(range.begin(), range.end()); });
#endif
        if (OIPGetEscapeMonitor().CheckEscape())
            return false;
        if (progress != nullptr)
            progress(progressFrom + progressSpan * static_cast<double>(to - 1) / static_cast<double>(rows));
        from = to;
    }
    return true;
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
