// Printed pages of many large images: 60 images of 2000 × 1500 printed at
// 300 dpi into PDF files as one contact sheet (COPPPrintContactSheet) and as
// 15 pages of 4 (COPPPrintMultipleImages), against ImageMagick's montage of
// the same images through its own library in the same process: one montage
// page of all 60 tiles, and 15 pages of 4 tiles. Debian's ImageMagick policy
// forbids its PDF writer, so its pages go into a multi-page TIFF file.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "imaging/image.h"
#include "platform/ui/dc.h"
#include "platform/ui/ui_application.h"
#include "printing/print_contact_sheet.h"
#include "printing/print_multiple_images.h"
#include "bench_printing_magick.h"

namespace {

constexpr int kImages = 60;
constexpr DWORD kWidth = 2000;
constexpr DWORD kHeight = 1500;

std::unique_ptr<COIPImage> Film(int n)
{
    auto image = std::make_unique<COIPImage>();
    image->Create(kWidth, kHeight, 300, 300, 24);
    for (DWORD y = 0; y < kHeight; ++y) {
        BYTE* row = image->GetBufferRow(y);
        for (DWORD x = 0; x < kWidth * 3; ++x)
            row[x] = static_cast<BYTE>((x / 3 + y * 2 + n * 11) & 0xFF);
    }
    return image;
}

template <typename Page>
void PrintToPdf(Page& page, const std::string& path)
{
    OPPDeviceMode mode;
    CDC dc;
    if (!dc.CreateDC("WINSPOOL", "Any", path.c_str(), &mode) || !page.Print(&dc, "QuillmossKRM"))
        std::abort();
}

}  // namespace

int main()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qm::platform::ui::EnsureApplication();
    bench_magick::Start();

    const std::string folder = "/tmp/bench_printing_" + std::to_string(getpid());
    std::system(("mkdir -p " + folder).c_str());
    std::vector<std::unique_ptr<COIPImage>> films;
    for (int n = 0; n < kImages; ++n)
        films.push_back(Film(n));
    std::printf("%d images of %lu x %lu, Letter at 300 dpi\n", kImages, static_cast<unsigned long>(kWidth),
                static_cast<unsigned long>(kHeight));

    ResetPeakMemory();
    const long baseOurs = PeakKibSinceReset();
    const double oursSheet = BestMs([&] {
        COPPPrintContactSheet page;
        page.SetTitleLeft("Contact Sheet");
        for (int n = 0; n < kImages; ++n)
            page.AddImage(films[n].get(), ("Image " + std::to_string(n + 1)).c_str(), FALSE);
        PrintToPdf(page, folder + "/ours-sheet.pdf");
    });
    const double oursPages = BestMs([&] {
        COPPPrintMultipleImages page;
        page.SetTitleLeft("Images");
        page.SetImagesPerPage(4);
        for (int n = 0; n < kImages; ++n)
            page.AddImage(films[n].get(), ("Image " + std::to_string(n + 1)).c_str(), FALSE);
        PrintToPdf(page, folder + "/ours-pages.pdf");
    });
    const long peakOurs = std::max(0L, PeakKibSinceReset() - baseOurs);

    // The peer is given the same pixels.
    bench_magick::Images sources{kWidth, kHeight, films[0]->GetBufferRow(1) - films[0]->GetBufferRow(0), {}};
    for (int n = 0; n < kImages; ++n)
        sources.firstRows.push_back(films[n]->GetBufferRow(0));
    ResetPeakMemory();
    const long basePeer = PeakKibSinceReset();
    // Cells as ours: 8 × 8 thumbnails over the page, and 4 cells a page of
    // which the image takes the left 60 percent.
    const double peerSheet =
        BestMs([&] { bench_magick::ContactSheet(sources, "8x8", "300x225+4+4", folder + "/magick-sheet.tiff"); });
    const double peerPages =
        BestMs([&] { bench_magick::Pages(sources, 4, "1x4", "930x700+10+10", folder + "/magick-pages.tiff"); });
    const long peakPeer = std::max(0L, PeakKibSinceReset() - basePeer);
    std::system(("rm -rf " + folder).c_str());

    std::printf("contact sheet: ours %.1f ms, ImageMagick %.1f ms, ratio (ours/ImageMagick) %.2f\n", oursSheet,
                peerSheet, oursSheet / peerSheet);
    std::printf("4 per page: ours %.1f ms, ImageMagick %.1f ms, ratio (ours/ImageMagick) %.2f\n", oursPages,
                peerPages, oursPages / peerPages);
    std::printf("peak memory above the images: ours %.1f MiB, ImageMagick %.1f MiB\n", peakOurs / 1024.0,
                peakPeer / 1024.0);
    PrintPeakMemory();
    return 0;
}
