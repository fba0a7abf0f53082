// The retrieved-images page's threaded image extraction
// (ExtractImagesThreaded: one worker per processor, NUMBER_OF_PROCESSORS)
// against DCMTK's DicomImage decoding the same files on the same number of
// threads, in the same process: 300 compressed 16-bit images (600 x 800,
// every other one JPEG lossless, the rest JPEG-LS lossless), every frame to
// an 8-bit image, the files already read in on both sides. Once with one
// worker, once with one per processor. Prints each ratio (ours / peer; below
// 1 is faster), each side's peak memory above what was resident before it
// (ours holding its images read in and decoded, the peer its own) and the
// process's peak.
//   bench_pages_extraction [images (default 300)] [workers (default: 1, then one per processor)]
// Given a worker count, it runs that one alone, so that each side's peak is
// measured in a process that nothing else has run in.
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/pixel_holders.h"
#include "pages/threaded_image_extraction.h"

namespace {

namespace fs = std::filesystem;

void Fail(const char* what)
{
    std::fprintf(stderr, "bench_pages_extraction: %s\n", what);
    std::exit(1);
}

std::string MakeImage(const fs::path& folder, int index)
{
    constexpr UINT kWidth = 600, kHeight = 800;
    const Ko::Dicom::Dataset d;
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.1.3", TRUE);
    const std::string sop = "1.2.826.0.1.3680043.2.1143.9." + std::to_string(index);
    SetDicomString(d, 0x00080018, sop.c_str(), TRUE);
    SetDicomString(d, 0x00080060, "IO", TRUE);
    const Ko::Dicom::Image image = CreateDatasetImage(d, kExplicitVrLittleEndianUid, kWidth, kHeight, Ko::Gray16, 96, 96);
    std::vector<uint16_t> samples(kWidth * kHeight);
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
            samples[y * kWidth + x] = static_cast<uint16_t>((x * 3 + y * 2 + (x * y) % 97 + index * 31) & 0xFFF);
    const Ko::Bitmap frame =
        CreateBitmapFromPixels(kWidth, kHeight, Ko::Gray16, 96, 96, samples.data(), samples.size() * 2);
    if (!image.SetFrame(0, frame))
        Fail("cannot store a frame");
    if (!ChangeImageCompression(d, index % 2 == 0 ? CompressionLosslessJpeg : CompressionLsLosslessJpeg))
        Fail("no compressed image");
    const std::string path = (folder / ("image" + std::to_string(index) + ".dcm")).string();
    if (Ko_WriteDicomFile(d.Get(), Ko::Path(path.c_str()).Get()) != 0)
        Fail("cannot write a file");
    return path;
}

double Ours(const std::vector<std::string>& paths, int workers)
{
    const std::string count = std::to_string(workers);
    setenv("NUMBER_OF_PROCESSORS", count.c_str(), 1);
    if (GetExtractionWorkerCount() != workers)
        Fail("the worker count did not follow NUMBER_OF_PROCESSORS");
    std::unique_ptr<CKoDicomImageWrapperList> list;
    const double ms = BestMs(
        [&] {
            list = std::make_unique<CKoDicomImageWrapperList>();
            for (const std::string& path : paths)
                if (!list->AddFromFile(path.c_str()))
                    Fail("cannot read an image");
        },
        [&] { ExtractImagesThreaded(list.get(), FALSE); });
    for (INT_PTR i = 0; i < list->GetCount(); ++i)
        if ((*list)[i]->GetFrameCount() != 1)
            Fail("an image was not decoded");
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    const int images = argc > 1 ? std::atoi(argv[1]) : 300;
    void* module = dlopen(QM_PAGES_EXTRACTION_PEER_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!module)
        Fail(dlerror());
    using PeerDecode = double (*)(const char* const*, int, int);
    const auto peer = reinterpret_cast<PeerDecode>(dlsym(module, "peer_decode_files"));
    if (!peer)
        Fail("peer_decode_files");
    char pattern[] = "/tmp/qm-bench-pages-extraction-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    std::vector<std::string> paths;
    for (int i = 0; i < images; ++i)
        paths.push_back(MakeImage(folder, i));
    std::vector<const char*> names;
    for (const std::string& path : paths)
        names.push_back(path.c_str());
    const int processors = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::printf("%d images of 600 x 800 x 16 bits, JPEG lossless and JPEG-LS lossless in turn\n", images);
    // Resetting the high-water mark resets the process's too, so its peak is
    // kept across the resets. What the side before freed goes back to the
    // system first, or the next side would grow into it unseen.
    long processPeakKib = PeakKb();
    const auto startSide = [&] {
        processPeakKib = std::max(processPeakKib, PeakKibSinceReset());
        malloc_trim(0);
        ResetPeakMemory();
        return PeakKibSinceReset();
    };
    std::vector<int> workerCounts{1, processors};
    if (argc > 2)
        workerCounts = {std::max(1, std::atoi(argv[2]))};
    for (const int workers : workerCounts) {
        const long oursBefore = startSide();
        const double ours = Ours(paths, workers);
        const double oursPeakMib = static_cast<double>(PeakKibSinceReset() - oursBefore) / 1024.0;
        const long peerBefore = startSide();
        const double theirs = peer(names.data(), images, workers);
        if (theirs < 0)
            Fail("the peer failed");
        const double peerPeakMib = static_cast<double>(PeakKibSinceReset() - peerBefore) / 1024.0;
        std::printf("decode to 8 bits, %2d worker(s) (DicomImage)   ours %9.2f ms  peer %9.2f ms  ratio %.2f"
                    "  peak above start: ours %.1f MiB, peer %.1f MiB\n",
                    workers, ours, theirs, ours / theirs, oursPeakMib, peerPeakMib);
    }
    processPeakKib = std::max(processPeakKib, PeakKibSinceReset());
    std::printf("peak memory: %.1f MiB\n", static_cast<double>(processPeakKib) / 1024.0);
    fs::remove_all(folder);
    return 0;
}
