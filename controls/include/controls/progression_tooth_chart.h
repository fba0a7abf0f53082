// A tooth progression over the chart: for every step that captures given
// teeth, coloured lines join its teeth to a numbered circle in their midst.
// A click or double click on a circle picks that step; in selection mode the
// mouse selects teeth as on the plain chart.
#pragma once

#include <memory>

#include "controls/tooth_progression.h"
#include "controls/tooth_selection_control.h"
#include "imaging/color_cycle.h"
#include "utility/rect_trackers.h"

class COCTRLPToothControl_Progression : public COCTRLPToothSelectionControl {
public:
    COCTRLPToothControl_Progression();
    ~COCTRLPToothControl_Progression() override;

    void SetProgression(COSPToothProgression* newProgression);
    void PaintBuffered(CDC* dc) override;
    void DrawAt(CDC* dc, int left, int top, int right, int bottom) override;
    void DrawOverlay(CDC* dc);
    // The union of the tooth rectangles of the step's teeth in the shown
    // dentition; empty when none of them is shown.
    CRect GetStepRect(UINT step) const;

    COSPToothProgression* progression = nullptr;  // borrowed
    COIPColorCycle stepColors;  // step i takes colour i modulo 16
    BOOL showDots = TRUE;
    BOOL highlightFlagged = FALSE;
    BOOL currentOnly = FALSE;
    COLORREF currentColor = 0xFF0000;
    COLORREF otherColor = 0xC0C0C0;
    int currentStep = 0;
    COSPRectangleTracker hitAreas;  // circles of the last paint, value 1 the step
    BOOL hasPressedArea = FALSE;
    _OSPRectangleTrackerEntry pressedArea{};
    BOOL selectionMode = FALSE;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;

private:
    void DrawStepLines(CDC* dc, UINT step, const CRect& stepRect, COLORREF color);
    void DrawStepCircle(CDC* dc, UINT step, const CRect& stepRect, COLORREF color);
};

// The chart the acquisition, progression and layout dialogs create.
class COCTRLPToothControl_HumanProgression : public COCTRLPToothControl_Progression {};
