// Up to four corner texts burnt into a copy of an image, for printing and
// sending images with their captions: in margins added above and below, or
// over the picture on boxes of the background colour.
#pragma once

#include "platform/afx.h"
#include "platform/ui/gdi.h"
#include "utility/status_model.h"

class COIPImage;

class COIPTextStamp {
public:
    COIPTextStamp();
    ~COIPTextStamp();

    // The stamp's font at its point size for a device of that many dots per
    // inch (0: 72); with a divisor the height is DPI / divisor per point.
    // The caller deletes it; null when it cannot be made.
    CFont* CreateFont(int horizontalDpi, int divisor) const;
    // A new image with the texts (the caller owns it), null on failure.
    COIPImage* Render(const COIPImage* image, OSPPositionCallback progress) const;

    LOGFONT m_logFont;
    CString m_topLeft;
    CString m_topRight;
    CString m_bottomLeft;
    CString m_bottomRight;
    bool m_inside = false;
    int m_pointSize = 12;
    int m_dpiDivisor = 0;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_backgroundColor = 0xFFFFFF;
};
