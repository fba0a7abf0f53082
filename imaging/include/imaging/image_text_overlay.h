// Text blocks put onto an image at its top and bottom edges: the print job
// writes the patient's information onto the image it sends to a film
// printer, either over the picture or in a band added above or below it.
#pragma once

#include "platform/afx.h"
#include "platform/ui/gdi_types.h"

class COIPImage;

// Callers set the fields directly before Render; nothing else survives a call.
struct COIPTextOverlay {
    COIPTextOverlay();

    // A new image (the caller owns it): with `overlay` the texts are drawn
    // over a copy of the picture; otherwise each edge that has text gets a
    // band as high as its taller block plus 20 pixels, filled with the
    // background colour, and the texts are drawn there. The first text of
    // an edge is drawn from the left margin, the second from the middle.
    // Null for a null image or a failing canvas.
    COIPImage* Render(const COIPImage* image, int reserved) const;
    // The height in pixels of the text as drawn on that image; 0 for an
    // empty text.
    int MeasureText(const COIPImage* image, const char* text) const;
    // Font height in pixels for that image: the point size at the image's
    // vertical resolution, or at the reference resolution when the image
    // has none (96 when neither is set).
    LONG FontHeightFor(const COIPImage* image) const;

    LOGFONT font;
    CString topFirst;
    CString topSecond;
    CString bottomFirst;
    CString bottomSecond;
    BOOL overlay = FALSE;
    int pointSize = 12;
    int referenceResolution = 0;
    COLORREF textColor = 0x000000;
    COLORREF backgroundColor = 0xFFFFFF;
};

// Blank rows and columns around the text of a band.
inline constexpr int kOIPTextBandPadding = 20;
