// Float planes over pixel memory: views of one plane or of one channel of
// an interleaved three-channel image, planes and arrays that hold their
// storage, and the parallel runs over channels and over rows or columns.
#pragma once

#include <cstdint>
#include <functional>

#include "kobitmap/pixel_buffer.h"

namespace ko::imaging {

// Samples of a row lie Step floats apart: 1 for a plane, 3 for one channel.
template <int Step>
struct basic_view {
    float* data = nullptr;
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint32_t stride = 0;  // in floats

    static constexpr int step = Step;
    float& at(uint32_t r, uint32_t c) const noexcept { return data[std::size_t{r} * stride + std::size_t{Step} * c]; }
    float* row(uint32_t r) const noexcept { return data + std::size_t{r} * stride; }
    bool dense() const noexcept { return Step == 1 && stride == columns; }
    bool empty() const noexcept { return !data || rows == 0 || columns == 0; }
    // A part of the view: rows r0 .. r0 + n - 1, columns c0 .. c0 + m - 1.
    basic_view part(uint32_t r0, uint32_t c0, uint32_t n, uint32_t m) const noexcept
    {
        return {data + std::size_t{r0} * stride + std::size_t{Step} * c0, n, m, stride};
    }
};

using plane_view = basic_view<1>;
using channel_view = basic_view<3>;

// A view with one reference on the storage it addresses (a pixel buffer's
// memory, or a block of its own).
template <class View>
struct basic_float_plane {
    ko::pixel_buffer storage;
    View view;
};

using float_plane = basic_float_plane<plane_view>;
using channel_plane_t = basic_float_plane<channel_view>;

// A new dense plane of uninitialised samples.
float_plane make_plane(uint32_t rows, uint32_t columns);

struct float_array {
    ko::pixel_buffer storage;
    float* data = nullptr;
    uint32_t count = 0;

    float_array() = default;
    explicit float_array(uint32_t n);  // uninitialised
    float& operator[](std::size_t i) const noexcept { return data[i]; }
    void resize(uint32_t n);           // reallocates only when n differs
};

// The plane of a gray 32-bit float buffer; std::bad_cast for any other format.
float_plane gray_plane(const ko::pixel_buffer& buffer);
// Channel c (0, 1, 2) of an RGB 32-bit float buffer; std::bad_cast otherwise.
channel_plane_t channel_plane(const ko::pixel_buffer& buffer, int channel);

// Runs `share` for channels 1 and 2 as pooled tasks and channel 0 on the
// calling thread; returns when all three have finished, then raises the
// first failure any of them had.
void run_on_channels(const std::function<void(int channel)>& share);

// Runs task(i) for i in [0, n) on the pool (the caller takes part); a
// failure in any task is raised after the loop.
void parallel_for_each(uint32_t n, const std::function<void(uint32_t index)>& task);

// Runs body(first, last) over blocks of consecutive rows of [0, rows), each
// of about 64 K samples of rows `columns` long, on the pool; a plane that
// makes one block runs on the calling thread. For work where each row's
// result does not depend on the others, so that the sharing changes nothing.
void parallel_rows(uint32_t rows, uint32_t columns, const std::function<void(uint32_t first, uint32_t last)>& body);

// The dispatch rule of every plane operation: a gray float buffer runs
// `gray` on the calling thread, an RGB float buffer `channel` on its three
// channels at once; anything else raises std::bad_cast before a sample changes.
void dispatch(const ko::pixel_buffer& buffer, const std::function<void(const plane_view&)>& gray,
              const std::function<void(const channel_view&)>& channel);

}  // namespace ko::imaging
