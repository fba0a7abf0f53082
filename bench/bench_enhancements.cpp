// The automatic enhancements on a 3000 x 2400 radiograph with 12 bits
// stored and on its 8-bit copy, against OpenCV doing the same work in the
// same process: "Standard Equalize" (fast noise removal, equalize) through
// ApplyRealTimeFilterOrAutoEnhancement on the 8-bit copy against medianBlur 3
// and equalizeHist, and a 5 x 5 sharpen chain on both pictures against
// filter2D with the very kernel (the 12-bit one through the chain's 16-bit
// apply, the selected-filter path taking 8- and 24-bit pictures only). Best
// of five runs after a warm-up; ratio = ours / OpenCV (below 1 is faster),
// peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "bench_best_of.h"
#include "bench_sharpen_chain.h"
#include "capture/auto_enhancements.h"
#include "capture/real_time_filter.h"
#include "dicom_adapters/image_attributes.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/kernel.h"
#include "imaging/palettes.h"
#include "bench_peak_memory.h"

namespace {

void Report(const char* what, double ours, double opencv)
{
    std::printf("%-44s ours %8.2f ms  OpenCV %8.2f ms  ratio %5.2f  peak %ld MB\n", what, ours, opencv,
                ours / opencv, PeakKb() / 1024);
}

}  // namespace

int main()
{
    const int w = 3000, h = 2400;
    COIPImage16Bit picture12;
    picture12.Create(w, h, 12);
    COIPImage picture8;
    picture8.Create(w, h, 8);
    picture8.SetPalette(256, OIPCreateGrayscalePalette());
    cv::Mat input12(h, w, CV_16U), input8(h, w, CV_8U);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double v = 600 + 2800.0 * x / w * y / h + 400 * std::sin(x * 0.02) * std::cos(y * 0.03);
            const auto sample = static_cast<uint16_t>(std::clamp(v, 0.0, 4095.0));
            // Both libraries see the same rows: buffer row 0 is the bottom row.
            *picture12.GetPixelPtr(DWORD(x), y) = input12.at<uint16_t>(y, x) = sample;
            picture8.GetBufferRow(DWORD(y))[x] = input8.at<uint8_t>(y, x) = static_cast<uint8_t>(sample >> 4);
        }

    GetAutoEnhancements().AddDefaults();
    const uint64_t equalizeKey = GetAutoEnhancements().GetAt(0)->m_identifier;
    tagImageAttributes record;
    CString name;
    const double oursEqualize = BestMs([&] {
        std::unique_ptr<COIPImage> result(
            ApplyRealTimeFilterOrAutoEnhancement(equalizeKey, FALSE, &picture8, "", &record, name, nullptr));
    });
    const double cvEqualize = BestMs([&] {
        cv::Mat median, equalized;
        cv::medianBlur(input8, median, 3);
        cv::equalizeHist(median, equalized);
    });
    Report("Standard Equalize, 8-bit 3000x2400", oursEqualize, cvEqualize);

    CImageFilters* sharpen = qm::bench::NewSharpenChain();
    const uint64_t sharpenKey = sharpen->m_identifier;
    GetAutoEnhancements().AddIfNew(sharpen, TRUE);
    COIPKernel kernel;
    kernel.SetSharpen(5, 5, 50);
    cv::Mat weights(5, 5, CV_64F);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            weights.at<double>(r, c) = kernel.Weight(uint32_t(r), uint32_t(c)) * kernel.scale;

    const double oursSharpen8 = BestMs([&] {
        std::unique_ptr<COIPImage> result(
            ApplyRealTimeFilterOrAutoEnhancement(sharpenKey, FALSE, &picture8, "", &record, name, nullptr));
    });
    const double cvSharpen8 = BestMs([&] {
        cv::Mat out;
        cv::filter2D(input8, out, CV_8U, weights, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    });
    Report("5 x 5 sharpen chain, 8-bit 3000x2400", oursSharpen8, cvSharpen8);

    const double oursSharpen12 = BestMs([&] {
        COIPImage16Bit* held = picture12.Clone();
        sharpen->Apply16Bit(held, "", "", nullptr);
        delete held;
    });
    const double cvSharpen12 = BestMs([&] {
        cv::Mat out;
        cv::filter2D(input12, out, CV_16U, weights, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        cv::min(out, 4095, out);
    });
    Report("5 x 5 sharpen chain, 12 bits stored 3000x2400", oursSharpen12, cvSharpen12);
    return 0;
}
