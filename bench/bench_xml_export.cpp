// The main program's XML export against DCMTK doing the same work in the same
// program, on the same file: a CT image header with a referenced-image
// sequence of 2,000 items (each with a nested source-image item) and
// 512 x 512 x 16-bit pixels. Ours is ExportDicomToXml with all three
// attributes (flags 0x7); DCMTK's is DcmFileFormat::writeXML (what dcm2xml
// writes, binary values left out, loaded as a deep-bound module). Both load
// the file once and time only the export to a file. The peak memory of each
// side is of a child process that loads the file and exports it once.
// Prints the ratio ours / DCMTK (below 1 is faster) and the peak memory.
//   bench_xml_export [items (default 2000)]
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "bench_best_of.h"
#include "bench_child_run.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/xml_export.h"

namespace {

namespace fs = std::filesystem;

void Fail(const char* what)
{
    std::fprintf(stderr, "bench_xml_export: %s\n", what);
    std::exit(1);
}

void MakeFile(const std::string& path, int items)
{
    const std::string root = "1.2.826.0.1.3680043.10.4711.79";
    const Ko::Dicom::Dataset d;
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.2", TRUE);
    SetDicomString(d, 0x00080018, (root + ".1.1.1").c_str(), TRUE);
    SetDicomStringList(d, 0x00080008, "ORIGINAL\\PRIMARY\\AXIAL", TRUE, "\\");
    SetDicomString(d, 0x00080020, "20240101", TRUE);
    SetDicomString(d, 0x00080030, "101010", TRUE);
    SetDicomString(d, 0x00080060, "CT", TRUE);
    SetDicomString(d, 0x00081030, "Thorax & abdomen <contrast>", TRUE);
    SetDicomString(d, 0x00100010, "Doe^Jane", TRUE);
    SetDicomString(d, 0x00100020, "XML-7", TRUE);
    SetDicomString(d, 0x0020000D, (root + ".1").c_str(), TRUE);
    SetDicomString(d, 0x0020000E, (root + ".1.1").c_str(), TRUE);
    SetDicomStringList(d, 0x00200032, "-250\\-250\\120.5", TRUE, "\\");
    SetDicomStringList(d, 0x00200037, "1\\0\\0\\0\\1\\0", TRUE, "\\");
    SetDicomStringList(d, 0x00280030, "0.488\\0.488", TRUE, "\\");
    SetDicomString(d, 0x00280004, "MONOCHROME2", TRUE);
    SetDicomInt64(d, 0x00280002, static_cast<int64_t>(1), TRUE);
    SetDicomInt64(d, 0x00280010, static_cast<int64_t>(512), TRUE);
    SetDicomInt64(d, 0x00280011, static_cast<int64_t>(512), TRUE);
    SetDicomInt64(d, 0x00280100, static_cast<int64_t>(16), TRUE);
    SetDicomInt64(d, 0x00280101, static_cast<int64_t>(12), TRUE);
    SetDicomInt64(d, 0x00280102, static_cast<int64_t>(11), TRUE);
    SetDicomInt64(d, 0x00280103, static_cast<int64_t>(0), TRUE);
    const Ko::Dicom::Element sequence = d.GetOrCreate(0x00081140);
    for (int i = 0; i < items; ++i) {
        const Ko::Dicom::Dataset item;
        SetDicomString(item, 0x00081150, "1.2.840.10008.5.1.4.1.1.2", TRUE);
        SetDicomString(item, 0x00081155, (root + ".2." + std::to_string(i)).c_str(), TRUE);
        SetDicomInt64(item, 0x00081160, static_cast<int64_t>(i + 1), TRUE);
        const Ko::Dicom::Dataset source;
        SetDicomString(source, 0x00081150, "1.2.840.10008.5.1.4.1.1.2", TRUE);
        SetDicomString(source, 0x00081155, (root + ".3." + std::to_string(i)).c_str(), TRUE);
        item.GetOrCreate(0x00082112).SetItem(0, source);
        sequence.SetItem(static_cast<UINT>(i), item);
    }
    std::vector<uint16_t> pixels(512 * 512);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint16_t>(i & 0xFFF);
    d.GetOrCreate(0x7FE00010, 0x574F).Get()->SetFragment(0, reinterpret_cast<const BYTE*>(pixels.data()),
                                                         static_cast<UINT>(pixels.size() * 2));
    if (FAILED(Ko_WriteDicomFile(d.Get(), Ko::Path(path.c_str()).Get())))
        Fail("cannot write the file");
}

}  // namespace

int main(int argc, char** argv)
{
    const int items = argc > 1 ? std::atoi(argv[1]) : 2000;
    void* module = dlopen(QM_XML_EXPORT_PEER_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!module)
        Fail(dlerror());
    using WriteXml = double (*)(const char*, const char*, int);
    const auto peerWrite = reinterpret_cast<WriteXml>(dlsym(module, "peer_write_xml"));
    if (!peerWrite)
        Fail("the peer module lacks its entry");
    char pattern[] = "/tmp/qm-bench-xml-export-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    const std::string input = (folder / "CT.DCM").string();
    const std::string ourXml = (folder / "ours.xml").string(), peerXml = (folder / "dcmtk.xml").string();
    MakeFile(input, items);

    const auto ours = [&](bool timed) {
        const Ko::Dicom::Dataset dataset{Ko::Path(input.c_str())};
        if (!dataset)
            Fail("cannot load the file");
        const auto once = [&] {
            if (!ExportDicomToXml(dataset, ourXml.c_str(), kXmlExportTag | kXmlExportKeyword | kXmlExportVr))
                Fail("the export failed");
        };
        if (!timed) {
            once();
            return 0.0;
        }
        return BestMs([] {}, once);
    };
    const ChildRun ourPeak = RunInChild([&] { return ours(false) == 0.0; });
    const ChildRun peerPeak = RunInChild([&] { return peerWrite(input.c_str(), peerXml.c_str(), 0) == 0; });
    const double ourMs = ours(true);
    const double peerMs = peerWrite(input.c_str(), peerXml.c_str(), 5);
    if (peerMs < 0)
        Fail("DCMTK's export failed");
    std::printf("XML export of a CT file with a %d-item sequence, best of 5 (ours %.1f MiB of XML, DCMTK %.1f MiB)\n",
                items, fs::file_size(ourXml) / 1048576.0, fs::file_size(peerXml) / 1048576.0);
    std::printf("time: ours %8.2f ms  DCMTK %8.2f ms  ratio %.2f\n", ourMs, peerMs, ourMs / peerMs);
    std::printf("peak memory (load and one export): ours %.1f MiB  DCMTK %.1f MiB  ratio %.2f\n", ourPeak.peakMiB,
                peerPeak.peakMiB, ourPeak.peakMiB / peerPeak.peakMiB);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
