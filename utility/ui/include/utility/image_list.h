// Image lists: equal cells cut from a bitmap strip, each drawn with the
// strip's mask colour left transparent. The list controls and toolbars keep
// their small icons in them.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx.h"
#include "platform/ui/gdi_bitmap.h"

class CDC;

// Creation flags (the colour depth is recorded; cells keep full colour).
constexpr UINT OSP_ILC_MASK = 0x0001;
constexpr UINT OSP_ILC_COLOR8 = 0x0008;

class COSPImageList {
public:
    COSPImageList() = default;
    COSPImageList(const COSPImageList&) = delete;
    COSPImageList& operator=(const COSPImageList&) = delete;

    // An empty list of cells of that size; FALSE for a size below 1.
    BOOL Create(int cellWidth, int cellHeight, UINT flags, int initial, int grow);
    // Cuts the bitmap into whole cells from the left and appends them; their
    // pixels of the mask colour stay transparent. The index of the first
    // new image, -1 when nothing could be added.
    int Add(CBitmap* bitmap, COLORREF mask);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    CSize GetImageSize() const { return CSize(m_cellWidth, m_cellHeight); }
    UINT GetFlags() const { return m_flags; }
    BOOL IsCreated() const { return m_cellWidth > 0; }
    // Draws an image at the point; FALSE for a bad index or no context.
    BOOL Draw(CDC* dc, int image, const POINT& point) const;

private:
    struct Image {
        std::unique_ptr<CBitmap> bitmap;
        COLORREF mask;
    };
    std::vector<Image> m_images;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    UINT m_flags = 0;
    int m_grow = 0;
};

// Loads the bitmap resource (from the module holding it) and makes a list
// of cells of that width, the bitmap's height, 8-bit colour, 0 initial
// images and the growth count, adding the strip with the mask colour.
// FALSE without a list, without the bitmap or when the list cannot be made.
BOOL OSPCreateImageList(COSPImageList* list, UINT bitmapId, int cellWidth, int grow, COLORREF mask);
