// The capture road on a sensor's worth of images: 20 delivered 3000 x 2400
// 12-bit intra-oral images (pydicom, uncompressed) taken through
// CCaptureSession::ProcessAcquiredImage into an open patient's study with
// JPEG lossless (process 14, first-order prediction) for grey images; the
// store writes each result as a Part 10 file of a scratch image database,
// with its entry. Against it DCMTK's
// dcmcjpeg, run on the same files in the same run, with its default, the
// same transfer syntax. Each side runs in its own child process: best of
// three, with that run's peak resident memory (dcmcjpeg: its largest run).
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_child_run.h"
#include "Ko/DicomDataset.h"
#include "Ko/DicomFile.h"
#include "capture/capture_road.h"
#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "platform/known_folders.h"
#include <unistd.h>
#include "capture/capture_session.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kImages = 20;
fs::path g_out;

class Window : public ICaptureMainWindow {
public:
    CKoDicomImageWrapperList* GetOpenSeries() override { return &images; }
    CStringArray* GetCaptureTextList() override { return nullptr; }
    CKoDicomImageWrapperList images;
};

Window* g_window;
ICaptureMainWindow* LookUp() { return g_window; }

std::vector<fs::path> Delivered(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (int i = 1; i <= kImages; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "image%02d.dcm", i);
        files.push_back(folder / name);
    }
    return files;
}

// Our side: the page's capture of all images into one open series, which
// keeps them, as the page does.
bool Ours(const std::vector<fs::path>& files)
{
    theConfiguration.m_autoSaveToFallBin = 0;
    theConfiguration.m_captureIntegrityChecks = 0;
    theConfiguration.m_grayscaleCompression = 2;  // JPEG lossless
    // A database of this run's own: the images go into its Images folder.
    const fs::path database = g_out / ("database" + std::to_string(getpid()));
    fs::create_directories(database);
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_databaseEngines = 1;
    theConfiguration.m_autoAddToStore = 0;
    if (!theImageDatabase.Mount(database.c_str()))
        return false;
    qm::capture::InstallCaptureSessionServices();
    g_window = new Window;
    OSPSetCaptureMainWindowLookup(LookUp);
    Ko::Dicom::Dataset patient;
    SetDicomString(patient, 0x00100020, "BENCH-1", TRUE);
    SetDicomString(patient, 0x00100010, "Bench^Patient", TRUE);
    theCurrentStudyContext().StartNewStudyForPatient(patient);
    theCurrentStudyContext().CompleteTemplate();
    CCaptureSession& session = OSPGetCaptureSession();
    session.Begin();
    session.SetDateOverwriteFlags(1, 1);
    for (const auto& file : files) {
        Ko::Dicom::Dataset image{Ko::Path(file.c_str())};
        if (!image || !session.ProcessAcquiredImage(&image))
            return false;
    }
    return theImageDatabase.GetNumberOfRecords() == kImages;
}

struct Spawned {
    bool ok;
    double peakMiB;
};

Spawned Run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {false, 0};
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss / 1024.0};
}

uintmax_t Bytes(const fs::path& folder, const std::string& prefix)
{
    uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            total += entry.file_size();
    return total;
}

// The image files of one of our runs' databases (the last one's).
uintmax_t OurBytes()
{
    uintmax_t total = 0;
    for (const auto& database : fs::directory_iterator(g_out)) {
        if (database.path().filename().string().rfind("database", 0) != 0)
            continue;
        uintmax_t run = 0;
        for (const auto& entry : fs::directory_iterator(database.path() / "Images"))
            if (entry.path().extension() == ".DIC")
                run += entry.file_size();
        total = run;
    }
    return total;
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/qm-bench-capture-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    const fs::path in = root / "delivered";
    g_out = root / "out";
    fs::create_directories(in);
    fs::create_directories(g_out);
    setenv(qm::platform::kDataRootVariable, (root / "data").c_str(), 1);
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    if (!Run({python, std::string(QM_BENCH_DIR) + "/bench_capture_images.py", in.string(), std::to_string(kImages)})
             .ok) {
        std::fprintf(stderr, "benchmark: the images could not be written (pydicom, numpy)\n");
        return 1;
    }
    const auto files = Delivered(in);

    const ChildRun ours = BestChildRun(3, [&] { return Ours(files); });
    double dcmtkPeak = 0;
    const ChildRun dcmtk = BestChildRun(3, [&] {
        for (int i = 0; i < kImages; ++i) {
            const Spawned run = Run({"dcmcjpeg", files[i].string(), (g_out / ("dcmtk" + std::to_string(i + 1) + ".dcm")).string()});
            if (!run.ok)
                return false;
        }
        return true;
    });
    // The peak of one dcmcjpeg run, measured once more outside the timing.
    for (int i = 0; i < kImages; ++i)
        dcmtkPeak = std::max(dcmtkPeak, Run({"dcmcjpeg", files[i].string(), (g_out / "peak.dcm").string()}).peakMiB);
    fs::remove(g_out / "peak.dcm");

    const double input = static_cast<double>(Bytes(in, "image"));
    std::printf("capture road, %d delivered 3000x2400 12-bit images, JPEG lossless SV1 (1.2.840.10008.1.2.4.70)\n",
                kImages);
    std::printf("  ours     %8.1f ms  %7.1f MiB peak  output %.2f:1\n", ours.milliseconds, ours.peakMiB,
                input / static_cast<double>(OurBytes()));
    std::printf("  dcmcjpeg %8.1f ms  %7.1f MiB peak (one run)  output %.2f:1\n", dcmtk.milliseconds, dcmtkPeak,
                input / static_cast<double>(Bytes(g_out, "dcmtk")));
    std::printf("  ratio ours/dcmcjpeg: time %.2f\n", ours.milliseconds / dcmtk.milliseconds);
    fs::remove_all(root);
    return 0;
}
