// Opening an image of the retrieved-images page: by the capture extension
// of its embedded files, a CT volume in the configured 3D viewer, a document
// in its desktop program, any other image on the single-image page, or full
// screen over the page's monitor.
#include <filesystem>

#include "capture/ixdll_manager.h"
#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/image_database.h"
#include "databases/permissions.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/embedded_files.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/encapsulated_documents.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "pages/retrieved_images_settings.h"
#include "pages/stored_image_write_back.h"
#include "platform/ui/file_dialog.h"
#include "shell/other_applications.h"
#include "utility/last_error.h"
#include "utility/shell_open.h"
#include "utility/viewer_3d_launcher.h"
#include "imaging/image.h"
#include "imaging_ui/image_viewer_control.h"
#include "pages/dicom_information_dlg.h"
#include "pages/page_view_images.h"
#include "platform/ui/cursor.h"
#include "shell/main_pages.h"
#include "shell/quillmoss_dlg.h"
#include "utility/critical_processes.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

// Handed to the audit trail as the event number in ProcessEmbeddedFilesAndSave, once the
// write-back has succeeded.
constexpr DWORD kAuditImageModified = 26;
// These two DICOM SOP class UIDs, encapsulated STL and encapsulated PDF, send an image to the
// document branch of OpenSelectedImage. They are compared as whole strings, so a UID that merely
// begins the same way does not match.
constexpr const char* kStlClassUid = "1.2.840.10008.5.1.4.1.1.104.3";
constexpr const char* kPdfClassUid = "1.2.840.10008.5.1.4.1.1.104.1";
// The explorer-style dialog flag, which the file dialog layer has no name for.
constexpr DWORD kExplorerStyle = 0x80000;

// Asks, chooses the file, writes the document and opens it with the
// program the desktop associates with it.
void ExtractAndOpenDocument(CWnd* owner, const Ko::Dicom::Dataset& dataset, BOOL stl)
{
    // One word serves the prompts, the dialog's default extension and the filter pattern, so STL
    // and PDF share all the code below except the extraction call.
    const char* kind = stl ? "STL" : "PDF";
    CString question, caption, failure;
    question.Format(OSPTranslateFormat("Are you sure you want to extract this %s file to your drive?").GetString(), kind);
    caption.Format(OSPTranslateFormat("Extract %s File").GetString(), kind);
    failure.Format(OSPTranslateFormat("Unable to Extract %s File").GetString(), kind);
    if (!OSPMessageBoxYesNo(caption, "%s", question.GetString()))
        return;
    CString filter;
    // For an STL this gives "All Files (*.*)|*.*|STL Files (*.stl)|*.STL||": pairs of label and
    // pattern divided by bars, with a double bar closing the list.
    filter.Format("All Files (*.*)|*.*|%s Files (*.%s)|*.%s||", kind, stl ? "stl" : "pdf", kind);
    CFileDialog dialog(FALSE, kind, GetEncapsulatedDocumentFileName(dataset),
                       OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | kExplorerStyle, filter, owner);
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    // The extraction writes the file, so a failure has to end here: there would be nothing for the
    // desktop to open. The reason shown is the one left in OSPLastError.
    if (!(stl ? ExtractEncapsulatedStl(dataset, path) : ExtractEncapsulatedPdf(dataset, path))) {
        OSPMessageBoxWarning(failure, "%s", OSPLastError.GetString());
        return;
    }
    // The document's own folder goes along as the folder argument; for C:\Out\scan.pdf it is
    // C:\Out. The temporary path lives until the end of this statement, long enough for the
    // CString to take over its characters.
    const CString folder = std::filesystem::path(path.GetString()).parent_path().c_str();
    COSPShellExecute shell;
    // A document that cannot be opened stays on the drive. The warning says that it was saved, so
    // the operator can still open it by hand.
    if (!shell.Open(path, nullptr, folder, SW_SHOWNORMAL))
        OSPMessageBoxWarning(OSPTranslate("Unable to Open Document"),
                             OSPTranslate("The document '%s' was saved but could not be opened in a supported "
                                          "application.  %s")
                                 .GetString(),
                             dialog.GetFileName().GetString(), OSPLastError.GetString());
}

}  // namespace

// The first branch that fits wins: capture extension, CT volume, encapsulated document, then the
// single-image page. Once the views are suspended, each early return resumes them first; a new
// branch must do the same. Only a successful change to the single-image page leaves them
// suspended.
void CPageViewImages::OpenSelectedImage()
{
    CKoDicomImageWrapper* wrapper = GetImages().GetFirstSelectedWrapper();
    if (!wrapper)
        return;
    CString process;
    // Tested before the views are suspended, so this return has nothing to resume. The call also
    // fills in the name of the process for the message.
    if (OSPGetCriticalProcessManager().IsAnyActive(&process)) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Perform Action"),
                             OSPTranslateFormat("There is currently a critical process open (%s).  You cannot "
                                                "perform other actions until the critical process has completed.")
                                 .GetString(),
                             process.GetString());
        return;
    }
    SuspendViews();
    {
        // The enclosing block ends this object before ShowPage is called below, while the
        // extension, volume and document branches still run within its lifetime.
        FullImageWait wait(*this);
        // The embedded file names and the SOP class are read from the wrapper further down, so the
        // full image has to be there before a branch is chosen.
        if (!EnsureFullImageOf(wrapper, nullptr)) {
            ResumeViews();
            return;
        }
        qm::capture::CIXDLLObject* extension = nullptr;
        // Asked before the volume and document tests, so a CT volume with files of an installed
        // extension goes to that extension and not to the configured 3D viewer. If no extension is
        // found, the image falls through to the tests below.
        if (FindCaptureExtensionOfImage(wrapper, extension)) {
            ProcessEmbeddedFilesAndSave(wrapper, extension, FALSE);
            ResumeViews();
            return;
        }
        if (qm::pages::IsVolumeImage(wrapper)) {
            // 1 starts the 3D viewing program, 2 the external application named in the
            // configuration, 3 the configured capture extension. With any other value a stored
            // volume opens nothing and no message appears.
            const int32_t display = qm::pages::GetCtVolumeDisplay();
            // The 3D program is started with a file name, which a volume not saved yet does not
            // have. The test comes first and so holds for every display setting.
            if (wrapper->fileName.IsEmpty()) {
                OSPMessageBoxWarning(OSPTranslate("New CT Volume"), "%s",
                                     OSPTranslate("The selected CT volume is a new image and cannot be viewed until "
                                                  "it has been saved to the database.")
                                         .GetString());
            } else if (display == 1 && !OSPLaunchLumbrite(wrapper->fileName, TRUE)) {
                // Reached only when the launch failed. After a successful launch the condition is
                // false, and as display is 1 neither of the next two branches applies, so control
                // goes straight on to ResumeViews.
                OSPMessageBoxWarning(OSPTranslate("Unable To Invoke 3D Application"),
                                     OSPTranslate("The Orvane 3D viewing application '%s' could not be invoked.  "
                                                  "Please check the installation and then retry the "
                                                  "operation.\n\n%s")
                                         .GetString(),
                                     kOSPLumbriteProgramName, OSPLastError.GetString());
            } else if (display == 2) {
                const CString name = theConfiguration.m_ctExternalApplication;
                if (!theOtherApplications.LaunchByName(name, wrapper))
                    OSPMessageBoxWarning(OSPTranslate("Unable To Invoke 3D Application"),
                                         OSPTranslate("The selected 3D application '%s' could not be invoked.  Please "
                                                      "check the definition and then retry the operation.\n\n%s")
                                             .GetString(),
                                         name.GetString(), OSPLastError.GetString());
            } else if (display == 3) {
                ViewCTVolumeViaExtension(wrapper);
            }
            // A volume ends here even when nothing could be shown; it never goes on to the
            // single-image page.
            ResumeViews();
            return;
        }
        const CString sopClass = GetDicomString(*wrapper, 0x00080016);
        if (sopClass == kStlClassUid || sopClass == kPdfClassUid) {
            // The last argument picks the format: TRUE for STL, FALSE for PDF, the only other
            // class that gets this far.
            ExtractAndOpenDocument(this, *wrapper, sopClass == kStlClassUid);
            ResumeViews();
            return;
        }
    }
    // The single-image page takes the first selected wrapper as its image.
    if (!m_dialog.ShowPage(kPageViewImage))
        ResumeViews();
}

// Returns TRUE only together with a non-null extension; on every FALSE the reference is null, so a
// caller need test only one of the two.
BOOL CPageViewImages::FindCaptureExtensionOfImage(const CKoDicomImageWrapper* wrapper,
                                                  qm::capture::CIXDLLObject*& extension)
{
    extension = nullptr;
    if (!wrapper || !*wrapper || !DatasetHasEmbeddedFiles(*wrapper))
        return FALSE;
    // An embedded file is named by the identifier of the extension that wrote it.
    CStringArray names;
    ListEmbeddedFileNames(*wrapper, names);
    // The first name with an available extension decides. With names A, B and C of which only B
    // and C are installed, the answer is B. A lookup that succeeds but yields null counts as no
    // match.
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        if (qm::capture::GetIXDLLManager().FindByGUID(names[i], extension) && extension)
            return TRUE;
    // Clears whatever the unsuccessful lookups may have left in the reference.
    extension = nullptr;
    return FALSE;
}

// Here the extension comes from the configured file name, not from the image's embedded files, so
// it also serves volumes that have none. Failures are not reported to the caller;
// OpenSelectedImage resumes the views either way.
void CPageViewImages::ViewCTVolumeViaExtension(CKoDicomImageWrapper* wrapper)
{
    const CString name = theConfiguration.m_ctCapturePlugin;
    qm::capture::CIXDLLObject* extension = qm::capture::GetIXDLLManager().FindByFileName(name);
    if (!extension) {
        OSPMessageBoxWarning(OSPTranslate("View CT Volume Via IXDLL"),
                             OSPTranslateFormat("Error!  The specified IXDLL '%s' that is to be used to view CTs is "
                                                "not available.  Please check your CT settings under the 'Image "
                                                "Handling' preferences.")
                                 .GetString(),
                             name.GetString());
        return;
    }
    FullImageWait wait(*this);
    if (!EnsureFullImageOf(wrapper, nullptr))
        return;
    // TRUE is the force argument, where the path through embedded files passes FALSE.
    ProcessEmbeddedFilesAndSave(wrapper, extension, TRUE);
}

// Saving has to pass a row of gates: the extension succeeded and reports a change, the operator
// agrees, the permission is held, a target path is known and the write-back works. Stopping at any
// of them means no audit entry.
void CPageViewImages::ProcessEmbeddedFilesAndSave(CKoDicomImageWrapper* wrapper,
                                                  qm::capture::CIXDLLObject* extension, BOOL force)
{
    if (!wrapper || !extension)
        return;
    {
        // This wait covers the loading only; its block ends before the extension runs and the
        // question is asked.
        FullImageWait wait(*this);
        if (!EnsureFullImageOf(wrapper, nullptr))
            return;
    }
    BOOL changed = FALSE;
    // Both answers count: a failed run is not saved even if it set the change flag, and a
    // successful run without changes asks nothing.
    if (!extension->ProcessEmbeddedFiles(wrapper, changed, force) || !changed)
        return;
    if (!OSPMessageBoxYesNo(OSPTranslate("The Image Was Modified"), "%s",
                            OSPTranslate("You applied one or more changes to this image.  Did you want to save the "
                                         "changes you made to this image?\n\nPlease note that once these changes "
                                         "have been applied, they cannot be undone.")
                                .GetString()))
        return;
    // A capture session saves what it made without the right to change stored images.
    if (IsRetrievedSource() &&
        !CheckPermission(theConfiguration.m_modifiedSavingNeedsPermission, KRM_PERM_SAVING_MODIFIED_IMAGES, FALSE))
        return;
    // Stamped only after consent and permission, and before the write-back, so that the new date
    // and time are part of what is written.
    SetContentDateTimeToNow(*wrapper);
    // Looked up by SOP Instance UID (0008,0018) and used only as a check that a target exists; the
    // write-back below is given the wrapper, not this path.
    const CString path =
        CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), GetDicomString(*wrapper, 0x00080018));
    if (path.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Save File"), "%s",
                             OSPTranslate("The target image file name could not be determined!").GetString());
        return;
    }
    if (!qm::pages::WriteBackStoredImage(*wrapper))
        return;
    // Recorded last, so the trail never lists a modification whose write-back failed.
    theAuditTrail.RecordDatasetEvent(kAuditImageModified, *wrapper, "Save modified image");
}

// Shows frame 0 only. If the full image or that frame is not available, nothing is shown and the
// views are simply resumed.
void CPageViewImages::ShowImageFullScreen(CKoDicomImageWrapper* wrapper)
{
    if (!wrapper)
        return;
    FullImageWait wait(*this);
    SuspendViews();
    if (EnsureFullImageOf(wrapper, nullptr))
        if (COIPImage* image = wrapper->GetFrameImage(0)) {
            // A copy of its own: the page may replace or free the wrapper while it shows.
            COIPImage* copy = image->Clone(TRUE);
            // After a successful call the copy belongs to the full-screen window and must not be
            // touched here; only when the call fails is it still ours to delete.
            if (copy && !COIPImageViewerControlFullScreenWnd::ShowFullScreen(copy, nullptr, this, nullptr, TRUE))
                delete copy;
        }
    ResumeViews();
}

void CPageViewImages::OnImageEnhancements()
{
    CKoDicomImageWrapper* current = GetCurrentImage();
    if (!current)
        return;
    // OpenSelectedImage works on the first selected wrapper, not on the current one, so the
    // current image has to be selected first or another one could open.
    GetImages().SelectWrapper(current, true, TRUE);
    OpenSelectedImage();
}

// Unlike the opening commands, this does not ask for the full image first: the dialog gets the
// dataset as the wrapper holds it at that moment.
void CPageViewImages::OnViewDicomTags()
{
    CKoDicomImageWrapper* current = GetCurrentImage();
    if (!current)
        return;
    SuspendViews();
    {
        CWaitCursor wait;
        CDICOMInformationDlg dialog(this);
        dialog.dataset = *current;
        dialog.DoModal();
    }
    ResumeViews();
}
