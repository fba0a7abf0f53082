// The worklist runner against DCMTK's network library: DicomFindWorklist of
// M matches (default 10,000) from wlmscpfs, against DcmSCU::sendFINDRequest
// keeping its responses, with the same return keys. Each side runs in a child
// process of its own (best of three) so that its peak memory is its own;
// prints both times, the ratio (ours / DCMTK; below 1 means ours is faster),
// both peaks and each side's processor time (most of the elapsed time is
// wlmscpfs reading and matching its files, the same work whoever asks). The worklist files are made with pydicom.
//   bench_dicom_client [matches (10000)]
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

#include "bench_child_run.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/service_runners.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/peer_process.h"
#include "utility/last_error.h"

namespace {

namespace fs = std::filesystem;

// Run as make.py with an output folder and a count. File n gets values numbered by n (file 0 holds
// A0 and W0), but its study UID ends in n + 1, so the first ends in .1. Every scheduled step has
// modality CR, the value both sides query for, so the number of files made is also the number of
// matches each side must return.
constexpr const char* kMaker = R"(
import sys, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian
out, count = sys.argv[1], int(sys.argv[2])
for n in range(count):
    ds = Dataset()
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.AccessionNumber = "A%d" % n
    ds.PatientName = "Work^List%d" % n
    ds.PatientID = "W%d" % n
    ds.StudyInstanceUID = "1.2.826.0.1.3680043.10.1234.95.%d" % (n + 1)
    ds.RequestedProcedureID = "RP%d" % n
    ds.RequestedProcedureDescription = "Bitewings"
    # wlmscpfs passes over items that lack any of these.
    step = Dataset()
    step.Modality = "CR"
    step.ScheduledStationAETitle = "STATION1"
    step.ScheduledProcedureStepStartDate = "20260101"
    step.ScheduledProcedureStepStartTime = "080000"
    step.ScheduledPerformingPhysicianName = "Doc^Tor"
    step.ScheduledProcedureStepDescription = "Step"
    step.ScheduledProcedureStepID = "S%d" % n
    ds.ScheduledProcedureStepSequence = [step]
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.31"
    ds.file_meta.MediaStorageSOPInstanceUID = ds.StudyInstanceUID
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as("%s/%d.wl" % (out, n), write_like_original=False)
)";

// The longest gap between two ticks of a 1 ms layer timer on the UI thread
// while the windowed run waits: how long the thread stayed away from its queue.
std::chrono::steady_clock::time_point g_lastTick;
// Nothing sets this back to zero: each windowed run has a child process of its own and so starts
// from the initial 0.
double g_longestStallMs = 0;

// Each tick measures the gap since the previous one and keeps the largest. Ticks at 10, 11 and 48
// ms leave 37 ms. The timer's own period is part of every gap, so even an idle thread shows about
// 1 ms, not 0.
void Tick(HWND, UINT, UINT_PTR, DWORD)
{
    const auto now = std::chrono::steady_clock::now();
    g_longestStallMs = std::max(g_longestStallMs, std::chrono::duration<double, std::milli>(now - g_lastTick).count());
    g_lastTick = now;
}

// Runs one worklist query and succeeds only if the runner returns 1 and the result count equals
// expected, so a run that comes back short is not taken as a good time. The windowed form differs
// only in its owner window, the stall timer and the flags; server and query are the same.
bool Ours(int port, int expected, bool windowed)
{
    CKoDicomServerEntry server;
    server.m_name = "Worklist";
    server.m_host = "127.0.0.1";
    server.m_port = static_cast<uint32_t>(port);
    server.m_serverAeTitle = "WLSCP";
    server.m_clientAeTitle = "QMBENCH";
    Ko::Dicom::Dataset query;
    SetDicomString(query, 0x00100010, "", TRUE);
    SetDicomString(query, 0x00100020, "", TRUE);
    SetDicomString(query, 0x00080050, "", TRUE);
    // The modality belongs inside the scheduled step's sequence item, where the generated files
    // hold it. Dcmtk() builds the same four keys; change them together, or the two sides no longer
    // ask for the same work.
    SetDicomString(AddSequenceItem(query, 0x00400100), 0x00080060, "CR", TRUE);
    std::vector<Ko::Dicom::Dataset> results;
    CWnd owner;
    if (windowed) {
        qm::platform::ui::EnsureApplication();
        owner.CreateEx(0, "", "Main", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0);
        // Must be set before the timer starts. A default time point lies at the clock's epoch, so
        // the first gap would otherwise span all the time since then and swamp every real stall.
        g_lastTick = std::chrono::steady_clock::now();
        owner.SetTimer(1, 1, &Tick);
    }
    const int result = DicomFindWorklist(&server, query, results, nullptr, windowed ? owner.GetSafeHwnd() : nullptr,
                                         windowed ? kRunWithOwnerWindow | kAutoCloseWindow : 0);
    if (windowed) {
        owner.KillTimer(1);
        std::printf("windowed run: %zu matches, longest UI-thread stall %.1f ms\n", results.size(), g_longestStallMs);
        // Flushed at once so that the line does not wait in this child process's own output
        // buffer.
        std::fflush(stdout);
    }
    if (result != 1 || static_cast<int>(results.size()) != expected)
        std::fprintf(stderr, "ours: result %d, %zu matches: %s\n", result, results.size(), OSPLastError.GetString());
    return result == 1 && static_cast<int>(results.size()) == expected;
}

// The same query through DcmSCU, with its responses kept in a list so that both sides hold all
// their matches in memory.
bool Dcmtk(int port, int expected)
{
    // Keeps DCMTK's log output below fatal out of the measured run.
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    DcmSCU scu;
    scu.setAETitle("DCMBENCH");
    scu.setPeerHostName("127.0.0.1");
    scu.setPeerPort(static_cast<Uint16>(port));
    scu.setPeerAETitle("WLSCP");
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    // Contexts have to be added before negotiation, since they are what the association request
    // proposes. The server picks one of the two transfer syntaxes.
    scu.addPresentationContext(UID_FINDModalityWorklistInformationModel, syntaxes);
    if (scu.initNetwork().bad() || scu.negotiateAssociation().bad())
        return false;
    DcmDataset keys;
    keys.putAndInsertString(DCM_PatientName, "");
    keys.putAndInsertString(DCM_PatientID, "");
    keys.putAndInsertString(DCM_AccessionNumber, "");
    DcmItem* step = nullptr;
    keys.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step);
    if (step)
        step->putAndInsertString(DCM_Modality, "CR");
    OFList<QRResponse*> responses;
    // The context ID is looked up only now because it depends on what the server accepted.
    const bool ok = scu.sendFINDRequest(scu.findPresentationContextID(UID_FINDModalityWorklistInformationModel, ""),
                                        &keys, &responses)
                        .good();
    int count = 0;
    // The final response carries a status but no dataset, so it is not counted: 10000 matches
    // arrive as 10001 responses. The list holds bare pointers, which the caller has to delete.
    for (QRResponse* r : responses) {
        count += r->m_dataset != nullptr;
        delete r;
    }
    scu.releaseAssociation();
    if (!ok || count != expected)
        std::fprintf(stderr, "DCMTK: %d matches\n", count);
    return ok && count == expected;
}

}  // namespace

int main(int argc, char** argv)
{
    const int matches = argc > 1 ? std::atoi(argv[1]) : 10000;
    const fs::path root = fs::temp_directory_path() / ("qm-bench-client-" + std::to_string(::getpid()));
    // wlmscpfs looks for worklists in a subfolder named after the called AE title, so this name
    // must equal the WLSCP that both clients call, and it expects a file named lockfile there.
    fs::create_directories(root / "worklists" / "WLSCP");
    std::ofstream(root / "worklists" / "WLSCP" / "lockfile") << "";
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(root / "make.py") << kMaker;
    const auto made = qm::test::RunCommand(
        {"/usr/bin/python3", (root / "make.py").string(), (root / "worklists" / "WLSCP").string(), std::to_string(matches)},
        {}, std::chrono::seconds(600));
    if (made.exitCode != 0) {
        std::fprintf(stderr, "making the worklist failed: %s\n", made.output.c_str());
        return 1;
    }
    const int port = qm::test::FreeLoopbackPort();
    qm::test::PeerProcess peer({"wlmscpfs", "-dfp", (root / "worklists").string(), std::to_string(port)});
    if (!peer.WaitForPort(port)) {
        std::fprintf(stderr, "wlmscpfs did not start\n");
        return 1;
    }
    // All three measurements use the same running server and the same files, made beforehand and
    // so outside the timings.
    const ChildRun ours = BestChildRun(3, [&] { return Ours(port, matches, false); });
    // Set before the windowed children start, which inherit it, so they need no display. The final
    // 0 keeps a platform already chosen in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const ChildRun windowed = BestChildRun(3, [&] { return Ours(port, matches, true); });
    const ChildRun dcmtk = BestChildRun(3, [&] { return Dcmtk(port, matches); });
    // With ours at 900 ms and DCMTK at 1200 ms the ratio prints as 0.75.
    std::printf("DicomFindWorklist of %d wlmscpfs matches: ours %.1f ms, DCMTK DcmSCU %.1f ms, ratio %.2f; "
                "peak memory ours %.1f MiB, DCMTK %.1f MiB\n",
                matches, ours.milliseconds, dcmtk.milliseconds, ours.milliseconds / dcmtk.milliseconds, ours.peakMiB,
                dcmtk.peakMiB);
    std::printf("with the communication window offscreen: ours %.1f ms, ratio %.2f; peak memory %.1f MiB\n",
                windowed.milliseconds, windowed.milliseconds / dcmtk.milliseconds, windowed.peakMiB);
    std::printf("processor time of those runs (user and system, the waits on wlmscpfs left out): ours %.1f ms, "
                "windowed %.1f ms, DCMTK DcmSCU %.1f ms, ratio %.2f\n",
                ours.cpuMilliseconds, windowed.cpuMilliseconds, dcmtk.cpuMilliseconds,
                ours.cpuMilliseconds / dcmtk.cpuMilliseconds);
    // The server is stopped before the folder it serves from is removed.
    peer.Stop();
    fs::remove_all(root);
    return 0;
}
