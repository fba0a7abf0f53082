#include "controls/scrollable_options_list.h"

#include <algorithm>

#include "controls/offscreen_dc.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility_ui/drawing_helpers.h"
#include "utility_ui/window_class.h"

COCTRLPScrollableOptionsList::COCTRLPScrollableOptionsList()
{
    background.SetColor(GetSysColor(COLOR_BTNFACE));
    background.SetSolid();
}

COCTRLPScrollableOptionsList::~COCTRLPScrollableOptionsList()
{
    DeleteAllGroups();
}

BOOL COCTRLPScrollableOptionsList::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle)
{
    if (GetSafeHwnd())
        return TRUE;
    const LPCTSTR className =
        OWPRegisterWindowClass(kScrollableOptionsListClass, CS_DBLCLKS | CS_OWNDC, nullptr, nullptr, nullptr, nullptr);
    return CreateEx(exStyle | WS_EX_CONTROLPARENT, className, "", style | WS_CLIPCHILDREN, rect, parent, id);
}

BOOL COCTRLPScrollableOptionsList::Create(int left, int top, int right, int bottom, CWnd* parent, UINT id,
                                          DWORD style, DWORD exStyle)
{
    return Create(CRect(left, top, right, bottom), parent, id, style, exStyle);
}

BOOL COCTRLPScrollableOptionsList::CreateInPlace(UINT itemId, CWnd* parent, UINT id, DWORD style, DWORD exStyle)
{
    CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(itemId)) : nullptr;
    if (!item)
        return FALSE;
    CRect rect;
    item->GetWindowRect(rect);
    parent->ScreenToClient(rect);
    return Create(rect, parent, id, style, exStyle);
}

void COCTRLPScrollableOptionsList::PreSubclassWindow()
{
    COWPScrollWnd::PreSubclassWindow();
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    ModifyStyle(0, WS_CLIPCHILDREN);
}

BOOL COCTRLPScrollableOptionsList::EnableControl(BOOL enable)
{
    EnableWindow(enable);
    Invalidate(TRUE);
    return TRUE;
}

int COCTRLPScrollableOptionsList::InchPixels(double inches)
{
    return OSPInchesToPixels(inches, this, TRUE);
}

COCTRLPScrollableOptionsGroup* COCTRLPScrollableOptionsList::FindGroup(int64_t groupId, BOOL create)
{
    for (COCTRLPScrollableOptionsGroup* group : groups)
        if (group->id == groupId)
            return group;
    if (!create)
        return nullptr;
    auto* group = new COCTRLPScrollableOptionsGroup;
    group->id = groupId;
    groups.push_back(group);
    return group;
}

COCTRLPScrollableOptionsGroup* COCTRLPScrollableOptionsList::FindGroupOfPage(
    const COCTRLPScrollableOptionsDialog* page) const
{
    for (COCTRLPScrollableOptionsGroup* group : groups)
        if (group->ContainsPage(page))
            return group;
    return nullptr;
}

COCTRLPScrollableOptionsGroup* COCTRLPScrollableOptionsList::SetGroupText(int64_t groupId, LPCTSTR title,
                                                                          LPCTSTR description, int bitmapId,
                                                                          COLORREF transparentColor)
{
    COCTRLPScrollableOptionsGroup* group = FindGroup(groupId, TRUE);
    group->title = title ? title : "";
    group->description = description ? description : "";
    group->bitmapId = bitmapId;
    group->transparentColor = transparentColor;
    return group;
}

COCTRLPScrollableOptionsDialog* COCTRLPScrollableOptionsList::AddPage(int64_t groupId,
                                                                      COCTRLPScrollableOptionsDialog* page)
{
    COCTRLPScrollableOptionsGroup* group = FindGroup(groupId, TRUE);
    if (!page)
        return nullptr;
    page->background.Assign(background);
    // A page that cannot be made stays in its group without a window.
    if (page->Create(static_cast<UINT>(page->templateId), this)) {
        page->ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        page->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
        page->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    group->pages.push_back(page);
    if (!currentGroup || currentGroup == group)
        RecalcLayout();
    else if (page->GetSafeHwnd())
        page->ShowWindow(SW_HIDE);  // made shown; its group is not the one on view
    return page;
}

void COCTRLPScrollableOptionsList::SelectGroup(int64_t groupId)
{
    COCTRLPScrollableOptionsGroup* group = FindGroup(groupId, FALSE);
    if (!group || group == currentGroup)
        return;
    currentGroup = group;
    if (headerBox.GetSafeHwnd())
        group->ApplyToBox(&headerBox);
    RecalcLayout();
}

COCTRLPScrollableOptionsDialog* COCTRLPScrollableOptionsList::FindPage(int templateId) const
{
    for (COCTRLPScrollableOptionsGroup* group : groups)
        if (COCTRLPScrollableOptionsDialog* page = group->FindPage(templateId))
            return page;
    return nullptr;
}

COCTRLPScrollableOptionsDialog* COCTRLPScrollableOptionsList::FindPage(LPCTSTR name) const
{
    for (COCTRLPScrollableOptionsGroup* group : groups)
        if (COCTRLPScrollableOptionsDialog* page = group->FindPage(name))
            return page;
    return nullptr;
}

COCTRLPScrollableOptionsDialog* COCTRLPScrollableOptionsList::FindPage(int templateId, int64_t groupId)
{
    COCTRLPScrollableOptionsGroup* group = FindGroup(groupId, FALSE);
    return group ? group->FindPage(templateId) : nullptr;
}

COCTRLPScrollableOptionsDialog* COCTRLPScrollableOptionsList::FindPage(LPCTSTR name, int64_t groupId)
{
    COCTRLPScrollableOptionsGroup* group = FindGroup(groupId, FALSE);
    return group ? group->FindPage(name) : nullptr;
}

BOOL COCTRLPScrollableOptionsList::RefreshPage(int templateId)
{
    for (COCTRLPScrollableOptionsGroup* group : groups)
        if (group->RefreshPage(templateId))
            return TRUE;
    return FALSE;
}

BOOL COCTRLPScrollableOptionsList::RefreshPage(LPCTSTR name)
{
    for (COCTRLPScrollableOptionsGroup* group : groups)
        if (group->RefreshPage(name))
            return TRUE;
    return FALSE;
}

BOOL COCTRLPScrollableOptionsList::SavePage(int templateId)
{
    COCTRLPScrollableOptionsDialog* page = FindPage(templateId);
    return page ? page->SaveOptions() : FALSE;
}

BOOL COCTRLPScrollableOptionsList::SavePage(LPCTSTR name)
{
    COCTRLPScrollableOptionsDialog* page = FindPage(name);
    return page ? page->SaveOptions() : FALSE;
}

BOOL COCTRLPScrollableOptionsList::SavePage(int templateId, int64_t groupId)
{
    COCTRLPScrollableOptionsDialog* page = FindPage(templateId, groupId);
    return page ? page->SaveOptions() : FALSE;
}

BOOL COCTRLPScrollableOptionsList::SavePage(LPCTSTR name, int64_t groupId)
{
    COCTRLPScrollableOptionsDialog* page = FindPage(name, groupId);
    return page ? page->SaveOptions() : FALSE;
}

BOOL COCTRLPScrollableOptionsList::SaveAll()
{
    for (COCTRLPScrollableOptionsGroup* group : groups)
        if (!group->SaveAll())
            return FALSE;
    return TRUE;
}

int COCTRLPScrollableOptionsList::GetAllPages(std::vector<COCTRLPScrollableOptionsDialog*>& pages) const
{
    pages.clear();
    for (COCTRLPScrollableOptionsGroup* group : groups)
        pages.insert(pages.end(), group->pages.begin(), group->pages.end());
    return static_cast<int>(pages.size());
}

int COCTRLPScrollableOptionsList::GetPagesWithTemplate(int templateId,
                                                       std::vector<COCTRLPScrollableOptionsDialog*>& pages) const
{
    pages.clear();
    for (COCTRLPScrollableOptionsGroup* group : groups)
        for (COCTRLPScrollableOptionsDialog* page : group->pages)
            if (page->templateId == templateId)
                pages.push_back(page);
    return static_cast<int>(pages.size());
}

void COCTRLPScrollableOptionsList::SetHideHeader(BOOL hide)
{
    hideHeader = hide ? TRUE : FALSE;
    RecalcLayout();
}

void COCTRLPScrollableOptionsList::SetMargin(double inches)
{
    marginInches = inches;
    RecalcLayout();
}

void COCTRLPScrollableOptionsList::SetPageGap(double inches)
{
    pageGapInches = inches;
    RecalcLayout();
}

void COCTRLPScrollableOptionsList::SetPageSpacing(int templateId, double before, double after)
{
    if (COCTRLPScrollableOptionsDialog* page = FindPage(templateId))
        page->SetSpacing(before, after);
    RecalcLayout();
}

void COCTRLPScrollableOptionsList::RecalcLayout()
{
    if (!GetSafeHwnd() || groups.empty())
        return;
    if (!currentGroup)
        currentGroup = groups.front();
    ScrollTo(0, 0);
    for (COCTRLPScrollableOptionsGroup* group : groups)
        if (group != currentGroup)
            group->ShowPages(FALSE);
    currentGroup->ShowPages(TRUE);

    CRect client;
    GetClientRect(client);
    const int margin = InchPixels(marginInches);
    const int gap = InchPixels(pageGapInches);
    int layoutWidth = client.Width();
    for (COCTRLPScrollableOptionsDialog* page : currentGroup->pages)
        layoutWidth = std::max(layoutWidth, page->GetRequiredWidth(client.Width(), margin));
    if (cachedPixels[0] == 0) {
        cachedPixels[0] = InchPixels(1.0);
        cachedPixels[1] = InchPixels(0.5);
        cachedPixels[2] = InchPixels(0.25);
        cachedPixels[3] = InchPixels(0.125);
    }
    if (!headerBox.GetSafeHwnd()) {
        headerBox.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, client.Width(), InchPixels(headerHeightInches)), this,
                         1);
        headerBox.background.SetGradient(0x400000, 0x8E2323, 3);
        headerBox.SetColors(0xFFFFFF, 0xE0E0E0, headerBox.thirdColor);
        headerBox.SetFontSizes(140, 80);
        currentGroup->ApplyToBox(&headerBox);
    }
    CRect box;
    headerBox.GetWindowRect(box);
    headerBox.SetWindowPos(nullptr, 0, 0, client.Width(), box.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    int pagesTop = box.Height() + cachedPixels[3];
    if (hideHeader) {
        headerBox.ShowWindow(SW_HIDE);
        pagesTop = 0;
    } else {
        headerBox.ShowWindow(SW_SHOW);
    }
    const CPoint end = currentGroup->LayoutPages(pagesTop, layoutWidth, client, margin, gap);
    const int contentWidth = end.x + (layoutWidth > client.Width() ? cachedPixels[3] : 0);
    const int contentHeight = end.y + cachedPixels[3];
    ScrollTo(0, 0);
    SetScrollSizes(contentWidth, contentHeight);
    UpdateBars();
    Invalidate(FALSE);
}

void COCTRLPScrollableOptionsList::DeleteAllGroups()
{
    // A page held by several groups stays only with the first of them.
    for (size_t i = 0; i < groups.size(); ++i)
        for (size_t j = i + 1; j < groups.size(); ++j)
            for (COCTRLPScrollableOptionsDialog* page : groups[i]->pages)
                groups[j]->RemovePage(page);
    for (COCTRLPScrollableOptionsGroup* group : groups)
        delete group;  // deletes its pages
    groups.clear();
    currentGroup = nullptr;
}

void COCTRLPScrollableOptionsList::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(client);
    COCTRLPOffscreenDC offscreen(&dc, client);
    if (!offscreen.IsReady())
        return;
    background.Draw(this, offscreen.Memory(), client);
}

BOOL COCTRLPScrollableOptionsList::OnEraseBkgnd(CDC*)
{
    Invalidate(FALSE);
    return TRUE;
}

void COCTRLPScrollableOptionsList::OnSize(UINT type, int cx, int cy)
{
    COWPScrollWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void COCTRLPScrollableOptionsList::OnMove(int x, int y)
{
    COWPScrollWnd::OnMove(x, y);
    RecalcLayout();
}

void COCTRLPScrollableOptionsList::OnEnable(BOOL enable)
{
    COWPScrollWnd::OnEnable(enable);
    Invalidate(FALSE);
}

void COCTRLPScrollableOptionsList::OnShowWindow(BOOL show, UINT status)
{
    COWPScrollWnd::OnShowWindow(show, status);
    if (status != 0)
        Invalidate(FALSE);
}

BOOL COCTRLPScrollableOptionsList::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_SYSCOLORCHANGE) {
        Default();
        Invalidate(FALSE);
        *result = 0;
        return TRUE;
    }
    return COWPScrollWnd::OnWndMsg(message, wParam, lParam, result);
}
