// The neighbourhood effects against OpenCV on the same float data, both on
// all cores: Blur (OpenCV GaussianBlur with sigma = K / (2 pi), replicated
// borders), Sharpen (filter2D with the same kernel) and MedianBlur
// (medianBlur), K = 5, on 4000 x 3000 gray and RGB 32-bit float images.
// The best of three runs is compared; prints each ratio (ours / peer, below
// 1 is faster) and the peak memory the median adds to the image.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "koeffects/kernels.h"
#include "koeffects/operations.h"

namespace {

constexpr uint32_t kWidth = 4000, kHeight = 3000, kSize = 5;

}  // namespace

int main()
{
    for (uint32_t format : {uint32_t{Ko::Gray32Float}, uint32_t{Ko::Rgb96Float}}) {
        const bool colour = format == Ko::Rgb96Float;
        ko::pixel_buffer original;
        original.Allocate(kWidth, kHeight, format);
        std::mt19937 random(1);
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
        auto* samples = reinterpret_cast<float*>(original.pixels);
        for (std::size_t i = 0; i < original.GetByteLength() / 4; ++i)
            samples[i] = uniform(random);
        ko::pixel_buffer work;
        work.AllocateLike(original);
        const cv::Mat source(static_cast<int>(kHeight), static_cast<int>(kWidth), colour ? CV_32FC3 : CV_32FC1,
                             original.pixels);
        cv::Mat out;
        auto reset = [&] { ko::pixel_buffer::CopyPixels(work, original); };
        const char* kind = colour ? "Rgb96Float" : "Gray32Float";

        // The median's peak memory first, while the process is small.
        if (!colour) {
            reset();
            const long before = PeakKb();
            ko::effects::MedianBlur(work, kSize);
            std::printf("peak memory the %s median adds: %.1f MB (image %.1f MB)\n", kind,
                        (PeakKb() - before) / 1024.0, work.GetByteLength() / 1048576.0);
        }
        const double sigma = kSize / (2.0 * M_PI);
        const ko::imaging::float_array sharpen = ko::imaging::sharpen_kernel(kSize, 25.0f);
        cv::Mat kernel(static_cast<int>(kSize), static_cast<int>(kSize), CV_32F, sharpen.data);
        cv::Mat flipped;
        cv::flip(kernel, flipped, -1);
        struct Run {
            const char* name;
            std::function<void()> ours, peer;
            const char* peerName;
        };
        const Run runs[] = {
            {"Blur", [&] { ko::effects::Blur(work, kSize); },
             [&] {
                 cv::GaussianBlur(source, out, cv::Size(kSize, kSize), sigma, sigma, cv::BORDER_REPLICATE);
             },
             "OpenCV GaussianBlur"},
            {"Sharpen", [&] { ko::effects::Sharpen(work, kSize, 25.0f); },
             [&] { cv::filter2D(source, out, -1, flipped, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE); },
             "OpenCV filter2D"},
            {"MedianBlur", [&] { ko::effects::MedianBlur(work, kSize); },
             [&] { cv::medianBlur(source, out, kSize); }, "OpenCV medianBlur"},
        };
        for (const Run& run : runs) {
            const double ours = BestMs(reset, run.ours);
            const double peer = BestMs([] {}, run.peer);
            std::printf("%-11s %-12s K=%u  ours %9.1f ms  %-20s %8.1f ms  ratio %.2f\n", run.name, kind, kSize, ours,
                        run.peerName, peer, ours / peer);
        }
    }
    std::printf("peak memory of the run: %.1f MB\n", PeakKb() / 1024.0);
    return 0;
}
