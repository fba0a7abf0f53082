// Retrieval of a 200-image study from DCMTK's dcmqrscp on 127.0.0.1 by
// C-MOVE, received into memory: ours (the network client's retrieve run)
// against DCMTK's own network library doing the same (DcmSCU's C-MOVE with
// a DcmSCP in the same process that keeps each C-STORE's dataset). The
// study is a CR, a DX, ten single-frame CT slices and 188 secondary captures
// of 256 x 256 x 16 bits written by pydicom. Also printed, as labelled
// extras: the whole retrieval a page asks for (the images made wrappers,
// the CT slices assembled into one volume) and movescu writing the files to
// a folder (a process start included). Each side runs in a child process of
// its own, so that its peak memory is its own; each time is the best of
// three. The ratio is ours / DCMTK: below 1 means ours is faster. DCMTK
// runs with TCP_NODELAY=1, as ours does. The parent itself is printed too:
// a child's peak starts from what it inherited.
//   bench_image_retrieval [images (200)]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/scp.h>
#include <dcmtk/dcmnet/scu.h>
#include <dcmtk/oflog/oflog.h>

#include "bench_child_run.h"
#include "bench_peak_memory.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/service_run.h"
#include "dicom_client/service_runners.h"
#include "dicom_adapters/dicom_values.h"
#include "import_export_interface/image_retrieval.h"
#include "import_export/install.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer_process.h"

namespace {

namespace fs = std::filesystem;

// The generator, both in-process clients and movescu use this one UID. If they differed, the moves
// would match no images.
const std::string kStudy = "1.2.826.0.1.3680043.10.1234.61.200";

// The attribute tells the compiler that control does not come back, so checks need no return after
// the call.
[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_image_retrieval: %s\n", what.c_str());
    std::exit(1);
}

// Holds the two keys of a study-level retrieve: the level and the study's UID. No patient key is
// needed, since the study root model identifies a study by its UID alone.
Ko::Dicom::Dataset StudyIdentifier()
{
    Ko::Dicom::Dataset identifier;
    SetDicomString(identifier, 0x00080052, "STUDY", TRUE);
    SetDicomString(identifier, 0x0020000D, kStudy.c_str(), TRUE);
    return identifier;
}

// Describes the archive as our client sees it. The client title and port must match the QMBENCH
// entry of the archive's host table, because a C-MOVE names only a title and the archive looks up
// where to connect. MoveOnly is added with an OR, which keeps the options the entry starts with.
CKoDicomServerEntry Archive(int port, int clientPort)
{
    CKoDicomServerEntry server;
    server.m_name = "Archive";
    server.m_host = "127.0.0.1";
    server.m_port = static_cast<uint32_t>(port);
    server.m_serverAeTitle = "QRSCP";
    server.m_clientAeTitle = "QMBENCH";
    server.m_clientPort = static_cast<uint32_t>(clientPort);
    server.m_enabled = TRUE;
    server.m_options |= CKoDicomServerEntry::MoveOnly;
    return server;
}

// DCMTK's side of a C-MOVE: the store provider that keeps every dataset,
// for one association.
class MemoryStoreScp : public DcmSCP {
public:
    // Owns the datasets. The listener thread fills it without a lock, so other threads may read it
    // only after that thread has been joined.
    std::vector<std::unique_ptr<DcmDataset>> received;
    // Set when the peer releases its association, and read by stopAfterCurrentAssociation to let
    // listen() return.
    std::atomic<bool> finished{false};

protected:
    OFCondition handleIncomingCommand(T_DIMSE_Message* message, const DcmPresentationContextInfo& context) override
    {
        // Commands other than C-STORE, such as C-ECHO, keep the base class's handling.
        if (message->CommandField != DIMSE_C_STORE_RQ)
            return DcmSCP::handleIncomingCommand(message, context);
        T_DIMSE_C_StoreRQ& request = message->msg.CStoreRQ;
        DcmDataset* dataset = nullptr;
        // A null pointer on entry makes DCMTK allocate the dataset and leave it to the caller to
        // delete, hence the unique_ptr below.
        const OFCondition got = receiveSTORERequest(request, context.presentationContextID, dataset);
        if (got.good())
            received.emplace_back(dataset);
        // A response goes out after a failed receive too, with an error status, because the sender
        // waits for an answer to each C-STORE.
        return sendSTOREResponse(context.presentationContextID, request,
                                 got.good() ? STATUS_Success : STATUS_STORE_Error_CannotUnderstand);
    }
    OFBool stopAfterCurrentAssociation() override { return finished.load() ? OFTrue : OFFalse; }
    void notifyReleaseRequest() override
    {
        finished = true;
        DcmSCP::notifyReleaseRequest();
    }
};

// Plays both roles of a C-MOVE: the requester, and the store provider to which the archive opens a
// second association. Returns how many datasets arrived, or 0 if the request failed, so one
// comparison with the expected count covers both outcomes.
size_t DcmtkMove(int archivePort, int destinationPort)
{
    MemoryStoreScp scp;
    scp.setPort(static_cast<Uint16>(destinationPort));
    scp.setAETitle("DCMBENCH");
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    // The four storage classes found in the study. An image of a class not offered here would have
    // no accepted presentation context and could not be sent.
    for (const char* sopClass : {UID_SecondaryCaptureImageStorage, UID_ComputedRadiographyImageStorage,
                                 UID_DigitalXRayImageStorageForPresentation, UID_CTImageStorage})
        scp.addPresentationContext(sopClass, syntaxes);
    // listen() blocks, while the move request below waits for sub-operations that this listener
    // has to serve, so the two need separate threads.
    std::thread listener([&] { scp.listen(); });
    // Gives the listener time to open its port before the archive tries to connect to it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    DcmSCU scu;
    scu.setAETitle("DCMBENCH");
    scu.setPeerAETitle("QRSCP");
    scu.setPeerHostName("127.0.0.1");
    scu.setPeerPort(static_cast<Uint16>(archivePort));
    OFList<OFString> moveSyntaxes;
    moveSyntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    scu.addPresentationContext(UID_MOVEStudyRootQueryRetrieveInformationModel, moveSyntaxes);
    bool ok = scu.initNetwork().good() && scu.negotiateAssociation().good();
    if (ok) {
        DcmDataset identifier;
        identifier.putAndInsertString(DCM_QueryRetrieveLevel, "STUDY");
        identifier.putAndInsertString(DCM_StudyInstanceUID, kStudy.c_str());
        OFList<RetrieveResponse*> responses;
        // The destination title has to be the one in the host table entry that carries
        // destinationPort. The call returns after the final response, and the collected responses
        // belong to the caller.
        ok = scu.sendMOVERequest(scu.findPresentationContextID(UID_MOVEStudyRootQueryRetrieveInformationModel, ""),
                                 "DCMBENCH", &identifier, &responses)
                 .good();
        for (RetrieveResponse* response : responses)
            delete response;
        scu.releaseAssociation();
    }
    // The join comes before the count is read: the last datasets are then stored, and no other
    // thread touches the vector.
    listener.join();
    return ok ? scp.received.size() : 0;
}

void Report(const char* what, const ChildRun& run)
{
    std::printf("%-52s %9.1f ms   peak %7.1f MiB\n", what, run.milliseconds, run.peakMiB);
}

}  // namespace

int main(int argc, char** argv)
{
    const int images = argc > 1 ? std::atoi(argv[1]) : 200;
    // One CR, one DX and ten CT slices are fixed, and the rest are secondary captures. An argument
    // that isn't a number becomes 0 in atoi and also ends here.
    if (images < 12)
        Fail("a study needs at least 12 images");
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    // Set before any connection is opened and before the children are forked, which inherit it.
    setenv("TCP_NODELAY", "1", 1);
    qm::test::TempFolder root{"qm-bench-retrieval"};
    const fs::path files = root / "files";
    // The 10 is the number of CT slices and images - 12 the number of secondary captures, 188 for
    // the default 200. The checks of the retrieved counts further down depend on both.
    const auto written = qm::test::RunCommand({"/usr/bin/python3", QM_SOURCE_DIR "/main/import_export/tests/data/write_retrieve_study.py",
                                              files.string(), kStudy, "10", std::to_string(images - 12), "256"},
                                             {}, std::chrono::seconds(600));
    if (written.exitCode != 0)
        Fail("pydicom could not write the study: " + written.output);

    // The ports are chosen before the configuration is written, because its host table must name
    // the port of each receiver.
    const int ours = qm::test::FreeLoopbackPort();
    const int dcmtk = qm::test::FreeLoopbackPort();
    const int movescu = qm::test::FreeLoopbackPort();
    const int port = qm::test::FreeLoopbackPort();
    fs::create_directories(root / "db");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before dcmqrscp reads it. ANY in the AE table admits storescu, whose title LOADER has no
    // host entry.
    std::ofstream(root / "qr.cfg") << "NetworkTCPPort = " << port << "\nMaxPDUSize = 16384\nMaxAssociations = 16\n\n"
                                   << "HostTable BEGIN\nhq = (QMBENCH, 127.0.0.1, " << ours
                                   << ")\nhd = (DCMBENCH, 127.0.0.1, " << dcmtk << ")\nhm = (MOVESCU, 127.0.0.1, "
                                   << movescu << ")\nHostTable END\n\nVendorTable BEGIN\nVendorTable END\n\n"
                                   << "AETable BEGIN\nQRSCP " << (root / "db").string()
                                   << " RW (5000, 4096mb) ANY\nAETable END\n";
    qm::test::PeerProcess archive({"dcmqrscp", "-c", (root / "qr.cfg").string(), std::to_string(port)});
    if (!archive.WaitForPort(port))
        Fail("dcmqrscp did not start");
    // Loading the archive is outside the timed runs. All four measurements then retrieve from the
    // same running server.
    const auto loaded = qm::test::RunCommand({"storescu", "-aec", "QRSCP", "+sd", "-aet", "LOADER", "127.0.0.1",
                                              std::to_string(port), files.string()},
                                             {}, std::chrono::seconds(600));
    if (loaded.exitCode != 0)
        Fail("storescu could not load the archive: " + loaded.output.substr(0, 2000));

    const CKoDicomServerEntry server = Archive(port, ours);
    // The lambda reports success only if the service succeeded and every image arrived, so a
    // retrieve that ended early can't pass as a fast one. The results start empty in each run.
    const ChildRun oursRun = BestChildRun(3, [&] {
        std::vector<Ko::Dicom::Dataset> results;
        return DicomRetrieveData(&server, StudyIdentifier(), results, nullptr, nullptr, 0) == kServiceSucceeded &&
               results.size() == static_cast<size_t>(images);
    });
    const ChildRun dcmtkRun = BestChildRun(3, [&] { return DcmtkMove(port, dcmtk) == static_cast<size_t>(images); });
    const ChildRun wholeRun = BestChildRun(3, [&] {
        // Installed inside the child's work, so the parent and the other measurements run without
        // it.
        qm::import_export::InstallImportExport();
        CKoDicomImageWrapperList list;
        // The ten slices come back as one volume.
        return RetrieveFromDICOMServer(kStudy.c_str(), "", "", "", list, server, FALSE, TRUE, FALSE, FALSE) &&
               list.GetCount() == images - 9;
    });
    const ChildRun movescuRun = BestChildRun(3, [&] {
        // The process id in the name gives each child its own folder, so files left by another run
        // can't be counted.
        const fs::path out = root / ("moved-" + std::to_string(::getpid()));
        fs::create_directories(out);
        const auto moved = qm::test::RunCommand({"movescu", "-S", "-aec", "QRSCP", "-aet", "MOVESCU", "-aem", "MOVESCU",
                                                 "--port", std::to_string(movescu), "-od", out.string(), "-k",
                                                 "0008,0052=STUDY", "-k", "0020,000D=" + kStudy, "127.0.0.1",
                                                 std::to_string(port)},
                                                {}, std::chrono::seconds(600));
        // Counted before the folder is removed; movescu writes one file for each image.
        const auto count = std::distance(fs::directory_iterator(out), fs::directory_iterator());
        fs::remove_all(out);
        return moved.exitCode == 0 && count == images;
    });
    std::printf("C-MOVE of a %d-image study from dcmqrscp, received into memory\n", images);
    Report("ours (retrieve run)", oursRun);
    Report("DCMTK (DcmSCU C-MOVE + DcmSCP in memory)", dcmtkRun);
    std::printf("ratio ours/DCMTK: %.2f\n", oursRun.milliseconds / dcmtkRun.milliseconds);
    Report("extra: ours, wrappers and CT volume (RetrieveFromDICOMServer)", wholeRun);
    Report("extra: movescu -od (process start, files written)", movescuRun);
    std::printf("peak memory: ours %.1f MiB, DCMTK %.1f MiB (the parent at the forks: %.1f MiB)\n", oursRun.peakMiB,
                dcmtkRun.peakMiB, static_cast<double>(PeakKb()) / 1024.0);
    return 0;
}
