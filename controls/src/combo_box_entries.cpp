/*
 * Measures and draws the rows of an owner-drawn combo box: a two-tone separator line, and entries
 * with two texts and an optional picture. For the two-text entries, Measure and Draw both rely on
 * ComputeLayout, which places the picture and leaves the texts to the LayoutTexts of the concrete
 * class. Those put the texts side by side on one line, side by side and wrapped, or as a title
 * above an indented description. Draw then chooses its DrawText flags by kind and by whether it
 * paints the edit field or a list row. An entry owns its fonts and its picture.
 */
#include "controls/combo_box_entries.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/object_combo_box.h"
#include "platform/resources.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_pen.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/system_metrics.h"
#include "utility_ui/background_drawing.h"
#include "utility_ui/font_sizes.h"
#include "utility/string_functions_replace.h"
#include "utility_ui/text_measure.h"

namespace {

constexpr int kSideMargin = 5;
constexpr int kPictureGap = 5;
constexpr int kDescriptionIndent = 10;
constexpr int kTextGap = 4;

// Takes the description by value, so filling in the height does not alter the caller's copy.
// Returns null if the font can't be created; Draw then keeps whatever font the DC has.
std::unique_ptr<CFont> MakeFont(LOGFONT description)
{
    if (description.lfHeight == 0)
        OSPFontPointsToHeightForDisplay(description);
    auto font = std::make_unique<CFont>();
    if (!font->CreateFontIndirect(&description))
        return nullptr;
    return font;
}

LOGFONT DefaultFirstFont(BOOL bold)
{
    LOGFONT description{};
    // Being non-zero, this height is used as it is, in logical units, and MakeFont converts
    // nothing.
    description.lfHeight = -10;
    description.lfWeight = bold ? 800 : 400;
    description.lfQuality = CLEARTYPE_QUALITY;
    std::strncpy(description.lfFaceName, "MS Shell Dlg", sizeof(description.lfFaceName) - 1);
    return description;
}

LOGFONT DefaultSecondFont(BOOL bold)
{
    LOGFONT description{};
    description.lfWidth = 100;  // 10 points, made a height when built
    description.lfWeight = bold ? 800 : 400;
    description.lfQuality = CLEARTYPE_QUALITY;
    std::strncpy(description.lfFaceName, "MS Shell Dlg", sizeof(description.lfFaceName) - 1);
    return description;
}

CSize TextSize(CFont* font, int width, const CString& text, BOOL wrap)
{
    // A very narrow combo box can leave zero or negative room, so the width is held to at least 1.
    // The height of 65536 is there so that it does not limit wrapped text.
    return OSPMeasureTextOnScreen(font, CRect(0, 0, std::max(width, 1), 1 << 16), text, wrap);
}

}  // namespace

// Paints only the closed part of the combo box, through its theme. For a list row it returns
// FALSE, having drawn nothing.
BOOL COCTRLPComboBoxEntryBase::DrawEditFace(COCTRLPComboBox* combo, const DRAWITEMSTRUCT* item)
{
    if (!combo || !item || !(item->itemState & ODS_COMBOBOXEDIT))
        return FALSE;
    return combo->theme.DrawComboBoxItem(combo, reinterpret_cast<const OSPDrawItem*>(item), nullptr, 0,
                                         combo->IsMouseInside());
}

DWORD COCTRLPComboBoxEntryBase::GetUserValue(int index) const
{
    // An index outside 0 to 3 gives 0, which can't be told apart from a stored 0.
    return index >= 0 && index < 4 ? userValues[index] : 0;
}

CSize COCTRLPComboBoxEntrySeparator::Measure(COCTRLPComboBox* combo)
{
    if (!combo || !combo->GetSafeHwnd())
        return CSize(0, 0);
    CRect client;
    combo->GetClientRect(&client);
    // Two lines of one pixel plus the margin above and below: a margin of 3 gives a height of 8.
    return CSize(client.Width(), 2 * margin + 2);
}

void COCTRLPComboBoxEntrySeparator::Draw(COCTRLPComboBox*, const DRAWITEMSTRUCT* item)
{
    CDC* dc = item ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc)
        return;
    CRect rect(item->rcItem);
    rect.DeflateRect(10, 0);
    const int y = rect.top + rect.Height() / 2;
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen highlight(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen* old = dc->SelectObject(&shadow);
    dc->MoveTo(rect.left, y);
    dc->LineTo(rect.right, y);
    dc->SelectObject(&highlight);
    dc->MoveTo(rect.left, y + 1);
    dc->LineTo(rect.right, y + 1);
    dc->LineTo(rect.right, y - 1);  // the step back up at the right end
    // Both pens are locals, so neither may still be selected when the method ends.
    dc->SelectObject(old);
}

COCTRLPComboBoxEntryDualTextBase::COCTRLPComboBoxEntryDualTextBase(int entryKind)
    : COCTRLPComboBoxEntryBase(entryKind),
      firstFont(MakeFont(DefaultFirstFont(TRUE))),
      secondFont(MakeFont(DefaultSecondFont(FALSE)))
{
}

BOOL COCTRLPComboBoxEntryDualTextBase::SetIconById(UINT resourceId, COLORREF transparent)
{
    // The old picture goes before the new one is loaded, so a failed load leaves the entry without
    // a picture.
    bitmap.reset();
    bitmapInfo = BITMAP{};
    auto loaded = std::make_unique<CBitmap>();
    if (!loaded->LoadBitmap(resourceId))
        return FALSE;
    return SetIconBitmap(std::move(loaded), transparent);
}

BOOL COCTRLPComboBoxEntryDualTextBase::SetIcon(LPCTSTR resourceName, COLORREF transparent)
{
    bitmap.reset();
    bitmapInfo = BITMAP{};
    const auto bytes =
        qm::platform::FindNamedResource(qm::platform::kResourceTypeBitmap, resourceName ? resourceName : "");
    // The resource bytes are decoded by QImage and then turned into a CBitmap. As with loading by
    // id, a failure leaves no picture.
    QImage picture;
    if (!bytes || !picture.loadFromData(bytes->data(), static_cast<int>(bytes->size())))
        return FALSE;
    auto loaded = std::make_unique<CBitmap>();
    if (!loaded->CreateFromImage(picture))
        return FALSE;
    return SetIconBitmap(std::move(loaded), transparent);
}

// Takes over the picture. Null removes the present one and still counts as success. A transparent
// colour of 0xFFFFFFFF makes Draw copy the picture as it is, with no colour left out.
BOOL COCTRLPComboBoxEntryDualTextBase::SetIconBitmap(std::unique_ptr<CBitmap> picture, COLORREF transparent)
{
    bitmap = std::move(picture);
    bitmapInfo = BITMAP{};
    if (bitmap)
        bitmap->GetBitmap(&bitmapInfo);
    transparentColor = transparent;
    return TRUE;
}

void COCTRLPComboBoxEntryDualTextBase::SetFirst(LPCTSTR text, COLORREF colour, const LOGFONT& font)
{
    SetFirstText(text, colour);
    SetFirstFont(font);
}

void COCTRLPComboBoxEntryDualTextBase::SetFirst(LPCTSTR text, COLORREF colour, std::unique_ptr<CFont> font)
{
    SetFirstText(text, colour);
    SetFirstFont(std::move(font));
}

void COCTRLPComboBoxEntryDualTextBase::SetSecond(LPCTSTR text, COLORREF colour, const LOGFONT& font)
{
    SetSecondText(text, colour);
    SetSecondFont(font);
}

void COCTRLPComboBoxEntryDualTextBase::SetSecond(LPCTSTR text, COLORREF colour, std::unique_ptr<CFont> font)
{
    SetSecondText(text, colour);
    SetSecondFont(std::move(font));
}

void COCTRLPComboBoxEntryDualTextBase::SetFirstText(LPCTSTR text, COLORREF colour)
{
    firstText = text ? text : "";
    firstColor = colour;
}

void COCTRLPComboBoxEntryDualTextBase::SetSecondText(LPCTSTR text, COLORREF colour)
{
    secondText = text ? text : "";
    secondColor = colour;
}

// The old font is replaced even when the new one can't be created; FALSE then means that the entry
// has no first font.
BOOL COCTRLPComboBoxEntryDualTextBase::SetFirstFont(LOGFONT font)
{
    firstFont = MakeFont(font);
    return firstFont != nullptr;
}

void COCTRLPComboBoxEntryDualTextBase::SetFirstFont(std::unique_ptr<CFont> font)
{
    firstFont = std::move(font);
}

BOOL COCTRLPComboBoxEntryDualTextBase::SetSecondFont(LOGFONT font)
{
    secondFont = MakeFont(font);
    return secondFont != nullptr;
}

void COCTRLPComboBoxEntryDualTextBase::SetSecondFont(std::unique_ptr<CFont> font)
{
    secondFont = std::move(font);
}

// Builds the default font in the chosen weight, so a font set earlier is lost. Call it before
// SetFirstFont, not after.
void COCTRLPComboBoxEntryDualTextBase::SetFirstBold(BOOL bold)
{
    firstFont = MakeFont(DefaultFirstFont(bold));
}

void COCTRLPComboBoxEntryDualTextBase::SetSecondBold(BOOL bold)
{
    secondFont = MakeFont(DefaultSecondFont(bold));
}

// The height is counted from the top of the area and is that of the tallest part: a picture 16
// high beside texts 13 high gives 16. Measure uses only this height, while Draw also uses the
// rectangles.
COCTRLPComboBoxEntryDualTextBase::Layout COCTRLPComboBoxEntryDualTextBase::ComputeLayout(const CRect& area) const
{
    Layout layout;
    int start = area.left;
    if (bitmap && bitmapInfo.bmWidth > 0 && bitmapInfo.bmHeight > 0) {
        layout.bitmap = CRect(area.left, area.top, area.left + bitmapInfo.bmWidth, area.top + bitmapInfo.bmHeight);
        start = layout.bitmap.right + kPictureGap;
    }
    LayoutTexts(start, area.right, area.top, layout);
    const int bottom = std::max({layout.bitmap.bottom, layout.first.bottom, layout.second.bottom});
    layout.height = std::max(0, bottom - area.top);
    return layout;
}

// If both texts fit, the first sits at the left and the second at the right. Otherwise the shorter
// one keeps its full width if it needs no more than a quarter of the room, and if it needs more,
// the room is split three to one in favour of the longer.
void COCTRLPComboBoxEntryDualSingleLineString::LayoutTexts(int start, int right, int top, Layout& layout) const
{
    const int room = right - start;
    const CSize one = TextSize(firstFont.get(), room, firstText, FALSE);
    const CSize two = TextSize(secondFont.get(), room, secondText, FALSE);
    const int w1 = one.cx, w2 = two.cx;
    int firstLeft = start, firstRight = start + w1, secondLeft = right - w2, secondRight = right;
    if (w1 + w2 > room) {
        const double quarter = room / 4.0;
        const int threeQuarters = static_cast<int>(std::floor(3.0 * room / 4.0));
        const int oneQuarter = static_cast<int>(std::floor(quarter));
        if (w1 >= w2 && quarter < w2) {
            // With a room of 200 and widths of 180 and 80, the first ends at 148 and the second
            // starts at 152, a gap of 4.
            firstRight = start + threeQuarters - 2;
            secondLeft = right - oneQuarter + 2;
        } else if (w1 >= w2) {
            // With widths of 180 and 40 the second keeps its 40 and starts at 160, and the first
            // is cut at 156.
            secondLeft = right - w2;
            firstRight = right - w2 - kTextGap;
        } else if (quarter < w1) {
            // The mirror case: widths of 80 and 180 end the first at 48 and start the second at
            // 52.
            firstRight = start + oneQuarter - 2;
            secondLeft = right - threeQuarters + 2;
        } else {
            // With widths of 40 and 180 the first keeps its 40 and the second starts at 44.
            firstRight = start + w1;
            secondLeft = start + w1 + kTextGap;
        }
    }
    layout.first = CRect(firstLeft, top, firstRight, top + one.cy);
    layout.second = CRect(secondLeft, top, secondRight, top + two.cy);
}

void COCTRLPComboBoxEntryDualMultipleLineString::SetWidthRatio(double ratio)
{
    // Held between 0.1 and 0.9 so that neither column vanishes; 0.95 becomes 0.9.
    widthRatio = std::clamp(ratio, 0.1, 0.9);
}

void COCTRLPComboBoxEntryDualMultipleLineString::LayoutTexts(int start, int right, int top, Layout& layout) const
{
    const int room = right - start;
    // With a room of 200 and a ratio of 0.25 the texts wrap at 50 and 150.
    const CSize one = TextSize(firstFont.get(), static_cast<int>(std::floor(room * widthRatio)), firstText, TRUE);
    const CSize two =
        TextSize(secondFont.get(), static_cast<int>(std::floor(room * (1.0 - widthRatio))), secondText, TRUE);
    layout.first = CRect(start, top, start + one.cx, top + one.cy);
    // The second text is placed by its measured width, so a short one sits against the right edge.
    layout.second = CRect(right - two.cx, top, right, top + two.cy);
}

void COCTRLPComboBoxEntryTitleDescription::LayoutTexts(int start, int right, int top, Layout& layout) const
{
    const CSize one = TextSize(firstFont.get(), right - start, firstText, TRUE);
    const CSize two = TextSize(secondFont.get(), right - start - kDescriptionIndent, secondText, TRUE);
    layout.first = CRect(start, top, right, top + one.cy);
    // The description starts one pixel below the title: a title 30 high from top 0 puts it at 31.
    // It is measured with the indent taken off, as it has that much less room to wrap in.
    layout.second = CRect(start + kDescriptionIndent, layout.first.bottom + 1, right, layout.first.bottom + 1 + two.cy);
}

CSize COCTRLPComboBoxEntryDualTextBase::Measure(COCTRLPComboBox* combo)
{
    if (!combo || !combo->GetSafeHwnd())
        return CSize(0, 0);
    CRect client;
    combo->GetClientRect(&client);
    CRect area = client;
    area.DeflateRect(kSideMargin, 0);
    // An open list may show a scroll bar that narrows its rows. Measuring without that width keeps
    // wrapped text from needing more lines than the row was given.
    area.right -= GetSystemMetrics(SM_CXVSCROLL);
    return CSize(client.Width(), ComputeLayout(area).height);
}

void COCTRLPComboBoxEntryDualTextBase::Draw(COCTRLPComboBox* combo, const DRAWITEMSTRUCT* item)
{
    CDC* dc = item ? CDC::FromHandle(item->hDC) : nullptr;
    if (!combo || !combo->GetSafeHwnd() || !dc)
        return;
    const CRect itemRect(item->rcItem);
    CRect area = itemRect;
    area.DeflateRect(kSideMargin, 0);
    Layout layout = ComputeLayout(area);
    // Centres the contents in a row that is taller than they are: 10 spare pixels move them down
    // by 5. Contents that are too tall stay at the top.
    if (const int spare = itemRect.Height() - layout.height; spare > 0) {
        layout.bitmap.OffsetRect(0, spare / 2);
        layout.first.OffsetRect(0, spare / 2);
        layout.second.OffsetRect(0, spare / 2);
    }
    // The DC belongs to the caller, so its colours, mode and font are saved here and put back at
    // the end.
    const COLORREF oldText = dc->GetTextColor();
    const COLORREF oldBack = dc->GetBkColor();
    const int oldMode = dc->GetBkMode();
    CFont* oldFont = dc->GetCurrentFont();
    const bool edit = (item->itemState & ODS_COMBOBOXEDIT) != 0;
    // The edit field counts as not selected even when its state says so, and its background is
    // left as it is.
    const bool selected = !edit && (item->itemState & ODS_SELECTED) != 0;
    if (edit) {
        dc->SetTextColor(firstColor);
    } else if (selected) {
        dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        dc->FillSolidRect(&itemRect, GetSysColor(COLOR_HIGHLIGHT));
    } else {
        dc->SetTextColor(firstColor);
        dc->FillSolidRect(&itemRect, oldBack);
    }
    dc->SetBkMode(TRANSPARENT);
    if (bitmap && !layout.bitmap.IsRectEmpty()) {
        if (transparentColor == 0xFFFFFFFF) {
            CDC memory;
            if (memory.CreateCompatibleDC(dc)) {
                CBitmap* previous = memory.SelectObject(bitmap.get());
                dc->BitBlt(layout.bitmap.left, layout.bitmap.top, bitmapInfo.bmWidth, bitmapInfo.bmHeight, &memory, 0,
                           0, SRCCOPY);
                // The picture must leave the memory DC before that DC is destroyed, and so that it
                // can be selected again at the next draw.
                memory.SelectObject(previous);
            }
        } else {
            OSPDrawTransparentBitmap(dc, bitmap.get(), layout.bitmap.left, layout.bitmap.top, transparentColor);
        }
    }
    const COLORREF secondInk = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : secondColor;
    const UINT oneLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    if (kind == kSingleLine) {
        // Only the left and right edges come from the layout. The full row height is used, because
        // DT_VCENTER does the vertical centring.
        CRect one(layout.first.left, area.top, layout.first.right, area.bottom);
        CRect two(layout.second.left, area.top, area.right, area.bottom);
        if (firstFont)
            dc->SelectObject(firstFont.get());
        dc->DrawText(firstText, &one, oneLine);
        if (secondFont)
            dc->SelectObject(secondFont.get());
        dc->SetTextColor(secondInk);
        dc->DrawText(secondText, &two, oneLine | DT_RIGHT);
    } else if (edit) {
        // The closed combo box has one line, so only the first text is shown, over the full width
        // and with its line breaks turned into spaces.
        CRect one(layout.first.left, area.top, area.right, area.bottom);
        if (firstFont)
            dc->SelectObject(firstFont.get());
        dc->DrawText(OSPWhitespaceToSpaces(firstText), &one, oneLine);
    } else {
        CRect one = layout.first, two = layout.second;
        if (firstFont)
            dc->SelectObject(firstFont.get());
        dc->DrawText(firstText, &one, DT_WORDBREAK | DT_END_ELLIPSIS);
        if (secondFont)
            dc->SelectObject(secondFont.get());
        dc->SetTextColor(secondInk);
        dc->DrawText(secondText, &two, DT_WORDBREAK | DT_END_ELLIPSIS | (kind == kMultipleLine ? DT_RIGHT : 0));
    }
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    if (oldFont)
        dc->SelectObject(oldFont);
}
