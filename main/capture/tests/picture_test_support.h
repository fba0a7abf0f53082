// Reading the pictures the dialogs show back from their painted widgets:
// how many pixels of a picture's colour a list row or a button shows.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QTreeWidget>
#include <QWidget>

#include <cstdlib>

#include "platform/ui/list_ctrl.h"
#include "testsupport/window_pixels.h"
#include "utility_ui/image_list.h"

namespace qm::test {

// The colours the program's pictures are drawn in (tools/make_program_pictures.py).
inline const QRgb kScriptStepBlue = qRgb(40, 100, 200);  // bitmap 674
inline const QRgb kFunnelOrange = qRgb(235, 130, 20);    // bitmap 24018
inline const QRgb kPluginGreen = qRgb(30, 150, 50);      // bitmap 13025, and 146's tick
inline const QRgb kCrossRed = qRgb(200, 30, 30);         // bitmap 147
inline const QRgb kSeeThrough = qRgb(255, 0, 255);

// Pixels of the colour in an image of the list; -1 without that image, so
// that a list that lost its pictures never matches a row showing none.
inline int ImageColourCount(const COSPImageList& list, int image, QRgb colour)
{
    QImage picture;
    if (!list.GetPicture(image, &picture))
        return -1;
    const int n = CountColour(picture, picture.rect(), colour);
    return n > 0 ? n : -1;
}

}  // namespace qm::test
