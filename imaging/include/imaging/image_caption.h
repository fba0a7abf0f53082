// A band of word-wrapped text added below an image: the clipboard copies put
// the configured caption (patient and image data) under the copied picture.
#pragma once

#include "platform/afx.h"
#include "platform/ui/gdi_types.h"
#include "utility/status_model.h"

class COIPImage;

// Callers change the fields directly between calls; nothing else survives
// a call.
struct COIPImageCaption {
    COIPImageCaption();

    // A new image (the caller owns it) with the text below the picture, or
    // null for a null image or a failing canvas. An empty text, or one that
    // cannot be measured, gives an unchanged copy.
    COIPImage* AddCaption(const COIPImage* image, const char* text, OSPPositionCallback progress);
    // The image's size and resolution into the record (zeros for null).
    void TakeImageMetrics(const COIPImage* image);
    // The font the band uses into `font`; the height of the wrapped text, 0
    // when it cannot be measured.
    int MeasureText(LOGFONT* font, const char* text) const;

    LOGFONT font;
    // DrawText alignment flags added to the fixed ones.
    int format = 0;
    COLORREF textColor = 0;
    // The band font's height as a fraction of the image height.
    double heightFactor = 0.025;
    UINT imageWidth = 0;
    UINT imageHeight = 0;
    int xResolution = 0;
    int yResolution = 0;
};
