// The automatic enhancements on a 3000 x 2400 radiograph with 12 bits
// stored and on its 8-bit copy, against OpenCV doing the same work:
// "Standard Equalize" (fast noise removal, equalize) through
// ApplyRealTimeFilterOrAutoEnhancement on the 8-bit copy against medianBlur 3
// and equalizeHist, and a 5 x 5 sharpen chain on both pictures against
// filter2D with the very kernel (the 12-bit one through the chain's 16-bit
// apply, the selected-filter path taking 8- and 24-bit pictures only). Best
// of five runs after a warm-up; ratio = ours / OpenCV (below 1 is faster).
// Each side of each line runs in a process of its own (bench_child_run.h),
// which makes its pictures itself: the heap one side leaves (glibc's
// thresholds, the memory kept for pictures) does not decide the other's
// page faults, and each side's peak memory is its own. OpenCV writes into
// the same output matrices run after run, as a loop over pictures would
// use it: its figures hold no allocation of the result.
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "bench_best_of.h"
#include "bench_child_run.h"
#include "bench_sharpen_chain.h"
#include "capture/auto_enhancements.h"
#include "capture/real_time_filter.h"
#include "dicom_adapters/image_attributes.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/kernel.h"
#include "imaging/palettes.h"

namespace {

constexpr int kWidth = 3000, kHeight = 2400;

// The radiograph, its 8-bit copy and the same rows for OpenCV.
struct Pictures {
    COIPImage16Bit picture12;
    COIPImage picture8;
    cv::Mat input12, input8;

    Pictures() : input12(kHeight, kWidth, CV_16U), input8(kHeight, kWidth, CV_8U)
    {
        picture12.Create(kWidth, kHeight, 12);
        picture8.Create(kWidth, kHeight, 8);
        picture8.SetPalette(256, OIPCreateGrayscalePalette());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double v =
                    600 + 2800.0 * x / kWidth * y / kHeight + 400 * std::sin(x * 0.02) * std::cos(y * 0.03);
                const auto sample = static_cast<uint16_t>(std::clamp(v, 0.0, 4095.0));
                // Both libraries see the same rows: buffer row 0 is the bottom row.
                *picture12.GetPixelPtr(DWORD(x), y) = input12.at<uint16_t>(y, x) = sample;
                picture8.GetBufferRow(DWORD(y))[x] = input8.at<uint8_t>(y, x) = static_cast<uint8_t>(sample >> 4);
            }
    }
};

// The 5 x 5 sharpen as OpenCV's kernel.
cv::Mat SharpenWeights()
{
    COIPKernel kernel;
    kernel.SetSharpen(5, 5, 50);
    cv::Mat weights(5, 5, CV_64F);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            weights.at<double>(r, c) = kernel.Weight(uint32_t(r), uint32_t(c)) * kernel.scale;
    return weights;
}

// One side in a child process: the pictures made there, then `work`'s best time on them.
ChildRun Side(const std::function<double(Pictures&)>& work)
{
    return RunTimedInChild([&] {
        Pictures pictures;
        return work(pictures);
    });
}

void Report(const char* what, const ChildRun& ours, const ChildRun& opencv)
{
    std::printf("%-44s ours %8.2f ms  OpenCV %8.2f ms  ratio %5.2f  peak %.0f / %.0f MiB\n", what, ours.milliseconds,
                opencv.milliseconds, ours.milliseconds / opencv.milliseconds, ours.peakMiB, opencv.peakMiB);
}

double OursChain(Pictures& pictures, bool sharpen)
{
    GetAutoEnhancements().AddDefaults();
    uint64_t key = GetAutoEnhancements().GetAt(0)->m_identifier;
    if (sharpen) {
        CImageFilters* chain = qm::bench::NewSharpenChain();
        key = chain->m_identifier;
        GetAutoEnhancements().AddIfNew(chain, TRUE);
    }
    tagImageAttributes record;
    CString name;
    return BestMs([&] {
        std::unique_ptr<COIPImage> result(
            ApplyRealTimeFilterOrAutoEnhancement(key, FALSE, &pictures.picture8, "", &record, name, nullptr));
    });
}

}  // namespace

int main()
{
    std::printf("peak memory: ours / OpenCV, each side's process with its pictures\n");
    const ChildRun oursEqualize = Side([](Pictures& p) { return OursChain(p, false); });
    const ChildRun cvEqualize = Side([](Pictures& p) {
        cv::Mat median, equalized;
        return BestMs([&] {
            cv::medianBlur(p.input8, median, 3);
            cv::equalizeHist(median, equalized);
        });
    });
    Report("Standard Equalize, 8-bit 3000x2400", oursEqualize, cvEqualize);

    const ChildRun oursSharpen8 = Side([](Pictures& p) { return OursChain(p, true); });
    const ChildRun cvSharpen8 = Side([](Pictures& p) {
        const cv::Mat weights = SharpenWeights();
        cv::Mat out;
        return BestMs([&] {
            cv::filter2D(p.input8, out, CV_8U, weights, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        });
    });
    Report("5 x 5 sharpen chain, 8-bit 3000x2400", oursSharpen8, cvSharpen8);

    const ChildRun oursSharpen12 = Side([](Pictures& p) {
        std::unique_ptr<CImageFilters> sharpen(qm::bench::NewSharpenChain());
        return BestMs([&] {
            COIPImage16Bit* held = p.picture12.Clone();
            sharpen->Apply16Bit(held, "", "", nullptr);
            delete held;
        });
    });
    const ChildRun cvSharpen12 = Side([](Pictures& p) {
        const cv::Mat weights = SharpenWeights();
        cv::Mat out;
        return BestMs([&] {
            cv::filter2D(p.input12, out, CV_16U, weights, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
            cv::min(out, 4095, out);
        });
    });
    Report("5 x 5 sharpen chain, 12 bits stored 3000x2400", oursSharpen12, cvSharpen12);
    return 0;
}
