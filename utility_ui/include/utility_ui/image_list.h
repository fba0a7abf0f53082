// Image lists: equal cells cut from a bitmap strip, each drawn with the
// strip's mask colour left transparent. The list controls and toolbars keep
// their small icons in them.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/icon.h"
#include "platform/ui/image_list_source.h"

class CDC;
class CWnd;

// Creation flags (the colour depth is recorded; cells keep full colour).
constexpr UINT OSP_ILC_MASK = 0x0001;
constexpr UINT OSP_ILC_COLOR8 = 0x0008;
constexpr UINT OSP_ILC_COLOR24 = 0x0018;

// The list controls draw the images through IImageListSource.
class COSPImageList : public IImageListSource {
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
    // Appends the icon at the cell size, over the background colour (with
    // CLR_NONE, the default, its own transparent parts stay transparent);
    // the caller keeps the icon. Its index, -1 for no icon or no list.
    int Add(HICON icon);
    // The colour that icons added later are drawn over; the previous one.
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_background; }
    // Removes one image, or every image for -1; FALSE for a bad index.
    BOOL Remove(int image);
    // Removes every image and forgets the cell size, as before Create.
    BOOL DeleteImageList();
    int GetImageCount() const override { return static_cast<int>(m_images.size()); }
    CSize GetImageSize() const override { return CSize(m_cellWidth, m_cellHeight); }
    // The image with its mask colour transparent.
    bool GetPicture(int image, QImage* picture) const override;
    UINT GetFlags() const { return m_flags; }
    BOOL IsCreated() const { return m_cellWidth > 0; }
    // Draws an image at the point; FALSE for a bad index or no context.
    BOOL Draw(CDC* dc, int image, const POINT& point) const;

    // The drag image: one per process, as on Windows. BeginDrag copies the
    // image (its mask colour transparent) with the point of it that follows
    // the cursor; DragEnter shows it, locked to a window (points relative to
    // the window's upper-left corner, frame included) or, with none, to the
    // screen; DragMove moves it in the same coordinates; DragLeave hides it;
    // EndDrag ends the drag. The picture is a translucent top-level window
    // that takes no input and is no window of the layer, so WindowFromPoint
    // under it still finds the drop target. FALSE for a bad index, a second
    // BeginDrag before EndDrag, or a call without a drag.
    BOOL BeginDrag(int image, CPoint hotSpot);
    static BOOL DragEnter(CWnd* lockWindow, CPoint point);
    static BOOL DragMove(CPoint point);
    static BOOL DragLeave(CWnd* lockWindow);
    static void EndDrag();
    // Shows or hides the picture of a drag in progress without locking.
    static BOOL DragShowNolock(BOOL show);
    // Where the picture's upper-left corner stands on the screen while it
    // is shown (tests, and callers that scroll under a drag); FALSE when no
    // picture is shown.
    static BOOL GetDragImageScreenRect(LPRECT rect);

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
    COLORREF m_background = CLR_NONE;
};

// Loads the bitmap resource (from the module holding it) and makes a list
// of cells of that width, the bitmap's height, 8-bit colour, 0 initial
// images and the growth count, adding the strip with the mask colour.
// FALSE without a list, without the bitmap or when the list cannot be made.
BOOL OSPCreateImageList(COSPImageList* list, UINT bitmapId, int cellWidth, int grow, COLORREF mask);
// Removes every image of the list and deletes it (nothing for null).
void ReleaseImageList(COSPImageList* list);
