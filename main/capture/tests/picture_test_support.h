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
#include "utility/image_list.h"

namespace qm::test {

// The colours the program's pictures are drawn in (tools/make_program_pictures.py).
inline const QRgb kScriptStepBlue = qRgb(40, 100, 200);  // bitmap 674
inline const QRgb kFunnelOrange = qRgb(235, 130, 20);    // bitmap 24018
inline const QRgb kPluginGreen = qRgb(30, 150, 50);      // bitmap 13025, and 146's tick
inline const QRgb kCrossRed = qRgb(200, 30, 30);         // bitmap 147
inline const QRgb kSeeThrough = qRgb(255, 0, 255);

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
