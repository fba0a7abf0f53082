#include "controls/multiple_window_control_entry.h"

#include <algorithm>
#include <cstring>

#include "controls/multiple_window_control.h"
#include "controls/offscreen_dc.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility_ui/background_drawing.h"
#include "utility_ui/font_sizes.h"
#include "utility_ui/text_measure.h"

COCTRLPMultipleWindowControlEntry::COCTRLPMultipleWindowControlEntry()
{
    std::strncpy(captionFontDescription.lfFaceName, "MS Shell Dlg", LF_FACESIZE - 1);
    captionFontDescription.lfWidth = 120;  // tenths of a point until the font is made
    captionFontDescription.lfEscapement = 900;
    captionFontDescription.lfOrientation = 900;
    captionFontDescription.lfWeight = 800;
    captionFontDescription.lfQuality = CLEARTYPE_QUALITY;
}

COCTRLPMultipleWindowControlEntry::~COCTRLPMultipleWindowControlEntry()
{
    captionFont.reset();
    picture.reset();
    if (ownsWindow && window != nullptr) {
        CWnd* pane = window;
        window = nullptr;
        pane->DestroyWindow();
        delete pane;
    }
}

COCTRLPMultipleWindowControlEntry::Margins COCTRLPMultipleWindowControlEntry::GetMargins() const
{
    if (control == nullptr)
        return {5, 5, 5, 5};
    return {control->leftMargin, control->captionInset, control->rightMargin, control->bottomMargin};
}

BOOL COCTRLPMultipleWindowControlEntry::IsDrawnEnabled() const
{
    if (!IsWindowEnabled())
        return FALSE;
    const CWnd* parent = GetParent();
    return parent == nullptr || parent->IsWindowEnabled();
}

CRect COCTRLPMultipleWindowControlEntry::GetPictureArea() const
{
    CRect client;
    if (GetSafeHwnd())
        GetClientRect(client);
    if (client.IsRectEmpty() || !picture)
        return CRect();
    const Margins m = GetMargins();
    const int bottom = client.bottom - m.bottom;
    return CRect(client.left + m.left, bottom - pictureInfo.bmHeight, client.right - m.right, bottom);
}

CRect COCTRLPMultipleWindowControlEntry::GetPictureRect() const
{
    const CRect area = GetPictureArea();
    if (area.IsRectEmpty())
        return CRect();
    return OSPCenterRect(pictureInfo.bmWidth, pictureInfo.bmHeight, area);
}

CRect COCTRLPMultipleWindowControlEntry::GetCaptionRect() const
{
    CRect client;
    if (GetSafeHwnd())
        GetClientRect(client);
    if (client.IsRectEmpty())
        return CRect();
    const Margins m = GetMargins();
    CRect rect(client.left + m.captionInset, client.top + m.captionInset, client.right - m.right,
               client.bottom - m.bottom);
    if (picture)
        rect.bottom -= pictureInfo.bmHeight + m.bottom;
    return rect;
}

CFont* COCTRLPMultipleWindowControlEntry::GetCaptionFont()
{
    if (!captionFont) {
        LOGFONT display = captionFontDescription;
        OSPFontPointsToHeightForDisplay(display);
        captionFont = OSPCreateFontFromLogFont(display);
    }
    return captionFont.get();
}

void COCTRLPMultipleWindowControlEntry::FitCaptionFont()
{
    captionFont.reset();
    const CRect rect = GetCaptionRect();
    CDC dc;
    if (!rect.IsRectEmpty() && !caption.IsEmpty() && dc.CreateCompatibleDC(nullptr)) {
        LOGFONT description = captionFontDescription;
        description.lfWidth = 0;
        description.lfHeight = 0;
        int size = 0;
        captionFont = OSPFitVerticalFontToRect(&dc, rect, caption, &description, 200, &size);
    }
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

int COCTRLPMultipleWindowControlEntry::GetRequiredWidth()
{
    const Margins m = GetMargins();
    int across = 0;
    const CRect rect = GetCaptionRect();
    if (CFont* font = GetCaptionFont(); font != nullptr && !caption.IsEmpty() && !rect.IsRectEmpty()) {
        // The caption runs up the button: measured upright, it wraps at the
        // caption rectangle's height and its height is the width it takes.
        LOGFONT upright{};
        font->GetLogFont(&upright);
        upright.lfEscapement = 0;
        upright.lfOrientation = 0;
        std::unique_ptr<CFont> measuring = OSPCreateFontFromLogFont(upright);
        const CRect turned(0, 0, rect.Height(), rect.Width());
        across = OSPMeasureTextOnScreen(measuring.get(), turned, caption, TRUE).cy;
    }
    const int pictureWidth = picture ? static_cast<int>(pictureInfo.bmWidth) : 0;
    return std::max(pictureWidth, across) + m.right + m.left + 1;
}

BOOL COCTRLPMultipleWindowControlEntry::SetPicture(UINT resourceId, COLORREF transparent)
{
    picture.reset();
    pictureInfo = BITMAP{};
    auto loaded = std::make_unique<CBitmap>();
    if (!loaded->LoadBitmap(resourceId) || !loaded->GetBitmap(&pictureInfo)) {
        pictureInfo = BITMAP{};
        return FALSE;
    }
    picture = std::move(loaded);
    transparentColor = transparent;
    return TRUE;
}

void COCTRLPMultipleWindowControlEntry::Enable(BOOL enable)
{
    EnableWindow(enable);
    Invalidate(TRUE);
}

void COCTRLPMultipleWindowControlEntry::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (item == nullptr || !IsWindowVisible())
        return;
    const CRect rect = item->rcItem;
    COCTRLPOffscreenDC offscreen(CDC::FromHandle(item->hDC), rect, rect.TopLeft());
    if (!offscreen.IsReady())
        return;
    DRAWITEMSTRUCT local = *item;
    local.hDC = offscreen.Memory()->GetSafeHdc();
    DrawEntry(offscreen.Memory(), &local);
}

void COCTRLPMultipleWindowControlEntry::DrawEntry(CDC* dc, LPDRAWITEMSTRUCT item)
{
    CRect client;
    GetClientRect(client);
    if (dc == nullptr || client.IsRectEmpty())
        return;
    const bool enabled = IsDrawnEnabled() != FALSE;
    const COLORREF brushColor = enabled ? color : RGB(0, 0, 0);
    CFont* font = GetCaptionFont();

    CRect captionRect = GetCaptionRect();
    CRect pictureArea = GetPictureArea();
    CRect pictureRect = GetPictureRect();
    // The first button never looks pushed: it stands for no pane.
    if (key != 0 && item != nullptr && (item->itemState & ODS_SELECTED)) {
        captionRect.OffsetRect(1, 1);
        pictureArea.OffsetRect(1, 1);
        pictureRect.OffsetRect(1, 1);
    }

    CBrush frame;
    frame.CreateSolidBrush(brushColor);
    if (enabled) {
        background.Draw(this, dc, client);
        dc->FrameRect(client, &frame);
        if (picture) {
            const int saved = dc->SaveDC();
            dc->IntersectClipRect(pictureArea);
            if (transparentColor == OSP_NO_COLOR) {
                CDC source;
                source.CreateCompatibleDC(dc);
                CBitmap* previous = source.SelectObject(picture.get());
                dc->BitBlt(pictureRect.left, pictureRect.top, pictureRect.Width(), pictureRect.Height(), &source, 0,
                           0, SRCCOPY);
                source.SelectObject(previous);
            } else {
                OSPDrawTransparentBitmap(dc, picture.get(), pictureRect.left, pictureRect.top, transparentColor);
            }
            dc->RestoreDC(saved);
        }
        dc->SetTextColor(color);
    } else {
        dc->FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
        dc->FrameRect(client, &frame);
        if (picture)
            OSPEmbossBitmap(dc, picture.get(), pictureRect.left, pictureRect.top, GetSysColor(COLOR_BTNHIGHLIGHT),
                            GetSysColor(COLOR_BTNSHADOW));
        dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
    }
    if (font != nullptr && !caption.IsEmpty() && !captionRect.IsRectEmpty()) {
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        CRect box;
        OSPDrawVerticalTextLines(box, dc, caption, captionRect, font, kOSPVertCenterH | kOSPVertCenterV);
        dc->SetBkMode(oldMode);
    }
}

BOOL COCTRLPMultipleWindowControlEntry::OnEraseBkgnd(CDC*) { return TRUE; }

void COCTRLPMultipleWindowControlEntry::OnMove(int x, int y)
{
    CButton::OnMove(x, y);
    Invalidate(TRUE);
}

void COCTRLPMultipleWindowControlEntry::OnEnable(BOOL enable)
{
    CButton::OnEnable(enable);
    Invalidate(TRUE);
}

void COCTRLPMultipleWindowControlEntry::OnShowWindow(BOOL show, UINT status)
{
    CButton::OnShowWindow(show, status);
    if (status != 0 && status != 6)
        Invalidate(TRUE);
}
