// Reading and writing DICOM files through Ko_ReadDicomFile/Ko_WriteDicomFile
// against DCMTK's dcmconv over the same files (dcmconv reads each file and
// writes it in the same transfer syntax; its process start is included, as it
// is how the peer is run). Prints each side's time and the ratio (ours /
// dcmconv; below 1 means ours is faster).
//   bench_dicom_io [small files (default 300)] [frames of the large file (default 120)]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Ko/Ko.h"

namespace {

namespace fs = std::filesystem;

void Fail(const char* what)
{
    std::fprintf(stderr, "bench_dicom_io: %s\n", what);
    std::exit(1);
}

double Milliseconds(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

void Text(Ko::Dicom::IDataset* dataset, uint32_t tag, const char* vr, const std::string& text)
{
    Ko::Handle<Ko::Dicom::IElement> element;
    dataset->GetOrCreate(tag, static_cast<uint16_t>(vr[0] | vr[1] << 8), element.ReleaseAndGetAddressOf());
    KoString* made = nullptr;
    Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &made);
    element->SetString(0, made);
    Ko_FreeString(made);
}

void Number(Ko::Dicom::IDataset* dataset, uint32_t tag, const char* vr, uint64_t value)
{
    Ko::Handle<Ko::Dicom::IElement> element;
    dataset->GetOrCreate(tag, static_cast<uint16_t>(vr[0] | vr[1] << 8), element.ReleaseAndGetAddressOf());
    element->SetUInt64(0, value);
}

// A 16-bit greyscale image of `frames` frames with the usual attributes.
void WriteImage(const fs::path& file, int rows, int columns, int frames, int serial)
{
    Ko::Handle<Ko::Dicom::IDataset> dataset;
    if (Ko_CreateDicomDataset(dataset.ReleaseAndGetAddressOf()) != S_OK || !dataset.Get())
        Fail("cannot create a dataset");
    Ko::Handle<Ko::Dicom::IElement> version;
    dataset->GetOrCreate(0x00020001, 'O' | 'B' << 8, version.ReleaseAndGetAddressOf());
    const uint8_t versionBytes[2] = {0, 1};
    version->SetBytes(versionBytes, 2);
    const std::string uid = "1.2.826.0.1.3680043.2.1143.99." + std::to_string(serial);
    Text(dataset.Get(), 0x00020002, "UI", "1.2.840.10008.5.1.4.1.1.7");
    Text(dataset.Get(), 0x00020003, "UI", uid);
    Text(dataset.Get(), 0x00020010, "UI", "1.2.840.10008.1.2.1");
    Text(dataset.Get(), 0x00080016, "UI", "1.2.840.10008.5.1.4.1.1.7");
    Text(dataset.Get(), 0x00080018, "UI", uid);
    Text(dataset.Get(), 0x00080060, "CS", "OT");
    Text(dataset.Get(), 0x00100010, "PN", "Bench^Patient");
    Text(dataset.Get(), 0x00100020, "LO", "BENCH-" + std::to_string(serial));
    Text(dataset.Get(), 0x00200013, "IS", std::to_string(serial));
    Text(dataset.Get(), 0x00280004, "CS", "MONOCHROME2");
    Text(dataset.Get(), 0x00280008, "IS", std::to_string(frames));
    Number(dataset.Get(), 0x00280002, "US", 1);
    Number(dataset.Get(), 0x00280010, "US", static_cast<uint64_t>(rows));
    Number(dataset.Get(), 0x00280011, "US", static_cast<uint64_t>(columns));
    Number(dataset.Get(), 0x00280100, "US", 16);
    Number(dataset.Get(), 0x00280101, "US", 12);
    Number(dataset.Get(), 0x00280102, "US", 11);
    Number(dataset.Get(), 0x00280103, "US", 0);
    std::vector<uint8_t> pixels(static_cast<size_t>(rows) * columns * frames * 2);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i * 7 + serial) & (i & 1 ? 0x0F : 0xFF));
    Ko::Handle<Ko::Dicom::IElement> element;
    dataset->GetOrCreate(0x7FE00010, 'O' | 'W' << 8, element.ReleaseAndGetAddressOf());
    element->SetFragment(0, pixels.data(), static_cast<UINT>(pixels.size()));
    Ko::Path path(file.string().c_str());
    if (Ko_WriteDicomFile(dataset.Get(), path.Get()) != S_OK)
        Fail("cannot write a test image");
}

void ReadAndWrite(const fs::path& in, const fs::path& out)
{
    Ko::Path source(in.string().c_str());
    Ko::Handle<Ko::Dicom::IDataset> dataset;
    if (Ko_ReadDicomFile(source.Get(), dataset.ReleaseAndGetAddressOf()) != S_OK)
        Fail("Ko_ReadDicomFile failed");
    Ko::Path target(out.string().c_str());
    if (Ko_WriteDicomFile(dataset.Get(), target.Get()) != S_OK)
        Fail("Ko_WriteDicomFile failed");
}

void Dcmconv(const fs::path& in, const fs::path& out)
{
    const std::string command = "dcmconv '" + in.string() + "' '" + out.string() + "'";
    if (std::system(command.c_str()) != 0)
        Fail("dcmconv failed");
}

void Compare(const char* what, const std::vector<fs::path>& files, const fs::path& outOurs, const fs::path& outPeer)
{
    const double ours = Milliseconds([&] {
        for (const fs::path& file : files)
            ReadAndWrite(file, outOurs / file.filename());
    });
    const double peer = Milliseconds([&] {
        for (const fs::path& file : files)
            Dcmconv(file, outPeer / file.filename());
    });
    std::printf("%-34s KoLib %9.1f ms   dcmconv %9.1f ms   ratio %.3f\n", what, ours, peer, ours / peer);
}

}  // namespace

int main(int argc, char** argv)
{
    const int smallCount = argc > 1 ? std::atoi(argv[1]) : 300;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 120;
    if (std::system("command -v dcmconv >/dev/null 2>&1") != 0)
        Fail("dcmconv (DCMTK) is missing");
    char pattern[] = "/tmp/bench-dicom-XXXXXX";
    if (!mkdtemp(pattern))
        Fail("cannot make a temporary folder");
    const fs::path root = pattern;
    for (const char* folder : {"in", "ours", "peer"})
        fs::create_directories(root / folder);

    std::vector<fs::path> small;
    for (int i = 0; i < smallCount; ++i) {
        small.push_back(root / "in" / ("small" + std::to_string(i) + ".dcm"));
        WriteImage(small.back(), 64, 64, 1, i);
    }
    const std::vector<fs::path> large{root / "in" / "multiframe.dcm"};
    WriteImage(large[0], 512, 512, frames, 0);

    char label[64];
    std::snprintf(label, sizeof label, "%d small images (64x64)", smallCount);
    Compare(label, small, root / "ours", root / "peer");
    std::snprintf(label, sizeof label, "one %d-frame image (512x512)", frames);
    Compare(label, large, root / "ours", root / "peer");
    fs::remove_all(root);
    return 0;
}
