/*
 * Draws a tooth chart and turns mouse and menu input into changes of a selection record held by
 * pointer. Layout is lazy: a change of size, species or record drops layoutValid, and the next
 * paint or mouse event recomputes the rectangles, which are stored in the teeth of the definition.
 * The mouse sets two passing state bits on those teeth, kHot and kMarked; releasing the button
 * applies the marks to the record and then clears them. The owner is told through synchronous
 * messages. Menu command numbers are assigned in TrackContextMenu and decoded in ApplyCommand, so
 * both must agree.
 */
#include "controls/tooth_selection_control.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/offscreen_dc.h"
#include "controls/teeth_selection_functions.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/menu.h"
#include "utility/tooth_text.h"
#include "utility/translator.h"

namespace {

// Rows from top to bottom: 4 for upper teeth, 1 for their labels, 2 for the middle band, 1 for
// lower labels and 4 for lower teeth. GridOf and the zone tables rely on this split.
constexpr int kGridHeight = 12;

// Right and bottom are exclusive: a tooth two units wide at the left edge is {0, 0, 2, 4}.
struct GridRect {
    int left, top, right, bottom;
};

// Zone rectangles in grid units, adult and deciduous charts.
constexpr GridRect kAdultZones[COCTRLPToothSelectionControl::kZoneCount] = {
    {5, 5, 10, 7}, {23, 5, 28, 7}, {15, 5, 18, 7}, {2, 5, 12, 7},
    {21, 5, 31, 7}, {15, 5, 18, 7}, {16, 0, 17, 5}, {16, 8, 17, 11}};
// Laid out for a grid 21 units wide, ten teeth of two units plus a middle column; the adult table
// uses 33, sixteen teeth plus the column. ComputeLayout must pair each table with its width.
constexpr GridRect kDeciduousZones[COCTRLPToothSelectionControl::kZoneCount] = {
    {3, 5, 7, 7}, {14, 5, 18, 7}, {9, 5, 12, 7}, {2, 5, 8, 7},
    {13, 5, 19, 7}, {9, 5, 12, 7}, {10, 0, 11, 5}, {10, 8, 11, 11}};

// Gives 0 outside 0 to 63, where the shift would be undefined. A tooth with a negative index
// therefore never matches a mask.
uint64_t Bit(int position) { return position >= 0 && position < 64 ? uint64_t{1} << position : 0; }

// Grid rectangles of the tooth and its label at a position.
void GridOf(UINT position, UINT perQuadrant, int width, GridRect& tooth, GridRect& label)
{
    const UINT q = perQuadrant;
    // Places a tooth of the upper left part of the screen; the other three parts are reached by
    // mirroring its result.
    const auto first = [](UINT p, GridRect& t, GridRect& l) {
        const int x = static_cast<int>(2 * p);
        t = {x, 0, x + 2, 4};
        l = {x, 4, x + 2, 5};
    };
    const auto mirrorAcross = [width](GridRect r) { return GridRect{width - r.right, r.top, width - r.left, r.bottom}; };
    const auto mirrorDown = [](GridRect r) {
        return GridRect{r.left, kGridHeight - r.bottom, r.right, kGridHeight - r.top};
    };
    // Positions run clockwise on the screen from the upper left. With 8 per quadrant and width 33,
    // position 7 covers columns 14 to 16, position 8 mirrors that to 17 to 19, and column 16 to 17
    // stays free for the midline.
    if (position < q) {
        first(position, tooth, label);
    } else if (position < 2 * q) {
        first(q - 1 - (position - q), tooth, label);
        tooth = mirrorAcross(tooth);
        label = mirrorAcross(label);
    } else if (position < 3 * q) {
        // The third quadrant lies under the second in reverse order: position 16 takes the place
        // of 15, columns 31 to 33, and moves from rows 0 to 4 down to rows 8 to 12.
        GridOf(2 * q - 1 - (position - 2 * q), q, width, tooth, label);
        tooth = mirrorDown(tooth);
        label = mirrorDown(label);
    } else {
        first(q - 1 - (position - 3 * q), tooth, label);
        tooth = mirrorDown(tooth);
        label = mirrorDown(label);
    }
}

CRect Scale(const GridRect& r, int cell, int dx, int dy)
{
    // With a cell of 0 pixels all edges would coincide; forcing the far edges to 1 keeps each
    // rectangle one pixel wide and high.
    const auto edge = [cell](int v) { return v * cell == 0 ? 1 : v * cell; };
    return CRect(r.left * cell + dx, r.top * cell + dy, edge(r.right) + dx, edge(r.bottom) + dy);
}

COLORREF HalfOf(COLORREF color)
{
    // White gives (127, 127, 127). A black or nearly black background would halve to black and
    // hide the cross, so white is used there.
    const COLORREF half = RGB(GetRValue(color) / 2, GetGValue(color) / 2, GetBValue(color) / 2);
    return half == 0 ? RGB(255, 255, 255) : half;
}

// A bold font of 12 points, narrowed until the sample fits the rectangle.
std::unique_ptr<CFont> FitFont(CDC* dc, const CRect& rect, const char* sample)
{
    const int dpi = dc->GetDeviceCaps(LOGPIXELSY);
    LOGFONT lf{};
    // A positive height in pixels: 120/720 of an inch is 12 points, which is 16 pixels at 96 dpi.
    lf.lfHeight = dpi * 120 / 720;
    lf.lfWeight = FW_EXTRABOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    // Copies at most LF_FACESIZE - 1 characters; the zeroed struct supplies the terminator.
    std::strncpy(lf.lfFaceName, "MS Shell Dlg", LF_FACESIZE - 1);
    {
        CFont probe;
        probe.CreateFontIndirect(&lf);
        CFont* old = dc->SelectObject(&probe);
        const int textWidth = dc->GetTextExtent(sample).cx;
        // The probe has to leave the device context before it goes out of scope, because GDI does
        // not delete a font that is still selected.
        dc->SelectObject(old);
        const int available = rect.Width() - 12;
        // Scales height by the ratio of widths: 16 pixels high with a sample 60 wide and 45
        // available becomes 12. The 12 pixels taken off the rectangle are the side margins.
        if (textWidth > 0 && textWidth >= available)
            lf.lfHeight = static_cast<LONG>(std::lround(static_cast<double>(lf.lfHeight) * available / textWidth));
    }
    // A rectangle narrower than the margins would give a negative height,
    // which names a larger font: it gets the smallest size instead.
    if (lf.lfHeight <= 0)
        lf.lfHeight = dpi * 40 / 720;
    auto font = std::make_unique<CFont>();
    // On failure the caller keeps a null pointer, and the drawing code then stays with the font
    // already in the device context.
    if (!font->CreateFontIndirect(&lf))
        return nullptr;
    return font;
}

}  // namespace

COCTRLPToothSelectionControl::COCTRLPToothSelectionControl() { background.SetSolid(); }

COCTRLPToothSelectionControl::~COCTRLPToothSelectionControl() = default;

UINT COCTRLPToothSelectionControl::GetToothCount() const { return OSPGetToothCount(species, IsAdult()); }

UINT COCTRLPToothSelectionControl::GetTeethPerQuadrant() const
{
    return OSPGetTeethPerQuadrant(species, IsAdult());
}

_OSPTeethDefinitionSection* COCTRLPToothSelectionControl::GetSection() const
{
    if (teethDefinition == nullptr)
        return nullptr;
    _OSPTeethDefinitionSection* section =
        teethDefinition->GetSection(COSPTeethDefinition::SectionIndex(species, species != 0 || showAdult));
    // A missing or empty section is replaced by the human adult one, so a species without teeth of
    // its own still shows a chart.
    if (section == nullptr || section->toothCount == 0)
        section = &teethDefinition->sections[COSPTeethDefinition::kHumanAdult];
    return section;
}

_OSPTeethDefinitionSection* COCTRLPToothSelectionControl::LayoutSection() const
{
    if (teethDefinition == nullptr)
        return nullptr;
    // While a layout is valid, its recorded slot is used instead of choosing again: ComputeLayout
    // may fill sections after choosing, and a fresh choice could then land on teeth whose
    // rectangles were never computed.
    return layoutValid && m_layoutSlot >= 0 ? teethDefinition->GetSection(m_layoutSlot) : GetSection();
}

UINT COCTRLPToothSelectionControl::LaidOutTeeth() const
{
    const _OSPTeethDefinitionSection* section = LayoutSection();
    // Same limit as the loop in ComputeLayout, so drawing and hit testing touch only teeth that
    // were given rectangles.
    return section ? std::min(section->toothCount, GetToothCount()) : 0;
}

LPARAM COCTRLPToothSelectionControl::PackScreenPoint(CPoint screen)
{
    // x goes into the high word and y into the low one, the reverse of MAKELPARAM: (3, 5) becomes
    // 0x00030005. Masking y stops the sign bits of a negative value from overwriting x.
    const DWORD packed = (static_cast<DWORD>(screen.x) << 16) | (static_cast<DWORD>(screen.y) & 0xFFFF);
    return static_cast<LPARAM>(packed);
}

LPARAM COCTRLPToothSelectionControl::ScreenPointOf(CPoint client) const
{
    ClientToScreen(&client);
    return PackScreenPoint(client);
}

void COCTRLPToothSelectionControl::Notify(int index, LPARAM lParam)
{
    // A message number of 0 means the event is not wanted. SendMessage returns only after the
    // owner has handled it, so the owner's code runs in the middle of the calling method.
    if (owner != nullptr && notify[index].message != 0)
        owner->SendMessage(notify[index].message, notify[index].wParam, lParam);
}

void COCTRLPToothSelectionControl::SetSelection(tagOSPTeethSelection* record, bool takeSpecies)
{
    selection = record;
    // Without takeSpecies the control keeps its own species, which may then differ from the one in
    // the record.
    if (takeSpecies && record != nullptr)
        species = record->species;
    InvalidateLayout();
}

void COCTRLPToothSelectionControl::SetTeethDefinition(COSPTeethDefinition* definition)
{
    teethDefinition = definition;
    // Clears hot and marked bits that the definition may still carry from earlier use. Only the
    // section about to be shown is reset.
    if (_OSPTeethDefinitionSection* section = GetSection())
        for (UINT i = 0; i < section->toothCount; ++i)
            section->teeth[i].state = 0;
    InvalidateLayout();
}

void COCTRLPToothSelectionControl::SetSpecies(UINT newSpecies)
{
    species = newSpecies;
    if (selection != nullptr)
        selection->species = newSpecies;
    InvalidateLayout();
}

void COCTRLPToothSelectionControl::ShowDeciduousForSpecies(bool lock)
{
    // Only species 0 gets the deciduous chart here; other species stay on adult. The species must
    // therefore be set before this call, as ApplyCommand does.
    showAdult = species != 0;
    // Any value but 0 removes the chart and species entries from the context menu.
    speciesLock = lock ? 2 : 0;
    InvalidateLayout();
}

void COCTRLPToothSelectionControl::InvalidateLayout()
{
    // Only drops the flag; ComputeLayout runs at the next paint or mouse event, so several changes
    // in a row cost one layout.
    layoutValid = FALSE;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COCTRLPToothSelectionControl::Enable(BOOL enable)
{
    EnableWindow(enable);
    Invalidate(FALSE);
}

void COCTRLPToothSelectionControl::ResetState()
{
    ClearMarks();
    ClearHot();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

uint64_t COCTRLPToothSelectionControl::GetMarkedMask() const
{
    uint64_t mask = 0;
    const _OSPTeethDefinitionSection* section = LayoutSection();
    // Bit p stands for position p in the section. Positions from 64 up add nothing, because Bit
    // returns 0 for them.
    for (UINT p = 0; section && p < section->toothCount; ++p)
        if (section->teeth[p].state & kMarked)
            mask |= Bit(static_cast<int>(p));
    return mask;
}

UINT COCTRLPToothSelectionControl::CountMarked() const { return OSPCountToothBits(GetMarkedMask()); }

// Only adds, so marked teeth that were selected before stay selected. changeSelection is emptied
// first and ends up holding just the teeth of this action. In markOnly mode the record stays as it
// is and no message goes out.
void COCTRLPToothSelectionControl::AddMarked()
{
    if (selection == nullptr || markOnly)
        return;
    const bool adult = IsAdult();
    if (changeSelection != nullptr)
        OSPTeethSelectionClear(changeSelection);
    const uint64_t marked = GetMarkedMask();
    for (UINT p = 0; p < 64; ++p) {
        if (!OSPTestToothBit(marked, p))
            continue;
        OSPTeethSelectionAddTooth(selection, adult, p);
        OSPTeethSelectionAddTooth(changeSelection, adult, p);
    }
    Notify(kNotifySelectionChanged, 0);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COCTRLPToothSelectionControl::ToggleMarked()
{
    if (selection == nullptr || markOnly)
        return;
    const bool adult = IsAdult();
    if (changeSelection != nullptr)
        OSPTeethSelectionClear(changeSelection);
    const uint64_t marked = GetMarkedMask();
    for (UINT p = 0; p < 64; ++p) {
        if (!OSPTestToothBit(marked, p))
            continue;
        // Since changeSelection starts empty, toggling sets the bit there even when the same tooth
        // is being switched off in selection: it records what was touched, not the new state.
        OSPTeethSelectionToggleTooth(selection, adult, p);
        OSPTeethSelectionToggleTooth(changeSelection, adult, p);
    }
    Notify(kNotifySelectionChanged, 0);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COCTRLPToothSelectionControl::MarkTooth(UINT position)
{
    _OSPTeethDefinitionSection* section = LayoutSection();
    if (section != nullptr && position < section->toothCount)
        section->teeth[position].state |= kMarked;
}

void COCTRLPToothSelectionControl::ClearMarks()
{
    _OSPTeethDefinitionSection* section = LayoutSection();
    for (UINT p = 0; section && p < section->toothCount; ++p)
        section->teeth[p].state &= ~kMarked;
}

void COCTRLPToothSelectionControl::ClearHot()
{
    _OSPTeethDefinitionSection* section = LayoutSection();
    for (UINT p = 0; section && p < section->toothCount; ++p)
        section->teeth[p].state &= ~kHot;
}

void COCTRLPToothSelectionControl::MarkSelected()
{
    _OSPTeethDefinitionSection* section = LayoutSection();
    for (UINT p = 0; section && p < section->toothCount; ++p) {
        _OSPToothDefinition& tooth = section->teeth[p];
        // Adds marks to those already present. Teeth with a negative index are passed over, as
        // they have no number to look up in the record.
        if (tooth.index >= 0 && OSPTeethSelectionIsToothSelected(selection, IsAdult(), static_cast<UINT>(tooth.index)))
            tooth.state |= kMarked;
    }
}

// Replaces the bit on the whole section: teeth outside the chosen quadrants lose it. Callers need
// no clearing step, and four false values clear it everywhere.
void COCTRLPToothSelectionControl::SetStateByQuadrants(uint32_t bit, const bool quadrants[4])
{
    _OSPTeethDefinitionSection* section = LayoutSection();
    const UINT recordSpecies = selection ? selection->species : species;
    uint64_t mask = 0;
    for (int q = 1; q <= 4; ++q)
        if (quadrants[q - 1])
            mask |= OSPGetQuadrantMask(recordSpecies, IsAdult(), q);
    for (UINT p = 0; section && p < section->toothCount; ++p) {
        _OSPToothDefinition& tooth = section->teeth[p];
        if (mask & Bit(tooth.index))
            tooth.state |= bit;
        else
            tooth.state &= ~bit;
    }
}

void COCTRLPToothSelectionControl::MarkQuadrants(bool q1, bool q2, bool q3, bool q4)
{
    const bool quadrants[4] = {q1, q2, q3, q4};
    SetStateByQuadrants(kMarked, quadrants);
}

void COCTRLPToothSelectionControl::HotQuadrants(bool q1, bool q2, bool q3, bool q4)
{
    const bool quadrants[4] = {q1, q2, q3, q4};
    SetStateByQuadrants(kHot, quadrants);
}

void COCTRLPToothSelectionControl::HotToothAt(CPoint point)
{
    _OSPTeethDefinitionSection* section = LayoutSection();
    const UINT count = LaidOutTeeth();
    for (UINT p = 0; section && p < count; ++p) {
        _OSPToothDefinition& tooth = section->teeth[p];
        // Adjacent rectangles share no pixel, since PtInRect leaves out the right and bottom
        // edges, so the first hit is the only one. Earlier hot teeth are not cleared here; the
        // caller does that first.
        if (tooth.toothRect.PtInRect(point) || tooth.labelRect.PtInRect(point)) {
            tooth.state |= kHot;
            return;
        }
    }
}

void COCTRLPToothSelectionControl::MarkRect(CPoint from, CPoint to)
{
    CRect dragged(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y));
    // IntersectRect reports nothing for an empty rectangle, so a plain click at (40, 30) is
    // widened to (40, 30, 41, 31) to hit the tooth under it.
    if (dragged.Width() < 1)
        dragged.right = dragged.left + 1;
    if (dragged.Height() < 1)
        dragged.bottom = dragged.top + 1;
    _OSPTeethDefinitionSection* section = LayoutSection();
    const UINT count = LaidOutTeeth();
    for (UINT p = 0; section && p < count; ++p) {
        _OSPToothDefinition& tooth = section->teeth[p];
        CRect meet;
        if (meet.IntersectRect(&tooth.toothRect, &dragged) || meet.IntersectRect(&tooth.labelRect, &dragged))
            tooth.state |= kMarked;
    }
}

void COCTRLPToothSelectionControl::ComputeLayout(const RECT* rect)
{
    if (!GetSafeHwnd())
        return;
    CRect bounds;
    if (rect != nullptr)
        bounds = *rect;
    else
        GetClientRect(bounds);
    // The fonts are fitted to label rectangles that are about to change, so CreateFonts has to
    // build them again.
    sideLabelFont.reset();
    toothLabelFont.reset();
    const bool adult = IsAdult();
    const int width = adult ? 33 : 21;
    const UINT perQuadrant = GetTeethPerQuadrant();
    // The largest whole cell that fits both ways, with the rest split into margins. An adult chart
    // in 660 by 300 gives min(20, 25) = 20, so dx is 0 and dy is (300 - 240) / 2 = 30.
    const int cell = std::min(bounds.Width() / width, bounds.Height() / kGridHeight);
    const int dx = bounds.left + (bounds.Width() - cell * width) / 2;
    const int dy = bounds.top + (bounds.Height() - cell * kGridHeight) / 2;
    const GridRect* zoneGrid = adult ? kAdultZones : kDeciduousZones;
    for (int z = 0; z < kZoneCount; ++z)
        zones[z] = Scale(zoneGrid[z], cell, dx, dy);
    gridRect = Scale(GridRect{0, 0, width, kGridHeight}, cell, dx, dy);

    // The section shown is the one chosen before the species' sections grow.
    _OSPTeethDefinitionSection* section = GetSection();
    m_layoutSlot = -1;
    if (teethDefinition != nullptr && section != nullptr) {
        // Kept as an index into sections, which LayoutSection uses until the next layout.
        m_layoutSlot = static_cast<int>(section - teethDefinition->sections);
        teethDefinition->EnsureSpeciesSections(species);
        const UINT count = std::min(section->toothCount, GetToothCount());
        for (UINT p = 0; p < count; ++p) {
            GridRect tooth{}, label{};
            GridOf(p, perQuadrant, width, tooth, label);
            section->teeth[p].toothRect = Scale(tooth, cell, dx, dy);
            section->teeth[p].labelRect = Scale(label, cell, dx, dy);
        }
    }
    // The middle of the free column: with cell 20 and dx 0 on the adult chart, 320 + 10 = 330. The
    // horizontal line lies at row 6 of 12.
    midlineX = dx + cell * (adult ? 16 : 10) + cell / 2;
    occlusalY = dy + cell * 6;
    area = bounds;
    layoutValid = TRUE;
    // Tells DrawTooth that outlines placed for the previous rectangles must be placed again.
    outlinePointsCurrent = FALSE;
}

void COCTRLPToothSelectionControl::CreateFonts(CDC* dc)
{
    if (dc == nullptr)
        return;
    // Only a missing font is built, so repeated paints reuse it. ComputeLayout must have run
    // before, because it supplies the rectangles measured here.
    if (!sideLabelFont)
        sideLabelFont = FitFont(dc, zones[kRightLabel], "Right");
    if (!toothLabelFont) {
        const UINT recordSpecies = selection ? selection->species : 0;
        // The sample stands for the widest label expected: two wide letters, a letter and a digit,
        // or a single letter, depending on the species in the record.
        const char* sample = recordSpecies == 1 || recordSpecies == 3   ? "WW"
                             : recordSpecies == 2 || recordSpecies == 4 ? "W1"
                                                                        : "W";
        CRect labelRect;
        if (const _OSPTeethDefinitionSection* section = LayoutSection(); section && section->toothCount > 0)
            labelRect = section->teeth[0].labelRect;
        toothLabelFont = FitFont(dc, labelRect, sample);
    }
}

void COCTRLPToothSelectionControl::DrawCross(CDC* dc, bool enabled)
{
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, enabled ? HalfOf(background.m_color) : GetSysColor(COLOR_BTNSHADOW));
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(midlineX, gridRect.top);
    dc->LineTo(midlineX, gridRect.bottom);
    dc->MoveTo(gridRect.left, occlusalY);
    dc->LineTo(gridRect.right, occlusalY);
    dc->SelectObject(old);
}

void COCTRLPToothSelectionControl::DrawSideLabels(CDC* dc, bool enabled, bool withAll)
{
    CFont* oldFont = sideLabelFont ? dc->SelectObject(sideLabelFont.get()) : nullptr;
    dc->SetTextColor(enabled ? textColor : GetSysColor(COLOR_BTNSHADOW));
    // The opaque background blanks out the cross behind each word, which is why the cross is drawn
    // before the labels.
    dc->SetBkMode(OPAQUE);
    dc->SetBkColor(background.m_color);
    const struct {
        int zone;
        const char* word;
    } labels[] = {{kRightLabel, "Right"}, {kLeftLabel, "Left"}, {kAllLabel, "All"}};
    for (const auto& label : labels) {
        if (label.zone == kAllLabel && !withAll)
            continue;
        CString text;
        text.Format(" %s ", OSPTranslate(label.word).GetString());
        CRect r = zones[label.zone];
        dc->DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
    if (oldFont)
        dc->SelectObject(oldFont);
}

void COCTRLPToothSelectionControl::DrawTooth(CDC* dc, _OSPToothDefinition& tooth, bool enabled)
{
    // A mark wins over hot when both bits are set, here and in the label below.
    if (tooth.state & kMarked)
        dc->FillSolidRect(tooth.toothRect, markFillColor);
    else if (tooth.state & kHot)
        dc->FillSolidRect(tooth.toothRect, hotFillColor);
    // Without an outline neither shape nor label is drawn; only the fill above can appear.
    if (tooth.outline.IsEmpty())
        return;
    const bool adult = IsAdult();
    const bool selected =
        tooth.index >= 0 && OSPTeethSelectionIsToothSelected(selection, adult, static_cast<UINT>(tooth.index));
    CBrush brush;
    brush.CreateSolidBrush(selected ? selectedToothColor : toothColor);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    CPen wide, thin;
    wide.CreatePen(PS_SOLID, 3, enabled ? RGB(0x80, 0x80, 0x80) : shadow);
    thin.CreatePen(PS_SOLID, 1, enabled ? RGB(0, 0, 0) : shadow);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&wide);
    CRect shape = tooth.toothRect;
    shape.DeflateRect(3, 3);
    if (drawEllipses) {
        dc->Ellipse(shape);
        // The same shape is drawn twice, first with a 3 pixel pen and then with a 1 pixel pen,
        // leaving a thin dark line inside a softer border.
        dc->SelectObject(&thin);
        dc->Ellipse(shape);
    } else {
        tooth.outline.DrawCentered(dc, shape, outlinePointsCurrent);
        dc->SelectObject(&thin);
        // TRUE because the pass just before has already placed the points for this same shape.
        tooth.outline.DrawCentered(dc, shape, TRUE);
    }
    // Pens and brush are locals, so they have to be deselected before they are destroyed at the
    // end of the method.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);

    const UINT adultFormat = selection ? selection->adultFormat : 0;
    const UINT deciduousFormat = selection ? selection->deciduousFormat : 0;
    const CString label = tooth.index >= 0 ? OSPGetToothLabel(species, adultFormat, deciduousFormat, adult,
                                                              static_cast<UINT>(tooth.index))
                                           : CString();
    COLORREF color = textColor;
    if (!enabled) {
        color = shadow;
    } else if (tooth.state & kMarked) {
        dc->FillSolidRect(tooth.labelRect, markFillColor);
        color = markTextColor;
    } else if (tooth.state & kHot) {
        dc->FillSolidRect(tooth.labelRect, hotFillColor);
        color = hotTextColor;
    }
    CFont* oldFont = toothLabelFont ? dc->SelectObject(toothLabelFont.get()) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(color);
    CRect r = tooth.labelRect;
    dc->DrawText(label, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    if (oldFont)
        dc->SelectObject(oldFont);
}

void COCTRLPToothSelectionControl::DrawContents(CDC* dc)
{
    if (!GetSafeHwnd() || dc == nullptr)
        return;
    // Layout comes first, since it drops the fonts and sets the rectangles they are fitted to.
    if (!layoutValid)
        ComputeLayout();
    if (!sideLabelFont || !toothLabelFont) {
        // Text is measured on the window's own device context, not on the one passed in, which
        // PaintBuffered makes a memory context.
        CClientDC windowDC(this);
        CreateFonts(&windowDC);
    }
    CRect client;
    GetClientRect(client);
    background.Draw(this, dc, client);
    const bool enabled = IsWindowEnabled() != FALSE;
    DrawCross(dc, enabled);
    DrawSideLabels(dc, enabled, true);
    _OSPTeethDefinitionSection* section = LayoutSection();
    const UINT count = LaidOutTeeth();
    for (UINT p = 0; section && p < count; ++p)
        DrawTooth(dc, section->teeth[p], enabled);
    // Until the next layout, later paints can reuse the outline points placed in this one.
    outlinePointsCurrent = TRUE;
}

void COCTRLPToothSelectionControl::PaintBuffered(CDC* dc)
{
    COCTRLPOffscreenDC offscreen(dc, this);
    if (!offscreen.IsReady())
        return;
    DrawContents(offscreen.Memory());
}

// Draws the chart at a place on any device context, without background or the "All" label. It
// borrows the control's layout fields for this, so the window's own layout is lost and has to be
// computed again.
void COCTRLPToothSelectionControl::DrawAt(CDC* dc, int left, int top, int right, int bottom)
{
    if (!GetSafeHwnd() || dc == nullptr)
        return;
    outlinePointsCurrent = FALSE;
    const CRect size(0, 0, right - left, bottom - top);
    // Laid out at the origin and shifted afterwards: an adult chart drawn at left 100 and 660 by
    // 300 in size has its midline at 330, moved to 430.
    ComputeLayout(&size);
    // Uses the target's context so that font heights follow its resolution, which may differ from
    // the screen's.
    CreateFonts(dc);
    for (CRect& zone : zones)
        zone.OffsetRect(left, top);
    gridRect.OffsetRect(left, top);
    area.OffsetRect(left, top);
    midlineX += left;
    occlusalY += top;
    _OSPTeethDefinitionSection* section = LayoutSection();
    const UINT count = LaidOutTeeth();
    for (UINT p = 0; section && p < count; ++p) {
        section->teeth[p].toothRect.OffsetRect(left, top);
        section->teeth[p].labelRect.OffsetRect(left, top);
    }
    const bool enabled = IsWindowEnabled() != FALSE;
    DrawCross(dc, enabled);
    DrawSideLabels(dc, enabled, false);
    for (UINT p = 0; section && p < count; ++p)
        DrawTooth(dc, section->teeth[p], enabled);
    // The rectangles now belong to the other target. Left valid, they would send window painting
    // and hit testing to the wrong places.
    layoutValid = FALSE;
    outlinePointsCurrent = FALSE;
}

void COCTRLPToothSelectionControl::OnPaint()
{
    CPaintDC dc(this);
    PaintBuffered(&dc);
}

// Reports the background as erased, since DrawContents paints the full client area; erasing it
// separately would cause flicker.
BOOL COCTRLPToothSelectionControl::OnEraseBkgnd(CDC*) { return TRUE; }

void COCTRLPToothSelectionControl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    InvalidateLayout();
}

void COCTRLPToothSelectionControl::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    Invalidate(FALSE);
}

int COCTRLPToothSelectionControl::ZoneAt(CPoint point) const
{
    for (int z = kRightZone; z <= kBottomZone; ++z)
        if (zones[z].PtInRect(point))
            return z;
    return -1;
}

// Fills entries 0 to 3 for quadrants 1 to 4. The right side is quadrants 1 and 4 and appears at
// the left of the screen, as when facing the patient; a top zone gives 1 and 2.
void COCTRLPToothSelectionControl::ZoneQuadrants(int zone, bool quadrants[4])
{
    const bool right = zone == kRightZone, left = zone == kLeftZone, all = zone == kAllZone;
    const bool top = zone == kTopZone, bottom = zone == kBottomZone;
    quadrants[0] = right || all || top;
    quadrants[1] = left || all || top;
    quadrants[2] = left || all || bottom;
    quadrants[3] = right || all || bottom;
}

void COCTRLPToothSelectionControl::UpdateDrag(CPoint point)
{
    if (!layoutValid)
        ComputeLayout();
    if (area.PtInRect(dragStart) && area.PtInRect(point)) {
        // The starting point decides the mode for the whole drag: begun on a zone it marks that
        // zone's quadrants wherever the pointer is, begun elsewhere it marks the teeth the dragged
        // rectangle touches.
        const int zone = ZoneAt(dragStart);
        if (zone >= 0) {
            bool quadrants[4];
            ZoneQuadrants(zone, quadrants);
            SetStateByQuadrants(kMarked, quadrants);
        } else {
            // Marks are rebuilt from the start point on each move, so shrinking the rectangle
            // unmarks teeth again.
            ClearMarks();
            MarkRect(dragStart, point);
        }
    } else {
        // Leaving the chart area drops the marks, so releasing the button there leaves the
        // selection as it was.
        ClearMarks();
    }
    Invalidate(FALSE);
}

void COCTRLPToothSelectionControl::OnLButtonDown(UINT, CPoint point)
{
    dragStart = point;
    dragging = TRUE;
    Notify(kNotifyLeftButton, ScreenPointOf(point));
    // The owner has just run inside Notify and may have destroyed the window, so the handle is
    // tested before it is used.
    if (!GetSafeHwnd())
        return;
    // Keeps mouse messages coming while the pointer is outside the window, so the release that
    // ends the drag is not missed.
    SetCapture();
    ClearHot();
    UpdateDrag(point);
}

void COCTRLPToothSelectionControl::OnMouseMove(UINT flags, CPoint point)
{
    if (dragging) {
        UpdateDrag(point);
    } else {
        mouseTracker.OnMouseMove(this, flags, point);
        if (!layoutValid)
            ComputeLayout();
        const int zone = ZoneAt(point);
        if (zone >= 0) {
            bool quadrants[4];
            ZoneQuadrants(zone, quadrants);
            SetStateByQuadrants(kHot, quadrants);
        } else {
            // HotToothAt only sets a bit, so the previous hot tooth has to be cleared first. The
            // quadrant branch needs no such step.
            ClearHot();
            HotToothAt(point);
        }
        Invalidate(FALSE);
    }
    // Notify makes the same test; doing it here as well saves the coordinate conversion on each
    // move when nobody listens.
    if (owner != nullptr && notify[kNotifyMouseMove].message != 0)
        Notify(kNotifyMouseMove, ScreenPointOf(point));
}

void COCTRLPToothSelectionControl::OnLButtonUp(UINT, CPoint)
{
    if (!dragging)
        return;
    dragging = FALSE;
    // Sent while the marks are still set, so the owner can read them through GetMarkedMask before
    // they are applied and cleared.
    Notify(kNotifyButtonUp, 0);
    if (!GetSafeHwnd())
        return;
    if (clickSelects) {
        // Several marked teeth are only added, while a single one is toggled: dragging over three
        // teeth, two of them selected, selects all three, and clicking a selected tooth deselects
        // it.
        if (CountMarked() > 1)
            AddMarked();
        else
            ToggleMarked();
    }
    // Must follow AddMarked and ToggleMarked, which take their teeth from the marks.
    ClearMarks();
    Invalidate(FALSE);
    if (GetCapture() == this)
        ReleaseCapture();
}

void COCTRLPToothSelectionControl::OnRButtonDown(UINT, CPoint point) { Notify(kNotifyRightButton, ScreenPointOf(point)); }

void COCTRLPToothSelectionControl::OnMouseLeave()
{
    // Reset so that the tracker starts afresh when the pointer comes back.
    mouseTracker.Reset();
    ClearHot();
    Invalidate(FALSE);
}

void COCTRLPToothSelectionControl::ShowContextMenu(int x, int y, bool offerSelection, bool offerDone,
                                                   bool offerGroups, bool offerTeeth)
{
    TrackContextMenu(x, y, offerSelection, offerDone, offerGroups, offerTeeth);
}

void COCTRLPToothSelectionControl::TrackContextMenu(int x, int y, bool offerSelection, bool offerDone,
                                                    bool offerGroups, bool offerTeeth)
{
    if (selection == nullptr || !GetSafeHwnd())
        return;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    const auto item = [&menu](UINT id, const char* text) { menu.AppendMenu(MF_STRING, id, OSPTranslate(text)); };
    const bool adult = IsAdult();
    if (offerSelection && (offerGroups || offerTeeth) && !markOnly)
        item(101, "&Clear Selections");
    if (offerSelection && offerGroups) {
        item(102, "&Select All");
        item(103, "Select Left Side");
        item(104, "Select Right Side");
        item(105, "Select Top");
        item(106, "Select Bottom");
        for (int q = 1; q <= 4; ++q) {
            CString text;
            text.Format("Select Q%d", q);
            // Gives 107 to 110 for quadrants 1 to 4; ApplyCommand subtracts 107 to get the array
            // index.
            item(106 + q, text);
        }
        menu.AppendMenu(MF_SEPARATOR);
    }
    if (offerSelection && offerTeeth) {
        // The item number is 200 or 300 plus the position, so the adult tooth at position 5 is
        // 205. The two ranges stay apart from each other and from the other commands.
        const UINT count = adult ? 32 : 20, first = adult ? 200 : 300;
        for (UINT p = 0; p < count; ++p) {
            CString teeth;
            OSPGetTeethDescriptionFromMasks(teeth, adult ? Bit(static_cast<int>(p)) : 0,
                                            adult ? 0 : Bit(static_cast<int>(p)), selection->species, nullptr,
                                            selection->adultFormat, selection->deciduousFormat);
            CString text;
            text.Format(OSPTranslateFormat("Select %s").GetString(), teeth.GetString());
            menu.AppendMenu(MF_STRING, first + p, text);
        }
    }
    if (offerSelection && offerDone) {
        if (offerGroups || offerTeeth)
            menu.AppendMenu(MF_SEPARATOR);
        item(111, "Done Selecting");
    }
    if (offerSelection)
        menu.AppendMenu(MF_SEPARATOR);
    if (speciesLock == 0 && offerDentitions) {
        item(1, "&Adult Tooth Control");
        item(2, "&Deciduous Tooth Control");
    }
    if (speciesLock == 0 && offerSpecies) {
        item(3, "General &Veterinary Tooth Control");
        item(4, "&Feline Tooth Control");
        item(5, "&Canine Tooth Control");
        item(6, "&Equine Tooth Control");
    }
    menu.AppendMenu(MF_SEPARATOR);
    item(10, "Universal Adult Format");
    item(11, "International Adult Format");
    item(12, "British Adult Format");
    menu.AppendMenu(MF_SEPARATOR);
    item(20, "Universal Deciduous Format");
    item(21, "International Deciduous Format");
    item(22, "British Deciduous Format");
    item(23, "Palmer Deciduous Format");

    // Inverse of kSpecies in ApplyCommand: species 0 maps to item 1 or 2 by chart, and species 1
    // to 4 map to items 3 to 6. A larger number gives 0, and nothing is checked.
    const UINT speciesItem = species == 0 ? (showAdult ? 1 : 2) : species <= 4 ? species + 2 : 0;
    if (speciesItem != 0)
        menu.CheckMenuItem(speciesItem, MF_BYCOMMAND | MF_CHECKED);
    if (species == 0) {
        // A format beyond the items offered falls back to the first, so adult format 2 checks item
        // 12 and 7 checks item 10.
        menu.CheckMenuItem(selection->adultFormat <= 2 ? 10 + selection->adultFormat : 10, MF_BYCOMMAND | MF_CHECKED);
        menu.CheckMenuItem(selection->deciduousFormat <= 3 ? 20 + selection->deciduousFormat : 20,
                           MF_BYCOMMAND | MF_CHECKED);
    } else {
        // Other species offer no choice of format: the universal items are shown as checked and
        // all seven are greyed.
        menu.CheckMenuItem(10, MF_BYCOMMAND | MF_CHECKED);
        menu.CheckMenuItem(20, MF_BYCOMMAND | MF_CHECKED);
        for (UINT id : {10u, 11u, 12u, 20u, 21u, 22u, 23u})
            menu.EnableMenuItem(id, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
    }
    const UINT command =
        static_cast<UINT>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, this));
    if (command != 0)
        ApplyCommand(command);
}

// Needs a selection record for the format commands, which write to it directly; TrackContextMenu
// has already returned when there is none.
void COCTRLPToothSelectionControl::ApplyCommand(UINT command)
{
    if (command >= 1 && command <= 6) {
        static constexpr UINT kSpecies[] = {0, 0, 1, 2, 3, 4};
        // Runs before the chart is chosen, because ShowDeciduousForSpecies reads species. Command
        // 2 sets species 0, and the call below then switches to the deciduous chart.
        SetSpecies(kSpecies[command - 1]);
        if (command == 2)
            ShowDeciduousForSpecies(false);
        else
            showAdult = TRUE;
        speciesLock = 0;
        InvalidateLayout();
        return;
    }
    if ((command >= 10 && command <= 12) || (command >= 20 && command <= 23)) {
        if (command <= 12)
            selection->adultFormat = command - 10;
        else
            selection->deciduousFormat = command - 20;
        InvalidateLayout();  // the label font is fitted to the labels
        return;
    }
    if (command == 111) {
        // Copies the selection into marks so that the owner can read the final teeth from them
        // when the messages arrive. The record itself is not changed.
        MarkSelected();
        Invalidate(FALSE);
        Notify(kNotifyButtonUp, 0);
        Notify(kNotifySelectionChanged, 0);
        return;
    }
    const bool adult = IsAdult();
    bool quadrants[4] = {false, false, false, false};
    bool all = false, clear = false;
    int position = -1;
    switch (command) {
    case 101: clear = true; break;
    case 102: all = true; quadrants[0] = quadrants[1] = quadrants[2] = quadrants[3] = true; break;
    case 103: quadrants[1] = quadrants[2] = true; break;
    case 104: quadrants[0] = quadrants[3] = true; break;
    case 105: quadrants[0] = quadrants[1] = true; break;
    case 106: quadrants[2] = quadrants[3] = true; break;
    case 107: case 108: case 109: case 110: quadrants[command - 107] = true; break;
    default:
        if (command >= 200 && command <= 231)
            position = static_cast<int>(command - 200);
        else if (command >= 300 && command <= 319)
            position = static_cast<int>(command - 300);
        else
            return;
    }
    // In this mode only marks change and kNotifySelectionChanged is not sent. Choosing one tooth
    // adds to the marks, while choosing quadrants replaces them.
    if (markOnly) {
        if (clear)
            ClearMarks();
        else if (position >= 0)
            MarkTooth(static_cast<UINT>(position));
        else
            MarkQuadrants(quadrants[0], quadrants[1], quadrants[2], quadrants[3]);
        Notify(kNotifyButtonUp, 0);
        Invalidate(FALSE);
        return;
    }
    if (changeSelection != nullptr)
        OSPTeethSelectionClear(changeSelection);
    // The same action runs on both records, and changeSelection was emptied just before. Toggling
    // an already selected tooth removes it from selection but sets it in changeSelection, which
    // thus names the tooth touched; after a clear it is empty.
    for (tagOSPTeethSelection* record : {selection, changeSelection}) {
        if (record == nullptr)
            continue;
        if (clear) {
            OSPTeethSelectionClear(record);
        } else if (all) {
            OSPTeethSelectionSelectAll(record, adult);
        } else if (position >= 0) {
            OSPTeethSelectionToggleTooth(record, adult, static_cast<UINT>(position));
        } else {
            for (int q = 1; q <= 4; ++q)
                if (quadrants[q - 1])
                    OSPTeethSelectionSelectQuadrant(record, adult, q);
        }
    }
    Notify(kNotifyButtonUp, 0);
    Notify(kNotifySelectionChanged, 0);
    Invalidate(FALSE);
}
