/*
 * Pops up a two-entry menu at a point and copies either one cell or the whole row to the
 * clipboard.
 */
#include "dicom_client/row_copy_menu.h"

#include "platform/ui/menu.h"
#include "utility_ui/clipboard.h"
#include "utility/translator.h"

void ShowRowCopyMenu(CWnd* owner, POINT at, const std::vector<CString>& cells, int column)
{
    // The ids start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when the user picks
    // nothing; that case leaves the clipboard alone.
    enum : UINT { kCopyCell = 1, kCopyRow = 2 };
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    menu.AppendMenu(MF_STRING, kCopyCell, OSPTranslate("Copy the column's text to the clipboard"));
    menu.AppendMenu(MF_STRING, kCopyRow, OSPTranslate("Copy the entire row's text to the clipboard"));
    const UINT choice = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, owner));
    CString text;
    if (choice == kCopyCell) {
        if (column >= 0 && column < static_cast<int>(cells.size()))
            text = cells[static_cast<size_t>(column)];
    } else if (choice == kCopyRow) {
        // The cells "A", "B" and "C" become "A, B, C".
        for (size_t c = 0; c < cells.size(); ++c) {
            if (c > 0)
                text += ", ";
            text += cells[c];
        }
    } else {
        return;
    }
    OSPCopyTextToClipboard(text, TRUE);
}
