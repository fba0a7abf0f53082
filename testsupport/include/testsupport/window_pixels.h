// How many pixels of one colour a window, a list row or an image shows: the
// window is drawn offscreen into an image. A picture drawn in a colour that neither the
// face nor the caption carries shows whether it is on screen.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QTreeWidget>
#include <QWidget>

#include <cstdlib>

#include "platform/ui/list_ctrl.h"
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

// Pixels of the colour (each channel within 8) in the area of the image.
inline int CountColour(const QImage& picture, const QRect& area, QRgb colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area.intersected(image.rect());
    int n = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += std::abs(qRed(p) - qRed(colour)) < 8 && std::abs(qGreen(p) - qGreen(colour)) < 8 &&
                 std::abs(qBlue(p) - qBlue(colour)) < 8;
        }
    return n;
}

// Pixels of the colour the list's row shows in front of its first column's
// text (the first `width` pixels of the row), or right of the first column.
inline int RowPictureCount(CListCtrl& list, int row, QRgb colour, int width = 40)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    if (!tree || row < 0 || row >= tree->topLevelItemCount())
        return -1;
    const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
    return CountColour(tree->viewport()->grab().toImage(), QRect(rect.left(), rect.top(), width, rect.height()),
                       colour);
}

inline int RowOtherColumnsCount(CListCtrl& list, int row, QRgb colour)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    if (!tree || row < 0 || row >= tree->topLevelItemCount())
        return -1;
    const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
    const int split = tree->columnWidth(0);
    return CountColour(tree->viewport()->grab().toImage(),
                       QRect(split, rect.top(), tree->viewport()->width() - split, rect.height()), colour);
}

inline int WindowColourCount(CWnd& window, QRgb colour)
{
    QWidget* widget = window.GetWidget();
    return widget ? CountColour(widget->grab().toImage(), widget->rect(), colour) : -1;
}

}  // namespace qm::test
