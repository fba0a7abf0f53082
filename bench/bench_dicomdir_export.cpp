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
// plain copies do not do.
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
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicomdir_writing.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "pages/media_export.h"

namespace {

namespace fs = std::filesystem;

void Fail(const char* what)
{
    std::fprintf(stderr, "bench_dicomdir_export: %s\n", what);
    std::exit(1);
}

void MakeStore(const fs::path& folder, int count)
{
    const std::string root = "1.2.826.0.1.3680043.10.4711.79";
    std::vector<uint16_t> pixels(128 * 128);
    for (int i = 0; i < count; ++i) {
        const int series = i / 5, study = series / 5, patient = study / 2;
        const std::string studyUid = root + "." + std::to_string(study);
        const std::string seriesUid = studyUid + "." + std::to_string(series);
        const std::string instanceUid = seriesUid + "." + std::to_string(i);
        const Ko::Dicom::Dataset d;
        const uint8_t version[2] = {0, 1};
        d.GetOrCreate(0x00020001, 0x424F).Get()->SetBytes(version, 2);
        SetDicomString(d, 0x00020002, "1.2.840.10008.5.1.4.1.1.1.3", TRUE);
        SetDicomString(d, 0x00020003, instanceUid.c_str(), TRUE);
        SetDicomString(d, 0x00020010, "1.2.840.10008.1.2.1", TRUE);
        SetDicomString(d, 0x00020012, (root + ".1").c_str(), TRUE);
        SetDicomString(d, 0x00080008, "ORIGINAL\\PRIMARY", TRUE);
        SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.1.3", TRUE);
        SetDicomString(d, 0x00080018, instanceUid.c_str(), TRUE);
        SetDicomString(d, 0x00080020, "20240101", TRUE);
        SetDicomString(d, 0x00080030, "101010", TRUE);
        SetDicomString(d, 0x00080050, ("ACC" + std::to_string(study)).c_str(), TRUE);
        SetDicomString(d, 0x00080060, "IO", TRUE);
        SetDicomString(d, 0x00100010, ("Patient^" + std::to_string(patient)).c_str(), TRUE);
        SetDicomString(d, 0x00100020, ("ID" + std::to_string(patient)).c_str(), TRUE);
        SetDicomString(d, 0x0020000D, studyUid.c_str(), TRUE);
        SetDicomString(d, 0x0020000E, seriesUid.c_str(), TRUE);
        SetDicomString(d, 0x00200010, std::to_string(study).c_str(), TRUE);
        SetDicomString(d, 0x00200011, std::to_string(series).c_str(), TRUE);
        SetDicomString(d, 0x00200013, std::to_string(i + 1).c_str(), TRUE);
        SetDicomString(d, 0x00280004, "MONOCHROME2", TRUE);
        SetDicomInt64(d, 0x00280002, static_cast<int64_t>(1), TRUE);
        SetDicomInt64(d, 0x00280010, static_cast<int64_t>(128), TRUE);
        SetDicomInt64(d, 0x00280011, static_cast<int64_t>(128), TRUE);
        SetDicomInt64(d, 0x00280100, static_cast<int64_t>(16), TRUE);
        SetDicomInt64(d, 0x00280101, static_cast<int64_t>(12), TRUE);
        SetDicomInt64(d, 0x00280102, static_cast<int64_t>(11), TRUE);
        SetDicomInt64(d, 0x00280103, static_cast<int64_t>(0), TRUE);
        for (size_t p = 0; p < pixels.size(); ++p)
            pixels[p] = static_cast<uint16_t>((p * 7 + static_cast<size_t>(i)) & 0x0FFF);
        d.GetOrCreate(0x7FE00010, 0x574F)
            .Get()
            ->SetFragment(0, reinterpret_cast<const uint8_t*>(pixels.data()), static_cast<UINT>(pixels.size() * 2));
        const fs::path file = folder / (instanceUid + ".dcm");
        if (FAILED(Ko_WriteDicomFile(d.Get(), Ko::Path(file.string().c_str()).Get())))
            Fail("cannot write a stored image");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    void* module = dlopen(QM_DICOMDIR_WRITING_PEER_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!module)
        Fail(dlerror());
    using WriteDicomdir = int (*)(const char*, const char*, const char* const*, int);
    const auto peerWrite = reinterpret_cast<WriteDicomdir>(dlsym(module, "peer_write_dicomdir"));
    if (!peerWrite)
        Fail("the peer module lacks its entry");
    char pattern[] = "/tmp/qm-bench-dicomdir-export-XXXXXX";
    const fs::path scratch = mkdtemp(pattern);
    const fs::path store = scratch / "store", medium = scratch / "medium";
    fs::create_directories(store);
    MakeStore(store, count);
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
    const auto fresh = [&] {
        std::error_code ignored;
        fs::remove_all(medium, ignored);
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
