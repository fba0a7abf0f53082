/*
 * Drives the tooth chart control through mouse events, its context menu and drawing, and checks
 * the selection it edits, the notifications its owner receives and the resulting pixels. The chart
 * works on a selection record and a teeth definition that belong to the test, reached by pointer,
 * so results can be read straight from those objects. Layout writes the tooth rectangles into the
 * definition, and mouse positions are taken from them, so a layout has to come first. Menu choices
 * are made by a hook that answers in place of the user.
 */
#include "controls/tooth_selection_control.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

#include "controls/teeth_selection_functions.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/menu.h"
#include "tooth_chart_test_support.h"

namespace tooth_selection_control_test {

using qm::test::Received;

// The owner records messages from WM_USER up to WM_USER + 0xFF, so this base plus the highest
// notification index has to stay inside that range.
constexpr UINT kMessage = WM_USER + 10;

// Sets up a chart that edits record in place, reports the affected teeth in changed and sends its
// notifications to owner. Tests call Take to compare and discard the notifications received so
// far.
class ToothChart : public ::testing::Test {
protected:
    // A 330 x 120 chart (10-pixel cells for an adult chart) at (20, 30) in an
    // owner placed at (100, 50) on the screen.
    void SetUp() override
    {
        // Qt needs its application object before the first widget is made.
        qm::platform::ui::EnsureApplication();
        // A copy, because layout stores rectangles in the teeth of the definition; the shared one
        // would carry them over into other tests.
        definition = qm::test::ShippedDefinition();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(100, 50, 500, 250), nullptr, 0));
        ASSERT_TRUE(chart.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(20, 30, 350, 150), &owner, 7));
        chart.owner = &owner;
        // Notification i is sent as message kMessage + i with the number 100 + i in wParam, the
        // form that N(i) builds for comparison.
        for (int i = 0; i < COCTRLPToothSelectionControl::kNotifyCount; ++i)
            chart.notify[i] = {kMessage + static_cast<UINT>(i), static_cast<UINT>(100 + i)};
        chart.notify[0].message = 0;  // mouse moves are tested on their own
        chart.SetTeethDefinition(&definition);
        chart.SetSelection(&record, true);
        chart.changeSelection = &changed;
        chart.clickSelects = TRUE;
        // Without a layout the tooth rectangles are not set yet, and ToothCentre would give no
        // usable point.
        chart.ComputeLayout();
    }
    void TearDown() override
    {
        // The hook is shared by the whole process and refers to local variables of the code that
        // set it, so it must not stay in place after the test.
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        owner.DestroyWindow();
    }
    // Reads the rectangle of the last layout. With the fixture's size, tooth 3 covers x 60 to 80
    // and y 0 to 40, so its centre is (70, 20).
    CPoint ToothCentre(UINT position) { return chart.GetSection()->teeth[position].toothRect.CenterPoint(); }
    LPARAM Screen(CPoint client)
    {
        // Changes the local copy of the point. With the client origin at (120, 80), (70, 20)
        // becomes (190, 100) on the screen.
        chart.ClientToScreen(&client);
        return COCTRLPToothSelectionControl::PackScreenPoint(client);
    }
    std::vector<Received> Take()
    {
        std::vector<Received> taken;
        // The swap empties the owner's list, so the next check sees just what arrives after this
        // call.
        taken.swap(owner.received);
        return taken;
    }
    static Received N(int index, LPARAM lParam = 0)
    {
        return {kMessage + static_cast<UINT>(index), static_cast<WPARAM>(100 + index), lParam};
    }
    // Opens the menu and picks the given command through the hook. Returns the number of items
    // offered, or 0 if no menu came up. Mind the order of the switches: done is last here but
    // comes before groups and teeth in ShowContextMenu.
    UINT Choose(UINT command, bool groups = true, bool teeth = true, bool done = true)
    {
        UINT items = 0;
        qm::platform::ui::SetMenuChoiceHook([&items, command](CMenu& menu) {
            items = static_cast<UINT>(menu.GetMenuItemCount());
            return command;
        });
        chart.ShowContextMenu(10, 10, true, done, groups, teeth);
        return items;
    }

    // The chart keeps pointers to the four members declared before it. Being last it is destroyed
    // first, while they still exist.
    COSPTeethDefinition definition;
    tagOSPTeethSelection record = OSPTeethSelectionEmpty();
    tagOSPTeethSelection changed = OSPTeethSelectionEmpty();
    qm::test::RecordingOwner owner;
    COCTRLPToothSelectionControl chart;
};

// An adult chart is a grid of 33 by 12 cells: teeth are 2 cells wide and 4 high, labels 1 high,
// with a free column in the middle for the midline. Positions 0 to 15 run left to right along the
// top, 16 to 31 right to left along the bottom, so 31 lies below 0.
TEST_F(ToothChart, LaysOutBothArchesOnTheGrid)
{
    const _OSPTeethDefinitionSection* section = chart.GetSection();
    ASSERT_EQ(section, &definition.sections[COSPTeethDefinition::kHumanAdult]);
    struct Case {
        UINT position;
        CRect tooth, label;
    } const cases[] = {
        {0, {0, 0, 20, 40}, {0, 40, 20, 50}},       {7, {140, 0, 160, 40}, {140, 40, 160, 50}},
        {8, {170, 0, 190, 40}, {170, 40, 190, 50}}, {15, {310, 0, 330, 40}, {310, 40, 330, 50}},
        {16, {310, 80, 330, 120}, {310, 70, 330, 80}}, {23, {170, 80, 190, 120}, {170, 70, 190, 80}},
        {24, {140, 80, 160, 120}, {140, 70, 160, 80}}, {31, {0, 80, 20, 120}, {0, 70, 20, 80}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(section->teeth[c.position].toothRect, c.tooth) << c.position;
        EXPECT_EQ(section->teeth[c.position].labelRect, c.label) << c.position;
    }
    // The zone called right is in the left half of the picture, as the patient's right side is
    // when seen from the front.
    EXPECT_EQ(chart.zones[COCTRLPToothSelectionControl::kRightLabel], CRect(50, 50, 100, 70));
    EXPECT_EQ(chart.zones[COCTRLPToothSelectionControl::kBottomZone], CRect(160, 80, 170, 110));
    EXPECT_EQ(chart.midlineX, 165);
    EXPECT_EQ(chart.occlusalY, 60);
    EXPECT_EQ(chart.gridRect, CRect(0, 0, 330, 120));

    // Deciduous: 21 cells across, five teeth a quadrant; centred in the area.
    chart.showAdult = FALSE;
    // The height limits the cell: 120 / 12 is 10, while 330 / 21 would allow 15. The 210 pixels
    // used leave 120 over, hence the offset of 60.
    chart.ComputeLayout();
    const _OSPTeethDefinitionSection* deciduous = chart.GetSection();
    ASSERT_EQ(deciduous, &definition.sections[COSPTeethDefinition::kHumanDeciduous]);
    EXPECT_EQ(deciduous->teeth[5].toothRect, CRect(60 + 110, 0, 60 + 130, 40));   // cell 10, offset 60
    EXPECT_EQ(deciduous->teeth[19].labelRect, CRect(60, 70, 80, 80));
    EXPECT_EQ(chart.midlineX, 60 + 105);

    // 66 x 24 gives cells of 2 pixels in both directions. 32 pixels are too few for 33 columns, so
    // there the cell size is 0.
    const struct {
        CRect client;
        int cell;
    } grids[] = {{{0, 0, 66, 24}, 2}, {{0, 0, 32, 100}, 0}};
    chart.showAdult = TRUE;
    for (const auto& grid : grids) {
        // The rectangle passed in takes the place of the window's own client area, so no window
        // has to be resized.
        chart.ComputeLayout(&grid.client);
        if (grid.cell == 2) {
            EXPECT_EQ(section->teeth[8].toothRect, CRect(34, 0, 38, 8));
            EXPECT_EQ(section->teeth[24].labelRect, CRect(28, 14, 32, 16));
        } else {
            // Nothing fits: every rectangle collapses to at most a pixel.
            for (UINT p = 0; p < 32; ++p) {
                const CRect r = section->teeth[p].toothRect;
                EXPECT_LE(r.Width(), 1) << p;
                EXPECT_LE(r.Height(), 1) << p;
            }
            // With cells of size 0 the zone shrinks to one pixel at the middle of the 32 x 100
            // area.
            EXPECT_EQ(chart.zones[COCTRLPToothSelectionControl::kAllZone], CRect(16, 50, 17, 51));
        }
    }
}

TEST_F(ToothChart, MouseClicksDragsAndZonesSelect)
{
    // One click flips a tooth: notifications 5 (screen point), 2, then 3.
    const CPoint tooth3 = ToothCentre(3);
    qm::test::Click(chart, tooth3);
    EXPECT_EQ(record.adultTeeth, uint64_t{1} << 3);
    EXPECT_EQ(changed.adultTeeth, uint64_t{1} << 3);
    EXPECT_EQ(Take(), (std::vector<Received>{N(5, Screen(tooth3)), N(2), N(3)}));
    // The second click takes the tooth out of the selection again, yet changed still names it: it
    // lists what a click touched, not what is selected now.
    qm::test::Click(chart, tooth3);
    EXPECT_EQ(record.adultTeeth, 0u);
    EXPECT_EQ(changed.adultTeeth, uint64_t{1} << 3);  // the teeth the click changed
    Take();

    // The screen point of the owner's notification is packed x high, y low.
    const CPoint screen(300 - 120, 200 - 80);  // the chart's client origin is at (120, 80)
    // Incoming mouse messages carry x in the low half and y in the high half, the reverse of the
    // notification. The client point (180, 120) plus the origin (120, 80) gives (300, 200).
    chart.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(screen.x, screen.y));
    chart.SendMessage(WM_LBUTTONUP, 0, MAKELONG(screen.x, screen.y));
    EXPECT_EQ(Take().front().lParam, static_cast<LPARAM>((300 << 16) | 200));
    OSPTeethSelectionClear(&record);

    // One bit per position. Right is 0 to 7 with 24 to 31, the two quadrants in the left half of
    // the picture; left is 8 to 23, the top row 0 to 15 and the bottom row 16 to 31.
    const struct {
        const char* name;
        int zone;
        uint64_t mask;
    } zoneClicks[] = {
        {"Right", COCTRLPToothSelectionControl::kRightLabel, 0xFF0000FFu},
        {"Left", COCTRLPToothSelectionControl::kLeftLabel, 0x00FFFF00u},
        {"All", COCTRLPToothSelectionControl::kAllLabel, 0xFFFFFFFFu},
        {"top strip", COCTRLPToothSelectionControl::kTopZone, 0x0000FFFFu},
        {"bottom strip", COCTRLPToothSelectionControl::kBottomZone, 0xFFFF0000u},
    };
    for (const auto& click : zoneClicks) {
        OSPTeethSelectionClear(&record);
        qm::test::Click(chart, chart.zones[click.zone].CenterPoint());
        EXPECT_EQ(record.adultTeeth, click.mask) << click.name;
        EXPECT_EQ(changed.adultTeeth, click.mask) << click.name;
        // Marks show what a press would select and are gone once the release has applied them.
        EXPECT_EQ(chart.CountMarked(), 0u) << click.name;
    }
    Take();

    // A drag over teeth 1 to 4 adds them all, and never removes.
    OSPTeethSelectionClear(&record);
    // Tooth 2 is selected beforehand. A click would flip it off, but a drag leaves it on, and
    // changed includes it as well: 0x1E is teeth 1 to 4.
    OSPTeethSelectionAddTooth(&record, true, 2);
    qm::test::SendMouse(chart, QEvent::MouseButtonPress, ToothCentre(1));
    qm::test::SendMouse(chart, QEvent::MouseMove, ToothCentre(4));
    EXPECT_EQ(chart.GetMarkedMask(), 0x1Eu);
    qm::test::SendMouse(chart, QEvent::MouseButtonRelease, ToothCentre(4));
    EXPECT_EQ(record.adultTeeth, 0x1Eu);
    EXPECT_EQ(changed.adultTeeth, 0x1Eu);

    // Dragged out of the chart: nothing is selected, notification 3 still comes.
    Take();
    OSPTeethSelectionClear(&record);
    // Leaving the chart before the release cancels the selection of tooth 5. The owner still
    // learns that the action ended, as the last of three notifications.
    qm::test::SendMouse(chart, QEvent::MouseButtonPress, ToothCentre(5));
    qm::test::SendMouse(chart, QEvent::MouseMove, CPoint(-5, 400));
    qm::test::SendMouse(chart, QEvent::MouseButtonRelease, CPoint(-5, 400));
    EXPECT_EQ(record.adultTeeth, 0u);
    const std::vector<Received> out = Take();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2], N(3));

    // Without clickSelects a click only marks while pressed; markOnly keeps the selection.
    chart.clickSelects = FALSE;
    // Notification 3 is missing here and in the markOnly case below: both clicks report the point
    // and the marks but apply nothing to the selection.
    qm::test::Click(chart, tooth3);
    EXPECT_EQ(record.adultTeeth, 0u);
    EXPECT_EQ(Take(), (std::vector<Received>{N(5, Screen(tooth3)), N(2)}));
    chart.clickSelects = TRUE;
    chart.markOnly = TRUE;
    qm::test::Click(chart, tooth3);
    EXPECT_EQ(record.adultTeeth, 0u);
    EXPECT_EQ(Take(), (std::vector<Received>{N(5, Screen(tooth3)), N(2)}));
    chart.markOnly = FALSE;

    // The right button and the mouse moves only tell the owner.
    chart.notify[0].message = kMessage;
    qm::test::SendMouse(chart, QEvent::MouseMove, ToothCentre(9));
    EXPECT_EQ(chart.GetSection()->teeth[9].state, COCTRLPToothSelectionControl::kHot);
    qm::test::SendMouse(chart, QEvent::MouseButtonPress, ToothCentre(9), Qt::RightButton);
    EXPECT_EQ(Take(), (std::vector<Received>{N(0, Screen(ToothCentre(9))), N(4, Screen(ToothCentre(9)))}));
    // Pointing at a zone highlights the teeth of its quadrant, so tooth 9 stays hot while tooth 0
    // in another quadrant does not become so.
    qm::test::SendMouse(chart, QEvent::MouseMove, chart.zones[COCTRLPToothSelectionControl::kLeftZone].CenterPoint());
    EXPECT_EQ(chart.GetSection()->teeth[9].state, COCTRLPToothSelectionControl::kHot);  // quadrant 2
    EXPECT_EQ(chart.GetSection()->teeth[0].state, 0u);
    // Sent directly, since the test moves no real pointer out of the window; the highlight has to
    // go with it.
    chart.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(chart.GetSection()->teeth[9].state, 0u);

    // A chart without a selection changes nothing.
    chart.SetSelection(nullptr, false);
    OSPTeethSelectionClear(&changed);
    // changed was cleared just before, so a click that still wrote to it would be seen.
    qm::test::Click(chart, tooth3);
    EXPECT_EQ(changed.adultTeeth, 0u);
}

TEST_F(ToothChart, MenuCommandsChangeTheSelectionOrTheMarks)
{
    // Commands 101 to 110 act on groups and add to what is selected: 103 turns 0x1 into 0xFFFF01.
    // From 200 an adult tooth is flipped, from 300 a deciduous one, by position: 319 is tooth 19,
    // bit 0x80000. Clearing with 101 reports no changed teeth.
    struct Case {
        UINT command;
        bool adult;
        uint64_t before, after, changed;
    } const cases[] = {
        {101, true, 0xF0, 0, 0},
        {102, true, 0x1, 0xFFFFFFFF, 0xFFFFFFFF},
        {103, true, 0x1, 0xFFFF01, 0xFFFF00},
        {104, true, 0, 0xFF0000FF, 0xFF0000FF},
        {105, true, 0, 0xFFFF, 0xFFFF},
        {106, true, 0, 0xFFFF0000, 0xFFFF0000},
        {107, true, 0, 0xFF, 0xFF},
        {110, true, 0, 0xFF000000, 0xFF000000},
        {200, true, 0x3, 0x2, 0x1},
        {231, true, 0, 0x80000000, 0x80000000},
        {300, false, 0, 0x1, 0x1},
        {319, false, 0x1, 0x80001, 0x80000},
        {102, false, 0, 0xFFFFF, 0xFFFFF},
        {108, false, 0, 0x3E0, 0x3E0},
    };
    for (const Case& c : cases) {
        chart.showAdult = c.adult;
        // showAdult is written directly as a field, so the layout made for the other set of teeth
        // has to be marked stale by hand.
        chart.InvalidateLayout();
        record.adultTeeth = c.adult ? c.before : 0;
        record.deciduousTeeth = c.adult ? 0 : c.before;
        // Starts with a leftover 0x5, so a command that added to changed instead of replacing it
        // would give a wrong mask: 200 has to leave exactly 0x1.
        changed.adultTeeth = changed.deciduousTeeth = 0x5;
        Take();
        Choose(c.command);
        EXPECT_EQ(c.adult ? record.adultTeeth : record.deciduousTeeth, c.after) << c.command;
        EXPECT_EQ(c.adult ? changed.adultTeeth : changed.deciduousTeeth, c.changed) << c.command;
        EXPECT_EQ(Take(), (std::vector<Received>{N(2), N(3)})) << c.command;
    }

    // markOnly: the same commands mark, and only notification 2 comes.
    chart.showAdult = TRUE;
    chart.InvalidateLayout();
    chart.ComputeLayout();
    chart.markOnly = TRUE;
    record.adultTeeth = 0x1;
    // In markOnly mode 103 marks teeth 8 to 23, 205 adds tooth 5 (0x20) and 101 removes the marks,
    // while the selection keeps its 0x1.
    Choose(103);
    EXPECT_EQ(chart.GetMarkedMask(), 0xFFFF00u);
    Choose(205);
    EXPECT_EQ(chart.GetMarkedMask(), 0xFFFF20u);
    Choose(101);
    EXPECT_EQ(chart.GetMarkedMask(), 0u);
    EXPECT_EQ(record.adultTeeth, 0x1u);
    EXPECT_EQ(Take(), (std::vector<Received>{N(2), N(2), N(2)}));
    // "&Clear Selections" is not offered in markOnly mode.
    const UINT withoutClear = Choose(0);
    chart.markOnly = FALSE;
    EXPECT_EQ(Choose(0), withoutClear + 1);
    // The marks were empty after 101, so the 0x1 now comes from the selection, which still holds
    // tooth 0.
    Choose(111);
    EXPECT_EQ(chart.GetMarkedMask(), 0x1u);
    EXPECT_EQ(Take(), (std::vector<Received>{N(2), N(3)}));

    // Formats and species: no notification.
    Choose(12);
    EXPECT_EQ(record.adultFormat, 2u);
    Choose(23);
    EXPECT_EQ(record.deciduousFormat, 3u);
    Choose(4);
    EXPECT_EQ(chart.species, 2u);
    EXPECT_EQ(record.species, 2u);
    Choose(2);
    EXPECT_EQ(chart.species, 0u);
    EXPECT_FALSE(chart.showAdult);
    Choose(1);
    EXPECT_TRUE(chart.showAdult);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ToothChart, MenuOffersChecksAndGreys)
{
    // The items are copied out while the hook has the menu, and the list is replaced whenever
    // another menu is shown.
    std::vector<std::pair<UINT, UINT>> seen;  // (id, state)
    CString label200;
    qm::platform::ui::SetMenuChoiceHook([&](CMenu& menu) {
        seen.clear();
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
            seen.emplace_back(menu.GetMenuItemID(i), menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION));
        menu.GetMenuString(200, label200, MF_BYCOMMAND);
        return 0u;
    });
    record.adultFormat = 1;
    chart.ShowContextMenu(0, 0, true, true, true, true);
    // Looks an item up by id and returns its state flags, or -1 if the menu does not contain it.
    const auto state = [&](UINT id) {
        for (const auto& [item, s] : seen)
            if (item == id)
                return static_cast<int>(s);
        return -1;
    };
    EXPECT_TRUE(state(1) & MF_CHECKED);
    EXPECT_TRUE(state(11) & MF_CHECKED);
    EXPECT_FALSE(state(10) & MF_CHECKED);
    EXPECT_TRUE(state(20) & MF_CHECKED);
    EXPECT_EQ(state(300), -1);
    EXPECT_STREQ(label200, "Select 1-8");
    EXPECT_EQ(seen.size(), 1 + 9 + 1 + 32 + 2 + 1 + 6 + 1 + 3 + 1 + 4u);

    // For species 3 the formats of human teeth do not apply, so those items are still listed but
    // greyed. The group commands are left out because their switch is false.
    chart.SetSpecies(3);
    chart.ShowContextMenu(0, 0, true, false, false, false);
    EXPECT_TRUE(state(5) & MF_CHECKED);
    for (UINT id : {10u, 11u, 12u, 20u, 21u, 22u, 23u})
        EXPECT_TRUE(state(static_cast<int>(id)) & MF_GRAYED) << id;
    EXPECT_EQ(state(101), -1);
    chart.speciesLock = 2;
    chart.ShowContextMenu(0, 0, false, false, false, false);
    EXPECT_EQ(state(1), -1);
    EXPECT_EQ(state(3), -1);
    // Nine items remain once the species entries, groups, teeth and closing item are gone.
    EXPECT_EQ(seen.size(), 1 + 3 + 1 + 4u);

    // No selection: no menu at all.
    bool shown = false;
    // The hook runs when a menu is about to be shown, so the flag stays false if ShowContextMenu
    // gives up before that.
    qm::platform::ui::SetMenuChoiceHook([&](CMenu&) {
        shown = true;
        return 0u;
    });
    chart.SetSelection(nullptr, false);
    chart.ShowContextMenu(0, 0, true, true, true, true);
    EXPECT_FALSE(shown);
}

TEST_F(ToothChart, DisabledChartDrawsInTheShadowColour)
{
    // Renders the widget into an image without needing it on the screen. The pixel at x = 165 lies
    // on the midline, where the cross is drawn.
    const auto crossPixel = [&] {
        QImage shot(330, 120, QImage::Format_RGB32);
        chart.GetWidget()->render(&shot);
        return QColor(shot.pixel(165, 10));
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The cross of an enabled chart has half the brightness of the button face: a channel of 240
    // would be drawn as 120.
    EXPECT_EQ(crossPixel(), QColor(GetRValue(face) / 2, GetGValue(face) / 2, GetBValue(face) / 2));
    chart.Enable(FALSE);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(crossPixel(), QColor(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow)));
}

TEST_F(ToothChart, AnimalWithoutItsSectionShowsEmptyTeeth)
{
    chart.SetSpecies(2);
    chart.ComputeLayout();
    // The first layout still shows the human adult outlines...
    EXPECT_EQ(definition.sections[COSPTeethDefinition::kFeline].toothCount, 32u);
    EXPECT_FALSE(definition.sections[COSPTeethDefinition::kHumanAdult].teeth[0].toothRect.IsRectEmpty());
    // ...and from then on the feline section's teeth without outlines.
    EXPECT_EQ(chart.GetSection(), &definition.sections[COSPTeethDefinition::kFeline]);
    // The second layout works on the feline section. It has 32 teeth, so tooth 31 lands in the
    // same place as in the human adult chart.
    chart.ComputeLayout();
    EXPECT_EQ(definition.sections[COSPTeethDefinition::kFeline].teeth[31].toothRect, CRect(0, 80, 20, 120));
    EXPECT_TRUE(definition.sections[COSPTeethDefinition::kFeline].teeth[31].outline.IsEmpty());
}

// Pixels: a memory device context filled with one colour, drawn into at an offset.
TEST_F(ToothChart, DrawsIntoAnyDeviceContextWithoutBackground)
{
    OSPTeethSelectionAddTooth(&record, true, 0);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&memory, 400, 200));
    CBitmap* old = memory.SelectObject(&bitmap);
    // An unusual fill colour makes any pixel that DrawAt leaves alone easy to recognise.
    memory.FillSolidRect(0, 0, 400, 200, RGB(1, 2, 3));
    // The last two numbers are the right and bottom edges. The area is again 330 x 120, so the
    // cells stay at 10 pixels and all positions shift by (50, 40).
    chart.DrawAt(&memory, 50, 40, 380, 160);
    // The rectangles now belong to the other device context. Dropping the layout keeps them from
    // being used for the window, where they would be off by that shift.
    EXPECT_FALSE(chart.layoutValid);
    EXPECT_FALSE(chart.outlinePointsCurrent);
    // The background is not painted: the corner and the "All" label stay.
    EXPECT_EQ(memory.GetPixel(10, 10), RGB(1, 2, 3));
    bool allTouched = false;
    // The "All" label covers (150, 50) to (180, 70) in the chart, moved here by the drawing
    // offset.
    const CRect all(50 + 150, 40 + 50, 50 + 180, 40 + 70);
    for (int x = all.left; x < all.right; ++x)
        for (int y = all.top; y < all.bottom; ++y)
            if (x != 50 + 165 && y != 40 + 60)  // the cross runs through it
                allTouched |= memory.GetPixel(x, y) != RGB(1, 2, 3);
    EXPECT_FALSE(allTouched);
    // The selected tooth 0 is grey at its centre, 50 + 10, 40 + 20; the cross runs at x = 50 + 165.
    EXPECT_EQ(memory.GetPixel(60, 60), RGB(0x80, 0x80, 0x80));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(memory.GetPixel(50 + 165, 40 + 10), RGB(GetRValue(face) / 2, GetGValue(face) / 2, GetBValue(face) / 2));
    // A bitmap must not be deleted while it is selected into a device context, and bitmap is
    // destroyed before memory at the end of the test.
    memory.SelectObject(old);
    // The next screen paint lays out anew, at the client origin.
    chart.UpdateWindow();
    QImage shot(330, 120, QImage::Format_RGB32);
    chart.GetWidget()->render(&shot);
    EXPECT_TRUE(chart.layoutValid);
    EXPECT_EQ(definition.sections[0].teeth[0].toothRect, CRect(0, 0, 20, 40));
}

}  // namespace tooth_selection_control_test

namespace tooth_selection_control_test {

// The pictures of the README: with QM_UI_DOC_DIR=docs they land in docs/.
TEST(ToothChartScreenshots, AdultAndDeciduousCharts)
{
    // There is no fixture here, so the application object has to be provided before the owner
    // window is created.
    qm::platform::ui::EnsureApplication();
    COSPTeethDefinition definition = qm::test::ShippedDefinition();
    qm::test::RecordingOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 500, 200), nullptr, 0));
    for (const bool adult : {true, false}) {
        tagOSPTeethSelection record = OSPTeethSelectionEmpty();
        record.adultFormat = 2;
        // Selects the eight teeth 16 to 23 of one lower quadrant, plus teeth 2 and 13. The
        // deciduous record below takes 0 to 4 and 12.
        record.adultTeeth = 0x00FF0000 | (uint64_t{1} << 2) | (uint64_t{1} << 13);
        record.deciduousTeeth = 0x1F | (uint64_t{1} << 12);
        COCTRLPToothSelectionControl chart;
        ASSERT_TRUE(chart.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 495, 180), &owner, 1));
        chart.SetTeethDefinition(&definition);
        chart.SetSelection(&record, true);
        chart.showAdult = adult;
        // Selects and places the section for the chosen set of teeth, before marks and the hot
        // state are put on it.
        chart.ComputeLayout();
        // One marked and one hot tooth, neither of them selected, so that the picture shows all
        // three states side by side.
        chart.MarkTooth(adult ? 26 : 16);
        chart.GetSection()->teeth[adult ? 6 : 7].state |= COCTRLPToothSelectionControl::kHot;
        const std::string path =
            qm::test::ScreenshotPath(adult ? "tooth-chart-adult.png" : "tooth-chart-deciduous.png");
        ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(&chart, path));
        QImage shot(QString::fromStdString(path));
        ASSERT_EQ(shot.width(), 495);
        // A selected tooth is filled grey at the centre of its rectangle.
        const CPoint centre = chart.GetSection()->teeth[adult ? 2 : 0].toothRect.CenterPoint();
        EXPECT_EQ(QColor(shot.pixel(centre.x, centre.y)), QColor(0x80, 0x80, 0x80));
        // Closes the window while record still exists and before the next pass creates another
        // chart in the same owner.
        chart.DestroyWindow();
    }
    owner.DestroyWindow();
}

}  // namespace tooth_selection_control_test
