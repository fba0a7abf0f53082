// The image desktop re-filtering 16 images of 2048 x 2048 (8-bit grey)
// through a 5 x 5 sharpening automatic enhancement chosen as the real-time
// filter, against libvips convolving the same 16 images with the very
// kernel in the same process. Best of five runs after a warm-up; ratio =
// ours / libvips (below 1 is faster), peak memory.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <vips/vips.h>

#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "bench_scratch_home.h"
#include "bench_sharpen_chain.h"
#include "capture/auto_enhancements.h"
#include "capture/real_time_filter.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "imaging/image.h"
#include "imaging/kernel.h"
#include "imaging/palettes.h"
#include "pages/image_desktop_dlg.h"
#include "platform/ui/ui_application.h"

int main(int, char** argv)
{
    // The configuration's folders are made below the data root, which
    // defaults to one in XDG_DATA_HOME.
    const ScratchUserFolders scratch("image-desktop");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (VIPS_INIT(argv[0]))
        return 1;
    qm::platform::ui::EnsureApplication();
    constexpr int kImages = 16, kSide = 2048;
    std::vector<std::unique_ptr<COIPImage>> pictures;
    std::vector<std::vector<unsigned char>> rows;
    for (int n = 0; n < kImages; ++n) {
        auto picture = std::make_unique<COIPImage>();
        picture->Create(kSide, kSide, 8);
        picture->SetPalette(256, OIPCreateGrayscalePalette());
        std::vector<unsigned char> pixels(static_cast<size_t>(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const double v = 128 + 90 * std::sin(x * 0.013 + n) * std::cos(y * 0.021);
                const auto sample = static_cast<unsigned char>(std::lround(v));
                picture->GetBufferRow(DWORD(y))[x] = sample;
                pixels[static_cast<size_t>(y) * kSide + x] = sample;
            }
        pictures.push_back(std::move(picture));
        rows.push_back(std::move(pixels));
    }

    CImageDesktopDlg desktop;
    if (!desktop.Create(CImageDesktopDlg::IDD, nullptr))
        return 1;
    // The desktop reloads the enhancement list as it opens: the chain joins it afterwards.
    CImageFilters* sharpen = qm::bench::NewSharpenChain();
    // Read first: the list deletes a chain whose name it holds already.
    const uint64_t key = sharpen->m_identifier;
    GetAutoEnhancements().AddIfNew(sharpen, TRUE);
    theConfiguration.Change([key](CProgramConfigurationFields& f) {
        f.m_defaultRealTimeFilterId = static_cast<int64_t>(key);
        f.m_realTimeFiltersOnLarge = 1;
    });

    for (int n = 0; n < kImages; ++n) {
        Ko::Dicom::Dataset dataset;
        CString uid;
        uid.Format("1.2.826.0.1.3680043.10.1111.900%d", n);
        SetDicomString(dataset, 0x00080018, uid, TRUE);
        desktop.AddImage(pictures[static_cast<size_t>(n)].get(), dataset);
    }
    if (desktop.GetEntryCount() != kImages || !IsRealTimeFilterActive(pictures[0].get())) {
        std::fprintf(stderr, "the desktop holds %d images; filter active: %d\n", desktop.GetEntryCount(),
                     IsRealTimeFilterActive(pictures[0].get()));
        return 1;
    }
    const double ours = BestMs([&] { desktop.ApplyRealTimeFilter(); });

    COIPKernel kernel;
    kernel.SetSharpen(5, 5, 50);
    VipsImage* mask = vips_image_new_matrix(5, 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            *VIPS_MATRIX(mask, c, r) = kernel.Weight(uint32_t(r), uint32_t(c)) * kernel.scale;
    const double peer = BestMs([&] {
        for (int n = 0; n < kImages; ++n) {
            VipsImage* in = vips_image_new_from_memory(rows[static_cast<size_t>(n)].data(), rows[0].size(), kSide,
                                                       kSide, 1, VIPS_FORMAT_UCHAR);
            VipsImage* out = nullptr;
            VipsImage* clipped = nullptr;
            if (in && !vips_conv(in, &out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr) &&
                !vips_cast_uchar(out, &clipped, nullptr)) {
                size_t size = 0;
                g_free(vips_image_write_to_memory(clipped, &size));
            }
            if (clipped)
                g_object_unref(clipped);
            if (out)
                g_object_unref(out);
            if (in)
                g_object_unref(in);
        }
    });
    g_object_unref(mask);
    std::printf("%-56s ours %8.2f ms  libvips %8.2f ms  ratio %5.2f  peak %ld MB\n",
                "16 images 2048x2048 re-filtered, 5 x 5 sharpen", ours, peer, ours / peer, PeakKb() / 1024);
    desktop.DestroyWindow();
    vips_shutdown();
    return 0;
}
