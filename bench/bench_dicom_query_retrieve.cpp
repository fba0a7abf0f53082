// Query and retrieve against DCMTK's dcmqrscp on 127.0.0.1: a C-GET of one
// study of N images (default 300, 256 x 256 x 16 bits) written to a folder,
// ours (the retrieve service with the directory writer) against DCMTK's own
// network library doing the same (DcmSCU::sendCGETRequest storing to disk),
// and a worklist C-FIND to wlmscpfs giving M matches (default 10,000; the
// archive's index grows too slowly to hold that many images), ours (the query
// service into a collection) against DcmSCU::sendFINDRequest keeping its
// responses; the C-FIND's time is also split at the first match each side
// takes in (before it the peer matches its files, the same work whoever
// asks; after it come the answers). Each side runs in a child process of its own, so that its
// peak memory is its own. Prints each time, the ratio (ours / DCMTK; below 1
// means ours is faster) and peak memory; getscu -od and findscu (a process
// start included) are printed as labelled extras; each side's time is the
// best of three runs. The images are made with
// pydicom (Debian's python3-pydicom, hence /usr/bin/python3). DCMTK runs with
// TCP_NODELAY=1, as ours does.
//   bench_dicom_query_retrieve [images (300)] [matches (10000)]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/scu.h>
#include <dcmtk/oflog/oflog.h>

#include "Ko/Ko.h"
#include "kodicom/dataset.h"
#include "kodicom/element.h"
#include "kodicom/vr.h"
#include "bench_set_up_command.h"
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
def save(ds, name, sop_class, sop_instance):
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta.MediaStorageSOPClassUID = sop_class
    ds.file_meta.MediaStorageSOPInstanceUID = sop_instance
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(name, write_like_original=False)
for n in range(count):
    ds = Dataset()
    if size == 0:
        # A worklist item.
        ds.SpecificCharacterSet = "ISO_IR 100"
        ds.AccessionNumber = "A%d" % n
        ds.PatientName = "Work^List%d" % n
        ds.PatientID = "W%d" % n
        ds.StudyInstanceUID = "%s.%d" % (study, n + 1)
        ds.RequestedProcedureID = "RP%d" % n
        ds.RequestedProcedureDescription = "Bitewings"
        step = Dataset()
        step.Modality = "CR"
        step.ScheduledStationAETitle = "STATION1"
        step.ScheduledProcedureStepStartDate = "20260101"
        step.ScheduledProcedureStepStartTime = "080000"
        step.ScheduledPerformingPhysicianName = "Doc^Tor"
        step.ScheduledProcedureStepDescription = "Step"
        step.ScheduledProcedureStepID = "S%d" % n
        ds.ScheduledProcedureStepSequence = [step]
        save(ds, "%s/%d.wl" % (out, n), "1.2.840.10008.5.1.4.31", ds.StudyInstanceUID)
        continue
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    ds.SOPInstanceUID = "%s.1.%d" % (study, n + 1)
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = study + ".1"
    ds.PatientName = "Bench^Patient"
    ds.PatientID = "B1"
    ds.Modality = "OT"
    ds.InstanceNumber = n + 1
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = ds.Columns = size
    ds.BitsAllocated = ds.BitsStored = 16
    ds.HighBit = 15
    ds.PixelRepresentation = 0
    ds.PixelData = pixels
    save(ds, "%s/%d.dcm" % (out, n), ds.SOPClassUID, ds.SOPInstanceUID)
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

Ko::Handle<Ko::Dicom::Services::IService> Service(int port, const char* called, const GUID& kind, std::uint64_t models,
                                                  Ko::Handle<Vu::Dicom::Dataset> identifier,
                                                  Ko::Dicom::Services::IDataWriter* writer)
{
    Ko::Net::Endpoint endpoint;
    Ko_ResolveAddress(Ko::String("127.0.0.1").Get(), port, endpoint.ReleaseAndGetAddressOf());
    Ko::Dicom::Association association;
    Ko_CreateDicomAssociation(endpoint.Get(), nullptr, association.ReleaseAndGetAddressOf());
    Ko::Dicom::AssociationData request;
    association->GetRequest(request.ReleaseAndGetAddressOf());
    request->SetCalledAeTitle(Ko::String(called).Get());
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

bool Run(const std::vector<std::string>& argv, const char* what)
{
    return RunSetUpCommand(argv, what, std::chrono::seconds(1800));
}

struct Outcome {
    double seconds = 0;
    long count = 0;
    long peakKb = 0;
    bool ok = false;
    // A query's first and last match as the side took it in, in seconds
    // from the start: before the first the peer is matching its worklist
    // files, the same work whoever asks; after it come the answers.
    double firstMatch = 0;
    double lastMatch = 0;
    // The processor time of the side's timed part, user and system, all its
    // threads, in milliseconds.
    double cpuMs = 0;
};

// This process's processor time so far, user and system, in milliseconds.
double ProcessorMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The times at which a side takes in its first and its last match.
struct MatchTimes {
    Clock::time_point started;
    double first = 0;
    double last = 0;
    void Took()
    {
        last = std::chrono::duration<double>(Clock::now() - started).count();
        if (first == 0)
            first = last;
    }
};

// Our collection, timing each match written to it.
class TimedWriter final : public Ko::Dicom::Services::IDataWriter {
public:
    TimedWriter(Ko::Dicom::Services::IDataWriter* collection, MatchTimes& times) : m_collection(collection), m_times(times) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (!Ko::SameId(iid, Ko::Dicom::Services::IDataWriter::IID) && !Ko::SameId(iid, IUnknown::IID))
            return E_NOINTERFACE;
        AddRef();
        *out = static_cast<Ko::Dicom::Services::IDataWriter*>(this);
        return S_OK;
    }
    // Lives on the side's stack, beyond the service that holds it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Write(Ko::Dicom::IDataset* dataset) override
    {
        m_times.Took();
        return m_collection->Write(dataset);
    }
    HRESULT Close() override { return m_collection->Close(); }

private:
    Ko::Dicom::Services::IDataWriter* m_collection;
    MatchTimes& m_times;
};

// DCMTK's requester, timing each match it takes in.
class TimedScu final : public DcmSCU {
public:
    explicit TimedScu(MatchTimes& times) : m_times(times) {}
    OFCondition handleFINDResponse(const T_ASC_PresentationContextID presID, QRResponse* response,
                                   OFBool& waitForNextResponse) override
    {
        if (response && response->m_dataset)
            m_times.Took();
        return DcmSCU::handleFINDResponse(presID, response, waitForNextResponse);
    }

private:
    MatchTimes& m_times;
};

// Runs one side in a child process; its time, count and peak memory.
template <class Side>
Outcome InChild(Side side)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const Outcome outcome = side();
        const ssize_t written = ::write(fds[1], &outcome, sizeof outcome);
        ::_exit(written == sizeof outcome ? 0 : 1);
    }
    ::close(fds[1]);
    Outcome outcome;
    if (::read(fds[0], &outcome, sizeof outcome) != sizeof outcome)
        outcome = {};
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    outcome.peakKb = usage.ru_maxrss;
    return outcome;
}

// The best of three runs of a side (the peers' own pace varies), with the
// highest peak memory.
template <class Side>
Outcome BestOfThree(Side side)
{
    Outcome best;
    for (int run = 0; run < 3; ++run) {
        const Outcome outcome = InChild(side);
        if (run == 0 || (outcome.ok && outcome.seconds < best.seconds)) {
            const long peak = std::max(best.peakKb, outcome.peakKb);
            best = outcome;
            best.peakKb = peak;
        }
    }
    return best;
}

void Empty(const fs::path& folder)
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
}

bool Connect(DcmSCU& scu, int port, const char* called, const char* model, bool storage)
{
    scu.setAETitle("DCMBENCH");
    scu.setPeerHostName("127.0.0.1");
    scu.setPeerPort(static_cast<Uint16>(port));
    scu.setPeerAETitle(called);
    scu.setMaxReceivePDULength(16384);
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    scu.addPresentationContext(model, syntaxes);
    if (storage)
        scu.addPresentationContext(UID_SecondaryCaptureImageStorage, syntaxes, ASC_SC_ROLE_SCP);
    return scu.initNetwork().good() && scu.negotiateAssociation().good();
}

Outcome DcmtkGet(int port, const std::string& study, const fs::path& out)
{
    const auto started = Clock::now();
    DcmSCU scu;
    scu.setStorageDir(out.string().c_str());
    scu.setStorageMode(DCMSCU_STORAGE_DISK);
    Outcome outcome;
    if (!Connect(scu, port, "QRSCP", UID_GETStudyRootQueryRetrieveInformationModel, true))
        return outcome;
    DcmDataset keys;
    keys.putAndInsertString(DCM_QueryRetrieveLevel, "STUDY");
    keys.putAndInsertString(DCM_StudyInstanceUID, study.c_str());
    OFList<RetrieveResponse*> responses;
    outcome.ok = scu.sendCGETRequest(scu.findPresentationContextID(UID_GETStudyRootQueryRetrieveInformationModel, ""),
                                     &keys, &responses)
                     .good();
    for (RetrieveResponse* r : responses)
        delete r;
    scu.releaseAssociation();
    outcome.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (const auto& e : fs::recursive_directory_iterator(out))
        outcome.count += e.is_regular_file();
    return outcome;
}

Outcome DcmtkFind(int port)
{
    const double processor = ProcessorMs();
    const auto started = Clock::now();
    MatchTimes times{started};
    TimedScu scu(times);
    Outcome outcome;
    if (!Connect(scu, port, "WLSCP", UID_FINDModalityWorklistInformationModel, false))
        return outcome;
    DcmDataset keys;
    keys.putAndInsertString(DCM_PatientName, "");
    keys.putAndInsertString(DCM_PatientID, "");
    keys.putAndInsertString(DCM_AccessionNumber, "");
    OFList<QRResponse*> responses;
    outcome.ok = scu.sendFINDRequest(scu.findPresentationContextID(UID_FINDModalityWorklistInformationModel, ""),
                                     &keys, &responses)
                     .good();
    for (QRResponse* r : responses) {
        outcome.count += r->m_dataset != nullptr;
        delete r;
    }
    scu.releaseAssociation();
    outcome.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    outcome.cpuMs = ProcessorMs() - processor;
    outcome.firstMatch = times.first;
    outcome.lastMatch = times.last;
    return outcome;
}

}  // namespace

int main(int argc, char** argv)
{
    // DCMTK logs every response at its default level; ours logs nothing.
    OFLog::configure(OFLogger::WARN_LOG_LEVEL);
    // DCMTK's sockets (the peers' too) send without delay, as ours do.
    setenv("TCP_NODELAY", "1", 1);
    const int images = argc > 1 ? std::atoi(argv[1]) : 300;
    const int matches = argc > 2 ? std::atoi(argv[2]) : 10000;
    const fs::path root = fs::temp_directory_path() / ("qm-bench-qr-" + std::to_string(::getpid()));
    fs::create_directories(root / "db");
    fs::create_directories(root / "get");
    fs::create_directories(root / "worklists" / "WLSCP");
    std::ofstream(root / "worklists" / "WLSCP" / "lockfile") << "";
    const std::string getStudy = "1.2.826.0.1.3680043.10.1234.93.1";
    const std::string findStudy = "1.2.826.0.1.3680043.10.1234.93.2";
    std::ofstream(root / "make.py") << kMaker;
    if (!Run({"/usr/bin/python3", (root / "make.py").string(), (root / "get").string(), getStudy, std::to_string(images), "256"},
             "making the images") ||
        !Run({"/usr/bin/python3", (root / "make.py").string(), (root / "worklists" / "WLSCP").string(), findStudy,
              std::to_string(matches), "0"},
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
    if (!Run({"storescu", "-aec", "QRSCP", "+sd", "-aet", "LOADER", "127.0.0.1", std::to_string(port),
              (root / "get").string()},
             "loading the archive"))
        return 1;
    // The archive's index grows slowly past a few thousand images; the
    // worklist server answers the 10,000 matches from its files.
    const int worklistPort = qm::test::FreeLoopbackPort();
    qm::test::PeerProcess worklists({"wlmscpfs", "-dfp", (root / "worklists").string(), std::to_string(worklistPort)});
    if (!worklists.WaitForPort(worklistPort))
        return 1;

    // C-GET of the study into a folder.
    for (const char* folder : {"ours", "dcmtk", "getscu", "findscu"})
        fs::create_directories(root / folder);
    const Outcome oursGet = BestOfThree([&] {
        Empty(root / "ours");
        Ko::Handle<Vu::Dicom::Dataset> study = Vu::Dicom::Dataset::Create();
        PutText(*study.Get(), 0x00080052, ko::dicom::vr::CS, "STUDY");
        PutText(*study.Get(), 0x0020000D, ko::dicom::vr::UI, getStudy);
        const auto started = Clock::now();
        Ko::Handle<Ko::Dicom::Services::IDataWriter> folder;
        Ko_CreateDicomDataWriter(Ko::Path((root / "ours").string()).Get(), folder.ReleaseAndGetAddressOf());
        Outcome outcome;
        outcome.ok = Service(port, "QRSCP", Ko::Dicom::Services::IRetrieve::IID, 0x10, study, folder.Get())->Run() == S_OK;
        outcome.seconds = Seconds(started);
        for (const auto& e : fs::recursive_directory_iterator(root / "ours"))
            outcome.count += e.is_regular_file() && e.path().filename() != "DICOMDIR";
        return outcome;
    });
    const Outcome dcmtkGet = BestOfThree([&] {
        Empty(root / "dcmtk");
        return DcmtkGet(port, getStudy, root / "dcmtk");
    });
    // The network side alone: ours into memory, no files.
    const Outcome oursInMemory = BestOfThree([&] {
        Ko::Handle<Vu::Dicom::Dataset> study = Vu::Dicom::Dataset::Create();
        PutText(*study.Get(), 0x00080052, ko::dicom::vr::CS, "STUDY");
        PutText(*study.Get(), 0x0020000D, ko::dicom::vr::UI, getStudy);
        const auto started = Clock::now();
        Ko::Handle<Ko::Dicom::Services::IDataWriter> collection;
        Ko_CreateDicomDataWriter(nullptr, collection.ReleaseAndGetAddressOf());
        Outcome outcome;
        outcome.ok = Service(port, "QRSCP", Ko::Dicom::Services::IRetrieve::IID, 0x10, study, collection.Get())->Run() == S_OK;
        outcome.seconds = Seconds(started);
        return outcome;
    });
    auto started = Clock::now();
    const bool getscuRan = Run({"getscu", "-S", "-aec", "QRSCP", "-od", (root / "getscu").string(), "-k",
                                "0008,0052=STUDY", "-k", "0020,000d=" + getStudy, "127.0.0.1", std::to_string(port)},
                               "getscu");
    const double getscu = Seconds(started);
    std::printf("C-GET of %d images (256x256x16) to a folder: ours %.3f s (%ld files%s), DCMTK DcmSCU %.3f s "
                "(%ld files%s), ratio %.2f; getscu -od %.3f s (process start included%s)\n",
                images, oursGet.seconds, oursGet.count, oursGet.ok ? "" : ", FAILED", dcmtkGet.seconds, dcmtkGet.count,
                dcmtkGet.ok ? "" : ", FAILED", oursGet.seconds / dcmtkGet.seconds, getscu, getscuRan ? "" : ", FAILED");
    std::printf("  peak memory: ours %.1f MiB, DCMTK %.1f MiB; ours into memory (no files, each of ours "
                "is synced to disk) %.3f s, ratio %.2f\n",
                static_cast<double>(oursGet.peakKb) / 1024.0, static_cast<double>(dcmtkGet.peakKb) / 1024.0,
                oursInMemory.seconds, oursInMemory.seconds / dcmtkGet.seconds);

    // C-FIND of every image of the other study.
    const Outcome oursFind = BestOfThree([&] {
        Ko::Handle<Vu::Dicom::Dataset> keys = Vu::Dicom::Dataset::Create();
        PutText(*keys.Get(), 0x00100010, ko::dicom::vr::PN, "");
        PutText(*keys.Get(), 0x00100020, ko::dicom::vr::LO, "");
        PutText(*keys.Get(), 0x00080050, ko::dicom::vr::SH, "");
        const double processor = ProcessorMs();
        const auto started = Clock::now();
        Ko::Handle<Ko::Dicom::Services::IDataWriter> collection;
        Ko_CreateDicomDataWriter(nullptr, collection.ReleaseAndGetAddressOf());
        MatchTimes times{started};
        TimedWriter timed(collection.Get(), times);
        Outcome outcome;
        outcome.ok = Service(worklistPort, "WLSCP", Ko::Dicom::Services::IQuery::IID, 0x1000, keys, &timed)->Run() == S_OK;
        // The matches are counted and let go of inside the timed part, as
        // the peer counts and deletes its responses inside its own.
        {
            Ko::Dicom::Services::IDataReader* reader = nullptr;
            collection->QueryInterface(Ko::Dicom::Services::IDataReader::IID, reinterpret_cast<void**>(&reader));
            reader->Reset();
            Ko::Handle<Ko::Dicom::IDataset> next;
            while (reader->Read(next.ReleaseAndGetAddressOf()) == S_OK)
                ++outcome.count;
            reader->Release();
        }
        collection = nullptr;
        outcome.seconds = Seconds(started);
        outcome.cpuMs = ProcessorMs() - processor;
        outcome.firstMatch = times.first;
        outcome.lastMatch = times.last;
        return outcome;
    });
    const Outcome dcmtkFind = BestOfThree([&] { return DcmtkFind(worklistPort); });
    started = Clock::now();
    const bool findscuRan = Run({"findscu", "-W", "-aec", "WLSCP", "-k", "0010,0010", "-k", "0010,0020", "-k",
                                 "0008,0050", "127.0.0.1", std::to_string(worklistPort)},
                                "findscu");
    const double findscu = Seconds(started);
    std::printf("C-FIND (modality worklist, wlmscpfs) of %d matches: ours %.3f s (%ld matches%s), DCMTK DcmSCU %.3f s (%ld matches%s), "
                "ratio %.2f; findscu %.3f s (process start included%s)\n",
                matches, oursFind.seconds, oursFind.count, oursFind.ok ? "" : ", FAILED", dcmtkFind.seconds,
                dcmtkFind.count, dcmtkFind.ok ? "" : ", FAILED", oursFind.seconds / dcmtkFind.seconds, findscu,
                findscuRan ? "" : ", FAILED");
    std::printf("  peak memory: ours %.1f MiB, DCMTK %.1f MiB\n", static_cast<double>(oursFind.peakKb) / 1024.0,
                static_cast<double>(dcmtkFind.peakKb) / 1024.0);
    std::printf("  of which the peer matching its files before the first answer: ours %.3f s, DCMTK %.3f s; "
                "the answers from the first to the last: ours %.3f s, DCMTK %.3f s, ratio %.2f\n",
                oursFind.firstMatch, dcmtkFind.firstMatch, oursFind.lastMatch - oursFind.firstMatch,
                dcmtkFind.lastMatch - dcmtkFind.firstMatch,
                (oursFind.lastMatch - oursFind.firstMatch) / (dcmtkFind.lastMatch - dcmtkFind.firstMatch));
    std::printf("  processor time of the timed part (user and system): ours %.1f ms, DCMTK %.1f ms, ratio %.2f\n", oursFind.cpuMs,
                dcmtkFind.cpuMs, oursFind.cpuMs / dcmtkFind.cpuMs);
    archive.Stop();
    worklists.Stop();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
