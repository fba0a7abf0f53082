// A print layout of eight image tiles (four across, two down), each filled
// with a 2500 × 2000 grey image, rendered as one 2500-pixel-wide film image
// (COPPPrintImageLayout::RenderToImage), against libvips making the same
// grey picture from the same images: each resized to its tile (vips_resize)
// and inserted into a white canvas of the film's size (vips_insert). The
// layout draws its images with COLORONCOLOR stretching, which picks the
// nearest pixel, so libvips resizes with its nearest-pixel kernel too.
#include <vips/vips.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "imaging/image.h"
#include "imaging/palettes.h"
#include "platform/ui/ui_application.h"
#include "print_layout/print_image_layout.h"

namespace {

// Renders the same eight-tile film with the layout code and with libvips, then prints both best
// times, their ratio and each side's memory growth. One probe render comes first, because its size
// fixes the canvas, the tile size and the shrink factor that libvips is given. The source images
// are built once and shared by both sides, so they have to outlive the layout's use of them and
// the libvips wrappers around their pixels. Each side resets the resident high-water mark just
// before its runs and reports only what it added.
constexpr int kTiles = 8;
constexpr int kAcross = 4;
constexpr DWORD kWidth = 2500;
constexpr DWORD kHeight = 2000;
constexpr int kTileWidth = 250;  // layout units
constexpr int kTileHeight = 200;
constexpr int kTarget = 2500;

// Builds a grey ramp that shifts by 11 levels per image, so neighbouring tiles differ. The mask
// wraps the sum into a byte: n = 1, x = 250, y = 0 gives 261, stored as 5.
std::unique_ptr<COIPImage> Film(int n)
{
    auto image = std::make_unique<COIPImage>();
    if (!image->Create(kWidth, kHeight, 8))
        std::abort();
    image->SetPalette(256, OIPCreateGrayscalePalette());
    for (DWORD y = 0; y < kHeight; ++y) {
        BYTE* row = image->GetBufferRow(y);
        for (DWORD x = 0; x < kWidth; ++x)
            row[x] = static_cast<BYTE>((x + y * 2 + static_cast<DWORD>(n) * 11) & 0xFF);
    }
    return image;
}

}  // namespace

int main()
{
    // The final 0 keeps a platform that the caller has already set. Qt reads the variable when the
    // application is created, so this has to come before EnsureApplication.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qm::platform::ui::EnsureApplication();
    if (VIPS_INIT("bench_print_layout_render"))
        return 1;
    vips_concurrency_set(1);  // our rendering runs on one thread too

    std::vector<std::unique_ptr<COIPImage>> films;
    for (int n = 0; n < kTiles; ++n)
        films.push_back(Film(n));
    COPPPrintImageLayout layout;
    layout.m_associationLines = 0;
    for (int n = 0; n < kTiles; ++n) {
        auto* tile = new COPPPrintImageLayoutImageTile();
        // Tiles fill row by row: n = 5 is column 1, row 1, so its rectangle runs from (250, 200)
        // to (500, 400) in layout units.
        const int x = (n % kAcross) * kTileWidth;
        const int y = (n / kAcross) * kTileHeight;
        tile->m_rect = CRect(x, y, x + kTileWidth, y + kTileHeight);
        tile->SetImage(films[static_cast<size_t>(n)].get(), FALSE);
        layout.m_tiles.Add(tile);
    }
    std::unique_ptr<COIPImage> probe(layout.RenderToImage(kTarget, kTarget, COPPPrintImageLayout::DrawContentView));
    if (!probe)
        return 1;
    // The target is passed as a square, but the grid measures 1000 by 400 units, so the real film
    // size is read back from the result.
    const int filmWidth = static_cast<int>(probe->GetWidth());
    const int filmHeight = static_cast<int>(probe->GetHeight());
    // Pixels per layout unit: a film 2500 wide over 1000 units gives 2.5, hence tiles of 625 by
    // 500 pixels.
    const double scale = static_cast<double>(filmWidth) / (kAcross * kTileWidth);
    const int tilePixelsWide = static_cast<int>(kTileWidth * scale);
    const int tilePixelsHigh = static_cast<int>(kTileHeight * scale);
    std::printf("%d images of %lu x %lu in a layout of %d tiles, film %d x %d, tiles %d x %d pixels\n", kTiles,
                static_cast<unsigned long>(kWidth), static_cast<unsigned long>(kHeight), kTiles, filmWidth,
                filmHeight, tilePixelsWide, tilePixelsHigh);

    ResetPeakMemory();
    // Read straight after the reset, the mark equals what is resident now, including the images
    // and the probe film, so the later difference is only what rendering added.
    const long baseOurs = PeakKibSinceReset();
    const double ours = BestMs([&] {
        std::unique_ptr<COIPImage> film(layout.RenderToImage(kTarget, kTarget, COPPPrintImageLayout::DrawContentView));
        if (!film)
            std::abort();
    });
    const long peakOurs = std::max(0L, PeakKibSinceReset() - baseOurs);

    std::vector<VipsImage*> sources;
    // libvips borrows this memory without copying it and reads the rows as packed, with no padding
    // between them. A width of 2500 is a multiple of 4, so rows aligned to four bytes need none.
    for (const auto& film : films)
        sources.push_back(vips_image_new_from_memory(film->GetPixels(), film->GetImageBytes(),
                                                     static_cast<int>(kWidth), static_cast<int>(kHeight), 1,
                                                     VIPS_FORMAT_UCHAR));
    // One factor serves both axes because image and tile share the 5:4 shape: 625 / 2500 = 0.25,
    // and 2000 rows become 500.
    const double shrink = static_cast<double>(tilePixelsWide) / kWidth;
    ResetPeakMemory();
    const long basePeer = PeakKibSinceReset();
    const double peer = BestMs([&] {
        VipsImage* black = nullptr;
        VipsImage* canvas = nullptr;
        // vips_black yields zeros, and inverting them gives the white canvas of 255.
        if (vips_black(&black, filmWidth, filmHeight, nullptr) || vips_invert(black, &canvas, nullptr))
            std::abort();
        g_object_unref(black);
        for (int n = 0; n < kTiles; ++n) {
            VipsImage* resized = nullptr;
            if (vips_resize(sources[static_cast<size_t>(n)], &resized, shrink, "kernel", VIPS_KERNEL_NEAREST,
                            nullptr))
                std::abort();
            VipsImage* placed = nullptr;
            if (vips_insert(canvas, resized, &placed, (n % kAcross) * tilePixelsWide, (n / kAcross) * tilePixelsHigh,
                            nullptr))
                std::abort();
            // The placed image holds its own references to its inputs, so the local ones can be
            // dropped while the chain of inserts grows.
            g_object_unref(resized);
            g_object_unref(canvas);
            canvas = placed;
        }
        VipsImage* bytes = nullptr;
        if (vips_cast_uchar(canvas, &bytes, nullptr))
            std::abort();
        size_t size = 0;
        // libvips evaluates lazily, so most of the pixel work happens in this call; without it the
        // run would time little more than building the pipeline.
        void* pixels = vips_image_write_to_memory(bytes, &size);
        // One band of one byte per pixel makes the expected size exactly width times height.
        if (!pixels || size != static_cast<size_t>(filmWidth) * static_cast<size_t>(filmHeight))
            std::abort();
        g_free(pixels);
        g_object_unref(bytes);
        g_object_unref(canvas);
    });
    const long peakPeer = std::max(0L, PeakKibSinceReset() - basePeer);
    for (VipsImage* s : sources)
        g_object_unref(s);
    // The tiles let go of the images while both still exist.
    for (int n = 0; n < kTiles; ++n)
        static_cast<COPPPrintImageLayoutImageTile*>(layout.m_tiles[n])->SetImage(nullptr, FALSE);

    std::printf("layout film: ours %.1f ms, libvips %.1f ms, ratio (ours/libvips) %.2f\n", ours, peer, ours / peer);
    std::printf("peak memory above the images: ours %.1f MiB, libvips %.1f MiB\n", peakOurs / 1024.0,
                peakPeer / 1024.0);
    PrintPeakMemory();
    vips_shutdown();
    return 0;
}
