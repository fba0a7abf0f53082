/*
 * Runs patient checks listed in an INI file and writes what the matcher says about each to a
 * results log in the temporary folder. RunTestDirectives reads the numbered keys and hands each
 * value to RunPatientCheck, which parses it into the shared command line object, runs a
 * CPatientMatcher on it and logs the outcome. Two rounds are made, first without and then with the
 * search through other IDs.
 */
#include "shell/patient_test_directives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "databases/patients_database.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "shell/application_command_line.h"
#include "shell/patient_matcher.h"
#include "utility/date_time_text.h"
#include "utility/folders_names.h"
#include "utility/logging.h"
#include "utility/settings_repository.h"

namespace {

constexpr int kDateStyle = 3328;

// The results file has a fixed name: any old file (or a link planted in its
// place) is removed and a new one made exclusively before the log opens it.
void StartResultsLog(COSPLogging& log) {
    const CString folder = OSPGetTempFolder();
    const CString path = folder + "/" + kTestResultsFileName;
    unlink(path);
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;  // the log stays silent, as for any file that cannot be opened
    // The descriptor served only to create the file, readable by its owner alone; the log opens it
    // again by name.
    close(fd);
    log.SetTimestamps(FALSE);
    log.SetFlushEachLine(TRUE);
    log.OpenFile(folder, kTestResultsFileName);
}

}  // namespace

// Each call overwrites the patient held in commandLine. A value that cannot be parsed is logged
// and skipped, so the following checks still run.
void RunPatientCheck(CApplicationCommandLine& commandLine, COSPLogging& log, const char* value, BOOL swapIds,
                     CKRMDatabasePatients& patients) {
    log.Log("Check Patient: '%s'", value);
    if (!commandLine.ParsePatient(value)) {
        log.Log("Unable to parse patient information");
        return;
    }
    log.Log("Specified Patient");
    log.LogIndented(1, "First Name: %s", static_cast<const char*>(commandLine.GetFirstName()));
    log.LogIndented(1, "Last Name: %s", static_cast<const char*>(commandLine.GetLastName()));
    log.LogIndented(1, "ID: %s", static_cast<const char*>(commandLine.GetSecondaryId()));
    log.LogIndented(1, "SS: %s", static_cast<const char*>(commandLine.GetPrimaryId()));
    log.LogIndented(1, "DOB: %s",
                    static_cast<const char*>(OSPFormatDateTime(kDateStyle, commandLine.GetBirthDate())));
    log.LogIndented(1, "Sex: %s", static_cast<const char*>(commandLine.GetSex()));

    CString name;
    // The caret is the DICOM separator between family and given name, so last name Doe and first
    // name Ann become "Doe^Ann" for the comparison with stored names.
    name.Format("%s^%s", static_cast<const char*>(commandLine.GetLastName()),
                static_cast<const char*>(commandLine.GetFirstName()));
    // A new matcher for each check, because its lists would otherwise still hold the previous
    // patient's records.
    CPatientMatcher matcher(patients);
    // The primary ID, logged as SS, is matched as the Patient ID, and the secondary one, logged as
    // ID, as the Other Patient IDs.
    matcher.FindConflicts(commandLine.GetPrimaryId(), commandLine.GetSecondaryId(), name, commandLine.GetBirthDate(),
                          commandLine.GetSex(), swapIds);
    // Asked before the conflicts, since CollectConflicts also returns FALSE after an exact match
    // and that would be logged as no conflict.
    if (matcher.HasExactMatch()) {
        log.Log("Exact match found");
        return;
    }
    CArray<tagPatientMatcherConflict> conflicts;
    if (!matcher.CollectConflicts(conflicts)) {
        log.Log("No conflicts found");
        return;
    }
    for (INT_PTR i = 0; i < conflicts.GetSize(); ++i) {
        log.Log("Conflict Found: %s", static_cast<const char*>(GetPatientConflictText(conflicts[i].kind)));
        log.LogTextIndented(1, GetPatientRecordSummaryText(&conflicts[i].record));
    }
}

BOOL RunTestDirectives(CApplicationCommandLine& commandLine, const char* directivesFile) {
    COSPLogging log;
    StartResultsLog(log);
    log.Log("Testing INI File: %s", directivesFile ? directivesFile : "");
    struct stat status {};
    // The null test has to come before stat, and S_ISREG turns away folders. TRUE is returned here
    // as well, so the result does not tell a missing file from a completed run.
    if (!directivesFile || stat(directivesFile, &status) != 0 || !S_ISREG(status.st_mode)) {
        log.Log("File does not exist!");
        log.Close();
        return TRUE;
    }
    COSPRepository repository;
    for (BOOL swap : {FALSE, TRUE}) {
        const char* base = swap ? "CheckWithIDSwap" : "Check";
        // Number 0 stands for the bare key, so the round reads Check, Check1 and so on up to
        // Check249. Gaps in the numbering do no harm, as a key that is not read is passed over.
        for (unsigned long n = 0; n <= 249; ++n) {
            CString key(base);
            if (n)
                key.AppendFormat("%lu", n);
            CString value;
            if (repository.ReadString("Patient", key, value, directivesFile))
                RunPatientCheck(commandLine, log, value, swap, thePatientsDatabase);
        }
    }
    // Closed before the message box, so the results are complete by the time the user is told.
    log.Close();
    MessageBox(nullptr, "Test Directives Completed", AfxGetAppName(), MB_OK | MB_ICONINFORMATION);
    return TRUE;
}
