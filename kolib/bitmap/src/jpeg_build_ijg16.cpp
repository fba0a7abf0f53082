// The IJG build with the lossless extension: 16-bit samples.
#include <cstdio>

extern "C" {
#include "jpeglib.h"
#include "jerror.h"
}

#define KO_JPEG_BUILD kJpegIjg16
#define KO_JPEG_PRECISION 16
#define KO_JPEG_LOSSLESS 1
#include "jpeg_build.inc"
