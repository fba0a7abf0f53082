/*
 * Positions and enables the controls that a list print dialog adds around the shared printer rows.
 * It works only through the window references it is handed, so one set of numbers serves both
 * dialogs.
 */
#include "image_list_print_layout.h"

#include "child_placement.h"

namespace qm::printing {

void LayOutImageListControls(CWnd& dialog, const CRect& thumbnailColumn, const ImageListPrintControls& controls)
{
    CRect client;
    dialog.GetClientRect(&client);
    const int right = client.right - 5, x = thumbnailColumn.right + 5;
    // Starts level with the rows of LayOutShared. The two rows advance 52 each, so the printer
    // rows need about 104 of extra height to stay clear.
    int y = thumbnailColumn.top + 3;
    Place(controls.formatTitle, x, y, right, y + 20);
    Place(controls.format, x, y + 22, right - 200, y + 48);
    Place(controls.printLabels, right - 195, y + 22, right, y + 44);
    y += 52;
    Place(controls.layoutTitle, x, y, right, y + 20);
    Place(controls.layout, x, y + 22, right - 200, y + 48);
    Place(controls.autoPopulate, right - 195, y + 22, right, y + 44);
    // Select All keeps its size at the foot of the column; the thumbnails get the rest less a gap
    // of 5.
    const CSize select = SizeOf(controls.selectAll);
    Place(controls.selectAll, thumbnailColumn.left, thumbnailColumn.bottom - select.cy,
          thumbnailColumn.left + select.cx, thumbnailColumn.bottom);
    Place(controls.thumbnails, thumbnailColumn.left, thumbnailColumn.top, thumbnailColumn.right,
          thumbnailColumn.bottom - select.cy - 5);
}

void EnableLayoutChoice(const ImageListPrintControls& controls, BOOL layoutFormat)
{
    for (CWnd* control : {&controls.layoutTitle, &controls.layout, &controls.autoPopulate})
        control->EnableWindow(layoutFormat);
}

}  // namespace qm::printing
