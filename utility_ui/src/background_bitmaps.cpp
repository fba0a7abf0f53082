#include "utility_ui/background_bitmaps.h"

#include <QImage>

#include "utility/module_state.h"

BOOL OSPCreateBitmapFromImageBytes(CBitmap& bitmap, const unsigned char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return FALSE;
    QImage image;
    if (!image.loadFromData(bytes, static_cast<int>(size)) || image.isNull())
        return FALSE;
    return bitmap.CreateFromImage(image);
}

int COSPBitmapManager::Find(UINT resourceId) const
{
    for (size_t i = 0; i < m_bitmaps.size(); ++i) {
        if (m_bitmaps[i]->m_resourceId == resourceId)
            return static_cast<int>(i);
    }
    return -1;
}

int COSPBitmapManager::Load(UINT resourceId)
{
    const int existing = Find(resourceId);
    if (existing >= 0)
        return existing;
    const auto bytes = OSPFindResource(qm::platform::kResourceTypeBitmap, resourceId);
    if (!bytes)
        return -1;
    auto record = std::make_unique<_OSPBackgroundBitmapManagerBitmap>();
    record->m_bitmap = std::make_unique<CBitmap>();
    if (!OSPCreateBitmapFromImageBytes(*record->m_bitmap, bytes->data(), bytes->size()) ||
        record->m_bitmap->GetBitmap(&record->m_info) == 0)
        return -1;
    record->m_resourceId = resourceId;
    m_bitmaps.push_back(std::move(record));
    return static_cast<int>(m_bitmaps.size()) - 1;
}

const _OSPBackgroundBitmapManagerBitmap* COSPBitmapManager::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_bitmaps[static_cast<size_t>(index)].get();
}

COSPBitmapManager& OSPGetBitmapManager()
{
    static COSPBitmapManager manager;
    return manager;
}
