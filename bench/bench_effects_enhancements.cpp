// The two enhancements against OpenCV on the same 2000 x 1500 gray float
// radiograph, both on all cores: LaplacianPyramid (defaults) against
// pyrDown and pyrUp over six levels, a lower bound of any Laplacian pyramid;
// GeneralIoEnhancement (defaults) against createCLAHE on the 8-bit image
// plus medianBlur and GaussianBlur on the float image. The best of five
// runs after a warm-up is compared; prints each ratio (ours / peer, below 1 is faster), the
// latencies and the peak memory the pyramid adds, as a multiple of the image.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "Ko/BitmapEffect.h"

namespace {

constexpr uint32_t kWidth = 2000, kHeight = 1500;

}  // namespace

int main()
{
    std::vector<float> original(std::size_t{kWidth} * kHeight);
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const float dx = (x % 500 - 250.0f) / 120.0f, dy = (y - 750.0f) / 500.0f;
            original[std::size_t{y} * kWidth + x] =
                std::clamp(0.2f + 0.6f * std::exp(-(dx * dx + dy * dy) * 2) + noise(random), 0.0f, 1.0f);
        }
    const std::size_t imageBytes = original.size() * 4;
    Ko::Bitmap bitmap;
    Ko_CreateBitmapFromMemory(kWidth, kHeight, Ko::Gray32Float, 96, 96, original.data(),
                              static_cast<UINT>(imageBytes), bitmap.ReleaseAndGetAddressOf());
    auto reset = [&] { std::memcpy(bitmap.GetPixels(), original.data(), imageBytes); };
    const Ko::EffectFactory factory = Ko::EffectFactory::Get();
    const Ko::BitmapEffect pyramid = factory.CreateEffect("LaplacianPyramid");
    const Ko::BitmapEffect general = factory.CreateEffect("GeneralIoEnhancement");

    // The pyramid's peak memory first, while the process is small.
    reset();
    const long before = PeakKb();
    pyramid.Apply(bitmap.Get());
    const double added = (PeakKb() - before) * 1024.0;
    std::printf("peak memory the pyramid adds: %.1f MB = %.2f x the float image (%.1f MB)\n", added / 1048576.0,
                added / imageBytes, imageBytes / 1048576.0);

    const double oursPyramid = BestMs(reset, [&] { pyramid.Apply(bitmap.Get()); });
    cv::Mat source(static_cast<int>(kHeight), static_cast<int>(kWidth), CV_32FC1, original.data());
    const double peerPyramid = BestMs([] {}, [&] {
        std::vector<cv::Mat> levels;
        cv::buildPyramid(source, levels, 6);
        cv::Mat up = levels.back();
        for (int i = 6; i-- > 0;) {
            cv::Mat next;
            cv::pyrUp(up, next, levels[static_cast<std::size_t>(i)].size());
            up = next + levels[static_cast<std::size_t>(i)];
        }
    });
    std::printf("LaplacianPyramid: ours %.1f ms, OpenCV pyrDown/pyrUp x6 %.1f ms, ratio %.2f\n", oursPyramid,
                peerPyramid, oursPyramid / peerPyramid);

    const double oursGeneral = BestMs(reset, [&] { general.Apply(bitmap.Get()); });
    const cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE(1.25, cv::Size(15, 15));
    const double peerGeneral = BestMs([] {}, [&] {
        cv::Mat eight, equalised, back, median, blurred;
        source.convertTo(eight, CV_8U, 255.0, 0.5);
        clahe->apply(eight, equalised);
        equalised.convertTo(back, CV_32F, 1.0 / 255);
        cv::medianBlur(back, median, 3);
        cv::GaussianBlur(median, blurred, cv::Size(7, 7), 7 / (2 * M_PI), 0, cv::BORDER_REPLICATE);
    });
    std::printf("GeneralIoEnhancement: ours %.1f ms, OpenCV CLAHE+medianBlur+GaussianBlur %.1f ms, ratio %.2f\n",
                oursGeneral, peerGeneral, oursGeneral / peerGeneral);
    return 0;
}
