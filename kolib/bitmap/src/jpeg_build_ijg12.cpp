// The IJG build with the lossless extension: 12-bit samples.
#include <cstdio>

extern "C" {
#include "jpeglib.h"
#include "jerror.h"
}

#define KO_JPEG_BUILD kJpegIjg12
#define KO_JPEG_PRECISION 12
#define KO_JPEG_LOSSLESS 1
#include "jpeg_build.inc"
