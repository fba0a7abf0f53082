// Clicks on the rows of the forwarding selection dialog's date tree, as a
// user makes them: a row is found by its text and hit where its label or
// its check box is drawn. Shared by the dialog's own tests and by those of
// the pages that open it.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "controls/tree_view.h"
#include "testsupport/event_loop.h"
#include "testsupport/mouse_events.h"

namespace qm::test {

inline HTREEITEM FindTreeRow(COCTRLPTreeViewCtrl& tree, HTREEITEM parent, const char* text)
{
    for (HTREEITEM row = tree.GetChildItem(parent); row; row = tree.GetNextSiblingItem(row))
        if (tree.GetItemText(row, 0) == text)
            return row;
    ADD_FAILURE() << "no row " << text;
    return nullptr;
}

// A point of the row in the zone (the row's label or its check box; 0 any).
inline CPoint TreeRowPoint(COCTRLPTreeViewCtrl& tree, HTREEITEM row, int zone)
{
    COCTRLPTreeCtrl& body = tree.GetBodyTree();
    body.EnsureLayout();
    CRect client;
    body.GetClientRect(client);
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < 300; ++x) {
            tagOCTRLPTreeHitInfo hit;
            if (body.HitTest(x, y, &hit) == row && (zone == 0 || hit.zone == zone))
                return CPoint(x + 1, y + 2);
        }
    }
    ADD_FAILURE() << "row not on the list";
    return CPoint(0, 0);
}

// Double-clicks the row's label; the list posts the double click on to the dialog.
inline void OpenTreeRow(COCTRLPTreeViewCtrl& tree, HTREEITEM row)
{
    DoubleClick(tree.GetBodyTree(), TreeRowPoint(tree, row, OCTRLP_TREE_HIT_LABEL));
    QElapsedTimer posted;
    posted.start();
    RunUntil([&] { return posted.elapsed() > 50; });
}

inline void CheckTreeRow(COCTRLPTreeViewCtrl& tree, HTREEITEM row)
{
    Click(tree.GetBodyTree(), TreeRowPoint(tree, row, OCTRLP_TREE_HIT_CHECK));
    ASSERT_TRUE(tree.GetCheck(row));
}

}  // namespace qm::test
