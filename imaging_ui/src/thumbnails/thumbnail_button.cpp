// A thumbnail cell's drawing: frame, image or crossed box, caption, all
// through one off-screen bitmap.
#include "imaging_ui/thumbnail_button.h"

#include <algorithm>
#include <climits>

#include <QImage>

#include "imaging/image.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/system_metrics.h"
#include "utility/colour_helpers.h"
#include "utility_ui/font_sizes.h"
#include "utility_ui/image_list.h"
#include "utility_ui/text_measure.h"

namespace {

constexpr const char* kCaptionFace = "MS Shell Dlg";

void FrameOnce(CDC* dc, const CRect& rect, COLORREF color)
{
    // FrameRect draws a border one unit wide, so callers build thicker frames by repeating this on
    // a shrinking rectangle.
    CBrush brush(color);
    dc->FrameRect(rect, &brush);
}

// The classic check box: a sunken white square, with a tick when checked.
void DrawCheckBox(CDC* dc, const CRect& box, bool checked)
{
    dc->FillSolidRect(box, RGB(255, 255, 255));
    FrameOnce(dc, box, GetSysColor(COLOR_BTNSHADOW));
    if (!checked)
        return;
    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    const int w = box.Width();
    const int h = box.Height();
    // The tick is placed in fractions of the box. In a 15 by 15 box it runs from (3, 7) down to
    // (6, 11) and up to (12, 3).
    dc->MoveTo(box.left + w / 5, box.top + h / 2);
    dc->LineTo(box.left + w * 2 / 5, box.top + h * 3 / 4);
    dc->LineTo(box.left + w * 4 / 5, box.top + h / 4);
    dc->SelectObject(old);
}

}  // namespace

BOOL OIPHasLineBreak(const CString& text)
{
    // Only a line feed counts; a lone carriage return leaves the text a single line.
    return text.Find('\n') >= 0;
}

COIPThumbnailButton::COIPThumbnailButton(COIPThumbnailCtrl* owner) : m_owner(owner) {}

COIPThumbnailButton::~COIPThumbnailButton()
{
    // The drag picture is the process's one: a cell that goes mid-drag (a
    // new layout) ends it, or no later drag could begin.
    if (dragging && m_dragImage) {
        COSPImageList::DragLeave(nullptr);
        COSPImageList::EndDrag();
    }
    m_dragImage.reset();
    m_theme.CloseTheme();
}

COIPThumbnailCtrlEntry* COIPThumbnailButton::Entry() const
{
    // The entry is looked up by index on each use, so a cell stores no pointer that could outlive
    // its entry. Null means an empty cell or no owner, and callers have to test for it.
    return m_owner ? m_owner->GetEntry(entryIndex) : nullptr;
}

void COIPThumbnailButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item || !m_owner || !GetSafeHwnd())
        return;
    CDC* target = CDC::FromHandle(item->hDC);
    if (!target)
        return;
    const CRect rect(item->rcItem);
    // The off-screen bitmap is an image of our own drawn through a context
    // attached to it: a memory context's own first bitmap, once handed back
    // by SelectObject, would stay behind after every drawing.
    QImage offscreen(std::max(1, rect.Width()), std::max(1, rect.Height()), QImage::Format_RGB32);
    if (offscreen.isNull())
        return;
    CDC memory;
    memory.AttachImage(&offscreen);
    // A new context starts with a default font, so the target's current one is carried over.
    if (CFont* font = target->GetCurrentFont())
        memory.SelectObject(font);
    // A copy is redirected to the memory context, because the themed frame reads hDC from this
    // structure as well. The rectangle is kept as it is: for an owner-drawn button it is the
    // client area and starts at 0, 0, like the off-screen image.
    DRAWITEMSTRUCT drawn = *item;
    drawn.hDC = memory.GetSafeHdc();
    DrawCell(&memory, &drawn);
    target->BitBlt(0, 0, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    memory.DetachImage();
}

void COIPThumbnailButton::DrawCell(CDC* dc, LPDRAWITEMSTRUCT item)
{
    // RedrawImage takes the same lock. A std::mutex cannot be locked twice by one thread, so
    // nothing called from here may redraw this cell through RedrawImage.
    std::lock_guard<std::mutex> lock(m_paintLock);
    COIPThumbnailCtrlEntry* entry = Entry();
    const COLORREF fill = entry ? entry->backgroundColor : m_owner->backgroundColor;
    if (item->itemAction & ODA_DRAWENTIRE)
        dc->FillSolidRect(&item->rcItem, fill);
    dc->SetStretchBltMode(HALFTONE);
    // Windows asks for the brush origin to be set again after switching to HALFTONE, so this has
    // to follow the line above.
    dc->SetBrushOrg(0, 0);
    if (!entry) {
        // An empty cell stands for the strip under it: its share of the
        // strip's empty text, which the cells would otherwise cover.
        if (m_owner->showEmptyText && m_owner->GetEntryCount() == 0) {
            CRect client;
            m_owner->GetClientRect(client);
            // Moves the strip's rectangle into this cell's coordinates. For a cell at 200 in a 600
            // wide strip it becomes -200 to 400, so the text centres on 100, and the neighbouring
            // cells draw the rest of the same line.
            client.OffsetRect(-cellLeft, -cellTop);
            dc->SetTextColor(OSPInvertColor(m_owner->backgroundColor));
            dc->SetBkMode(TRANSPARENT);
            dc->DrawText(m_owner->emptyText, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        return;
    }
    // The image and caption rectangles must be up to date before anything below uses them.
    UpdateRects(item);
    DrawFrame(dc, item);
    // Without queued loading the entry is loaded during its first paint. With it, the cell is
    // drawn as it stands and shows the crossed box if there is no picture yet.
    if (!entry->loaded && !m_owner->QueuesLoading())
        entry->Load(0);
    if (!entry->textOnly)
        DrawImage(dc, item);
    DrawCaption(dc, item);
}

void COIPThumbnailButton::ComputeRects(const RECT& cell)
{
    const COIPThumbnailCtrlEntry* entry = Entry();
    if (!m_owner || !GetSafeHwnd() || !entry)
        return;
    CRect rect(cell);
    // The margin of 5 equals the black line plus the four rings in DrawFrame, which keeps the
    // picture clear of the frame.
    rect.DeflateRect(5, 5);
    imageRect = rect;
    captionRect = rect;
    if (m_owner->IsCaptionBeside()) {
        // A fraction of 0 means a square image area. A 200 by 100 cell leaves 190 by 90 inside:
        // the image then spans 5 to 95 and the caption starts at 105. With 0.5 the image ends at
        // 100 and the caption starts at 110.
        const double fraction = m_owner->GetImageFraction();
        imageRect.right = fraction == 0.0 ? rect.left + rect.Height()
                                          : rect.left + static_cast<int>(rect.Width() * fraction);
        captionRect.left = imageRect.right + 10;
        return;
    }
    if (!entry->caption.IsEmpty()) {
        // The image gets three quarters and the caption one. With 90 pixels of height a quarter is
        // 22, so the image ends at 71 and the caption starts at 73; the remainder of the division
        // stays as a gap.
        imageRect.bottom = rect.top + (rect.Height() / 4) * 3;
        captionRect.top = rect.bottom - rect.Height() / 4;
    }
}

void COIPThumbnailButton::DrawFrame(CDC* dc, LPDRAWITEMSTRUCT item)
{
    const COIPThumbnailCtrlEntry* entry = Entry();
    const bool selected = entry && entry->selected;
    const bool held = (item->itemState & ODS_SELECTED) != 0;
    if (m_owner->themedCells) {
        OSPDrawItem themed{item->CtlType, item->CtlID, item->itemID, item->itemAction, item->itemState,
                           item->hwndItem, item->hDC, item->rcItem, item->itemData};
        const int state = selected ? OSP_PBS_PRESSED : 0;
        // When the theme cannot draw the button, control falls through to the classic frame below.
        if (m_theme.DrawPushButton(this, dc, &themed, nullptr, state, m_mouseTracker.IsTracking() != FALSE))
            return;
    }
    CRect rect(item->rcItem);
    FrameOnce(dc, rect, RGB(0, 0, 0));
    rect.DeflateRect(1, 1);
    const CRect inside = rect;
    const COLORREF face = entry ? entry->backgroundColor : GetSysColor(COLOR_BTNFACE);
    CRect ring = inside;
    // The rings paint the cell's own colour over the four pixels that the state frame and the 3D
    // edge may use, two for each.
    for (int i = 0; i < 4; ++i) {
        FrameOnce(dc, ring, face);
        ring.DeflateRect(1, 1);
    }
    rect = inside;
    if (held || selected) {
        // Being held counts more than being selected, so a selected cell still shows the press.
        const COLORREF color = held ? m_owner->pressedFrameColor : m_owner->selectedFrameColor;
        FrameOnce(dc, rect, color);
        CRect second = rect;
        second.DeflateRect(1, 1);
        FrameOnce(dc, second, color);
        rect.DeflateRect(2, 2);
    }
    if (!m_owner->cellBorder3D)
        return;
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen highlight(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen* old = dc->SelectObject(&shadow);
    // A raised cell gets a double shadow at the bottom and right and a highlight at the top and
    // left. A held one skips this block, so the shadow pen is still selected for the top and left
    // lines and the cell looks sunken.
    if (!held) {
        dc->MoveTo(rect.left, rect.bottom - 1);
        dc->LineTo(rect.right - 1, rect.bottom - 1);
        dc->LineTo(rect.right - 1, rect.top - 1);
        dc->MoveTo(rect.left + 1, rect.bottom - 2);
        dc->LineTo(rect.right - 2, rect.bottom - 2);
        dc->LineTo(rect.right - 2, rect.top);
        dc->SelectObject(&highlight);
    }
    dc->MoveTo(rect.left, rect.bottom - 1);
    dc->LineTo(rect.left, rect.top);
    dc->LineTo(rect.right, rect.top);
    // The old pen goes back before the two local pens are destroyed.
    dc->SelectObject(old);
}

void COIPThumbnailButton::DrawImage(CDC* dc, LPDRAWITEMSTRUCT)
{
    COIPThumbnailCtrlEntry* entry = Entry();
    if (!entry)
        return;
    COIPImage* image = entry->GetDisplayImage(m_owner->GetAnimationInterval(), m_owner->GetAnimationCycle());
    if (image && image->IsValid() && image->GetWidth() > 0 && image->GetHeight() > 0) {
        const double width = image->GetWidth();
        const double height = image->GetHeight();
        // The smaller ratio keeps the whole picture visible in its proportions. A 400 by 200
        // picture in a 100 by 90 area gets 0.25 and is drawn 100 by 50, 20 pixels down. Nothing
        // caps the ratio at 1, so small pictures are enlarged.
        const double scale = std::min(imageRect.Width() / width, imageRect.Height() / height);
        const int drawnWidth = static_cast<int>(width * scale);
        const int drawnHeight = static_cast<int>(height * scale);
        const int left = imageRect.left + (imageRect.Width() - drawnWidth) / 2;
        const int top = imageRect.top + (imageRect.Height() - drawnHeight) / 2;
        image->StretchBlt(dc, left, top, drawnWidth, drawnHeight, 0, 0, static_cast<int>(width),
                          static_cast<int>(height));
        // The box sits on the corner of the picture as drawn, not of the image area. Entries that
        // end up with the crossed box below get no check box.
        if (m_owner->checkBoxes) {
            const CRect box(left, top, left + GetSystemMetrics(SM_CXMENUCHECK), top + GetSystemMetrics(SM_CYMENUCHECK));
            DrawCheckBox(dc, box, entry->selected != FALSE);
        }
        return;
    }
    // Nothing to show (not loaded, unreadable, not convertible): a crossed box.
    dc->FillSolidRect(imageRect, GetSysColor(COLOR_GRAYTEXT));
    FrameOnce(dc, imageRect, RGB(0, 0, 0));
    // A pen width of 0 gives a line one pixel wide.
    CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(imageRect.left, imageRect.top);
    dc->LineTo(imageRect.right, imageRect.bottom);
    dc->MoveTo(imageRect.right, imageRect.top);
    dc->LineTo(imageRect.left, imageRect.bottom);
    dc->SelectObject(old);
}

void COIPThumbnailButton::DrawCaption(CDC* dc, LPDRAWITEMSTRUCT item)
{
    const COIPThumbnailCtrlEntry* entry = Entry();
    if (!entry)
        return;
    CString text = entry->caption;
    // A limit of 0 means no limit. FitCaptionSize has to cut in the same way, or it would measure
    // a different text from the one drawn here.
    if (m_owner->maxCaptionLength > 0 && static_cast<UINT>(text.GetLength()) > m_owner->maxCaptionLength)
        text = text.Left(static_cast<int>(m_owner->maxCaptionLength));
    if (text.IsEmpty())
        return;
    // Owns a font made for this call only and stays empty when the strip supplies one. It must
    // outlive the drawing, so the old font is selected back before the function ends.
    std::unique_ptr<CFont> made;
    CFont* font = m_owner->captionFont();
    if (!font) {
        // Either this cell gets the size that suits its own text, or it uses the strip's common
        // size so that captions look alike.
        const int size = m_owner->fitCaptionPerCell ? FitCaptionSize(dc, text, entry->textOnly)
                                                    : m_owner->GetCommonCaptionSize();
        made = OSPCreateFont(kCaptionFace, size, FALSE, FALSE, CLEARTYPE_QUALITY);
        font = made.get();
    }
    CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
    // A pressed cell has red text, or white if its background is pure red. A selected caption
    // whose colour equals the background is inverted to stay readable: white on white becomes
    // black, and the mask keeps the top byte of the colour clear.
    COLORREF color = entry->captionColor;
    if (item->itemState & ODS_SELECTED)
        color = entry->backgroundColor == RGB(255, 0, 0) ? RGB(255, 255, 255) : RGB(255, 0, 0);
    else if (entry->selected)
        color = entry->selectedCaptionColor == entry->backgroundColor ? (~entry->selectedCaptionColor & 0x00FFFFFFu)
                                                                       : entry->selectedCaptionColor;
    dc->SetTextColor(color);
    dc->SetBkMode(TRANSPARENT);
    // DT_VCENTER and DT_BOTTOM only work together with DT_SINGLELINE, so a caption with line
    // breaks starts at the top of its rectangle.
    UINT format = OIPHasLineBreak(text) ? 0u : DT_SINGLELINE | DT_VCENTER;
    CRect rect;
    if (m_owner->IsCaptionBeside()) {
        rect = captionRect;
    } else if (entry->textOnly) {
        rect = item->rcItem;
        format |= DT_CENTER;
    } else {
        rect = captionRect;
        format |= DT_CENTER | DT_BOTTOM;
    }
    dc->DrawText(text, rect, format);
    if (oldFont)
        dc->SelectObject(oldFont);
}

int COIPThumbnailButton::FitCaptionSize(CDC* dc, const CString& caption, BOOL textOnly)
{
    if (!m_owner || caption.IsEmpty() || !GetSafeHwnd() || !Entry())
        return 120;
    CRect rect;
    GetClientRect(rect);
    rect.DeflateRect(5, 5);
    // Repeats the caption geometry of ComputeRects, with the same margin, quarter and gap of 10,
    // from the current client area. The two have to change together, or the fitted size will not
    // suit the rectangle that is drawn into.
    if (!textOnly) {
        if (!m_owner->IsCaptionBeside()) {
            rect.top = rect.bottom - rect.Height() / 4;
        } else {
            const double fraction = m_owner->GetImageFraction();
            rect.left += fraction == 0.0 ? rect.Height() + 10 : static_cast<int>(rect.Width() * fraction) + 10;
        }
    }
    CString text = caption;
    if (m_owner->maxCaptionLength > 0 && static_cast<UINT>(text.GetLength()) > m_owner->maxCaptionLength)
        text = text.Left(static_cast<int>(m_owner->maxCaptionLength));
    return OSPComputeFittingFontSize(dc, rect, text, FALSE, kCaptionFace, FALSE, CLEARTYPE_QUALITY, 60,
                                     m_owner->maxCaptionSize, FALSE);
}

int COIPThumbnailButton::MeasureCaptionSize(const CString& text, BOOL textOnly)
{
    if (!GetSafeHwnd())
        return INT_MAX;
    CClientDC dc(this);
    return FitCaptionSize(&dc, text, textOnly);
}

BOOL COIPThumbnailButton::HasMultiLineCaption()
{
    const COIPThumbnailCtrlEntry* entry = Entry();
    return entry && OIPHasLineBreak(entry->caption);
}

void COIPThumbnailButton::Animate()
{
    const COIPThumbnailCtrlEntry* entry = Entry();
    // Still pictures are left alone, so a timer tick costs nothing for them.
    if (entry && entry->IsSequence())
        RedrawImage();
}

// Draws the next picture straight to the window, without the off-screen image, and leaves frame
// and caption alone. It relies on imageRect from an earlier layout.
void COIPThumbnailButton::RedrawImage()
{
    std::lock_guard<std::mutex> lock(m_paintLock);
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    // DrawImage does not read this structure; it is filled in to satisfy the signature.
    DRAWITEMSTRUCT item{};
    GetClientRect(&item.rcItem);
    item.hDC = dc.GetSafeHdc();
    dc.SetStretchBltMode(HALFTONE);
    dc.SetBrushOrg(0, 0);
    DrawImage(&dc, &item);
}

BOOL COIPThumbnailButton::IsOutside(CPoint point)
{
    CRect client;
    GetClientRect(client);
    // PtInRect leaves out the right and bottom edges, so x equal to the width is already outside.
    return !client.PtInRect(point);
}
