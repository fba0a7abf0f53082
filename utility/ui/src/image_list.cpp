#include "utility/image_list.h"

#include <algorithm>

#include "platform/ui/dc.h"
#include "utility/background_bitmaps.h"
#include "utility/background_drawing.h"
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

BOOL COSPImageList::Draw(CDC* dc, int image, const POINT& point) const
{
    if (dc == nullptr || image < 0 || image >= GetImageCount())
        return FALSE;
    const Image& entry = m_images[static_cast<size_t>(image)];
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
