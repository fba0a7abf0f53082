// The relative angle label: the angle between lines of two labels already
// on the image (line, angle, bisecting line and four-point bisection
// labels). Its vertex is where the two picked lines cross; its arms end at
// a point on each. Once made it holds its own vertex and arms. While
// picking it holds the picked labels by serial, so a label deleted or
// undone meanwhile ends the picking instead of being read after it is gone.
#pragma once

#include "annotations/label_angle_shape.h"

constexpr uint32_t kLabelRelativeAngleSignature = 0xEAEAE000u;

class CLabelRelativeAngle : public CLabelAngleShape {
public:
    CLabelRelativeAngle();

    CLabelObject* Clone() const override;
    BOOL SaveDefaults(int fd) override;
    BOOL ShowProperties(const COIPImage* image) override;
    BOOL OnLButtonDown(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnLButtonUp(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnLButtonDblClk(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnMouseMove(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnRButtonDown(CWnd* view, UINT flags, int x, int y) override;
    int GetFirstLine(POINT* a, POINT* b) const override;
    int GetSecondLine(POINT* a, POINT* b) const override;

    // Both a first and a second label are picked.
    virtual BOOL IsComplete() const;
    BOOL IsPicking() const { return m_picking; }
    // Picks the label at (x, y) as the first or the second: -1 refused
    // (parallel lines, reported when asked), 0 first picked, 1 complete.
    int PickLabel(CLabelObject* label, int x, int y, BOOL report);

    static LabelCommonRecord& DefaultCommon();
    static LabelAngleRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

protected:
    void DrawLines(CDC* dc, CPoint vertex, CPoint end1, CPoint end2, int dx, int dy, double zoom) override;
    double ArcRadiusFactor() const override { return 0.9; }
    CPoint GetTextAnchor(double zoom, int dx, int dy) const override;

private:
    int UpdateConstruction(int x, int y, BOOL report);
    CLabelObject* LabelUnder(int x, int y) const;
    int CountQualifying() const;
    // Ends the picking as a right click does: the capture released, a beep.
    // A first label deleted, undone or dropped with its image ends it so.
    BOOL Abandon();
    bool FirstIsGone() const;

    BOOL m_picking = FALSE;
    BOOL m_complete = FALSE;  // a second label picked by a release or double click
    uint32_t m_first = 0;  // serials; 0 for none
    uint32_t m_second = 0;
    uint32_t m_firstChoice = 0;
    uint32_t m_secondChoice = 0;
};

// Whether the label is of a kind the relative angle measures against.
bool IsRelativeAngleQualifying(const CLabelObject* label);
