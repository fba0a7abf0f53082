// Eight float lanes in one vector, for the kernels whose loops the
// vectoriser cannot form on its own (a sum kept in registers across taps,
// a compare-exchange network); with AVX2 one register, otherwise two.
#pragma once

#include <cstring>

namespace ko::imaging {

typedef float float_lanes __attribute__((vector_size(32)));
constexpr unsigned kFloatLanes = 8;

// By reference: a vector passed by value would change the calling
// convention between the AVX2 and the plain builds of one function.
inline void LoadLanes(float_lanes& v, const float* p) noexcept { std::memcpy(&v, p, sizeof v); }

inline void StoreLanes(float* p, const float_lanes& v) noexcept { std::memcpy(p, &v, sizeof v); }

}  // namespace ko::imaging
