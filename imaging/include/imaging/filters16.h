// Neighbourhood filters of 16-bit grey images: convolution and the
// operations built on it, Laplace edges, unsharp mask, fast noise removal,
// median and despeckle. Borders repeat the edge samples.
#pragma once

#include <cstdint>

#include "utility/status_model.h"

class COIPImage16Bit;
class COIPKernel;

double OIPConvolveSample16(const COIPImage16Bit& source, const COIPKernel* kernel, uint32_t x, uint32_t y);
COIPImage16Bit* OIPConvolve16(const COIPImage16Bit* source, const COIPKernel* kernel, OSPPositionCallback progress);
COIPImage16Bit* OIPSharpen16(const COIPImage16Bit* source, uint32_t width, uint32_t height, uint32_t percent,
                             OSPPositionCallback progress);
COIPImage16Bit* OIPSharpen16(const COIPImage16Bit* source, uint32_t size, uint32_t percent,
                             OSPPositionCallback progress);
COIPImage16Bit* OIPSmooth16(const COIPImage16Bit* source, uint32_t width, uint32_t height, uint32_t percent,
                            OSPPositionCallback progress);
COIPImage16Bit* OIPSmooth16(const COIPImage16Bit* source, uint32_t size, uint32_t percent,
                            OSPPositionCallback progress);
COIPImage16Bit* OIPGaussianBlur16(const COIPImage16Bit* source, uint32_t width, uint32_t height,
                                  OSPPositionCallback progress);
COIPImage16Bit* OIPGaussianBlur16(const COIPImage16Bit* source, uint32_t size, OSPPositionCallback progress);
COIPImage16Bit* OIPLaplace16(const COIPImage16Bit* source, uint32_t width, uint32_t height, uint32_t strength,
                             OSPPositionCallback progress);
COIPImage16Bit* OIPLaplace16(const COIPImage16Bit* source, uint32_t size, uint32_t strength,
                             OSPPositionCallback progress);
COIPImage16Bit* OIPUnsharpMask16(const COIPImage16Bit* source, double amount, uint32_t width, uint32_t height,
                                 OSPPositionCallback progress);
COIPImage16Bit* OIPFastNoiseRemoval16(const COIPImage16Bit* source, OSPPositionCallback progress);
COIPImage16Bit* OIPMedian16(const COIPImage16Bit* source, uint32_t height, uint32_t width, OSPPositionCallback progress);
COIPImage16Bit* OIPMedian16(const COIPImage16Bit* source, uint32_t size, OSPPositionCallback progress);
COIPImage16Bit* OIPDespeckle16(const COIPImage16Bit* source, uint32_t height, uint32_t width,
                               OSPPositionCallback progress);
COIPImage16Bit* OIPDespeckle16(const COIPImage16Bit* source, uint32_t size, OSPPositionCallback progress);
