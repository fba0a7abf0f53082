// The main program's DICOMDIR writing against DCMTK doing the same work in
// the same program, on the same folder of 2,000 instance files (conforming
// names, 20 patients, 2 studies each, 5 series of 10 images per study):
// WriteDicomDirectory reads every file and writes "<folder>/DICOMDIR"; DCMTK's
// DicomDirInterface (the engine of dcmmkdir +r, loaded as a deep-bound
// module) reads and adds each file and writes its own DICOMDIR. Each run is a
// child process of its own, so that each side's peak memory can be told
// apart; the page cache is warm for both. Prints the best of five times, the
// ratio ours / DCMTK (below 1 is faster) and each side's peak memory.
//   bench_dicomdir_writing [files (default 2000)]
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "bench_child_run.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicomdir_writing.h"

namespace {

namespace fs = std::filesystem;

void Fail(const char* what)
{
    std::fprintf(stderr, "bench_dicomdir_writing: %s\n", what);
    std::exit(1);
}

void MakeFolder(const fs::path& folder, int count)
{
    const std::string root = "1.2.826.0.1.3680043.10.4711.78";
    std::vector<uint8_t> pixels(64 * 64);
    for (int i = 0; i < count; ++i) {
        const int series = i / 10, study = series / 5, patient = study / 2;
        const std::string studyUid = root + "." + std::to_string(study);
        const std::string seriesUid = studyUid + "." + std::to_string(series);
        const std::string instanceUid = seriesUid + "." + std::to_string(i);
        const Ko::Dicom::Dataset d;
        // The file meta information, without which DCMTK refuses the file.
        const uint8_t version[2] = {0, 1};
        d.GetOrCreate(0x00020001, 0x424F).Get()->SetBytes(version, 2);
        SetDicomString(d, 0x00020002, "1.2.840.10008.5.1.4.1.1.7", TRUE);
        SetDicomString(d, 0x00020003, instanceUid.c_str(), TRUE);
        SetDicomString(d, 0x00020010, "1.2.840.10008.1.2.1", TRUE);
        SetDicomString(d, 0x00020012, (root + ".1").c_str(), TRUE);
        SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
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
        SetDicomInt64(d, 0x00280010, static_cast<int64_t>(64), TRUE);
        SetDicomInt64(d, 0x00280011, static_cast<int64_t>(64), TRUE);
        SetDicomInt64(d, 0x00280100, static_cast<int64_t>(8), TRUE);
        SetDicomInt64(d, 0x00280101, static_cast<int64_t>(8), TRUE);
        SetDicomInt64(d, 0x00280102, static_cast<int64_t>(7), TRUE);
        SetDicomInt64(d, 0x00280103, static_cast<int64_t>(0), TRUE);
        std::fill(pixels.begin(), pixels.end(), static_cast<uint8_t>(i));
        d.GetOrCreate(0x7FE00010, 0x424F).Get()->SetFragment(0, pixels.data(), static_cast<UINT>(pixels.size()));
        char name[16];
        std::snprintf(name, sizeof name, "IM%05d", i);
        if (FAILED(Ko_WriteDicomFile(d.Get(), Ko::Path((folder / name).string().c_str()).Get())))
            Fail("cannot write an instance");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    void* module = dlopen(QM_DICOMDIR_WRITING_PEER_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!module)
        Fail(dlerror());
    using WriteDicomdir = int (*)(const char*, const char*, const char* const*, int);
    const auto peerWrite = reinterpret_cast<WriteDicomdir>(dlsym(module, "peer_write_dicomdir"));
    if (!peerWrite)
        Fail("the peer module lacks its entry");
    char pattern[] = "/tmp/qm-bench-dicomdir-writing-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    MakeFolder(folder, count);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<const char*> cnames;
    for (const std::string& name : names)
        cnames.push_back(name.c_str());

    // Each side removes its DICOMDIR before it ends, so that the other never
    // finds a second DICOMDIR in the folder.
    const auto ours = [&] {
        BOOL renamed = FALSE;
        const bool written = WriteDicomDirectory(folder.string().c_str(), renamed, nullptr) && !renamed &&
                             fs::exists(folder / "DICOMDIR");
        if (!written)
            std::fprintf(stderr, "WriteDicomDirectory failed (names changed: %d)\n", renamed);
        fs::remove(folder / "DICOMDIR");
        return written;
    };
    const auto peer = [&] {
        const int code = peerWrite(folder.string().c_str(), "DICOMDIR", cnames.data(), count);
        const bool written = code == 0 && fs::exists(folder / "DICOMDIR");
        if (!written)
            std::fprintf(stderr, "DCMTK's DICOMDIR failed at step %d\n", code);
        fs::remove(folder / "DICOMDIR");
        return written;
    };
    RunInChild(ours);  // warms the page cache for both
    const ChildRun o = BestChildRun(5, ours);
    const ChildRun p = BestChildRun(5, peer);
    std::printf("WriteDicomDirectory of %d files against DCMTK's DicomDirInterface, best of 5\n", count);
    std::printf("time: ours %8.1f ms  DCMTK %8.1f ms  ratio %.2f\n", o.milliseconds, p.milliseconds,
                o.milliseconds / p.milliseconds);
    std::printf("peak memory: ours %.1f MiB  DCMTK %.1f MiB  ratio %.2f\n", o.peakMiB, p.peakMiB, o.peakMiB / p.peakMiB);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
