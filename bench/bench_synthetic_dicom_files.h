// Grey instance files made in memory for the DICOMDIR benchmarks: patients,
// studies and series numbered from one UID root, each file with the file
// meta information DCMTK needs and pixels that differ per image.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "dicom_adapters/dicom_values.h"

namespace qm::bench {

struct SyntheticDicomFiles {
    std::string uidRoot;
    std::string sopClassUid;
    const char* imageType = nullptr;  // null: no Image Type
    int imagesPerSeries = 5;          // five series a study, two studies a patient
    int side = 64;
    int bitsAllocated = 8;  // 8 (OB pixels) or 16 (OW pixels)
    int bitsStored = 8;
    // The value of pixel p of image i.
    std::function<uint16_t(size_t p, int i)> pixel;
    // The file name of image i and its SOP Instance UID.
    std::function<std::string(int i, const std::string& instanceUid)> fileName;
};

// The benchmark's way out: a failed set-up ends the program with the reason.
[[noreturn]] inline void FailBenchmark(const char* program, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", program, what);
    std::exit(1);
}

// FALSE when a file could not be written.
inline bool WriteSyntheticDicomFiles(const std::filesystem::path& folder, int count, const SyntheticDicomFiles& spec)
{
    const int pixelCount = spec.side * spec.side;
    const bool wide = spec.bitsAllocated == 16;
    std::vector<uint8_t> bytes(static_cast<size_t>(pixelCount) * (wide ? 2 : 1));
    for (int i = 0; i < count; ++i) {
        const int series = i / spec.imagesPerSeries, study = series / 5, patient = study / 2;
        const std::string studyUid = spec.uidRoot + "." + std::to_string(study);
        const std::string seriesUid = studyUid + "." + std::to_string(series);
        const std::string instanceUid = seriesUid + "." + std::to_string(i);
        const Ko::Dicom::Dataset d;
        const uint8_t version[2] = {0, 1};
        d.GetOrCreate(0x00020001, 0x424F).Get()->SetBytes(version, 2);
        SetDicomString(d, 0x00020002, spec.sopClassUid.c_str(), TRUE);
        SetDicomString(d, 0x00020003, instanceUid.c_str(), TRUE);
        SetDicomString(d, 0x00020010, "1.2.840.10008.1.2.1", TRUE);
        SetDicomString(d, 0x00020012, (spec.uidRoot + ".1").c_str(), TRUE);
        if (spec.imageType)
            SetDicomString(d, 0x00080008, spec.imageType, TRUE);
        SetDicomString(d, 0x00080016, spec.sopClassUid.c_str(), TRUE);
        SetDicomString(d, 0x00080018, instanceUid.c_str(), TRUE);
        SetDicomString(d, 0x00080020, "20240101", TRUE);
        SetDicomString(d, 0x00080030, "101010", TRUE);
        SetDicomString(d, 0x00080050, ("ACC" + std::to_string(study)).c_str(), TRUE);
        SetDicomString(d, 0x00080060, "IO", TRUE);
        SetDicomString(d, 0x00100010, ("Patient^" + std::to_string(patient)).c_str(), TRUE);
        SetDicomString(d, 0x00100020, ("ID" + std::to_string(patient)).c_str(), TRUE);
        SetDicomString(d, 0x0020000D, studyUid.c_str(), TRUE);
        SetDicomString(d, 0x0020000E, seriesUid.c_str(), TRUE);
        SetDicomString(d, 0x00200010, std::to_string(study).c_str(), TRUE);
        SetDicomString(d, 0x00200011, std::to_string(series).c_str(), TRUE);
        SetDicomString(d, 0x00200013, std::to_string(i + 1).c_str(), TRUE);
        SetDicomString(d, 0x00280004, "MONOCHROME2", TRUE);
        SetDicomInt64(d, 0x00280002, static_cast<int64_t>(1), TRUE);
        SetDicomInt64(d, 0x00280010, static_cast<int64_t>(spec.side), TRUE);
        SetDicomInt64(d, 0x00280011, static_cast<int64_t>(spec.side), TRUE);
        SetDicomInt64(d, 0x00280100, static_cast<int64_t>(spec.bitsAllocated), TRUE);
        SetDicomInt64(d, 0x00280101, static_cast<int64_t>(spec.bitsStored), TRUE);
        SetDicomInt64(d, 0x00280102, static_cast<int64_t>(spec.bitsStored - 1), TRUE);
        SetDicomInt64(d, 0x00280103, static_cast<int64_t>(0), TRUE);
        for (size_t p = 0; p < static_cast<size_t>(pixelCount); ++p) {
            const uint16_t value = spec.pixel(p, i);
            if (wide) {
                bytes[2 * p] = static_cast<uint8_t>(value & 0xFF);
                bytes[2 * p + 1] = static_cast<uint8_t>(value >> 8);
            } else {
                bytes[p] = static_cast<uint8_t>(value);
            }
        }
        d.GetOrCreate(0x7FE00010, wide ? 0x574F : 0x424F)
            .Get()
            ->SetFragment(0, bytes.data(), static_cast<UINT>(bytes.size()));
        const std::filesystem::path file = folder / spec.fileName(i, instanceUid);
        if (FAILED(Ko_WriteDicomFile(d.Get(), Ko::Path(file.string().c_str()).Get())))
            return false;
    }
    return true;
}

// DCMTK's DICOMDIR writing, loaded deep-bound so that its symbols never meet
// ours: (folder, DICOMDIR path, file names, count) -> 0 on success.
using PeerWriteDicomdir = int (*)(const char*, const char*, const char* const*, int);

inline PeerWriteDicomdir LoadDicomdirPeer(const char* program, const char* module)
{
    void* loaded = dlopen(module, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!loaded)
        FailBenchmark(program, dlerror());
    const auto write = reinterpret_cast<PeerWriteDicomdir>(dlsym(loaded, "peer_write_dicomdir"));
    if (!write)
        FailBenchmark(program, "the peer module lacks its entry");
    return write;
}

}  // namespace qm::bench
