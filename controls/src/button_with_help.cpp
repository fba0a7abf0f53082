/*
 * Draws an owner-drawn push button with a picture box, a caption, a description below it and an
 * optional drop arrow on a gradient face. Setters store values and invalidate; painting arrives at
 * DrawItem, which runs DrawAll on an off-screen DC. DrawAll builds the cached faces, draws the
 * frame, lays out the parts and then draws them. The three gradient faces are made for the current
 * client size and colours, so a change of either must drop them. The hovered flag colours both the
 * button frame and the picture frame, and is cleared when the mouse leaves or the focus goes.
 */
#include "controls/button_with_help.h"

#include <QImage>

#include "controls/offscreen_dc.h"
#include "controls/picture_resource.h"
#include "platform/resources.h"

#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/owner_draw.h"
#include "utility_ui/background_drawing.h"
#include "utility_ui/font_sizes.h"
#include "utility_ui/text_measure.h"

namespace {

constexpr UINT kButtonWithHelpMouseEnter = 0x2A4;
// COLORREF keeps red in the low byte, so this is yellow, not cyan.
constexpr COLORREF kFocusColor = 0x00FFFF;

bool Disabled(UINT state)
{
    return (state & (ODS_GRAYED | ODS_DISABLED)) != 0;
}

// Fills a 24-bit image, stored blue, green, red, with a left to right gradient. Each channel moves
// by (b - a) / width per column: from 0 to 200 over 100 columns, column 50 gets 100 and the last
// one 198, one step short of the end colour.
void FillGradient(COIPImage& image, COLORREF from, COLORREF to)
{
    const DWORD width = image.GetWidth();
    const auto channel = [width](int a, int b, DWORD x) {
        return static_cast<BYTE>(a + static_cast<int>(static_cast<double>(b - a) / width * x));
    };
    for (DWORD row = 0; row < image.GetHeight(); ++row) {
        BYTE* pixel = image.GetBufferRow(row);
        for (DWORD x = 0; x < width; ++x, pixel += 3) {
            pixel[0] = channel(GetBValue(from), GetBValue(to), x);
            pixel[1] = channel(GetGValue(from), GetGValue(to), x);
            pixel[2] = channel(GetRValue(from), GetRValue(to), x);
        }
    }
}

// The highlight copy goes first, one pixel down and right, so the shadow copy covers all but its
// edges. The text colour is left changed; DrawTexts restores it.
void DrawEmbossedText(CDC* dc, const CString& text, CRect rect, UINT flags)
{
    dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    CRect shifted = rect;
    shifted.OffsetRect(1, 1);
    dc->DrawText(text, shifted, flags);
    dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
    dc->DrawText(text, rect, flags);
}

// A null font draws with whatever font the DC already has.
void DrawInFont(CDC* dc, CFont* font, const CString& text, CRect rect, UINT flags)
{
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    dc->DrawText(text, rect, flags);
    if (old)
        dc->SelectObject(old);
}

}  // namespace

COCTRLPButtonWithHelp::COCTRLPButtonWithHelp()
    : innerFrameColor(GetSysColor(COLOR_BTNFACE)), arrowFillColor(GetSysColor(COLOR_BTNFACE))
{
    BuildDefaultFonts();
    MapMessage(kButtonWithHelpMouseEnter, [this](WPARAM, LPARAM) {
        // Only the window the user works in lights its buttons up.
        if (GetSafeHwnd() && CWnd::GetActiveWindow() == GetTopLevelParent()) {
            hovered = TRUE;
            Invalidate(FALSE);
        }
        return LRESULT(0);
    });
}

COCTRLPButtonWithHelp::~COCTRLPButtonWithHelp() = default;

BOOL COCTRLPButtonWithHelp::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The button type is one value within BS_TYPEMASK, not a set of flags, so the caller's type is
    // cleared before BS_OWNERDRAW goes in. Without that style the button would not be drawn
    // through DrawItem.
    return CButton::Create(caption, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, rect, parent, id);
}

void COCTRLPButtonWithHelp::Repaint(BOOL erase)
{
    if (GetSafeHwnd())
        Invalidate(erase);
}

void COCTRLPButtonWithHelp::SetTexts(LPCTSTR caption, LPCTSTR descriptionText, LPCTSTR help)
{
    // The caption lives in the window text, so it is skipped before Create; the description and
    // help text are members and are kept.
    if (GetSafeHwnd())
        SetWindowText(caption ? caption : "");
    description = descriptionText ? descriptionText : "";
    helpText = help ? help : "";
    Repaint(TRUE);
}

void COCTRLPButtonWithHelp::SetDescription(LPCTSTR text)
{
    description = text ? text : "";
    Repaint(TRUE);
}

void COCTRLPButtonWithHelp::SetHelpText(LPCTSTR text)
{
    // No repaint is needed, because the help text is not drawn on the button.
    helpText = text ? text : "";
}

void COCTRLPButtonWithHelp::SetGradientColors(COLORREF nFrom, COLORREF nTo, COLORREF hFrom, COLORREF hTo,
                                              COLORREF dFrom, COLORREF dTo)
{
    // The cached faces hold the old colours; the next DrawAll rebuilds them.
    DropGradientImages();
    normalFrom = nFrom, normalTo = nTo, hoverFrom = hFrom, hoverTo = hTo, disabledFrom = dFrom, disabledTo = dTo;
    Repaint(FALSE);
}

void COCTRLPButtonWithHelp::SetTextColors(COLORREF text, COLORREF second)
{
    textColor = text;
    secondTextColor = second;
    Repaint(FALSE);
}

void COCTRLPButtonWithHelp::SetInnerFrameColors(COLORREF normal, COLORREF hover)
{
    innerFrameColor = normal;
    hoverFrameColor = hover;
    Repaint(FALSE);
}

void COCTRLPButtonWithHelp::SetHoverFrameColor(COLORREF color)
{
    hoverFrameColor = color;
    Repaint(FALSE);
}

void COCTRLPButtonWithHelp::SetImageBoxColor(COLORREF color)
{
    pictureBoxColor = color;
    Repaint(FALSE);
}

void COCTRLPButtonWithHelp::FitImageBoxHeight()
{
    pictureBoxFlags |= kFitBoxHeight;
    Repaint(TRUE);
}

void COCTRLPButtonWithHelp::SetImageBoxMinSize(int width, int height)
{
    pictureBoxFlags |= kMinimumBox;
    minBoxWidth = width;
    minBoxHeight = height;
    Repaint(TRUE);
}

void COCTRLPButtonWithHelp::SetFonts(const LOGFONT& caption, const LOGFONT& descriptionLog)
{
    captionFont.reset();
    descriptionFont.reset();
    // The sizes arrive in points and are converted in local copies, since the parameters are
    // const.
    LOGFONT forCaption = caption, forDescription = descriptionLog;
    OSPFontPointsToHeightForDisplay(forCaption);
    OSPFontPointsToHeightForDisplay(forDescription);
    captionFont = OSPCreateFontFromLogFont(forCaption);
    descriptionFont = OSPCreateFontFromLogFont(forDescription);
    Repaint(TRUE);
}

void COCTRLPButtonWithHelp::BuildDefaultFonts()
{
    // Both face flags give the same face; the flag is kept for the owner.
    const LOGFONT caption = OSPMakeLogFont("MS Shell Dlg", 120, TRUE, FALSE, CLEARTYPE_QUALITY);
    const LOGFONT descriptionLog = OSPMakeLogFont("MS Shell Dlg", 80, FALSE, FALSE, CLEARTYPE_QUALITY);
    SetFonts(caption, descriptionLog);
}

void COCTRLPButtonWithHelp::SetFaceFlag(BYTE flag)
{
    faceFlag = flag;
    // This brings back the default fonts and drops those given to SetFonts, so custom fonts have
    // to be set after this call. SetCaptionWordWrap does the same.
    BuildDefaultFonts();
}

void COCTRLPButtonWithHelp::SetCaptionWordWrap(BYTE wrap)
{
    captionWordWrap = wrap;
    BuildDefaultFonts();
}

void COCTRLPButtonWithHelp::ShowDropArrow(BOOL show)
{
    dropArrowShown = show;
    Repaint(TRUE);
}

void COCTRLPButtonWithHelp::HideDropArrow()
{
    ShowDropArrow(FALSE);
}

void COCTRLPButtonWithHelp::SetDropArrowWidth(int width)
{
    dropArrowWidth = width;
    Repaint(TRUE);
}

void COCTRLPButtonWithHelp::SetDropArrowColors(COLORREF arrow, COLORREF fill)
{
    arrowColor = arrow;
    arrowFillColor = fill;
    Repaint(FALSE);
}

CString COCTRLPButtonWithHelp::GetDescription() const
{
    return description;
}

CString COCTRLPButtonWithHelp::GetHelpText() const
{
    return helpText;
}

BOOL COCTRLPButtonWithHelp::EnableControl(BOOL enable)
{
    // Read before EnableWindow changes it. The result tells whether the window was disabled before
    // the call, not whether it is enabled now.
    const BOOL wasDisabled = GetSafeHwnd() && !IsWindowEnabled();
    EnableWindow(enable);
    if (!wasDisabled)
        return FALSE;
    Invalidate(FALSE);
    return TRUE;
}

BOOL COCTRLPButtonWithHelp::SetBitmap(UINT resourceId, COLORREF transparent)
{
    if (!OCTRLPLoadPictureResource(resourceId, picture, pictureInfo))
        return FALSE;
    pictureTransparentColor = transparent;
    Repaint(TRUE);
    return TRUE;
}

BOOL COCTRLPButtonWithHelp::SetBitmap(LPCTSTR resourceName, COLORREF transparent)
{
    // Resetting first leaves no picture and a zeroed size if the lookup, decoding or conversion
    // below fails.
    picture.reset();
    pictureInfo = BITMAP{};
    const auto bytes =
        qm::platform::FindNamedResource(qm::platform::kResourceTypeBitmap, resourceName ? resourceName : "");
    QImage image;
    if (!bytes || !image.loadFromData(bytes->data(), static_cast<int>(bytes->size())))
        return FALSE;
    auto loaded = std::make_unique<CBitmap>();
    if (!loaded->CreateFromImage(image))
        return FALSE;
    loaded->GetBitmap(&pictureInfo);
    picture = std::move(loaded);
    pictureTransparentColor = transparent;
    Repaint(TRUE);
    return TRUE;
}

void COCTRLPButtonWithHelp::DropGradientImages()
{
    normalFace.reset();
    hoverFace.reset();
    disabledFace.reset();
}

// Builds the normal, hover and disabled faces together or not at all: they are filled as locals
// and moved to the members only after all three images exist. An existing face ends the call at
// once, so painting reuses the set until DropGradientImages clears it. With no window or an empty
// client nothing is made, and a later paint tries again.
void COCTRLPButtonWithHelp::BuildGradientImages()
{
    if (normalFace || hoverFace || disabledFace || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(client);
    if (client.IsRectEmpty())
        return;
    auto normal = std::make_unique<COIPImage>(), hover = std::make_unique<COIPImage>(),
         disabled = std::make_unique<COIPImage>();
    const DWORD w = static_cast<DWORD>(client.Width()), h = static_cast<DWORD>(client.Height());
    if (!normal->Create(w, h, 24) || !hover->Create(w, h, 24) || !disabled->Create(w, h, 24))
        return;
    FillGradient(*normal, normalFrom, normalTo);
    FillGradient(*hover, hoverFrom, hoverTo);
    FillGradient(*disabled, disabledFrom, disabledTo);
    normalFace = std::move(normal);
    hoverFace = std::move(hover);
    disabledFace = std::move(disabled);
}

void COCTRLPButtonWithHelp::Layout(const CRect& client, CRect& box, CRect& text, CRect& arrow) const
{
    box = CRect(0, 0, pictureInfo.bmWidth, pictureInfo.bmHeight);
    // With a client from 0 to 60 and a margin of 4 the box becomes 52 high, and the centring below
    // puts it at 4 to 56.
    if (pictureBoxFlags & kFitBoxHeight) {
        box.top = 0;
        box.bottom = client.bottom - 2 * margin;
    }
    // The minimum is applied after the fit, so it can make the box taller than the margins allow.
    // A zero minimum leaves that direction alone.
    if (pictureBoxFlags & kMinimumBox) {
        if (minBoxWidth != 0 && box.Width() < minBoxWidth)
            box.right = box.left + minBoxWidth;
        if (minBoxHeight != 0 && box.Height() < minBoxHeight)
            box.bottom = box.top + minBoxHeight;
    }
    // The vertical offset is half the spare height: a 32 pixel box in a 60 pixel client moves to
    // 14 to 46.
    box.OffsetRect(margin, (box.top - box.bottom - client.top + client.bottom) / 2);
    text = CRect(box.right + gap, margin, client.right - margin, client.bottom - margin);
    arrow = CRect(0, 0, 0, 0);
    if (dropArrowShown) {
        // The arrow is placed before text.right shrinks, because it takes its position from there.
        // With text ending at 190 and an arrow width of 20, the arrow takes 170 to 190 and the
        // text then ends at 165, leaving a 5 pixel gap.
        arrow = CRect(text.right - dropArrowWidth, margin, text.right, client.bottom - margin);
        text.right -= dropArrowWidth + 5;
    }
}

void COCTRLPButtonWithHelp::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (item == nullptr)
        return;
    const CRect rect = item->rcItem;
    COCTRLPOffscreenDC offscreen(CDC::FromHandle(item->hDC), rect);
    if (!offscreen.IsReady())
        return;
    CFont* targetFont = offscreen.UseTargetFont();
    DrawAll(offscreen.Memory(), rect, item->itemState, targetFont);
}

void COCTRLPButtonWithHelp::DrawAll(CDC* dc, const CRect& rect, UINT state, CFont* itemFont)
{
    BuildGradientImages();
    DrawFrame(dc, rect, state);
    // The item's font is what DrawInFont falls back on when captionFont or descriptionFont is
    // null.
    if (itemFont)
        dc->SelectObject(itemFont);
    CRect box, text, arrow;
    Layout(rect, box, text, arrow);
    // DrawDropArrow takes its rectangle from this member, so it must be stored before that call.
    dropArrowRect = arrow;
    DrawPicture(dc, box, state);
    DrawTexts(dc, text, state);
    if (dropArrowShown)
        DrawDropArrow(dc, state);
}

// Limits drawing to the button's shape, with corner used only when the shape is not rectangular.
// Each caller removes the clip with SelectClipRgn(nullptr) once its filling is done, or later
// parts would be cut off.
void COCTRLPButtonWithHelp::ClipToShape(CDC* dc, const CRect& rect, int corner)
{
    CRgn region;
    if (shape == kRectangular)
        region.CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
    else
        region.CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom, corner, corner);
    dc->SelectClipRgn(&region);
}

void COCTRLPButtonWithHelp::FrameShape(CDC* dc, const CRect& rect, COLORREF color, int width, int corner)
{
    CPen pen;
    pen.CreatePen(PS_SOLID | PS_INSIDEFRAME, width, color);
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    if (shape == kRectangular)
        dc->Rectangle(rect);
    else
        dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, corner, corner);
    dc->SelectObject(oldPen);
    if (oldBrush)
        dc->SelectObject(oldBrush);
}

void COCTRLPButtonWithHelp::DrawFrame(CDC* dc, const CRect& rect, UINT state)
{
    const bool disabled = Disabled(state);
    const COLORREF outer = disabled ? disabledTo : normalTo;
    const COLORREF inner = disabled ? GetSysColor(COLOR_BTNFACE) : hovered ? hoverFrameColor : innerFrameColor;
    background.Draw(this, dc, rect);
    ClipToShape(dc, rect, 10);
    const COIPImage* face = nullptr;
    // Disabled wins over hover, and hover over normal. With no cached faces the background painted
    // above stays visible.
    if ((state & ODS_DISABLED) && disabledFace)
        face = disabledFace.get();
    else if (hovered && hoverFace)
        face = hoverFace.get();
    else if (normalFace)
        face = normalFace.get();
    if (face)
        face->BitBlt(dc, 0, 0);
    CRect inside = rect;
    inside.DeflateRect(2, 2);
    // A pressed button shifts its inner frame by one pixel down and right; the picture, texts and
    // arrow shift the same way.
    if (state & ODS_SELECTED)
        inside.OffsetRect(1, 1);
    FrameShape(dc, inside, inner, 2, 10);
    // The focus ring takes the same rectangle as the inner frame and so covers it. The outer frame
    // comes last and stays on top.
    if ((state & ODS_FOCUS) && !disabled)
        FrameShape(dc, inside, kFocusColor, 2, 10);
    FrameShape(dc, rect, outer, 2, 10);
    dc->SelectClipRgn(nullptr);
}

void COCTRLPButtonWithHelp::DrawPicture(CDC* dc, CRect box, UINT state)
{
    if (!picture || box.IsRectEmpty())
        return;
    const bool disabled = Disabled(state);
    const COLORREF outer = disabled ? disabledTo : normalTo;
    const COLORREF inner = disabled ? GetSysColor(COLOR_BTNFACE) : hovered ? hoverFrameColor : innerFrameColor;
    if (state & ODS_SELECTED)
        box.OffsetRect(1, 1);
    ClipToShape(dc, box, 4);
    dc->FillSolidRect(box, pictureBoxColor);
    const int x = box.left + (box.Width() - pictureInfo.bmWidth) / 2;
    // In a box fitted to the button's height a taller picture gets a negative offset, and the clip
    // cuts it about evenly at top and bottom.
    const int y = box.top + (box.Height() - pictureInfo.bmHeight) / 2;
    if (disabled) {
        OSPEmbossBitmap(dc, picture.get(), x, y, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    } else if (pictureTransparentColor == OSP_NO_COLOR) {
        CDC source;
        source.CreateCompatibleDC(dc);
        CBitmap* previous = source.SelectObject(picture.get());
        dc->BitBlt(x, y, pictureInfo.bmWidth, pictureInfo.bmHeight, &source, 0, 0, SRCCOPY);
        source.SelectObject(previous);
    } else {
        OSPDrawTransparentBitmap(dc, picture.get(), x, y, pictureTransparentColor);
    }
    // The frames are drawn on rectangles one and three pixels outside the box, so the clip has to
    // go first.
    dc->SelectClipRgn(nullptr);
    CRect frame = box;
    frame.InflateRect(1, 1);
    FrameShape(dc, frame, inner, 2, 10);
    frame.InflateRect(2, 2);
    FrameShape(dc, frame, outer, 2, 10);
}

void COCTRLPButtonWithHelp::DrawTexts(CDC* dc, const CRect& text, UINT state)
{
    CString caption;
    GetWindowText(caption);
    // An empty caption also leaves out the description.
    if (caption.IsEmpty() || text.IsRectEmpty())
        return;
    CRect captionRect = text;
    captionRect.bottom = text.top + OSPMeasureTextHeight(dc, captionFont.get(), text, caption, captionWordWrap);
    CRect descriptionRect(text.left, captionRect.bottom + 2, text.right, text.bottom);
    // A positive offset moves the description further down in the space under the caption; zero or
    // less leaves it two pixels below the caption.
    const int down = OSPTextBottomOffset(dc, descriptionFont.get(), descriptionRect, description);
    if (down > 0)
        descriptionRect.OffsetRect(0, down);
    const UINT captionFlags = captionWordWrap ? DT_NOPREFIX | DT_WORDBREAK : DT_NOPREFIX | DT_SINGLELINE;
    const UINT descriptionFlags = DT_NOPREFIX | DT_WORDBREAK;
    // Background mode, text colour and font are saved here and put back at the end, because the
    // branches below change them.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(textColor);
    CFont* oldFont = dc->GetCurrentFont();
    if (state & ODS_DISABLED) {
        if (captionFont)
            dc->SelectObject(captionFont.get());
        DrawEmbossedText(dc, caption, captionRect, captionFlags);
        if (descriptionFont)
            dc->SelectObject(descriptionFont.get());
        DrawEmbossedText(dc, description, descriptionRect, descriptionFlags);
    } else if (state & ODS_GRAYED) {
        dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
        DrawInFont(dc, captionFont.get(), caption, text, captionFlags);
        DrawInFont(dc, descriptionFont.get(), description, descriptionRect, descriptionFlags);
    } else {
        if (state & ODS_SELECTED) {
            captionRect.OffsetRect(1, 1);
            descriptionRect.OffsetRect(1, 1);
        }
        DrawInFont(dc, captionFont.get(), caption, captionRect, captionFlags);
        DrawInFont(dc, descriptionFont.get(), description, descriptionRect, descriptionFlags);
    }
    if (oldFont)
        dc->SelectObject(oldFont);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
}

void COCTRLPButtonWithHelp::DrawDropArrow(CDC* dc, UINT state)
{
    if (dropArrowRect.IsRectEmpty())
        return;
    const bool disabled = Disabled(state);
    const COLORREF fill = disabled ? GetSysColor(COLOR_BTNFACE) : arrowFillColor;
    const COLORREF outline = disabled ? GetSysColor(COLOR_BTNFACE) : arrowColor;
    CRect box = dropArrowRect;
    if (state & ODS_SELECTED)
        box.OffsetRect(1, 1);
    ClipToShape(dc, box, 5);
    dc->FillSolidRect(box, fill);
    CRect outlineRect = box;
    outlineRect.DeflateRect(1, 1);
    FrameShape(dc, outlineRect, outline, 1, 5);
    dc->SelectClipRgn(nullptr);
    // The chevron starts from the unshifted rectangle, so the pressed shift is applied to it
    // separately below. An arrow rectangle from 0 to 21 gives 3 to 17, and that even width of 14
    // is cut to 13.
    CRect chevron(dropArrowRect.left + 3, dropArrowRect.top + 3, dropArrowRect.right - 4, dropArrowRect.bottom - 4);
    if (chevron.Width() % 2 == 0)
        chevron.right -= 1;
    if (state & ODS_SELECTED)
        chevron.OffsetRect(1, 1);
    const int middle = (chevron.top + chevron.bottom) / 2, centre = (chevron.left + chevron.right) / 2;
    const int w = chevron.Width();
    CPen pen;
    pen.CreatePen(PS_SOLID, 3, disabled ? GetSysColor(COLOR_BTNSHADOW) : arrowColor);
    CPen* oldPen = dc->SelectObject(&pen);
    // For a width of 13 the ends lie 4 pixels above the middle and the tip 4 below it, which makes
    // the chevron point down.
    dc->MoveTo(chevron.left, middle - w / 3);
    dc->LineTo(centre, middle + w / 3);
    dc->LineTo(chevron.right, middle - w / 3);
    dc->SelectObject(oldPen);
}

void COCTRLPButtonWithHelp::OnMouseMove(UINT flags, CPoint point)
{
    mouseTracker.OnMouseMove(this, flags, point);
    CButton::OnMouseMove(flags, point);
}

void COCTRLPButtonWithHelp::OnMouseLeave()
{
    mouseTracker.Reset();
    hovered = FALSE;
    Invalidate(TRUE);
}

void COCTRLPButtonWithHelp::OnKillFocus(CWnd* newWindow)
{
    CButton::OnKillFocus(newWindow);
    hovered = FALSE;
    Invalidate(TRUE);
}

void COCTRLPButtonWithHelp::OnLButtonUp(UINT flags, CPoint point)
{
    CButton::OnLButtonUp(flags, point);
    Invalidate(FALSE);
}

void COCTRLPButtonWithHelp::OnMove(int x, int y)
{
    CButton::OnMove(x, y);
    Invalidate(FALSE);
}

void COCTRLPButtonWithHelp::OnSize(UINT type, int cx, int cy)
{
    if (type != 0 || cx != 0 || cy != 0)
        CButton::OnSize(type, cx, cy);
    // Faces built for the old size would not fit the new one, so they go before the repaint, and
    // the next DrawAll builds them again.
    DropGradientImages();
    Invalidate(TRUE);
}

BOOL COCTRLPButtonWithHelp::OnEraseBkgnd(CDC*)
{
    // The face covers the whole button; invalidating again from inside a
    // paint, as the erase of the old control did, would paint without end.
    return TRUE;
}
