// Element-by-element loops of the stages spread over oneTBB's workers in
// blocks: each element is computed alone, so the split changes no value.
#pragma once

#include <cstddef>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace FastImaging {

// Below this many elements a block is not worth a task of its own.
inline constexpr size_t kElementGrain = 16384;

// Rows of `width` elements a task, so that each has at least kElementGrain
// elements: a stamp's plane is one or two tasks, not a task per row.
inline size_t RowGrain(size_t width)
{
    return width == 0 || width >= kElementGrain ? 1 : kElementGrain / width;
}

// body(y) for each row y of [first, last), rows of `width` elements in blocks.
template <typename Index, typename Body>
void ForEachRow(Index first, Index last, size_t width, const Body& body)
{
    if (first >= last)
        return;
    tbb::parallel_for(tbb::blocked_range<Index>(first, last, RowGrain(width)), [&](const tbb::blocked_range<Index>& r) {
        for (Index y = r.begin(); y < r.end(); ++y)
            body(y);
    });
}

template <typename Body>
void ForEachElement(size_t count, const Body& body)
{
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count, kElementGrain), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i < r.end(); ++i)
            body(i);
    });
}

}  // namespace FastImaging
