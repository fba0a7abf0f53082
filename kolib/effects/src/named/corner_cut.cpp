/*
 * Masks the corner triangles of an image and paints them over from the pixels beside them.
 * BuildPlane takes a size for each corner, or finds one by counting diagonals of pure 0 and 1
 * pixels, stores the covered pixels' old values in the int16 mask, and then fills the triangles.
 * All four corners are recorded before the first fill, so the search and the stored values both
 * see the untouched image.
 */
#include "koeffects/corner_cut.h"

#include <algorithm>
#include <vector>

#include "koeffects/planes.h"

namespace Vu::Effects {

namespace {

// The index is the corner number used by At, sizes and cut, so the order must match the cases in
// At.
const char* const kCorners[4][2] = {
    {"TopLeft", "Top Left"}, {"TopRight", "Top Right"}, {"BottomLeft", "Bottom Left"}, {"BottomRight", "Bottom Right"}};

// Pixel k of diagonal d (d >= 1) of corner `corner` in an R x C image.
struct Position {
    uint32_t r, c;
};
// Needs k < d and d <= min(R, C), or the position leaves the image. Corner 0 with d = 3 gives
// (0,2), (1,1), (2,0).
Position At(int corner, uint32_t d, uint32_t k, uint32_t R, uint32_t C) noexcept
{
    switch (corner) {
    case 0: return {k, d - 1 - k};
    case 1: return {k, C - d + k};
    case 2: return {R - 1 - k, d - 1 - k};
    default: return {R - 1 - k, C - d + k};
    }
}

// Maps 0..1 to 0..32767 with rounding, so 0.5 gives 16384; NaN and negatives give 0. The result is
// never negative, which keeps -1 free for pixels outside the cuts.
int16_t Recorded(float v) noexcept
{
    const float x = v * 32767.0f + 0.5f;
    return static_cast<int16_t>(!(x > 0.0f) ? 0.0f : (x >= 32767.0f ? 32767.0f : x));
}

}  // namespace

CornerCut::CornerCut() : BitmapMask("CornerCut", "Corner Cuts")
{
    for (const auto& corner : kCorners) {
        Limits limits;
        limits.displayName = corner[1];
        limits.hasDefault = true;
        limits.defaultValue = -1;
        AddParameter(corner[0], Ko::VariantTypeInt32, limits);
    }
}

void CornerCut::BuildPlane(ko::pixel_buffer& pixels)
{
    int32_t sizes[4];
    for (int i = 0; i < 4; ++i) {
        Ko::Handle<Ko::IProperty> property;
        KoString* name = NewString(kCorners[i][0]);
        const HRESULT found = name ? Parameters()->Find(name, property.ReleaseAndGetAddressOf()) : E_OUTOFMEMORY;
        Ko_FreeString(name);
        // A parameter that can't be found counts as -1, the automatic size.
        sizes[i] = found == S_OK && !!property ? ReadInt32(property) : -1;
    }
    const ko::imaging::float_plane plane = ko::imaging::gray_plane(pixels);
    const ko::imaging::plane_view& v = plane.view;
    const uint32_t R = v.rows, C = v.columns;
    ResetPlane(R, C);
    int16_t* mask = PlaneData();
    std::fill(mask, mask + std::size_t{R} * C, int16_t{-1});
    const uint32_t limit = std::min(R, C);
    uint32_t cut[4] = {};
    for (int corner = 0; corner < 4; ++corner) {
        uint32_t n = 0;
        if (sizes[corner] < 0) {
            for (uint32_t d = 1; d - 1 < limit; ++d) {
                bool exact = true;
                for (uint32_t k = 0; k < d && exact; ++k) {
                    const Position p = At(corner, d, k, R, C);
                    const float x = v.at(p.r, p.c);
                    exact = x == 0.0f || x == 1.0f;
                }
                if (!exact)
                    break;
                n = d;
            }
        } else {
            n = std::min(static_cast<uint32_t>(sizes[corner]), limit);
        }
        for (uint32_t d = 1; d <= n; ++d)
            for (uint32_t k = 0; k < d; ++k) {
                const Position p = At(corner, d, k, R, C);
                mask[std::size_t{p.r} * C + p.c] = Recorded(v.at(p.r, p.c));
            }
        // A cut reaching the far side leaves no diagonal outside it to fill
        // from: the last diagonal inside the image is kept for that.
        cut[corner] = n < limit ? n : (limit ? limit - 1 : 0);
    }
    std::vector<float> line, next;
    for (int corner = 0; corner < 4; ++corner) {
        const uint32_t n = cut[corner];
        if (n == 0)
            continue;
        line.resize(n + 1);
        for (uint32_t k = 0; k <= n; ++k) {
            const Position p = At(corner, n + 1, k, R, C);
            line[k] = v.at(p.r, p.c);
        }
        // Pixel m of a diagonal touches pixels m and m + 1 of the next one out, so each pass is
        // one shorter and the last is the corner itself: a, b, c end as (a + 2b + c) / 4.
        for (uint32_t i = 0; i < n; ++i) {
            next.resize(n - i);
            for (uint32_t m = 0; m < n - i; ++m)
                next[m] = (line[m] + line[m + 1]) * 0.5f;
            for (uint32_t m = 0; m < n - i; ++m) {
                const Position p = At(corner, n - i, m, R, C);
                v.at(p.r, p.c) = next[m];
            }
            line.swap(next);
        }
    }
}

Ko::Handle<Ko::IBitmapMask> CornerCut::CreateCopy()
{
    Ko::Handle<Ko::IBitmapMask> copy;
    CornerCut* made = new CornerCut();
    *copy.ReleaseAndGetAddressOf() = made;
    if (made)
        made->SetParameters(Parameters());
    return copy;
}

}  // namespace Vu::Effects
