// The tree's window: creation, style switches, the image list, its own
// messages and the tool tip for rows cut off by the client edge.
#include <algorithm>

#include "controls/tool_tip.h"
#include "controls/tree_control.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/window_map.h"
#include "utility_ui/image_list.h"

BOOL COCTRLPTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent)
{
    if (style & WS_POPUP)
        return FALSE;
    scrollOnX = (style & WS_HSCROLL) != 0;
    scrollOnY = (style & WS_VSCROLL) != 0;
    owner = parent;
    if (!CWnd::Create("", "", style, rect, parent, 0))
        return FALSE;
    LOGFONT font{};
    font.lfHeight = -11;
    CreateTreeFont(font);
    MarkAllDirty();
    for (int bar : {SB_HORZ, SB_VERT}) {
        const bool on = bar == SB_HORZ ? scrollOnX : scrollOnY;
        if (on)
            EnableScrollBar(bar, ESB_DISABLE_BOTH);
        else
            ShowScrollBar(static_cast<UINT>(bar), FALSE);
    }
    RecalcLayout();
    // Program tests find a row by its texts: each shown row but the column
    // captions, its columns joined by " | ", where it is drawn now.
    using qm::platform::ui::WindowMapEntry;
    qm::platform::ui::RegisterWindowMapSource(this, "rows", [this](std::vector<WindowMapEntry>& out) {
        EnsureLayout();
        CRect client;
        GetClientRect(client);
        int y = -scrollY;
        for (COCTRLPTreeItem* item = root.nextDisplay; item != nullptr && y < client.bottom; item = NextShown(item)) {
            if (!item->IsCellRow() && y + item->rowHeight > 0) {
                CString text = item->text;
                int joined = 0;
                for (int column = 1; joined < item->cellCount && column < 1024; ++column)
                    if (const COCTRLPTreeSubItem* cell = item->FindCell(column)) {
                        text += " | " + cell->text;
                        ++joined;
                    }
                out.push_back({text, CRect(client.left, std::max(y, 0), client.right, y + item->rowHeight),
                               IsWindowEnabled() != FALSE, item->IsSelected()});
            }
            y += item->rowHeight;
        }
    });
    return TRUE;
}

BOOL COCTRLPTreeCtrl::SetStyle(DWORD add, DWORD remove)
{
    add &= 0xFFFFFF;
    remove &= 0xFFFFFF;
    const DWORD before = styles;
    styles = (styles | add) & ~remove;
    BOOL result = TRUE;
    if ((styles & OCTRLP_TVS_TOOLTIPS) && !(before & OCTRLP_TVS_TOOLTIPS)) {
        if (!CreateToolTip()) {
            styles &= ~OCTRLP_TVS_TOOLTIPS;
            result = FALSE;
        }
    } else if (!(styles & OCTRLP_TVS_TOOLTIPS) && (before & OCTRLP_TVS_TOOLTIPS)) {
        DestroyToolTip();
    }
    MarkAllDirty();
    RecalcLayout();
    Redraw(FALSE);
    return result;
}

BOOL COCTRLPTreeCtrl::SetImageList(COSPImageList* list)
{
    if (list == nullptr) {
        imageList = nullptr;
        imageSize = CSize(0, 0);
        return TRUE;
    }
    if (!list->IsCreated() || list->GetImageCount() < 1) {
        imageList = nullptr;
        imageSize = CSize(0, 0);
        return FALSE;
    }
    imageList = list;
    imageSize = list->GetImageSize();
    MarkAllDirty();
    RecalcLayout();
    Redraw(FALSE);
    return TRUE;
}

// ---------------------------------------------------------------- tool tip

BOOL COCTRLPTreeCtrl::CreateToolTip()
{
    if (!GetSafeHwnd())
        return FALSE;
    auto tip = std::make_unique<COCTRLPToolTip>();
    if (!tip->Create(this, COCTRLPToolTip::kTimersOff))
        return FALSE;
    tip->AddTool(this, COCTRLPToolItem::kAskOwner, 0);
    tip->SetDelay(0);
    tip->SetTextFont(&treeFont);
    tip->SetTitleFont(&treeFont);
    toolTip = std::move(tip);
    return TRUE;
}

void COCTRLPTreeCtrl::DestroyToolTip()
{
    if (!toolTip)
        return;
    if (toolTip->GetSafeHwnd())
        toolTip->DestroyWindow();
    toolTip.reset();
}

void COCTRLPTreeCtrl::ShowToolTipAgain()
{
    if (toolTip && (styles & OCTRLP_TVS_TOOLTIPS))
        toolTip->Show(nullptr);
}

BOOL COCTRLPTreeCtrl::PreTranslateMessage(MSG* msg)
{
    if (toolTip && msg != nullptr)
        toolTip->RelayEvent(msg);
    return CWnd::PreTranslateMessage(msg);
}

LRESULT COCTRLPTreeCtrl::OnToolTipInfo(_OCTRLPToolTipTextRequest* request)
{
    if (request == nullptr)
        return 0;
    request->mask = _OCTRLPToolTipTextRequest::kTitle | _OCTRLPToolTipTextRequest::kPosition;
    request->keepAnchor = 0;
    request->show = 1;
    // The row under the mouse as the tree last saw it.
    COCTRLPTreeItem* item = Find(HitTest(lastPoint.x, lastPoint.y, &lastHit));
    CRect client;
    GetClientRect(client);
    if (item == nullptr || lastHit.right <= client.right) {
        request->show = 0;
        return 0;
    }
    CString title = item->text;
    CString text;
    if (styles & OCTRLP_TVS_PARENTTIPS) {
        _OCTRLPToolTipTextRequest asked;
        CWnd* parent = GetParent();
        if (parent)
            parent->SendMessage(OCTRLP_TOOLTIP_GETTEXT, reinterpret_cast<WPARAM>(&asked), 0);
        title = (asked.mask & _OCTRLPToolTipTextRequest::kTitle) ? asked.title : CString();
        if (asked.mask & _OCTRLPToolTipTextRequest::kText) {
            text = asked.text;
            request->mask |= _OCTRLPToolTipTextRequest::kText;
        } else {
            request->mask |= _OCTRLPToolTipTextRequest::kSize;
        }
    }
    CPoint corner(lastHit.left, lastHit.top);
    ClientToScreen(&corner);
    request->title = title;
    request->text = text;
    request->x = corner.x;
    request->y = corner.y;
    request->width = lastHit.right - lastHit.left;
    request->height = lastHit.bottom - lastHit.top;
    return 0;
}

LRESULT COCTRLPTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == OCTRLP_TOOLTIP_GETTEXT)
        return OnToolTipInfo(reinterpret_cast<_OCTRLPToolTipTextRequest*>(wParam));
    if (message == kLayoutMessage) {
        layoutPosted = false;
        EnsureLayout();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
