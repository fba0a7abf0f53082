// The loop every image operation shares: rows one after another on the
// calling thread, the columns of a row split over the processors, and Esc
// and progress between rows.
#pragma once

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstdint>

#include "imaging/escape.h"
#include "utility/status_model.h"

namespace oip_detail {

// Fewer pixels than this per task cost more in scheduling than they save.
constexpr uint32_t kColumnGrain = 64;

// step(column) for every column of [first, last), spread over the workers.
template <class Step>
void RunColumns(uint32_t first, uint32_t last, const Step& step)
{
    if (first >= last)
        return;
    if (last - first <= kColumnGrain) {
        for (uint32_t x = first; x < last; ++x)
            step(x);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<uint32_t>(first, last, kColumnGrain),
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
