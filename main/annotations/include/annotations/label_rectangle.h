// The rectangle label: an axis-aligned box dragged out on the image (Ctrl:
// a square, Shift: centred on the press point), outlined with the label's
// pen and optionally filled.
#pragma once

#include "annotations/label_box_shape.h"

constexpr uint32_t kLabelRectangleSignature = 0xAEBEECAEu;

using LabelRectangleRecord = LabelBoxRecord;

class CLabelRectangle : public CLabelBoxShape {
public:
    CLabelRectangle();

    CLabelObject* Clone() const override;
    BOOL LoadDefaults(int fd) override;
    BOOL SaveDefaults(int fd) override;
    BOOL ShowProperties(const COIPImage* image) override;
    void CopyToDefaults() const override;

    static LabelCommonRecord& DefaultCommon();
    static LabelRectangleRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

protected:
    void DrawShape(CDC* dc, const CRect& box) override;
};
