// The export of stored images as compressed DICOM and the folder import,
// each against its peer's own library in the same process:
//  - N DX images of 3000 x 2400 12-bit (default 100) exported as derived
//    DICOM with RLE and with JPEG 2000 lossless (ours: the wrapper read,
//    the image prepared, encoded and written under a temporary name) against
//    what dcmcrle does (DCMTK's RLE encoder through chooseRepresentation) and
//    what gdcmconv --j2k does (GDCM's ImageChangeTransferSyntax), each
//    reading the same file and writing its result;
//  - M CR images (default 1000) imported from a folder into a scratch image
//    database as they are (ours: ImportImages, each file read, stored and
//    entered) against what dcmqridx does over copies of the files (DCMTK's
//    index database handle, each copy read and entered into its index).
//    The peer flushes nothing to disk, while ours syncs each image file, its
//    stamp and the database file's slot, change byte and counter (five
//    fsyncs an image); a second peer run syncs each copy and the index
//    after each entry (two an image) for a nearer durability.
// The images are big and J2K encoding is slow, so each side makes one run
// over all files after a warm-up on one. Prints each time, the ratio
// (ours / peer; below 1 is faster) and the peak memory.
//   bench_export_import [folder (default /tmp)] [DX count] [CR count]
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
#include "bench_peak_memory.h"
#include "bench_scratch_home.h"
#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/pixel_holders.h"
#include "imaging/image.h"
#include "import_export/export_image_saving.h"
#include "import_export/image_import.h"
#include "platform/ui/message_box.h"
#include "utility/last_error.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRle = 1, kJpeg2000 = 6, kDicomFormat = 4;

void Fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "bench_export_import: %s %s\n", what, detail);
    std::exit(1);
}

double Ms(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A 12-bit monochrome image with a smooth ground and some texture, so the
// encoders have real work; DX or CR by the class.
void WriteImage(const fs::path& path, bool dx, int index, UINT width, UINT height)
{
    const Ko::Dicom::Dataset d;
    const std::string uid = "1.2.826.0.1.3680043.2.1143.78." + std::string(dx ? "1." : "2.") + std::to_string(index);
    SetDicomString(d, 0x00080016, dx ? "1.2.840.10008.5.1.4.1.1.1.1" : "1.2.840.10008.5.1.4.1.1.1", TRUE);
    SetDicomString(d, 0x00080018, uid.c_str(), TRUE);
    SetDicomString(d, 0x0020000D, "1.2.826.0.1.3680043.2.1143.78.9", TRUE);
    SetDicomString(d, 0x0020000E, dx ? "1.2.826.0.1.3680043.2.1143.78.9.1" : "1.2.826.0.1.3680043.2.1143.78.9.2",
                   TRUE);
    SetDicomString(d, 0x00080060, dx ? "DX" : "CR", TRUE);
    SetDicomString(d, 0x00100010, "BENCH^EXPORT", TRUE);
    SetDicomString(d, 0x00100020, "B78", TRUE);
    SetDicomString(d, 0x00200013, std::to_string(index + 1).c_str(), TRUE);
    const Ko::Dicom::Image image = CreateDatasetImage(d, kExplicitVrLittleEndianUid, width, height, Ko::Gray16, 96, 96);
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 2);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * width + x;
            const uint16_t v = static_cast<uint16_t>((x + y * 2 + ((x * 7 + y * 3 + index) % 23)) & 0xFFF);
            bytes[at * 2] = static_cast<uint8_t>(v & 0xFF);
            bytes[at * 2 + 1] = static_cast<uint8_t>(v >> 8);
        }
    const Ko::Bitmap frame = CreateBitmapFromPixels(width, height, Ko::Gray16, 96, 96, bytes.data(), bytes.size());
    if (!image.SetFrame(0, frame))
        Fail("cannot store a frame");
    SetDicomString(d, 0x00281050, "2048", TRUE);
    SetDicomString(d, 0x00281051, "4096", TRUE);
    if (Ko_WriteDicomFile(d.Get(), Ko::Path(path.c_str()).Get()) != 0)
        Fail("cannot write a source file", path.c_str());
}

// Ours: one image exported as derived DICOM with the compression.
void ExportOne(const fs::path& source, const fs::path& target, int32_t compression)
{
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_exportFileFormat = kDicomFormat;
        f.m_exportCompression = compression;
    });
    CKoDicomImageWrapper wrapper;
    if (!wrapper.LoadFromFile(source.c_str()) || wrapper.LoadImages(nullptr) == 0)
        Fail("load", source.c_str());
    std::unique_ptr<COIPImage> prepared(
        qm::import_export::PrepareImageForExport(wrapper.GetFrameImage(0), &wrapper, RECT{}, FALSE));
    if (!prepared || !qm::import_export::SaveExportImage(prepared.get(), &wrapper, target.c_str()))
        Fail("export", OSPLastError);
}

using ChangePeer = int (*)(const char* source, const char* target, int kind);
using IndexPeer = int (*)(const char* storage, const char* const* files, int count, int durable);

}  // namespace

int main(int argc, char** argv)
{
    const fs::path base = fs::path(argc > 1 ? argv[1] : "/tmp") / ("qm-bench-export-import-" +
                                                                    std::to_string(getpid()));
    const int dxCount = argc > 2 ? std::atoi(argv[2]) : 100;
    const int crCount = argc > 3 ? std::atoi(argv[3]) : 1000;
    if (dxCount < 1 || crCount < 1)
        Fail("the counts must be positive");
    fs::create_directories(base);
    // The import's log goes to the data root's Logs, which defaults to one in XDG_DATA_HOME.
    PointUserFoldersInto(base);
    qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest& request) {
        std::fprintf(stderr, "box %s: %s\n", request.caption.c_str(), request.text.c_str());
        return IDOK;
    });
    void* module = dlopen(QM_EXPORT_IMPORT_PEER_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!module)
        Fail("cannot load the peer module", dlerror());
    const auto change = reinterpret_cast<ChangePeer>(dlsym(module, "peer_change_syntax"));
    const auto index = reinterpret_cast<IndexPeer>(dlsym(module, "peer_index_files"));
    if (!change || !index)
        Fail("the peer module lacks its entries");

    // The export.
    const fs::path dx = base / "dx", ours = base / "ours", peers = base / "peer";
    for (const fs::path& folder : {dx, ours, peers})
        fs::create_directories(folder);
    std::vector<fs::path> sources;
    for (int i = 0; i < dxCount; ++i) {
        sources.push_back(dx / ("dx" + std::to_string(i) + ".dcm"));
        WriteImage(sources.back(), true, i, 3000, 2400);
    }
    for (const auto& [compression, name] : {std::pair{kRle, "RLE"}, std::pair{kJpeg2000, "JPEG 2000 lossless"}}) {
        ResetPeakMemory();
        ExportOne(sources[0], ours / "warm.DCM", compression);
        const double our = Ms([&] {
            for (size_t i = 0; i < sources.size(); ++i)
                ExportOne(sources[i], ours / ("dx" + std::to_string(i) + ".DCM"), compression);
        });
        const long ourPeak = PeakKibSinceReset();
        ResetPeakMemory();
        if (change(sources[0].c_str(), (peers / "warm.dcm").c_str(), compression) != 0)
            Fail("the peer failed on", name);
        const double peer = Ms([&] {
            for (size_t i = 0; i < sources.size(); ++i)
                if (change(sources[i].c_str(), (peers / ("dx" + std::to_string(i) + ".dcm")).c_str(), compression) !=
                    0)
                    Fail("the peer failed on", name);
        });
        const long peerPeak = PeakKibSinceReset();
        std::printf("%d DX 3000 x 2400 as %-18s ours %9.0f ms  peer (%s) %9.0f ms  ratio %.2f  peak ours %.0f MiB, "
                    "peer %.0f MiB\n",
                    dxCount, name, our, compression == kRle ? "DCMTK RLE, as dcmcrle" : "GDCM, as gdcmconv --j2k",
                    peer, our / peer, ourPeak / 1024.0, peerPeak / 1024.0);
        std::fflush(stdout);
        for (const fs::path& folder : {ours, peers}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
    }
    fs::remove_all(dx);

    // The import.
    const fs::path cr = base / "cr";
    fs::create_directories(cr);
    std::vector<std::string> names;
    for (int i = 0; i < crCount; ++i) {
        names.push_back((cr / ("cr" + std::to_string(i) + ".dcm")).string());
        WriteImage(names.back(), false, i, 512, 512);
    }
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_databaseEngines = 1;
    theConfiguration.m_autoAddToStore = 0;
    fs::create_directories(base / "database");
    if (!theImageDatabase.Mount((base / "database").c_str()))
        Fail("mount", OSPLastError);
    ResetPeakMemory();
    UINT imported = 0;
    const double our = Ms([&] {
        qm::import_export::ImageImportRequest request;
        request.folder = cr.c_str();
        request.pattern = "*.dcm";
        request.asIs = TRUE;
        request.updateCompression = FALSE;
        request.unattended = TRUE;
        imported = qm::import_export::ImportImages(InstalledImageStoreContext(), request);
    });
    const long ourPeak = PeakKibSinceReset();
    if (imported != static_cast<UINT>(crCount))
        Fail("imported", std::to_string(imported).c_str());
    std::vector<const char*> paths;
    for (const std::string& name : names)
        paths.push_back(name.c_str());
    for (const int durable : {0, 1}) {
        const fs::path storage = base / (durable ? "storage-synced" : "storage");
        ResetPeakMemory();
        int indexed = 0;
        const double peer = Ms([&] { indexed = index(storage.c_str(), paths.data(), crCount, durable); });
        const long peerPeak = PeakKibSinceReset();
        if (indexed != crCount)
            Fail("the peer indexed", std::to_string(indexed).c_str());
        std::printf("%d CR 512 x 512 imported         ours %9.0f ms  peer (DCMTK index, as dcmqridx over copies%s) "
                    "%9.0f ms  ratio %.2f  peak ours %.0f MiB, peer %.0f MiB\n",
                    crCount, our, durable ? ", each copy and the index synced" : ", nothing synced", peer, our / peer,
                    ourPeak / 1024.0, peerPeak / 1024.0);
        std::fflush(stdout);
    }
    PrintPeakMemory();
    fs::remove_all(base);
    return 0;
}
