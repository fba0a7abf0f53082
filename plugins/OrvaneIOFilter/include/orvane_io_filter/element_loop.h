// Element-by-element loops of the stages spread over oneTBB's workers in
// blocks: each element is computed alone, so the split changes no value.
// A loop of little work (a stamp's plane) runs on the calling thread as one
// block: waking the workers and waiting for them would cost more than the
// loop itself.
#pragma once

#include <cstddef>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

// The stages' inner loops also in AVX-512 and AVX2 versions, chosen when
// the module is loaded: wider vectors of the same per-lane operations (the
// stages are built without contraction), so no value changes. Sanitizer
// builds keep the plain one: their choosers would run before the
// sanitizer's own start-up.
// Clang builds (the fuzzing build, instrumented by Clang's sanitizers,
// which GCC's macros above do not name) keep it too: there the call went
// to the AVX-512 version on a processor without AVX-512.
#if defined(__clang__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define QM_IO_KERNEL
#else
#define QM_IO_KERNEL __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif

namespace FastImaging {

// Below this many elements a block is not worth a task of its own.
inline constexpr size_t kElementGrain = 16384;

// Below this many element steps in a whole loop (a 160 x 120 stamp's plane
// through a 3 x 3 kernel is 172,800) the workers are not woken: the loop
// takes a few tens of microseconds alone, about what a fork and join costs.
inline constexpr size_t kAloneSteps = size_t(1) << 18;

inline bool WorthTheWorkers(size_t steps)
{
    return steps >= kAloneSteps;
}

// Rows of `width` elements a task, so that each has at least kElementGrain
// elements: a stamp's plane is one or two tasks, not a task per row.
inline size_t RowGrain(size_t width)
{
    return width == 0 || width >= kElementGrain ? 1 : kElementGrain / width;
}

// body(part) for blocked parts covering `all`, a loop of `steps` element
// steps in all: over the workers when that is worth it, else `all` at once.
template <typename Index, typename Body>
void ForEachPart(const tbb::blocked_range<Index>& all, size_t steps, const Body& body)
{
    if (all.empty())
        return;
    if (!WorthTheWorkers(steps)) {
        body(all);
        return;
    }
    tbb::parallel_for(all, body);
}

// body(y) for each row y of [first, last), rows of `width` elements (or
// element steps) in blocks.
template <typename Index, typename Body>
void ForEachRow(Index first, Index last, size_t width, const Body& body)
{
    if (first >= last)
        return;
    ForEachPart(tbb::blocked_range<Index>(first, last, RowGrain(width)), size_t(last - first) * width,
                [&](const tbb::blocked_range<Index>& r) {
                    const Index end = r.end();
                    for (Index y = r.begin(); y < end; ++y)
                        body(y);
                });
}

// The body is copied into each part, and the part's end read once: a byte
// written through a pointer could otherwise be the closure's captures or
// the range (a byte may alias anything), which the loop would then read
// again at each element, and it would not be vectorised.
template <typename Body>
void ForEachElement(size_t count, const Body& body)
{
    ForEachPart(tbb::blocked_range<size_t>(0, count, kElementGrain), count,
                [&body](const tbb::blocked_range<size_t>& r) {
                    const Body local = body;
                    const size_t end = r.end();
                    for (size_t i = r.begin(); i < end; ++i)
                        local(i);
                });
}

// tbb::parallel_reduce over the elements [0, count) in parts of at least
// `grain`, or body(all, identity) on the calling thread for a small count.
// The reductions here (extremes, counts) give the same answer however the
// elements are split.
template <typename Value, typename Body, typename Join>
Value ReduceElements(size_t count, const Value& identity, const Body& body, const Join& join,
                     size_t grain = kElementGrain)
{
    const tbb::blocked_range<size_t> all(0, count, grain);
    if (!WorthTheWorkers(count))
        return body(all, identity);
    return tbb::parallel_reduce(all, identity, body, join);
}

}  // namespace FastImaging
