/*
 * Collects pictures at given positions and paints them into one new image. Add records each
 * picture's rectangle, GetBounds joins the rectangles, and Compose shifts everything so that the
 * top left corner of those bounds becomes pixel 0, 0. The tiling owns the pictures it accepted,
 * along with the grey copies that Compose makes on demand and keeps for later calls. A grey
 * composition is still painted in 24 bits and converted as a whole at the end.
 */
#include "imaging/image_tiling.h"

#include <algorithm>
#include <memory>
#include <new>

#include "imaging/dib_conversions.h"
#include "imaging/image.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_dib.h"
#include "utility/colour_helpers.h"
#include "utility/status_model.h"

COIPImageTiling::~COIPImageTiling()
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
        COIPImageTilingEntry* entry = m_entries.GetAt(i);
        // GrayPicture stores the picture itself when it is already grey, and that one must not be
        // deleted twice.
        if (entry->grayCopy != entry->image)
            delete entry->grayCopy;
        delete entry->image;
        delete entry;
    }
}

// Returns the entry's index and takes ownership of the picture. On −1 the caller still owns it.
// The same pointer may be added only once, since the destructor deletes it for each entry.
int COIPImageTiling::Add(COIPImage* image, int x, int y)
{
    if (image == nullptr)
        return -1;
    auto* entry = new (std::nothrow) COIPImageTilingEntry;
    if (entry == nullptr)
        return -1;
    entry->image = image;
    entry->left = x;
    entry->top = y;
    // Right and bottom lie one past the last pixel: a picture 100 wide at x 20 has right 120.
    entry->right = x + static_cast<int>(image->GetWidth());
    entry->bottom = y + static_cast<int>(image->GetHeight());
    return static_cast<int>(m_entries.Add(entry));
}

RECT COIPImageTiling::GetBounds() const
{
    RECT bounds{0, 0, 0, 0};
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
        const COIPImageTilingEntry* entry = m_entries.GetAt(i);
        // Starting from the first entry instead of the zero rectangle keeps the origin out of the
        // bounds: pictures that all begin at x 50 or beyond give a left of 50.
        if (i == 0) {
            bounds = RECT{entry->left, entry->top, entry->right, entry->bottom};
            continue;
        }
        bounds.left = std::min(bounds.left, static_cast<LONG>(entry->left));
        bounds.top = std::min(bounds.top, static_cast<LONG>(entry->top));
        bounds.right = std::max(bounds.right, static_cast<LONG>(entry->right));
        bounds.bottom = std::max(bounds.bottom, static_cast<LONG>(entry->bottom));
    }
    return bounds;
}

SIZE COIPImageTiling::GetSize() const
{
    const RECT bounds = GetBounds();
    return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

const COIPImage* COIPImageTiling::GrayPicture(COIPImageTilingEntry* entry)
{
    // A null conversion result is not remembered as final: Compose leaves the entry out this time,
    // and the next grey call tries again.
    if (entry->grayCopy == nullptr)
        entry->grayCopy =
            entry->image->HasGrayscalePalette() ? entry->image : OIPConvertTo8BitGray(entry->image, nullptr);
    return entry->grayCopy;
}

COIPImage* COIPImageTiling::Compose(BOOL gray)
{
    CWaitCursor waiting;
    const RECT bounds = GetBounds();
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    auto composite = std::make_unique<COIPImage>();
    // The image object refuses an empty size, so an empty tiling ends here.
    if (width <= 0 || height <= 0 ||
        !composite->Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 24))
        return nullptr;

    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return nullptr;
    HGDIOBJ previous = SelectObject(memory.GetSafeHdc(), composite->GetBitmapHandle());
    if (previous == nullptr)
        return nullptr;
    COLORREF background = m_backgroundColor;
    if (gray) {
        // The background becomes grey before painting, so that it matches the grey pictures laid
        // on it.
        const auto level = static_cast<BYTE>(OSPGrayOfColor(background));
        background = RGB(level, level, level);
    }
    memory.FillSolidRect(0, 0, width, height, background);
    memory.SetStretchBltMode(HALFTONE);
    // GDI asks for the brush origin to be set again after switching to HALFTONE, or the brush may
    // be misaligned.
    memory.SetBrushOrg(0, 0);
    // Painting follows the order of adding, so where pictures overlap the later one covers the
    // earlier.
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
        COIPImageTilingEntry* entry = m_entries.GetAt(i);
        const COIPImage* picture = gray ? GrayPicture(entry) : entry->image;
        if (picture == nullptr)
            continue;
        // Positions may be negative: with bounds starting at −10, an entry at x 50 is painted from
        // column 60.
        picture->StretchBlt(&memory, entry->left - bounds.left, entry->top - bounds.top, entry->right - entry->left,
                            entry->bottom - entry->top, 0, 0, static_cast<int>(picture->GetWidth()),
                            static_cast<int>(picture->GetHeight()));
    }
    // The bitmap is deselected before the conversion reads its pixels or the caller receives the
    // image.
    SelectObject(memory.GetSafeHdc(), previous);
    if (!gray)
        return composite.release();

    COSPStatus& status = COSPStatus::Global();
    const UINT level = status.BeginLevel("Generating Grayscale Image ...", 1.0, 0);
    COIPImage* result = OIPConvertTo8BitGray(composite.get(), COSPStatus::GetPositionCallback(level));
    status.EndLevel(level);
    // composite is freed on return; only the converted picture, or null, goes to the caller.
    return result;
}
