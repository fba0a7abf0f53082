// The retrieved-images page's DICOMDIR export against copying the same
// files and DCMTK's DicomDirInterface (the engine of dcmmkdir +r) in the
// same program, over 1,000 stored images (20 patients, 2 studies each, 5
// series of 5 images per study, 128 x 128, 16 bits). Ours: the images opened
// as the page holds them, each written uncompressed to its media file name
// by the export's own step (ExportImageToMedia, the held-image check
// included), then WriteDicomDirectory. DCMTK's side: each stored file copied
// to the same name, then the DICOMDIR made by DicomDirInterface. Each run is
// a child process of its own, so that each side's peak memory can be told
// apart; the page cache is warm for both. Prints the best of five times, the
// ratio ours / DCMTK (below 1 is faster) and each side's peak memory. Most
// of our time is the kernel's: every file is written through an unnamed
// temporary file linked in when complete (Ko_WriteDicomFile), which DCMTK's
// plain copies do not do. Each run writes into a folder of its own and none
// is removed before the last run: ext4 without a journal (as here) gives out
// no inode freed in the last minute, and scans past every such inode for
// each file it makes, so removing the last run's medium made every run dearer
// than the one before, by the square of the number of images.
//   bench_dicomdir_export [images (default 1000)]
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Ko/DicomDirectory.h"
#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "bench_child_run.h"
#include "bench_synthetic_dicom_files.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicomdir_writing.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "pages/media_export.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const qm::bench::PeerWriteDicomdir peerWrite =
        qm::bench::LoadDicomdirPeer("bench_dicomdir_export", QM_DICOMDIR_WRITING_PEER_MODULE);
    char pattern[] = "/tmp/qm-bench-dicomdir-export-XXXXXX";
    const fs::path scratch = mkdtemp(pattern);
    const fs::path store = scratch / "store";
    fs::path medium;
    fs::create_directories(store);
    qm::bench::SyntheticDicomFiles images;
    images.uidRoot = "1.2.826.0.1.3680043.10.4711.79";
    images.sopClassUid = "1.2.840.10008.5.1.4.1.1.1.3";
    images.imageType = "ORIGINAL\\PRIMARY";
    images.imagesPerSeries = 5;
    images.side = 128;
    images.bitsAllocated = 16;
    images.bitsStored = 12;
    images.pixel = [](size_t p, int i) { return static_cast<uint16_t>((p * 7 + static_cast<size_t>(i)) & 0x0FFF); };
    images.fileName = [](int, const std::string& instanceUid) { return instanceUid + ".dcm"; };
    if (!qm::bench::WriteSyntheticDicomFiles(store, count, images))
        qm::bench::FailBenchmark("bench_dicomdir_export", "cannot write a stored image");
    std::vector<fs::path> stored;
    for (const auto& entry : fs::directory_iterator(store))
        stored.push_back(entry.path());
    std::sort(stored.begin(), stored.end());
    // The media names the export gives them, in order: the peer copies to the same.
    std::vector<std::string> names;
    char name[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "IMG%05d", i + 1);
        names.push_back(name);
    }
    std::vector<const char*> cnames;
    for (const std::string& n : names)
        cnames.push_back(n.c_str());
    int runs = 0;
    const auto fresh = [&] {
        medium = scratch / ("medium-" + std::to_string(++runs));
        fs::create_directories(medium);
    };

    const auto ours = [&] {
        CKoDicomImageWrapperList images;
        for (const fs::path& file : stored)
            if (!images.AddFromFile(file.c_str()))
                return false;
        // The folder holds no DICOMDIR yet: nothing is held.
        const Ko::Dicom::Directory held;
        MediaFileNumbers numbers;
        for (INT_PTR i = 0; i < images.GetCount(); ++i)
            if (qm::pages::ExportImageToMedia(medium.c_str(), held, *images[i], 0, numbers) !=
                qm::pages::MediaExportResult::Exported)
                return false;
        BOOL renamed = FALSE;
        const bool written = WriteDicomDirectory(medium.c_str(), renamed, nullptr) && fs::exists(medium / "DICOMDIR") &&
                             fs::exists(medium / names.back());
        images.DeleteAll();
        return written;
    };
    const auto peer = [&] {
        for (size_t i = 0; i < stored.size(); ++i)
            fs::copy_file(stored[i], medium / names[i]);
        return peerWrite(medium.c_str(), "DICOMDIR", cnames.data(), count) == 0 && fs::exists(medium / "DICOMDIR");
    };
    const auto round = [&](const std::function<bool()>& side) {
        ChildRun best{1e300, 0};
        for (int i = 0; i < 5; ++i) {
            fresh();
            const ChildRun run = RunInChild(side);
            if (run.milliseconds < best.milliseconds)
                best = run;
        }
        return best;
    };
    fresh();
    RunInChild(ours);  // warms the page cache for both
    const ChildRun o = round(ours);
    const ChildRun p = round(peer);
    std::printf("DICOMDIR export of %d images against copying them and DCMTK's DicomDirInterface, best of 5\n",
                count);
    std::printf("time: ours %8.1f ms  DCMTK %8.1f ms  ratio %.2f\n", o.milliseconds, p.milliseconds,
                o.milliseconds / p.milliseconds);
    std::printf("peak memory: ours %.1f MiB  DCMTK %.1f MiB  ratio %.2f\n", o.peakMiB, p.peakMiB, o.peakMiB / p.peakMiB);
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return 0;
}
