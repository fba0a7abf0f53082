/*
 * Converts images to 8-bit grey and shades them as a relief. OIPEmboss works on a grey copy,
 * cloned directly or made by OIPConvertToLuminance, and treats brightness as height. The
 * differences across a pixel's 3 x 3 neighbourhood are weighted by factors from the light angles
 * and divided by the length of the slope vector. The grey copy stays unchanged while the result is
 * written, so neighbours are read before any shading.
 */
#include "imaging/emboss.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "imaging/image.h"
#include "imaging/palettes.h"
#include "imaging/row_loop.h"
#include "utility/colour_helpers.h"

using namespace oip_detail;

COIPImage* OIPConvertToLuminance(const COIPImage* image, OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    StartRows();
    auto result = std::make_unique<COIPImage>();
    RGBQUAD* ramp = OIPCreateGrayscalePalette();
    if (ramp == nullptr)
        return nullptr;
    result->SetPalette(256, ramp);
    if (!result->Create(image->GetName(), image->GetWidth(), image->GetHeight(), image->GetXResolution(),
                        image->GetYResolution(), 8))
        return nullptr;
    const DWORD height = image->GetHeight();
    for (DWORD y = 0; y < height; ++y) {
        RunColumns(0, image->GetWidth(), [&](uint32_t x) {
            // A pixel that can't be read counts as black rather than ending the conversion.
            RGBQUAD colour{0, 0, 0, 0};
            if (!image->GetPixelColorUnchecked(x, y, &colour))
                colour = {0, 0, 0, 0};
            result->SetPixelIndex(x, y, static_cast<BYTE>(OSPGrayFromChannels(colour.rgbRed, colour.rgbGreen,
                                                                              colour.rgbBlue)));
        });
        if (!FinishRow(y, height, progress))
            return nullptr;
    }
    return result.release();
}

// Angles are in degrees, and depth runs from 0 to 1, with larger values giving a stronger relief.
// The result is 8-bit grey whatever the source depth.
COIPImage* OIPEmboss(const COIPImage* image, double azimuth, double elevation, double depth,
                     OSPPositionCallback progress)
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    // The conversion gets no callback, so the caller's progress covers the shading alone.
    std::unique_ptr<COIPImage> grey(image->GetBitsPerPixel() == 8 && image->HasGrayscalePalette()
                                        ? image->Clone(TRUE)
                                        : OIPConvertToLuminance(image, nullptr));
    if (!grey)
        return nullptr;
    StartRows();
    // Brings the angle into 0 to 360: -90 becomes 270, and 725 becomes 5 after two steps.
    while (azimuth < 0)
        azimuth += 360;
    while (azimuth > 360)
        azimuth -= 360;
    elevation = std::clamp(elevation, 0.0, 90.0);
    depth = std::clamp(depth, 0.0, 1.0);
    std::unique_ptr<COIPImage> result(grey->Clone(TRUE));
    if (!result)
        return nullptr;
    const double pi = 3.141592653589793;
    const double A = azimuth * pi / 180;
    const double E = elevation * pi / 180;
    const double Lx = 256 * std::cos(A) * std::cos(E);
    const double Ly = 256 * std::sin(A) * std::sin(E);
    const double Lz = 256 * std::sin(E);
    // The constant part of the slope vector: 1530 at depth 0, 765 at 0.5 and 0 at 1. The smaller
    // it is, the more the brightness differences decide the result.
    const double N = (1 - depth) * 1530;
    const double NLz = N * Lz;
    const double N2 = N * N;
    const int W = int(grey->GetWidth());
    const int H = int(grey->GetHeight());
    for (int y = 0; y < H; ++y) {
        // Edge rows stand in for missing neighbours, so a picture one row high has Gy = 0
        // throughout.
        const BYTE* below = grey->GetBufferRow(DWORD(std::max(y - 1, 0)));
        const BYTE* here = grey->GetBufferRow(DWORD(y));
        const BYTE* above = grey->GetBufferRow(DWORD(std::min(y + 1, H - 1)));
        BYTE* out = result->GetBufferRow(DWORD(y));
        for (int x = 0; x < W; ++x) {
            const int xm = std::max(x - 1, 0);
            const int xp = std::min(x + 1, W - 1);
            // Left column minus right column: three rows falling from 100 to 50 give 300 - 150 =
            // 150.
            const int Gx = below[xm] + here[xm] + above[xm] - below[xp] - here[xp] - above[xp];
            const int Gy = below[xm] + below[x] + below[xp] - above[xm] - above[x] - above[xp];
            double value;
            // Flat ground takes Lz directly, 128 at an elevation of 30 degrees. The general
            // formula would divide 0 by 0 here at depth 1, where N is 0.
            if (Gx == 0 && Gy == 0) {
                value = Lz;
            } else {
                const double d = Lx * Gx + Ly * Gy + NLz;
                value = d < 0 ? 0 : d / std::sqrt(double(Gx) * Gx + double(Gy) * Gy + N2);
            }
            out[x] = static_cast<BYTE>(std::clamp(value, 0.0, 255.0));
        }
        if (!FinishRow(DWORD(y), DWORD(H), progress))
            return nullptr;
    }
    return result.release();
}
