// The right-hand rows and the thumbnail column that the Windows and the DICOM
// print dialogs for a list of images share: format, labels, layout and its
// auto filling beside the printer rows, the check-boxed thumbnails and
// Select All in the left column.
#pragma once

#include "platform/ui/wnd.h"

namespace qm::printing {

struct ImageListPrintControls {
    CWnd& formatTitle;
    CWnd& format;
    CWnd& printLabels;
    CWnd& layoutTitle;
    CWnd& layout;
    CWnd& autoPopulate;
    CWnd& selectAll;
    CWnd& thumbnails;
};

// Both list dialogs name these members alike.
template <class Dialog>
ImageListPrintControls ImageListControlsOf(Dialog& dialog)
{
    return {dialog.m_formatTitle, dialog.m_format,       dialog.m_printLabels, dialog.m_layoutTitle,
            dialog.m_layout,      dialog.m_autoPopulate, dialog.m_selectAll,   dialog.m_thumbnails};
}

// thumbnailColumn is what the dialog base left for the images.
void LayOutImageListControls(CWnd& dialog, const CRect& thumbnailColumn, const ImageListPrintControls& controls);
// The layout rows apply only to the "Layout" format.
void EnableLayoutChoice(const ImageListPrintControls& controls, BOOL layoutFormat);

}  // namespace qm::printing
