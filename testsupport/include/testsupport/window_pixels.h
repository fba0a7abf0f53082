// How many pixels of one colour a window shows: the window is drawn
// offscreen into an image. A picture drawn in a colour that neither the
// face nor the caption carries shows whether it is on screen.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include "platform/ui/wnd.h"

namespace qm::test {

inline int PixelsOfColour(CWnd& window, QRgb colour)
{
    CRect client;
    window.GetClientRect(client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return 0;
    QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    window.GetWidget()->render(&image);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++count;
    return count;
}

}  // namespace qm::test
