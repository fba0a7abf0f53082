// Driving the query page by typing and clicks, as a user does: typing into a
// field, pressing a button, finding a result row on the screen and clicking
// or double-clicking it, listing a row's child rows. Free of the test
// framework, so that the query page's benchmark drives the page the same way.
#pragma once

#include <string>
#include <vector>

#include <QCoreApplication>

#include "pages/page_view_query.h"
#include "testsupport/key_events.h"
#include "testsupport/mouse_events.h"

namespace qm::test {

inline void SettleQuery()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

// Replaces the field's text by typing.
inline void TypeIntoField(CWnd& edit, const std::string& text)
{
    edit.SetFocus();
    edit.SetWindowText("");
    TypeText(edit.GetWidget(), text);
    SettleQuery();
}

inline void PressButton(CWnd& button)
{
    CRect rect;
    button.GetClientRect(rect);
    Click(button, rect.CenterPoint());
    SettleQuery();
}

// A point on the row in the result tree's body, or (-1, -1).
inline CPoint ResultRowPoint(CPageViewQuery& page, HTREEITEM row, int x = 40)
{
    COCTRLPTreeCtrl& body = page.GetResults().GetBodyTree();
    CRect client;
    body.GetClientRect(client);
    for (int y = 1; y < client.bottom; ++y) {
        tagOCTRLPTreeHitInfo hit;
        if (body.HitTest(x, y, &hit) == row)
            return CPoint(x, y);
    }
    return CPoint(-1, -1);
}

// False when the row is not on the screen.
inline bool ClickResultRow(CPageViewQuery& page, HTREEITEM row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const CPoint at = ResultRowPoint(page, row);
    if (at.y < 0)
        return false;
    Click(page.GetResults().GetBodyTree(), at, modifiers);
    SettleQuery();
    return true;
}

inline bool DoubleClickResultRow(CPageViewQuery& page, HTREEITEM row, int x = 120)
{
    const CPoint at = ResultRowPoint(page, row, x);
    if (at.y < 0)
        return false;
    DoubleClick(page.GetResults().GetBodyTree(), at);
    SettleQuery();
    return true;
}

// The result rows under `parent` (TVI_ROOT: the patients), without cells.
inline std::vector<HTREEITEM> ResultChildren(CPageViewQuery& page, HTREEITEM parent)
{
    COCTRLPTreeViewCtrl& tree = page.GetResults();
    std::vector<HTREEITEM> rows;
    for (HTREEITEM row = tree.GetChildItem(parent); row; row = tree.GetNextSiblingItem(row))
        if (!tree.IsCellItem(row))
            rows.push_back(row);
    return rows;
}

}  // namespace qm::test
