// Every producing operation of the image library as one table entry: a
// name, the depths it accepts and a call with fixed parameters.
#pragma once

#include <functional>
#include <vector>

#include "imaging/convolution.h"
#include "imaging/crop.h"
#include "imaging/dib_conversions.h"
#include "imaging/emboss.h"
#include "imaging/flips.h"
#include "imaging/histogram_tone.h"
#include "imaging/image.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"
#include "imaging/paste.h"
#include "imaging/point_tone.h"
#include "imaging/resize.h"
#include "imaging/rotate_custom.h"

namespace oip_test {

// Builds a list of named calls so that tests can run the library's operations through one loop. An
// entry joins a name for failure messages, three flags for the depths the operation takes, and a
// callable that needs only a source and a progress callback. Whatever else an operation wants,
// such as a factor, an angle or a kernel, is fixed inside the entry. The list is built anew at
// each call of AllOperations, while the kernels it refers to are function statics, so the pointers
// handed to the operations stay valid.
struct Operation {
    const char* name;
    bool oneBit;
    bool grey;
    bool colour;  // 24-bit
    // The result is a raw pointer that the caller must delete, or null when the operation refuses
    // or is cancelled. The callback may be null for a run without progress.
    std::function<COIPImage*(const COIPImage*, OSPPositionCallback)> run;
};

// Shares one kernel between calls, so the convolve entry can pass its address without building
// weights each time.
inline const COIPKernel& Sharpen3()
{
    static COIPKernel kernel;
    // Initialising a static runs SetSharpen once, on the first call. The bool gives that call a
    // place to run, and the cast below keeps the compiler from warning that it is unused.
    static const bool built = kernel.SetSharpen(3, 50);
    (void)built;
    return kernel;
}

inline const COIPKernel& Window3()
{
    static COIPKernel kernel;
    return kernel;  // the 3 × 3 identity: only its size counts
}

// A new entry is picked up by each loop over the table. Functions whose signature already fits go
// in directly, the others through a lambda that binds their parameters. The contract test compares
// the name "gamma" to find its 1-bit special case, so renaming that entry breaks the test.
inline std::vector<Operation> AllOperations()
{
    // The crop corners are inclusive: (2, 1) to (40, 9) gives 39 × 9 pixels and fits the 67 × 13
    // pictures of the contract tests. On the random pictures of at most 9 × 9 the same corners
    // reach past the edge.
    return {
        {"flip horizontal", true, true, true, OIPFlipHorizontal},
        {"flip vertical", true, true, true, OIPFlipVertical},
        {"rotate 90", true, true, true, OIPRotate90},
        {"rotate 180", true, true, true, OIPRotate180},
        {"rotate 90 cc", true, true, true, OIPRotate90CounterClockwise},
        {"convert to 24 bits", true, true, true, OIPConvertTo24Bit},
        {"convert to grey", true, true, true, OIPConvertTo8BitGray},
        {"convert to 1 bit", true, true, true, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPConvertTo1Bit(i, 128, p); }},
        {"resize 0.5", true, true, true, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPResize(i, 0.5, kOIPNoColor, p); }},
        {"resize 1.7", true, true, true, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPResize(i, 1.7, kOIPNoColor, p); }},
        {"extend canvas", true, true, true,
         [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPExtendCanvas(i, 3, -2, 4, 5, RGB(10, 20, 30), kOIPNoColor, p); }},
        {"crop", true, true, true, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPCrop(i, 2, 1, 40, 9, p); }},
        {"crop to content", true, true, true,
         [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPCropToContent(i, 0, 0xFFFFFF, nullptr, p); }},
        {"luminance", true, true, true, OIPConvertToLuminance},
        {"emboss", true, true, true, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPEmboss(i, 135, 45, 0.85, p); }},
        {"rotate 17", true, true, true,
         [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPRotateCustom(i, 17, false, true, false, kOIPNoColor, false, p); }},
        {"rotate 33 bilinear", true, true, true,
         [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPRotateCustom(i, 33, true, false, true, RGB(0, 0, 0), true, p); }},
        {"invert", true, true, true, OIPInvert},
        {"convolve", false, true, true, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPConvolve(i, &Sharpen3(), p); }},
        {"laplace edge", false, true, true, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* {
             // A real kernel is needed here because a null one makes OIPLaplaceEdge return the
             // picture unchanged. The static is refilled with the same weights at each run.
             static COIPKernel laplace;
             laplace.SetLaplace(3, 3, 0);
             return OIPLaplaceEdge(i, &laplace, p);
         }},
        {"unsharp mask", false, true, true, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPUnsharpMask(i, 1.5, 5, 5, p); }},
        {"median", false, true, true, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPMedian(i, &Window3(), p); }},
        {"despeckle", false, true, true, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPDespeckle(i, &Window3(), p); }},
        {"fast noise removal", false, true, true, OIPFastNoiseRemoval},
        {"brightness contrast", false, true, true,
         [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPBrightnessContrast(i, 10, 20, kOIPNoKeyColor, p); }},
        {"gamma", true, true, true, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPGamma(i, 1.5, 1.2, 0.8, kOIPNoKeyColor, p); }},
        {"levels", false, true, false, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPLevels(i, 20, 100, 220, p); }},
        {"equalize", false, true, false, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPEqualize(i, nullptr, p); }},
        {"normalize", false, true, false, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPNormalize(i, nullptr, p); }},
        {"normalize adaptive", false, true, false,
         [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPNormalizeAdaptive(i, 0.02, 0.02, nullptr, p); }},
        {"dynamic lighten", false, true, false, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPDynamicLighten(i, 60, p); }},
        {"dynamic darken", false, true, false, [](const COIPImage* i, OSPPositionCallback p) -> COIPImage* { return OIPDynamicDarken(i, 60, p); }},
    };
}

}  // namespace oip_test
