// Painting the visible part of a 4000 x 3000 image into a 1920 x 1080 viewer
// (what one paint of the viewer does: the image's section stretched, HALFTONE,
// into the off-screen bitmap) at zoom 0.25, 1 and 4, against OpenCV's
// cv::resize of the same region (INTER_AREA down, INTER_LINEAR up) in the
// same process, on one thread and on all. The viewer scales on all
// processors. Prints each ratio (ours / OpenCV) and peak memory.
#include <cstdio>

#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "imaging_ui/image_viewer_control.h"
#include "platform/ui/dc.h"
#include "platform/ui/ui_application.h"

#ifdef QM_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

int main()
{
    qm::platform::ui::EnsureApplication();
    constexpr int kWidth = 4000, kHeight = 3000, kViewWidth = 1920, kViewHeight = 1080;
    auto* image = new COIPImage;
    if (!image->Create(kWidth, kHeight, 24))
        return 1;
    for (DWORD y = 0; y < kHeight; ++y) {
        BYTE* row = image->GetBufferRow(y);
        for (DWORD x = 0; x < kWidth * 3; ++x)
            row[x] = static_cast<BYTE>((x * 7 + y * 3) & 0xFF);
    }
    COIPImageViewerControl viewer;
    if (!viewer.Create(CRect(0, 0, kViewWidth, kViewHeight), nullptr, 0, WS_POPUP))
        return 1;
    viewer.SetToolbarOptions(FALSE, TRUE, 0, 0);
    viewer.SetImage(image, nullptr, TRUE, TRUE);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&memory, kViewWidth, kViewHeight);
    CBitmap* previous = memory.SelectObject(&bitmap);
#ifdef QM_BENCH_OPENCV
    cv::Mat source(kHeight, kWidth, CV_8UC3, image->GetPixels(), image->GetStride());
    cv::Mat target;
#endif
    std::printf("viewer paint of a %d x %d image into %d x %d\n", kWidth, kHeight, kViewWidth, kViewHeight);
    for (const double zoom : {0.25, 1.0, 4.0}) {
        viewer.SetZoom(zoom, FALSE);
        const CRect client(0, 0, kViewWidth, kViewHeight);
        // The region one paint draws: the clamped corners, last pixel included.
        CRect imageOut = viewer.ClientRectToImage(client, TRUE);
        imageOut.right += 1;
        imageOut.bottom += 1;
        const CRect clientOut = viewer.ImageRectToClient(imageOut);
        const double ours = BestMs([] {}, [&] { viewer.DrawImage(&memory, &client); });
        std::printf("  zoom %4.2f: ours %8.1f ms", zoom, ours);
#ifdef QM_BENCH_OPENCV
        const cv::Rect region(imageOut.left, kHeight - imageOut.bottom, imageOut.Width(), imageOut.Height());
        const cv::Size size(clientOut.Width(), clientOut.Height());
        const int interpolation = zoom < 1 ? cv::INTER_AREA : cv::INTER_LINEAR;
        const auto resize = [&] { cv::resize(source(region), target, size, 0, 0, interpolation); };
        cv::setNumThreads(1);
        const double single = BestMs([] {}, resize);
        cv::setNumThreads(-1);
        const double all = BestMs([] {}, resize);
        std::printf("  OpenCV 1 thread %8.1f ms ratio %5.2f, all threads %8.1f ms ratio %5.2f", single,
                    ours / single, all, ours / all);
#endif
        std::printf("\n");
    }
    memory.SelectObject(previous);
    PrintPeakMemory();
    viewer.DestroyWindow();
    return 0;
}
