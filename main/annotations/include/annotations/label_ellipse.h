// The ellipse label: an ellipse inscribed in a dragged box (Ctrl: a
// circle, Shift: centred on the starting point), outlined and optionally
// filled.
#pragma once

#include "annotations/label_box_shape.h"

constexpr uint32_t kLabelEllipseSignature = 0xAEBEEE00u;

using LabelEllipseRecord = LabelBoxRecord;

class CLabelEllipse : public CLabelBoxShape {
public:
    CLabelEllipse();

    CLabelObject* Clone() const override;
    BOOL LoadDefaults(int fd) override;
    BOOL SaveDefaults(int fd) override;
    BOOL ShowProperties(const COIPImage* image) override;
    void CopyToDefaults() const override;

    static LabelCommonRecord& DefaultCommon();
    static LabelEllipseRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

protected:
    void DrawShape(CDC* dc, const CRect& box) override;
};
