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
#include "bench_synthetic_dicom_files.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicomdir_writing.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const qm::bench::PeerWriteDicomdir peerWrite =
        qm::bench::LoadDicomdirPeer("bench_dicomdir_writing", QM_DICOMDIR_WRITING_PEER_MODULE);
    char pattern[] = "/tmp/qm-bench-dicomdir-writing-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    qm::bench::SyntheticDicomFiles instances;
    instances.uidRoot = "1.2.826.0.1.3680043.10.4711.78";
    instances.sopClassUid = "1.2.840.10008.5.1.4.1.1.7";
    instances.imagesPerSeries = 10;
    instances.side = 64;
    instances.bitsAllocated = 8;
    instances.bitsStored = 8;
    instances.pixel = [](size_t, int i) { return static_cast<uint16_t>(static_cast<uint8_t>(i)); };
    instances.fileName = [](int i, const std::string&) {
        char name[16];
        std::snprintf(name, sizeof name, "IM%05d", i);
        return std::string(name);
    };
    if (!qm::bench::WriteSyntheticDicomFiles(folder, count, instances))
        qm::bench::FailBenchmark("bench_dicomdir_writing", "cannot write an instance");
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
