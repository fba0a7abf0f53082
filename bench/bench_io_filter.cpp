// The intraoral filter against OpenCV in one process: each stage on the
// plane of a 1600 x 1200 picture with 12 stored bits and of a 160 x 120
// stamp, and the whole enhancement of the 16-bit picture against the sum of
// OpenCV's nearest steps. Each figure is the best of five runs after a
// warm-up (bench_best_of.h); ratio = ours / OpenCV, below 1 is faster.
// OpenCV runs on all cores, as the stages do. Each side does the same work:
// where a stage of ours converts, stretches, adds or cuts, OpenCV's side
// makes the same passes with its own calls (the sections' greys from the
// plane and the plane stretched from the greys, the definition's sums added
// to the plane and cut to [0, 1], the post sharpening's cut; in the whole
// enhancement also the preprocessing gamma and the black compression's
// extremes, histogram and stretch). OpenCV's median is the full 3 x 3 one,
// more work than the cross of five.
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bench_best_of.h"
#include "imaging/image16.h"
#include "orvane_io_filter/aligned_buffer.h"
#include "orvane_io_filter/enhancement.h"
#include "orvane_io_filter/fast_imaging.h"
#include "bench_peak_memory.h"

namespace {

using namespace FastImaging;

// `alone`, when given, is OpenCV's nearest call by itself, without the
// passes that make the work equal: the ratio against it follows.
void Report(const char* what, double ours, double opencv, double alone = 0)
{
    std::printf("%-34s ours %8.3f ms  OpenCV %8.3f ms  ratio %5.2f  peak %ld MB", what, ours, opencv, ours / opencv,
                PeakKb() / 1024);
    if (alone > 0)
        std::printf("  (%.2f against its nearest call alone, %.3f ms)", ours / alone, alone);
    std::printf("\n");
}

std::vector<float> Picture(uint32_t w, uint32_t h)
{
    std::vector<float> plane(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const double v = 0.2 + 0.5 * double(x) / w * double(y) / h + 0.1 * std::sin(x * 0.05) * std::cos(y * 0.07) +
                             0.05 * double((x * 7 + y * 13) % 17) / 17.0;
            plane[size_t(y) * w + x] = static_cast<float>(std::floor(v * 4095.0) / 4095.0);
        }
    return plane;
}

void Stages(uint32_t w, uint32_t h, const orvane_io_filter::EnhanceParameters& p, const char* label)
{
    const std::vector<float> source = Picture(w, h);
    AlignedBuffer<float> plane(source.size(), kMaxWorkingBytes);
    auto reset = [&] { std::memcpy(plane.data(), source.data(), source.size() * sizeof(float)); };
    cv::Mat input(int(h), int(w), CV_32F, const_cast<float*>(source.data()));
    cv::Mat output;
    cv::Mat grey;
    input.convertTo(grey, CV_8U, 255.0);
    char line[96];

    const double equalise = BestMs(reset, [&] {
        EqualizeSections(plane.data(), w, h, p.sectionsAcross, p.sectionsDown, p.histogramFactor);
    });
    auto clahe = cv::createCLAHE(p.histogramFactor, cv::Size(int(p.sectionsAcross), int(p.sectionsDown)));
    cv::Mat equalised;
    const double claheMs = BestMs([] {}, [&] {
        input.convertTo(grey, CV_8U, 255.0);
        clahe->apply(grey, equalised);
        cv::normalize(equalised, output, 0.0, 1.0, cv::NORM_MINMAX, CV_32F);
    });
    const double claheAlone = BestMs([] {}, [&] { clahe->apply(grey, output); });
    std::snprintf(line, sizeof line, "%s sections vs createCLAHE", label);
    Report(line, equalise, claheMs, claheAlone);

    const double median = BestMs(reset, [&] { CrossMedian(plane.data(), w, h); });
    const double medianCv = BestMs([] {}, [&] { cv::medianBlur(input, output, 3); });
    std::snprintf(line, sizeof line, "%s cross median vs medianBlur 3", label);
    Report(line, median, medianCv);

    auto separable = [&](uint32_t n, bool addAndCut) {
        cv::Mat kernel = cv::getGaussianKernel(int(n), -1, CV_32F);
        return BestMs([] {}, [&] {
            cv::sepFilter2D(input, output, CV_32F, kernel, kernel);
            if (addAndCut) {
                cv::add(output, input, output);
                cv::min(output, 1.0, output);
                cv::max(output, 0.0, output);
            }
        });
    };
    const double definition =
        BestMs(reset, [&] { EnhanceDefinition(plane.data(), w, h, p.definitionMask, p.definitionFactor); });
    std::snprintf(line, sizeof line, "%s definition %u vs sepFilter2D", label, p.definitionMask);
    Report(line, definition, separable(p.definitionMask, true), separable(p.definitionMask, false));

    const double noise = BestMs(reset, [&] { AdjustNoise(plane.data(), w, h, p.noiseMask); });
    std::snprintf(line, sizeof line, "%s noise %u vs sepFilter2D", label, p.noiseMask);
    Report(line, noise, separable(p.noiseMask, false));

    const uint32_t c = p.postSharpeningMask;
    const double sharpen = BestMs(reset, [&] { PostSharpen(plane.data(), w, h, c, 1.0f); });
    const int size = static_cast<int>(c);
    cv::Mat kernel2d(size, size, CV_32F, cv::Scalar(-1.0f / float(c * c)));
    kernel2d.at<float>(int(c / 2), int(c / 2)) += 2.0f;
    const double sharpenCv = BestMs([] {}, [&] {
        cv::filter2D(input, output, CV_32F, kernel2d);
        cv::min(output, 1.0, output);
        cv::max(output, 0.0, output);
    });
    const double sharpenAlone = BestMs([] {}, [&] { cv::filter2D(input, output, CV_32F, kernel2d); });
    std::snprintf(line, sizeof line, "%s post sharpening %u vs filter2D", label, c);
    Report(line, sharpen, sharpenCv, sharpenAlone);
}

void Whole(uint32_t w, uint32_t h, bool stamp)
{
    COIPImage16Bit image;
    image.Create(w, static_cast<LONG>(h), 12);
    const std::vector<float> source = Picture(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            *image.GetPixelPtr(x, static_cast<LONG>(y)) = static_cast<uint16_t>(source[size_t(y) * w + x] * 4095.0f);
    orvane_io_filter::Settings settings = orvane_io_filter::Settings::Defaults();
    settings.postSharpeningFactor = 1;
    const auto p = orvane_io_filter::MakeParameters(settings, stamp);
    const double ours = BestMs([] {}, [&] {
        std::unique_ptr<COIPImage16Bit> result(orvane_io_filter::EnhanceImage16(&image, settings, stamp, nullptr));
    });
    cv::Mat input(int(h), int(w), CV_16U, image.GetSamples(), image.GetPitch() * 2);
    // The peer's result goes to a picture of its own: written into the one
    // it reads, each run after the first would start from the last one's
    // output, and the runs would not do the same work as ours.
    cv::Mat plane, grey, output, result;
    auto clahe = cv::createCLAHE(p.histogramFactor, cv::Size(int(p.sectionsAcross), int(p.sectionsDown)));
    cv::Mat definition = cv::getGaussianKernel(int(p.definitionMask), -1, CV_32F);
    cv::Mat noise = cv::getGaussianKernel(int(p.noiseMask), -1, CV_32F);
    const int c = int(p.postSharpeningMask);
    cv::Mat sharpen(c, c, CV_32F, cv::Scalar(-1.0f / float(c * c)));
    sharpen.at<float>(c / 2, c / 2) += 2.0f;
    // OpenCV's nearest calls alone: the conversions, CLAHE, the median and
    // the filters, without the gamma, the compression, the stretch and the
    // cuts.
    const double alone = BestMs([] {}, [&] {
        input.convertTo(plane, CV_32F, 1.0 / 4095.0);
        plane.convertTo(grey, CV_8U, 255.0);
        clahe->apply(grey, grey);
        grey.convertTo(plane, CV_32F, 1.0 / 255.0);
        cv::medianBlur(plane, plane, 3);
        cv::sepFilter2D(plane, output, CV_32F, definition, definition);
        cv::sepFilter2D(output, plane, CV_32F, noise, noise);
        cv::filter2D(plane, output, CV_32F, sharpen);
        output.convertTo(result, CV_16U, 4095.0);
    });
    cv::Mat histogram;
    const double opencv = BestMs([] {}, [&] {
        input.convertTo(plane, CV_32F, 1.0 / 4095.0);
        // The preprocessing gamma: scaled to the top, raised, scaled back.
        double low = 0, top = 1;
        cv::minMaxLoc(plane, &low, &top);
        plane.convertTo(plane, CV_32F, 1.0 / top);
        cv::pow(plane, 1.0 / p.preprocessingGamma, plane);
        plane.convertTo(plane, CV_32F, top);
        // The black compression: the extremes, a histogram of 256 bins
        // between them, the cut where the darkest share ends, the stretch
        // from there cut to [0, 1].
        cv::minMaxLoc(plane, &low, &top);
        const int bins[] = {256};
        const float range[] = {float(low), float(top) + 1e-6f};
        const float* ranges[] = {range};
        const int channels[] = {0};
        cv::calcHist(&plane, 1, channels, cv::Mat(), histogram, 1, bins, ranges);
        const double darkest = double(plane.total()) * p.blackCompression / 100.0;
        double counted = 0;
        int cut = 0;
        while (cut < 255 && (counted += histogram.at<float>(cut)) < darkest)
            ++cut;
        const double lowCut = low + (top - low) * cut / 256.0;
        plane.convertTo(plane, CV_32F, 1.0 / (top - lowCut), -lowCut / (top - lowCut));
        cv::max(plane, 0.0, plane);
        cv::min(plane, 1.0, plane);
        plane.convertTo(grey, CV_8U, 255.0);
        clahe->apply(grey, grey);
        cv::normalize(grey, plane, 0.0, 1.0, cv::NORM_MINMAX, CV_32F);
        cv::medianBlur(plane, plane, 3);
        cv::sepFilter2D(plane, output, CV_32F, definition, definition);
        cv::add(output, plane, output);
        cv::min(output, 1.0, output);
        cv::max(output, 0.0, output);
        cv::sepFilter2D(output, plane, CV_32F, noise, noise);
        cv::filter2D(plane, output, CV_32F, sharpen);
        cv::min(output, 1.0, output);
        cv::max(output, 0.0, output);
        output.convertTo(result, CV_16U, 4095.0);
    });
    char line[96];
    std::snprintf(line, sizeof line, "%s whole enhancement (12 bits)", stamp ? "stamp 160x120" : "image 1600x1200");
    Report(line, ours, opencv, alone);
}

}  // namespace

int main()
{
    const auto defaults = orvane_io_filter::Settings::Defaults();
    Stages(1600, 1200, orvane_io_filter::MakeParameters(defaults, false), "image");
    Stages(160, 120, orvane_io_filter::MakeParameters(defaults, true), "stamp");
    Whole(1600, 1200, false);
    Whole(160, 120, true);
    return 0;
}
