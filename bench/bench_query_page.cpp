// The query page in a real main dialog (offscreen), driven by clicks as a
// user drives it, against DCMTK's own network library doing the same
// network work in the same process:
//  - image-level answers: a double click on a series row of a study that
//    dcmqrscp holds with N images (default 10,000) until the tree shows
//    them all, against DcmFindSCU (findscu's library) sending the same
//    Patient Root image-level identifier and keeping every answer;
//  - View of a study of M images (default 500, 128 x 128 x 16 bits) until
//    page 156 holds them, through the program's real C-GET retrieval with
//    its local copies, against DcmSCU's C-GET (getscu's library) writing
//    the same images to a folder at equal durability: ours answers each
//    image with its copy and its entry on the disk, so the peer flushes
//    each copy and appends the image's index record to a record file and
//    flushes that before its answer. The peer without flushes (getscu -od
//    as it stands) is timed too, for reference. Ours writes each image's
//    192-pixel stamp besides, which the peer does not.
// Each side runs in a child process of its own (best of three), so its
// peak memory is its own; the timed part is the click and what it does,
// not the dialog's creation. Prints both times, the ratio (ours / DCMTK;
// below 1 means ours is faster) and both peaks, and for the View each
// side's peak over what was resident before its timed part (ours has the
// program's main dialog by then, which the peer has no need of). dcmqrscp
// cannot hold more than 500 studies, so the answers are one series' images.
//   bench_query_page [answers (10000)] [images (500)]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/dfindscu.h>
#include <dcmtk/dcmnet/scu.h>
#include <dcmtk/oflog/oflog.h>

#include "../main/pages/tests/query_page_driving.h"
#include "bench_child_run.h"
#include "bench_dcmtk_index_record.h"
#include "bench_peak_memory.h"
#include "bench_scratch_home.h"
#include "configuration/data_sources.h"
#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "import_export/install.h"
#include "pages/field_list.h"
#include "pages/field_page_patient_demographics.h"
#include "pages/install.h"
#include "pages/page_view_images.h"
#include "pages/page_view_query.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "shell/quillmoss_dlg.h"
#include "testsupport/event_loop.h"
#include "bench_set_up_command.h"
#include "testsupport/peer_process.h"
#include "utility/last_error.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kAnswersStudy = "1.2.826.0.1.3680043.10.1234.166.1";
const std::string kViewStudy = "1.2.826.0.1.3680043.10.1234.166.2";

// One series of `count` images of one patient; `size` 0 gives 2 x 2 pixels.
constexpr const char* kMaker = R"(
import sys, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian
out, study, patient, count, size = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
side = size or 2
bits = 16 if size else 8
pixels = bytes(range(256)) * (side * side * bits // 8 // 256) if size else b"\1\2\3\4"
for n in range(count):
    ds = Dataset()
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = study + ".1"
    ds.SOPInstanceUID = "%s.1.%d" % (study, n + 1)
    ds.PatientName = patient + "^BENCH"
    ds.PatientID = "ID" + patient
    ds.StudyDate = "20260105"
    ds.ContentDate = "20260105"
    ds.ImageType = ["ORIGINAL", "PRIMARY"]
    ds.Modality = "OT"
    ds.SeriesNumber = 1
    ds.InstanceNumber = n + 1
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = ds.Columns = side
    ds.BitsAllocated = ds.BitsStored = bits
    ds.HighBit = bits - 1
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

bool Run(const std::vector<std::string>& argv, const char* what)
{
    return RunSetUpCommand(argv, what, std::chrono::seconds(1200));
}

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The program's own world in a data root of this process: the databases,
// the archive as the one selected data source, the pages and the real
// retrieval installed, and the main dialog showing the query page.
class QueryPageWorld {
public:
    explicit QueryPageWorld(int port)
        : m_root(fs::temp_directory_path() / ("qm-bench-query-page-" + std::to_string(::getpid())))
    {
        qm::platform::ui::EnsureApplication();
        fs::create_directories(m_root / "Bin");
        fs::create_directories(m_root / "Configs");
        fs::create_directories(Database());
        qm::platform::SetDataRootOverride(m_root.string());
        theConfiguration.Change([this](CProgramConfigurationFields& f) {
            f.m_databaseAccessScheme = 0;
            f.m_databaseEngines = 1;
            f.m_autoAddToStore = 0;
            f.m_autoWildcards = 0;
            f.m_upperCasePatientNames = 1;
            f.m_allowQueryWarnings = 0;
            f.m_autoProceedWithImageDisplay = 0;
            f.m_queryEntryFields = 0x200;
            f.m_discipline = 1;
            f.m_queryDefaultFocus = 0;
            f.m_fallBinFolder = (m_root / "Fallbin").string().c_str();
        });
        // A question or warning would stop a user; here it fails the run.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            std::fprintf(stderr, "message box: %s: %s\n", request.caption.c_str(), request.text.c_str());
            m_boxes = true;
            return qm::platform::ui::DefaultMessageBoxButton(request.type);
        });
        m_ready = thePatientsDatabase.OpenPath((Database() / CKRMDatabasePatients::kFileName).c_str()) &&
                  theToStoreDatabase.OpenPath((Database() / CKRMDatabaseToStore::kFileName).c_str()) &&
                  theFailedStoresDatabase.OpenPath((Database() / CKRMDatabaseFailedStores::kFileName).c_str()) &&
                  theImageDatabase.Mount(Database().c_str());
        theDicomServers().Load((m_root / "Configs" / "BenchServers.DAT").string().c_str());
        CKoDicomServerEntry server;
        server.m_name = "Archive";
        server.m_host = "127.0.0.1";
        server.m_port = static_cast<uint32_t>(port);
        server.m_serverAeTitle = "QRSCP";
        server.m_clientAeTitle = "QMBENCH";
        server.m_enabled = TRUE;
        server.m_serverType = CKoDicomServerEntry::DataRetrieval;
        m_ready = m_ready && theDicomServers().Add(server, FALSE, TRUE);
        theDataSources.Clear();
        theDataSources.AddServer("Archive");
        theDataSources.Save();
        qm::pages::InstallPages();
        qm::import_export::InstallImportExport();
        m_dialog = std::make_unique<CQuillmossKRMDlg>();
        m_ready = m_ready && m_dialog->Create(CQuillmossKRMDlg::IDD, nullptr);
        if (!m_ready)
            return;
        m_dialog->MoveWindow(0, 0, 1200, 820);
        m_dialog->ShowWindow(SW_SHOW);
        m_dialog->GetWidget()->activateWindow();
        qm::test::RunUntil([&] { return m_dialog->GetWidget()->isActiveWindow(); }, 5000);
        m_dialog->SetViewingMode(TRUE);
        m_ready = m_dialog->ShowPage(CPageViewQuery::IDD);
        qm::test::SettleQuery();
        m_page = dynamic_cast<CPageViewQuery*>(m_dialog->GetSheet().GetActivePage());
        m_ready = m_ready && m_page;
    }
    ~QueryPageWorld()
    {
        if (m_dialog && m_dialog->GetSafeHwnd())
            m_dialog->DestroyWindow();
        m_dialog.reset();
        qm::pages::UninstallPages();
        qm::platform::ui::SetMessageBoxHook(nullptr);
        thePatientsDatabase.Close();
        theToStoreDatabase.Close();
        theFailedStoresDatabase.Close();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    bool Ready() const
    {
        if (!m_ready)
            std::fprintf(stderr, "the program's world could not be made: %s\n", OSPLastError.GetString());
        return m_ready && !m_boxes;
    }
    CPageViewQuery& Page() { return *m_page; }
    CQuillmossKRMDlg& Dialog() { return *m_dialog; }

    // Types the patient's ID, clicks Query, and answers the study row of the
    // one patient found, the patient row expanded; or nullptr. (dcmqrscp
    // matches a name key against every patient of its index.)
    HTREEITEM QueryStudyOf(const std::string& id)
    {
        auto* demographics = dynamic_cast<CFieldPage_PatientDemographics*>(
            FieldListFindPage(&Page().GetFieldList(), kPatientDemographicsPage));
        if (!demographics)
            return nullptr;
        qm::test::TypeIntoField(demographics->GetIdEdit(), id);
        qm::test::PressButton(Page().GetQueryButton());
        const std::vector<HTREEITEM> patients = qm::test::ResultChildren(Page(), TVI_ROOT);
        if (patients.size() != 1) {
            std::fprintf(stderr, "%zu patient rows for %s\n", patients.size(), id.c_str());
            return nullptr;
        }
        Page().GetResults().Expand(patients[0], FALSE);
        qm::test::SettleQuery();
        const std::vector<HTREEITEM> studies = qm::test::ResultChildren(Page(), patients[0]);
        return studies.size() == 1 ? studies[0] : nullptr;
    }

private:
    fs::path Database() const { return m_root / "Database"; }

    fs::path m_root;
    bool m_ready = false;
    bool m_boxes = false;
    std::unique_ptr<CQuillmossKRMDlg> m_dialog;
    CPageViewQuery* m_page = nullptr;
};

// Ours: the double click on the series row until its images fill the tree.
double OursAnswers(int port, int answers)
{
    QueryPageWorld world(port);
    HTREEITEM study = world.Ready() ? world.QueryStudyOf("IDANSWERS") : nullptr;
    if (!study || !qm::test::ClickResultRow(world.Page(), study) ||
        !qm::test::DoubleClickResultRow(world.Page(), study)) {
        std::fprintf(stderr, "ours: the study row of the answers' patient was not shown\n");
        return -1;
    }
    const std::vector<HTREEITEM> series = qm::test::ResultChildren(world.Page(), study);
    if (series.size() != 1 || !qm::test::ClickResultRow(world.Page(), series[0])) {
        std::fprintf(stderr, "ours: %zu series rows under the study\n", series.size());
        return -1;
    }
    ResetPeakMemory();
    const long resident = PeakKibSinceReset();
    const auto start = Clock::now();
    if (!qm::test::DoubleClickResultRow(world.Page(), series[0]))
        return -1;
    const size_t shown = qm::test::ResultChildren(world.Page(), series[0]).size();
    const double took = MsSince(start);
    ChildStepPeakMiB() = static_cast<double>(PeakKibSinceReset() - resident) / 1024.0;
    if (static_cast<int>(shown) != answers || !world.Ready()) {
        std::fprintf(stderr, "ours: %zu of %d answers shown\n", shown, answers);
        return -1;
    }
    return took;
}

// Keeps every answer's identifier, as the page keeps its results.
class KeepingFindCallback : public DcmFindSCUCallback {
public:
    std::vector<std::unique_ptr<DcmDataset>> kept;
    void callback(T_DIMSE_C_FindRQ*, int&, T_DIMSE_C_FindRSP*, DcmDataset* identifier) override
    {
        kept.emplace_back(new DcmDataset(*identifier));
    }
};

// DCMTK: the page's image-level identifier (the keys of its image level,
// the study's and series' UIDs and the patient's ID) through DcmFindSCU.
double DcmtkAnswers(int port, int answers)
{
    OFList<OFString> keys;
    for (const char* key : {"0008,0052=IMAGE", "0010,0020=IDANSWERS", "0008,0018", "0020,0013", "0020,0012",
                            "0008,0022", "0008,0032", "0008,0023", "0008,0033", "0020,4000", "0008,0008"})
        keys.push_back(key);
    keys.push_back(OFString(("0020,000d=" + kAnswersStudy).c_str()));
    keys.push_back(OFString(("0020,000e=" + kAnswersStudy + ".1").c_str()));
    ResetPeakMemory();
    const long resident = PeakKibSinceReset();
    const auto start = Clock::now();
    DcmFindSCU scu;
    KeepingFindCallback callback;
    if (scu.initializeNetwork(30).bad())
        return -1;
    const OFCondition found = scu.performQuery(
        "127.0.0.1", static_cast<unsigned>(port), "DCMBENCH", "QRSCP", UID_FINDPatientRootQueryRetrieveInformationModel,
        EXS_Unknown, DIMSE_BLOCKING, 0, ASC_DEFAULTMAXPDU, OFFalse, OFFalse, 1, FEM_none, -1, &keys, &callback);
    scu.dropNetwork();
    const double took = MsSince(start);
    ChildStepPeakMiB() = static_cast<double>(PeakKibSinceReset() - resident) / 1024.0;
    if (found.bad() || static_cast<int>(callback.kept.size()) != answers) {
        std::fprintf(stderr, "DCMTK: %zu of %d answers: %s\n", callback.kept.size(), answers, found.text());
        return -1;
    }
    return took;
}

// Where ours leaves what it held before the View's click (KiB), for the
// benchmark's own process, which runs it as a child.
fs::path& ViewResidentFile()
{
    static fs::path file;
    return file;
}

// Ours: View on the selected study until page 156 holds its images.
double OursView(int port, int images)
{
    QueryPageWorld world(port);
    HTREEITEM study = world.Ready() ? world.QueryStudyOf("IDVIEW") : nullptr;
    if (!study || !qm::test::ClickResultRow(world.Page(), study)) {
        std::fprintf(stderr, "ours: the study row of the viewed patient was not shown\n");
        return -1;
    }
    ResetPeakMemory();
    const long resident = PeakKibSinceReset();
    const auto start = Clock::now();
    qm::test::PressButton(world.Page().GetViewButton());
    const INT_PTR shown = world.Dialog().GetCurrentImages().GetCount();
    const double took = MsSince(start);
    ChildStepPeakMiB() = static_cast<double>(PeakKibSinceReset() - resident) / 1024.0;
    std::ofstream(ViewResidentFile()) << resident;
    if (world.Dialog().GetCurrentPageId() != CPageViewImages::IDD || shown != images || !world.Ready()) {
        std::fprintf(stderr, "ours: page %u with %d of %d images\n", world.Dialog().GetCurrentPageId(),
                     static_cast<int>(shown), images);
        return -1;
    }
    return took;
}

// Writes each image the C-GET brings to the folder, as getscu -od does.
// Durable (the other peer): as ours, which answers each image with its local
// copy and its entry on the disk, each copy is flushed (fsync, which takes
// the folder's new entry with it) and the image's 1024-byte index record is
// appended to a record file and flushed (fdatasync) before the answer.
class StoringScu : public DcmSCU {
public:
    StoringScu(fs::path folder, bool durable) : m_folder(std::move(folder))
    {
        if (durable)
            m_records = open((m_folder / "index.records").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    }
    ~StoringScu() override
    {
        if (m_records >= 0)
            close(m_records);
    }
    int stored = 0;

protected:
    OFCondition handleSTORERequest(const T_ASC_PresentationContextID, DcmDataset* incomingObject,
                                   OFBool& continueCGETSession, Uint16& cStoreReturnStatus) override
    {
        OFString sop;
        incomingObject->findAndGetOFString(DCM_SOPInstanceUID, sop);
        const fs::path target = m_folder / (std::string(sop.c_str()) + ".dcm");
        DcmFileFormat file(incomingObject);
        bool saved = file.saveFile(target.c_str(), EXS_LittleEndianExplicit).good();
        if (saved && m_records >= 0) {
            const int copy = open(target.c_str(), O_RDONLY);
            saved = copy >= 0 && fsync(copy) == 0;
            if (copy >= 0)
                close(copy);
            char record[1024];
            FillIndexRecord(*incomingObject, record);
            saved = saved && write(m_records, record, sizeof record) == static_cast<ssize_t>(sizeof record) &&
                    fdatasync(m_records) == 0;
        }
        stored += saved ? 1 : 0;
        continueCGETSession = OFTrue;
        cStoreReturnStatus = saved ? STATUS_Success : STATUS_STORE_Refused_OutOfResources;
        return EC_Normal;
    }

private:
    fs::path m_folder;
    int m_records = -1;
};

double DcmtkView(int port, int images, bool durable)
{
    const fs::path folder = fs::temp_directory_path() / ("qm-bench-query-page-get-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ResetPeakMemory();
    const long resident = PeakKibSinceReset();
    const auto start = Clock::now();
    StoringScu scu(folder, durable);
    scu.setAETitle("DCMBENCH");
    scu.setPeerHostName("127.0.0.1");
    scu.setPeerPort(static_cast<Uint16>(port));
    scu.setPeerAETitle("QRSCP");
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    scu.addPresentationContext(UID_GETStudyRootQueryRetrieveInformationModel, syntaxes);
    scu.addPresentationContext(UID_SecondaryCaptureImageStorage, syntaxes, ASC_SC_ROLE_SCP);
    bool ok = scu.initNetwork().good() && scu.negotiateAssociation().good();
    if (ok) {
        DcmDataset keys;
        keys.putAndInsertString(DCM_QueryRetrieveLevel, "STUDY");
        keys.putAndInsertString(DCM_StudyInstanceUID, kViewStudy.c_str());
        OFList<RetrieveResponse*> responses;
        ok = scu.sendCGETRequest(scu.findPresentationContextID(UID_GETStudyRootQueryRetrieveInformationModel, ""),
                                 &keys, &responses)
                 .good();
        for (RetrieveResponse* response : responses)
            delete response;
        scu.releaseAssociation();
    }
    const double took = MsSince(start);
    ChildStepPeakMiB() = static_cast<double>(PeakKibSinceReset() - resident) / 1024.0;
    const int stored = scu.stored;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (!ok || stored != images) {
        std::fprintf(stderr, "DCMTK: %d of %d images stored\n", stored, images);
        return -1;
    }
    return took;
}

}  // namespace

int main(int argc, char** argv)
{
    OFLog::configure(OFLogger::WARN_LOG_LEVEL);
    const int answers = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int images = argc > 2 ? std::atoi(argv[2]) : 500;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const fs::path root = fs::temp_directory_path() / ("qm-bench-query-page-" + std::to_string(::getpid()));
    ViewResidentFile() = root / "view-resident-kib";
    // The program's registry keeps the per-user hive under XDG_CONFIG_HOME.
    PointUserFoldersInto(root);
    fs::create_directories(root / "db");
    fs::create_directories(root / "answers");
    fs::create_directories(root / "view");
    std::ofstream(root / "make.py") << kMaker;
    if (!Run({"/usr/bin/python3", (root / "make.py").string(), (root / "answers").string(), kAnswersStudy, "ANSWERS",
              std::to_string(answers), "0"},
             "making the answers' images") ||
        !Run({"/usr/bin/python3", (root / "make.py").string(), (root / "view").string(), kViewStudy, "VIEW",
              std::to_string(images), "128"},
             "making the viewed images"))
        return 1;
    // Both sides and the peer send without Nagle's delay, as our sockets do.
    setenv("TCP_NODELAY", "1", 1);
    const int port = qm::test::FreeLoopbackPort();
    std::ofstream(root / "qr.cfg") << "NetworkTCPPort = " << port
                                   << "\nMaxPDUSize = 16384\nMaxAssociations = 16\n\nHostTable BEGIN\nHostTable END\n\n"
                                      "VendorTable BEGIN\nVendorTable END\n\nAETable BEGIN\nQRSCP "
                                   << (root / "db").string() << " RW (500, 4096mb) ANY\nAETable END\n";
    // Only fatal messages: with a series this large dcmqrscp reports each
    // read past its index's end, gigabytes of text that this process would keep.
    qm::test::PeerProcess archive(
        {"dcmqrscp", "-ll", "fatal", "-c", (root / "qr.cfg").string(), std::to_string(port)});
    if (!archive.WaitForPort(port))
        return 1;
    for (const char* folder : {"answers", "view"})
        if (!Run({"storescu", "-aec", "QRSCP", "+sd", "-aet", "LOADER", "127.0.0.1", std::to_string(port),
                  (root / folder).string()},
                 "loading the archive"))
            return 1;
    const ChildRun oursAnswers = BestTimedChildRun(3, [&] { return OursAnswers(port, answers); });
    const ChildRun dcmtkAnswers = BestTimedChildRun(3, [&] { return DcmtkAnswers(port, answers); });
    std::printf("query page, %d image-level answers from dcmqrscp, double click to filled tree: ours %.1f ms, DCMTK "
                "DcmFindSCU (findscu) in-process %.1f ms, ratio %.2f; peak memory ours %.1f MiB, DCMTK %.1f MiB\n",
                answers, oursAnswers.milliseconds, dcmtkAnswers.milliseconds,
                oursAnswers.milliseconds / dcmtkAnswers.milliseconds, oursAnswers.peakMiB, dcmtkAnswers.peakMiB);
    // As for the View below: ours holds the main dialog before the click.
    std::printf("  peak memory of the answers over what was resident before them: ours %.1f MiB, DCMTK %.1f MiB\n",
                oursAnswers.stepPeakMiB, dcmtkAnswers.stepPeakMiB);
    const ChildRun oursView = BestTimedChildRun(3, [&] { return OursView(port, images); });
    const ChildRun dcmtkView = BestTimedChildRun(3, [&] { return DcmtkView(port, images, true); });
    const ChildRun dcmtkFolder = BestTimedChildRun(3, [&] { return DcmtkView(port, images, false); });
    std::printf("query page, View of %d images (128x128x16) by C-GET from dcmqrscp to page 156 with local copies: ours "
                "%.1f ms, DCMTK DcmSCU C-GET (getscu) in-process with each copy and its index record flushed %.1f ms, "
                "ratio %.2f; peak memory ours %.1f MiB, DCMTK %.1f MiB\n",
                images, oursView.milliseconds, dcmtkView.milliseconds, oursView.milliseconds / dcmtkView.milliseconds,
                oursView.peakMiB, dcmtkView.peakMiB);
    std::printf("  DCMTK to a folder without flushes (getscu -od): %.1f ms, ratio %.2f\n", dcmtkFolder.milliseconds,
                oursView.milliseconds / dcmtkFolder.milliseconds);
    // Ours builds the program's main dialog before the click, which the
    // peer has no need of: the View's own memory is its peak over that.
    std::printf("  peak memory of the View over what was resident before it: ours %.1f MiB, DCMTK %.1f MiB (%.1f "
                "without flushes)\n",
                oursView.stepPeakMiB, dcmtkView.stepPeakMiB, dcmtkFolder.stepPeakMiB);
    long residentKib = -1;
    std::ifstream(ViewResidentFile()) >> residentKib;
    std::printf("  resident before the View's click (the main dialog on the query page): ours %.1f MiB\n",
                static_cast<double>(residentKib) / 1024.0);
    archive.Stop();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
