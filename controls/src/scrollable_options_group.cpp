#include "controls/scrollable_options_group.h"

#include <algorithm>

#include "controls/information_box.h"
#include "controls/scrollable_options_dialog.h"
#include "utility_ui/drawing_helpers.h"

COCTRLPScrollableOptionsGroup::~COCTRLPScrollableOptionsGroup()
{
    DeleteAllPages();
}

void COCTRLPScrollableOptionsGroup::ApplyToBox(COCTRLPInformationBox* box) const
{
    if (!box)
        return;
    box->Clear();
    box->SetTexts(title, description);
    if (bitmapId != 0)
        box->SetIcon(static_cast<UINT>(bitmapId), transparentColor);
}

void COCTRLPScrollableOptionsGroup::ShowPages(BOOL show)
{
    for (COCTRLPScrollableOptionsDialog* page : pages) {
        if (show)
            page->OnGroupShown();
        else
            page->OnGroupHidden();
        page->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

CPoint COCTRLPScrollableOptionsGroup::LayoutPages(int startY, int width, const CRect& client, int margin, int gap)
{
    int y = startY;
    int largestRight = width;
    bool first = true;
    for (COCTRLPScrollableOptionsDialog* page : pages) {
        CWnd* list = page->GetParent();
        const int before = OSPInchesToPixels(page->spaceBefore, list, TRUE);
        const int after = OSPInchesToPixels(page->spaceAfter, list, TRUE);
        const int top = y + (first ? 0 : gap) + before;
        first = false;
        int pageTop = top;
        COCTRLPInformationBox& box = page->headerBox;
        if (box.GetSafeHwnd()) {
            CRect boxRect;
            box.GetWindowRect(boxRect);
            const int boxWidth = boxRect.Width();
            const int boxHeight = boxRect.Height();
            int left = 5;
            int right = width - 4;
            if (page->centerHorizontally && boxWidth + 5 < width) {
                left = 5 + (width - 5 - boxWidth) / 2;
                right = left + boxWidth;
            }
            box.SetWindowPos(nullptr, left, top, right - left, boxHeight, SWP_NOZORDER | SWP_NOACTIVATE);
            if (!page->hideHeader)
                pageTop = top + boxHeight + OSPInchesToPixels(0.125, list, TRUE);
        }
        const CPoint corner = page->Layout(margin, pageTop, width, client);
        y = corner.y + after;
        largestRight = std::max(largestRight, static_cast<int>(corner.x));
    }
    return CPoint(largestRight, y);
}

int COCTRLPScrollableOptionsGroup::GetRequiredWidth(int clientWidth, int leftOffset) const
{
    int widest = 0;
    for (COCTRLPScrollableOptionsDialog* page : pages)
        widest = std::max(widest, page->GetRequiredWidth(clientWidth, leftOffset));
    return widest;
}

BOOL COCTRLPScrollableOptionsGroup::ContainsPage(const COCTRLPScrollableOptionsDialog* page) const
{
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

COCTRLPScrollableOptionsDialog* COCTRLPScrollableOptionsGroup::FindPage(int templateId) const
{
    for (COCTRLPScrollableOptionsDialog* page : pages)
        if (page->templateId == templateId)
            return page;
    return nullptr;
}

COCTRLPScrollableOptionsDialog* COCTRLPScrollableOptionsGroup::FindPage(LPCTSTR name) const
{
    if (!name)
        return nullptr;
    for (COCTRLPScrollableOptionsDialog* page : pages)
        if (page->templateName == name)
            return page;
    return nullptr;
}

BOOL COCTRLPScrollableOptionsGroup::RefreshPage(int templateId)
{
    COCTRLPScrollableOptionsDialog* page = FindPage(templateId);
    return page ? page->Refresh() : FALSE;
}

BOOL COCTRLPScrollableOptionsGroup::RefreshPage(LPCTSTR name)
{
    COCTRLPScrollableOptionsDialog* page = FindPage(name);
    return page ? page->Refresh() : FALSE;
}

BOOL COCTRLPScrollableOptionsGroup::SaveAll()
{
    for (COCTRLPScrollableOptionsDialog* page : pages)
        if (!page->SaveOptions())
            return FALSE;
    return TRUE;
}

void COCTRLPScrollableOptionsGroup::RemovePage(const COCTRLPScrollableOptionsDialog* page)
{
    pages.erase(std::remove(pages.begin(), pages.end(), page), pages.end());
}

void COCTRLPScrollableOptionsGroup::DeleteAllPages()
{
    while (!pages.empty()) {
        COCTRLPScrollableOptionsDialog* page = pages.front();
        // Every occurrence goes before the page does, so it is deleted once.
        RemovePage(page);
        page->DestroyWindow();
        delete page;
    }
}
