// Image wrappers and CT series against DCMTK doing the same work in the same
// process, on the same files:
//  - LoadAllImages of N single-frame CT files (512 x 512 x 16 bits) through a
//    wrapper list (load and 8-bit frames) against DcmFileFormat::loadFile and
//    DicomImage's 8-bit output;
//  - the merge of the N slices into one volume (BuildMultiFrameDataset) and
//    its split (SplitMultiFrameDatasetToArray) against gathering and cutting
//    the pixel data with dcmdata's calls;
//  - the merge's peak memory above the loaded slices, against the volume's size.
// Prints each ratio (ours / peer; below 1 is faster) and the peak memory.
//   bench_image_wrappers [slices (default 300)]
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/multi_frame_series.h"
#include "dicom_adapters/pixel_holders.h"

namespace {

namespace fs = std::filesystem;
constexpr UINT kSide = 512;

// Ends the process at once, also from inside a timed lambda, so a failed run never reaches the
// printed ratios.
void Fail(const char* what)
{
    std::fprintf(stderr, "bench_image_wrappers: %s\n", what);
    std::exit(1);
}

// A negative peer time is the module's sign of failure and is caught before it can turn into a
// ratio.
void Report(const char* what, double ours, double peer)
{
    if (peer < 0)
        Fail("a peer failed");
    std::printf("%-44s ours %9.2f ms  peer %9.2f ms  ratio %.2f\n", what, ours, peer, ours / peer);
}

// Reads the memory resident now, not the peak. atol skips the blanks after the six characters of
// the label and stops at the unit. Gives 0 if the line isn't found.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Writes the slices and returns their paths in slice order, which the merge and both peers then
// follow. They share one study and series, while the instance UID and number differ for each.
std::vector<std::string> MakeSlices(const fs::path& folder, UINT count)
{
    std::vector<std::string> paths;
    // One buffer serves all slices, since each pass overwrites every sample.
    std::vector<uint16_t> samples(kSide * kSide);
    for (UINT i = 0; i < count; ++i) {
        const Ko::Dicom::Dataset d;
        SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.2", TRUE);
        SetDicomString(d, 0x00080018, ("1.2.826.0.1.3680043.2.1143.9." + std::to_string(i + 1)).c_str(), TRUE);
        SetDicomString(d, 0x0020000D, "1.2.826.0.1.3680043.2.1143.9", TRUE);
        SetDicomString(d, 0x0020000E, "1.2.826.0.1.3680043.2.1143.9.0", TRUE);
        SetDicomString(d, 0x00080060, "CT", TRUE);
        SetDicomString(d, 0x00200013, std::to_string(i + 1).c_str(), TRUE);
        // Positions fall by 1 mm from z = 300, in step with the slice thickness of 1: slice 0 lies
        // at 300 and slice 299 at 1. The backslash separates the three values.
        SetDicomStringList(d, 0x00200032, ("0\\0\\" + std::to_string(300.0 - i)).c_str(), TRUE, "\\");
        SetDicomString(d, 0x00180050, "1", TRUE);
        SetDicomString(d, 0x00281050, "1200", TRUE);
        SetDicomString(d, 0x00281051, "800", TRUE);
        const Ko::Dicom::Image image = CreateDatasetImage(d, kExplicitVrLittleEndianUid, kSide, kSide, Ko::Gray16, 96, 96);
        for (UINT y = 0; y < kSide; ++y)
            for (UINT x = 0; x < kSide; ++x) {
                const int dx = static_cast<int>(x) - 256, dy = static_cast<int>(y) - 256;
                // A disc of radius 200 round the centre holds the pattern, and outside it is 0. At
                // x = 300, y = 256 in slice 5 the sample is 1000 + (300 ^ 256 ^ 5) = 1041. The
                // slice number in the XOR makes the slices differ.
                samples[y * kSide + x] =
                    static_cast<uint16_t>((dx * dx + dy * dy < 200 * 200 ? 1000 + (x ^ y ^ i) % 800 : 0) & 0xFFF);
            }
        if (!image.SetFrame(0, CreateBitmapFromPixels(kSide, kSide, Ko::Gray16, 96, 96, samples.data(),
                                                      samples.size() * 2)))
            Fail("cannot store a slice");
        paths.push_back((folder / ("CT" + std::to_string(i))).string());
        if (Ko_WriteDicomFile(d.Get(), Ko::Path(paths.back().c_str()).Get()) != 0)
            Fail("cannot write a slice");
    }
    return paths;
}

}  // namespace

int main(int argc, char** argv)
{
    const UINT count = argc > 1 ? static_cast<UINT>(std::atoi(argv[1])) : 300;
    void* module = dlopen(QM_IMAGE_WRAPPERS_PEER_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!module)
        Fail(dlerror());
    using LoadAll = double (*)(const char* const*, int);
    using MergeSplit = double (*)(const char* const*, int, double*);
    // The function types must be kept in step by hand with the module's entries, as dlsym gives
    // only an address. The merge entry returns one time and hands back the other through its last
    // argument.
    const auto peerLoadAll = reinterpret_cast<LoadAll>(dlsym(module, "peer_load_all"));
    const auto peerMergeSplit = reinterpret_cast<MergeSplit>(dlsym(module, "peer_merge_split"));
    if (!peerLoadAll || !peerMergeSplit)
        Fail("the peer module lacks its entries");
    char pattern[] = "/tmp/qm-bench-image-wrappers-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    const std::vector<std::string> paths = MakeSlices(folder, count);
    std::vector<const char*> cpaths;
    // These pointers borrow from the strings in paths, which must stay alive and unchanged until
    // the last peer call.
    for (const std::string& path : paths)
        cpaths.push_back(path.c_str());
    std::printf("%u CT slices of 512 x 512 x 16 bits\n", count);

    // The merge first, so its peak is not hidden under later work.
    {
        CKoDicomDatasetArray slices;
        for (const std::string& path : paths)
            slices.Add(Ko::Dicom::Dataset(Ko::Path(path.c_str())));
        // Two bytes per sample: 300 slices of 512 x 512 make 150 MiB.
        const double volumeMiB = count * kSide * kSide * 2.0 / (1024.0 * 1024.0);
        // Taken with the slices loaded but before the merge, so that the difference from the peak
        // below leaves the slices out.
        const long before = ResidentKb();
        Ko::Dicom::Dataset volume = BuildMultiFrameDataset(slices, nullptr);
        if (!volume)
            Fail("the merge failed");
        // The peak is the highest value since the process started. It describes the merge only as
        // long as nothing before it needed more memory.
        const double peakMiB = (PeakKb() - before) / 1024.0;
        std::printf("merge peak above the slices: %.1f MiB for a %.1f MiB volume (%.2f times)\n", peakMiB, volumeMiB,
                    peakMiB / volumeMiB);
        // Frees the first volume, so the timed merges don't run with a second one in memory.
        volume = Ko::Dicom::Dataset(nullptr);
        // The merged volume is a temporary that is destroyed within the lambda, so its release is
        // part of the timed work.
        const double merge = BestMs([] {}, [&] {
            if (!BuildMultiFrameDataset(slices, nullptr))
                Fail("the merge failed");
        });
        // Built again outside the timing, as input for the split.
        volume = BuildMultiFrameDataset(slices, nullptr);
        const double split = BestMs([] {}, [&] {
            CKoDicomDatasetArray frames;
            if (SplitMultiFrameDatasetToArray(volume, frames, nullptr, FALSE, 0) != static_cast<INT_PTR>(count))
                Fail("the split failed");
        });
        double peerSplit = 0;
        // Fills peerSplit as well, so this call has to come before the second report.
        const double peerMerge = peerMergeSplit(cpaths.data(), static_cast<int>(count), &peerSplit);
        Report("merge of the slices", merge, peerMerge);
        Report("split of the volume", split, peerSplit);
    }
    {
        // The list is new in each run. Without that, files would pile up from run to run and the
        // count below would no longer match.
        const double ours = BestMs([] {}, [&] {
            CKoDicomImageWrapperList list;
            for (const std::string& path : paths)
                if (!list.AddFromFile(path.c_str()))
                    Fail("a file could not be loaded");
            // The number of loaded images must equal the number of files, so a partial load ends
            // the benchmark instead of giving a short time.
            if (list.LoadAllImages(nullptr, 0, nullptr) != static_cast<INT_PTR>(count))
                Fail("not every frame was decoded");
        });
        Report("LoadAllImages (load, 8-bit frames)", ours, peerLoadAll(cpaths.data(), static_cast<int>(count)));
    }
    PrintPeakMemory();
    fs::remove_all(folder);
    return 0;
}
