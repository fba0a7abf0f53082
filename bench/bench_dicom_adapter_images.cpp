// The image adapters against DCMTK (and GDCM for JPEG 2000) in the same
// process, on the same files:
//  - FillImageAttributes on a dental image against reading the same 60 tags
//    with DcmDataset::findAndGetOFString (searchIntoSub), per image;
//  - every frame of a 16-bit CT (512 x 512) as an 8-bit image
//    (GetDatasetFrameImage) against DicomImage's 8-bit output (min-max
//    window), native and JPEG-LS, and JPEG 2000 against GDCM's decoder;
//  - ChangeImageCompression of the native CT to kinds 2 (lossless JPEG),
//    4 (JPEG-LS) and 6 (JPEG 2000) against DcmDataset::chooseRepresentation
//    (2, 4) and gdcm::ImageChangeTransferSyntax (6).
// Prints each ratio (ours / peer; below 1 is faster) and the peak memory.
//   bench_dicom_adapter_images [frames (default 300)]
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_attributes.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/pixel_holders.h"
#include "dicom_adapters/teeth_coding.h"

namespace {

namespace fs = std::filesystem;
// Each decoded frame adds a byte here. Writes to a volatile must be carried out, so the compiler
// cannot treat the decoded pixels as unused.
volatile uint64_t g_sink;

// Ends the process at once, so the callers go on without checking a result. The temporary folder
// stays behind, because main removes it only at its end.
void Fail(const char* what)
{
    std::fprintf(stderr, "bench_dicom_adapter_images: %s\n", what);
    std::exit(1);
}

// Both times must be in the same unit, milliseconds. Ours at 5 ms against a peer at 10 ms prints a
// ratio of 0.50.
void Report(const char* what, double ours, double peer)
{
    std::printf("%-44s ours %9.2f ms  peer %9.2f ms  ratio %.2f\n", what, ours, peer, ours / peer);
}

// Ko_WriteDicomFile reports success as 0, and any other result ends the run.
void Write(const Ko::Dicom::Dataset& d, const std::string& path)
{
    if (Ko_WriteDicomFile(d.Get(), Ko::Path(path.c_str()).Get()) != 0)
        Fail("cannot write a file");
}

// Builds a dataset of text, date, time and number attributes, with no frames stored, and returns
// the path of its file. Both sides read that file, so they search the same elements.
std::string MakeDentalImage(const fs::path& folder)
{
    const Ko::Dicom::Dataset d;
    // A tag is the group in the high 16 bits and the element in the low 16: 0x00100020 is
    // (0010,0020).
    const uint32_t texts[] = {0x00100020, 0x00101000, 0x00100040, 0x0020000D, 0x00080050, 0x00080090,
                              0x00081050, 0x00081030, 0x00324000, 0x00200010, 0x0020000E, 0x0008103E,
                              0x00204000, 0x00081070, 0x00080070, 0x00081090, 0x00181000, 0x00181020,
                              0x00081010, 0x00080080, 0x00080081, 0x00081040, 0x00101081};
    for (const uint32_t tag : texts)
        SetDicomString(d, tag, "Some text of an ordinary length", TRUE);
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.1.3", TRUE);
    SetDicomString(d, 0x00080018, "1.2.826.0.1.3680043.2.1143.1.2.3", TRUE);
    SetDicomString(d, 0x00100010, "Doe^Jane^M", TRUE);
    SetDicomString(d, 0x00080060, "IO", TRUE);
    // The last argument is the separator, so this text holds three values: ORIGINAL, PRIMARY and
    // BITEWING.
    SetDicomStringList(d, 0x00080008, "ORIGINAL\\PRIMARY\\BITEWING", TRUE, "\\");
    for (const uint32_t date : {0x00100030u, 0x00080020u, 0x00080021u, 0x00080022u, 0x00080023u, 0x00080012u})
        SetDicomString(d, date, "20260317", TRUE);
    for (const uint32_t time : {0x00080030u, 0x00080031u, 0x00080032u, 0x00080033u, 0x00080013u})
        SetDicomString(d, time, "101500", TRUE);
    for (const uint32_t number : {0x00200011u, 0x00200012u, 0x00200013u, 0x00181152u, 0x00181150u, 0x00181151u})
        SetDicomString(d, number, "7", TRUE);
    SetDicomString(d, 0x00180060, "70", TRUE);
    // The braces zero every field, so only the four low bits of adultTeeth are set when the
    // selection is written.
    tagOSPTeethSelection teeth{};
    teeth.adultTeeth = 0x0F;
    WriteTeethSelectionToDataset(d, &teeth);
    const std::string path = (folder / "dental.dcm").string();
    Write(d, path);
    return path;
}

// Writes an uncompressed multi-frame file with a patterned disc on a zero background. main derives
// the JPEG-LS and JPEG 2000 copies from it, so all the frame tests show the same samples.
std::string MakeCt(const fs::path& folder, UINT frames)
{
    constexpr UINT kSide = 512;
    const Ko::Dicom::Dataset d;
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.2", TRUE);
    SetDicomString(d, 0x00080018, "1.2.826.0.1.3680043.2.1143.1.2.4", TRUE);
    SetDicomString(d, 0x00080060, "CT", TRUE);
    const Ko::Dicom::Image image =
        CreateDatasetImage(d, kExplicitVrLittleEndianUid, kSide, kSide, Ko::Gray16, 96, 96);
    // One buffer serves all frames and is filled again in full for each. It holds 262,144 samples,
    // and the length passed below is in bytes, hence the factor 2.
    std::vector<uint16_t> samples(kSide * kSide);
    for (UINT f = 0; f < frames; ++f) {
        for (UINT y = 0; y < kSide; ++y)
            for (UINT x = 0; x < kSide; ++x) {
                const int dx = static_cast<int>(x) - 256, dy = static_cast<int>(y) - 256;
                // Inside a radius of 200 around (256, 256) a sample is 1000 to 1799, outside it is
                // 0. The centre is 1000 in frame 0 and 1005 in frame 5, as 256 ^ 256 ^ 5 is 5, so
                // the frames differ. The 12-bit mask changes none of these values.
                samples[y * kSide + x] =
                    static_cast<uint16_t>((dx * dx + dy * dy < 200 * 200 ? 1000 + (x ^ y ^ f) % 800 : 0) & 0xFFF);
            }
        const Ko::Bitmap frame = CreateBitmapFromPixels(kSide, kSide, Ko::Gray16, 96, 96, samples.data(),
                                                        samples.size() * 2);
        if (!image.SetFrame(f, frame))
            Fail("cannot store a frame");
    }
    // The frames were stored through image, which was created on d, so writing d saves them as
    // well.
    const std::string path = (folder / "ct.dcm").string();
    Write(d, path);
    return path;
}

// Takes the frame count from the file, not from the command line. The dataset is opened once,
// before BestMs, and serves all its runs.
double OursFrames(const std::string& path)
{
    const Ko::Dicom::Dataset d{Ko::Path(path.c_str())};
    const UINT count = GetDatasetFrameCount(d);
    double ms = BestMs([] {}, [&] {
        for (UINT f = 0; f < count; ++f) {
            // The caller owns the returned image. The unique_ptr frees it before the next frame,
            // so decoded frames do not pile up in the peak memory.
            std::unique_ptr<COIPImage> image(GetDatasetFrameImage(d, f, FALSE, 0));
            if (!image)
                Fail("a frame could not be decoded");
            g_sink = g_sink + image->GetPixels()[0];
        }
    });
    return ms;
}

// ChangeImageCompression alters d in place, so the first callable loads the file again and each
// run starts from native pixels. peer_change splits its loading and its conversion in the same
// way.
double OursChange(const std::string& path, int kind)
{
    Ko::Dicom::Dataset d(nullptr);
    return BestMs([&] { d = Ko::Dicom::Dataset(Ko::Path(path.c_str())); }, [&] {
        if (!ChangeImageCompression(d, kind))
            Fail("ChangeImageCompression failed");
    });
}

using PeerTags = double (*)(const char*, int);
using PeerFrames = double (*)(const char*);
using PeerChange = double (*)(const char*, int);

// The cast is unchecked: T has to match the signature of the extern "C" function with that name in
// the peer module. A name that is not found ends the run with that name as the message.
template <class T>
T PeerEntry(void* module, const char* name)
{
    auto entry = reinterpret_cast<T>(dlsym(module, name));
    if (!entry)
        Fail(name);
    return entry;
}

// The peers return a negative number on failure instead of ending the process. Stopping here keeps
// a -1 from being printed as a time and a ratio.
double Checked(double ms)
{
    if (ms < 0)
        Fail("a peer failed");
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    const UINT frames = argc > 1 ? static_cast<UINT>(std::atoi(argv[1])) : 300;
    // RTLD_DEEPBIND lets the module find its own codec functions before the program's functions of
    // the same name, and RTLD_LOCAL keeps its names from serving later lookups by others. RTLD_NOW
    // makes a missing symbol fail here and not in the middle of a timed run.
    void* module = dlopen(QM_ADAPTER_IMAGES_PEER_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!module)
        Fail(dlerror());
    const auto peerTags = PeerEntry<PeerTags>(module, "peer_read_tags");
    const auto peerDcmtkFrames = PeerEntry<PeerFrames>(module, "peer_dcmtk_frames");
    const auto peerGdcmFrames = PeerEntry<PeerFrames>(module, "peer_gdcm_frames");
    const auto peerChange = PeerEntry<PeerChange>(module, "peer_change");
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/qm-bench-adapter-images-XXXXXX";
    const fs::path folder = mkdtemp(pattern);

    const std::string dental = MakeDentalImage(folder);
    {
        const Ko::Dicom::Dataset d{Ko::Path(dental.c_str())};
        constexpr int kRounds = 200;
        tagImageAttributes record;
        // One call is too short to time well, so each run does 200 and the result is divided: 10
        // ms would give 0.05 ms per image. peer_read_tags divides by the rounds itself, so its
        // result is used as it is.
        const double ours = BestMs([] {}, [&] {
            for (int i = 0; i < kRounds; ++i)
                FillImageAttributes(d, record);
        }) / kRounds;
        const double peer = Checked(peerTags(dental.c_str(), kRounds));
        Report("FillImageAttributes per image", ours, peer);
    }

    const std::string native = MakeCt(folder, frames);
    const std::string ls = (folder / "ct-ls.dcm").string();
    const std::string j2k = (folder / "ct-j2k.dcm").string();
    {
        const Ko::Dicom::Dataset d{Ko::Path(native.c_str())};
        if (!ChangeImageCompression(d, CompressionLsLosslessJpeg))
            Fail("no JPEG-LS copy");
        Write(d, ls);
        // A second load of the native file: d already holds JPEG-LS data by now, and this copy has
        // to start from the uncompressed frames.
        const Ko::Dicom::Dataset e{Ko::Path(native.c_str())};
        if (!ChangeImageCompression(e, CompressionLosslessJ2k))
            Fail("no JPEG 2000 copy");
        Write(e, j2k);
    }
    std::printf("CT of %u frames of 512 x 512 x 16 bits\n", frames);
    Report("frames to 8 bits, native (DicomImage)", OursFrames(native), Checked(peerDcmtkFrames(native.c_str())));
    Report("frames to 8 bits, JPEG-LS (DicomImage)", OursFrames(ls), Checked(peerDcmtkFrames(ls.c_str())));
    // The two sides do different work here: ours decodes and converts to 8 bits, while the peer
    // stops at the raw samples.
    Report("frames decoded, JPEG 2000 (GDCM decode only)", OursFrames(j2k), Checked(peerGdcmFrames(j2k.c_str())));

    // The number for the peer must name the same coding as our constant. peer_change sends 6 to
    // GDCM, takes 2 as lossless JPEG and treats any other number as JPEG-LS.
    Report("to kind 2, lossless JPEG (chooseRepresentation)", OursChange(native, CompressionLosslessJpeg),
           Checked(peerChange(native.c_str(), 2)));
    Report("to kind 4, JPEG-LS (chooseRepresentation)", OursChange(native, CompressionLsLosslessJpeg),
           Checked(peerChange(native.c_str(), 4)));
    Report("to kind 6, JPEG 2000 (ImageChangeTransferSyntax)", OursChange(native, CompressionLosslessJ2k),
           Checked(peerChange(native.c_str(), 6)));
    // main never resets the peak, and the peers run in this same process, so the figure covers
    // both sides and the making of the test files.
    PrintPeakMemory();
    fs::remove_all(folder);
    return 0;
}
