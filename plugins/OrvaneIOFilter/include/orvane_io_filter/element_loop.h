// Element-by-element loops of the stages spread over oneTBB's workers in
// blocks: each element is computed alone, so the split changes no value.
#pragma once

#include <cstddef>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace FastImaging {

// Below this many elements a block is not worth a task of its own.
inline constexpr size_t kElementGrain = 16384;

template <typename Body>
void ForEachElement(size_t count, const Body& body)
{
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count, kElementGrain), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i < r.end(); ++i)
            body(i);
    });
}

}  // namespace FastImaging
