// The dental chart: one dentition (human adult or deciduous, or one of four
// animal species) drawn as two arches of tooth outlines from a teeth
// definition, with the labels of the chosen numbering, a midline cross and
// the side labels "Right", "Left" and "All". The operator clicks teeth,
// drags over them, clicks the side labels or the midline strips for whole
// quadrants and uses a pop-up menu. The chart edits a record its owner lends
// it and tells the owner by the configured (message, wParam) pairs.
//
// Owners set the public fields after construction; the record, the changed
// teeth record and the teeth definition stay theirs (each chart needs its
// own copy of the definition: the chart writes its layout into the teeth).
#pragma once

#include <memory>

#include "controls/teeth_definition.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background.h"
#include "utility_ui/message_pump.h"
#include "utility/teeth_selection.h"

class CFont;

class COCTRLPToothSelectionControl : public CWnd {
public:
    // Notification indices into `notify`.
    enum {
        kNotifyMouseMove = 0,  // lParam: screen point
        kNotifyUnused = 1,
        kNotifyButtonUp = 2,   // left button released, menu command done
        kNotifySelectionChanged = 3,
        kNotifyRightButton = 4,  // lParam: screen point
        kNotifyLeftButton = 5,   // lParam: screen point
        kNotifyStep = 6,         // the progression charts
        kNotifyCount = 7
    };
    // Zone rectangles, in this order.
    enum { kRightLabel, kLeftLabel, kAllLabel, kRightZone, kLeftZone, kAllZone, kTopZone, kBottomZone, kZoneCount };
    // Tooth state bits.
    static constexpr uint32_t kMarked = 1, kHot = 2;

    struct Notification {
        UINT message = 0x400;
        UINT wParam = 0;
    };

    COCTRLPToothSelectionControl();
    ~COCTRLPToothSelectionControl() override;

    COSPMouseTracker mouseTracker;
    BYTE drawEllipses = FALSE;
    BYTE clickSelects = FALSE;
    BYTE markOnly = FALSE;
    UINT species = 0;
    BYTE offerDentitions = TRUE;
    BYTE offerSpecies = TRUE;
    UINT speciesLock = 0;
    BYTE showAdult = TRUE;
    tagOSPTeethSelection* selection = nullptr;
    tagOSPTeethSelection* changeSelection = nullptr;
    COSPTeethDefinition* teethDefinition = nullptr;
    COSPBackground background;
    COLORREF hotFillColor = 0x00FFFF;
    COLORREF hotTextColor = 0;
    COLORREF markFillColor = 0xFF0000;
    COLORREF markTextColor = 0xFFFFFF;
    COLORREF textColor = 0;
    COLORREF selectedToothColor = 0x808080;
    COLORREF toothColor = 0xFFFFFF;
    std::unique_ptr<CFont> sideLabelFont;
    std::unique_ptr<CFont> toothLabelFont;
    CWnd* owner = nullptr;
    Notification notify[kNotifyCount];
    BYTE dragging = FALSE;
    CPoint dragStart;
    BYTE layoutValid = FALSE;
    BYTE outlinePointsCurrent = FALSE;
    CRect area;
    CRect zones[kZoneCount];
    int midlineX = 0;
    int occlusalY = 0;
    CRect gridRect;

    // Set-up; each repaints when the window exists.
    void SetSelection(tagOSPTeethSelection* record, bool takeSpecies);
    void SetTeethDefinition(COSPTeethDefinition* definition);
    void SetSpecies(UINT newSpecies);
    void ShowDeciduousForSpecies(bool lock);
    virtual void InvalidateLayout();
    virtual void Enable(BOOL enable);
    void ResetState();

    BOOL IsAdult() const { return species != 0 ? TRUE : showAdult; }
    UINT GetToothCount() const;
    UINT GetTeethPerQuadrant() const;
    // The section of the species (adult or deciduous by showAdult for
    // humans); the human adult section when that one has no teeth.
    _OSPTeethDefinitionSection* GetSection() const;
    uint64_t GetMarkedMask() const;
    UINT CountMarked() const;

    // Selection changes; nothing without a selection or in markOnly mode.
    void AddMarked();
    void ToggleMarked();

    void MarkTooth(UINT position);
    void ClearMarks();
    void ClearHot();
    void MarkSelected();
    void MarkQuadrants(bool q1, bool q2, bool q3, bool q4);
    void HotQuadrants(bool q1, bool q2, bool q3, bool q4);
    void HotToothAt(CPoint point);
    void MarkRect(CPoint from, CPoint to);

    virtual void PaintBuffered(CDC* dc);
    // For printing: the chart without background and "All" in the rectangle.
    virtual void DrawAt(CDC* dc, int left, int top, int right, int bottom);
    virtual void ShowContextMenu(int x, int y, bool offerSelection, bool offerDone, bool offerGroups,
                                 bool offerTeeth);
    virtual void TrackContextMenu(int x, int y, bool offerSelection, bool offerDone, bool offerGroups,
                                  bool offerTeeth);
    virtual void DrawContents(CDC* dc);

    // Lays out in the rectangle (the client area when null).
    void ComputeLayout(const RECT* rect = nullptr);
    // (x << 16) | (y & 0xFFFF).
    static LPARAM PackScreenPoint(CPoint screen);

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnEnable(BOOL enable) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMouseLeave() override;

    // Sends the pair when there is an owner and the message is not 0.
    void Notify(int index, LPARAM lParam);
    LPARAM ScreenPointOf(CPoint client) const;
    // The section the current layout was made in.
    _OSPTeethDefinitionSection* LayoutSection() const;
    UINT LaidOutTeeth() const;
    void DrawTooth(CDC* dc, _OSPToothDefinition& tooth, bool enabled);
    void DrawCross(CDC* dc, bool enabled);
    void DrawSideLabels(CDC* dc, bool enabled, bool withAll);
    void CreateFonts(CDC* dc);
    void UpdateDrag(CPoint point);
    int ZoneAt(CPoint point) const;  // kRightZone .. kBottomZone, or -1
    static void ZoneQuadrants(int zone, bool quadrants[4]);
    void SetStateByQuadrants(uint32_t bit, const bool quadrants[4]);
    void ApplyCommand(UINT command);

private:
    int m_layoutSlot = -1;
};

// The chart of the image pages, the acquisition and the image information dialogs.
class COCTRLPToothControl_Human : public COCTRLPToothSelectionControl {};
