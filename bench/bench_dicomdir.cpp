// A DICOMDIR for a folder of instance files: KoLib reads each file
// (Ko_ReadDicomFile), adds it with IDirectory2::AddFile and writes the
// DICOMDIR (Ko_WriteDicomDirectory, then the bytes to a file); DCMTK's
// DicomDirInterface, what dcmmkdir +r runs, reads and adds each file and
// writes its DICOMDIR. Neither side flushes the DICOMDIR to disk. Each side
// runs in a child process of its own so that its peak memory can be told
// apart; the folder is the same, with the page cache warm for both.
// Prints, at 500 and 5000 files, the time of each side, the ratio ours /
// DCMTK (below 1 is faster), the time per file and the peak memory.
//   bench_dicomdir [largest count (default 5000)]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcddirif.h>
#include <dcmtk/oflog/oflog.h>

#include "Ko/Ko.h"
#include "bench_child_run.h"

namespace {

namespace fs = std::filesystem;

void Fail(const char* what)
{
    std::fprintf(stderr, "bench_dicomdir: %s\n", what);
    std::exit(1);
}

void SetText(const Ko::Dicom::Dataset& dataset, uint32_t tag, const std::string& text)
{
    if (!dataset.GetOrCreate(tag).SetString(0, Ko::String(text)))
        Fail("cannot set a value");
}

// count instances: 10 per series, 5 series per study, 2 studies per patient.
void MakeFolder(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    const std::string root = "1.2.826.0.1.3680043.10.4711.77";
    for (int i = 0; i < count; ++i) {
        const int series = i / 10, study = series / 5, patient = study / 2;
        Ko::Dicom::Dataset dataset;
        const std::string studyUid = root + "." + std::to_string(study);
        const std::string seriesUid = studyUid + "." + std::to_string(series);
        const std::string instanceUid = seriesUid + "." + std::to_string(i);
        const char* sopClass = "1.2.840.10008.5.1.4.1.1.1.3";
        const uint8_t version[2] = {0, 1};
        dataset.GetOrCreate(0x00020001, 0x424F).Get()->SetBytes(version, 2);
        SetText(dataset, 0x00020002, sopClass);
        SetText(dataset, 0x00020003, instanceUid);
        SetText(dataset, 0x00020010, "1.2.840.10008.1.2.1");
        SetText(dataset, 0x00020012, root + ".1");
        SetText(dataset, 0x00080016, sopClass);
        SetText(dataset, 0x00080018, instanceUid);
        SetText(dataset, 0x00080020, "20240101");
        SetText(dataset, 0x00080030, "101010");
        SetText(dataset, 0x00080060, "IO");
        SetText(dataset, 0x00100010, "Patient^" + std::to_string(patient));
        SetText(dataset, 0x00100020, "ID" + std::to_string(patient));
        SetText(dataset, 0x0020000D, studyUid);
        SetText(dataset, 0x0020000E, seriesUid);
        SetText(dataset, 0x00200010, std::to_string(study));
        SetText(dataset, 0x00200011, std::to_string(series));
        SetText(dataset, 0x00200013, std::to_string(i + 1));
        dataset.GetOrCreate(0x00280002).SetUInt64(0, 1);
        SetText(dataset, 0x00280004, "MONOCHROME2");
        dataset.GetOrCreate(0x00280010).SetUInt64(0, 64);
        dataset.GetOrCreate(0x00280011).SetUInt64(0, 64);
        dataset.GetOrCreate(0x00280100).SetUInt64(0, 8);
        dataset.GetOrCreate(0x00280101).SetUInt64(0, 8);
        dataset.GetOrCreate(0x00280102).SetUInt64(0, 7);
        dataset.GetOrCreate(0x00280103).SetUInt64(0, 0);
        std::vector<uint8_t> pixels(64 * 64, static_cast<uint8_t>(i));
        dataset.GetOrCreate(0x7FE00010, 0x424F).Get()->SetFragment(0, pixels.data(), static_cast<UINT>(pixels.size()));
        char name[16];
        std::snprintf(name, sizeof name, "IM%05d", i);
        if (FAILED(Ko_WriteDicomFile(dataset.Get(), Ko::Path((folder / name).string()).Get())))
            Fail("cannot write an instance");
    }
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("IM", 0) == 0)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void Ours(const fs::path& folder, const std::vector<std::string>& names)
{
    Ko::Dicom::Directory directory = Ko::Dicom::Directory::Create(Ko::Path(folder.string()));
    Ko::Handle<Ko::Dicom::IDirectory2> adder;
    if (!directory.Get() ||
        FAILED(directory->QueryInterface(Ko::Dicom::IDirectory2::IID, reinterpret_cast<void**>(adder.ReleaseAndGetAddressOf()))))
        Fail("no directory");
    for (const std::string& name : names) {
        const Ko::Dicom::Dataset instance{Ko::Path((folder / name).string())};
        if (!instance.Get() || FAILED(adder->AddFile(instance.Get())))
            Fail("cannot add a file");
    }
    const Ko::Buffer bytes = directory.Write();
    if (!bytes.Get())
        Fail("cannot write the DICOMDIR");
    std::ofstream out(folder / "DICOMDIR_KO", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

void Dcmtk(const fs::path& folder, const std::vector<std::string>& names)
{
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    if (chdir(folder.c_str()) != 0)
        Fail("chdir");
    fs::remove("DICOMDIR_DC");
    DicomDirInterface dicomdir;
    dicomdir.enableInventMode();
    if (dicomdir.createNewDicomDir(DicomDirInterface::AP_GeneralPurpose, "DICOMDIR_DC").bad())
        Fail("DCMTK cannot create a DICOMDIR");
    for (const std::string& name : names)
        if (dicomdir.addDicomFile(name.c_str()).bad())
            Fail("DCMTK cannot add a file");
    if (dicomdir.writeDicomDir().bad())
        Fail("DCMTK cannot write the DICOMDIR");
}

// One side over the folder, in a child of its own (bench_child_run.h).
std::function<bool()> Side(void (*side)(const fs::path&, const std::vector<std::string>&), const fs::path& folder,
                           const std::vector<std::string>& names)
{
    return [=] {
        side(folder, names);
        return true;
    };
}

}  // namespace

int main(int argc, char** argv)
{
    const int largest = argc > 1 ? std::atoi(argv[1]) : 5000;
    const fs::path base = fs::temp_directory_path() / ("bench_dicomdir_" + std::to_string(getpid()));
    std::printf("DICOMDIR of a folder: KoLib against DCMTK's DicomDirInterface (dcmmkdir +r), best of 3\n");
    for (const int count : {largest / 10, largest}) {
        const fs::path folder = base / std::to_string(count);
        MakeFolder(folder, count);
        const std::vector<std::string> names = Names(folder);
        RunInChild(Side(Ours, folder, names));  // warms the page cache for both
        const ChildRun ours = BestChildRun(3, Side(Ours, folder, names));
        const ChildRun dcmtk = BestChildRun(3, Side(Dcmtk, folder, names));
        std::printf("%5d files: KoLib %8.1f ms (%6.1f us/file)   DCMTK %8.1f ms (%6.1f us/file)   ratio %.3f\n", count,
                    ours.milliseconds, 1000 * ours.milliseconds / count, dcmtk.milliseconds,
                    1000 * dcmtk.milliseconds / count, ours.milliseconds / dcmtk.milliseconds);
        std::printf("%5d files: peak memory KoLib %.1f MB   DCMTK %.1f MB   ratio %.3f\n", count, ours.peakMiB,
                    dcmtk.peakMiB, ours.peakMiB / dcmtk.peakMiB);
    }
    std::error_code ignored;
    fs::remove_all(base, ignored);
    return 0;
}
