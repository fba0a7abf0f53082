// The DCMTK side of the image wrapper benchmark behind a C interface, built
// as a module loaded with deep binding (see bench_dicom_adapter_images_peer):
// loading CT files with their 8-bit DicomImage output, and the merge of
// single-frame slices into one multi-frame dataset and its split, done with
// dcmdata's own calls. Each entry returns the best time in milliseconds, or
// a negative number on failure.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/oflog/oflog.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_best_of.h"

namespace {

volatile uint64_t g_sink;

std::vector<std::string> Paths(const char* const* paths, int count) { return {paths, paths + count}; }

}  // namespace

#define PEER_ENTRY extern "C" __attribute__((visibility("default")))

// Every file loaded and shown as 8 bits with its own window.
PEER_ENTRY double peer_load_all(const char* const* paths, int count)
{
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    const std::vector<std::string> files = Paths(paths, count);
    bool failed = false;
    const double ms = BestMs([] {}, [&] {
        for (const std::string& path : files) {
            DcmFileFormat file;
            if (file.loadFile(path.c_str()).bad()) {
                failed = true;
                return;
            }
            DicomImage image(&file, file.getDataset()->getOriginalXfer(), CIF_MayDetachPixelData);
            if (image.getStatus() != EIS_Normal || !image.setWindow(0)) {
                failed = true;
                return;
            }
            const auto* pixels = static_cast<const uint8_t*>(image.getOutputData(8));
            if (!pixels) {
                failed = true;
                return;
            }
            g_sink = g_sink + pixels[0];
        }
    });
    return failed ? -1 : ms;
}

// The slices' pixel data gathered into a copy of the first slice, then that
// volume split into single-frame copies again. Returns the merge time; the
// split time goes to *split.
PEER_ENTRY double peer_merge_split(const char* const* paths, int count, double* split)
{
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    std::vector<std::unique_ptr<DcmFileFormat>> slices;
    for (int i = 0; i < count; ++i) {
        slices.push_back(std::make_unique<DcmFileFormat>());
        if (slices.back()->loadFile(paths[i]).bad())
            return -1;
    }
    std::unique_ptr<DcmDataset> volume;
    bool failed = false;
    const double merge = BestMs([&] { volume.reset(); }, [&] {
        volume = std::make_unique<DcmDataset>(*slices[0]->getDataset());
        const Uint16* first = nullptr;
        unsigned long words = 0;
        if (volume->findAndGetUint16Array(DCM_PixelData, first, &words).bad()) {
            failed = true;
            return;
        }
        std::vector<Uint16> all(words * slices.size());
        for (size_t s = 0; s < slices.size(); ++s) {
            const Uint16* frame = nullptr;
            unsigned long length = 0;
            if (slices[s]->getDataset()->findAndGetUint16Array(DCM_PixelData, frame, &length).bad() ||
                length != words) {
                failed = true;
                return;
            }
            std::memcpy(all.data() + s * words, frame, words * 2);
        }
        volume->putAndInsertUint16Array(DCM_PixelData, all.data(), all.size());
        volume->putAndInsertString(DCM_NumberOfFrames, std::to_string(slices.size()).c_str());
    });
    if (failed || !volume)
        return -1;
    *split = BestMs([] {}, [&] {
        const Uint16* pixels = nullptr;
        unsigned long words = 0;
        volume->findAndGetUint16Array(DCM_PixelData, pixels, &words);
        const unsigned long frameWords = words / slices.size();
        DcmDataset empty(*volume);
        empty.findAndDeleteElement(DCM_PixelData);
        OFString uid;
        volume->findAndGetOFString(DCM_SOPInstanceUID, uid);
        for (size_t f = 0; f < slices.size(); ++f) {
            DcmDataset frame(empty);
            frame.putAndInsertUint16Array(DCM_PixelData, pixels + f * frameWords, frameWords);
            frame.putAndInsertString(DCM_NumberOfFrames, "1");
            frame.putAndInsertString(DCM_InstanceNumber, std::to_string(f + 1).c_str());
            frame.putAndInsertString(DCM_SOPInstanceUID, (std::string(uid.c_str()) + "." + std::to_string(f + 1)).c_str());
            g_sink = g_sink + frame.card();
        }
    });
    return merge;
}
