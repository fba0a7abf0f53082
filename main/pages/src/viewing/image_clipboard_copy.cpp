/*
 * Puts an image on the clipboard as a DIB, after an optional crop and an optional footnote. The
 * function owns the image; a step that yields a new one replaces it, and a step that yields null
 * leaves it as it was.
 */
#include "pages/image_clipboard_copy.h"

#include "configuration/program_configuration.h"
#include "imaging/crop.h"
#include "imaging/image.h"
#include "imaging/image_caption.h"
#include "printing_interface/print_images_dlg.h"
#include "utility_ui/clipboard.h"

namespace qm::pages {

BOOL CopyImageToClipboard(std::unique_ptr<COIPImage> image, const CRect& selection, const Ko::Dicom::Dataset* dataset)
{
    if (!image)
        return FALSE;
    if (!selection.IsRectEmpty())
        if (COIPImage* cropped =
                OIPCrop(image.get(), selection.left, selection.top, selection.right, selection.bottom, nullptr))
            image.reset(cropped);
    const CString footnote = theConfiguration.m_clipboardFootnoteText;
    if (theConfiguration.m_clipboardFootnote && !footnote.IsEmpty()) {
        const Ko::Dicom::Dataset none(nullptr);
        const CString text = GetReplacedStringForImage(footnote, dataset ? *dataset : none, "<Not Provided>");
        COIPImageCaption caption;
        caption.font.lfWeight = 800;
        if (COIPImage* captioned = caption.AddCaption(image.get(), text, nullptr))
            image.reset(captioned);
    }
    HGLOBAL dib = image->CreateGlobalDIB(nullptr, 0);
    if (!dib)
        return FALSE;
    if (!OSPCopyDIBToClipboard(dib, TRUE)) {
        // After a failed copy the memory still belongs to this function; after a successful one it
        // must not be freed here.
        GlobalFree(dib);
        return FALSE;
    }
    return TRUE;
}

}  // namespace qm::pages
