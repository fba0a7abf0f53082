// The image library's core on a 4000 x 3000 picture against in-process
// peers: BMP read and write (Qt's QImage, OpenCV's imgcodecs), reduction to
// 256 colours (Qt's indexed conversion) and the 16-to-8-bit mapping of a
// 12-bit image on all cores (libvips' vips_maplut through a 65536-entry
// table, as ours maps). Each line shows the best of several rounds and the
// ratio ours / peer (below 1 is faster), then the peak memory so far.
#include <sys/resource.h>

// The peers first: glib names a member `signals`, which Qt defines as a keyword.
#ifdef QM_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#endif
#ifdef QM_BENCH_VIPS
#include <vips/vips.h>
#endif

#include <QImage>

#include <chrono>
#include <cstring>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "imaging/bmp_file.h"
#include "imaging/dib_conversions.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/palettes.h"
#include "imaging/qimage_bridge.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"


namespace {

double BestMs(int rounds, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void Report(const char* what, double ours, const char* peer, double theirs)
{
    std::printf("%-34s ours %8.1f ms  %-10s %8.1f ms  ratio %.2f  peak %ld MB\n", what, ours, peer, theirs,
                ours / theirs, PeakKb() / 1024);
}

// A picture with smooth regions and noise, as photographs have.
std::unique_ptr<COIPImage> Photograph(DWORD width, DWORD height)
{
    auto image = std::make_unique<COIPImage>();
    image->Create(width, height, 24);
    std::mt19937 random(4);
    for (DWORD row = 0; row < height; ++row) {
        BYTE* pixel = image->GetBufferRow(row);
        for (DWORD x = 0; x < width; ++x, pixel += 3) {
            const int noise = int(random() % 16);
            pixel[0] = BYTE((x * 255 / width + noise) & 0xFF);
            pixel[1] = BYTE((row * 255 / height + noise) & 0xFF);
            pixel[2] = BYTE(((x + row) * 128 / (width + height) + 64 + noise) & 0xFF);
        }
    }
    return image;
}

}  // namespace

int main()
{
    const DWORD width = 4000;
    const DWORD height = 3000;
    const std::string folder = std::filesystem::temp_directory_path() / "qm-bench-imaging";
    std::filesystem::create_directories(folder);
    const std::string ours = folder + "/ours.bmp";
    const std::string theirs = folder + "/theirs.bmp";
    auto picture = Photograph(width, height);
    const QImage view = OIPImageToQImage(*picture);

    // BMP write.
    const double writeOurs = BestMs(3, [&] { COIPBmpImageWrite().Write(ours.c_str(), picture.get(), nullptr); });
    const double writeQt = BestMs(3, [&] { view.save(QString::fromStdString(theirs), "BMP"); });
    Report("BMP write 24-bit", writeOurs, "QImage", writeQt);
    // BMP read.
    const double readOurs = BestMs(3, [&] {
        COIPImage image;
        COIPBmpImageRead().Read(ours.c_str(), &image, nullptr);
    });
    const double readQt = BestMs(3, [&] { QImage image(QString::fromStdString(theirs), "BMP"); });
    Report("BMP read 24-bit", readOurs, "QImage", readQt);
#ifdef QM_BENCH_OPENCV
    cv::Mat mat(int(height), int(width), CV_8UC3);
    for (DWORD y = 0; y < height; ++y)
        std::memcpy(mat.ptr(int(y)), picture->GetBufferRow(height - 1 - y), size_t(width) * 3);
    const double writeCv = BestMs(3, [&] { cv::imwrite(theirs, mat); });
    Report("BMP write 24-bit", writeOurs, "OpenCV", writeCv);
    const double readCv = BestMs(3, [&] { cv::Mat back = cv::imread(theirs); });
    Report("BMP read 24-bit", readOurs, "OpenCV", readCv);
#endif

    // Colour reduction to 256 colours, no dithering on either side.
    const double reduceOurs = BestMs([&] { std::unique_ptr<COIPImage>(OIPConvertToPalette(picture.get(), nullptr)); });
    const double reduceQt = BestMs([&] {
        QImage indexed = view.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    });
    Report("reduce to 256 colours", reduceOurs, "QImage", reduceQt);

    // 12-bit samples to 8 bits through a table, all cores.
    COIPImage16Bit wide;
    wide.Create(width, LONG(height), width, 12, 96, 96);
    std::mt19937 random(9);
    for (DWORD i = 0; i < wide.GetSampleCount(); ++i)
        wide.GetSamples()[i] = uint16_t(random() & 0xFFF);
    const double mapOurs =
        BestMs(5, [&] { std::unique_ptr<COIPImage>(OIPConvert16BitTo8BitGray(&wide, 0, 0, true, 0, 0, 0, 0, nullptr)); });
#ifdef QM_BENCH_VIPS
    if (VIPS_INIT("bench_imaging_core") == 0) {
        VipsImage* samples = vips_image_new_from_memory(wide.GetSamples(), size_t(wide.GetSampleCount()) * 2,
                                                        int(width), int(height), 1, VIPS_FORMAT_USHORT);
        std::vector<unsigned char> table(65536);
        for (int i = 0; i < 65536; ++i)
            table[size_t(i)] = static_cast<unsigned char>(i < 4096 ? i >> 4 : 0);
        VipsImage* lut = vips_image_new_from_memory(table.data(), table.size(), 65536, 1, 1, VIPS_FORMAT_UCHAR);
        const double mapVips = BestMs(5, [&] {
            VipsImage* mapped = nullptr;
            vips_maplut(samples, &mapped, lut, nullptr);
            void* bytes = nullptr;
            size_t length = 0;
            bytes = vips_image_write_to_memory(mapped, &length);
            g_free(bytes);
            g_object_unref(mapped);
        });
        Report("16-to-8-bit table, all cores", mapOurs, "vips", mapVips);
        g_object_unref(lut);
        g_object_unref(samples);
    }
#else
    std::printf("16-to-8-bit table, all cores     ours %8.1f ms  (libvips-dev missing: no peer)\n", mapOurs);
#endif
    std::filesystem::remove_all(folder);
    return 0;
}
