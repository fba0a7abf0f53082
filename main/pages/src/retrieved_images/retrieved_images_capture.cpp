/*
 * Drives image acquisition for the page, from the operator's command or the automatic timer to the
 * captured images in the open list. The entry points end in CaptureImages, which calls RunCapture
 * once, or once per step of a script. RunCapture finds the series image, hooks the capture session
 * to the page, prepares the shared study context, picks a plug-in, calls it and passes its images
 * to the session. These steps build on each other: the request sent to the plug-in is read from
 * the context, so the context must be ready first. A FALSE from a step ends the run, and with it
 * the rest of a script.
 */
#include "pages/retrieved_images_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "capture/ixdll_manager.h"
#include "capture/select_capture_device_dlg.h"
#include "capture/capture_scripts_dlg.h"
#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "databases/permissions.h"
#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/teeth_coding.h"
#include "dicom_adapters/uid_generation.h"
#include "pages/page_view_images.h"
#include "pages/retrieved_images_capture.h"
#include "pages/retrieved_images_output.h"
#include "pages/pending_capture_choice.h"
#include "pages/retrieved_images_settings.h"
#include "pages/thumbnail_captions.h"
#include "platform/ole_date_time.h"
#include "shell/quillmoss_dlg.h"
#include "capture/capture_session.h"
#include "utility/critical_processes.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "controls/tooth_progression.h"
#include "utility/translator.h"

namespace {

// DICOM tags with the group in the high 16 bits and the element in the low 16, so 0x00080060 is
// (0008,0060).
constexpr uint32_t kModality = 0x00080060;
constexpr uint32_t kSeriesDate = 0x00080021;
constexpr uint32_t kAcquisitionDate = 0x00080022;
constexpr uint32_t kAcquisitionTime = 0x00080032;
constexpr uint32_t kSeriesUid = 0x0020000E;
constexpr uint32_t kStudyUid = 0x0020000D;
constexpr uint32_t kSeriesNumber = 0x00200011;
constexpr uint32_t kInstanceNumber = 0x00200013;

// The two plug-ins that keep the dates their images come with.
constexpr const char* kDateKeepingExtensions[] = {"B4915E81-6A7F-44E4-83B6-3682673EFAB6",
                                                  "56371E46-E3BE-4FB1-834E-B30010FB3ABE"};

// The capture session saves into the open image list and queues for the
// storage servers the worklist page chose; it finds both through this.
class CapturePageWindow : public ICaptureMainWindow {
public:
    // Null except while RunCapture is working, because the window refers to the page's list
    // without owning it.
    CKoDicomImageWrapperList* GetOpenSeries() override { return images; }
    CStringArray* GetCaptureTextList() override { return &servers; }
    // Set by RunCapture and cleared by its Unhook guard; LookUpCapturePageWindow takes null to
    // mean that no capture is running.
    CKoDicomImageWrapperList* images = nullptr;
    CStringArray servers;
};

// One instance serves every run, so what a run leaves in it is still there for the next;
// RunCapture therefore empties the server list before filling it.
CapturePageWindow& TheCapturePageWindow()
{
    static CapturePageWindow window;
    return window;
}

// Answers null between runs, so the session cannot reach a list through a window left over from an
// earlier capture.
ICaptureMainWindow* LookUpCapturePageWindow() { return TheCapturePageWindow().images ? &TheCapturePageWindow() : nullptr; }

// strtoll reads the leading digits and gives 0 for text without any, so an image lacking the
// number counts as 0 in NextNumber.
int64_t IntegerOf(const CKoDicomImageWrapper& image, uint32_t tag)
{
    return std::strtoll(GetDicomString(image, tag), nullptr, 10);
}

// The highest number among the images the filter keeps, plus one (1 when none has one).
template <typename Keep>
int32_t NextNumber(const CKoDicomImageWrapperList& list, uint32_t tag, Keep keep)
{
    // Starting at 0 keeps the result at 1 or more: numbers 4 and 7 give 8, while a lone -3 gives
    // 1.
    int64_t highest = 0;
    for (INT_PTR i = 0; i < list.GetCount(); ++i)
        if (keep(*list[i]))
            highest = std::max(highest, IntegerOf(*list[i], tag));
    return static_cast<int32_t>(highest + 1);
}

// The size must be at least 1, since size - 1 is used both as the copy length and as an index.
// Longer text is cut: a 16-byte field keeps 15 characters.
void CopyText(char* target, size_t size, const CString& text)
{
    std::strncpy(target, text.GetString(), size - 1);
    // strncpy writes no terminator when the text fills the whole length, so the last byte is set
    // by hand.
    target[size - 1] = '\0';
}

// A DATE counts days in its whole part and the time in its fraction. The half second is added
// before rounding down so that a midnight stored slightly low still falls on its own day:
// 45000.999999 becomes day 45001, not 45000.
bool SameDay(DATE date, DATE today)
{
    // Within half a second of the same midnight.
    constexpr double kHalfSecond = 0.5 / 86400.0;
    return std::floor(date + kHalfSecond) == std::floor(today + kHalfSecond);
}

// Whole years plus months/12 plus days/365 up to now.
double AgeInYears(const COleDateTime& then, const COleDateTime& now)
{
    // The month and day parts may be negative and correct the year difference. From 20 November
    // 2023 to 10 February 2024 this gives 1 - 9/12 - 10/365, about 0.22 years.
    return (now.GetYear() - then.GetYear()) + (now.GetMonth() - then.GetMonth()) / 12.0 +
           (now.GetDay() - then.GetDay()) / 365.0;
}

BOOL CheckCapturePermission()
{
    // The first argument follows the configuration here, whereas AuthenticateBeforeCapture passes
    // TRUE regardless of that setting.
    return CheckPermission(theConfiguration.m_capturingNeedsPermission != 0, KRM_PERM_CAPTURE_IMAGES, FALSE);
}


using CaptureChoice = CRetrievedImagesCapture::CaptureChoice;

// What the capture plug-in is handed besides the patient: the modality, the
// study and series it captures into, their numbers, the progression.
_IXDLLCaptureRequest CaptureRequestOf(const CCurrentStudyContext& context, const CaptureChoice& choice)
{
    // The braces zero the whole structure, so a field not filled below reaches the plug-in as
    // zero.
    _IXDLLCaptureRequest request{};
    request.size = sizeof(request);
    CString studyUid = context.GetStudyInstanceUid();
    // A context without a study UID gets a fresh one for this request. It goes into the request
    // alone; the context is const here and keeps its empty value.
    if (studyUid.IsEmpty())
        studyUid = GenerateUidWithRoot(GetOrganisationUidRoot());
    CopyText(request.modality, sizeof(request.modality), choice.modality);
    CopyText(request.studyInstanceUid, sizeof(request.studyInstanceUid), studyUid);
    CopyText(request.seriesInstanceUid, sizeof(request.seriesInstanceUid), context.GetSeriesInstanceUid());
    CopyText(request.uidRoot, sizeof(request.uidRoot), GetOrganisationUidRoot());
    request.nextInstanceNumber = context.GetNextInstanceNumber();
    request.seriesNumber = context.GetSeriesNumber();
    CopyText(request.progressionPath, sizeof(request.progressionPath), choice.progressionPath);
    const int32_t discipline = theConfiguration.m_discipline;
    // Values 0 to 4 pass unchanged and everything else becomes 1, so both -1 and 7 are sent as 1.
    request.discipline = discipline >= 0 && discipline <= 4 ? discipline : 1;
    return request;
}

_IXDLLPatientInfo PatientInfoOf(const CCurrentStudyContext& context)
{
    _IXDLLPatientInfo patient{};
    patient.size = sizeof(patient);
    // The context is viewed as a plain dataset here, which lets the general DICOM helpers read the
    // patient's values from it.
    const Ko::Dicom::Dataset& study = context;
    CopyText(patient.patientName, sizeof(patient.patientName), GetDicomString(study, 0x00100010));
    CopyText(patient.patientId, sizeof(patient.patientId), GetDicomString(study, 0x00100020));
    patient.birthDate = GetDicomDateTime(study, 0x00100030, 0x00100032);
    // The backslash is the character DICOM uses between the values of one element.
    CopyText(patient.otherPatientIds, sizeof(patient.otherPatientIds), GetDicomString(study, 0x00101000, TRUE, "\\"));
    CopyText(patient.sex, sizeof(patient.sex), GetDicomString(study, 0x00100040));
    CopyText(patient.species, sizeof(patient.species), GetPatientSpeciesDescription(study));
    CopyText(patient.breed, sizeof(patient.breed), GetPatientBreedDescription(study));
    return patient;
}

// With external UIDs and no UID server reached, the operator decides.
BOOL MayCaptureWithoutUidServer()
{
    // The order of the tests matters: the question appears only when external generation is on and
    // the server was not reached. In the other cases the answer is TRUE without a dialog.
    return !theConfiguration.m_externalUidGeneration || WasUidServerReached() ||
           OSPMessageBoxYesNo(
               OSPTranslate("WARNING! External UID Generator Could Not Be Reached"), "%s",
               OSPTranslate("WARNING! The Global UID Generator Server could not be reached.  The UID generated for "
                            "this image capture is not guaranteed to be globally unique.  This will not affect the "
                            "image acquisition but there is a small possibility that the acquired images may "
                            "conflict with images acquired elsewhere in the world.\n\nDo you want to continue with "
                            "the image acquisition?")
                   .GetString());
}

}  // namespace

// Tests in turn that the image is IO, has teeth assigned and is less than a year old; the first
// test that fails decides the message. A null image gives FALSE with no message and leaves
// OSPLastError as it was.
BOOL CRetrievedImagesCapture::CheckContinuousSeriesSource(CKoDicomImageWrapper* image, BOOL showMessages)
{
    if (!image)
        return FALSE;
    auto refuse = [&](const CString& text) {
        // Stored before showMessages is looked at, so a caller that asks for silence can still
        // read the reason.
        OSPLastError = text;
        if (showMessages)
            OSPMessageBoxWarning(OSPTranslate("Capture New Continuous Series From An Image"), "%s", text.GetString());
        return FALSE;
    };
    if (GetDicomString(*image, kModality).CompareNoCase("IO") != 0)
        return refuse(OSPTranslate("The selected image is NOT an IO image.  You can only capture new continuous series "
                                   "from IO images."));
    const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(*image);
    // Adult and deciduous teeth are held separately, and one tooth in either set is enough.
    if (teeth.adultTeeth == 0 && teeth.deciduousTeeth == 0)
        return refuse(OSPTranslate("The selected image does not have any teeth associated with it.  You can only "
                                   "capture new series from IO images that have teeth associated with them."));
    // A date of 0.0 stands for no date. The age cannot be worked out then, so the image is
    // accepted.
    if (GetDicomDate(*image, kAcquisitionDate) == 0.0)
        return TRUE;
    const COleDateTime taken(GetDicomDateTime(*image, kAcquisitionDate, kAcquisitionTime));
    const double age = AgeInYears(taken, COleDateTime::GetCurrentTime());
    // The limit itself is refused. An image taken on 10 March 2023 has an age of 1 - 1/365 on 9
    // March 2024 and passes; a day later it is exactly 1.0 and fails.
    if (age >= 1.0) {
        CString text;
        text.Format(OSPTranslateFormat("The selected image is too old (%0.1lf years).  You can only capture new series "
                                       "from images that are less than one (1) year old.")
                        .GetString(),
                    age);
        return refuse(text);
    }
    return TRUE;
}

// Returns one image standing for the whole target series, or null after an optional message. The
// pointer leads to an entry of the page's own list, so it must not be deleted or kept beyond that
// entry's life.
CKoDicomImageWrapper* CRetrievedImagesCapture::GetSeriesToCaptureInto(BOOL showMessages, const char* caption)
{
    // Caption and text arrive untranslated and are translated only when a message is shown.
    auto refuse = [&](const char* text) -> CKoDicomImageWrapper* {
        if (showMessages)
            OSPMessageBoxWarning(OSPTranslate(caption), "%s", OSPTranslate(text).GetString());
        return nullptr;
    };
    CKoDicomImageWrapperList& list = m_page.GetImages();
    const int mode = m_page.GetViewMode();
    if (mode == qm::pages::ViewAnatomical) {
        if (m_page.GetSelectedLayoutKey().IsEmpty())
            return refuse("You must first select a series/layout before you may continue.");
        // The selected layout's key is compared with the series UID, ignoring case. The first
        // match in list order is returned, whether or not that image is selected.
        for (INT_PTR i = 0; i < list.GetCount(); ++i)
            if (GetDicomString(*list[i], kSeriesUid).CompareNoCase(m_page.GetSelectedLayoutKey()) == 0)
                return list[i];
        return refuse("The current layout/series did not seem to contain any images.  You must have at least one "
                      "image in the series before you may continue.");
    }
    CKoDicomImageWrapper* first = list.GetFirstSelectedWrapper();
    if (!first)
        return refuse("You must first select an image from the series you want to work with before you may "
                      "continue.");
    if (mode == qm::pages::ViewMixedModality) {
        // The first selected image sets the series and every other selected one must share it.
        // Outside this view no such comparison is made and the first selected image decides alone.
        const CString series = GetDicomString(*first, kSeriesUid);
        for (INT_PTR i = 0; i < list.GetCount(); ++i)
            if (list[i]->selected && GetDicomString(*list[i], kSeriesUid) != series)
                return refuse("You have more than one series selected.  You must first select an image from a single "
                              "series you want to work with before you may continue.");
    }
    return first;
}

// Applies the configured rule for adding to an existing series. GetSeriesToCaptureInto explains a
// missing selection itself, so nothing more is shown when it returns null.
BOOL CRetrievedImagesCapture::CheckCaptureIntoSeries()
{
    CKoDicomImageWrapper* image = GetSeriesToCaptureInto(TRUE, "Capture Additional Images Into Series");
    if (!image)
        return FALSE;
    // Without an acquisition date the series cannot be placed in time, so the answer is FALSE
    // before the configured rule is looked at.
    if (GetDicomDate(*image, kAcquisitionDate) == 0.0)
        return FALSE;
    const DATE today = COleDateTime::GetCurrentTime().m_dt;
    // Both dates must be today's. An image acquired today in a series dated yesterday counts as an
    // older series.
    const BOOL sameDay = SameDay(GetDicomDate(*image, kAcquisitionDate), today) &&
                         SameDay(GetDicomDate(*image, kSeriesDate), today);
    const char* caption = "Capture Additional Images Into This Series";
    // Option 0 refuses, 1 asks the operator unless the series is from today, 2 accepts only
    // today's series, and 3 accepts regardless of age. An unknown value refuses.
    switch (theConfiguration.m_imagingExtensionOption) {
    case 0:
        OSPMessageBoxWarning(OSPTranslate(caption), "%s",
                             OSPTranslate("You cannot capture into an existing series.  The preferences are currently "
                                          "set to prevent capturing of new images into an existing series.")
                                 .GetString());
        return FALSE;
    case 1:
        return sameDay ||
               OSPMessageBoxYesNo(OSPTranslate(caption), "%s",
                                  OSPTranslate("You are trying to capture new images into a series that was captured "
                                               "at some point in the past.  Are you sure you want to capture new "
                                               "images into an older series?")
                                      .GetString());
    case 2:
        if (sameDay)
            return TRUE;
        OSPMessageBoxWarning(OSPTranslate(caption), "%s",
                             OSPTranslate("You cannot capture into an existing series that was not captured today.  "
                                          "The preferences are currently set to prevent capturing of new images into "
                                          "an existing series that was not captured today.")
                                 .GetString());
        return FALSE;
    case 3: return TRUE;
    default: return FALSE;
    }
}

// Points the shared study context at the study and series the new images will belong to. The two
// flags tell TakeCapturedImages whether the study and series dates must be overwritten even for
// plug-ins that keep their own dates. FALSE means the run must not go on.
BOOL CRetrievedImagesCapture::PrepareCaptureContext(int kind, CKoDicomImageWrapper* seriesImage, BOOL& stampStudyDate,
                                            BOOL& stampSeriesDate)
{
    CCurrentStudyContext& context = theCurrentStudyContext();
    CKoDicomImageWrapperList& list = m_page.GetImages();
    CKoDicomImageWrapper* first = list.GetCount() > 0 ? list[0] : nullptr;
    auto all = [](const CKoDicomImageWrapper&) { return true; };
    // Cleared before any branch, so a path that returns early leaves no stale value from the
    // caller.
    stampStudyDate = FALSE;
    stampSeriesDate = FALSE;
    // A new series in the study of the first open image, numbered after every open series.
    auto newSeriesInFirstStudy = [&] {
        // Dereferences first, so callers must have checked that the list is not empty. With open
        // series numbered 1 and 3 the new one becomes 4, even if they belong to different studies.
        context.StartNewSeriesInStudy(*first);
        context.SetSeriesNumber(NextNumber(list, kSeriesNumber, all));
        stampStudyDate = TRUE;
    };
    switch (kind) {
    case kCaptureIntoSeries: {
        if (!seriesImage || !CheckCapturePermission())
            return FALSE;
        context.ContinueSeriesOfImage(*seriesImage);
        const CString series = GetDicomString(*seriesImage, kSeriesUid);
        // Only images of the target series are counted, because instance numbers run separately
        // within each series.
        const int32_t next = NextNumber(list, kInstanceNumber, [&](const CKoDicomImageWrapper& image) {
            return GetDicomString(image, kSeriesUid) == series;
        });
        // The call takes a step, not a target. If the series' highest number is 5, next is 6, and
        // a context standing at 2 is advanced by 4.
        context.AdvanceInstanceNumber(next - context.GetNextInstanceNumber());
        stampStudyDate = stampSeriesDate = TRUE;
        return TRUE;
    }
    case kCaptureContinuous: {
        if (!seriesImage || !CheckCapturePermission())
            return FALSE;
        // With no template there is no study to extend, so a new one is started from the first
        // open image or, failing that, the series image. Both flags stay FALSE.
        if (!context.HasTemplate()) {
            context.StartNewStudyForPatient(first ? *first : *seriesImage);
            return TRUE;
        }
        context.NewSeries();
        const CString study = GetDicomString(*seriesImage, kStudyUid);
        // Counts only the series in the source image's own study, unlike newSeriesInFirstStudy,
        // which counts every open image. A series numbered 9 in another open study does not raise
        // the result.
        context.SetSeriesNumber(NextNumber(
            list, kSeriesNumber, [&](const CKoDicomImageWrapper& image) { return GetDicomString(image, kStudyUid) == study; }));
        stampStudyDate = TRUE;
        return TRUE;
    }
    case kCaptureScript:
        // An empty list: the worklist page prepared the context.
        if (first)
            newSeriesInFirstStudy();
        return TRUE;
    default: break;
    }
    // Reached only for kinds that did not return from the switch, such as kCaptureNew. On a page
    // that does not show retrieved images an empty list leaves the context as it stands.
    if (!m_page.IsRetrievedSource()) {
        if (first)
            newSeriesInFirstStudy();
        return TRUE;
    }
    // Comes before the permission check, so no permission is requested for a capture that cannot
    // take place.
    if (ListHoldsSeveralPatients(&list)) {
        OSPMessageBoxWarning(OSPTranslate("More Than One Patient Is Opened"), "%s",
                             OSPTranslate("You cannot capture additional images when more than one patient is open")
                                 .GetString());
        return FALSE;
    }
    if (!CheckCapturePermission())
        return FALSE;
    if (!first)
        return TRUE;
    // This branch and the one below differ only when there is no template: here the patient gets a
    // new study, there the first image's study gets a new series.
    if (list.HasMultipleStudies() || theConfiguration.m_newStudiesForExisting) {
        if (!context.HasTemplate()) {
            context.StartNewStudyForPatient(*first);
        } else {
            context.NewSeries();
            stampStudyDate = TRUE;
        }
        return TRUE;
    }
    if (!context.HasTemplate()) {
        newSeriesInFirstStudy();
    } else {
        context.NewSeries();
        stampStudyDate = TRUE;
    }
    return TRUE;
}

// Starts a plain capture or a script, depending on whether a script is waiting in the worklist's
// choice or in m_rememberedScript.
void CRetrievedImagesCapture::OnCaptureNew()
{
    qm::pages::PendingCaptureChoice& pending = qm::pages::GetPendingCaptureChoice();
    // The worklist's capture choice named a script: it runs now.
    if (pending.script) {
        m_rememberedScript = pending.script;
        // Cleared on pickup so that the same worklist choice does not start the script again at
        // the next capture.
        pending.script = nullptr;
    }
    if (!m_rememberedScript) {
        CaptureImages(kCaptureNew);
        return;
    }
    // Copied so that the steps run from the page's own script. The copy must precede the reset of
    // the pointer below, which makes the next new capture a plain one.
    m_script.CopyFrom(*m_rememberedScript);
    m_rememberedScript = nullptr;
    m_scriptStep = 0;
    CaptureImages(kCaptureScript);
}

void CRetrievedImagesCapture::OnCaptureScript()
{
    // The views are suspended only while the dialog is open; RunCapture suspends them again for
    // itself.
    m_page.SuspendViews();
    qm::capture::CCaptureScript* chosen = qm::capture::ChooseCaptureScript(&m_page);
    m_page.ResumeViews();
    if (!chosen)
        return;
    m_rememberedScript = chosen;
    OnCaptureNew();
}

void CRetrievedImagesCapture::CaptureImages(int kind)
{
    if (kind != kCaptureScript) {
        RunCapture(kind);
        return;
    }
    // Each step is a complete run, and the counter moves on only after success. If the second of
    // three steps is cancelled, m_scriptStep stays at 1 and the third never starts. ChooseCapture
    // and AuthenticateBeforeCapture read the same counter.
    while (m_scriptStep < m_script.GetStepCount() && RunCapture(kind))
        ++m_scriptStep;
}

// The series image a run of the kind captures into or continues from; FALSE
// when the kind needs one and there is none to be had.
BOOL CRetrievedImagesCapture::FindSeriesImage(int kind, CKoDicomImageWrapper*& seriesImage)
{
    seriesImage = nullptr;
    if (kind == kCaptureIntoSeries) {
        // This applies the age rule but returns no image, so the image is fetched by a second
        // lookup below.
        if (!CheckCaptureIntoSeries())
            return FALSE;
        seriesImage = GetSeriesToCaptureInto(TRUE, "Capture Additional Images Into Series");
        return seriesImage != nullptr;
    }
    if (kind == kCaptureContinuous) {
        seriesImage = m_page.GetCurrentImage();
        // The current image is used here, not the selection, and anything other than IO ends the
        // run without a message.
        return seriesImage && GetDicomString(*seriesImage, kModality).CompareNoCase("IO") == 0;
    }
    return TRUE;
}

BOOL CRetrievedImagesCapture::AuthenticateBeforeCapture(int kind) const
{
    // A script asks for authentication at its first step only; later steps rely on that answer.
    const BOOL laterStep = kind == kCaptureScript && m_scriptStep > 0;
    if (!theConfiguration.m_authenticateBeforeEachCapture || laterStep)
        return TRUE;
    const int32_t configured = theConfiguration.m_authenticatePermissions;
    // The setting is switched on just for the check and put back right after. The answer is held
    // in a variable so that the restore happens whether or not it was granted.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_authenticatePermissions = 1; });
    const BOOL granted = CheckPermission(TRUE, KRM_PERM_CAPTURE_IMAGES, TRUE);
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_authenticatePermissions = configured; });
    return granted;
}

// Fills in what is known beforehand about modality, plug-in and progression. A field left empty is
// no error: without a usable plug-in RunCapture asks the operator.
BOOL CRetrievedImagesCapture::ChooseCapture(int kind, CaptureChoice& choice)
{
    qm::capture::CIXDLLManager& manager = qm::capture::GetIXDLLManager();
    qm::pages::PendingCaptureChoice& pending = qm::pages::GetPendingCaptureChoice();
    if (kind == kCaptureScript) {
        const qm::capture::CCaptureScriptEntry* step = m_script.GetStep(m_scriptStep);
        if (!step)
            return FALSE;
        choice.modality = step->m_modality;
        if (!step->m_extension.IsEmpty())
            choice.preselected = manager.FindByFileName(step->m_extension);
        if (!step->m_progression.IsEmpty())
            choice.progressionPath = qm::capture::CIXDLLManager::GetProgramFolder() + "/" + step->m_progression;
    } else {
        // An automatic capture takes its modality from the study context, which is why OnTimer
        // raises the flag around the whole run.
        if (m_autoCaptureRunning)
            choice.modality = GetDicomString(theCurrentStudyContext(), kModality);
        else if (kind == kCaptureContinuous)
            choice.modality = "IO";
        // The worklist's capture choice goes with the first capture after it.
        if (pending.extension)
            choice.preselected = pending.extension;
        if (pending.progression)
            choice.progressionPath = pending.progression->fileName;
    }
    // Script runs clear the worklist's choice as well, though they do not use it, so it cannot
    // surface in a later plain capture.
    pending.extension = nullptr;
    pending.progression = nullptr;
    return TRUE;
}

void CRetrievedImagesCapture::TakeCapturedImages(qm::capture::CIXDLLObject& extension, BOOL stampStudyDate,
                                                 BOOL stampSeriesDate)
{
    CCaptureSession& session = OSPGetCaptureSession();
    // Dates are overwritten by default. A date-keeping plug-in turns both flags off, and the stamp
    // arguments turn them back on one by one: with stampStudyDate alone it ends with 1 and 0,
    // while other plug-ins end with 1 and 1.
    BOOL studyFlag = TRUE, seriesFlag = TRUE;
    const CString guid = extension.GetGUID();
    for (const char* keeping : kDateKeepingExtensions)
        if (guid.CompareNoCase(keeping) == 0)
            studyFlag = seriesFlag = FALSE;
    studyFlag = studyFlag || stampStudyDate;
    seriesFlag = seriesFlag || stampSeriesDate;
    // Must come before the loop, so that the flags are in place when the session processes the
    // first image.
    session.SetDateOverwriteFlags(studyFlag ? 1 : 0, seriesFlag ? 1 : 0);

    const int count = extension.GetNumberOfCapturedImages();
    // The session may already hold images when the plug-in reports none, so either source marks
    // the visit as having captured.
    if (count != 0 || session.GetImagesInCapture() > 0)
        m_captured = TRUE;
    if (session.GetImagesInCapture() > 0)
        m_page.GetDialog().SetCaptureInProgress(TRUE);
    COSPStatusIndicator status(OSPTranslate("Processing Captured Images"));
    int index = 0;
    // An empty dataset ends the loop; count serves only the progress display.
    for (Ko::Dicom::Dataset image = extension.GetNextImage(); !!image; image = extension.GetNextImage()) {
        // The test avoids dividing by zero when the plug-in reports no count. With 4 images the
        // second one shows 0.25.
        status.SetPosition(count > 0 ? static_cast<float>(index) / static_cast<float>(count) : 0.0f);
        ++index;
        m_page.GetDialog().SetCaptureInProgress(TRUE);
        session.ProcessAcquiredImage(&image);
    }
}

// Performs one capture and returns TRUE only when it went through to the end; CaptureImages needs
// that answer to decide on the next script step.
BOOL CRetrievedImagesCapture::RunCapture(int kind)
{
    // The page cannot be left and other guarded actions refuse while this runs.
    COSPCriticalProcess critical("Processing Images");
    qm::capture::CIXDLLManager& manager = qm::capture::GetIXDLLManager();
    qm::capture::CSelectCaptureDeviceDlg deviceDialog(manager, &m_page);
    // "Allow image deletion only after acquisition": what this run captures may be deleted.
    if (theConfiguration.m_imageDeletionPolicy == 1)
        m_page.GetDeleteTarget().ShowWindow(SW_SHOW);
    CKoDicomImageWrapper* seriesImage = nullptr;
    // Done before the views are suspended, so a refusal here has nothing to resume.
    if (!FindSeriesImage(kind, seriesImage))
        return FALSE;

    m_page.SuspendViews();
    // Every way out from here lets the views load again.
    struct Resume {
        CPageViewImages& page;
        ~Resume() { page.ResumeViews(); }
    } resume{m_page};
    if (!AuthenticateBeforeCapture(kind))
        return FALSE;

    CKoDicomImageWrapperList& list = m_page.GetImages();
    CapturePageWindow& window = TheCapturePageWindow();
    // LookUpCapturePageWindow answers null until this is set, so it precedes both the registration
    // of the lookup and the start of the session.
    window.images = &list;
    window.servers.RemoveAll();
    for (const CString& server : m_page.GetDialog().GetCaptureStorageServers())
        window.servers.Add(server);
    struct Unhook {
        // Runs on every return from here on. Locals are destroyed in reverse order, so the window
        // is unhooked before Resume lets the views load.
        ~Unhook() { TheCapturePageWindow().images = nullptr; }
    } unhook;
    OSPSetCaptureMainWindowLookup(&LookUpCapturePageWindow);
    CCaptureSession& session = OSPGetCaptureSession();
    session.Begin();
    if (list.GetCount() > 0)
        session.SetReferenceImage(list[0]);

    BOOL stampStudyDate = FALSE, stampSeriesDate = FALSE;
    if (!PrepareCaptureContext(kind, seriesImage, stampStudyDate, stampSeriesDate))
        return FALSE;
    CCurrentStudyContext& context = theCurrentStudyContext();
    // The request and patient data are read from the context further down, so it has to be
    // completed before them.
    context.CompleteTemplate();
    CaptureChoice choice;
    if (!ChooseCapture(kind, choice))
        return FALSE;
    qm::capture::CIXDLLObject* extension = choice.preselected;
    // A preselected plug-in that the manager does not list is treated like none, and the operator
    // chooses in the dialog.
    if (!extension || manager.GetPosition(extension) < 0) {
        deviceDialog.m_targetModality = choice.modality;
        if (deviceDialog.DoModal() != IDOK || !deviceDialog.m_chosen)
            return FALSE;
        extension = deviceDialog.m_chosen;
    }
    _IXDLLCaptureRequest request = CaptureRequestOf(context, choice);
    _IXDLLPatientInfo patient = PatientInfoOf(context);
    // Asked after the request is built, since building it may generate the study UID that the
    // question is about.
    if (!MayCaptureWithoutUidServer())
        return FALSE;
    theTeethSelection.SaveIfChanged();
    // The series UID is passed as a pointer into a temporary string, which lives until the call
    // returns. The plug-in gets an empty string when there is no series image.
    const int result =
        kind == kCaptureContinuous
            ? extension->CaptureIntoSeries(seriesImage, &request, &patient)
            : extension->CaptureImages(&list, seriesImage ? GetDicomString(*seriesImage, kSeriesUid).GetString() : "",
                                       &request, &patient);
    theTeethSelection.IsUnchanged();
    // Results 1 to 3 end the run without fetching images. Other values, 0 included, go on to fetch
    // whatever the plug-in holds.
    if (result >= 1 && result <= 3)
        return FALSE;
    TakeCapturedImages(*extension, stampStudyDate, stampSeriesDate);
    list.RenameMixedModalitySeries(TRUE);
    // These kinds work outside the layout that was selected, so the selection is dropped before
    // the views are rebuilt. Capturing into a series and running a script keep it.
    if (kind == kCaptureNew || kind == kCaptureContinuous)
        m_page.ForgetSelectedLayout();
    m_page.RebuildImageViews(TRUE);
    if (theConfiguration.m_saveImagesImmediatelyAfterCapture)
        m_page.Output().SaveImages();
    else
        m_page.UpdateLeaveButton();
    return TRUE;
}

// Prepares the page's capture state on entry. Coming back from a single image counts as the same
// visit, so on a capture page the captured flag and start time are then kept and no automatic
// capture is started.
void CRetrievedImagesCapture::BeginVisit(BOOL fromSingleImage)
{
    // The operator reads the patient's allergies, alerts and the procedure before the exposure.
    if (!m_page.IsRetrievedSource())
        m_captureMessages.Show(&theCurrentStudyContext());
    if (m_page.IsRetrievedSource() || !fromSingleImage) {
        m_captured = FALSE;
        m_captureStartTime = m_page.IsRetrievedSource() ? 0 : static_cast<DATE>(COleDateTime::GetCurrentTime());
    }
    if (!m_page.IsRetrievedSource() && !fromSingleImage)
        m_autoCapture.Start(&m_page, CPageViewImages::kAutoCaptureDelay);
}

// The timer is stopped so that it cannot start a capture after the page has been left.
void CRetrievedImagesCapture::EndVisit()
{
    m_autoCapture.Stop();
    m_captureMessages.Close();
}

// Returns FALSE for timers that are not the automatic capture's, leaving them to the caller.
BOOL CRetrievedImagesCapture::OnTimer(UINT_PTR id)
{
    if (!m_autoCapture.IsTimerID(id))
        return FALSE;
    // Stopped first, because the capture can open dialogs whose message loops would deliver the
    // timer again and start a second run.
    m_autoCapture.Stop();
    // Valid for the whole capture, since OnCaptureNew returns only when the run has ended.
    m_autoCaptureRunning = TRUE;
    OnCaptureNew();
    m_autoCaptureRunning = FALSE;
    return TRUE;
}
