/*
 * Queries DICOM servers for a patient's images and stores those the local database lacks.
 * RunDicomQuery walks the hierarchy from patient to study, series and image, each level passing
 * its identifiers down as keys for the next. Images that pass the date and database checks are
 * gathered in a list first and downloaded once the walk is over. The entry points return the
 * number of images stored, so 0 covers both a failed patient query and nothing new. The other two
 * functions choose the servers: one by name, or each enabled retrieval server in turn.
 */
#include "shell/command_line_dicom_query.h"

#include <cmath>
#include <string>
#include <vector>

#include "databases/image_database.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "dicom_client/service_run.h"
#include "dicom_client/service_runners.h"
#include "import_export_interface/image_retrieval.h"
#include "shell/program_globals.h"
#include "shell/shell_image_store.h"
#include "utility/date_time_text.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"
#include "utility/logging.h"

namespace {

// DICOM tags with the group in the high 16 bits and the element in the low: 0x00100020 is
// (0010,0020).
constexpr uint32_t kLevel = 0x00080052;
constexpr uint32_t kStudyDate = 0x00080020;
constexpr uint32_t kAcquisitionDate = 0x00080022;
constexpr uint32_t kContentDate = 0x00080023;
constexpr uint32_t kSopInstanceUid = 0x00080018;
constexpr uint32_t kPatientName = 0x00100010;
constexpr uint32_t kPatientId = 0x00100020;
constexpr uint32_t kBirthDate = 0x00100030;
constexpr uint32_t kSex = 0x00100040;
constexpr uint32_t kStudyUid = 0x0020000D;
constexpr uint32_t kSeriesUid = 0x0020000E;
constexpr int kDateStyle = 3328;

struct Wanted {
    CString study, series, sop;
};

// Starts a key set with its query level; callers add the matching keys and, with empty values, the
// attributes they want returned.
Ko::Dicom::Dataset Keys(const char* level) {
    Ko::Dicom::Dataset keys;
    SetDicomString(keys, kLevel, level, TRUE);
    return keys;
}

// Empties the result vector before querying, so a reused vector holds nothing from an earlier
// query. Do not pass a vector that a caller's loop is still walking.
bool Find(const CKoDicomServerEntry& server, const Ko::Dicom::Dataset& keys, std::vector<Ko::Dicom::Dataset>& results) {
    results.clear();
    // The DICOM communication log receives the exchange and the results
    // (nothing when it is not open).
    CKoDicomLogging& communication = theDicomCommunicationLog();
    if (DicomFindPatientRoot(&server, keys, results, &communication, nullptr, 0) != kServiceSucceeded)
        return false;
    communication.LogDatasetList("Query Results", results, TRUE);
    return true;
}

}  // namespace

DWORD RunDicomQuery(const CKoDicomServerEntry& server, const char* firstName, const char* lastName,
                    const char* patientId, DATE birthDate, const char* sex, DWORD days) {
    const CString first(firstName ? firstName : ""), last(lastName ? lastName : "");
    COSPLogging log;
    // Each line is flushed as written, so the log shows how far a run got even if it ends early.
    log.SetFlushEachLine(TRUE);
    OSPStartLog(&log, OSPGetTempFolder(), "KRMQueryDICOMCommandLineLog", "TXT", 1, 25, 1, 1, 1);
    log.Log("Days to retrieve: %lu", static_cast<unsigned long>(days));
    log.Log("Querying from: %s", server.m_name.GetString());
    log.LogIndented(1, "IP: %s", server.m_host.GetString());
    log.Log("Making query:");
    log.LogIndented(1, "PatientFName: %s", first.GetString());
    log.LogIndented(1, "PatientLName: %s", last.GetString());
    log.LogIndented(1, "PatientID: %s", patientId ? patientId : "");
    log.LogIndented(1, "PatientSex: %s", sex ? sex : "");
    log.LogIndented(1, "PatientDOB: %s", OSPFormatDateTime(kDateStyle, birthDate).GetString());
    log.Log("%s", "");

    CString name;
    // DICOM separates name parts with a caret, family name first: first "Ann" and last "Lee" give
    // "Lee^Ann". With only the last name the result is "Lee^"; with neither, the key stays empty
    // and does not restrict the match.
    if (!first.IsEmpty() || !last.IsEmpty())
        name.Format("%s^%s", last.GetString(), first.GetString());

    // Patients first: the lower levels need the patient's own ID.
    Ko::Dicom::Dataset patientKeys = Keys("PATIENT");
    SetDicomString(patientKeys, kPatientId, patientId ? patientId : "", TRUE);
    SetDicomString(patientKeys, kPatientName, name, TRUE);
    // A birth date of 0 means none was given, so the key is sent empty instead of as a real date.
    if (birthDate != 0)
        SetDicomDate(patientKeys, kBirthDate, COleDateTime(birthDate), TRUE);
    else
        SetDicomString(patientKeys, kBirthDate, "", TRUE);
    SetDicomString(patientKeys, kSex, sex ? sex : "", TRUE);
    std::vector<Ko::Dicom::Dataset> patients;
    if (!Find(server, patientKeys, patients))
        return 0;

    // Taken once, so the ages of all images in this run are measured from the same moment.
    const DATE now = static_cast<DATE>(COleDateTime::GetCurrentTime());
    std::vector<Wanted> wanted;
    std::vector<Ko::Dicom::Dataset> studies, series, images;
    for (const Ko::Dicom::Dataset& patient : patients) {
        const CString id = GetDicomString(patient, kPatientId);
        Ko::Dicom::Dataset studyKeys = Keys("STUDY");
        SetDicomString(studyKeys, kPatientId, id, TRUE);
        SetDicomString(studyKeys, kStudyUid, "", TRUE);
        SetDicomString(studyKeys, kStudyDate, "", TRUE);
        // A failed query below patient level skips only that branch; the walk goes on with the
        // next patient, study or series.
        if (!Find(server, studyKeys, studies))
            continue;
        for (const Ko::Dicom::Dataset& study : studies) {
            const CString studyUid = GetDicomString(study, kStudyUid);
            // Kept as the last fallback for images that carry no date of their own.
            const DATE studyDate = GetDicomDate(study, kStudyDate);
            Ko::Dicom::Dataset seriesKeys = Keys("SERIES");
            SetDicomString(seriesKeys, kPatientId, id, TRUE);
            SetDicomString(seriesKeys, kStudyUid, studyUid, TRUE);
            SetDicomString(seriesKeys, kSeriesUid, "", TRUE);
            std::vector<Ko::Dicom::Dataset> studySeries;
            if (!Find(server, seriesKeys, studySeries))
                continue;
            for (const Ko::Dicom::Dataset& oneSeries : studySeries) {
                const CString seriesUid = GetDicomString(oneSeries, kSeriesUid);
                Ko::Dicom::Dataset imageKeys = Keys("IMAGE");
                SetDicomString(imageKeys, kPatientId, id, TRUE);
                SetDicomString(imageKeys, kStudyUid, studyUid, TRUE);
                SetDicomString(imageKeys, kSeriesUid, seriesUid, TRUE);
                SetDicomString(imageKeys, kSopInstanceUid, "", TRUE);
                SetDicomString(imageKeys, kAcquisitionDate, "", TRUE);
                SetDicomString(imageKeys, kContentDate, "", TRUE);
                if (!Find(server, imageKeys, images))
                    continue;
                for (const Ko::Dicom::Dataset& image : images) {
                    const CString sop = GetDicomString(image, kSopInstanceUid);
                    // The date comes from acquisition, then content, then the study. An image with
                    // none of them is skipped, even when no day limit is set, because its age
                    // cannot be told.
                    DATE taken = GetDicomDate(image, kAcquisitionDate);
                    if (taken == 0)
                        taken = GetDicomDate(image, kContentDate);
                    if (taken == 0)
                        taken = studyDate;
                    if (taken == 0)
                        continue;
                    // The absolute value makes the order of the two dates irrelevant: an image
                    // dated two days ahead counts as two days old.
                    const double age = std::fabs(OSPDaysBetween(taken, now));
                    log.Log("Retrieved: %s  (%0.2lf days old)", sop.GetString(), age);
                    // A limit of 0 lets every age through. The comparison keeps fractions: with a
                    // limit of 7, an age of 6.9 passes and 7.4 does not.
                    if (days != 0 && age > static_cast<double>(days))
                        continue;
                    log.LogIndented(1, "Included in day range");
                    // Without an instance UID the image can be neither looked up nor requested.
                    if (sop.IsEmpty())
                        continue;
                    _KRMImageRecord record;
                    // Images already stored locally are left out, so repeating a query downloads
                    // only what is still missing.
                    if (theImageDatabase.FindImage(sop, &record)) {
                        log.LogIndented(1, "Already in the database");
                        continue;
                    }
                    log.LogIndented(1, "We need to download this image!");
                    wanted.push_back({studyUid, seriesUid, sop});
                }
            }
        }
    }

    log.Log("Downloading images (%lu images) ...", static_cast<unsigned long>(wanted.size()));
    DWORD downloaded = 0;
    unsigned long n = 0;
    for (const Wanted& image : wanted) {
        // Counts attempts, not successes, so the numbers in the log follow the order of the wanted
        // list.
        ++n;
        CKoDicomImageWrapperList retrieved;
        // A command-line run: nothing may wait for a person, and each image
        // is stored as it came (a CT slice under its own UID).
        if (!RetrieveUnattendedFromDICOMServer(image.study, image.series, image.sop, retrieved, server)) {
            log.Log("%lu: Unable to download image - %s - '%s'", n, OSPLastError.GetString(), image.sop.GetString());
            continue;
        }
        // A retrieval can succeed and still deliver nothing; this check is what makes GetAt(0)
        // below valid.
        if (retrieved.GetCount() == 0) {
            log.Log("%lu: No images seemed to be included in the image - '%s'", n, image.sop.GetString());
            continue;
        }
        retrieved.NormaliseAnatomicCodes(FALSE);
        ImageStoreRequest store;
        store.dataset = *retrieved.GetAt(0);
        store.origin = ImageOrigin::Retrieval;
        // Only an image the database reports as stored adds to the returned count.
        if (theImageDatabase.StoreImage(qm::shell::ShellImageStore(), store).Stored())
            ++downloaded;
        log.Log("%lu: Downloaded - '%s'", n, image.sop.GetString());
    }
    log.Log("%lu total images downloaded", static_cast<unsigned long>(downloaded));
    log.Close();
    return downloaded;
}

// Runs the whole query on one server after another and adds up the counts. Null, disabled and
// non-retrieval entries are passed over; a server whose query fails adds 0 and does not stop the
// rest.
DWORD RunDicomQueryAllServers(const char* firstName, const char* lastName, const char* patientId, DATE birthDate,
                              const char* sex, DWORD days) {
    DicomServerList& servers = theDicomServers();
    DWORD downloaded = 0;
    for (int i = 0; i < servers.GetCount(); ++i) {
        const CKoDicomServerEntry* server = servers.GetAt(i);
        if (server && server->m_enabled && server->IsRetrievalServer())
            downloaded += RunDicomQuery(*server, firstName, lastName, patientId, birthDate, sex, days);
    }
    return downloaded;
}

DWORD RunDicomQueryByServerName(const char* serverName, const char* firstName, const char* lastName,
                                const char* patientId, DATE birthDate, const char* sex, DWORD days) {
    // A null or empty name means all servers. A named server is used without the enabled and
    // retrieval tests applied there, and an unknown name gives 0.
    if (!serverName || !*serverName)
        return RunDicomQueryAllServers(firstName, lastName, patientId, birthDate, sex, days);
    const CKoDicomServerEntry* server = theDicomServers().FindByName(serverName);
    return server ? RunDicomQuery(*server, firstName, lastName, patientId, birthDate, sex, days) : 0;
}
