// The peer of the data correction benchmark's series merge: DCMTK doing what
// dcmodify does by default to copies of the same files: each loaded whole,
// given the survivor's study and series attributes and its instance number,
// the original renamed to its backup name ("<file>.bak") and the changed
// dataset saved as a new file under the original name (no flush).
// Loaded whole as dcmodify loads it: DCMTK leaves long values (the pixels)
// in the file until they are written, and saving over the file they are
// still in loses them (the saved file is a few hundred bytes without its
// pixels), which is not the work of a merge; each saved copy is checked to
// hold its source's pixels. Given an index file, each image's 1,024-byte
// index record there (bench_dcmtk_index_record.h) is then written anew from
// the saved dataset at its place, as a store of DCMTK's keeping an index
// would update it (not flushed, as the saves are not): ours updates each
// image's entry likewise. Built as a module that the benchmark
// loads with deep binding (DCMTK's libraries export names that KoLib's
// forwarders export too). Returns the best timed run in milliseconds, or a
// negative number on failure.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/oflog/oflog.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_best_of.h"
#include "bench_dcmtk_index_record.h"

#define PEER_ENTRY extern "C" __attribute__((visibility("default")))

PEER_ENTRY double peer_set_series_attributes(const char* const* files, int count, const char* studyUid,
                                             const char* seriesUid, const char* seriesNumber, const char* seriesDate,
                                             const char* seriesTime, const char* seriesDescription, const char* copies,
                                             const char* index)
{
    namespace fs = std::filesystem;
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    bool failed = false;
    int records = -1;
    const double ms = BestMs(
        [&] {
            fs::remove_all(copies);
            fs::create_directories(copies);
            for (int i = 0; i < count; ++i)
                fs::copy_file(files[i], fs::path(copies) / fs::path(files[i]).filename());
            if (index != nullptr) {
                // The index as the store left it: a record for each image.
                if (records >= 0)
                    close(records);
                records = open(index, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                char record[1024] = {};
                for (int i = 0; i < count && records >= 0; ++i)
                    failed = failed || write(records, record, sizeof record) != static_cast<ssize_t>(sizeof record);
                failed = failed || records < 0;
            }
        },
        [&] {
            for (int i = 0; i < count; ++i) {
                const std::string path = (fs::path(copies) / fs::path(files[i]).filename()).string();
                DcmFileFormat file;
                if (file.loadFile(path.c_str()).bad()) {
                    failed = true;
                    return;
                }
                if (file.loadAllDataIntoMemory().bad()) {
                    failed = true;
                    return;
                }
                DcmDataset* d = file.getDataset();
                const std::string instance = std::to_string(i + 1);
                const bool set = d->putAndInsertString(DCM_StudyInstanceUID, studyUid).good() &&
                                 d->putAndInsertString(DCM_SeriesInstanceUID, seriesUid).good() &&
                                 d->putAndInsertString(DCM_SeriesNumber, seriesNumber).good() &&
                                 d->putAndInsertString(DCM_SeriesDate, seriesDate).good() &&
                                 d->putAndInsertString(DCM_SeriesTime, seriesTime).good() &&
                                 d->putAndInsertString(DCM_SeriesDescription, seriesDescription).good() &&
                                 d->putAndInsertString(DCM_InstanceNumber, instance.c_str()).good();
                if (!set || std::rename(path.c_str(), (path + ".bak").c_str()) != 0 ||
                    file.saveFile(path.c_str(), EXS_Unknown).bad()) {
                    failed = true;
                    return;
                }
                if (records >= 0) {
                    char record[1024];
                    FillIndexRecord(*d, record);
                    if (pwrite(records, record, sizeof record, static_cast<off_t>(i) * 1024) !=
                        static_cast<ssize_t>(sizeof record)) {
                        failed = true;
                        return;
                    }
                }
            }
        });
    if (records >= 0) {
        // Each image's record names it in its new series.
        char record[1024];
        for (int i = 0; i < count && !failed; ++i)
            failed = pread(records, record, sizeof record, static_cast<off_t>(i) * 1024) !=
                         static_cast<ssize_t>(sizeof record) ||
                     std::string(record + 200) != seriesUid;
        close(records);
        fs::remove(index);
    }
    // Each copy keeps its source's pixels.
    auto pixelLength = [](const std::string& path) {
        DcmFileFormat file;
        DcmElement* pixels = nullptr;
        if (file.loadFile(path.c_str()).bad() ||
            file.getDataset()->findAndGetElement(DCM_PixelData, pixels).bad() || !pixels)
            return Uint32(0);
        return pixels->getLength();
    };
    for (int i = 0; i < count && !failed; ++i) {
        const Uint32 source = pixelLength(files[i]);
        failed = source == 0 || pixelLength((fs::path(copies) / fs::path(files[i]).filename()).string()) != source;
    }
    fs::remove_all(copies);
    return failed ? -1 : ms;
}
