// A DICOM image written as a JPEG file at quality 100 for another program
// (the export's file writer: read the file, decode frame 0, encode, write
// under a temporary name and rename) against DCMTK doing the same work in
// the same process (DicomImage from the file, rendered to 8 bits, its JPEG
// plug-in at quality 100 with 4:2:0 sampling, as libjpeg's defaults give
// ours). Two sources: a 2400 x 1800 RGB secondary capture and a 2000 x 2500
// 12-bit monochrome CR with its window in the file. Prints each ratio (ours
// / peer; below 1 is faster) and the peak memory.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/pixel_holders.h"
#include "import_export/export_image_saving.h"

namespace {

namespace fs = std::filesystem;

// Ends the process, so callers carry on after a check as if the checked value were good. The exit
// happens wherever the failure is met, before main reaches its clean-up of the temporary folder.
void Fail(const char* what)
{
    std::fprintf(stderr, "bench_image_export: %s\n", what);
    std::exit(1);
}

// Builds one source image in memory, writes it into the folder and returns its path. The flag
// picks everything that must agree: SOP class, modality, pixel format, bytes per pixel and file
// name.
std::string MakeImage(const fs::path& folder, bool colour, UINT width, UINT height)
{
    const Ko::Dicom::Dataset d;
    SetDicomString(d, 0x00080016, colour ? "1.2.840.10008.5.1.4.1.1.7" : "1.2.840.10008.5.1.4.1.1.1", TRUE);
    SetDicomString(d, 0x00080018, colour ? "1.2.826.0.1.3680043.2.1143.78.1" : "1.2.826.0.1.3680043.2.1143.78.2",
                   TRUE);
    SetDicomString(d, 0x0020000D, "1.2.826.0.1.3680043.2.1143.78", TRUE);
    SetDicomString(d, 0x0020000E, "1.2.826.0.1.3680043.2.1143.78.0", TRUE);
    SetDicomString(d, 0x00080060, colour ? "OT" : "CR", TRUE);
    SetDicomString(d, 0x00100010, "BENCH^EXPORT", TRUE);
    SetDicomString(d, 0x00100020, "B2", TRUE);
    const Ko::PixelFormat format = colour ? Ko::Rgb24 : Ko::Gray16;
    const Ko::Dicom::Image image = CreateDatasetImage(d, kExplicitVrLittleEndianUid, width, height, format, 96, 96);
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * (colour ? 3 : 2));
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * width + x;
            if (colour) {
                // The casts keep the low 8 bits, so the ramps wrap round. At x = 300, y = 10 the
                // red value is 300 + 3000 % 31 = 324, stored as 68.
                bytes[at * 3] = static_cast<uint8_t>(x + (x * y) % 31);
                bytes[at * 3 + 1] = static_cast<uint8_t>(y * 2);
                bytes[at * 3 + 2] = static_cast<uint8_t>((x ^ y) + 7);
            } else {
                // The mask keeps the sample within 12 bits. At x = 1999, y = 2499 the sum is 5997
                // + 4998 + 1 = 10996, which leaves 2804 (0xAF4), stored as F4 0A.
                const uint16_t v = static_cast<uint16_t>((x * 3 + y * 2 + (x * y) % 97) & 0xFFF);
                bytes[at * 2] = static_cast<uint8_t>(v & 0xFF);
                bytes[at * 2 + 1] = static_cast<uint8_t>(v >> 8);
            }
        }
    const Ko::Bitmap frame = CreateBitmapFromPixels(width, height, format, 96, 96, bytes.data(), bytes.size());
    if (!image.SetFrame(0, frame))
        Fail("cannot store a frame");
    if (!colour) {
        // Centre 2048 and width 4096 span the whole 12-bit range. The peer selects the first
        // window of the file for monochrome images, so these two values have to be in the dataset
        // before it is written.
        SetDicomString(d, 0x00281050, "2048", TRUE);
        SetDicomString(d, 0x00281051, "4096", TRUE);
    }
    const std::string path = (folder / (colour ? "colour.dcm" : "cr12.dcm")).string();
    if (Ko_WriteDicomFile(d.Get(), Ko::Path(path.c_str()).Get()) != 0)
        Fail("cannot write a source file");
    return path;
}

// Gives the best time in milliseconds, or -1 if even one run failed. The flag carries the failure
// out of the timed lambda, which returns nothing. Each run starts from a new wrapper, so loading
// and decoding are timed as well as encoding.
double Ours(const std::string& source, const std::string& target)
{
    bool failed = false;
    const double ms = BestMs([&] {
        CKoDicomImageWrapper wrapper;
        if (!wrapper.LoadFromFile(source.c_str()) ||
            !qm::import_export::SaveImageFileOfWrapper(target.c_str(), &wrapper, 0))
            failed = true;
    });
    return failed ? -1 : ms;
}

}  // namespace

int main()
{
    // Deep binding makes the module look up names in its own libraries before the global ones, and
    // RTLD_LOCAL keeps its names away from modules loaded later. Without this the JPEG functions
    // of the two sides, which share names, could be mixed up.
    void* module = dlopen(QM_IMAGE_EXPORT_PEER_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!module)
        Fail(dlerror());
    using Peer = double (*)(const char*, const char*, int);
    // The compiler can't check this cast: the Peer type must be kept in step by hand with the
    // extern "C" function in the peer module.
    const auto peer = reinterpret_cast<Peer>(dlsym(module, "peer_dicom_to_jpeg"));
    if (!peer)
        Fail("peer_dicom_to_jpeg");
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qm-bench-image-export-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    struct Case {
        const char* name;
        bool colour;
        UINT width, height;
    };
    // Both cases write to the same two JPEG names, so the file sizes have to be read before the
    // next case overwrites them.
    for (const Case& c : {Case{"2400 x 1800 RGB", true, 2400, 1800}, Case{"2000 x 2500 12-bit CR", false, 2000, 2500}}) {
        const std::string source = MakeImage(folder, c.colour, c.width, c.height);
        const fs::path ours = folder / "ours.jpg", theirs = folder / "peer.jpg";
        const double ourMs = Ours(source, ours.string());
        const double peerMs = peer(source.c_str(), theirs.string().c_str(), 100);
        if (ourMs < 0)
            Fail("our export failed");
        if (peerMs < 0)
            Fail("the peer failed");
        std::printf("%-22s DICOM -> JPEG q100   ours %8.2f ms (%7ju bytes)  peer %8.2f ms (%7ju bytes)  ratio %.2f\n",
                    c.name, ourMs, static_cast<uintmax_t>(fs::file_size(ours)), peerMs,
                    static_cast<uintmax_t>(fs::file_size(theirs)), ourMs / peerMs);
    }
    PrintPeakMemory();
    fs::remove_all(folder);
    return 0;
}
