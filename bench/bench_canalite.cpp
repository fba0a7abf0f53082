// Canalite's enhancement of a 2000 x 1500 8-bit grey picture against
// OpenCV doing the same steps, each side in a process of its own: a 1 %
// percentile stretch by table, a 7 x 7 sharpening filter2D, gamma 0.7 and
// levels 0/128/225 by table, and a 3 x 3 median standing for the
// despeckling. Best of five runs
// after a warm-up; ratio = ours / OpenCV (below 1 is faster), each side's
// peak memory.
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "bench_best_of.h"
#include "bench_child_run.h"
#include "canalite/canalite_pipeline.h"
#include "imaging/image.h"
#include "bench_peak_memory.h"

namespace {

void OpenCvSteps(const cv::Mat& input, cv::Mat& output)
{
    int histogram[256] = {};
    for (int y = 0; y < input.rows; ++y)
        for (int x = 0; x < input.cols; ++x)
            ++histogram[input.at<uint8_t>(y, x)];
    const long total = long(input.rows) * input.cols, cut = total / 100;
    int low = 0, high = 255;
    for (long sum = 0; low < 255 && (sum += histogram[low]) <= cut;)
        ++low;
    for (long sum = 0; high > 0 && (sum += histogram[high]) <= cut;)
        --high;
    cv::Mat stretch(1, 256, CV_8U), tone(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) {
        const double v = high > low ? std::clamp((i - low) * 255.0 / (high - low), 0.0, 255.0) : i;
        stretch.at<uint8_t>(i) = static_cast<uint8_t>(v);
        const double g = 255.0 * std::pow(i / 255.0, 1.0 / 0.7);
        tone.at<uint8_t>(i) = static_cast<uint8_t>(std::clamp(g * 255.0 / 225.0, 0.0, 255.0));
    }
    // The steps' matrices kept from run to run, as a loop over pictures
    // would keep them: OpenCV's figure holds no allocation of them.
    static cv::Mat a, b;
    cv::LUT(input, stretch, a);
    cv::Mat kernel(7, 7, CV_32F, cv::Scalar(-0.75f / 48.0f));
    kernel.at<float>(3, 3) = 1.75f;
    cv::filter2D(a, b, CV_8U, kernel);
    cv::LUT(b, tone, a);
    cv::medianBlur(a, output, 3);
}


// The picture both sides work on, made in each side's process.
struct Picture {
    static constexpr int kWidth = 2000, kHeight = 1500;
    COIPImage image;
    cv::Mat input;

    Picture() : input(kHeight, kWidth, CV_8U)
    {
        image.Create(kWidth, kHeight, 8);
        RGBQUAD* palette = new RGBQUAD[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        image.SetPalette(256, palette);
        image.UpdateColorTable();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double v =
                    40 + 150.0 * x / kWidth * y / kHeight + 30 * std::sin(x * 0.02) * std::cos(y * 0.03);
                image.GetBufferRow(DWORD(y))[x] = input.at<uint8_t>(y, x) = static_cast<uint8_t>(v);
            }
    }
};

}  // namespace

int main()
{
    // Each side in a process of its own (bench_child_run.h), so that the heap
    // one leaves (glibc's thresholds, the kept picture memory) does not
    // decide the other's page faults.
    const ChildRun ours = RunTimedInChild([] {
        Picture picture;
        return BestMs([] {}, [&] { std::unique_ptr<COIPImage> r(canalite::Enhance8(&picture.image, false, nullptr)); });
    });
    const ChildRun opencv = RunTimedInChild([] {
        Picture picture;
        cv::Mat output;
        return BestMs([] {}, [&] { OpenCvSteps(picture.input, output); });
    });
    std::printf("canalite 2000x1500 8-bit ours %8.2f ms  OpenCV %8.2f ms  ratio %5.2f  peak %.0f / %.0f MiB\n",
                ours.milliseconds, opencv.milliseconds, ours.milliseconds / opencv.milliseconds, ours.peakMiB,
                opencv.peakMiB);
    return 0;
}
