/*
 * Carries the images of the page out of it: to print, to exported files, to a DICOMDIR folder, to
 * storage as saved changes, or to the forwarding queue. Printing and the exports check a
 * permission, replace stamps by full images and suspend the page's views while the work runs. The
 * DICOMDIR export goes on through the choice of folder and compression, the writing of the image
 * files and last the directory that references them. Forwarding first queues the images, and
 * sending at once is a second step on top of that queue.
 */
#include "pages/retrieved_images_output.h"

#include <filesystem>

#include "Ko/DicomDirectory.h"
#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/permissions.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicomdir_writing.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_client/full_images.h"
#include "import_export_interface/export_images.h"
#include "pages/media_export.h"
#include "pages/modified_image_saving.h"
#include "pages/page_view_images.h"
#include "dicom_adapters/current_study_context.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"
#include "dicom_client/forwarding.h"
#include "utility/critical_processes.h"
#include "pages/retrieved_images_settings.h"
#include "printing_interface/print_images_dlg.h"
#include "shell/select_compression_dlg.h"
#include "utility_ui/folder_picker.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"
#include "shell/quillmoss_dlg.h"

namespace {

// Event codes handed to the audit trail. Printing chooses between two of them, while both kinds of
// image export share kAuditExportImages and differ only in the text recorded with it.
constexpr DWORD kAuditExportImages = 5;
constexpr DWORD kAuditExportDicomDir = 6;
constexpr DWORD kAuditPrintImage = 19;
constexpr DWORD kAuditPrintDicomImage = 20;

// The folder the DICOMDIR export chose last, for this run of the program.
CString& LastDicomDirFolder()
{
    // Returned by reference, so the folder picker loop both reads and assigns it. It is empty
    // until the first folder has been chosen.
    static CString folder;
    return folder;
}

BOOL MayExport() { return CheckPermission(theConfiguration.m_imageExportNeedsPermission, KRM_PERM_EXPORT_IMAGES, FALSE); }

// Both databases have to be open. The warning is shown here, so a caller only has to stop on
// FALSE.
BOOL ReportDatabaseAccess()
{
    if (theImageDatabase.IsOpen() && thePatientsDatabase.IsOpen())
        return TRUE;
    OSPMessageBoxWarning(OSPTranslate("Invalid Database Access"), "%s",
                         OSPTranslate("Currently there is not valid access to the database.  Please check the "
                                      "database path in the preferences, check to be sure you have valid "
                                      "permissions to access the target database and possibily close and restart "
                                      "the application before continuing.")
                             .GetString());
    return FALSE;
}

// Walks the whole list of failed stores from the start and keeps nothing but the number of
// records. OnForwardNow compares two such counts.
int CountFailedStores()
{
    int count = 0;
    LONG cursor = 0;
    _KRMFailedStoreRecord record{};
    while (theFailedStoresDatabase.GetNextRecord(cursor, &record))
        ++count;
    return count;
}

}  // namespace

// Common first step of printing and the exports; on FALSE the caller must stop before it suspends
// the views or records anything. The layout is refreshed only if at least one image was replaced.
BOOL CRetrievedImagesOutput::GetFullImagesOfSelection()
{
    CPageViewImages::FullImageWait wait(m_page);
    BOOL replaced = FALSE;
    if (!GetFullImagesForStamps(&m_page.GetBackgroundDownloader(), &m_page.GetImages(), TRUE, TRUE, FALSE, TRUE,
                                replaced))
        return FALSE;
    if (replaced)
        m_page.RefreshLayoutImages(nullptr, nullptr);
    return TRUE;
}

void CRetrievedImagesOutput::OnPrintImages(BOOL dicom)
{
    if (!CheckPermission(theConfiguration.m_imagePrintNeedsPermission, KRM_PERM_PRINT_IMAGES, FALSE))
        return;
    if (!GetFullImagesOfSelection())
        return;
    // The views stay suspended while the print dialog is open. No return lies between this call
    // and ResumeViews, and a new one would have to resume them itself.
    m_page.SuspendViews();
    IPrintImagesDialogs& dialogs = GetPrintImagesDialogs();
    const INT_PTR result = dicom ? dialogs.PrintDICOMImages(&m_page, &m_page.GetImages(), nullptr)
                                 : dialogs.PrintImages(&m_page, &m_page.GetImages(), nullptr);
    m_page.ResumeViews();
    // Only what was printed is recorded; without printing nothing is.
    if (result == IDOK)
        theAuditTrail.RecordImageListEvent(dicom ? kAuditPrintDicomImage : kAuditPrintImage, &m_page.GetImages(),
                                           "Print image(s)");
}

void CRetrievedImagesOutput::OnExportImages()
{
    if (!MayExport() || !GetFullImagesOfSelection())
        return;
    m_page.SuspendViews();
    // Recorded before the export runs, so the entry does not depend on how the export ends.
    // Without the export component no entry is made, though the call below still takes place.
    if (IsImageExportInstalled())
        theAuditTrail.RecordImageListEvent(kAuditExportImages, &m_page.GetImages(), "Export image(s)");
    ExportImages(&m_page.GetImages());
    m_page.ResumeViews();
}

// With no image selected, a selected layout stands in for the selection: its images are marked as
// selected first, and the steps after that work as for a selection made by hand.
void CRetrievedImagesOutput::OnExportAsSingleImage()
{
    if (!MayExport())
        return;
    CKoDicomImageWrapperList& list = m_page.GetImages();
    const int mode = m_page.GetViewMode();
    const CString& layoutKey = m_page.GetSelectedLayoutKey();
    if (list.GetFirstSelected() < 0 && !layoutKey.IsEmpty() &&
        (mode == qm::pages::ViewAnatomical || mode == qm::pages::ViewMixedModality)) {
        for (INT_PTR i = 0; i < list.GetCount(); ++i) {
            const BOOL inLayout = GetDicomString(*list[i], 0x0020000E) == layoutKey ||
                                  (mode == qm::pages::ViewMixedModality &&
                                   GetDicomString(*list[i], 0x0020000D) == layoutKey);
            list[i]->SetSelected(inLayout != FALSE, TRUE);
        }
        // The selection was changed by code, so the information box and the command states are
        // brought into line here. This happens before the full images are fetched, which may still
        // end the export.
        m_page.UpdateInformationBox();
        m_page.UpdateCommandStates();
    }
    if (!GetFullImagesOfSelection())
        return;
    m_page.SuspendViews();
    if (IsImageExportInstalled())
        theAuditTrail.RecordImageListEvent(kAuditExportImages, &list, "Export images as a single image");
    SaveImagesAsSingleImage(&list, FALSE);
    m_page.ResumeViews();
}

// Repeats until the user cancels or a folder is accepted. The folder is remembered before the
// question about an existing DICOMDIR, so answering No opens the picker again at that same folder.
// The question is asked only if a DICOMDIR exists there.
BOOL CRetrievedImagesOutput::ChooseDicomDirFolder(CString& folder)
{
    for (;;) {
        COSPFolderPicker picker(&m_page);
        picker.m_title = OSPTranslate("Please select the directory to which the DICOMDIR is to be saved.");
        picker.m_folder = LastDicomDirFolder();
        if (picker.DoModal() != IDOK)
            return FALSE;
        folder = picker.m_folder;
        LastDicomDirFolder() = folder;
        const std::filesystem::path dicomDir = std::filesystem::path(folder.GetString()) / "DICOMDIR";
        if (!std::filesystem::exists(dicomDir) ||
            OSPMessageBoxYesNo(OSPTranslate("DICOMDIR Already Exists!"), "%s",
                               OSPTranslate("The specified directory already contains a DICOMDIR!!  Selecting this "
                                            "directory will append to the files already contained in this "
                                            "directory.  Do you want to export these images to the existing "
                                            "DICOMDIR?")
                                   .GetString()))
            return TRUE;
    }
}

// Returns FALSE only when the user chose not to continue after an error. The two counts are added
// to, so the caller has to start them at zero. Of five images with one already held, one failing
// to write and three written, exported ends at 3 and failed at 1.
BOOL CRetrievedImagesOutput::ExportToMedia(const CString& folder, CKoDicomImageWrapperList& chosen, int32_t kind,
                                          COSPStatusIndicator& status, unsigned long& exported, unsigned long& failed)
{
    // What the folder's DICOMDIR references already is not written again; an
    // unreadable one holds nothing.
    const std::filesystem::path dicomDir = std::filesystem::path(folder.GetString()) / "DICOMDIR";
    Ko::Dicom::Directory held;
    if (std::filesystem::exists(dicomDir))
        held = Ko::Dicom::Directory::Read(Ko::Path(dicomDir.c_str()));
    // Declared outside the loop so that all images of this run are exported with the same object.
    MediaFileNumbers numbers;
    const INT_PTR count = chosen.GetCount();
    for (INT_PTR i = 0; i < count; ++i) {
        // The position is the share of images already dealt with: for four images it takes the
        // values 0, 0.25, 0.5 and 0.75. An empty list never gets here, so there is no division by
        // zero.
        status.SetPosition(static_cast<double>(i) / static_cast<double>(count));
        const qm::pages::MediaExportResult result =
            qm::pages::ExportImageToMedia(folder, held, *chosen[i], kind, numbers);
        // An image the DICOMDIR already references raises neither count, so a run in which all
        // images are held ends with both at zero.
        if (result == qm::pages::MediaExportResult::Held)
            continue;
        if (result == qm::pages::MediaExportResult::NoCopy) {
            if (!OSPMessageBoxYesNo(OSPTranslate("Export DICOMDIR Error"), "%s",
                                    OSPTranslate("An image could not be exported to the target directory.  A copy of "
                                                 "the image could not be created?")
                                        .GetString())) {
                OSPLastError = OSPTranslate("The user cancelled the operation.");
                return FALSE;
            }
            continue;
        }
        // The failure is counted before the user is asked, so choosing to continue does not hide
        // it from the closing message.
        if (result == qm::pages::MediaExportResult::WriteFailed) {
            ++failed;
            if (!OSPMessageBoxYesNo(OSPTranslate("Export DICOMDIR Error"),
                                    OSPTranslate("An image could not be exported to the target directory.  %s\n\nDo "
                                                 "you want to continue?")
                                        .GetString(),
                                    GetKoLastErrorMessage().GetString())) {
                OSPLastError = OSPTranslate("The user cancelled the operation.");
                return FALSE;
            }
            continue;
        }
        ++exported;
    }
    return TRUE;
}

// Ends the export with exactly one box, whichever way it goes. The directory is written only now,
// after the image files, because it has to reference them.
void CRetrievedImagesOutput::FinishDicomDir(const CString& folder, unsigned long exported, unsigned long failed)
{
    // An image that could not be written is not on the medium: the closing
    // box says so instead of reporting a complete DICOMDIR.
    CString failures;
    failures.Format(OSPTranslate("%lu image(s) could not be exported.").GetString(), failed);
    // No new file was added to the folder, so its DICOMDIR is left as it is.
    if (exported == 0) {
        OSPMessageBoxInfo(OSPTranslate("Export DICOMDIR"), "%s",
                          failed > 0 ? failures.GetString()
                                     : OSPTranslate("All of the images were exported to the DICOMDIR").GetString());
        return;
    }
    BOOL renamed = FALSE;
    if (!WriteDicomDirectory(folder, renamed, nullptr)) {
        OSPMessageBoxInfo(OSPTranslate("Export DICOMDIR Error"),
                          OSPTranslate("The DICOMDIR could not be exported.  %s").GetString(),
                          GetKoLastErrorMessage().GetString());
        return;
    }
    const CString done =
        renamed ? OSPTranslate("DICOMDIR Created!  Please note that one or more file's filenames have been changed to "
                               "conform to the DICOMDIR file specifications.  When copying the DICOMDIR, please be "
                               "sure to only copy over those files.")
                : OSPTranslate("DICOMDIR Created!");
    // With two failures the text is the success message, an empty line and "2 image(s) could not
    // be exported." It is passed as an argument to "%s", so a percent sign in a translation is not
    // read as a format.
    OSPMessageBoxInfo(OSPTranslate("Make DICOMDIR"), "%s",
                      failed > 0 ? (done + "\n\n" + failures).GetString() : done.GetString());
}

// Runs the export from the permission check to the closing box. Each dialog can end it early, and
// the two local guard objects undo what has been set up by then.
void CRetrievedImagesOutput::OnExportDicomDir()
{
    COSPStatusIndicator status(OSPTranslate("Saving Images"));
    // Kept from before the full images are fetched; it decides further down whether the selection
    // or the whole list is exported.
    const int selected = m_page.GetSelectedCount();
    if (!MayExport() || !GetFullImagesOfSelection())
        return;
    m_page.SuspendViews();
    // Every way out from here lets the views load again.
    struct Resume {
        // Locals are destroyed in reverse order of declaration. As this guard is declared before
        // the chosen list, the list is emptied first and the views resume after that.
        CPageViewImages& page;
        ~Resume() { page.ResumeViews(); }
    } resume{m_page};
    CKoDicomImageWrapperList& list = m_page.GetImages();
    theAuditTrail.RecordImageListEvent(kAuditExportDicomDir, &list, "Export DICOMDIR");
    CString folder;
    if (!ChooseDicomDirFolder(folder))
        return;
    // The chosen list borrows the open images: it is emptied before it goes.
    CKoDicomImageWrapperList chosen;
    // Declared after the list it empties, so its destructor runs while that list still exists.
    // Swapping the two declarations would leave it with a reference to a destroyed list.
    struct Borrowed {
        CKoDicomImageWrapperList& list;
        ~Borrowed() { list.RemoveAll(); }
    } borrowed{chosen};
    if (selected != 0)
        list.CollectSelected(&chosen, FALSE, 0, nullptr);
    else
        for (INT_PTR i = 0; i < list.GetCount(); ++i)
            chosen.Add(list[i]);
    if (chosen.GetCount() == 0) {
        OSPMessageBoxInfo(OSPTranslate("Export DICOMDIR"), "%s",
                          OSPTranslate("All of the images were exported to the DICOMDIR").GetString());
        return;
    }
    CSelectCompressionDlg compression(&m_page);
    compression.m_compression = theConfiguration.m_exportCompression;
    if (compression.DoModal() != IDOK)
        return;
    const int32_t kind = compression.m_compression;
    // Stored as soon as the dialog is accepted and before any file is written, so the choice is
    // offered again next time even if this export is broken off.
    theConfiguration.Change([kind](CProgramConfigurationFields& f) { f.m_exportCompression = kind; });
    unsigned long exported = 0, failed = 0;
    if (!ExportToMedia(folder, chosen, kind, status, exported, failed))
        return;
    // Each image moved the bar to its start; the closing boxes below are
    // shown while the bar still is, so it is full once the last one is done.
    status.SetPosition(1.0);
    // The borrowed images are let go before the closing boxes; the guard then finds an empty list
    // at the end of the scope.
    chosen.RemoveAll();
    FinishDicomDir(folder, exported, failed);
}

// Gathers what the shared saving routine needs from the dialog. The callback captures this object
// and so must not be called after the object is gone.
BOOL CRetrievedImagesOutput::SaveImages()
{
    qm::pages::ModifiedImageSaving saving;
    saving.storageServers = m_page.GetDialog().GetCaptureStorageServers();
    saving.clearUnsaved = [this] { m_page.GetDialog().SetCaptureInProgress(FALSE); };
    return qm::pages::SaveModifiedImages(m_page.GetImages(), saving);
}

// Saves without leaving the page. It is refused while a critical process is active, and a failed
// save leaves the dialog as it was; only a successful one switches to viewing and resets the
// current study context.
void CRetrievedImagesOutput::OnSaveAndStay()
{
    CString process;
    if (OSPGetCriticalProcessManager().IsAnyActive(&process)) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Perform Action"),
                             OSPTranslateFormat("There is currently a critical process open (%s).  You cannot "
                                                "perform other actions until the critical process has completed.")
                                 .GetString(),
                             process.GetString());
        return;
    }
    if (!SaveImages())
        return;
    m_page.GetDialog().SetViewingMode(TRUE);
    m_page.BuildCommandList();
    m_page.UpdateLeaveButton();
    m_page.UpdateHeader();
    theCurrentStudyContext().Reset();
}

// Returns 0 when the user declines or there is nothing to queue, and otherwise the number of
// images gathered, including those the queue refused: three images with one refusal give 3. A null
// server name is handed to the queue unchanged.
int CRetrievedImagesOutput::QueueSelectedForForwarding(const char* serverName)
{
    if (m_page.GetSelectedCount() == 0 &&
        !OSPMessageBoxYesNo(OSPTranslate("No Images Were Selected"), "%s",
                            OSPTranslate("No images were selected.  Did you want to select all of the images?")
                                .GetString()))
        return 0;
    CArray<CKoDicomImageWrapper*> images;
    // With nothing selected, this point is reached only after the user agreed to take all images.
    m_page.CollectSelectedImages(images, TRUE);
    if (images.IsEmpty())
        return 0;
    CString failures;
    for (INT_PTR i = 0; i < images.GetSize(); ++i) {
        // A refused image does not stop the loop; its reason is collected and the next image is
        // tried. The tag 0008,0018 is the SOP Instance UID, by which the dialog is told which
        // temporary image to keep.
        if (theToStoreDatabase.QueueImage(*images[i], serverName, nullptr, 0)) {
            // Sent on, a copy made for viewing is the operator's: it stays
            // once it has left the queue.
            m_page.GetDialog().KeepTemporaryRetrievedImage(GetDicomString(*images[i], 0x00080018));
            continue;
        }
        // The line break goes in front of each reason but the first, so the list neither starts
        // nor ends with an empty line. The error text is taken right after the failed call, before
        // the next image can replace it.
        if (!failures.IsEmpty())
            failures += "\n";
        failures += OSPLastError;
    }
    if (!failures.IsEmpty())
        OSPMessageBoxInfo(OSPTranslate("Formward Images"),
                          OSPTranslate("WARNING! Not all images could be added to the list of images to "
                                       "forward.\n\n%s").GetString(),
                          failures.GetString());
    m_forwarded = TRUE;
    return static_cast<int>(images.GetSize());
}

// Only places the images in the queue; unlike OnForwardNow it does not start sending.
void CRetrievedImagesOutput::OnAddToBeForwarded(const char* serverName)
{
    if (ReportDatabaseAccess())
        QueueSelectedForForwarding(serverName);
}

// Queues the images without naming a server and then sends at once. Nothing is sent if the
// database is not accessible or no image was taken.
void CRetrievedImagesOutput::OnForwardNow()
{
    // Has to be counted before sending, as the later comparison needs the old state. The count
    // alone would not be enough: with 5 failures before, 2 sent successfully now and 1 new one,
    // the list holds 4, which is not more than 5, so the result's own failed count is tested as
    // well.
    const int failedBefore = CountFailedStores();
    if (!ReportDatabaseAccess())
        return;
    if (QueueSelectedForForwarding(nullptr) == 0)
        return;
    m_page.SuspendViews();
    const ForwardingResult result = ForwardImagesInteractive(0);
    m_page.ResumeViews();
    // Failures that were sent again and went through leave the list shorter:
    // only an image of this run that failed, or a failure filed by it, warns.
    if (result.failed > 0 || CountFailedStores() > failedBefore)
        OSPMessageBoxWarning(OSPTranslate("Forward Images"), "%s",
                             OSPTranslate("WARNING!! Not all of the image could be forwarded to the target DICOM "
                                          "servers.  Please check the image forwarding errors from the main screen "
                                          "to correct DICOM storage errors.")
                                 .GetString());
}
