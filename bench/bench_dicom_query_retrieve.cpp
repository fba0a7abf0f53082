// Query and retrieve against DCMTK's dcmqrscp on 127.0.0.1: a C-GET of one
// study of N images (default 300, 256 x 256 x 16 bits) written to a folder,
// ours (the retrieve service with the directory writer) against `getscu -od`,
// and a C-FIND at image level giving M matches (default 10,000), ours (the
// query service into a collection) against `findscu`. DCMTK's side runs as
// its command-line tools, so its times include a process start (labelled);
// its peak memory is that of the child processes. Prints each time, the
// ratio (ours / DCMTK; below 1 means ours is faster) and peak memory.
//   bench_dicom_query_retrieve [images (300)] [matches (10000)]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Ko/Ko.h"
#include "bench_peak_memory.h"
#include "kodicom/dataset.h"
#include "kodicom/element.h"
#include "kodicom/vr.h"
#include "testsupport/peer_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kMaker = R"(
import sys, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian
out, study, count, size = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
pixels = bytes(range(256)) * (size * size * 2 // 256)
for n in range(count):
    ds = Dataset()
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    ds.SOPInstanceUID = "%s.1.%d" % (study, n + 1)
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = study + ".1"
    ds.PatientName = "Bench^Patient"
    ds.PatientID = "B" + study[-1]
    ds.Modality = "OT"
    ds.InstanceNumber = n + 1
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = ds.Columns = size
    ds.BitsAllocated = ds.BitsStored = 16
    ds.HighBit = 15
    ds.PixelRepresentation = 0
    ds.PixelData = pixels
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta.MediaStorageSOPClassUID = ds.SOPClassUID
    ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as("%s/%d.dcm" % (out, n), write_like_original=False)
)";

void PutText(Vu::Dicom::Dataset& dataset, std::uint32_t tag, std::uint16_t vr, const std::string& text)
{
    if (text.empty()) {
        dataset.Put(Vu::Dicom::Element::Create(tag, vr));
        return;
    }
    ko::dicom::element_value value(ko::dicom::value_type::text);
    value.append_text(text);
    dataset.Put(Vu::Dicom::Element::CreateWithValue(tag, vr, std::move(value)));
}

template <class I>
Ko::Handle<I> Adopt(I* pointer)
{
    Ko::Handle<I> held(pointer);
    if (pointer)
        pointer->Release();
    return held;
}

Ko::Handle<Ko::Dicom::Services::IService> Service(int port, const GUID& kind, std::uint64_t models,
                                                  Ko::Handle<Vu::Dicom::Dataset> identifier,
                                                  Ko::Dicom::Services::IDataWriter* writer)
{
    Ko::Net::Endpoint endpoint;
    Ko_ResolveAddress(Ko::String("127.0.0.1").Get(), port, endpoint.ReleaseAndGetAddressOf());
    Ko::Dicom::Association association;
    Ko_CreateDicomAssociation(endpoint.Get(), nullptr, association.ReleaseAndGetAddressOf());
    Ko::Dicom::AssociationData request;
    association->GetRequest(request.ReleaseAndGetAddressOf());
    request->SetCalledAeTitle(Ko::String("QRSCP").Get());
    request->SetCallingAeTitle(Ko::String("KOBENCH").Get());
    Ko::Dicom::Services::IService* made = nullptr;
    Ko_CreateDicomService(association.Get(), &kind, &made);
    Ko::Handle<Ko::Dicom::Services::IService> service = Adopt(made);
    if (Ko::SameId(kind, Ko::Dicom::Services::IQuery::IID)) {
        Ko::Dicom::Services::IQuery* query = nullptr;
        service->QueryInterface(Ko::Dicom::Services::IQuery::IID, reinterpret_cast<void**>(&query));
        query->SetModels(models);
        query->Release();
    } else {
        Ko::Dicom::Services::IRetrieve* retrieve = nullptr;
        service->QueryInterface(Ko::Dicom::Services::IRetrieve::IID, reinterpret_cast<void**>(&retrieve));
        retrieve->SetModels(models);
        retrieve->Release();
    }
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf());
    Ko::Dicom::Services::IDataWriter* fill = nullptr;
    reader->QueryInterface(Ko::Dicom::Services::IDataWriter::IID, reinterpret_cast<void**>(&fill));
    fill->Write(static_cast<Ko::Dicom::IDataset*>(identifier.Get()));
    fill->Release();
    service->SetReader(reader.Get());
    service->SetWriter(writer);
    return service;
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

long ChildrenPeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

bool Run(const std::vector<std::string>& argv, const char* what)
{
    const auto ran = qm::test::RunCommand(argv, {}, std::chrono::seconds(1800));
    if (ran.exitCode != 0)
        std::fprintf(stderr, "%s failed: %s\n", what, ran.output.substr(0, 2000).c_str());
    return ran.exitCode == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int images = argc > 1 ? std::atoi(argv[1]) : 300;
    const int matches = argc > 2 ? std::atoi(argv[2]) : 10000;
    const fs::path root = fs::temp_directory_path() / ("qm-bench-qr-" + std::to_string(::getpid()));
    fs::create_directories(root / "db");
    fs::create_directories(root / "get");
    fs::create_directories(root / "find");
    const std::string getStudy = "1.2.826.0.1.3680043.10.1234.93.1";
    const std::string findStudy = "1.2.826.0.1.3680043.10.1234.93.2";
    std::ofstream(root / "make.py") << kMaker;
    if (!Run({"/usr/bin/python3", (root / "make.py").string(), (root / "get").string(), getStudy, std::to_string(images), "256"},
             "making the images") ||
        !Run({"/usr/bin/python3", (root / "make.py").string(), (root / "find").string(), findStudy, std::to_string(matches), "2"},
             "making the query set"))
        return 1;
    const int port = qm::test::FreeLoopbackPort();
    std::ofstream(root / "qr.cfg") << "NetworkTCPPort = " << port
                                   << "\nMaxPDUSize = 16384\nMaxAssociations = 16\n\nHostTable BEGIN\nHostTable END\n\n"
                                      "VendorTable BEGIN\nVendorTable END\n\nAETable BEGIN\nQRSCP "
                                   << (root / "db").string() << " RW (500, 8192mb) ANY\nAETable END\n";
    qm::test::PeerProcess archive({"dcmqrscp", "-c", (root / "qr.cfg").string(), std::to_string(port)});
    if (!archive.WaitForPort(port))
        return 1;
    for (const char* folder : {"get", "find"})
        if (!Run({"storescu", "-aec", "QRSCP", "+sd", "-aet", "LOADER", "127.0.0.1", std::to_string(port),
                  (root / folder).string()},
                 "loading the archive"))
            return 1;

    // C-GET of the study into a folder.
    fs::create_directories(root / "ours");
    fs::create_directories(root / "theirs");
    Ko::Handle<Vu::Dicom::Dataset> study = Vu::Dicom::Dataset::Create();
    PutText(*study.Get(), 0x00080052, ko::dicom::vr::CS, "STUDY");
    PutText(*study.Get(), 0x0020000D, ko::dicom::vr::UI, getStudy);
    Ko::Handle<Ko::Dicom::Services::IDataWriter> folder;
    Ko_CreateDicomDataWriter(Ko::Path((root / "ours").string()).Get(), folder.ReleaseAndGetAddressOf());
    auto started = Clock::now();
    const HRESULT got = Service(port, Ko::Dicom::Services::IRetrieve::IID, 0x10, study, folder.Get())->Run();
    const double oursGet = Seconds(started);
    const long oursGetPeak = PeakKb();
    started = Clock::now();
    const bool theirsGot = Run({"getscu", "-S", "-aec", "QRSCP", "-od", (root / "theirs").string(), "-k",
                                "0008,0052=STUDY", "-k", "0020,000d=" + getStudy, "127.0.0.1", std::to_string(port)},
                               "getscu");
    const double theirsGet = Seconds(started);
    const long theirsGetPeak = ChildrenPeakKb();
    std::size_t oursFiles = 0;
    for (const auto& e : fs::recursive_directory_iterator(root / "ours"))
        oursFiles += e.is_regular_file() && e.path().filename() != "DICOMDIR";
    std::printf("C-GET of %d images (256x256x16): ours %.3f s (%zu files, result 0x%08X), getscu -od %.3f s "
                "(process start included%s), ratio %.2f\n",
                images, oursGet, oursFiles, static_cast<unsigned>(got), theirsGet, theirsGot ? "" : ", FAILED",
                oursGet / theirsGet);

    // C-FIND of every image of the other study.
    Ko::Handle<Vu::Dicom::Dataset> keys = Vu::Dicom::Dataset::Create();
    PutText(*keys.Get(), 0x00080052, ko::dicom::vr::CS, "IMAGE");
    PutText(*keys.Get(), 0x0020000D, ko::dicom::vr::UI, findStudy);
    PutText(*keys.Get(), 0x0020000E, ko::dicom::vr::UI, findStudy + ".1");
    PutText(*keys.Get(), 0x00080018, ko::dicom::vr::UI, "");
    PutText(*keys.Get(), 0x00200013, ko::dicom::vr::IS, "");
    Ko::Handle<Ko::Dicom::Services::IDataWriter> collection;
    Ko_CreateDicomDataWriter(nullptr, collection.ReleaseAndGetAddressOf());
    started = Clock::now();
    const HRESULT found = Service(port, Ko::Dicom::Services::IQuery::IID, 0x8, keys, collection.Get())->Run();
    const double oursFind = Seconds(started);
    std::size_t oursMatches = 0;
    {
        Ko::Dicom::Services::IDataReader* reader = nullptr;
        collection->QueryInterface(Ko::Dicom::Services::IDataReader::IID, reinterpret_cast<void**>(&reader));
        reader->Reset();
        Ko::Handle<Ko::Dicom::IDataset> next;
        while (reader->Read(next.ReleaseAndGetAddressOf()) == S_OK)
            ++oursMatches;
        reader->Release();
    }
    started = Clock::now();
    const bool theirsFound = Run({"findscu", "-S", "-aec", "QRSCP", "-k", "0008,0052=IMAGE", "-k",
                                  "0020,000d=" + findStudy, "-k", "0020,000e=" + findStudy + ".1", "-k", "0008,0018",
                                  "-k", "0020,0013", "127.0.0.1", std::to_string(port)},
                                 "findscu");
    const double theirsFind = Seconds(started);
    std::printf("C-FIND of %d matches: ours %.3f s (%zu matches, result 0x%08X), findscu %.3f s "
                "(process start included%s), ratio %.2f\n",
                matches, oursFind, oursMatches, static_cast<unsigned>(found), theirsFind, theirsFound ? "" : ", FAILED",
                oursFind / theirsFind);
    std::printf("peak memory: ours %.1f MiB after the C-GET, %.1f MiB at the end; DCMTK's tools %.1f MiB\n",
                static_cast<double>(oursGetPeak) / 1024.0, static_cast<double>(PeakKb()) / 1024.0,
                static_cast<double>(std::max(theirsGetPeak, ChildrenPeakKb())) / 1024.0);
    archive.Stop();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
