// Canalite's enhancement of a 2000 x 1500 8-bit grey picture against
// OpenCV doing the same steps in the same process: a 1 % percentile stretch
// by table, a 7 x 7 sharpening filter2D, gamma 0.7 and levels 0/128/225 by
// table, and a 3 x 3 median standing for the despeckling. Best of five runs
// after a warm-up; ratio = ours / OpenCV (below 1 is faster), peak memory.
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "bench_best_of.h"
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
    cv::Mat a, b;
    cv::LUT(input, stretch, a);
    cv::Mat kernel(7, 7, CV_32F, cv::Scalar(-0.75f / 48.0f));
    kernel.at<float>(3, 3) = 1.75f;
    cv::filter2D(a, b, CV_8U, kernel);
    cv::LUT(b, tone, a);
    cv::medianBlur(a, output, 3);
}

}  // namespace

int main()
{
    const int w = 2000, h = 1500;
    COIPImage image;
    image.Create(w, h, 8);
    RGBQUAD* palette = new RGBQUAD[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    image.SetPalette(256, palette);
    image.UpdateColorTable();
    cv::Mat input(h, w, CV_8U);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double v = 40 + 150.0 * x / w * y / h + 30 * std::sin(x * 0.02) * std::cos(y * 0.03);
            image.GetBufferRow(DWORD(y))[x] = input.at<uint8_t>(y, x) = static_cast<uint8_t>(v);
        }
    const double ours = BestMs([] {}, [&] { std::unique_ptr<COIPImage> r(canalite::Enhance8(&image, false, nullptr)); });
    cv::Mat output;
    const double opencv = BestMs([] {}, [&] { OpenCvSteps(input, output); });
    std::printf("canalite 2000x1500 8-bit ours %8.2f ms  OpenCV %8.2f ms  ratio %5.2f  peak %ld MB\n", ours, opencv,
                ours / opencv, PeakKb() / 1024);
    return 0;
}
