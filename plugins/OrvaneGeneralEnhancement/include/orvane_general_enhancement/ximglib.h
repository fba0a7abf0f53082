// The outside image-processing library XImgLib (libXImgLib.so): its one
// entry point runs a list of filters over a plane of doubles in place.
#pragma once

#include <cstdint>

extern "C" {

// The first 24 bytes of a chain entry: type, reserved, parameter A (a 32-bit
// mask size or scale in its first four bytes, or a double), parameter B.
struct XIMG_FILTER {
    uint32_t type;
    uint32_t reserved;
    unsigned char parameterA[8];
    double parameterB;
};
static_assert(sizeof(XIMG_FILTER) == 24, "the library reads 24-byte entries");

// width x height doubles, rows packed one after the other; mode is 1. The
// result is the library's own and is not looked at.
int XIMG_Process(int width, int height, int mode, double* pixels, const XIMG_FILTER* filters, int count);

}  // extern "C"
