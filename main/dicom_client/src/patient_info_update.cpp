/*
 * Corrects patient data across the image database on a background thread, rewriting the image
 * files whose entries match a set of old values. StartPatientInfoUpdate hands the request to Run,
 * which walks the records, compares them and passes the matching ones to UpdateImage. That
 * replaces the file first and then has UpdateEntry bring the database record in line. Progress
 * goes into a caller's text buffer, and warnings are posted to the user interface thread. The stop
 * event is looked at between records.
 */
#include "dicom_client/patient_info_update.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdio>
#include <cstring>
#include <string>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "databases/image_database.h"
#include "databases/record_text.h"
#include "dicom_client/client_image_store.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"
#include "platform/ui/message_box.h"
#include "utility/translator.h"

namespace {

constexpr uint32_t kPatientName = 0x00100010;
constexpr uint32_t kPatientId = 0x00100020;
constexpr uint32_t kBirthDate = 0x00100030;
constexpr uint32_t kSex = 0x00100040;
constexpr uint32_t kOtherPatientIds = 0x00101000;

bool SameNoCase(const char* a, const CString& b) { return b.CompareNoCase(a) == 0; }

// Accepts either a description or a code: the description is tried first, and text found as
// neither is returned unchanged.
CString CodeOfSpecies(const CString& text) {
    const DicomCodeEntry* entry = FindSpeciesEntryByDescription(text);
    if (!entry)
        entry = FindSpeciesEntryByCode(text);
    return entry ? CString(entry->code) : text;
}

// Follows the same order as CodeOfSpecies, so an unknown breed is also written as it was given.
CString CodeOfBreed(const CString& text) {
    const DicomCodeEntry* entry = FindBreedEntryByDescription(text);
    if (!entry)
        entry = FindBreedEntryByCode(text);
    return entry ? CString(entry->code) : text;
}

}  // namespace

// Meant to be callable from the worker thread: the box is queued to the application object's
// thread and the caller does not wait for it. Without an application object the warning is
// dropped.
void PostWarningToUserInterface(const CString& text, const CString& caption) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // The lambda runs after this function has returned, so it captures its own copies of both
    // texts instead of references.
    const std::string message = text.str(), title = caption.str();
    QMetaObject::invokeMethod(
        application, [message, title] { MessageBox(nullptr, message.c_str(), title.c_str(), MB_OK | MB_ICONWARNING); },
        Qt::QueuedConnection);
}

CTHREAD_UpdatePatientInfo::CTHREAD_UpdatePatientInfo(CKRMDatabase& database)
    : m_database(database), m_warn(PostWarningToUserInterface) {}

CTHREAD_UpdatePatientInfo::~CTHREAD_UpdatePatientInfo() {
    // Run uses this object's members: the walk ends before they go.
    Stop(kDestroyStopTimeout);
}

// The status buffer is passed on as a bare address, so it must hold kStatusSize bytes and outlive
// the walk. If the thread does not start, the request stays with the unique_ptr and is freed here.
BOOL CTHREAD_UpdatePatientInfo::StartPatientInfoUpdate(std::unique_ptr<tagPatientInfoUpdate> request,
                                                       char* statusBuffer) {
    if (!request)
        return FALSE;
    tagPatientInfoUpdate* owned = request.get();
    if (!Start(reinterpret_cast<uintptr_t>(owned), 0, 0, 0, 0, 0, reinterpret_cast<uintptr_t>(statusBuffer),
               THREAD_PRIORITY_BELOW_NORMAL))
        return FALSE;
    request.release();  // the running walk owns it now
    return TRUE;
}

void CTHREAD_UpdatePatientInfo::ReportStatus(char* statusBuffer, const char* text) {
    if (!statusBuffer)
        return;
    std::strncpy(statusBuffer, text, kStatusSize - 1);
    // strncpy adds no terminator when the text fills the space, so the last byte is set by hand;
    // longer text is cut to kStatusSize - 1 characters.
    statusBuffer[kStatusSize - 1] = 0;
}

// Called once the file has been replaced, with the dataset that already carries the new patient
// data.
BOOL CTHREAD_UpdatePatientInfo::UpdateEntry(const Ko::Dicom::Dataset& dataset) {
    ImageStoreRequest request;
    request.dataset = dataset;
    request.origin = ImageOrigin::Correction;
    request.mode = ImageStoreMode::ReplaceOnly;
    return m_database.StoreImage(DicomClientImageStore(), request).Stored();
}

// FALSE means the image file was not replaced. TRUE means it was, even if the database entry could
// not follow.
BOOL CTHREAD_UpdatePatientInfo::UpdateImage(const tagPatientInfoUpdate& request, const CString& path) {
    Ko::Dicom::Dataset dataset{Ko::Path(path.str())};
    if (!dataset)
        return FALSE;
    SetDicomString(dataset, kPatientId, request.newPatientId, TRUE);
    SetDicomStringList(dataset, kOtherPatientIds, request.newOtherPatientIds, TRUE, ";");
    SetDicomString(dataset, kPatientName, request.newPatientName, TRUE);
    SetDicomString(dataset, kSex, request.newSex, TRUE);
    SetDicomDate(dataset, kBirthDate, COleDateTime(request.newBirthDate), TRUE);
    // An empty new species leaves the species and breed in the dataset as they are.
    if (!request.newSpecies.IsEmpty()) {
        SetPatientSpecies(dataset, CodeOfSpecies(request.newSpecies));
        SetPatientBreed(dataset, CodeOfBreed(request.newBreed));
    }

    // A unique name beside the image: a fixed name in a shared folder could
    // be planted, and a rename within one folder replaces the image at once.
    const std::string image = path.str();
    // The temporary file needs the image's own folder because rename cannot cross file systems.
    // For "/data/a/1.dcm" that is "/data/a"; a bare name uses the current folder.
    const size_t slash = image.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : image.substr(0, slash);
    std::string temporary = folder + "/.~~KRMThreadedFile_CorrectPatientInfo-XXXXXX";
    // mkstemp creates the file and writes the chosen name back into the string, so temporary holds
    // the real name from here on. The descriptor is closed because the writer opens the file by
    // path.
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return FALSE;
    close(fd);
    bool replaced = false;
    if (SUCCEEDED(Ko_WriteDicomFile(dataset.Get(), Ko::Path(temporary).Get()))) {
        const int written = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        // The contents are flushed to disk before the rename; otherwise a crash could leave the
        // image's name on a file whose data was never written.
        const bool flushed = written >= 0 && fsync(written) == 0;
        if (written >= 0)
            close(written);
        replaced = flushed && std::rename(temporary.c_str(), image.c_str()) == 0;
    }
    if (!replaced) {
        // The original image is still in place, so just the temporary file has to go.
        unlink(temporary.c_str());
        return FALSE;
    }
    if (!UpdateEntry(dataset) && m_warn) {
        m_warn(OSPTranslate("The corresponding database entry could not be updated.  You may be required to update "
                            "the patient database manually before the changes will taken effect."),
               OSPTranslate("Unable To Update Database Entry"));
    }
    return TRUE;
}

int32_t CTHREAD_UpdatePatientInfo::Run(HANDLE stopEvent, uintptr_t requestArgument, uintptr_t, uintptr_t, uintptr_t,
                                       uintptr_t, uintptr_t, uintptr_t statusArgument) {
    // Takes ownership before anything else, so the request is freed on each way out. The result is
    // 1 when the walk reached its end and 0 when it was stopped or could not begin.
    std::unique_ptr<tagPatientInfoUpdate> request(reinterpret_cast<tagPatientInfoUpdate*>(requestArgument));
    if (!request)
        return 0;
    char* status = reinterpret_cast<char*>(statusArgument);
    LONG cursor = -1;
    if (!m_database.GetFirst(cursor))
        return 0;
    const unsigned long total = static_cast<unsigned long>(m_database.GetNumberOfRecords());
    _KRMImageRecord record;
    for (unsigned long index = 0; m_database.GetNext(cursor, &record); ++index) {
        // A timeout of 0 polls without waiting. An image already being rewritten is finished
        // before a stop takes effect.
        if (WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0)
            return 0;
        // Reports at index 0, 1000, 2000 and so on, shown as file 1, 1001, 2001; the total is the
        // count taken before the walk.
        if (index % 1000 == 0) {
            CString text;
            text.Format("Patient Info Update - %lu of %lu files", index + 1, total);
            ReportStatus(status, text);
        }
        const _KRMImageEntry& entry = record.entry;
        const CString id = KRMFieldText(entry.patientId), other = KRMFieldText(entry.otherPatientIds),
                      name = KRMFieldText(entry.patientName), sex = KRMFieldText(entry.patientSex),
                      species = KRMFieldText(entry.speciesDescription), breed = KRMFieldText(entry.breedDescription);
        // All seven old values must agree with the entry: the texts regardless of case, the birth
        // date exactly.
        const bool matches = SameNoCase(request->oldPatientId, id) && SameNoCase(request->oldOtherPatientIds, other) &&
                             SameNoCase(request->oldPatientName, name) && SameNoCase(request->oldSex, sex) &&
                             SameNoCase(request->oldSpecies, species) && SameNoCase(request->oldBreed, breed) &&
                             request->oldBirthDate == entry.patientBirthDate;
        if (!matches)
            continue;
        // Here case matters, so correcting "smith" to "Smith" counts as a change although both
        // match above. Entries that already hold the new values are skipped, which spares
        // rewriting their files.
        const bool needed = request->newPatientId != id || request->newOtherPatientIds != other ||
                            request->newPatientName != name || request->newSex != sex ||
                            request->newBirthDate != entry.patientBirthDate ||
                            (!request->newSpecies.IsEmpty() && request->newSpecies != species) ||
                            (!request->newBreed.IsEmpty() && request->newBreed != breed);
        if (!needed)
            continue;
        // The walk goes on to the next record whatever the outcome for this image.
        UpdateImage(*request, BuildImageFilePath(m_database.GetLocalImages(), entry));
    }
    return 1;
}
