// CRetrievedImagesOutput: the retrieved-images page's commands that send the
// open images out of the page, each over the selected images (all when none
// is): the print dialogs, the export engine, the images saved as one
// picture, a folder of DICOM files with its DICOMDIR, the saving of new and
// modified images (Save & Stay, and before the patient is left), and the
// forwarding queue (Add To Be Forwarded, Forward Now). It owns whether this
// visit forwarded images. Print and export obtain the full images behind
// stamps first. The page keeps the window and the views.
#pragma once

#include "platform/afx.h"

class CKoDicomImageWrapperList;
class COSPStatusIndicator;
class CPageViewImages;

class CRetrievedImagesOutput {
public:
    explicit CRetrievedImagesOutput(CPageViewImages& page) : m_page(page) {}
    CRetrievedImagesOutput(const CRetrievedImagesOutput&) = delete;
    CRetrievedImagesOutput& operator=(const CRetrievedImagesOutput&) = delete;

    void OnPrintImages(BOOL dicom);
    void OnExportImages();
    void OnExportAsSingleImage();
    void OnExportDicomDir();

    // Stores every new and modified image of the open list (queued for the
    // capture's storage servers); TRUE when nothing was left unsaved by an error.
    BOOL SaveImages();
    // Save & Stay: saves, then shows the images as retrieved ones.
    void OnSaveAndStay();
    // Queues the selected images (all of them after Yes when none is
    // selected) for the named storage server, or for every storage server
    // whose routing accepts each; the number of images handled, 0 when
    // nothing was done.
    int QueueSelectedForForwarding(const char* serverName);
    void OnAddToBeForwarded(const char* serverName);
    void OnForwardNow();
    BOOL WereImagesForwarded() const { return m_forwarded; }
    // A new visit has forwarded nothing yet.
    void ForgetForwarding() { m_forwarded = FALSE; }

private:
    // The full images of the selected stamps (all when none is selected).
    BOOL GetFullImagesOfSelection();
    // The DICOMDIR's folder, after the question when it holds one already;
    // FALSE when the operator cancelled.
    BOOL ChooseDicomDirFolder(CString& folder);
    // FALSE when the operator stopped after an image that failed.
    BOOL ExportToMedia(const CString& folder, CKoDicomImageWrapperList& chosen, int32_t kind,
                       COSPStatusIndicator& status, unsigned long& exported, unsigned long& failed);
    // The DICOMDIR written over what was exported, and the closing box.
    void FinishDicomDir(const CString& folder, unsigned long exported, unsigned long failed);

    CPageViewImages& m_page;
    BOOL m_forwarded = FALSE;
};
