/*
 * Imports the DICOM files of a folder into the image database, with or without an operator
 * present. One Import object lives for one call: Run builds the file list, swaps encrypted files
 * for deciphered copies, filters out what is not an image, asks for new patient IDs if requested,
 * and then stores file by file. The steps share m_files, which each of them may shorten or
 * rewrite, so their order matters. Results go to a log file and, line by line, to the caller's
 * report string when there is one. Stopping at a question ends the run with 0 before anything is
 * stored.
 */
#include "import_export/image_import.h"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/on_the_fly_dialog.h"
#include "databases/audit_trail_interface.h"
#include "databases/image_database.h"
#include "databases/permissions.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/derived_instances.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/person_names.h"
#include "dicom_adapters/revision_history.h"
#include "dicom_adapters/teeth_coding.h"
#include "import_export/deciphered_copies.h"
#include "platform/ole_date_time.h"
#include "platform/ui/ui_application.h"
#include "shell/password_dlg.h"
#include "utility/encrypted_import.h"
#include "utility/file_lists.h"
#include "utility/folders_scan.h"
#include "utility/last_error.h"
#include "utility/logging.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

namespace qm::import_export {

namespace {

constexpr DWORD kImportImagesEvent = 8;
constexpr UINT kPatientIdBitmap = 13032;
constexpr uint32_t kImageImportPatientName = 0x00100010, kPatientId = 0x00100020, kPatientSex = 0x00100040,
                   kPatientBirthDate = 0x00100030;

// stat follows links, so a link whose target has gone counts as missing.
bool ImageImportExists(const CString& path)
{
    struct stat status;
    return ::stat(path, &status) == 0;
}

CString FileNameOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

// The folder part is cut off first, so that a dot in a folder name is not taken for the file's:
// "/x.y/scan" has no extension, while "/x.y/scan.stamp" gives "stamp".
CString ExtensionOf(const CString& path)
{
    const CString name = FileNameOf(path);
    const int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

bool IsDicomDir(const CString& path) { return FileNameOf(path).CompareNoCase("DICOMDIR") == 0; }

// Identifies a patient by name, ID, sex and birth date together, for example "A^B;12;F;19700101".
// Files that differ in just one of the four count as different patients and get a question of
// their own. AskPatientIds and UpdateAndStore must both build the key from the values as read from
// the file, or the lookup misses.
CString PatientKey(const Ko::Dicom::Dataset& dataset)
{
    CString key;
    key.Format("%s;%s;%s;%s", GetDicomString(dataset, kImageImportPatientName, FALSE, "").GetString(),
               GetDicomString(dataset, kPatientId, FALSE, "").GetString(),
               GetDicomString(dataset, kPatientSex, FALSE, "").GetString(),
               GetDicomString(dataset, kPatientBirthDate, FALSE, "").GetString());
    return key;
}

// The ID mapping in the order the patients were first met.
class PatientIdMapping {
public:
    // The pointer leads into the vector, so a later Add may invalidate it. The import completes
    // all its additions in AskPatientIds before UpdateAndStore reads an ID through it.
    const CString* Find(const CString& key) const
    {
        for (const auto& entry : m_entries)
            if (entry.first == key)
                return &entry.second;
        return nullptr;
    }
    void Add(const CString& key, const CString& id) { m_entries.emplace_back(key, id); }
    const std::vector<std::pair<CString, CString>>& Entries() const { return m_entries; }

private:
    std::vector<std::pair<CString, CString>> m_entries;
};

class Import {
public:
    Import(const ImageStoreContext& store, const ImageImportRequest& request) : m_store(store), m_request(request) {}
    ~Import()
    {
        // The deciphered copies never outlive the call, on any path.
        m_copies.DeleteAll();
    }

    UINT Run();

private:
    // The format receives the file and then the detail; one with a single %s leaves the detail
    // unused. The line break goes in front of a line when the report already has text, so the
    // report never ends in an empty line.
    void Report(const char* format, const CString& file, const CString& detail = CString())
    {
        if (!m_request.report)
            return;
        CString line;
        line.Format(format, file.GetString(), detail.GetString());
        if (!m_request.report->IsEmpty())
            *m_request.report += "\n";
        *m_request.report += line;
    }
    // False when the operator stopped the import.
    bool DecipherContainers();
    // False when the operator cancelled.
    bool AskPatientIds();
    void ImportFile(const CString& file);
    // 1 stored, 0 failed (why says why), -1 unreadable (logged and reported here).
    int UpdateAndStore(const CString& file, CString& why);
    // Through the store, forwarded unless the request asks otherwise; 1
    // stored, 0 not (why says why).
    int Store(const Ko::Dicom::Dataset& dataset, BOOL updateCompression, CString& why);
    int StoreAsIs(const CString& file, CString& why);

    const ImageStoreContext& m_store;
    const ImageImportRequest& m_request;
    CStringArray m_files;
    COSPFileListTracker m_copies;
    PatientIdMapping m_mapping;
    COSPLogging m_log;
    UINT m_imported = 0;
};

// Replaces each encrypted entry of m_files by the path of its deciphered copy. The index advances
// only when an entry stays, because RemoveAt moves the next one into its place. A file the
// operator gives no password for, or that fails to decipher, stays in the list under its own path
// and is left to the filters in Run.
bool Import::DecipherContainers()
{
    for (INT_PTR i = 0; i < m_files.GetSize();) {
        const CString file = m_files[i];
        if (!OSPIsEncryptedFile(file)) {
            ++i;
            continue;
        }
        if (m_request.unattended) {
            Report("%s - Skipped(encrypted)", file);
            m_files.RemoveAt(i);
            continue;
        }
        // Run drops this file by its name later, so asking for a password would serve no purpose.
        if (IsDicomDir(file)) {
            ++i;
            continue;
        }
        bool leaveUnchanged = false;
        // The remembered password is tried before the dialog appears, so one password shared by
        // ten files is asked for once. After OK the loop tests the new entry, and a wrong one
        // brings the dialog back with that entry filled in. Cancel leads to the question whether
        // to go on without this file.
        for (;;) {
            const CString& password = LastImportPassword();
            if (OSPIsValidEncryptionKey(file, reinterpret_cast<const BYTE*>(password.GetString()),
                                        static_cast<UINT>(password.GetLength())))
                break;
            CPasswordDlg dialog;
            dialog.m_password = password;
            if (dialog.DoModal() == IDOK) {
                LastImportPassword() = dialog.m_password;
                continue;
            }
            if (!OSPMessageBoxYesNo(OSPTranslate("Continue?"), "%s",
                                    OSPTranslate("Did you want to continue importing the other images?").GetString()))
                return false;
            leaveUnchanged = true;
            break;
        }
        if (leaveUnchanged) {
            ++i;
            continue;
        }
        const CString copy = DecipherToPrivateCopy(file, LastImportPassword());
        if (copy.IsEmpty()) {
            if (!OSPMessageBoxYesNo(OSPTranslate("Error Reading Encrypted File"),
                                    OSPTranslate("%s\n\nDid you want to continue importing the other images?"),
                                    OSPLastError.GetString()))
                return false;
            ++i;
            continue;
        }
        // Registered at once, so that the destructor removes the copy even if the operator stops
        // at a later file.
        m_copies.Add(copy);
        m_files[i] = copy;
        ++i;
    }
    return true;
}

// Asks once per patient, not per file: three files with the same key bring up one dialog. An
// unreadable file is passed over here, since UpdateAndStore reports it when its turn comes.
bool Import::AskPatientIds()
{
    for (INT_PTR i = 0; i < m_files.GetSize(); ++i) {
        CKoDicomImageWrapper wrapper;
        if (!wrapper.LoadFromFile(m_files[i]))
            continue;
        const CString key = PatientKey(wrapper);
        if (m_mapping.Find(key))
            continue;
        CString text;
        text.Format(OSPTranslate("Patient: %s\nCurrent ID: %s\nSex: %s\nDOB: %s"),
                    GetDicomString(wrapper, kImageImportPatientName, FALSE, "").GetString(),
                    GetDicomString(wrapper, kPatientId, FALSE, "").GetString(),
                    GetDicomString(wrapper, kPatientSex, FALSE, "").GetString(),
                    GetDicomString(wrapper, kPatientBirthDate, FALSE, "").GetString());
        CString answer;
        std::vector<COCTRLPOnTheFlyDialog::EditEntry> edits = {
            {OSPTranslate("New Patient ID:"), 1000,
             OSPTranslate("Leave this entry blank if you want to keep the same Patient ID"), &answer}};
        if (!COCTRLPOnTheFlyDialog::ShowEditBoxes(AfxGetMainWnd(), OSPTranslate("Please Enter The New Patient ID For Patient"),
                                                  text, kPatientIdBitmap, RGB(255, 0, 255), CRect(0, 0, 460, 220), 80,
                                                  {}, edits))
            return false;
        answer.Trim();
        // A blank answer is recorded too. It keeps the patient from being asked about again, and
        // UpdateAndStore takes it as leaving the ID alone.
        m_mapping.Add(key, answer);
    }
    return true;
}

int Import::UpdateAndStore(const CString& file, CString& why)
{
    CKoDicomImageWrapper wrapper;
    if (!wrapper.LoadFromFile(file)) {
        const CString reason = GetKoLastErrorMessage();
        m_log.Log("%s:  ERROR: %s", file.GetString(), reason.GetString());
        Report("%s - Error(%s)", file, reason);
        return -1;
    }
    if (m_request.updatePatientIds) {
        // The lookup has to come before the ID change and the normalising calls below, because the
        // key was made from the unaltered values.
        const CString* newId = m_mapping.Find(PatientKey(wrapper));
        const CString current = GetDicomString(wrapper, kPatientId, FALSE, "");
        if (newId && !newId->IsEmpty() && *newId != current) {
            m_log.Log("%s:  UPDATING PATIENT ID: '%s' to '%s'", file.GetString(), current.GetString(),
                      newId->GetString());
            ChangePatientId(wrapper, *newId);
            Ko::Dicom::Dataset item(nullptr);
            // The old ID was read into current before ChangePatientId overwrote it, so the
            // revision entry can still name it.
            RecordPreviousValue(wrapper, GetCurrentUserName(), COleDateTime::GetCurrentTime().m_dt, kPatientId,
                                current, item);
        }
    }
    NormalisePatientName(wrapper);
    NormaliseAnatomicCodes(wrapper);
    SetAcquisitionDateTimeIfNoDate(wrapper);
    return Store(wrapper, m_request.updateCompression, why);
}

int Import::Store(const Ko::Dicom::Dataset& dataset, BOOL updateCompression, CString& why)
{
    ImageStoreRequest request;
    request.dataset = dataset;
    request.origin = ImageOrigin::Import;
    request.updateCompression = updateCompression;
    if (!m_request.keepAddingToStore)
        request.forwarding = ImageForwarding::Never;
    const ImageStoreResult result = theImageDatabase.StoreImage(m_store, request);
    why = result.message;
    return result.Stored() ? 1 : 0;
}

// Reads the dataset without the wrapper and skips the ID change and the normalising steps.
// Compression updating is off here whatever the request says.
int Import::StoreAsIs(const CString& file, CString& why)
{
    const Ko::Dicom::Dataset dataset{Ko::Path(file.GetString())};
    if (!dataset) {
        why.Format("Unable to read DICOM file '%s'", file.GetString());
        return 0;
    }
    return Store(dataset, FALSE, why);
}

void Import::ImportFile(const CString& file)
{
    if (!ImageImportExists(file)) {
        m_log.Log("%s:  ERROR: File deleted and could not be processed", file.GetString());
        return;
    }
    CString why;
    const int stored = m_request.asIs ? StoreAsIs(file, why) : UpdateAndStore(file, why);
    // UpdateAndStore has already logged and reported an unreadable file; going on would record it
    // twice.
    if (stored < 0)
        return;
    if (stored) {
        m_log.Log("%s:  SUCCESS", file.GetString());
        Report("%s - Imported", file);
        ++m_imported;
    } else {
        m_log.Log("%s:  ERROR: %s", file.GetString(), why.GetString());
        Report("%s - Error(%s)", file, why);
    }
}

UINT Import::Run()
{
    COSPStatusIndicator level(OSPTranslate("Getting list of files"));
    theAuditTrail.RecordMessage(kImportImagesEvent, m_request.folder);
    // Has to run before DecipherContainers, as it deletes by name pattern and would take this
    // run's copies with it.
    RemoveStaleDecipheredCopies();

    OSPFindFiles(m_request.folder, m_request.pattern, m_files, FALSE, TRUE);
    if (m_request.subfolders) {
        // The folder's own matches first, then those of each subfolder.
        CStringArray all;
        // A path already listed is not added again, or its image would be stored twice. With a and
        // b listed and a, b and sub/c found here, only sub/c is added.
        OSPFindFilesRecursive(m_request.folder, m_request.pattern, all, FALSE, TRUE);
        for (INT_PTR i = 0; i < all.GetSize(); ++i) {
            bool listed = false;
            for (INT_PTR j = 0; j < m_files.GetSize() && !listed; ++j)
                listed = m_files[j] == all[i];
            if (!listed)
                m_files.Add(all[i]);
        }
    }

    if (!DecipherContainers())
        return 0;
    // The test for DICOM content follows the deciphering, so that it sees the plain copies in
    // place of the containers.
    for (INT_PTR i = 0; i < m_files.GetSize();) {
        if (!IsDicomFile(m_files[i]) || IsDicomDir(m_files[i])) {
            Report("%s - Skipped(non-DICOM image file)", m_files[i]);
            m_files.RemoveAt(i);
        } else {
            ++i;
        }
    }
    for (INT_PTR i = 0; i < m_files.GetSize();) {
        if (ExtensionOf(m_files[i]).CompareNoCase("STAMP") == 0) {
            Report("%s - Skipped(stamp file)", m_files[i]);
            m_files.RemoveAt(i);
        } else {
            ++i;
        }
    }
    if (m_files.IsEmpty()) {
        if (!m_request.unattended)
            OSPMessageBoxInfo(OSPTranslate("Import DICOM Images"), "%s",
                              OSPTranslate("No images were found in the path specified.").GetString());
        return 0;
    }
    if (m_request.updatePatientIds && !AskPatientIds())
        return 0;

    // Opened only once there is something to import, so the earlier returns start no log. Files
    // skipped up to here therefore appear in the report alone.
    OSPStartLogFile(&m_log, "COPY", m_store.settings.GetLogsFolder(), "COPYLog", "LOG", TRUE, 5, TRUE, TRUE, TRUE);
    m_log.SetFlushEachLine(TRUE);
    if (m_request.updatePatientIds) {
        m_log.Log("%s", OSPTranslate("Patient ID Mappings").GetString());
        for (const auto& [key, id] : m_mapping.Entries())
            m_log.Log("%s: %s", key.GetString(), id.GetString());
    }

    level.SetCaption(OSPTranslate("Importing Files"));
    // The empty list was dealt with above, so the division is never by zero. ImportFile leaves the
    // list alone, so the count holds: four files give 0, 0.25, 0.5 and 0.75.
    const INT_PTR count = m_files.GetSize();
    for (INT_PTR i = 0; i < count; ++i) {
        level.SetPosition(static_cast<double>(i) / static_cast<double>(count));
        ImportFile(m_files[i]);
    }
    // Each file moved the bar to its start; the summary below is shown while
    // the bar still is, so it is full once the last file is done.
    level.SetPosition(1.0);

    m_log.Close();
    // Done here as well as in the destructor, so the copies do not stay on disk while the closing
    // message waits for the operator.
    m_copies.DeleteAll();
    if (!m_request.unattended)
        OSPMessageBoxInfo(OSPTranslate("Import DICOM Images"), OSPTranslate("%lu DICOM image(s) were imported"),
                          static_cast<unsigned long>(m_imported));
    return m_imported;
}

}  // namespace

// Returns the variable itself, which DecipherContainers both reads and assigns. It starts empty
// and lasts as long as the program, so a later import first tries the password entered in an
// earlier one.
CString& LastImportPassword()
{
    static CString password;
    return password;
}

UINT ImportImages(const ImageStoreContext& store, const ImageImportRequest& request)
{
    // The object holds references to both arguments, and its destructor deletes the deciphered
    // copies on the way out.
    Import import(store, request);
    return import.Run();
}

}  // namespace qm::import_export
