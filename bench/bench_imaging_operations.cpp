// The image operations on a 4000 x 3000 picture, on all cores, against
// OpenCV and libvips in the same process: 3 x 3 convolution (sharpen),
// area resize to 50 %, rotation by 17 degrees (enlarged; bilinear and
// nearest), 3 x 3 median, each on 8-bit grey and 24-bit, and equalisation
// (grey). An argument runs only the lines whose name holds it. Each line:
// the best of five runs after a warm-up, the ratios ours / peer (below 1 is
// faster) and the peak memory so far.
#include <sys/resource.h>

// The peers first: glib names a member `signals`, which Qt defines as a keyword.
#ifdef QM_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#ifdef QM_BENCH_VIPS
#include <vips/vips.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "imaging/convolution.h"
#include "imaging/histogram_tone.h"
#include "imaging/image.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"
#include "imaging/palettes.h"
#include "imaging/paste.h"
#include "imaging/resize.h"
#include "imaging/rotate_custom.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"

namespace {

// A peer time of 0 or less drops that peer's column, so a build without OpenCV or vips still
// prints a full line for ours. With ours at 50 ms and a peer at 100 ms the ratio shown is 0.50.
void Report(const char* what, double ours, double opencv, double vips)
{
    std::printf("%-26s ours %8.1f ms", what, ours);
    if (opencv > 0)
        std::printf("  OpenCV %8.1f ms ratio %5.2f", opencv, ours / opencv);
    if (vips > 0)
        std::printf("  vips %8.1f ms ratio %5.2f", vips, ours / vips);
    std::printf("  peak %ld MB\n", PeakKb() / 1024);
}

// Lines whose name holds this text (the program's argument) run; all without one.
const char* g_only = nullptr;

// A case-sensitive substring test on the whole line name: "grey" picks every grey line, "nearest"
// only the two nearest-neighbour rotations. An empty argument is found in every name and so runs
// all lines.
bool Wanted(const std::string& name)
{
    return g_only == nullptr || name.find(g_only) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        g_only = argv[1];
    const DWORD width = 4000;
    const DWORD height = 3000;
    COIPImage colour;
    colour.Create(width, height, 24);
    COIPImage grey;
    grey.SetPalette(256, OIPCreateGrayscalePalette());
    grey.Create(width, height, 8);
    // The fixed seed gives the same noise in every run of the program, so times from different
    // runs compare the same pixels.
    std::mt19937 random(3);
    for (DWORD row = 0; row < height; ++row) {
        BYTE* c = colour.GetBufferRow(row);
        BYTE* g = grey.GetBufferRow(row);
        for (DWORD x = 0; x < width; ++x) {
            const int noise = int(random() % 32);
            // The values wrap instead of saturating: at x = 3999 the ramp gives 249, and with
            // noise 31 the sum 280 is stored as 24. The pictures therefore hold some hard jumps
            // besides the smooth ramps.
            c[3 * x] = BYTE((x / 16 + noise) & 0xFF);
            c[3 * x + 1] = BYTE((row / 12 + noise) & 0xFF);
            c[3 * x + 2] = BYTE((x + row) / 28 + noise);
            g[x] = BYTE((x / 20 + row / 30 + noise) & 0xFF);
        }
    }
    COIPKernel sharpen;
    sharpen.SetSharpen(3, 50);
    // No size is set on this kernel before the median uses it. The "median 3x3" label and the size
    // 3 given to both peers rely on what a newly constructed kernel holds.
    COIPKernel window;
#ifdef QM_BENCH_OPENCV
    // Both matrices borrow the pixel buffers without copying, so colour and grey must stay alive
    // and must not be created anew while the peers run.
    cv::Mat colourMat(int(height), int(width), CV_8UC3, colour.GetPixels(), colour.GetStride());
    cv::Mat greyMat(int(height), int(width), CV_8UC1, grey.GetPixels(), grey.GetStride());
    cv::Mat weights(3, 3, CV_64F);
    // The kernel is stored row by row, so i = 5 is row 1, column 2. Scaling the weights here lets
    // OpenCV use them as they are.
    for (int i = 0; i < 9; ++i)
        weights.at<double>(i / 3, i % 3) = sharpen.values[i] * sharpen.scale;
#endif
#ifdef QM_BENCH_VIPS
    // If the start of vips fails, its runs are skipped, vipsMs stays 0 and Report leaves the
    // column out.
    const bool vipsReady = VIPS_INIT("bench_imaging_operations") == 0;
    // vips takes packed rows and has no stride argument, so the width is derived from the stride:
    // 12000 bytes / 3 = 4000 pixels. With another width, row padding would be counted as pixels or
    // break the division. The pixels are borrowed, not copied.
    VipsImage* colourVips = vips_image_new_from_memory(colour.GetPixels(), colour.GetImageBytes(), int(colour.GetStride() / 3),
                                                       int(height), 3, VIPS_FORMAT_UCHAR);
    VipsImage* greyVips =
        vips_image_new_from_memory(grey.GetPixels(), grey.GetImageBytes(), int(grey.GetStride()), int(height), 1, VIPS_FORMAT_UCHAR);
    VipsImage* mask = vips_image_new_matrix(3, 3);
    // VIPS_MATRIX takes x before y, the reverse of the OpenCV loop above: i = 5 goes to x = 2, y =
    // 1.
    for (int i = 0; i < 9; ++i)
        *VIPS_MATRIX(mask, i % 3, i / 3) = sharpen.values[i] * sharpen.scale;
    // Each vips run writes its whole result to memory, as ours produce one.
    const auto vipsRun = [&](const std::function<VipsImage*()>& pipeline) {
        // vips evaluates lazily, so calling the pipeline mostly just builds it. Writing to memory
        // forces the pixels to be computed inside the timed part, and both the buffer and the
        // image are released in each run.
        return BestMs([&] {
            VipsImage* result = pipeline();
            if (result == nullptr)
                return;
            size_t length = 0;
            g_free(vips_image_write_to_memory(result, &length));
            g_object_unref(result);
        });
    };
#endif
    // These two are shared by all lines below. A peer that is compiled in and ready overwrites its
    // time before each Report; otherwise it stays 0.
    double cvMs = 0;
    double vipsMs = 0;
    // One picture as each library sees it, all views over the same pixels. It owns nothing, and
    // its member order must match the initialisers below under the same conditions.
    struct Picture {
        const char* name;
        COIPImage* image;
#ifdef QM_BENCH_OPENCV
        cv::Mat* mat;
#endif
#ifdef QM_BENCH_VIPS
        VipsImage* vips;
#endif
    };
    const Picture pictures[] = {
        {"grey", &grey,
#ifdef QM_BENCH_OPENCV
         &greyMat,
#endif
#ifdef QM_BENCH_VIPS
         greyVips
#endif
        },
        {"24-bit", &colour,
#ifdef QM_BENCH_OPENCV
         &colourMat,
#endif
#ifdef QM_BENCH_VIPS
         colourVips
#endif
        },
    };
    std::string line;
    for (const Picture& p : pictures) {
        line = std::string("convolve 3x3 ") + p.name;
        if (!Wanted(line))
            continue;
        // The unique_ptr takes over the returned image and frees it at once, so results do not
        // pile up over the runs, and the freeing counts in the time.
        const double convolveOurs = BestMs([&] { std::unique_ptr<COIPImage>(OIPConvolve(p.image, &sharpen, nullptr)); });
#ifdef QM_BENCH_OPENCV
        cvMs = BestMs([&] {
            cv::Mat out;  // a new result each run, as ours makes
            // Depth -1 keeps 8-bit output, and the replicated border repeats the edge pixels.
            cv::filter2D(*p.mat, out, -1, weights, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        });
#endif
#ifdef QM_BENCH_VIPS
        if (vipsReady)
            vipsMs = vipsRun([&] {
                VipsImage* result = nullptr;
                vips_conv(p.vips, &result, mask, "precision", VIPS_PRECISION_FLOAT, nullptr);
                VipsImage* cast = nullptr;
                // Float precision gives a float image, so it is cast back to 8 bits. The cast
                // holds its own reference to its input, which is why result can be released before
                // anything is computed.
                if (result != nullptr) {
                    vips_cast_uchar(result, &cast, nullptr);
                    g_object_unref(result);
                }
                return cast;
            });
#endif
        Report(line.c_str(), convolveOurs, cvMs, vipsMs);
    }
    for (const Picture& p : pictures) {
        line = std::string("resize 50% area ") + p.name;
        if (!Wanted(line))
            continue;
        const double resizeOurs = BestMs([&] { std::unique_ptr<COIPImage>(OIPResize(p.image, 0.5, kOIPNoColor, nullptr)); });
#ifdef QM_BENCH_OPENCV
        cvMs = BestMs([&] {
            cv::Mat out;  // a new result each run, as ours makes
            // At exactly half size, area interpolation averages blocks of 2 x 2 pixels, as does
            // the vips shrink by 2.
            cv::resize(*p.mat, out, cv::Size(int(width / 2), int(height / 2)), 0, 0, cv::INTER_AREA);
        });
#endif
#ifdef QM_BENCH_VIPS
        if (vipsReady)
            vipsMs = vipsRun([&] {
                VipsImage* result = nullptr;
                vips_shrink(p.vips, &result, 2.0, 2.0, nullptr);
                return result;
            });
#endif
        Report(line.c_str(), resizeOurs, cvMs, vipsMs);
    }
    for (const bool bilinear : {true, false})
        for (const Picture& p : pictures) {
            line = std::string("rotate 17 ") + (bilinear ? "bilinear " : "nearest ") + p.name;
            if (!Wanted(line))
                continue;
            const double rotateOurs = BestMs([&] {
                std::unique_ptr<COIPImage>(OIPRotateCustom(p.image, 17, false, true, bilinear, kOIPNoColor, false, nullptr));
            });
#ifdef QM_BENCH_OPENCV
            cvMs = BestMs([&] {
            cv::Mat out;  // a new result each run, as ours makes
                const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(width / 2.0f, height / 2.0f), 17, 1.0);
                // The target size is a literal: changing the picture size or the angle means
                // changing it too. For comparison, the turned picture spans about 4000 cos 17 +
                // 3000 sin 17 = 4702 pixels across.
                cv::warpAffine(*p.mat, out, turn, cv::Size(4703, 4044), bilinear ? cv::INTER_LINEAR : cv::INTER_NEAREST);
            });
#endif
#ifdef QM_BENCH_VIPS
            if (vipsReady)
                vipsMs = vipsRun([&] {
                    VipsImage* result = nullptr;
                    // The static interpolators are shared objects belonging to vips, so they are
                    // not released here.
                    vips_rotate(p.vips, &result, 17.0, "interpolate",
                                bilinear ? vips_interpolate_bilinear_static() : vips_interpolate_nearest_static(), nullptr);
                    return result;
                });
#endif
            Report(line.c_str(), rotateOurs, cvMs, vipsMs);
        }
    for (const Picture& p : pictures) {
        line = std::string("median 3x3 ") + p.name;
        if (!Wanted(line))
            continue;
        const double medianOurs = BestMs([&] { std::unique_ptr<COIPImage>(OIPMedian(p.image, &window, nullptr)); });
#ifdef QM_BENCH_OPENCV
        cvMs = BestMs([&] {
            cv::Mat out;  // a new result each run, as ours makes
            cv::medianBlur(*p.mat, out, 3);
        });
#endif
#ifdef QM_BENCH_VIPS
        if (vipsReady)
            vipsMs = vipsRun([&] {
                VipsImage* result = nullptr;
                vips_median(p.vips, &result, 3, nullptr);
                return result;
            });
#endif
        Report(line.c_str(), medianOurs, cvMs, vipsMs);
    }

    // Only grey is measured, as cv::equalizeHist accepts just single-channel 8-bit input. The name
    // is written again in Report, and the two must stay equal for the filter to match the printed
    // line.
    if (Wanted("equalize grey")) {
        const double equalizeOurs = BestMs([&] { std::unique_ptr<COIPImage>(OIPEqualize(&grey, nullptr, nullptr)); });
#ifdef QM_BENCH_OPENCV
        cvMs = BestMs([&] {
            cv::Mat out;  // a new result each run, as ours makes
            cv::equalizeHist(greyMat, out);
        });
#endif
#ifdef QM_BENCH_VIPS
        if (vipsReady)
            vipsMs = vipsRun([&] {
                VipsImage* result = nullptr;
                vips_hist_equal(greyVips, &result, nullptr);
                return result;
            });
#endif
        Report("equalize grey", equalizeOurs, cvMs, vipsMs);
    }
#ifdef QM_BENCH_VIPS
    // The vips images go before main returns and destroys colour and grey, whose pixels they
    // borrow.
    g_object_unref(mask);
    g_object_unref(colourVips);
    g_object_unref(greyVips);
#endif
    return 0;
}
