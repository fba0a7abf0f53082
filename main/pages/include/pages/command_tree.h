// A page's command list as data: the entries of a graphic button list with
// their sub-lists, in order, and the filling of a list from them. Pages
// build the tree from their settings and keep what each entry does beside
// it.
#pragma once

#include <vector>

#include "platform/afx.h"

class COCTRLPGraphicButtonListCtrl;

namespace qm::pages {

struct PageCommand {
    UINT id = 0;  // 0: a separator
    UINT bitmap = 0;
    // A named bitmap resource, used instead of the number when set.
    CString bitmapName;
    CString caption;
    CString toolTip;
    int indent = 0;
    BOOL enabled = TRUE;
    COLORREF transparent = 0xC0C0C0;
    COLORREF textColour = 0;
    std::vector<PageCommand> subList;
    // A group shown even while its sub-list is empty (filled later).
    BOOL group = FALSE;

    bool IsSeparator() const { return id == 0; }
    bool IsGroup() const { return group || !subList.empty(); }
};

// Appends the entries to the list; sub-lists get the list's notify window
// and show one line of text.
void FillCommandList(COCTRLPGraphicButtonListCtrl& list, const std::vector<PageCommand>& entries);

// The entry of that id in the tree (depth first), or null.
const PageCommand* FindCommand(const std::vector<PageCommand>& entries, UINT id);

}  // namespace qm::pages
