#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "platform/ui/gdi_qt.h"
#include "platform/ui/list_ctrl.h"
#include "utility_ui/image_list.h"
#include "utility_ui/list_control.h"

namespace {
// The see-through colour of the picture; no row picture of the program uses it.
constexpr COLORREF kGround = RGB(255, 0, 255);
constexpr int kGap = 2;
}  // namespace

BOOL OSPListCreateDragImage(CListCtrl* list, int row, COSPImageList* image, POINT pressedAt, POINT* hotSpot)
{
    if (list == nullptr || image == nullptr || row < 0 || row >= list->GetItemCount() || !list->GetWidget())
        return FALSE;
    QImage picture;
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    IImageListSource* small = list->GetImageList(LVSIL_SMALL);
    const bool hasPicture = small && list->GetItem(&item) && small->GetPicture(item.iImage, &picture);
    const QString text = QString::fromUtf8(list->GetItemText(row, 0).GetString());
    const QFontMetrics metrics(list->GetWidget()->font());
    const int pictureWidth = hasPicture ? picture.width() + kGap : 0;
    const int width = std::max(1, pictureWidth + metrics.horizontalAdvance(text) + kGap);
    const int height = std::max({1, metrics.height(), hasPicture ? picture.height() : 0});
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(qRgb(GetRValue(kGround), GetGValue(kGround), GetBValue(kGround)));
    QPainter painter(&canvas);
    if (hasPicture)
        painter.drawImage(0, (height - picture.height()) / 2, picture);
    painter.setFont(list->GetWidget()->font());
    painter.setPen(Qt::black);
    painter.drawText(QRect(pictureWidth, 0, width - pictureWidth, height), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.end();
    CBitmap bitmap;
    if (!qm::ui::CreateBitmapFromImage(bitmap, canvas))
        return FALSE;
    image->DeleteImageList();
    if (!image->Create(width, height, OSP_ILC_COLOR24 | OSP_ILC_MASK, 1, 1) || image->Add(&bitmap, kGround) != 0)
        return FALSE;
    if (hotSpot != nullptr) {
        RECT cell{};
        list->GetItemRect(row, &cell);
        hotSpot->x = std::clamp(static_cast<int>(pressedAt.x - cell.left), 0, width - 1);
        hotSpot->y = std::clamp(static_cast<int>(pressedAt.y - cell.top), 0, height - 1);
    }
    return TRUE;
}
