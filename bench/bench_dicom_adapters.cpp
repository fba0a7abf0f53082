// The values-by-tag layer and the UID generator against DCMTK's dcmdata in
// the same process, on the same file:
//  - 120 tag reads of a CR image (GetDicomString against
//    DcmDataset::findAndGetOFString with searchIntoSub), repeated;
//  - searches for an absent tag through a sequence of 5,000 items, each with
//    a nested sequence (FindDicomElement against findAndGetOFString with
//    searchIntoSub, which must walk everything too);
//  - 100,000 local UIDs (GenerateUid against dcmGenerateUniqueIdentifier).
// Prints the times, each ratio (ours / DCMTK; below 1 is faster) and the peak
// memory of each side.
//   bench_dicom_adapters [rounds of 120 reads (default 2000)] [absent searches (default 200)]
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/uid_generation.h"
#include "bench_peak_memory.h"

namespace {

double Seconds(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Fail(const char* what)
{
    std::fprintf(stderr, "bench_dicom_adapters: %s\n", what);
    std::exit(1);
}

// A CR image's attributes: 120 text elements of groups 0008 to 0028, written
// by the shared library so that both sides read the same file.
std::vector<uint32_t> MakeImage(const std::string& path)
{
    Ko::Dicom::Dataset d;
    std::vector<uint32_t> tags;
    const uint16_t groups[] = {0x0008, 0x0010, 0x0018, 0x0020};
    for (uint16_t group : groups) {
        for (uint32_t n = 0; n < 30; ++n) {
            // Private-looking odd elements stay clear of dictionary VRs.
            const uint32_t tag = (uint32_t{group} << 16) | (0x9000 + n * 2);
            SetDicomString(d, tag, "VALUE", TRUE);
            d.GetOrCreate(tag, qm::dicom::VrCode("LO")).SetString(0, ("value " + std::to_string(n)).c_str());
            tags.push_back(tag);
        }
    }
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.1", TRUE);
    SetDicomString(d, 0x00080018, "1.2.826.0.1.3680043.2.1143.1", TRUE);
    if (Ko_WriteDicomFile(d.Get(), Ko::Path(path.c_str()).Get()) != 0)
        Fail("cannot write the image");
    return tags;
}

void MakeNested(const std::string& path)
{
    Ko::Dicom::Dataset d;
    const Ko::Dicom::Element sequence = d.GetOrCreate(0x00400100);
    for (UINT i = 0; i < 5000; ++i) {
        Ko::Dicom::Dataset item;
        item.GetOrCreate(0x00400007).SetString(0, "step");
        item.GetOrCreate(0x00400009).SetString(0, std::to_string(i).c_str());
        Ko::Dicom::Dataset inner;
        inner.GetOrCreate(0x00080100).SetString(0, "T-11170");
        item.GetOrCreate(0x00400008).SetItem(0, inner);
        sequence.SetItem(i, item);
    }
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.31", TRUE);
    if (Ko_WriteDicomFile(d.Get(), Ko::Path(path.c_str()).Get()) != 0)
        Fail("cannot write the nested dataset");
}

void Print(const char* what, double ours, double peer)
{
    std::printf("  %-34s ours %8.4f s  DCMTK %8.4f s  ratio %.3f\n", what, ours, peer, ours / peer);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int searches = argc > 2 ? std::atoi(argv[2]) : 200;
    const std::string base = "/tmp/bench-dicom-adapters-" + std::to_string(getpid());
    const std::string imagePath = base + "-image.dcm";
    const std::string nestedPath = base + "-nested.dcm";
    const std::vector<uint32_t> tags = MakeImage(imagePath);
    MakeNested(nestedPath);

    ResetPeakMemory();
    size_t check = 0;
    const Ko::Dicom::Dataset image{Ko::Path(imagePath.c_str())};
    const Ko::Dicom::Dataset nested{Ko::Path(nestedPath.c_str())};
    if (!image || !nested)
        Fail("cannot read back");
    const double oursReads = Seconds([&] {
        for (int r = 0; r < rounds; ++r)
            for (uint32_t tag : tags)
                check += GetDicomString(image, tag).GetLength();
    });
    const double oursAbsent = Seconds([&] {
        for (int s = 0; s < searches; ++s)
            check += !!FindDicomElement(nested, 0x00091001) ? 1 : 0;
    });
    SetOrganisationUidRoot("1.2.826.0.1.3680043.9.7433");
    const double oursUids = Seconds([&] {
        for (int i = 0; i < 100000; ++i)
            check += GenerateUid().GetLength();
    });
    const long oursPeak = PeakKibSinceReset();

    ResetPeakMemory();
    DcmFileFormat imageFile;
    DcmFileFormat nestedFile;
    if (imageFile.loadFile(imagePath.c_str()).bad() || nestedFile.loadFile(nestedPath.c_str()).bad())
        Fail("DCMTK cannot read");
    DcmDataset* peerImage = imageFile.getDataset();
    DcmDataset* peerNested = nestedFile.getDataset();
    std::vector<DcmTagKey> keys;
    for (uint32_t tag : tags)
        keys.emplace_back(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
    const double peerReads = Seconds([&] {
        OFString value;
        for (int r = 0; r < rounds; ++r)
            for (const DcmTagKey& key : keys) {
                peerImage->findAndGetOFString(key, value, 0, OFTrue);
                check += value.length();
            }
    });
    const double peerAbsent = Seconds([&] {
        OFString value;
        for (int s = 0; s < searches; ++s)
            check += peerNested->findAndGetOFString(DcmTagKey(0x0009, 0x1001), value, 0, OFTrue).good() ? 1 : 0;
    });
    const double peerUids = Seconds([&] {
        char uid[100];
        for (int i = 0; i < 100000; ++i)
            check += std::string(dcmGenerateUniqueIdentifier(uid, "1.2.826.0.1.3680043.9.7433")).size();
    });
    const long peerPeak = PeakKibSinceReset();

    std::printf("values by tag and UIDs (check %zu)\n", check);
    Print("120 tag reads x rounds", oursReads, peerReads);
    Print("absent tag, 5,000 nested items", oursAbsent, peerAbsent);
    Print("100,000 local UIDs", oursUids, peerUids);
    std::printf("  peak memory                        ours %ld KiB  DCMTK %ld KiB\n", oursPeak, peerPeak);
    std::filesystem::remove(imagePath);
    std::filesystem::remove(nestedPath);
    return 0;
}
