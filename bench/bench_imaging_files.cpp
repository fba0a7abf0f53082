// JPEG and TIFF files and the 16-bit grey operations on a 4000 x 3000
// picture, against OpenCV in the same process (its codecs are libjpeg and
// libtiff, its filters run on all cores). Each line: best of five runs after
// a warm-up, the ratio ours / OpenCV (below 1 is faster) and the peak memory.
#include <sys/resource.h>

#ifdef QM_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "imaging/filters16.h"
#include "imaging/geometry16.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/jpeg_file.h"
#include "imaging/tiff_file.h"
#include "imaging/tone16.h"
#include "bench_best_of.h"

namespace {

void Report(const char* what, double ours, double peer)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (peer > 0)
        std::printf("%-28s ours %8.1f ms  OpenCV %8.1f ms  ratio %5.2f  peak %ld MB\n", what, ours, peer, ours / peer,
                    usage.ru_maxrss / 1024);
    else
        std::printf("%-28s ours %8.1f ms  (no peer)  peak %ld MB\n", what, ours, usage.ru_maxrss / 1024);
}

}  // namespace

int main()
{
    const DWORD width = 4000;
    const DWORD height = 3000;
    const std::string folder = std::filesystem::temp_directory_path() / "qm-bench-files";
    std::filesystem::create_directories(folder);
    COIPImage colour;
    colour.Create(width, height, 24);
    std::mt19937 random(5);
    for (DWORD row = 0; row < height; ++row) {
        BYTE* p = colour.GetBufferRow(row);
        for (DWORD x = 0; x < 3 * width; ++x)
            p[x] = BYTE((x / 30 + row / 20 + random() % 24) & 0xFF);
    }
    COIPImage16Bit grey;
    grey.Create(width, LONG(height), width, 12, 96, 96);
    for (DWORD i = 0; i < grey.GetSampleCount(); ++i)
        grey.GetSamples()[i] = uint16_t((i % 4000 + (i / 4000) / 2 + random() % 200) & 0xFFF);
    const std::string jpeg = folder + "/ours.jpg";
    const std::string tiff = folder + "/ours.tif";
    double peer = 0;
#ifdef QM_BENCH_OPENCV
    cv::Mat mat(int(height), int(width), CV_8UC3, colour.GetPixels(), colour.GetStride());
    cv::Mat wide(int(height), int(width), CV_16UC1, grey.GetSamples(), size_t(width) * 2);
#endif
    const double writeJpeg = BestMs([&] { COIPJpegImageWrite().Write(jpeg.c_str(), &colour, 90, nullptr); });
#ifdef QM_BENCH_OPENCV
    peer = BestMs([&] {
        cv::imwrite(folder + "/cv.jpg", mat, {cv::IMWRITE_JPEG_QUALITY, 90});
    });
#endif
    Report("JPEG write q90", writeJpeg, peer);
    const double readJpeg = BestMs([&] {
        COIPImage image;
        COIPJpegImageRead().Read(jpeg.c_str(), &image, nullptr);
    });
#ifdef QM_BENCH_OPENCV
    peer = BestMs([&] {
        cv::Mat out;  // a new result each run, as ours makes
        out = cv::imread(jpeg);
    });
#endif
    Report("JPEG read", readJpeg, peer);
    const double writeTiff = BestMs([&] { COIPTiffImageWrite().Write(tiff.c_str(), &colour, nullptr); });
#ifdef QM_BENCH_OPENCV
    peer = BestMs([&] {
        cv::imwrite(folder + "/cv.tif", mat, {cv::IMWRITE_TIFF_COMPRESSION, 1});
    });
#endif
    Report("TIFF write 24-bit", writeTiff, peer);
    const double readTiff = BestMs([&] {
        COIPImage image;
        COIPTiffImageRead().Read(tiff.c_str(), &image, 0, nullptr);
    });
#ifdef QM_BENCH_OPENCV
    peer = BestMs([&] {
        cv::Mat out;  // a new result each run, as ours makes
        out = cv::imread(tiff);
    });
#endif
    Report("TIFF read 24-bit", readTiff, peer);

    const double equalize = BestMs([&] { std::unique_ptr<COIPImage16Bit>(OIPEqualize16(&grey, nullptr)); });
    Report("16-bit equalise", equalize, 0);
    const double gamma = BestMs([&] { std::unique_ptr<COIPImage16Bit>(OIPGamma16(&grey, 1.8, nullptr)); });
#ifdef QM_BENCH_OPENCV
    peer = BestMs([&] {
        cv::Mat out;  // a new result each run, as ours makes
        cv::Mat scaled;
        wide.convertTo(scaled, CV_64F, 1.0 / 4095);
        cv::pow(scaled, 1 / 1.8, scaled);
        scaled.convertTo(out, CV_16U, 4095);
    });
#endif
    Report("16-bit gamma", gamma, peer);
    const double median = BestMs([&] { std::unique_ptr<COIPImage16Bit>(OIPMedian16(&grey, 3, nullptr)); });
#ifdef QM_BENCH_OPENCV
    peer = BestMs([&] {
        cv::Mat out;  // a new result each run, as ours makes
        cv::medianBlur(wide, out, 3);
    });
#endif
    Report("16-bit median 3x3", median, peer);
    const double gaussian = BestMs([&] { std::unique_ptr<COIPImage16Bit>(OIPGaussianBlur16(&grey, 5, nullptr)); });
#ifdef QM_BENCH_OPENCV
    peer = BestMs([&] {
        cv::Mat out;  // a new result each run, as ours makes
        cv::GaussianBlur(wide, out, cv::Size(5, 5), 5.0, 5.0, cv::BORDER_REPLICATE);
    });
#endif
    Report("16-bit Gaussian 5x5", gaussian, peer);
    const double turn = BestMs([&] { std::unique_ptr<COIPImage16Bit>(OIPRotate90_16(&grey, nullptr)); });
#ifdef QM_BENCH_OPENCV
    peer = BestMs([&] {
        cv::Mat out;  // a new result each run, as ours makes
        cv::rotate(wide, out, cv::ROTATE_90_CLOCKWISE);
    });
#endif
    Report("16-bit quarter turn", turn, peer);
    std::filesystem::remove_all(folder);
    return 0;
}
