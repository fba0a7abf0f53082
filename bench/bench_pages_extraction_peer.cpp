// The peer of the threaded extraction benchmark: DCMTK's DicomImage decoding
// files already read into memory on a number of threads of its own, each
// taking the next file from a shared counter, every frame as 8-bit output
// through the min-max window into a picture of its own that is kept, as the
// page keeps the images it shows (ours keeps every decoded image). Built as a module that the benchmark loads with
// deep binding (DCMTK's IJG and CharLS libraries export the same names as
// KoLib's JPEG forwarders). Returns the best timed run in milliseconds, or a
// negative number on failure.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "bench_best_of.h"

namespace {

std::atomic<uint64_t> g_sink;

void Register()
{
    static const bool done = [] {
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
        return true;
    }();
    (void)done;
}

bool Decode(DcmFileFormat& file, std::vector<std::vector<uint8_t>>& frames)
{
    DicomImage image(&file, file.getDataset()->getOriginalXfer(), CIF_UsePartialAccessToPixelData, 0, 0);
    if (image.getStatus() != EIS_Normal)
        return false;
    image.setMinMaxWindow();
    frames.resize(image.getFrameCount());
    for (unsigned long f = 0; f < image.getFrameCount(); ++f) {
        std::vector<uint8_t>& frame = frames[f];
        frame.resize(image.getOutputDataSize(8));
        if (frame.empty() || !image.getOutputData(frame.data(), frame.size(), 8, f))
            return false;
        g_sink += frame[0];
    }
    return true;
}

}  // namespace

#define PEER_ENTRY extern "C" __attribute__((visibility("default")))

PEER_ENTRY double peer_decode_files(const char* const* paths, int count, int threads)
{
    Register();
    std::vector<std::unique_ptr<DcmFileFormat>> files;
    std::vector<std::vector<std::vector<uint8_t>>> outputs;
    std::atomic<bool> failed{false};
    const double ms = BestMs(
        [&] {
            files.clear();
            outputs.clear();
            outputs.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                files.push_back(std::make_unique<DcmFileFormat>());
                if (files.back()->loadFile(paths[i]).bad() || files.back()->loadAllDataIntoMemory().bad())
                    failed = true;
            }
        },
        [&] {
            std::atomic<int> next{0};
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t)
                workers.emplace_back([&] {
                    for (int i = next++; i < count; i = next++)
                        if (!Decode(*files[static_cast<size_t>(i)], outputs[static_cast<size_t>(i)]))
                            failed = true;
                });
            for (std::thread& worker : workers)
                worker.join();
        });
    return failed ? -1 : ms;
}
