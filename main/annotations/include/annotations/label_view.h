// What a label needs to know of the window that shows it: the image, the
// zoom, where image pixel (0, 0) lies in the client area and the viewer's
// calibration. The label viewer control implements it; any other window
// gives the neutral answers of the label helpers.
#pragma once

#include "platform/afx.h"

class COIPImage;

class ILabelView {
public:
    virtual ~ILabelView() = default;
    virtual COIPImage* GetLabelViewImage() const = 0;
    virtual double GetLabelViewScale() const = 0;
    virtual CPoint GetLabelViewOrigin() const = 0;
    virtual double GetLabelViewCalibration() const = 0;
};
