// Between image-library pictures and Qt images, for drawing and for code that
// already holds a QImage (screen capture, tests). Include only where Qt is used.
#pragma once

#include <QImage>

class COIPImage;

// A top-down copy: 1-bit as Format_Mono with its two colours, 8-bit as
// Format_Indexed8 with the palette (grey ramp when none), 24-bit as Format_RGB888.
// Null image for an invalid picture.
QImage OIPImageToQImage(const COIPImage& image);
// A new 24-bit picture holding the image's colours (alpha dropped); null when
// the image is null or too large.
COIPImage* OIPImageFromQImage(const QImage& image);
