#include "controls/tree_view.h"

#include <algorithm>
#include <memory>

#include "platform/ui/win_messages.h"

COCTRLPTreeViewCtrl::COCTRLPTreeViewCtrl() = default;

COCTRLPTreeViewCtrl::~COCTRLPTreeViewCtrl()
{
    if (header.GetSafeHwnd())
        header.DestroyWindow();
    if (body.GetSafeHwnd())
        body.DestroyWindow();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL COCTRLPTreeViewCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("COCTRLPTreeViewCtrl", "", style, rect, parent, id);
}

void COCTRLPTreeViewCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    CreateTrees();
}

int COCTRLPTreeViewCtrl::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CWnd::OnCreate(createStruct) == -1)
        return -1;
    return CreateTrees() ? 0 : -1;
}

void COCTRLPTreeViewCtrl::ResetStyles(BOOL remeasure)
{
    header.ResetStyles(remeasure);
    body.ResetStyles(remeasure);
}

BOOL COCTRLPTreeViewCtrl::CreateTrees()
{
    // Taking over a placeholder makes the window through WM_CREATE and then
    // calls PreSubclassWindow: the second call finds the trees built.
    if (body.GetSafeHwnd())
        return TRUE;
    if (headerOn && !ShowHeader(0, 0))
        return FALSE;
    if (!body.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(), this))
        return FALSE;
    ResetStyles(FALSE);
    RecalcLayout();
    return TRUE;
}

BOOL COCTRLPTreeViewCtrl::ShowHeader(UINT kind, UINT kind2)
{
    if (!header.GetSafeHwnd() && !header.Create(WS_CHILD, CRect(), this))
        return FALSE;
    body.SetPartnerTree(&header);
    header.SetLinkedTree(&body);
    header.DeleteAllItems();
    auto row = std::make_unique<COCTRLPTreeItem>();
    row->handle = header.NextHandle();
    row->kind = kind | OCTRLP_TREE_KIND_CELLS;
    row->kind2 = kind2;
    if (!header.LinkItem(row.get(), &header.root, TVI_LAST))
        return FALSE;
    row.release();
    header.RecalcLayout();
    if (GetSafeHwnd() && !IsWindowEnabled())
        header.EnableWindow(FALSE);
    return TRUE;
}

void COCTRLPTreeViewCtrl::HideHeader()
{
    body.SetPartnerTree(nullptr);
    header.SetLinkedTree(nullptr);
    header.DeleteAllItems();
    if (header.GetSafeHwnd())
        header.DestroyWindow();
    headerOn = FALSE;
}

BOOL COCTRLPTreeViewCtrl::SetStyle(DWORD add, DWORD, DWORD remove, DWORD)
{
    if (add & OCTRLP_TVVS_HEADER) {
        if (!ShowHeader(0, 0))
            return FALSE;
        headerOn = TRUE;
    }
    COCTRLPTreeItem* headerRow = header.root.firstChild;
    if ((add & OCTRLP_TVVS_SORTHEADER) && headerOn && headerRow != nullptr) {
        headerRow->kind |= OCTRLP_TREE_KIND_SORTABLE;
        header.MarkAllDirty();
        header.FitColumnWidths(TVI_ROOT, -1, FALSE, TRUE, TRUE);
    }
    if ((add & OCTRLP_TVVS_NOSCROLL) && body.GetSafeHwnd()) {
        body.ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0);
        body.scrollOnX = body.scrollOnY = false;
        body.SetScrollPositions(0, 0);
    }
    if (remove & OCTRLP_TVVS_HEADER)
        HideHeader();
    if ((remove & OCTRLP_TVVS_SORTHEADER) && header.root.firstChild != nullptr)
        header.root.firstChild->kind &= ~OCTRLP_TREE_KIND_SORTABLE;
    if ((remove & OCTRLP_TVVS_NOSCROLL) && body.GetSafeHwnd()) {
        body.ModifyStyle(0, WS_HSCROLL | WS_VSCROLL);
        body.scrollOnX = body.scrollOnY = true;
        body.SetScrollPositions(0, 0);
    }
    body.SetStyle(add, remove);
    RecalcLayout();
    return TRUE;
}

void COCTRLPTreeViewCtrl::RecalcLayout()
{
    if (!GetSafeHwnd() || !body.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(client);
    int top = 0;
    if (headerOn && header.GetSafeHwnd()) {
        header.RecalcLayout();
        top = header.GetContentRect().Height();
        header.SetWindowPos(nullptr, 0, 0, client.Width(), top, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    body.SetWindowPos(nullptr, 0, top, client.Width(), std::max(0, static_cast<int>(client.Height()) - top),
                      SWP_NOZORDER | SWP_SHOWWINDOW);
}

void COCTRLPTreeViewCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void COCTRLPTreeViewCtrl::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    // Hidden and shown again so that both trees repaint in their new state.
    ShowWindow(SW_HIDE);
    ShowWindow(SW_SHOW);
}

BOOL COCTRLPTreeViewCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

BOOL COCTRLPTreeViewCtrl::Enable(BOOL enable)
{
    if (body.GetSafeHwnd())
        body.EnableWindow(enable);
    if (header.GetSafeHwnd())
        header.EnableWindow(enable);
    Invalidate(TRUE);
    return TRUE;
}

// ---------------------------------------------------------------- columns

void COCTRLPTreeViewCtrl::ResetColumns()
{
    body.DeleteAllItems();
    if (headerOn) {
        COCTRLPTreeItem* row = header.root.firstChild;
        const bool sortable = row != nullptr && row->IsSortable();
        header.DeleteAllItems();
        ShowHeader(sortable ? OCTRLP_TREE_KIND_SORTABLE : 0, 0);
    }
}

BOOL COCTRLPTreeViewCtrl::InsertColumn(int column, HTREEITEM node, LPCTSTR text, int width)
{
    if (node != TVI_ROOT) {
        COCTRLPTreeItem* row = body.Find(node);
        if (row == nullptr || !row->IsCellRow() || !body.SetItemText(node, column, text))
            return FALSE;
        if (width > 0) {
            if (row->dirty)
                body.MeasureItem(row);
            body.SetColumnWidth(node, column, width);
        }
        return TRUE;
    }
    COCTRLPTreeItem* row = header.root.firstChild;
    if (!headerOn || row == nullptr || !row->IsCellRow())
        return FALSE;
    if (!header.SetItemText(row->handle, column, text))
        return FALSE;
    if (width > 0)
        header.SetColumnWidth(row->handle, column, width);
    RecalcLayout();
    return TRUE;
}

BOOL COCTRLPTreeViewCtrl::SetFont(const LOGFONT* font)
{
    if (!body.SetFont(font))
        return FALSE;
    if (headerOn) {
        header.SetFont(font);
        RecalcLayout();
    }
    return TRUE;
}

void COCTRLPTreeViewCtrl::DeleteAllItems()
{
    body.DeleteAllItems();
    if (headerOn) {
        if (COCTRLPTreeItem* row = header.root.firstChild) {
            row->sortMarked = false;
            for (COCTRLPTreeSubItem* cell = row->firstCell; cell != nullptr; cell = cell->next)
                cell->state &= ~OCTRLP_TREE_CELL_SORTMARK;
            header.Redraw(FALSE);
        }
    }
}

// ---------------------------------------------------------------- notifications

LRESULT COCTRLPTreeViewCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= OCTRLP_TVN_PRESSED && message <= OCTRLP_TVN_RELEASED) {
        const HWND from = reinterpret_cast<HWND>(lParam);
        const bool fromHeader = from != nullptr && from == header.GetSafeHwnd();
        const bool fromBody = from != nullptr && from == body.GetSafeHwnd();
        bool pass = false;
        switch (message) {
        case OCTRLP_TVN_PRESSED:
        case OCTRLP_TVN_RELEASED: pass = !fromHeader; break;
        case OCTRLP_TVN_COLUMNSHOWN: pass = true; break;
        default: pass = fromBody; break;
        }
        CWnd* parent = GetParent();
        if (pass && parent != nullptr)
            parent->PostMessage(message, wParam, reinterpret_cast<LPARAM>(GetSafeHwnd()));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
