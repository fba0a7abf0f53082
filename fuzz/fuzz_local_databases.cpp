// libFuzzer target for the local databases over arbitrary files: the first
// byte picks the database (to-store, failed-store, calibrations, doctors,
// extra patient information), the rest is its file. Each is opened (any
// conversion included), refreshed, iterated, searched by the texts it holds
// and, for the queues, exported. Every text read from a record must stay
// within its field.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "databases/calibrations_database.h"
#include "databases/doctors_database.h"
#include "databases/failed_store_queue.h"
#include "databases/patient_extra_info_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "fuzz_scratch_file.h"
#include "platform/ui/message_box.h"

namespace {

using qm::fuzz::Require;

// The folder is made on the first call and kept for the process, so each input reuses the same
// paths. LLVMFuzzerTestOneInput calls this before it opens a database, which means the message box
// hook is already in place by then.
const std::string& Folder()
{
    static std::string folder = [] {
        // The shared memory folder is preferred because its files stay off the disk; /tmp serves
        // where it can't be written. mkdtemp replaces the X's in the string itself, so pattern
        // holds the real name afterwards.
        std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/qm-fuzz-db-XXXXXX");
        Require(mkdtemp(pattern.data()) != nullptr);
        // Answers every message box with IDOK, so that no run waits for a person.
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
        return pattern;
    }();
    return folder;
}

// N comes from the field's declared array size, so callers can't pass a wrong bound. A text that
// fills its field with no terminator is accepted: for a 64-byte field, length 64 passes and 65
// fails.
template <size_t N>
CString Bounded(const char (&field)[N])
{
    const CString text = KRMFieldText(field);
    Require(text.GetLength() < static_cast<int>(N) + 1);
    return text;
}

void ToStore(const std::string& path)
{
    CKRMDatabaseToStore queue;
    if (!queue.OpenPath(path.c_str()))
        return;
    queue.GetRecordCount();
    LONG cursor = -1;
    std::vector<CString> uids;
    if (queue.GetFirst(cursor)) {
        _KRMToStoreRecord record;
        // The record is read before the count is checked, so a 65th record may be read but is then
        // dropped. The limit keeps a large file from slowing the run.
        while (queue.GetNextRecord(cursor, &record) && uids.size() < 64) {
            uids.push_back(Bounded(record.entry.sopInstanceUid));
            // Searches in the middle of the walk, so a lookup between two steps is covered as
            // well.
            queue.FindRecord(uids.back(), Bounded(record.entry.serverNickname));
        }
    }
    std::vector<tagKRMToStoreRecordSnapshotEntry> snapshot;
    queue.GetSnapshot(snapshot);
    queue.ExportCsv((Folder() + "/tostore.CSV").c_str());
    if (!uids.empty()) {
        queue.DeleteImage(uids.front());
        // If several records share this UID, one DeleteImage must remove them all. An empty UID is
        // exempt from the check.
        Require(!queue.IsImageQueued(uids.front()) || uids.front().IsEmpty());
    }
}

void FailedStores(const std::string& path)
{
    CKRMDatabaseFailedStores queue;
    if (!queue.OpenPath(path.c_str()))
        return;
    LONG cursor = -1;
    if (queue.GetFirst(cursor)) {
        _KRMFailedStoreRecord record;
        int seen = 0;
        while (queue.GetNextRecord(cursor, &record) && seen++ < 64) {
            Bounded(record.entry.errorDetails);
            queue.HasImage(Bounded(record.entry.toStore.sopInstanceUid));
            CKRMDatabaseFailedStores::GetEntryResultText(&record);
        }
    }
    queue.ExportCsv((Folder() + "/failed.CSV").c_str());
}

void Calibrations(const std::string& path)
{
    CKRMDatabaseCalibrations calibrations;
    if (!calibrations.OpenPath(path.c_str()))
        return;
    LONG cursor = -1;
    if (!calibrations.GetFirst(cursor))
        return;
    _KRMCalibrationInMemoryRecord record;
    int seen = 0;
    while (calibrations.GetNext(cursor, &record) && seen++ < 64) {
        const _KRMCalibrationRecord& stored = record.record;
        // Looks the scale up by the record's own key. Whatever factor the file holds, the answer
        // must be usable.
        const double scale = calibrations.GetScale(Bounded(stored.manufacturer), Bounded(stored.model),
                                                   stored.sizeSmall, stored.sizeLarge, stored.resolutionSmall,
                                                   stored.resolutionLarge);
        Require(CKRMDatabaseCalibrations::IsUsableFactor(scale));
    }
}

void Doctors(const std::string& path)
{
    CKRMDatabaseDoctors doctors;
    if (!doctors.OpenPath(path.c_str()))
        return;
    CStringArray names;
    doctors.GetDoctorNames(names);
    LONG cursor = -1;
    if (!doctors.GetFirst(cursor))
        return;
    _KRMDoctorRecord record;
    int seen = 0;
    while (doctors.GetNext(cursor, &record) && seen++ < 64) {
        Bounded(record.entry.address);
        Bounded(record.entry.email);
        doctors.FindDoctor(Bounded(record.entry.doctorId));
    }
}

void ExtraInfo(const std::string& path)
{
    CKRMDatabasePatientExtraInfo extra;
    if (!extra.MountPath(path.c_str()))
        return;
    extra.Refresh();
    LONG cursor = -1;
    if (!extra.GetFirst(cursor))
        return;
    // GetNext receives a bare pointer, so the buffer must have room for the 8 leading bytes as
    // well as the record.
    std::vector<BYTE> record(8 + CKRMDatabasePatientExtraInfo::kRecordSize);
    int seen = 0;
    while (extra.GetNext(cursor, record.data()) && seen++ < 64) {
        // Points into the buffer, so it is good only until the next GetNext overwrites it.
        const auto* demographics = reinterpret_cast<const tagExtendedDemographics*>(record.data() + 8);
        extra.FindRecord(*demographics);
        Bounded(demographics->patientName);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Needed before data[0] is read, and size - 1 below would wrap round at zero.
    if (size == 0)
        return 0;
    // The order must match the switch below: a first byte of 7 gives kind 2, the calibrations.
    static const char* const kNames[] = {"tostore.KRMDB", "failed.KRMDB", "calibrations.KRMDB", "doctors.KRMDB",
                                         "extra.KRMDB"};
    const unsigned kind = data[0] % 5;
    const std::string path = Folder() + "/" + kNames[kind];
    // Files left by the previous input would make the result depend on it, and a failure could not
    // be repeated from its input alone. Missing files are normal, so unlink's result is ignored.
    for (const char* suffix : {"", "Dbyte", "~CONV~"})
        unlink((path + suffix).c_str());
    {
        // The inner scope closes the stream, so the bytes are flushed before the database opens
        // the file. A one-byte input gives an empty file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    switch (kind) {
    case 0:
        ToStore(path);
        break;
    case 1:
        FailedStores(path);
        break;
    case 2:
        Calibrations(path);
        break;
    case 3:
        Doctors(path);
        break;
    default:
        ExtraInfo(path);
        break;
    }
    return 0;
}
