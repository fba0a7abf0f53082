// The angle label: two arms from a vertex, the arc between them and the
// angle in degrees beside the middle of the second arm.
#pragma once

#include "annotations/label_angle_shape.h"

constexpr uint32_t kLabelAngleSignature = 0xAEBEEF00u;

class CLabelAngle : public CLabelAngleShape {
public:
    CLabelAngle();

    CLabelObject* Clone() const override;
    BOOL ShowProperties(const COIPImage* image) override;
    // The arms: V to E1 and V to E2.
    int GetFirstLine(POINT* a, POINT* b) const override;
    int GetSecondLine(POINT* a, POINT* b) const override;

    static LabelCommonRecord& DefaultCommon();
    static LabelAngleRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

protected:
    void DrawLines(CDC* dc, CPoint vertex, CPoint end1, CPoint end2, int dx, int dy, double zoom) override;
};
