/*
 * Carries an acquired image from its raw dataset to the image database. ProcessAcquiredImage
 * completes the dataset from the current study, the session and the settings, adds it to the open
 * series and hands it to SaveAcquiredImage, which evens out study descriptions, audits and stores.
 * The wrapper's modified mark ties these steps together: description changes reach just the images
 * that still carry it, and storing clears it. With the fall bin on, a copy is written before
 * storing and removed once the database is seen to hold the image. The service class near the end
 * links the session to settings, databases and the current study.
 */
#include "capture/capture_road.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "capture/capture_image_store.h"
#include "capture/capture_saving_questions.h"
#include "configuration/program_configuration.h"
#include "controls/teeth_selection_functions.h"
#include "databases/audit_trail_interface.h"
#include "databases/calibrations_database.h"
#include "databases/database_info.h"
#include "databases/image_database.h"
#include "databases/patient_extra_info_database.h"
#include "databases/permissions.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/apply_image_compression.h"
#include "dicom_adapters/attribute_copy.h"
#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_completion.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/private_data_block.h"
#include "dicom_adapters/teeth_coding.h"
#include "dicom_adapters/uid_generation.h"
#include "dicom_client/fall_bin.h"
#include "imaging/image.h"
#include "dicom_client/acquired_image_saving.h"
#include "capture/capture_session.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"

using Ko::Dicom::Dataset;

namespace {

// DICOM tags with the group in the high half and the element in the low half: 0x00081030 is
// (0008,1030).
constexpr uint32_t kStudyDescription = 0x00081030;
constexpr uint32_t kSeriesDescription = 0x0008103E;
constexpr uint32_t kStudyComments = 0x00324000;
constexpr uint32_t kImageComments = 0x00204000;
constexpr uint32_t kImageTypeTag = 0x00080008;
constexpr uint32_t kSopInstanceUid = 0x00080018;
constexpr uint32_t kInstanceNumber = 0x00200013;
constexpr uint32_t kOperatorsName = 0x00081070;
constexpr uint32_t kRows = 0x00280010;
constexpr uint32_t kColumns = 0x00280011;
constexpr uint32_t kImagerPixelSpacing = 0x00181164;
constexpr uint32_t kPixelSpacing = 0x00280030;
constexpr DWORD kAuditCaptureImages = 10;

// The road reads the settings of the context it stores in.
const CProgramConfiguration& Settings() { return qm::capture::CaptureImageStore().settings; }

bool FallbinOn() { return Settings().m_autoSaveToFallBin != 0; }

// Joins several values with the backslash, the separator StandardizeStudyDescriptions splits on
// when it writes a text back, so a multi-valued description keeps its values.
CString StudyDescriptionOf(const Dataset& dataset) { return GetDicomString(dataset, kStudyDescription, TRUE, "\\"); }

void StartIntegrityLog(CKoDicomLogging& log)
{
    OSPStartLog(&log, OSPGetTempFolder(), "KRMImageIntegrityError", "TXT", TRUE, 25, TRUE, TRUE, TRUE);
}

void IntegrityWarning(const char* text) { qm::capture::GetCaptureSavingQuestions().WarnOfIntegrityError(text); }

}  // namespace

namespace qm::capture {

// Compares the image with the current study and then with the first image of the list, which
// speaks for the whole list. A missing dataset or study counts as a match, since there is nothing
// to compare, and an empty list is passed over. One differing tag is enough for a mismatch.
bool ImagePatientDataMatches(const Dataset& dataset, const CKoDicomImageWrapperList* list)
{
    const Dataset& study = theCurrentStudyContext();
    if (!dataset || !study)
        return true;
    static constexpr uint32_t kTags[] = {0x00100020, 0x00100010, 0x00100040, 0x00100030, 0x00100032, 0x00101000};
    auto agree = [&](const Dataset& other) {
        for (uint32_t tag : kTags)
            if (CompareDicomText(dataset, other, tag, TRUE) != 0)
                return false;
        return true;
    };
    if (!agree(study))
        return false;
    if (list && list->GetCount() > 0 && !agree(*list->GetAt(0)))
        return false;
    return true;
}

// Looks up a correction by device, image size and resolution and writes it into the dataset. An
// image that already has a scale is left alone, so calling this twice does not change the result.
// Missing sizes, fewer than two spacing values or a spacing that is not positive end it without a
// change, which also keeps the divisions below away from zero.
void ApplyCalibrationScale(const Dataset& dataset)
{
    if (!dataset || HasImageCalibrationScale(dataset))
        return;
    _KRMCalibrationRecord key{};
    if (!FindCalibrationKey(dataset, &key))
        return;
    const auto width = static_cast<uint32_t>(GetDicomInt64(dataset, kColumns));
    const auto height = static_cast<uint32_t>(GetDicomInt64(dataset, kRows));
    CStringArray spacing;
    if (!GetDicomStrings(dataset, kImagerPixelSpacing, spacing) || spacing.GetSize() < 2)
        GetDicomStrings(dataset, kPixelSpacing, spacing);
    if (width == 0 || height == 0 || spacing.GetSize() < 2)
        return;
    // DICOM gives the distance between rows first and between columns second, so the first value
    // leads to the vertical resolution and the second to the horizontal one.
    const double rowSpacing = std::atof(spacing[0]);
    const double columnSpacing = std::atof(spacing[1]);
    if (rowSpacing <= 0 || columnSpacing <= 0)
        return;
    // Millimetres per pixel become whole dots per inch, rounded to nearest: a spacing of 0.148
    // gives 171.6, plus 0.5 is 172.1, cut to 172.
    const auto xDpi = static_cast<uint32_t>(25.4 / columnSpacing + 0.5);
    const auto yDpi = static_cast<uint32_t>(25.4 / rowSpacing + 0.5);
    // Smaller value first, for size and resolution alike, so a turned image finds the same entry:
    // 2400 by 3000 and 3000 by 2400 both ask for 2400, 3000.
    const double scale = theCalibrationsDatabase.GetScale(key.manufacturer, key.model, std::min(width, height),
                                                          std::max(width, height), std::min(xDpi, yDpi),
                                                          std::max(xDpi, yDpi));
    // Neither 0 nor 1 is written: the image then stays without a scale element.
    if (scale != 0.0 && scale != 1.0)
        SetImageCalibrationScale(dataset, scale);
}

void StandardizeOpenStudyDescriptions()
{
    CCaptureSession& session = OSPGetCaptureSession();
    // The series may be null here; the called method checks for that itself.
    session.StandardizeStudyDescriptions(session.GetOpenSeries());
}

}  // namespace qm::capture

bool CCaptureSession::ProcessAcquiredImage(Dataset* pointer)
{
    // Uses the session's own two flags as date rules; the overload lets a caller pass others.
    return ProcessAcquiredImage(pointer, CaptureDateRules{m_seriesFlagA, m_seriesFlagB});
}

// Needs an open series, so the session must have begun with a main window that supplied one. False
// means that the image was refused, could not be wrapped or was not stored; in the last case it is
// already in the open series.
bool CCaptureSession::ProcessAcquiredImage(Dataset* pointer, const CaptureDateRules& dates)
{
    if (!pointer || !*pointer || !m_openSeries)
        return false;
    // The const covers just the handle: the helpers below write into the dataset it refers to,
    // which is the caller's.
    const Dataset& dataset = *pointer;
    CCurrentStudyContext& study = theCurrentStudyContext();

    ApplyImageCompression(dataset, Settings());
    AddMissingCaptureElements(dataset);
    // Mended: the study's filling would give a missing Instance Number the
    // twelve-digit time, beyond an IS value's range; the image takes the
    // series' next number instead, which step 19 then advances.
    if (IsElementMissingOrEmpty(dataset, kInstanceNumber, TRUE))
        SetDicomInt64(dataset, kInstanceNumber, study.GetNextInstanceNumber(), TRUE);
    study.ApplyToImage(dataset, dates.overwriteStudyDateTime, dates.overwriteSeriesDateTime);
    // The study's own description wins; without one the images keep theirs
    // until the descriptions are made one below.
    const CString description = GetDicomString(study, kStudyDescription, TRUE, ";");
    if (!description.IsEmpty())
        SetDicomValuesFromText(dataset, kStudyDescription, description, TRUE, ";");
    // Shortened after the study's values have gone in, so that text copied from the study is
    // limited as well.
    ShortenTextValues(dataset, kStudyDescription, 64);
    ShortenTextValues(dataset, kStudyComments, 64);
    ShortenTextValues(dataset, kSeriesDescription, 64);
    ShortenTextValues(dataset, kImageComments, 10240);

    // With a server-issued root, the image UID is the root plus the running number: root 1.2.3 and
    // number 4 give 1.2.3.4. The fall bin rename is called while the dataset still carries its old
    // UID, so the new one must be set after it.
    if (!m_serverUid.IsEmpty()) {
        CString uid;
        uid.Format("%s.%lu", m_serverUid.GetString(), static_cast<unsigned long>(m_imageNumber));
        RenameInFallbin(dataset, uid);
        SetDicomString(dataset, kSopInstanceUid, uid, TRUE);
    }
    // The cast yields null both when there is no database information and when it is of another
    // kind; the image then gets no institution from it.
    if (auto* held = dynamic_cast<qm::capture::CaptureDatabaseInfo*>(m_databaseInfo.get());
        held && held->info.m_addToImages)
        SetDicomInstitution(dataset, held->info.m_databaseName, held->info.m_address, held->info.m_department, TRUE);
    // Comes after the database's institution, so when both are present the one from the settings
    // is applied last.
    if (!Settings().m_institutionName.IsEmpty())
        SetDicomInstitution(dataset, Settings().m_institutionName, Settings().m_institutionAddress,
                            Settings().m_departmentName, TRUE);
    SetDicomString(dataset, kOperatorsName, GetCurrentUserName(), TRUE);
    if (m_referenceImage && !!*m_referenceImage)
        CopyPatientAttributes(*m_referenceImage, dataset, FALSE, TRUE);
    if (m_patientFound) {
        // The record is the extra-information database's slot and entry.
        _KRMPatientExtraInfoRecord record{};
        // The two records are separate types copied byte by byte. The assertion stops the build if
        // one of them changes size alone, which would make the copy run past an end.
        static_assert(sizeof(record) == sizeof(m_patientRecord));
        std::memcpy(&record, &m_patientRecord, sizeof(record));
        WriteExtendedDemographicsToDataset(dataset, record.entry.demographics, FALSE, FALSE);
    }
    qm::capture::ApplyCalibrationScale(dataset);
    // Must run before the image joins the open series: the check compares with the first image
    // there, which would otherwise be this very image when the series is empty. A mismatch is
    // logged and reported, but the image is still stored.
    if (Settings().m_captureIntegrityChecks)
        CheckImageIntegrity(dataset, m_openSeries);
    // "Mark all Endo images as Primary images": a ghosted intra-oral image
    // of teeth keeps its first three Image Type values and one empty one,
    // so it no longer counts as ghosted.
    if (Settings().m_markEndoImagesPrimary && IsGhostedIntraoralWithTeeth(dataset)) {
        CStringArray values;
        GetDicomStrings(dataset, kImageTypeTag, values);
        // Five values are cut to three and the empty one makes four; with two values both stay and
        // the result has three.
        values.SetSize(std::min<INT_PTR>(values.GetSize(), 3));
        values.Add("");
        SetDicomStrings(dataset, kImageTypeTag, values, TRUE);
    }

    // Owned here until it is added: a failed attach deletes it. After Add the open series holds
    // it, and it is not deleted here even when saving fails.
    auto* wrapper = new CKoDicomImageWrapper;
    if (!wrapper->Attach(dataset)) {
        delete wrapper;
        return false;
    }
    m_openSeries->Add(wrapper);
    wrapper->modified = true;
    // Written before the retake question and the storing, so a copy already exists if either of
    // them does not complete.
    if (FallbinOn())
        SaveToFallbin(*wrapper);
    if (Settings().m_requireRetakeReasons && IsImageRetaken(*wrapper))
        SetRetakenReason(*wrapper, qm::capture::GetCaptureSavingQuestions().AskRetakeReason(*wrapper), FALSE);
    // The counters move on before the image is saved, so one whose storing fails still uses up its
    // numbers and the next image cannot get the same UID.
    ++m_imageNumber;
    study.AdvanceInstanceNumber(1);
    ++m_imagesInCapture;
    return SaveAcquiredImage(wrapper);
}

bool CCaptureSession::SaveAcquiredImage(CKoDicomImageWrapper* image)
{
    if (!image)
        return false;
    // The count makes the database look at its shared file first.
    (void)theImageDatabase.GetNumberOfRecords();
    // Must come before the request takes the dataset, as it may rewrite this image's study
    // description.
    StandardizeStudyDescriptions(m_openSeries);
    // Recorded ahead of the storing, so the audit trail also names an image that then fails to be
    // stored.
    theAuditTrail.RecordDatasetEvent(kAuditCaptureImages, *image, GetModality(*image));
    // A ghosted or retaken image that may not be forwarded is queued for no
    // server at all; the others also for the servers the capture names.
    const bool prevented = (Settings().m_preventForwardingGhosted && IsImageGhosted(*image)) ||
                           (Settings().m_preventForwardingRetaken && IsImageRetaken(*image));
    ImageStoreRequest request;
    request.dataset = *image;
    request.origin = ImageOrigin::Capture;
    if (prevented)
        request.forwarding = ImageForwarding::Never;
    else if (m_textList)
        for (INT_PTR i = 0; i < m_textList->GetSize(); ++i)
            request.extraServers.push_back((*m_textList)[i]);
    CString storeMessage;
    // On failure the modified mark stays set and the fall bin copy is not removed, so the image
    // still counts as unsaved.
    if (!SaveAcquiredImageToImagingPaths(qm::capture::CaptureImageStore(), request, nullptr, &storeMessage)) {
        qm::capture::GetCaptureSavingQuestions().ReportImagesNotSaved(storeMessage);
        return false;
    }
    // The saving chain falls back on the fall bin itself: its copy may go
    // only once the image database holds the image.
    const CString uid = GetDicomString(*image, kSopInstanceUid);
    _KRMImageRecord stored{};
    if (FallbinOn() && theImageDatabase.FindImage(uid, &stored))
        RemoveFromFallbin(*image, FALSE, TRUE);
    // From here on the image's description counts as a kept one, which later images in the series
    // are made to follow.
    image->modified = false;
    return true;
}

// Gives the unsaved images of a series one study description when the current study has none.
// Saved images are read but never rewritten, because the stored copy would no longer match them.
void CCaptureSession::StandardizeStudyDescriptions(CKoDicomImageWrapperList* list)
{
    if (!list || !list->IsAnyModified() || !StudyDescriptionOf(theCurrentStudyContext()).IsEmpty())
        return;
    // Distinct non-empty texts in list order, with unsaved and saved images apart.
    CStringArray modified, kept;
    for (INT_PTR i = 0; i < list->GetCount(); ++i) {
        CKoDicomImageWrapper* image = list->GetAt(i);
        const CString text = StudyDescriptionOf(*image);
        if (text.IsEmpty())
            continue;
        CStringArray& set = image->modified ? modified : kept;
        bool known = false;
        for (INT_PTR j = 0; j < set.GetSize() && !known; ++j)
            known = set[j] == text;
        if (!known)
            set.Add(text);
    }
    // A saved image's text wins, then the first unsaved one. If a stored image says "Skull" and a
    // new one "Chest", the new one becomes "Skull"; with nothing stored and "Chest" before
    // "Skull", both become "Chest". If no image has a text, one is derived from the first image.
    CString chosen;
    if (kept.GetSize() > 0)
        chosen = kept[0];
    else if (modified.GetSize() == 0)
        chosen = GetExamDescription(*list->GetAt(0));
    else if (modified.GetSize() == 1)
        return;
    else
        chosen = modified[0];
    for (INT_PTR i = 0; i < list->GetCount(); ++i)
        if (list->GetAt(i)->modified)
            SetDicomValuesFromText(*list->GetAt(i), kStudyDescription, chosen, TRUE, "\\");
}

// Reports a mismatch and changes nothing. The log holds the image, the current study and every
// image of the list, so the differing values can be compared side by side.
void CCaptureSession::CheckImageIntegrity(const Dataset& dataset, CKoDicomImageWrapperList* list)
{
    if (qm::capture::ImagePatientDataMatches(dataset, list))
        return;
    CKoDicomLogging log;
    StartIntegrityLog(log);
    log.Log("An error was found when checking the patient data integrity of an image.");
    log.LogBanner("Current Image");
    log.LogDataset("Current Image", dataset, TRUE);
    log.LogBanner("Worklist Information");
    log.LogDataset("Worklist Information", theCurrentStudyContext(), TRUE);
    for (INT_PTR i = 0; list && i < list->GetCount(); ++i) {
        CString title;
        title.Format("Study/Series Image #%lu", static_cast<unsigned long>(i + 1));
        log.LogBanner(title);
        log.LogDataset(title, *list->GetAt(i), TRUE);
    }
    // Closed before the warning, which tells the user that the log file has been generated.
    log.Close();
    IntegrityWarning("WARNING!  An image data integrity error was detected.  A log file was generated in the TEMP "
                     "directory.  Please notify the appropriate technician.");
}

// Meant for the time after the captured images have been returned; earlier, copies still waiting
// there would raise the warning.
void CCaptureSession::CheckFallbinLeftovers()
{
    if (!FallbinHasFiles())
        return;
    CKoDicomLogging log;
    StartIntegrityLog(log);
    log.Log("Extra images were found in the Fallbin after all the images were returned after capture.");
    log.Close();
    IntegrityWarning("WARNING!  Extra images were found in the Fallbin after all the images were returned after "
                     "capture.");
}

namespace {

// Forwards the session's requests to the program's settings, databases and current study, so the
// session code needs to know just the interface.
class ProgramCaptureSessionServices : public ICaptureSessionServices {
public:
    BOOL IsUidServerUsed() override { return Settings().m_externalUidGeneration != 0; }
    CString GetUidRoot() override { return Settings().m_dicomBaseUid; }
    CString GetDatabaseFolder(BOOL expand) override { return Settings().GetDatabaseFolder(expand); }
    // The leading :: picks the global function; without it the member would call itself without
    // end.
    CString GenerateUidWithRoot(const char* root) override { return ::GenerateUidWithRoot(root); }
    BOOL WasUidServerReached() override { return ::WasUidServerReached(); }
    Ko::Dicom::IDataset* GetOpenPatientDataset() override { return theCurrentStudyContext().Get(); }
    CString GetDicomString(Ko::Dicom::IDataset* dataset, DWORD tag, BOOL join, const char* separator) override
    {
        return ::GetDicomString(Dataset(Ko::Handle<Ko::Dicom::IDataset>(dataset)), tag, join, separator);
    }
    double GetDicomDate(Ko::Dicom::IDataset* dataset, DWORD tag) override
    {
        return ::GetDicomDate(Dataset(Ko::Handle<Ko::Dicom::IDataset>(dataset)), tag);
    }
    int FindPatientExtraInfo(const char* id, const char* name, double birthDate, const char* sex,
                             _KRMPatientExtraInfoSlot& found) override
    {
        _KRMPatientExtraInfoRecord record{};
        const LONG index = thePatientExtraInfoDatabase.Find(id, name, birthDate, sex, &record);
        // Every negative index becomes -1, the one value the session tests for as not found; the
        // caller's slot is then left untouched.
        if (index < 0)
            return -1;
        static_assert(sizeof(record) == sizeof(found));
        std::memcpy(&found, &record, sizeof(found));
        return static_cast<int>(index);
    }
    std::unique_ptr<ICaptureDatabaseInfo> CreateDatabaseInfo() override
    {
        return std::make_unique<qm::capture::CaptureDatabaseInfo>();
    }
};

}  // namespace

void qm::capture::InstallCaptureSessionServices()
{
    // Static, because the session keeps just the pointer and uses it long after this function
    // returns. Install it before a session begins, or that session starts without services.
    static ProgramCaptureSessionServices services;
    OSPSetCaptureSessionServices(&services);
}
