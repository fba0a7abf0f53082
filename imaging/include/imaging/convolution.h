// Convolution filters for 24-bit and 8-bit grey images: plain convolution,
// Laplace edge enhancement and the unsharp mask. Borders repeat the edge
// pixels; stored values are clamped to 0..255 and truncated.
#pragma once

#include "platform/win_types.h"
#include "utility/status_model.h"

class COIPImage;
class COIPKernel;

COIPImage* OIPConvolve(const COIPImage* image, const COIPKernel* kernel, OSPPositionCallback progress);
// The response is added to each pixel. A kernel with a size but no weights is refused.
COIPImage* OIPLaplaceEdge(const COIPImage* image, const COIPKernel* kernel, OSPPositionCallback progress);
COIPImage* OIPUnsharpMask(const COIPImage* image, double amount, int kernelWidth, int kernelHeight,
                          OSPPositionCallback progress);
// The kernel's weighted sum times its scale at one sample; 0 for a null
// kernel or buffer. Rows in buffer order.
double OIPKernelResponse(const COIPKernel* kernel, const BYTE* pixels, int x, int y, int width, int height,
                         int stride);
double OIPKernelResponse(const COIPKernel* kernel, const BYTE* pixels, int x, int y, int width, int height,
                         int stride, int bytesPerPixel, int channel);
