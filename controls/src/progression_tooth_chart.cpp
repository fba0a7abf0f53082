/*
 * Draws numbered progression steps over a tooth selection chart and turns clicks on them into
 * notifications. The base class paints the chart, then DrawOverlay adds lines from a step's teeth
 * to their common centre and a numbered circle there. DrawStepCircle also records the circle in
 * hitAreas, which the left button handlers search, so clicks are matched against the overlay drawn
 * last. While selectionMode is on, left presses, releases and mouse moves go to the base class
 * instead.
 */
#include "controls/progression_tooth_chart.h"

#include <algorithm>

#include "controls/offscreen_dc.h"
#include "controls/teeth_selection_functions.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi.h"

namespace {

// COLORREF keeps red in the lowest byte and blue in the third, so 0x00FFFF is red plus green.
constexpr COLORREF kYellow = 0x00FFFF, kWhite = 0xFFFFFF;

// Entries with another action are not drawn but still use up a number: with actions 0, 1, 0 the
// circles read 1 and 3.
bool Captures(const _OSPToothProgressionEntry& entry) { return entry.action == 0; }

}  // namespace

COCTRLPToothControl_Progression::COCTRLPToothControl_Progression() { stepColors.Build(16); }

COCTRLPToothControl_Progression::~COCTRLPToothControl_Progression() = default;

void COCTRLPToothControl_Progression::SetProgression(COSPToothProgression* newProgression)
{
    // The pointer is kept, not the entries, and each paint reads through it, so the progression
    // must outlive its use here. Null leaves just the base chart.
    progression = newProgression;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// Unites the rectangles of the step's teeth in the current layout. Teeth at (10,10,20,20) and
// (50,30,60,40) give (10,10,60,40), whose centre (35,25) is where lines meet and the circle sits.
// No progression, no layout, a step past the end or no matching tooth gives an empty rectangle,
// which DrawOverlay takes as nothing to draw.
CRect COCTRLPToothControl_Progression::GetStepRect(UINT step) const
{
    CRect united;
    const _OSPTeethDefinitionSection* section = LayoutSection();
    if (progression == nullptr || section == nullptr || step >= progression->entries.size())
        return united;
    const tagOSPTeethSelection& teeth = progression->entries[step].teethSelection;
    const uint64_t mask = IsAdult() ? teeth.adultTeeth : teeth.deciduousTeeth;
    // The smaller count keeps the index inside both the layout section and the chart's own set of
    // teeth.
    const UINT count = std::min(section->toothCount, GetToothCount());
    for (UINT p = 0; p < count; ++p) {
        if (!OSPTestToothBit(mask, p))
            continue;
        const CRect& tooth = section->teeth[p].toothRect;
        if (united.IsRectNull())
            united = tooth;
        else
            united.UnionRect(&united, &tooth);
    }
    return united;
}

// Relies on DrawOverlay having checked the progression, the layout section and the step; nothing
// is checked again here. For a single tooth the line has no length, as the tooth's centre is also
// the step's.
void COCTRLPToothControl_Progression::DrawStepLines(CDC* dc, UINT step, const CRect& stepRect, COLORREF color)
{
    const _OSPTeethDefinitionSection* section = LayoutSection();
    const tagOSPTeethSelection& teeth = progression->entries[step].teethSelection;
    const uint64_t mask = IsAdult() ? teeth.adultTeeth : teeth.deciduousTeeth;
    const UINT count = std::min(section->toothCount, GetToothCount());
    const CPoint centre = stepRect.CenterPoint();
    CPen wide;
    wide.CreatePen(PS_SOLID, 3, color);
    CPen* oldPen = dc->SelectObject(&wide);
    for (UINT p = 0; p < count; ++p) {
        if (!OSPTestToothBit(mask, p))
            continue;
        const CPoint tooth = section->teeth[p].toothRect.CenterPoint();
        dc->MoveTo(tooth);
        dc->LineTo(centre);
    }
    if (showDots) {
        CPen thin;
        thin.CreatePen(PS_SOLID, 1, color);
        CBrush fill;
        fill.CreateSolidBrush(color);
        dc->SelectObject(&thin);
        CBrush* oldBrush = dc->SelectObject(&fill);
        // A second pass puts the dots above all lines of this step. A tooth centred at (35,25)
        // gets the box (31,21,39,29).
        for (UINT p = 0; p < count; ++p) {
            if (!OSPTestToothBit(mask, p))
                continue;
            const CPoint tooth = section->teeth[p].toothRect.CenterPoint();
            dc->Ellipse(tooth.x - 4, tooth.y - 4, tooth.x + 4, tooth.y + 4);
        }
        dc->SelectObject(oldBrush);
    }
    dc->SelectObject(oldPen);
}

void COCTRLPToothControl_Progression::DrawStepCircle(CDC* dc, UINT step, const CRect& stepRect, COLORREF color)
{
    const _OSPToothProgressionEntry& entry = progression->entries[step];
    CString text;
    // Numbers are shown from 1 while steps count from 0: step 9 with flag bit 2 set reads "10*".
    text.Format("%lu", static_cast<unsigned long>(step + 1));
    if (entry.flags & 2)
        text += "*";
    CFont* oldFont = toothLabelFont ? dc->SelectObject(toothLabelFont.get()) : nullptr;
    // Measuring a fixed sample rather than the text gives circles of equal size for one font, so
    // the font must be selected first. The full extent goes to each side of the centre: 20 by 12
    // around (35,25) gives (15,13,55,37).
    const CSize widen = dc->GetTextExtent("00*");
    const CPoint centre = stepRect.CenterPoint();
    CRect circle(centre.x - widen.cx, centre.y - widen.cy, centre.x + widen.cx, centre.y + widen.cy);
    CPen pen;
    pen.CreatePen(PS_SOLID, 3, color);
    CBrush brush;
    // The solid fill covers the lines that meet under the circle, keeping the number readable.
    brush.CreateSolidBrush(highlightFlagged && (entry.flags & 1) ? kYellow : kWhite);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Ellipse(circle);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(COIPColorCycle::ScaleColor(color, 0.75));
    CRect textRect = circle;
    dc->DrawText(text, textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (oldFont)
        dc->SelectObject(oldFont);
    // Stores the zero-based step, not the printed number; the button handlers pass it on in their
    // notifications.
    hitAreas.AddOrUpdate(circle, static_cast<int>(step), 0, 0);
}

void COCTRLPToothControl_Progression::DrawOverlay(CDC* dc)
{
    if (progression == nullptr || dc == nullptr || !GetSafeHwnd() || LayoutSection() == nullptr)
        return;
    // Circles are collected afresh on each drawing, so steps that have moved or gone leave no
    // clickable area behind.
    hitAreas.RemoveAll();
    const UINT count = static_cast<UINT>(progression->entries.size());
    const auto colorOf = [this](UINT step) { return currentOnly ? otherColor : stepColors.GetColor(step); };
    // All lines are drawn before the first circle; in a single pass, the lines of a later step
    // could cross an earlier circle.
    for (UINT i = 0; i < count; ++i) {
        const CRect stepRect = GetStepRect(i);
        if (Captures(progression->entries[i]) && !stepRect.IsRectEmpty())
            DrawStepLines(dc, i, stepRect, colorOf(i));
    }
    for (UINT i = 0; i < count; ++i) {
        const CRect stepRect = GetStepRect(i);
        if (Captures(progression->entries[i]) && !stepRect.IsRectEmpty())
            DrawStepCircle(dc, i, stepRect, colorOf(i));
    }
    // With currentOnly set, the passes above used otherColor throughout, and the current step is
    // now drawn again on top in currentColor. A negative or too large currentStep highlights
    // nothing.
    if (currentOnly && currentStep >= 0 && static_cast<UINT>(currentStep) < count &&
        Captures(progression->entries[currentStep])) {
        const UINT step = static_cast<UINT>(currentStep);
        const CRect stepRect = GetStepRect(step);
        if (!stepRect.IsRectEmpty()) {
            DrawStepLines(dc, step, stepRect, currentColor);
            DrawStepCircle(dc, step, stepRect, currentColor);
        }
    }
}

void COCTRLPToothControl_Progression::PaintBuffered(CDC* dc)
{
    COCTRLPOffscreenDC offscreen(dc, this);
    if (!offscreen.IsReady())
        return;
    CDC& memory = *offscreen.Memory();
    // The chart has to come first, or it would paint over the overlay.
    COCTRLPToothSelectionControl::DrawContents(&memory);
    DrawOverlay(&memory);
}

void COCTRLPToothControl_Progression::DrawAt(CDC* dc, int left, int top, int right, int bottom)
{
    COCTRLPToothSelectionControl::DrawAt(dc, left, top, right, bottom);
    // The rectangles of the print layout are still in the teeth: the overlay
    // follows them, and the next screen paint lays out anew.
    layoutValid = TRUE;
    DrawOverlay(dc);
    layoutValid = FALSE;
}

void COCTRLPToothControl_Progression::OnLButtonDown(UINT flags, CPoint point)
{
    if (selectionMode) {
        COCTRLPToothSelectionControl::OnLButtonDown(flags, point);
        return;
    }
    const _OSPRectangleTrackerEntry* area = hitAreas.HitTest(point);
    hasPressedArea = area != nullptr;
    // Copies the entry instead of keeping the pointer, because a repaint before the release
    // rebuilds hitAreas.
    if (area)
        pressedArea = *area;
    Default();
}

void COCTRLPToothControl_Progression::OnLButtonUp(UINT flags, CPoint point)
{
    if (selectionMode) {
        COCTRLPToothSelectionControl::OnLButtonUp(flags, point);
        return;
    }
    const _OSPRectangleTrackerEntry* area = hitAreas.HitTest(point);
    // Counts as a click only when press and release hit the same rectangle; pressing one circle
    // and releasing on another sends nothing.
    if (hasPressedArea && area != nullptr && area->left == pressedArea.left && area->top == pressedArea.top &&
        area->right == pressedArea.right && area->bottom == pressedArea.bottom)
        Notify(kNotifyLeftButton, area->values[0]);
    // The receiver of the notification may destroy this window, so the default handling runs only
    // if it still exists.
    if (GetSafeHwnd())
        Default();
}

// Windows sends this in place of the second press, so the area is remembered here too. A double
// click on one circle therefore notifies kNotifyLeftButton, kNotifyStep, then kNotifyLeftButton
// again at the second release.
void COCTRLPToothControl_Progression::OnLButtonDblClk(UINT, CPoint point)
{
    if (!selectionMode) {
        const _OSPRectangleTrackerEntry* area = hitAreas.HitTest(point);
        hasPressedArea = area != nullptr;
        if (area) {
            pressedArea = *area;
            Notify(kNotifyStep, area->values[0]);
        }
    }
    if (GetSafeHwnd())
        Default();
}

void COCTRLPToothControl_Progression::OnMouseMove(UINT flags, CPoint point)
{
    if (selectionMode)
        COCTRLPToothSelectionControl::OnMouseMove(flags, point);
    else
        Default();
}

// Goes straight to the default handling, even in selectionMode, without calling the base class
// handler.
void COCTRLPToothControl_Progression::OnRButtonDown(UINT, CPoint) { Default(); }
