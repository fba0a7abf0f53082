// The single-image page's save as a derived instance (compression kind 2,
// JPEG lossless) against DCMTK doing the same work on the same file in the
// same process: a 3000 x 2400 x 16-bit JPEG lossless image read from its file
// and decoded, its pixels made the working image, then saved through the
// page's prompt (answered Yes, "Modified Image Saving" 2, into a scratch
// image database) and written as the new instance's file. The peer reads,
// decodes, encodes and writes the same pixels. Prints the ratio (ours /
// peer; below 1 is faster) and the peak memory.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "annotations/undo_redo.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/patients_database.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/pixel_holders.h"
#include "imaging/image.h"
#include "pages/single_image_saving.h"
#include "platform/ui/message_box.h"

namespace {

namespace fs = std::filesystem;

// One frame holds 3000 * 2400 = 7,200,000 samples, which is 14,400,000 bytes at 16 bits.
constexpr UINT kWidth = 3000, kHeight = 2400;

// Ends the process with status 1, so code after a failed check can rely on that check. The timed
// lambda in Ours sets a flag instead and leaves the reporting to main.
void Fail(const char* what)
{
    std::fprintf(stderr, "bench_single_image_saving: %s\n", what);
    std::exit(1);
}

// Builds the dataset uncompressed, stores its only frame, then compresses the dataset and writes
// it. The frame has to be in place before the compression change, which works on the pixels
// already there.
std::string MakeImage(const fs::path& folder)
{
    const Ko::Dicom::Dataset d;
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.1.1", TRUE);
    // main looks the stored file up by this same SOP Instance UID, so the two literals must change
    // together.
    SetDicomString(d, 0x00080018, "1.2.826.0.1.3680043.2.1143.77.1", TRUE);
    SetDicomString(d, 0x0020000D, "1.2.826.0.1.3680043.2.1143.77", TRUE);
    SetDicomString(d, 0x0020000E, "1.2.826.0.1.3680043.2.1143.77.0", TRUE);
    SetDicomString(d, 0x00080060, "DX", TRUE);
    SetDicomString(d, 0x00100010, "BENCH^SAVE", TRUE);
    SetDicomString(d, 0x00100020, "B1", TRUE);
    const Ko::Dicom::Image image = CreateDatasetImage(d, kExplicitVrLittleEndianUid, kWidth, kHeight, Ko::Gray16, 96, 96);
    std::vector<uint16_t> samples(static_cast<size_t>(kWidth) * kHeight);
    // A ramp with a small ripple, cut to 12 bits. At x = 100, y = 50 it gives 300 + 100 + 5000 %
    // 97 = 453; at x = 2999, y = 0 the sum 8997 wraps to 805.
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
            samples[static_cast<size_t>(y) * kWidth + x] = static_cast<uint16_t>((x * 3 + y * 2 + (x * y) % 97) & 0xFFF);
    const Ko::Bitmap frame =
        CreateBitmapFromPixels(kWidth, kHeight, Ko::Gray16, 96, 96, samples.data(), samples.size() * 2);
    if (!image.SetFrame(0, frame))
        Fail("cannot store a frame");
    if (!ChangeImageCompression(d, CompressionLosslessJpeg))
        Fail("no JPEG lossless image");
    const std::string path = (folder / "source.dcm").string();
    if (Ko_WriteDicomFile(d.Get(), Ko::Path(path.c_str()).Get()) != 0)
        Fail("cannot write the source file");
    return path;
}

// Returns the best time in milliseconds, or -1 if any run failed: the flag lives outside the
// lambda and is never reset, so one good run cannot hide a bad one.
double Ours(const std::string& source, const std::string& target)
{
    bool failed = false;
    const double ms = BestMs([&] {
        // A fresh list for each run, so that opening and decoding the file are part of every
        // timing.
        CKoDicomImageWrapperList open;
        CKoDicomImageWrapper* wrapper = open.AddFromFile(source.c_str());
        if (!wrapper || wrapper->LoadImages(nullptr) != 1) {
            failed = true;
            return;
        }
        // The working image is a separate copy of the decoded frame. The save receives the address
        // of this pointer and of both flags, so they must outlive the call.
        COIPImage* working = wrapper->GetFrameImage(0)->Clone(TRUE);
        BOOL imageModified = TRUE, datasetModified = FALSE;
        CUndoRedoImgManager history;
        qm::pages::SingleImageSaving saving;
        saving.wrapper = wrapper;
        saving.workingImage = &working;
        saving.imageModified = &imageModified;
        saving.datasetModified = &datasetModified;
        saving.history = &history;
        saving.openImages = &open;
        // SaveAs runs only after a Derived result; any other outcome of the save counts as a
        // failure, even if nothing went wrong in writing.
        if (qm::pages::SaveSingleImageChanges(saving, TRUE, FALSE) != qm::pages::SingleImageSaveResult::Derived ||
            !wrapper->SaveAs(target.c_str()))
            failed = true;
    });
    return failed ? -1 : ms;
}

}  // namespace

int main()
{
    void* module = dlopen(QM_SINGLE_IMAGE_SAVING_PEER_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!module)
        Fail(dlerror());
    using Peer = double (*)(const char*, const char*);
    // The lookup uses the plain name because the entry is extern "C". The cast is unchecked, so
    // the Peer signature must match the module's by hand.
    const auto peer = reinterpret_cast<Peer>(dlsym(module, "peer_decode_encode_write"));
    if (!peer)
        Fail("peer_decode_encode_write");
    // A writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/qm-bench-single-saving-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    const fs::path database = folder / "Database";
    fs::create_directories(database);
    // These settings are made before the databases are opened and the save runs.
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_databaseEngines = CKRMDatabase::kLocalEngine;
    theConfiguration.m_autoAddToStore = 0;
    theConfiguration.m_modifiedImageSaving = 2;
    // Answers every message box with Yes, so the run never waits for a user.
    qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDYES; });
    if (!thePatientsDatabase.OpenPath((database / CKRMDatabasePatients::kFileName).c_str()) ||
        !theImageDatabase.Mount(database.c_str()))
        Fail("cannot open the scratch image database");
    const std::string source = MakeImage(folder);
    if (!theImageDatabase.AddImageFromFile(source.c_str()))
        Fail("cannot store the source image");
    const std::string stored =
        CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), "1.2.826.0.1.3680043.2.1143.77.1").GetString();

    const double ours = Ours(stored, (folder / "ours.dcm").string());
    const double theirs = peer(stored.c_str(), (folder / "peer.dcm").string().c_str());
    // Both results are checked before the division, so a negative failure value never reaches the
    // ratio. For example, 150 ms against 200 ms prints 0.75.
    if (ours < 0)
        Fail("our save failed");
    if (theirs < 0)
        Fail("the peer failed");
    std::printf("%u x %u x 16 bits, JPEG lossless\n", kWidth, kHeight);
    std::printf("read, decode, save derived (kind 2), write   ours %9.2f ms  peer %9.2f ms  ratio %.2f\n", ours,
                theirs, ours / theirs);
    PrintPeakMemory();
    // Closed before its folder is deleted.
    thePatientsDatabase.Close();
    fs::remove_all(folder);
    return 0;
}
