// Series thumbnails: every series of a study rendered as its mount into a
// 255 × 255 picture on black (COLPLayoutOrganizerEntry::RenderImage), against
// libvips making the same picture from the same films: each film shrunk to
// its tile (vips_thumbnail_image) and the tiles joined (vips_arrayjoin).
#include <vips/vips.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "imaging/image.h"
#include "platform/ui/ui_application.h"
#include "layouts/layout_organizer.h"

namespace {

// Builds one set of synthetic films, places the same set in every series of an organizer, and
// times a picture of each series against a libvips pipeline over the same pixels. The organizer is
// filled in a fixed order: AddImage for everything, then BuildAll, then PlaceImage. A probe
// picture rendered before the timing supplies the tile width for libvips. Memory is measured for
// each side as the rise above a baseline taken just before it starts.
constexpr int kSeries = 20;
constexpr int kFilms = 18;
constexpr DWORD kWidth = 2000;
constexpr DWORD kHeight = 1500;

// One entry per film. The same entry goes to AddImage and later to PlaceImage, so both calls
// describe a film alike.
const uint64_t kTeeth[kFilms] = {0x7,        0x18,       0x20,      0x3C0,     0x400,     0x1800,
                                 0xE000,     0x60000006, 0x18000018, 0x181800, 0x66000,   0xE0000000,
                                 0x18000000, 0x4000000,  0x3C00000, 0x200000,  0x180000,  0x70000};

std::unique_ptr<COIPImage> Film(int n)
{
    auto image = std::make_unique<COIPImage>();
    image->Create(kWidth, kHeight, 24);
    for (DWORD y = 0; y < kHeight; ++y) {
        BYTE* row = image->GetBufferRow(y);
        // Dividing x by 3 gives the three bytes of a pixel the same value, so the film is grey and
        // the channel order does not matter. For film 2, pixel 1 of row 1 is 1 + 2 + 22 = 25.
        for (DWORD x = 0; x < kWidth * 3; ++x)
            row[x] = static_cast<BYTE>((x / 3 + y * 2 + n * 11) & 0xFF);
    }
    return image;
}

}  // namespace

int main()
{
    // The last argument 0 keeps a platform already set in the environment. Qt reads the variable
    // when the application object is made, so this line has to come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qm::platform::ui::EnsureApplication();
    if (VIPS_INIT("bench_layouts"))
        return 1;
    vips_concurrency_set(1);  // our rendering runs on one thread too

    std::vector<std::unique_ptr<COIPImage>> films;
    for (int n = 0; n < kFilms; ++n)
        films.push_back(Film(n));

    // Declared after films, so it is destroyed before them: it is handed plain pointers to images
    // that the unique_ptrs own, and all series share them.
    COLPLayoutOrganizer organizer;
    for (int s = 0; s < kSeries; ++s) {
        const std::string key = "1.2.3." + std::to_string(s);
        for (int n = 0; n < kFilms; ++n)
            organizer.AddImage(key.c_str(), s, "", n < 7 || n > 10, "IO", 0, 0, kTeeth[n], 0);
    }
    organizer.BuildAll(TRUE, TRUE, 4, TRUE);
    for (int s = 0; s < kSeries; ++s)
        for (int n = 0; n < kFilms; ++n)
            organizer.PlaceImage(("1.2.3." + std::to_string(s)).c_str(), films[n].get(), FALSE, "", "IO", 0, 0,
                                 kTeeth[n], 0, FALSE);
    // The tile width of a mount picture: the films are shrunk to it.
    COLPLayoutOrganizerEntry* first = organizer.GetEntryAt(0);
    std::unique_ptr<COIPImage> probe(first->RenderImage(255, 255, 0));
    // Pixels per layout unit, after taking 10 pixels off the picture width. With a picture 255
    // wide and an extent of 70, the scale is 245 / 70 = 3.5 and a tile of 10 units becomes 35
    // pixels.
    const double scale = (probe->GetWidth() - 10.0) / first->Layout.GetExtent().cx;
    const int tile = static_cast<int>(10 * scale);
    std::printf("%d series of %d films of %lu x %lu, mount pictures %lu x %lu, tiles %d pixels wide\n", kSeries,
                kFilms, static_cast<unsigned long>(kWidth), static_cast<unsigned long>(kHeight),
                static_cast<unsigned long>(probe->GetWidth()), static_cast<unsigned long>(probe->GetHeight()), tile);

    ResetPeakMemory();
    const long baseOurs = PeakKibSinceReset();
    const double ours = BestMs([&] {
        for (int s = 0; s < kSeries; ++s) {
            // The caller owns the returned picture and frees it within the timed loop. A null
            // result aborts, so a failed rendering can't pass as a fast one.
            std::unique_ptr<COIPImage> picture(organizer.GetEntryAt(s)->RenderImage(255, 255, 0));
            if (!picture)
                std::abort();
        }
    });
    const long peakOurs = std::max(0L, PeakKibSinceReset() - baseOurs);

    std::vector<VipsImage*> sources;
    // libvips refers to these pixels without copying them, so the films must outlive the sources.
    for (int n = 0; n < kFilms; ++n)
        sources.push_back(vips_image_new_from_memory(films[n]->GetPixels(), films[n]->GetImageBytes(),
                                                     static_cast<int>(kWidth), static_cast<int>(kHeight), 3,
                                                     VIPS_FORMAT_UCHAR));
    ResetPeakMemory();
    const long basePeer = PeakKibSinceReset();
    const double peer = BestMs([&] {
        for (int s = 0; s < kSeries; ++s) {
            VipsImage* tiles[kFilms];
            for (int n = 0; n < kFilms; ++n)
                if (vips_thumbnail_image(sources[n], &tiles[n], tile, nullptr))
                    std::abort();
            VipsImage* joined = nullptr;
            // Seven across puts the 18 tiles in rows of 7, 7 and 4.
            if (vips_arrayjoin(tiles, &joined, kFilms, "across", 7, nullptr))
                std::abort();
            size_t bytes = 0;
            // libvips evaluates lazily; writing to memory is what makes it compute the pixels.
            // Without this call the loop would mostly time the building of a pipeline.
            void* pixels = vips_image_write_to_memory(joined, &bytes);
            if (!pixels)
                std::abort();
            g_free(pixels);
            g_object_unref(joined);
            for (VipsImage* t : tiles)
                g_object_unref(t);
        }
    });
    const long peakPeer = std::max(0L, PeakKibSinceReset() - basePeer);
    for (VipsImage* s : sources)
        g_object_unref(s);

    std::printf("series thumbnails: ours %.1f ms, libvips %.1f ms, ratio (ours/libvips) %.2f\n", ours, peer,
                ours / peer);
    std::printf("peak memory above the films: ours %.1f MiB, libvips %.1f MiB\n", peakOurs / 1024.0,
                peakPeer / 1024.0);
    PrintPeakMemory();
    vips_shutdown();
    return 0;
}
