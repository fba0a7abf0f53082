// A stand-in for the outside XImgLib, for the tests and fuzz targets only:
// it writes every call (size, mode, count and each 24-byte entry) as a line
// to the file named by XIMG_STANDIN_LOG, and runs the point filters whose
// meaning is plain (Clamp, Normalize, Brightness/Contrast, Gamma) on the
// plane, leaving it as it is for the other types.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvane_general_enhancement/ximglib.h"

namespace {

uint32_t Mask(const XIMG_FILTER& f)
{
    uint32_t value;
    std::memcpy(&value, f.parameterA, sizeof value);
    return value;
}

double DoubleA(const XIMG_FILTER& f)
{
    double value;
    std::memcpy(&value, f.parameterA, sizeof value);
    return value;
}

void Log(int width, int height, int mode, const XIMG_FILTER* filters, int count)
{
    const char* path = std::getenv("XIMG_STANDIN_LOG");
    if (!path || !*path)
        return;
    FILE* file = std::fopen(path, "a");
    if (!file)
        return;
    std::fprintf(file, "call %d %d %d %d\n", width, height, mode, count);
    for (int i = 0; filters && i < count; ++i) {
        const XIMG_FILTER& f = filters[i];
        std::fprintf(file, "entry %" PRIu32 " %" PRIu32 " %" PRIu32 " %.17g %.17g\n", f.type, f.reserved, Mask(f),
                     DoubleA(f), f.parameterB);
    }
    std::fclose(file);
}

void Run(double* p, size_t n, const XIMG_FILTER& f)
{
    const double a = DoubleA(f), b = f.parameterB;
    switch (f.type) {
    case 6:  // Clamp
        for (size_t i = 0; i < n; ++i)
            p[i] = std::min(std::max(p[i], a), b);
        break;
    case 8: {  // Normalize: the plane's range onto a..b
        const auto [lo, hi] = std::minmax_element(p, p + n);
        const double low = *lo, span = *hi - *lo;
        for (size_t i = 0; i < n; ++i)
            p[i] = span > 0.0 ? a + (p[i] - low) / span * (b - a) : a;
        break;
    }
    case 15:  // Brightness/Contrast, both in hundredths
        for (size_t i = 0; i < n; ++i)
            p[i] = (p[i] - 0.5) * (1.0 + b / 100.0) + 0.5 + a / 100.0;
        break;
    case 16:  // Gamma
        if (a > 0.0)
            for (size_t i = 0; i < n; ++i)
                p[i] = std::pow(std::max(p[i], 0.0), 1.0 / a);
        break;
    default:
        break;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int XIMG_Process(int width, int height, int mode, double* pixels,
                                                                   const XIMG_FILTER* filters, int count)
{
    Log(width, height, mode, filters, count);
    if (!pixels || !filters || width <= 0 || height <= 0)
        return 0;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (int i = 0; i < count; ++i)
        Run(pixels, n, filters[i]);
    return 1;
}
