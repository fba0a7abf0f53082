/*
 * Corrects image files given by their paths. Correct loads them into the dialog's own image list,
 * lets the user edit them there, checks the result against the rest of the study and series, and
 * writes the images back one by one. Each step before the last loop can end the run, and up to
 * there this function has written no file. The dialog object lives for the whole call because it
 * holds the images that are loaded, edited and written.
 */
#include "import_export/local_file_correction_run.h"

#include <filesystem>

#include "dicom_client/query_results.h"
#include "import_export/edit_image_information_dlg.h"
#include "import_export/image_merging.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::import_export {

namespace {

void InvalidFile(const CString& text)
{
    OSPMessageBoxWarning(OSPTranslate("Invalid File Detected"), "%s", text.GetString());
}

}  // namespace

LocalFileCorrectionResult CLocalFileCorrectionRun::Correct(CWnd* parent, const CStringArray& files,
                                                           const EditingRights& rights,
                                                           const CKoDicomQueryRetrieveResultsMap* studies)
{
    CEditImageInformationDlg edit(parent);
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        std::error_code error;
        // With an error_code the lookup gives false on failure instead of throwing, so a path that
        // cannot be examined ends the run like a missing file.
        if (!std::filesystem::is_regular_file(files[i].GetString(), error)) {
            CString text;
            text.Format(OSPTranslate("The target image file does not exist.  Please rebuild the database and then "
                                     "retry the operation.\n\n%s")
                            .GetString(),
                        files[i].GetString());
            InvalidFile(text);
            return kCorrectionStopped;
        }
        if (!edit.m_images.AddFromFile(files[i])) {
            CString text;
            text.Format(OSPTranslate("The target image could not be loaded (%s).\n\n%s").GetString(),
                        OSPLastError.GetString(), files[i].GetString());
            InvalidFile(text);
            return kCorrectionStopped;
        }
    }
    // An empty file list passes the loop untouched and ends here, before a dialog without images
    // could open.
    if (edit.m_images.GetCount() == 0) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Process Images"), "%s",
                             OSPTranslate("No images were returned from the query").GetString());
        return kCorrectionStopped;
    }
    edit.m_images.NormaliseAnatomicCodes(FALSE);
    edit.m_rights = rights;
    // OK alone is not enough: m_changed tells whether a field, a study split or an image operation
    // changed something.
    if (edit.DoModal() != IDOK || !edit.m_changed)
        return kCorrectionUnchanged;
    CString problems;
    // The question is asked only when the check fails and also has text to show. Answering No
    // drops the edits, since they exist only in memory so far.
    if (!CheckAllResultConsistency(edit.m_images, studies, problems, "\n") && !problems.IsEmpty() &&
        !OSPMessageBoxYesNo(OSPTranslate("Edit Image(s)"),
                            OSPTranslate("Please note that a potential problem was detected with the information you "
                                         "edited with regards to other images in the study/series.  Did you still "
                                         "want to continue with making these modifications?\n\nThe potential "
                                         "problem(s) detected are:\n%s"),
                            problems.GetString()))
        return kCorrectionStopped;
    for (INT_PTR i = 0; i < edit.m_images.GetCount(); ++i)
        WriteCorrectedImage(edit.m_images[i]);
    return kCorrectionWritten;
}

}  // namespace qm::import_export
