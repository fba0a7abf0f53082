/*
 * Each preset sets up a local kernel with fixed parameters and runs one filter with it, passing
 * the progress callback on. If the kernel's setter fails, the filter is not called and the result
 * is null.
 */
#include "imaging/preset_filters.h"

#include "imaging/convolution.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"

COIPImage* OIPPresetSmooth(const COIPImage* image, OSPPositionCallback progress)
{
    COIPKernel kernel;
    // The kernel lives on this stack frame and is lent by address, so it is gone once the preset
    // returns.
    return kernel.SetSmooth(3, 100) ? OIPConvolve(image, &kernel, progress) : nullptr;
}

COIPImage* OIPPresetSharpen(const COIPImage* image, OSPPositionCallback progress)
{
    COIPKernel kernel;
    return kernel.SetSharpen(3, 50) ? OIPConvolve(image, &kernel, progress) : nullptr;
}

COIPImage* OIPPresetEdgeEnhance(const COIPImage* image, OSPPositionCallback progress)
{
    COIPKernel kernel;
    return kernel.SetLaplace(3, 3, 3.0) ? OIPLaplaceEdge(image, &kernel, progress) : nullptr;
}

COIPImage* OIPPresetNoiseReduction(const COIPImage* image, OSPPositionCallback progress)
{
    COIPKernel kernel;
    return kernel.SetIdentity(3) ? OIPMedian(image, &kernel, progress) : nullptr;
}

COIPImage* OIPPresetDespeckle(const COIPImage* image, OSPPositionCallback progress)
{
    COIPKernel kernel;
    return kernel.SetIdentity(3) ? OIPDespeckle(image, &kernel, progress) : nullptr;
}
