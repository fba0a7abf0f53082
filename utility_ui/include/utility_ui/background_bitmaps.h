// COSPBitmapManager: bitmap resources loaded once for the whole process and
// referred to by index, so backgrounds of many windows share one copy.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx.h"
#include "platform/ui/gdi_bitmap.h"

struct _OSPBackgroundBitmapManagerBitmap {
    std::unique_ptr<CBitmap> m_bitmap;
    BITMAP m_info{};
    UINT m_resourceId = 0;
};

class COSPBitmapManager {
public:
    COSPBitmapManager() = default;
    COSPBitmapManager(const COSPBitmapManager&) = delete;
    COSPBitmapManager& operator=(const COSPBitmapManager&) = delete;

    // The index of the resource's record, loading the bitmap (from the
    // current resource module, then this binary) when it has none yet; -1
    // when there is no such bitmap or it cannot be read.
    int Load(UINT resourceId);
    int Find(UINT resourceId) const;
    // Null for an index out of range.
    const _OSPBackgroundBitmapManagerBitmap* GetAt(int index) const;
    int GetCount() const { return static_cast<int>(m_bitmaps.size()); }
    void RemoveAll() { m_bitmaps.clear(); }

private:
    std::vector<std::unique_ptr<_OSPBackgroundBitmapManagerBitmap>> m_bitmaps;
};

// The process-wide manager, alive until the process ends.
COSPBitmapManager& OSPGetBitmapManager();

// A colour bitmap from encoded image bytes (BMP, PNG, ...); FALSE when they
// cannot be decoded.
BOOL OSPCreateBitmapFromImageBytes(CBitmap& bitmap, const unsigned char* bytes, size_t size);
