/*
 * Puts the message boxes and dialogs of image saving behind two interfaces, one for the capture
 * code and one for the DICOM client code, so that those layers can ask the operator without
 * knowing the windows. InstallImageSavingQuestions hands each layer a pointer to one shared
 * object, and UninstallImageSavingQuestions replaces both pointers with null. The objects keep no
 * state between calls: each answer comes from the dialog just shown.
 */
#include "pages/image_saving_questions.h"

#include "capture/capture_saving_questions.h"
#include "capture/retake_reason_dlg.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_client/unsaved_image_question.h"
#include "platform/ui/file_dialog.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

constexpr DWORD kExplorerStyle = 0x00080000;

class CaptureSavingQuestions final : public qm::capture::ICaptureSavingQuestions {
public:
    CString AskRetakeReason(CKoDicomImageWrapper& image) override
    {
        // The frames have to be loaded before frame 0 is fetched for the dialog's picture.
        image.LoadImages(nullptr);
        qm::capture::CRetakeReasonDlg dialog;
        // The frame's picture stays the wrapper's.
        dialog.m_image = image.GetFrameImage(0);
        // The result is not looked at: the reason is returned however the dialog was closed.
        dialog.DoModal();
        return dialog.m_reason;
    }
    void ReportImagesNotSaved(const CString& reason) override
    {
        OSPMessageBoxWarning(OSPTranslate("Unable To Save Images!!!"),
                             OSPTranslate("The acquired images could not be saved!  %s").GetString(),
                             reason.GetString());
    }
    void WarnOfIntegrityError(const char* text) override
    {
        // The text arrives untranslated and is translated here. It is passed as an argument to
        // "%s", so a percent sign in it is printed as it stands.
        OSPMessageBoxInfo(OSPTranslate("Image Integrity Error Detected"), "%s", OSPTranslate(text).GetString());
    }
};

// Warns, then offers the Save-As dialog until a file is chosen or the
// operator confirms discarding the image; warns of a fall bin folder that
// could not be made.
class UnsavedImageQuestion final : public IUnsavedImageQuestion {
public:
    // An empty result means that the operator confirmed discarding the image; a chosen path is
    // never empty.
    CString ChooseFileForUnsavedImage(const CString& offered) override
    {
        OSPMessageBoxWarning(OSPTranslate("Unable To Save Image"), "%s",
                             OSPTranslate("The image could not be saved to any of the imaging paths.  Please "
                                          "specify where this file should be saved.")
                                 .GetString());
        // Cancelling the dialog and then answering No to the discard question starts another round
        // with the originally offered name. Only a path or a confirmed discard ends the loop.
        for (;;) {
            CFileDialog dialog(FALSE, "DIC", offered, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | kExplorerStyle,
                               OSPTranslate("All Files (*.*)|*.*|Dicom Images (*.dcm, *.dic)|*.dcm; *.dic||"));
            if (dialog.DoModal() == IDOK && !dialog.GetPathName().IsEmpty())
                return dialog.GetPathName();
            if (OSPMessageBoxYesNo(OSPTranslate("Discard The Image?"), "%s",
                                   OSPTranslate("If you cancel this operation then the image will be discarded.  "
                                                "Are you sure you want to discard this image?")
                                       .GetString()))
                return {};
        }
    }
    void WarnFallbinFolderNotCreated(const CString& folder) override
    {
        OSPMessageBoxWarning(OSPTranslate("Fall Bin Directory Creation Warning"),
                             OSPTranslate("Could not create the Fall Bin directory '%s'. Please be sure that you have "
                                          "the proper read/write permissions."),
                             folder.GetString());
    }
};

// Both objects have static storage, so the installed pointers stay valid while the program runs,
// and nobody may delete them.
CaptureSavingQuestions g_captureQuestions;
UnsavedImageQuestion g_unsavedImageQuestion;

}  // namespace

void InstallImageSavingQuestions()
{
    qm::capture::InstallCaptureSavingQuestions(&g_captureQuestions);
    InstallUnsavedImageQuestion(&g_unsavedImageQuestion);
}

void UninstallImageSavingQuestions()
{
    qm::capture::InstallCaptureSavingQuestions(nullptr);
    InstallUnsavedImageQuestion(nullptr);
}

}  // namespace qm::pages
