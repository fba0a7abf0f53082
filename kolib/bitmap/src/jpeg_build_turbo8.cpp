// The libjpeg-turbo build: 8-bit samples, DCT processes.
#include <cstdio>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

#define KO_JPEG_BUILD kJpegTurbo8
#define KO_JPEG_PRECISION 8
#define KO_JPEG_LOSSLESS 0
#include "jpeg_build.inc"
