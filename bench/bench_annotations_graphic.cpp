// Burning a 1000 x 800 24-bit graphic label in Color with colour correct
// into a 3000 x 2400 8-bit grey image (stretched to 1500 x 1200 on the
// way) against OpenCV doing the same in the same process: resize with
// linear smoothing, cvtColor of the grey image to colour, copyTo into it.
// One thread on each side; prints the ratio (ours / OpenCV) and the peak
// memory.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <memory>

#include "annotations/label_graphic.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "imaging/image.h"

namespace {

constexpr int kImageWidth = 3000, kImageHeight = 2400;
constexpr int kPictureWidth = 1000, kPictureHeight = 800;
constexpr int kLabelWidth = 1500, kLabelHeight = 1200;
constexpr int kLeft = 700, kTop = 500;

}  // namespace

int main()
{
    cv::setNumThreads(1);
    COIPImage master;
    master.Create(kImageWidth, kImageHeight, 8);
    auto* grey = new RGBQUAD[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    master.SetPalette(256, grey);
    for (int y = 0; y < kImageHeight; ++y)
        for (int x = 0; x < kImageWidth; ++x)
            master.GetBufferRow(y)[x] = static_cast<BYTE>((x * 3 + y * 5) % 256);
    auto* picture = new COIPImage;
    picture->Create(kPictureWidth, kPictureHeight, 24);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            BYTE* p = picture->GetBufferRow(y) + 3 * x;
            p[0] = static_cast<BYTE>(x);
            p[1] = static_cast<BYTE>(y);
            p[2] = static_cast<BYTE>(x + y);
        }
    CLabelGraphic label;
    label.Common().x = kLeft;
    label.Common().y = kTop;
    label.Type().width = kLabelWidth;
    label.Type().height = kLabelHeight;
    label.Type().colorCorrect = 1;
    label.SetPicture(picture);

    ResetPeakMemory();
    COIPImage* slot = nullptr;
    const double oursMs = BestMs(
        [&] {
            delete slot;
            slot = master.Clone(TRUE);
        },
        [&] { label.RenderIntoImage(&slot, nullptr, nullptr); });
    const bool colour = slot != nullptr && slot->GetBitsPerPixel() == 24;
    delete slot;
    const long oursPeakKb = PeakKb();

    cv::Mat source(kImageHeight, kImageWidth, CV_8UC1, master.GetBufferRow(0), master.GetStride());
    cv::Mat pictureMat(kPictureHeight, kPictureWidth, CV_8UC3, picture->GetBufferRow(0), picture->GetStride());
    cv::Mat result;
    const double peerMs = BestMs([&] {
        cv::Mat resized;
        cv::resize(pictureMat, resized, cv::Size(kLabelWidth, kLabelHeight), 0, 0, cv::INTER_LINEAR);
        cv::cvtColor(source, result, cv::COLOR_GRAY2BGR);
        const cv::Rect area(kLeft, kTop, std::min(kLabelWidth, kImageWidth - kLeft),
                            std::min(kLabelHeight, kImageHeight - kTop));
        resized(cv::Rect(0, 0, area.width, area.height)).copyTo(result(area));
    });
    std::printf("%-58s ours %8.2f ms  OpenCV %8.2f ms  ratio %.2f%s\n",
                "Graphic 1000 x 800 24-bit, Color, into 3000 x 2400 grey", oursMs, peerMs, oursMs / peerMs,
                colour ? "" : "  (the image did not become colour!)");
    std::printf("peak memory of our burns: %.1f MiB\n", static_cast<double>(oursPeakKb) / 1024.0);
    PrintPeakMemory();
    return colour ? 0 : 1;
}
