#include "utility_ui/image_list.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "platform/ui/dc.h"
#include "platform/ui/gdi_qt.h"
#include "utility_ui/background_bitmaps.h"
#include "utility_ui/background_drawing.h"
#include "utility/module_state.h"

BOOL COSPImageList::Create(int cellWidth, int cellHeight, UINT flags, int initial, int grow)
{
    if (cellWidth < 1 || cellHeight < 1)
        return FALSE;
    m_images.clear();
    m_images.reserve(static_cast<size_t>(std::max(initial, 0)));
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    m_flags = flags;
    m_grow = grow;
    return TRUE;
}

int COSPImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    BITMAP info{};
    if (!IsCreated() || bitmap == nullptr || bitmap->GetBitmap(&info) == 0)
        return -1;
    const int cells = info.bmWidth / m_cellWidth;
    if (cells < 1)
        return -1;
    CDC source;
    CDC target;
    if (!source.CreateCompatibleDC(nullptr) || !target.CreateCompatibleDC(nullptr))
        return -1;
    CBitmap* previousSource = source.SelectObject(bitmap);
    const int first = GetImageCount();
    for (int cell = 0; cell < cells; ++cell) {
        auto image = std::make_unique<CBitmap>();
        if (!image->CreateCompatibleBitmap(&source, m_cellWidth, m_cellHeight))
            break;
        // Rows below the strip's height stay black.
        CBitmap* previousTarget = target.SelectObject(image.get());
        target.BitBlt(0, 0, m_cellWidth, std::min<int>(m_cellHeight, info.bmHeight), &source, cell * m_cellWidth, 0,
                      SRCCOPY);
        target.SelectObject(previousTarget);
        m_images.push_back({std::move(image), mask});
    }
    source.SelectObject(previousSource);
    return GetImageCount() > first ? first : -1;
}

int COSPImageList::Add(HICON icon)
{
    QImage picture;
    if (!IsCreated() || !qm::ui::IconPicture(icon, &picture))
        return -1;
    // Icons keep their transparency through a key colour no icon of the
    // program uses, as the bitmap strips do.
    constexpr COLORREF kKey = RGB(255, 0, 255);
    const COLORREF ground = m_background == CLR_NONE ? kKey : m_background;
    QImage cell(m_cellWidth, m_cellHeight, QImage::Format_RGB32);
    cell.fill(qRgb(GetRValue(ground), GetGValue(ground), GetBValue(ground)));
    QPainter painter(&cell);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, m_cellWidth, m_cellHeight), picture);
    painter.end();
    auto bitmap = std::make_unique<CBitmap>();
    if (!qm::ui::CreateBitmapFromImage(*bitmap, cell))
        return -1;
    m_images.push_back({std::move(bitmap), m_background == CLR_NONE ? kKey : CLR_NONE});
    return GetImageCount() - 1;
}

COLORREF COSPImageList::SetBkColor(COLORREF colour)
{
    const COLORREF previous = m_background;
    m_background = colour;
    return previous;
}

BOOL COSPImageList::Remove(int image)
{
    if (image == -1) {
        m_images.clear();
        return TRUE;
    }
    if (image < 0 || image >= GetImageCount())
        return FALSE;
    m_images.erase(m_images.begin() + image);
    return TRUE;
}

BOOL COSPImageList::DeleteImageList()
{
    m_images.clear();
    m_cellWidth = m_cellHeight = 0;
    m_flags = 0;
    m_background = CLR_NONE;
    return TRUE;
}

bool COSPImageList::GetPicture(int image, QImage* picture) const
{
    if (picture == nullptr || image < 0 || image >= GetImageCount())
        return false;
    const Image& entry = m_images[static_cast<size_t>(image)];
    const QImage* pixels = qm::ui::BitmapImage(*entry.bitmap);
    if (pixels == nullptr || pixels->isNull())
        return false;
    QImage result = pixels->convertToFormat(QImage::Format_ARGB32);
    if (entry.mask != CLR_NONE) {
        const QRgb masked = qRgb(GetRValue(entry.mask), GetGValue(entry.mask), GetBValue(entry.mask));
        for (int y = 0; y < result.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < result.width(); ++x)
                if ((row[x] & 0x00FFFFFFu) == (masked & 0x00FFFFFFu))
                    row[x] = 0;
        }
    }
    *picture = std::move(result);
    return true;
}

BOOL COSPImageList::Draw(CDC* dc, int image, const POINT& point) const
{
    if (dc == nullptr || image < 0 || image >= GetImageCount())
        return FALSE;
    const Image& entry = m_images[static_cast<size_t>(image)];
    if (entry.mask == CLR_NONE) {
        CDC source;
        if (!source.CreateCompatibleDC(dc))
            return FALSE;
        CBitmap* previous = source.SelectObject(entry.bitmap.get());
        dc->BitBlt(point.x, point.y, m_cellWidth, m_cellHeight, &source, 0, 0, SRCCOPY);
        source.SelectObject(previous);
        return TRUE;
    }
    OSPDrawTransparentBitmap(dc, entry.bitmap.get(), point.x, point.y, entry.mask);
    return TRUE;
}

BOOL OSPCreateImageList(COSPImageList* list, UINT bitmapId, int cellWidth, int grow, COLORREF mask)
{
    if (list == nullptr)
        return FALSE;
    const auto bytes = OSPFindResource(qm::platform::kResourceTypeBitmap, bitmapId);
    CBitmap bitmap;
    BITMAP info{};
    if (!bytes || !OSPCreateBitmapFromImageBytes(bitmap, bytes->data(), bytes->size()) ||
        bitmap.GetBitmap(&info) == 0)
        return FALSE;
    if (!list->Create(cellWidth, info.bmHeight, OSP_ILC_COLOR8, 0, grow))
        return FALSE;
    list->Add(&bitmap, mask);
    return TRUE;
}

void ReleaseImageList(COSPImageList* list)
{
    if (list != nullptr)
        list->DeleteImageList();
}
