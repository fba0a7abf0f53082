// The image database on real DICOM files against DCMTK in the same process.
//  1. Intake: each generated file through CKRMDatabase::AddImageFromFile (read,
//     entry, patient, saved copy in the Images folder, record), which returns
//     with the copy on the disk under its name and its entry on the disk too,
//     or, where the file system's journal allows it, with the entry's flush
//     riding on the next image's and a note on the disk that enters it again
//     after a power loss (the record file is flushed once more at the end,
//     for the last entry). DCMTK at equal durability: it loads the same file,
//     saves it into a folder of its own and flushes the new copy with fsync
//     (which takes the folder's new entry with it), then appends the image's
//     1024-byte index record (its keys read from the loaded dataset, as the
//     rebuild below does) to a record file and flushes that with fdatasync,
//     so that each image returns with its file and its entry on the disk.
//     DCMTK's own index (dcmqrdb's index.dat) is not the peer here: it scans
//     every record at each store (8 s for 1,000 images here) and refuses to
//     grow past 32 MiB, about 4,000 images. The copies alone (no entry) are
//     timed too, for reference.
//  2. Rebuild: "Update Image Database" (options answered with OK) of a fresh
//     database whose Images folder holds the files; DCMTK lists the same
//     folder, loads every file, reads the entry's keys, appends one 1024-byte
//     record a file and flushes the record file once at the end.
// The files are small (8 x 8 16-bit pixels) with their own UIDs, written by
// DCMTK into a scratch folder before timing. The intake's sides take turns
// three times and each keeps its best time. Prints each time, the ratio
// (ours / DCMTK; below 1 is faster) and the peak memory of each side.
//   bench_image_database_files [intake files (default 5000)] [rebuild files (default 20000)] [folder (default /tmp)]
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/patients_database.h"
#include "platform/ui/dialog_manager.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_list.h"
#include "platform/ui/wnd.h"
#include "utility/last_error.h"
#include "bench_dcmtk_index_record.h"
#include "bench_peak_memory.h"

namespace {

void Fail(const char* what, const std::string& detail = "")
{
    std::fprintf(stderr, "bench_image_database_files: %s %s\n", what, detail.c_str());
    std::exit(1);
}

double Seconds(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void FlushFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || fsync(fd) != 0)
        Fail("fsync", path);
    close(fd);
}

std::string Sop(uint32_t i) { return "1.2.826.0.1.3680043.2.1125.9." + std::to_string(i); }

void WriteImage(uint32_t i, const std::string& path)
{
    DcmFileFormat file;
    DcmDataset* data = file.getDataset();
    const std::string study = "1.2.826.0.1.3680043.2.1125.7." + std::to_string(i / 20);
    const std::string series = study + "." + std::to_string(i % 2);
    data->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    data->putAndInsertString(DCM_SOPInstanceUID, Sop(i).c_str());
    data->putAndInsertString(DCM_StudyInstanceUID, study.c_str());
    data->putAndInsertString(DCM_SeriesInstanceUID, series.c_str());
    data->putAndInsertString(DCM_PatientName, ("DOE^P" + std::to_string(i / 100)).c_str());
    data->putAndInsertString(DCM_PatientID, ("PID" + std::to_string(i / 100)).c_str());
    data->putAndInsertString(DCM_StudyDate, "20240102");
    data->putAndInsertString(DCM_StudyTime, "101500");
    data->putAndInsertString(DCM_Modality, "OT");
    data->putAndInsertString(DCM_InstanceNumber, std::to_string(i % 1000 + 1).c_str());
    data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data->putAndInsertUint16(DCM_Rows, 8);
    data->putAndInsertUint16(DCM_Columns, 8);
    data->putAndInsertUint16(DCM_BitsAllocated, 16);
    data->putAndInsertUint16(DCM_BitsStored, 12);
    data->putAndInsertUint16(DCM_HighBit, 11);
    data->putAndInsertUint16(DCM_PixelRepresentation, 0);
    std::vector<Uint16> pixels(64);
    for (size_t p = 0; p < pixels.size(); ++p)
        pixels[p] = static_cast<Uint16>((i + p) & 0x0FFF);
    data->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad())
        Fail("generate", path);
}

std::string MakeFolder(const std::string& base, const char* name)
{
    std::string pattern = base + "/" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        Fail("mkdtemp", pattern);
    return pattern;
}

struct Side {
    double seconds = 0;
    long peakKib = 0;
};

// The program's patients database lives beside the image database it feeds.
class OpenDatabase {
public:
    explicit OpenDatabase(const std::string& folder)
    {
        std::filesystem::create_directories(folder);
        if (!thePatientsDatabase.OpenPath((folder + "/" + CKRMDatabasePatients::kFileName).c_str()))
            Fail("patients database", OSPLastError.GetString());
        if (!database.Mount(folder.c_str()))
            Fail("mount", OSPLastError.GetString());
    }
    ~OpenDatabase() { thePatientsDatabase.Close(); }
    CKRMDatabase database;
};

Side OursIntake(const std::vector<std::string>& sources, const std::string& folder)
{
    Side side;
    ResetPeakMemory();
    OpenDatabase open(folder);
    const std::string records = KRMDatabaseFilePath(folder.c_str()).GetString();
    side.seconds = Seconds([&] {
        for (uint32_t i = 0; i < sources.size(); ++i) {
            if (!open.database.AddImageFromFile(sources[i].c_str()))
                Fail("add", OSPLastError.GetString());
        }
        FlushFile(records);
    });
    if (open.database.GetNumberOfRecords() != static_cast<LONG>(sources.size()))
        Fail("intake", "entry count differs from the file count");
    side.peakKib = PeakKibSinceReset();
    return side;
}

// With `recordFile` the index record of each image is appended and flushed
// after its copy; without, only the copies are made.
Side PeerIntake(const std::vector<std::string>& sources, const std::string& folder, const std::string& recordFile)
{
    Side side;
    ResetPeakMemory();
    side.seconds = Seconds([&] {
        const int records =
            recordFile.empty() ? -1 : open(recordFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        if (!recordFile.empty() && (records < 0 || fsync(records) != 0))
            Fail("record file", recordFile);
        for (uint32_t i = 0; i < sources.size(); ++i) {
            DcmFileFormat file;
            if (file.loadFile(sources[i].c_str()).bad())
                Fail("dcmtk load", sources[i]);
            const std::string target = folder + "/" + Sop(i) + ".DIC";
            if (file.saveFile(target.c_str(), EXS_LittleEndianExplicit).bad())
                Fail("dcmtk save", target);
            FlushFile(target);
            if (records >= 0) {
                char record[1024];
                FillIndexRecord(*file.getDataset(), record);
                if (write(records, record, sizeof record) != static_cast<ssize_t>(sizeof record) ||
                    fdatasync(records) != 0)
                    Fail("record", recordFile);
            }
        }
        if (records >= 0)
            close(records);
    });
    side.peakKib = PeakKibSinceReset();
    return side;
}

// Ends the rebuild's options dialog with OK as soon as it shows.
void AnswerOptionsWithOk()
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll] {
        HWND found = nullptr;
        EnumWindows(
            [](HWND window, LPARAM lParam) -> BOOL {
                CWnd* wnd = CWnd::FromHandle(window);
                CString text;
                if (wnd && wnd->IsWindowVisible()) {
                    wnd->GetWindowText(text);
                    if (text == "Update Image Database") {
                        *reinterpret_cast<HWND*>(lParam) = window;
                        return FALSE;
                    }
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (found)
            EndDialog(found, IDOK);
        else
            QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(0, *poll);
}

Side OursRebuild(const std::string& folder, uint32_t count)
{
    Side side;
    ResetPeakMemory();
    OpenDatabase open(folder);
    side.seconds = Seconds([&] {
        AnswerOptionsWithOk();
        open.database.UpdateDatabase();
    });
    if (open.database.GetNumberOfRecords() != static_cast<LONG>(count))
        Fail("rebuild", "entry count " + std::to_string(open.database.GetNumberOfRecords()) + " of " +
                            std::to_string(count));
    side.peakKib = PeakKibSinceReset();
    return side;
}

Side PeerRebuild(const std::string& images, const std::string& recordFile, uint32_t count)
{
    Side side;
    ResetPeakMemory();
    uint32_t seen = 0;
    side.seconds = Seconds([&] {
        const int out = open(recordFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0)
            Fail("record file", recordFile);
        DIR* directory = opendir(images.c_str());
        if (!directory)
            Fail("opendir", images);
        while (dirent* item = readdir(directory)) {
            const std::string name = item->d_name;
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".DIC") != 0)
                continue;
            DcmFileFormat file;
            if (file.loadFile((images + "/" + name).c_str()).bad())
                Fail("dcmtk load", name);
            char record[1024];
            FillIndexRecord(*file.getDataset(), record);
            if (write(out, record, sizeof record) != static_cast<ssize_t>(sizeof record))
                Fail("write", recordFile);
            ++seen;
        }
        closedir(directory);
        if (fsync(out) != 0)
            Fail("fsync", recordFile);
        close(out);
    });
    if (seen != count)
        Fail("dcmtk rebuild", "file count differs");
    side.peakKib = PeakKibSinceReset();
    return side;
}

void PrintRow(const char* name, const Side& ours, const Side& peer)
{
    std::printf("%-34s ours %8.3f s  dcmtk %8.3f s  ratio %.2f\n", name, ours.seconds, peer.seconds,
                ours.seconds / peer.seconds);
    std::printf("%-34s peak memory: ours %.1f MiB, dcmtk %.1f MiB\n", "", ours.peakKib / 1024.0,
                peer.peakKib / 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    const uint32_t intakeCount = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 5000;
    const uint32_t rebuildCount = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 20000;
    const std::string base = argc > 3 ? argv[3] : "/tmp";
    if (intakeCount == 0 || rebuildCount == 0)
        Fail("usage:", "bench_image_database_files [intake files] [rebuild files] [folder]");

    qm::platform::ui::EnsureApplication();
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_databaseEngines = CKRMDatabase::kLocalEngine;
    theConfiguration.m_autoAddToStore = 0;
    qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest& request) {
        std::fprintf(stderr, "message: %s: %s\n", request.caption.c_str(), request.text.c_str());
        return IDOK;
    });

    const std::string scratch = MakeFolder(base, "bench_image_database_files");
    const std::string sources = scratch + "/sources";
    std::filesystem::create_directories(sources);
    std::vector<std::string> paths;
    for (uint32_t i = 0; i < intakeCount; ++i) {
        paths.push_back(sources + "/IMG" + std::to_string(i) + ".dcm");
        WriteImage(i, paths.back());
    }
    std::printf("%u files through intake, %u files rebuilt, in %s\n\n", intakeCount, rebuildCount, scratch.c_str());

    // The sides take turns, three rounds each into fresh folders, and each
    // keeps its best time: a disk shared with other work changes its speed
    // from one minute to the next, and a side timed only after the other
    // would meet another disk. The peak memory is the first round's, when
    // DCMTK's side had not yet run after three of ours in the same process.
    Side ourIntake{1e300, 0}, peerIntake{1e300, 0}, peerCopiesOnly{1e300, 0};
    const auto keepBest = [](Side& best, const Side& run) {
        best.seconds = std::min(best.seconds, run.seconds);
        if (best.peakKib == 0)
            best.peakKib = run.peakKib;
    };
    for (int round = 0; round < 3; ++round) {
        const std::string suffix = "-" + std::to_string(round);
        const std::string peerCopies = scratch + "/dcmtk-copies" + suffix;
        const std::string peerBareCopies = scratch + "/dcmtk-bare-copies" + suffix;
        std::filesystem::create_directories(peerCopies);
        std::filesystem::create_directories(peerBareCopies);
        keepBest(ourIntake, OursIntake(paths, scratch + "/intake-db" + suffix));
        keepBest(peerIntake, PeerIntake(paths, peerCopies, scratch + "/dcmtk-intake-records" + suffix));
        keepBest(peerCopiesOnly, PeerIntake(paths, peerBareCopies, ""));
    }
    PrintRow("intake (AddImageFromFile, fsync)", ourIntake, peerIntake);
    std::printf("%-34s dcmtk's copies alone, no entry: %.3f s (ours / that %.2f)\n\n", "", peerCopiesOnly.seconds,
                ourIntake.seconds / peerCopiesOnly.seconds);

    const std::string rebuildFolder = scratch + "/rebuild-db";
    const std::string images = rebuildFolder + "/Images";
    std::filesystem::create_directories(images);
    for (uint32_t i = 0; i < rebuildCount; ++i)
        WriteImage(i, images + "/" + Sop(i) + ".DIC");
    const Side peerRebuild = PeerRebuild(images, scratch + "/dcmtk-records", rebuildCount);
    const Side ourRebuild = OursRebuild(rebuildFolder, rebuildCount);
    PrintRow("rebuild (UpdateDatabase)", ourRebuild, peerRebuild);

    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    qm::platform::ui::SetMessageBoxHook(nullptr);
    PrintPeakMemory();
    return 0;
}
