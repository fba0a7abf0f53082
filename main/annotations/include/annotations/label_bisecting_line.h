// The bisecting line label: placed like the angle label, but each arm is
// drawn on through the vertex to the same length beyond it, so two full
// lines cross; the arc and the angle text are the angle label's.
#pragma once

#include "annotations/label_angle_shape.h"

constexpr uint32_t kLabelBisectingLineSignature = 0xAEBECE01u;

class CLabelBisectingLine : public CLabelAngleShape {
public:
    CLabelBisectingLine();

    CLabelObject* Clone() const override;
    BOOL SaveDefaults(int fd) override;
    BOOL ShowProperties(const COIPImage* image) override;
    // The full lines V + a to V - a; their midpoints are the vertex.
    int GetFirstLine(POINT* a, POINT* b) const override;
    int GetSecondLine(POINT* a, POINT* b) const override;

    static LabelCommonRecord& DefaultCommon();
    static LabelAngleRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

protected:
    void DrawLines(CDC* dc, CPoint vertex, CPoint end1, CPoint end2, int dx, int dy, double zoom) override;
};
