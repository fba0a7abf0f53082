// The IJG build with the lossless extension: 8-bit samples.
#include <cstdio>

extern "C" {
#include "jpeglib.h"
#include "jerror.h"
}

#define KO_JPEG_BUILD kJpegIjg8
#define KO_JPEG_PRECISION 8
#define KO_JPEG_LOSSLESS 1
#include "jpeg_build.inc"
