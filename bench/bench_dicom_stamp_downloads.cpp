// The background download of full images for image stamps: N stamps
// (default 200) whose images dcmqrscp holds are fetched by the downloader
// (one C-GET association per image, newest first, each image kept in
// memory) against DCMTK's network library doing the same work in-process
// (DcmSCU, one association and one image-level C-GET per image, each
// received image kept in memory). getscu fetching the same images, one
// process per image, is printed as a labelled extra (process starts
// included). Each side runs in a child process of its own (best of three),
// so its peak memory is its own; prints both times, the ratio (ours /
// DCMTK; below 1 means ours is faster) and both peaks.
//   bench_dicom_stamp_downloads [stamps (200)]
#include <unistd.h>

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
#include <dcmtk/dcmnet/scu.h>
#include <dcmtk/oflog/oflog.h>

#include "../main/dicom_client/tests/get_retrieval.h"
#include "bench_child_run.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/background_downloader.h"
#include "dicom_client/server_list.h"
#include "platform/ui/ui_application.h"
#include "bench_set_up_command.h"
#include "testsupport/peer_process.h"
#include "utility_ui/message_pump.h"

namespace {

namespace fs = std::filesystem;

// Root of all the UIDs: the series is this plus ".1", and the images follow below the series. The
// maker script gets it as an argument, so archive, stamps and queries all use the same study.
const std::string kStudy = "1.2.826.0.1.3680043.9.7.91";

// 128 x 128 x 16-bit secondary captures, each with its acquisition date.
constexpr const char* kMaker = R"(
import sys, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian
out, study, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
pixels = bytes(range(256)) * (128 * 128 * 2 // 256)
for n in range(count):
    ds = Dataset()
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    ds.SOPInstanceUID = "%s.1.%d" % (study, n + 1)
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = study + ".1"
    ds.PatientName = "Stamp^Bench"
    ds.PatientID = "S1"
    ds.Modality = "OT"
    ds.AcquisitionDate = "2020%02d%02d" % (1 + n % 12, 1 + n % 28)
    ds.AcquisitionTime = "101500"
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = ds.Columns = 128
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

// Numbers run from 1, as the maker script writes n + 1 into each file, so Uid(3) ends in
// ".91.1.3". If the two schemes drifted apart, the archive would find nothing for either side.
std::string Uid(int n) { return kStudy + ".1." + std::to_string(n); }

// Gives each set-up command, and each getscu run, up to ten minutes.
bool Run(const std::vector<std::string>& argv, const char* what)
{
    return RunSetUpCommand(argv, what, std::chrono::seconds(600));
}

// Our side of one run: registers the archive as a server, builds a list of stamps, queues it with
// the downloader and pumps messages until the images are in. Returns true only when the downloaded
// count equals the number of stamps.
bool Ours(int port, int stamps)
{
    qm::platform::ui::EnsureApplication();
    // Stays in scope for the whole download; its last error goes into the failure message.
    client_test::GetRetrieval retrieval;
    CKoDicomServerEntry server;
    // The same name is set as sourceName on every stamp below; the two have to match for a stamp
    // to point at this server.
    server.m_name = "Archive";
    server.m_host = "127.0.0.1";
    server.m_port = static_cast<uint32_t>(port);
    // Must be the title in the AETable of qr.cfg, which main writes.
    server.m_serverAeTitle = "QRSCP";
    server.m_clientAeTitle = "QMBENCH";
    server.m_enabled = TRUE;
    server.m_serverType = CKoDicomServerEntry::DataRetrieval;
    if (!theDicomServers().Add(server, FALSE, FALSE))
        return false;
    CKoDicomImageWrapperList list;
    for (int n = 1; n <= stamps; ++n) {
        // A stamp carries the identifiers, date and time of its image but no pixels, so the full
        // image has to come from the archive.
        Ko::Dicom::Dataset stamp;
        SetDicomString(stamp, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
        SetDicomString(stamp, 0x00080018, Uid(n).c_str(), TRUE);
        SetDicomString(stamp, 0x0020000D, kStudy.c_str(), TRUE);
        SetDicomString(stamp, 0x0020000E, (kStudy + ".1").c_str(), TRUE);
        char date[16];
        // Repeats the maker script's date rule, which counts from 0, hence n - 1. For n = 14 both
        // remainders come from 13: month 1 + 1 and day 1 + 13 give 20200214. Days stop at 28, so
        // the date exists in every month.
        std::snprintf(date, sizeof date, "2020%02d%02d", 1 + (n - 1) % 12, 1 + (n - 1) % 28);
        SetDicomString(stamp, 0x00080022, date, TRUE);
        SetDicomString(stamp, 0x00080032, "101500", TRUE);
        SetStampOrThumbnail(stamp, 1);
        list.AddDataset(stamp)->sourceName = "Archive";
    }
    // Declared after the list it gets a pointer to, so it is destroyed first and the list outlives
    // it.
    CBackgroundImageDownloader downloader;
    downloader.QueueStamps(&list, TRUE);
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    // Three ways out: every image counted, no worker left, or five minutes gone. The worker test
    // keeps a download that gave up early from waiting for the deadline.
    while (downloader.GetDownloadedCount() < stamps && downloader.HasWorker()) {
        if (std::chrono::steady_clock::now() > end)
            break;
        // Messages are pumped on this thread while it waits. The short sleep keeps the loop from
        // taking a whole core and can add about a millisecond to the run.
        OSPPumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Decided by the count alone, so an early end of the worker and a timeout are both reported as
    // failures.
    const bool ok = downloader.GetDownloadedCount() == stamps;
    if (!ok)
        std::fprintf(stderr, "ours: %d of %d fetched: %s\n", static_cast<int>(downloader.GetDownloadedCount()),
                     stamps, retrieval.LastError().c_str());
    downloader.Reset();
    return ok;
}

// Keeps each image the C-GET brings, as the downloader keeps its datasets.
class KeepingScu : public DcmSCU {
public:
    std::vector<std::unique_ptr<DcmDataset>> kept;

protected:
    OFCondition handleSTORERequest(const T_ASC_PresentationContextID, DcmDataset* incomingObject,
                                   OFBool& continueCGETSession, Uint16& cStoreReturnStatus) override
    {
        // The incoming dataset belongs to DCMTK, which frees it after this call, so keeping the
        // image takes a copy.
        kept.emplace_back(new DcmDataset(*incomingObject));
        // Lets the C-GET session go on after this image; the success status is what the archive
        // gets as the answer to its C-STORE.
        continueCGETSession = OFTrue;
        cStoreReturnStatus = STATUS_Success;
        return EC_Normal;
    }
};

// DCMTK's side of one run. Every image gets a new KeepingScu, and so its own association, and the
// run fails at the first image that does not arrive.
bool Dcmtk(int port, int stamps)
{
    std::vector<std::unique_ptr<DcmDataset>> images;
    // Newest first, as the downloader goes; one association per image.
    for (int n = stamps; n >= 1; --n) {
        KeepingScu scu;
        scu.setAETitle("DCMBENCH");
        scu.setPeerHostName("127.0.0.1");
        scu.setPeerPort(static_cast<Uint16>(port));
        scu.setPeerAETitle("QRSCP");
        OFList<OFString> syntaxes;
        syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
        syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
        scu.addPresentationContext(UID_GETStudyRootQueryRetrieveInformationModel, syntaxes);
        // In a C-GET the archive sends the images back as C-STORE requests over the same
        // association. The requester therefore has to propose itself as SCP for the storage class,
        // or the archive would have no context to send them on.
        scu.addPresentationContext(UID_SecondaryCaptureImageStorage, syntaxes, ASC_SC_ROLE_SCP);
        // All titles, addresses and contexts have to be set by now, as negotiation sends them to
        // the peer.
        if (scu.initNetwork().bad() || scu.negotiateAssociation().bad())
            return false;
        DcmDataset keys;
        // An image-level request also names the study and series above the image, as the study
        // root model is hierarchical.
        keys.putAndInsertString(DCM_QueryRetrieveLevel, "IMAGE");
        keys.putAndInsertString(DCM_StudyInstanceUID, kStudy.c_str());
        keys.putAndInsertString(DCM_SeriesInstanceUID, (kStudy + ".1").c_str());
        keys.putAndInsertString(DCM_SOPInstanceUID, Uid(n).c_str());
        // DCMTK allocates the responses and leaves them to the caller, so they are deleted below
        // whether or not the request succeeded.
        OFList<RetrieveResponse*> responses;
        const bool ok =
            scu.sendCGETRequest(scu.findPresentationContextID(UID_GETStudyRootQueryRetrieveInformationModel, ""),
                                &keys, &responses)
                .good();
        for (RetrieveResponse* response : responses)
            delete response;
        scu.releaseAssociation();
        // The keys name one instance, so exactly one image must have come. A request can end well
        // and still bring none, which is why the count is tested too.
        if (!ok || scu.kept.size() != 1)
            return false;
        // Moved out because scu ends with this pass of the loop. All images stay in memory until
        // the function returns, so the peak covers the full set.
        images.push_back(std::move(scu.kept.front()));
    }
    return static_cast<int>(images.size()) == stamps;
}

}  // namespace

// Order matters: environment and folders first, then the image files, the archive and its loading,
// and only then the measured runs. Both sides therefore fetch from the same archive, already
// filled.
int main(int argc, char** argv)
{
    OFLog::configure(OFLogger::WARN_LOG_LEVEL);
    const int stamps = argc > 1 ? std::atoi(argv[1]) : 200;
    // The 0 keeps a platform the user has already chosen; the data root below is replaced whatever
    // it was.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The process id in the name keeps two benches running at once out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("qm-bench-stamps-" + std::to_string(::getpid()));
    fs::create_directories(root / "db");
    fs::create_directories(root / "images");
    fs::create_directories(root / "getscu");
    fs::create_directories(root / "Configs");
    setenv("QUILLMOSS_DATA_ROOT", root.c_str(), 1);
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before Python opens it.
    std::ofstream(root / "make.py") << kMaker;
    if (!Run({"/usr/bin/python3", (root / "make.py").string(), (root / "images").string(), kStudy,
              std::to_string(stamps)},
             "making the images"))
        return 1;
    // Both sides and the peer send without Nagle's delay, as our sockets do.
    setenv("TCP_NODELAY", "1", 1);
    const int port = qm::test::FreeLoopbackPort();
    // The ANY at the end of the AETable line lets every caller in: storescu, our downloader,
    // KeepingScu and getscu use different titles. The quota is 500 studies of 1024 MB each. All
    // images share one study, and 200 of them at 32,768 pixel bytes come to about 6.6 MB.
    std::ofstream(root / "qr.cfg") << "NetworkTCPPort = " << port
                                   << "\nMaxPDUSize = 16384\nMaxAssociations = 16\n\nHostTable BEGIN\nHostTable END\n\n"
                                      "VendorTable BEGIN\nVendorTable END\n\nAETable BEGIN\nQRSCP "
                                   << (root / "db").string() << " RW (500, 1024mb) ANY\nAETable END\n";
    qm::test::PeerProcess archive({"dcmqrscp", "-c", (root / "qr.cfg").string(), std::to_string(port)});
    // dcmqrscp needs a moment before it listens; storescu would be refused if it started sooner.
    if (!archive.WaitForPort(port))
        return 1;
    if (!Run({"storescu", "-aec", "QRSCP", "+sd", "-aet", "LOADER", "127.0.0.1", std::to_string(port),
              (root / "images").string()},
             "loading the archive"))
        return 1;
    const ChildRun ours = BestChildRun(3, [&] { return Ours(port, stamps); });
    const ChildRun dcmtk = BestChildRun(3, [&] { return Dcmtk(port, stamps); });
    const auto started = std::chrono::steady_clock::now();
    bool getscuRan = true;
    // Timed once, not best of three. The loop stops at the first failure, and the printed line
    // then says FAILED, since the time covers only the runs that were tried.
    for (int n = stamps; n >= 1 && getscuRan; --n)
        getscuRan = Run({"getscu", "-S", "-aec", "QRSCP", "-od", (root / "getscu").string(), "-k",
                         "0008,0052=IMAGE", "-k", "0020,000d=" + kStudy, "-k", "0020,000e=" + kStudy + ".1", "-k",
                         "0008,0018=" + Uid(n), "127.0.0.1", std::to_string(port)},
                        "getscu");
    const double getscu =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::printf("background download of %d stamps' full images (128x128x16) by C-GET from dcmqrscp, one "
                "association each: ours %.1f ms, DCMTK DcmSCU in-process %.1f ms, ratio %.2f; peak memory ours "
                "%.1f MiB, DCMTK %.1f MiB; getscu, one process per image, %.1f ms (process starts included%s)\n",
                stamps, ours.milliseconds, dcmtk.milliseconds, ours.milliseconds / dcmtk.milliseconds, ours.peakMiB,
                dcmtk.peakMiB, getscu, getscuRan ? "" : ", FAILED");
    // The archive is stopped before its database folder is removed. The error code overload keeps
    // a failed clean-up from throwing after the results are out.
    archive.Stop();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
