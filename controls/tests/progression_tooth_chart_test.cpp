#include "controls/progression_tooth_chart.h"

#include <gtest/gtest.h>

#include <QImage>

#include "controls/teeth_selection_functions.h"
#include "tooth_chart_test_support.h"

namespace progression_tooth_chart_test {

using qm::test::Received;

constexpr UINT kMessage = WM_USER + 20;

_OSPToothProgressionEntry Step(UINT action, uint64_t adult, uint64_t deciduous = 0, UINT flags = 0)
{
    _OSPToothProgressionEntry entry{};
    entry.action = action;
    entry.flags = flags;
    OSPTeethSelectionSet(&entry.teethSelection, 0, 0, adult, 0, deciduous);
    return entry;
}

uint64_t Bit(int p) { return uint64_t{1} << p; }

class ProgressionChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        definition = qm::test::ShippedDefinition();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(100, 50, 500, 250), nullptr, 0));
        ASSERT_TRUE(chart.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 330, 120), &owner, 8));
        chart.owner = &owner;
        for (int i = 0; i < COCTRLPToothSelectionControl::kNotifyCount; ++i)
            chart.notify[i] = {kMessage + static_cast<UINT>(i), 0};
        chart.notify[0].message = 0;
        chart.SetTeethDefinition(&definition);
        chart.SetSelection(&record, true);
        chart.SetProgression(&progression);
    }
    void TearDown() override { owner.DestroyWindow(); }
    QImage Paint()
    {
        QImage shot(330, 120, QImage::Format_RGB32);
        chart.GetWidget()->render(&shot);
        return shot;
    }
    static QColor Q(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
    CPoint ToothCentre(UINT p) { return definition.sections[0].teeth[p].toothRect.CenterPoint(); }

    COSPTeethDefinition definition;
    tagOSPTeethSelection record = OSPTeethSelectionEmpty();
    COSPToothProgression progression;
    qm::test::RecordingOwner owner;
    COCTRLPToothControl_Progression chart;
};

TEST_F(ProgressionChart, StepColoursRepeatAfterSixteen)
{
    // Step i joins an upper tooth and the lower tooth below it (columns 0 to
    // 15, then again 0 to 3): the dots sit at the tooth centres.
    for (int i = 0; i < 20; ++i) {
        const int column = i % 16;
        const int lower = column < 8 ? 31 - column : 16 + (15 - column);
        progression.entries.push_back(Step(0, Bit(column) | Bit(lower)));
    }
    const QImage shot = Paint();
    EXPECT_EQ(chart.stepColors.GetColor(0), RGB(255, 0, 0));
    EXPECT_EQ(chart.stepColors.GetColor(6), RGB(191, 0, 0));
    EXPECT_EQ(chart.stepColors.GetColor(16), chart.stepColors.GetColor(0));
    // Steps 17 and 18 (indices 16, 17) were drawn last in columns 0 and 1.
    EXPECT_EQ(QColor(shot.pixel(ToothCentre(0).x, ToothCentre(0).y)), Q(chart.stepColors.GetColor(0)));
    EXPECT_EQ(QColor(shot.pixel(ToothCentre(1).x, ToothCentre(1).y)), Q(RGB(0, 200, 0)));
    EXPECT_EQ(QColor(shot.pixel(ToothCentre(9).x, ToothCentre(9).y)), Q(chart.stepColors.GetColor(9)));
    EXPECT_EQ(chart.hitAreas.GetCount(), 16);  // steps on the same teeth share one circle
    const CPoint circle = chart.GetStepRect(0).CenterPoint();
    const _OSPRectangleTrackerEntry* area = chart.hitAreas.HitTest(circle);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->values[0], 16);  // the later step owns it
}

TEST_F(ProgressionChart, CirclesAreClickedAndDoubleClicked)
{
    // Upper and lower teeth of one column each, so the dots stand clear of the circles.
    progression.entries = {Step(0, Bit(2) | Bit(29)), Step(1, Bit(10)), Step(0, 0, Bit(4)),
                           Step(0, Bit(12) | Bit(19), 0, 3)};
    chart.highlightFlagged = TRUE;
    const QImage shot = Paint();
    EXPECT_EQ(chart.hitAreas.GetCount(), 2);  // prompts and deciduous-only steps draw nothing
    const CPoint first = chart.GetStepRect(0).CenterPoint();
    const CPoint flagged = chart.GetStepRect(3).CenterPoint();
    const _OSPRectangleTrackerEntry* flaggedArea = chart.hitAreas.HitTest(flagged);
    ASSERT_NE(flaggedArea, nullptr);
    EXPECT_EQ(flaggedArea->values[0], 3);
    const int quarter = (flaggedArea->right - flaggedArea->left) / 4;
    EXPECT_EQ(QColor(shot.pixel(flaggedArea->left + quarter, flagged.y)), QColor(255, 255, 0));  // yellow fill
    EXPECT_EQ(QColor(shot.pixel(first.x - quarter, first.y)), QColor(255, 255, 255));
    EXPECT_TRUE(chart.GetStepRect(2).IsRectEmpty());

    qm::test::Click(chart, first);
    EXPECT_EQ(owner.received, (std::vector<Received>{{kMessage + 5, 0, 0}}));
    owner.received.clear();
    qm::test::Click(chart, flagged);
    EXPECT_EQ(owner.received, (std::vector<Received>{{kMessage + 5, 0, 3}}));
    owner.received.clear();

    // Pressed on a circle, released off it: nothing.
    qm::test::SendMouse(chart, QEvent::MouseButtonPress, first);
    qm::test::SendMouse(chart, QEvent::MouseButtonRelease, CPoint(300, 110));
    EXPECT_TRUE(owner.received.empty());

    // A double click: 5 on the first release, 6 on the second press, 5 on its release.
    qm::test::SendMouse(chart, QEvent::MouseButtonPress, first);
    qm::test::SendMouse(chart, QEvent::MouseButtonRelease, first);
    qm::test::SendMouse(chart, QEvent::MouseButtonDblClick, first);
    qm::test::SendMouse(chart, QEvent::MouseButtonRelease, first);
    EXPECT_EQ(owner.received, (std::vector<Received>{{kMessage + 5, 0, 0}, {kMessage + 6, 0, 0}, {kMessage + 5, 0, 0}}));
    owner.received.clear();

    // In selection mode the mouse selects teeth and no step is reported.
    chart.selectionMode = TRUE;
    chart.clickSelects = TRUE;
    qm::test::Click(chart, ToothCentre(7));
    EXPECT_EQ(record.adultTeeth, Bit(7));
    // 5 with the screen point (not a step index), then 2 and 3.
    CPoint screen = ToothCentre(7);
    chart.ClientToScreen(&screen);
    EXPECT_EQ(owner.received, (std::vector<Received>{{kMessage + 5, 0, COCTRLPToothSelectionControl::PackScreenPoint(screen)},
                                                     {kMessage + 2, 0, 0},
                                                     {kMessage + 3, 0, 0}}));

    // The current step alone in its colour over the others in silver.
    chart.selectionMode = FALSE;
    chart.currentOnly = TRUE;
    chart.currentStep = 3;
    const QImage current = Paint();
    EXPECT_EQ(QColor(current.pixel(ToothCentre(2).x, ToothCentre(2).y)), Q(chart.otherColor));
    EXPECT_EQ(QColor(current.pixel(ToothCentre(12).x, ToothCentre(12).y)), Q(chart.currentColor));
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(&chart, qm::test::ScreenshotPath("tooth-chart-progression.png")));
}

}  // namespace progression_tooth_chart_test
