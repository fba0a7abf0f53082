/*
 * Holds a page of image and text tiles, keeps it in a versioned binary format, draws it scaled
 * into a device rectangle, and answers editing and matching queries on it. The tile array owns its
 * tiles, while text tiles refer to image tiles by id instead of by pointer. Loading goes through a
 * scratch layout whose tiles are then taken over. Draw computes m_scale and m_drawnRect, which the
 * coordinate conversions and later calls with DrawKeepScale rely on, so a fitting Draw has to come
 * first. Moving, resizing or deleting tiles shifts the layout back to start at (0, 0) and sets
 * m_modified.
 */
#include "print_layout/print_image_layout.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/teeth_selection_functions.h"
#include "platform/replace_file.h"
#include "platform/ui/gdi_pen.h"
#include "utility_ui/connector_draw.h"
#include "utility_ui/font_sizes.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

const int kFileBuffer = 51200;

// Translates the text itself, so callers pass the untranslated message. Messages that contain
// values go through OSPSetLastErrorFormatted instead.
void Fail(const char* message) { OSPLastError = OSPTranslate(message); }

}  // namespace

COPPPrintImageLayout::COPPPrintImageLayout() { Clear(); }

COPPPrintImageLayout::~COPPPrintImageLayout() { DeleteTiles(); }

// RemoveAll drops just the pointers, so the delete loop has to run before it. Tile pointers handed
// out earlier, for example by HitTest, dangle after this call.
void COPPPrintImageLayout::DeleteTiles()
{
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i)
        delete m_tiles[i];
    m_tiles.RemoveAll();
}

// Shared by the constructor, Read and CopyFrom. Grid color and spacing are not touched, so a grid
// set with SetGrid survives loading or copying a layout.
void COPPPrintImageLayout::Clear()
{
    DeleteTiles();
    m_name.Empty();
    m_description.Empty();
    m_path.Empty();
    m_modified = 0;
    // This value stands for no background: Draw skips its fill and leaves what is already on the
    // device.
    m_background = 0xFFFFFFFF;
    m_orientation = 1;
    m_associationLines = 1;
    m_associationColor = 0xC0C0C0;
    m_associationWidth = 0.03125;
    // With an empty rectangle and scale 1.0, layout and device coordinates coincide until Draw
    // computes a fit.
    m_drawnRect.SetRectEmpty();
    m_scale = 1.0;
}

// Takes the values by position, in the order in which Write puts them out. It returns at the first
// failure and can then leave a partly filled object, so callers must discard the layout when the
// result is FALSE.
BOOL COPPPrintImageLayout::Read(COSPBufferedFile* file)
{
    if (file == nullptr) {
        Fail("An invalid file handle was specified.");
        return FALSE;
    }
    Clear();
    UINT version = 0;
    if (!file->Read(version)) {
        Fail("Unable to read image layout version number.");
        return FALSE;
    }
    // A newer format may arrange its fields differently, so it is refused before anything past the
    // version is read. Older versions pass, and the number goes on to the tiles, which choose
    // their fields by it.
    if (version > kVersion) {
        OSPSetLastErrorFormatted(
            "Unsupported version number encountered (%lu).  The maximum version currently supported is Version %lu.",
            static_cast<unsigned long>(version), static_cast<unsigned long>(kVersion));
        return FALSE;
    }
    UINT background = 0;
    UINT color = 0;
    if (!file->ReadString(m_name) || !file->ReadString(m_description) || !file->Read(background) ||
        !file->Read(m_orientation) || !file->Read(m_associationLines) || !file->Read(color) ||
        !file->Read(m_associationWidth)) {
        Fail("Unable to read image layout specification.");
        return FALSE;
    }
    m_background = background;
    m_associationColor = color;
    UINT count = 0;
    if (!file->Read(count)) {
        Fail("Unable to read the number of image tiles in the image layout.");
        return FALSE;
    }
    for (UINT i = 0; i < count; ++i) {
        UINT type = 0;
        if (!file->Read(type)) {
            OSPSetLastErrorFormatted("Unable to read tile type #%lu in the image layout.",
                                     static_cast<unsigned long>(i + 1));
            return FALSE;
        }
        COPPPrintImageLayoutTileBase* tile = nullptr;
        if (type == COPPPrintImageLayoutTileBase::TypeImage)
            tile = new COPPPrintImageLayoutImageTile();
        else if (type == COPPPrintImageLayoutTileBase::TypeText)
            tile = new COPPPrintImageLayoutTextTile();
        else
            continue;
        // Until the Add below, the tile belongs to this function alone, so the failure path has to
        // delete it. The message counts from 1: a failure at i = 0 reports tile #1.
        if (!tile->Read(file, version)) {
            delete tile;
            OSPSetLastErrorFormatted("Unable to read tile #%lu in the image layout.", static_cast<unsigned long>(i + 1));
            return FALSE;
        }
        m_tiles.Add(tile);
    }
    return TRUE;
}

// Writes the current format, kVersion, whatever version the layout was loaded from. A change to
// the sequence of fields needs the same change in Read and a new version number, or existing files
// are misread.
BOOL COPPPrintImageLayout::Write(COSPBufferedFile* file)
{
    if (file == nullptr) {
        Fail("An invalid file handle was specified.");
        return FALSE;
    }
    if (!file->Write(static_cast<unsigned int>(kVersion))) {
        Fail("Unable to write image layout version number.");
        return FALSE;
    }
    if (!file->WriteString(m_name.GetString()) || !file->WriteString(m_description.GetString()) ||
        !file->Write(static_cast<unsigned int>(m_background)) || !file->Write(static_cast<unsigned int>(m_orientation)) ||
        !file->Write(static_cast<unsigned int>(m_associationLines)) ||
        !file->Write(static_cast<unsigned int>(m_associationColor)) || !file->Write(m_associationWidth)) {
        Fail("Unable to write image layout specification.");
        return FALSE;
    }
    // The count takes in types 0 and 1 and has to equal the number of records the loop below
    // writes, because Read uses it as its loop limit.
    if (!file->Write(static_cast<unsigned int>(CountTiles(0) + CountTiles(1)))) {
        Fail("Unable to write the number of tiles in the image layout.");
        return FALSE;
    }
    unsigned long number = 0;
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        COPPPrintImageLayoutTileBase* tile = m_tiles[i];
        if (tile->m_type != COPPPrintImageLayoutTileBase::TypeImage &&
            tile->m_type != COPPPrintImageLayoutTileBase::TypeText)
            continue;
        // Counts written records, not array positions, so the number in the message is the tile's
        // place in the file.
        ++number;
        if (!file->Write(static_cast<unsigned int>(tile->m_type)) || !tile->Write(file, kVersion)) {
            OSPSetLastErrorFormatted("Unable to write tile #%lu in the image layout.", number);
            return FALSE;
        }
    }
    return TRUE;
}

// Moves the contents of a freshly read layout here without cloning tiles. m_path is left for
// LoadFromFile to set, and m_modified becomes 0 because the result equals what was read.
void COPPPrintImageLayout::TakeOver(COPPPrintImageLayout& other)
{
    DeleteTiles();
    for (INT_PTR i = 0; i < other.m_tiles.GetSize(); ++i)
        m_tiles.Add(other.m_tiles[i]);
    // Both arrays hold the same pointers at this point. Emptying the other one leaves a single
    // owner; otherwise its destructor would delete the tiles now in use here.
    other.m_tiles.RemoveAll();
    m_name = other.m_name;
    m_description = other.m_description;
    m_modified = 0;
    m_background = other.m_background;
    m_orientation = other.m_orientation;
    m_associationLines = other.m_associationLines;
    m_associationColor = other.m_associationColor;
    m_associationWidth = other.m_associationWidth;
    m_drawnRect.SetRectEmpty();
    m_scale = 1.0;
}

// Replaces the layout as a whole or not at all: open and read errors return before TakeOver, so
// tiles, settings and m_path keep their old values.
BOOL COPPPrintImageLayout::LoadFromFile(const CString& path)
{
    COSPBufferedFile file(kFileBuffer);
    if (!file.OpenRead(path.GetString(), _SH_DENYNO)) {
        OSPSetLastErrorFormatted("Unable to open the image layout file \"%s\".", path.GetString());
        return FALSE;
    }
    // A failed read must not leave a fragment here under this layout's own
    // path, where a later Save would write it over that file.
    COPPPrintImageLayout scratch;
    if (!scratch.Read(&file))
        return FALSE;
    file.Close();
    TakeOver(scratch);
    m_path = path;
    return TRUE;
}

// Serialises into a temporary file, reads the bytes back and hands them to ReplaceFileContents.
// m_path is assigned at the start, before the outcome is known, and m_modified is not changed
// here.
BOOL COPPPrintImageLayout::SaveToFile(const CString& path)
{
    m_path = path;
    // The layout is written whole to a scratch file first and then put in
    // place by one rename, so a failed write keeps the layout on disk.
    std::string scratch = (std::string(P_tmpdir) + "/qm-layout-XXXXXX");
    // A non-empty TMPDIR takes precedence over P_tmpdir. An empty one is ignored, since the name
    // would then begin with a bare slash and land in the root directory.
    const char* folder = std::getenv("TMPDIR");
    if (folder != nullptr && *folder)
        scratch = std::string(folder) + "/qm-layout-XXXXXX";
    // mkstemp creates the file and replaces the six X characters in place, which is why it gets
    // the string's writable buffer. The descriptor is not needed afterwards because
    // COSPBufferedFile opens the file by name.
    const int handle = mkstemp(scratch.data());
    if (handle < 0) {
        OSPSetLastErrorFormatted("Unable to create the image layout file \"%s\".", path.GetString());
        return FALSE;
    }
    ::close(handle);
    BOOL written = FALSE;
    {
        COSPBufferedFile file(kFileBuffer);
        if (file.OpenWrite(scratch.c_str(), _SH_DENYNO, TRUE)) {
            written = Write(&file);
            // Close stands first in the condition so that it runs even after a failed Write.
            // Testing written second keeps the more specific message that Write has already
            // stored.
            if (!file.Close() && written) {
                Fail("Unable to write image layout specification.");
                written = FALSE;
            }
        } else {
            OSPSetLastErrorFormatted("Unable to create the image layout file \"%s\".", path.GetString());
        }
    }
    std::vector<char> bytes;
    if (written) {
        if (FILE* in = std::fopen(scratch.c_str(), "rb")) {
            char buffer[8192];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
                bytes.insert(bytes.end(), buffer, buffer + n);
            // fread returns 0 at the end of the file and on an error alike, so ferror decides
            // whether bytes holds the whole file.
            written = !std::ferror(in);
            std::fclose(in);
        } else {
            written = FALSE;
        }
        if (!written)
            Fail("Unable to write image layout specification.");
    }
    // Runs before the test of written, so the temporary file is removed after a failure as well as
    // after a success.
    std::remove(scratch.c_str());
    if (!written)
        return FALSE;
    if (!qm::platform::ReplaceFileContents(path.GetString(), bytes.data(), bytes.size())) {
        OSPSetLastErrorFormatted("Unable to create the image layout file \"%s\".", path.GetString());
        return FALSE;
    }
    return TRUE;
}

// Passes a copy because SaveToFile assigns to m_path while its parameter is a reference, which
// would otherwise refer to that same member.
BOOL COPPPrintImageLayout::Save() { return SaveToFile(CString(m_path)); }

// Chooses the concrete Clone by m_type and returns a new object that the caller owns. Null and
// other types yield nullptr, which CopyFrom takes as a tile to leave out.
COPPPrintImageLayoutTileBase* COPPPrintImageLayout::CloneTile(const COPPPrintImageLayoutTileBase* tile)
{
    if (tile == nullptr)
        return nullptr;
    if (tile->m_type == COPPPrintImageLayoutTileBase::TypeImage)
        return static_cast<const COPPPrintImageLayoutImageTile*>(tile)->Clone();
    if (tile->m_type == COPPPrintImageLayoutTileBase::TypeText)
        return static_cast<const COPPPrintImageLayoutTextTile*>(tile)->Clone();
    return nullptr;
}

// Tiles are cloned, while m_drawnRect and m_scale stay at the defaults from Clear, so the copy
// needs its own Draw before device coordinates mean anything. Cloned image tiles borrow the
// picture of the source tile, which has to stay alive while they use it.
void COPPPrintImageLayout::CopyFrom(const COPPPrintImageLayout& other)
{
    // If both were the same object, Clear would delete the tiles that are about to be copied.
    if (this == &other)
        return;
    Clear();
    m_path = other.m_path;
    m_name = other.m_name;
    m_description = other.m_description;
    m_modified = other.m_modified;
    m_background = other.m_background;
    m_orientation = other.m_orientation;
    m_associationLines = other.m_associationLines;
    m_associationColor = other.m_associationColor;
    m_associationWidth = other.m_associationWidth;
    for (INT_PTR i = 0; i < other.m_tiles.GetSize(); ++i) {
        if (COPPPrintImageLayoutTileBase* clone = CloneTile(other.m_tiles[i]))
            m_tiles.Add(clone);
    }
}

void COPPPrintImageLayout::SetGrid(COLORREF color, int spacing)
{
    m_gridColor = color;
    m_gridSpacing = spacing;
}

// Reverses LayoutToDevice with the fit of the last Draw. With a drawn left edge of 50 and scale
// 2.0, device x 150 gives (150 - 50) / 2 = 50. The casts cut toward zero, so a round trip can lose
// a unit: at scale 0.5 and left edge 0, layout 3 becomes device 1 and comes back as 2.
CPoint COPPPrintImageLayout::DeviceToLayout(int x, int y) const
{
    // Draw stores scale 0 when the bounds are negative in both directions, and the division below
    // needs a non-zero value.
    if (m_scale == 0)
        return CPoint(x, y);
    return CPoint(static_cast<int>((x - m_drawnRect.left) / m_scale), static_cast<int>((y - m_drawnRect.top) / m_scale));
}

CPoint COPPPrintImageLayout::LayoutToDevice(int x, int y) const
{
    if (m_scale == 0)
        return CPoint(x, y);
    return CPoint(static_cast<int>(x * m_scale) + m_drawnRect.left, static_cast<int>(y * m_scale) + m_drawnRect.top);
}

// Fits the layout with one scale for both axes, centres it and paints in layers: background, grid,
// association lines, then tiles, so tiles cover the lines and later tiles cover earlier ones. It
// paints nothing and returns FALSE for a null DC, an empty target or bounds of zero size. Drawing
// also changes the object, since it normalises the tile positions and stores the fit.
BOOL COPPPrintImageLayout::Draw(CDC* dc, const CRect& target, UINT flags)
{
    // Taken before Normalize but still valid after it, because the width and height used below do
    // not change when all tiles shift together.
    const CRect bounds = GetBounds();
    if (dc == nullptr || target.IsRectEmpty() || (bounds.Width() == 0 && bounds.Height() == 0))
        return FALSE;
    Normalize();
    if (m_background != 0xFFFFFFFF)
        dc->FillSolidRect(&target, m_background);
    // With DrawKeepScale the previous m_scale and m_drawnRect stay in force, so the picture does
    // not rescale when the bounds have changed since the last fit.
    if ((flags & DrawKeepScale) == 0) {
        // Tiles stored with right before left (or bottom above top) hold no
        // area: such bounds count as empty in that direction.
        int w = std::max(bounds.Width(), 0);
        int h = std::max(bounds.Height(), 0);
        // The lower limit of 50 per side caps the magnification of very small layouts. One 10 x 10
        // tile in a 400 x 400 target gets scale 400 / 50 = 8 instead of 40.
        if (flags & DrawMinimumBounds) {
            w = std::max(w, 50);
            h = std::max(h, 50);
        }
        const double sx = w > 0 ? static_cast<double>(target.Width()) / w : 0.0;
        const double sy = h > 0 ? static_cast<double>(target.Height()) / h : 0.0;
        // The smaller ratio keeps both directions inside the target, and a direction without
        // extent is ignored. Bounds of 200 x 100 in a 400 x 400 target give sx = 2, sy = 4 and
        // scale 2; the drawn area is 400 x 200, and the centring moves it down by 100.
        m_scale = w <= 0 ? sy : h <= 0 ? sx : std::min(sx, sy);
        const int dw = static_cast<int>(w * m_scale);
        const int dh = static_cast<int>(h * m_scale);
        m_drawnRect = CRect(target.left, target.top, target.left + dw, target.top + dh);
        m_drawnRect.OffsetRect((target.Width() - dw) / 2, (target.Height() - dh) / 2);
    }
    if (flags & DrawGridLines)
        DrawGrid(dc, target);
    if (m_associationLines || (flags & DrawAssociations))
        DrawAssociationLines(dc, flags);
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        COPPPrintImageLayoutTileBase* tile = m_tiles[i];
        // In content view an empty tile stays blank unless DrawEmptyDesign asks for its
        // placeholder. Without that view the design is drawn even for tiles that have content.
        if (flags & DrawContentView) {
            if (tile->HasContent())
                tile->DrawContent(dc, m_drawnRect.left, m_drawnRect.top, m_scale);
            else if (flags & DrawEmptyDesign)
                tile->DrawDesign(dc, m_drawnRect.left, m_drawnRect.top, m_scale);
        } else {
            tile->DrawDesign(dc, m_drawnRect.left, m_drawnRect.top, m_scale);
        }
    }
    return TRUE;
}

// Covers the whole target, not just the drawn layout, but stays aligned to the layout origin. The
// spacing is in layout units: 10 at scale 0.5 puts a line at every fifth pixel. Its sign is
// ignored, and zero turns the grid off.
void COPPPrintImageLayout::DrawGrid(CDC* dc, const CRect& target) const
{
    if (m_gridSpacing == 0 || m_scale <= 0)
        return;
    const double step = std::abs(static_cast<double>(m_gridSpacing)) * m_scale;
    CPen pen(PS_DOT, 0, m_gridColor);
    CPen* old = dc->SelectObject(&pen);
    // Lines closer than a device pixel fall on every pixel of the target;
    // walking the multiples themselves would take as long as the layout is wide.
    auto lines = [&](int from, int to, int origin, auto&& draw) {
        if (step < 1.0) {
            for (int v = from; v < to; ++v)
                draw(v);
            return;
        }
        // k numbers the lines from the layout origin and is negative before it. The extra step at
        // both ends allows for the truncating cast, and the range test drops what falls outside.
        // With from = 0, origin = 100 and step = 5, k starts at -21 and gives -5, which is
        // skipped; k = -20 gives 0, which is drawn.
        const long long first = static_cast<long long>(std::floor((from - origin) / step)) - 1;
        const long long last = static_cast<long long>(std::ceil((to - origin) / step)) + 1;
        for (long long k = first; k <= last; ++k) {
            const int v = static_cast<int>(static_cast<double>(k) * step) + origin;
            if (v >= from && v < to)
                draw(v);
        }
    };
    lines(target.left, target.right, m_drawnRect.left, [&](int x) {
        dc->MoveTo(x, target.top);
        dc->LineTo(x, target.bottom);
    });
    lines(target.top, target.bottom, m_drawnRect.top, [&](int y) {
        dc->MoveTo(target.left, y);
        dc->LineTo(target.right, y);
    });
    // The pen has to leave the DC before its destructor deletes it at the end of this function.
    dc->SelectObject(old);
}

// Joins text tiles to the image tiles named by their m_reference. A reference of 0 means no link,
// and an id that matches no image tile is passed over silently.
void COPPPrintImageLayout::DrawAssociationLines(CDC* dc, UINT flags) const
{
    // The width is carried unchanged through files; one that is not a
    // sensible pen width (negative, not a number, wider than an inch) draws
    // the thinnest line instead of overflowing the conversion.
    const bool sensible = m_associationWidth >= 0.0 && m_associationWidth <= 1.0;
    const int width = sensible ? OSPInchesToPixels(m_associationWidth, dc, TRUE) : 0;
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        if (m_tiles[i]->m_type != COPPPrintImageLayoutTileBase::TypeText)
            continue;
        const auto* text = static_cast<const COPPPrintImageLayoutTextTile*>(m_tiles[i]);
        if (text->m_reference == 0)
            continue;
        const COPPPrintImageLayoutImageTile* image = FindImageTileForTextTile(text);
        if (image == nullptr)
            continue;
        // In pure content view a text tile without filled text shows nothing, so a line would lead
        // to a blank spot.
        if ((flags & DrawContentView) && !(flags & DrawEmptyDesign) && text->m_filledText.IsEmpty())
            continue;
        // Computed from the current fit and not taken from the tiles' own m_drawnRect, which may
        // still be that of an earlier drawing because Draw paints the lines before the tiles.
        const CRect from = image->GetScaledRect(m_drawnRect.left, m_drawnRect.top, m_scale);
        const CRect to = text->GetScaledRect(m_drawnRect.left, m_drawnRect.top, m_scale);
        OSPDrawRectToRectConnector(dc, from, to, width, m_associationColor, FALSE);
    }
}

// The first tile seeds the result, so a layout lying away from (0, 0) is not stretched to include
// the origin. The edges are merged one by one, so empty or inverted rectangles count too, which
// UnionRect would ignore. Without tiles the result is all zero.
CRect COPPPrintImageLayout::GetBounds() const
{
    CRect bounds(0, 0, 0, 0);
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        const CRect& r = m_tiles[i]->m_rect;
        if (i == 0) {
            bounds = r;
        } else {
            bounds.left = std::min(bounds.left, r.left);
            bounds.top = std::min(bounds.top, r.top);
            bounds.right = std::max(bounds.right, r.right);
            bounds.bottom = std::max(bounds.bottom, r.bottom);
        }
    }
    return bounds;
}

// Draw puts layout point (0, 0) at the corner of m_drawnRect, so the bounds have to start there.
// Distances between tiles are kept, but layout coordinates obtained before the call may no longer
// fit.
void COPPPrintImageLayout::Normalize()
{
    const CRect bounds = GetBounds();
    if (bounds.left == 0 && bounds.top == 0)
        return;
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i)
        m_tiles[i]->m_rect.OffsetRect(-bounds.left, -bounds.top);
}

// Proposes a place directly to the right of the existing tiles, level with their top. With bounds
// (0, 0)-(200, 100), a 50 x 40 tile gets (200, 0)-(250, 40). Nothing is added to the layout.
CRect COPPPrintImageLayout::GetNewTileRect(int width, int height) const
{
    if (m_tiles.GetSize() == 0)
        return CRect(0, 0, width, height);
    const CRect bounds = GetBounds();
    return CRect(bounds.right, bounds.top, bounds.right + width, bounds.top + height);
}

// Expects layout coordinates, so a mouse position has to pass through DeviceToLayout first. Where
// tiles overlap, the earliest in the array is returned.
COPPPrintImageLayoutTileBase* COPPPrintImageLayout::HitTest(const CPoint& point) const
{
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        if (m_tiles[i]->m_rect.PtInRect(point))
            return m_tiles[i];
    }
    return nullptr;
}

// Works in device coordinates, unlike HitTest, and depends on the m_drawnRect each tile stored
// when it was last drawn. The handle lies outside the bottom right corner: for a corner at (300,
// 200) it covers x 300 to 307 and y 200 to 207. A miss sets the output to nullptr, and the caller
// may pass null if the tile is not wanted.
BOOL COPPPrintImageLayout::HitTestResizeHandle(const CPoint& devicePoint, COPPPrintImageLayoutTileBase** tile) const
{
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        COPPPrintImageLayoutTileBase* t = m_tiles[i];
        if (!t->m_selected)
            continue;
        const CRect handle(t->m_drawnRect.right, t->m_drawnRect.bottom, t->m_drawnRect.right + 8,
                           t->m_drawnRect.bottom + 8);
        if (handle.PtInRect(devicePoint)) {
            if (tile != nullptr)
                *tile = t;
            return TRUE;
        }
    }
    if (tile != nullptr)
        *tile = nullptr;
    return FALSE;
}

void COPPPrintImageLayout::MoveSelected(int dx, int dy)
{
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        if (m_tiles[i]->m_selected)
            m_tiles[i]->m_rect.OffsetRect(dx, dy);
    }
    // A move across the left or top edge ends up shifting the other tiles instead. With tiles at x
    // = 0 and x = 100, moving the first by -20 gives -20 and 100, which becomes 0 and 120.
    Normalize();
    m_modified = 1;
}

void COPPPrintImageLayout::ResizeSelected(int dx, int dy)
{
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        CRect& r = m_tiles[i]->m_rect;
        if (!m_tiles[i]->m_selected)
            continue;
        // Keeps at least 5 units per side, so a tile cannot collapse or turn inside out. At width
        // 10, dx = -5 gives 5 and is accepted; dx = -6 would give 4, so the width is set to 5.
        r.right = r.right + dx - r.left > 4 ? r.right + dx : r.left + 5;
        r.bottom = r.bottom + dy - r.top > 4 ? r.bottom + dy : r.top + 5;
    }
    Normalize();
    m_modified = 1;
}

void COPPPrintImageLayout::SelectAll()
{
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i)
        m_tiles[i]->m_selected = 1;
}

void COPPPrintImageLayout::DeselectAll()
{
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i)
        m_tiles[i]->m_selected = 0;
}

void COPPPrintImageLayout::SelectAtPoint(const CPoint& point, BOOL toggle, BOOL clearFirst)
{
    // toggle overrides clearFirst, because clearing would wipe the state that is about to be
    // flipped. Without toggle, a click that hits no tile still empties the selection.
    if (clearFirst && !toggle)
        DeselectAll();
    if (COPPPrintImageLayoutTileBase* tile = HitTest(point))
        tile->m_selected = toggle ? !tile->m_selected : 1;
}

// Partial overlap is enough to select a tile. IntersectRect reports nothing for empty or inverted
// rectangles, so a rectangle dragged up or to the left has to be normalised by the caller, and
// tiles that merely touch its edge stay out.
void COPPPrintImageLayout::SelectInRect(const CRect& rect, BOOL toggle, BOOL clearFirst)
{
    if (clearFirst && !toggle)
        DeselectAll();
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        CRect common;
        if (common.IntersectRect(&m_tiles[i]->m_rect, &rect))
            m_tiles[i]->m_selected = toggle ? !m_tiles[i]->m_selected : 1;
    }
}

int COPPPrintImageLayout::CountSelected() const
{
    int count = 0;
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i)
        count += m_tiles[i]->m_selected ? 1 : 0;
    return count;
}

int COPPPrintImageLayout::CountSelectedImageTiles() const
{
    int count = 0;
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i)
        count += m_tiles[i]->m_selected && m_tiles[i]->m_type == COPPPrintImageLayoutTileBase::TypeImage ? 1 : 0;
    return count;
}

COPPPrintImageLayoutTileBase* COPPPrintImageLayout::GetFirstSelected() const
{
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        if (m_tiles[i]->m_selected)
            return m_tiles[i];
    }
    return nullptr;
}

COPPPrintImageLayoutImageTile* COPPPrintImageLayout::GetFirstSelectedImageTile() const
{
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        if (m_tiles[i]->m_selected && m_tiles[i]->m_type == COPPPrintImageLayoutTileBase::TypeImage)
            return static_cast<COPPPrintImageLayoutImageTile*>(m_tiles[i]);
    }
    return nullptr;
}

int COPPPrintImageLayout::CountTiles(UINT type) const
{
    int count = 0;
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i)
        count += m_tiles[i]->m_type == type ? 1 : 0;
    return count;
}

// Follows the link by id, and the first image tile with that id wins. The type test matters for
// the cast, since static_cast does not check it.
COPPPrintImageLayoutImageTile* COPPPrintImageLayout::FindImageTileForTextTile(
    const COPPPrintImageLayoutTextTile* tile) const
{
    if (tile == nullptr)
        return nullptr;
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        if (m_tiles[i]->m_type == COPPPrintImageLayoutTileBase::TypeImage && m_tiles[i]->m_id == tile->m_reference)
            return static_cast<COPPPrintImageLayoutImageTile*>(m_tiles[i]);
    }
    return nullptr;
}

// Several text tiles may refer to one image tile; this returns the first, whereas
// DeleteTextTilesReferencing deals with all of them.
COPPPrintImageLayoutTextTile* COPPPrintImageLayout::FindTextTileForImageTile(
    const COPPPrintImageLayoutImageTile* tile) const
{
    if (tile == nullptr)
        return nullptr;
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        if (m_tiles[i]->m_type == COPPPrintImageLayoutTileBase::TypeText &&
            static_cast<COPPPrintImageLayoutTextTile*>(m_tiles[i])->m_reference == tile->m_id)
            return static_cast<COPPPrintImageLayoutTextTile*>(m_tiles[i]);
    }
    return nullptr;
}

// Appends to what the list already holds, so one list can gather the modalities of several
// layouts. The comparison is case-sensitive, unlike HasModality, so IO and io would both be
// listed.
void COPPPrintImageLayout::CollectModalities(CStringArray& modalities) const
{
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        if (m_tiles[i]->m_type != COPPPrintImageLayoutTileBase::TypeImage)
            continue;
        const auto* tile = static_cast<const COPPPrintImageLayoutImageTile*>(m_tiles[i]);
        for (INT_PTR m = 0; m < tile->m_modalities.GetSize(); ++m) {
            bool found = false;
            for (INT_PTR k = 0; k < modalities.GetSize() && !found; ++k)
                found = modalities[k] == tile->m_modalities[m];
            if (!found)
                modalities.Add(tile->m_modalities[m]);
        }
    }
}

void COPPPrintImageLayout::DeleteTextTilesReferencing(ULONGLONG id)
{
    // Runs backwards because RemoveAt moves the later elements down by one; a forward loop would
    // skip the tile after a deleted one.
    for (INT_PTR i = m_tiles.GetSize() - 1; i >= 0; --i) {
        if (m_tiles[i]->m_type == COPPPrintImageLayoutTileBase::TypeText &&
            static_cast<COPPPrintImageLayoutTextTile*>(m_tiles[i])->m_reference == id) {
            delete m_tiles[i];
            m_tiles.RemoveAt(i);
        }
    }
    Normalize();
    m_modified = 1;
}

void COPPPrintImageLayout::DeleteSelected()
{
    // The ids are collected first because the tiles are gone by the time their references are
    // followed. Calling DeleteTextTilesReferencing inside the loop would also remove elements
    // under the running index.
    std::vector<ULONGLONG> deleted;
    for (INT_PTR i = m_tiles.GetSize() - 1; i >= 0; --i) {
        if (m_tiles[i]->m_selected) {
            deleted.push_back(m_tiles[i]->m_id);
            delete m_tiles[i];
            m_tiles.RemoveAt(i);
        }
    }
    for (ULONGLONG id : deleted)
        DeleteTextTilesReferencing(id);
    Normalize();
    m_modified = 1;
}

// Empties the tiles but keeps them in place, and leaves m_modified as it is.
void COPPPrintImageLayout::ClearAllContents()
{
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i)
        m_tiles[i]->ClearContent();
}

UINT COPPPrintImageLayout::GetNextInstanceNumber(const CString& modality, int group) const
{
    UINT n = 1;
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        if (m_tiles[i]->m_type != COPPPrintImageLayoutTileBase::TypeImage)
            continue;
        const auto* tile = static_cast<const COPPPrintImageLayoutImageTile*>(m_tiles[i]);
        if (tile->HasModality(modality) && (group == -1 || tile->m_group == static_cast<UINT>(group)))
            n = std::max(n, tile->m_instance);
    }
    return n + 1;
}

// Returns the first tile that passes every test. For group and instance, -1 means any value and is
// checked before the cast to UINT. A tile without modalities matches just an empty modality here.
COPPPrintImageLayoutImageTile* COPPPrintImageLayout::FindExactImageTile(const CString& modality,
                                                                        const tagOSPTeethSelection& teeth, int group,
                                                                        int instance, BOOL freeOnly) const
{
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        if (m_tiles[i]->m_type != COPPPrintImageLayoutTileBase::TypeImage)
            continue;
        auto* tile = static_cast<COPPPrintImageLayoutImageTile*>(m_tiles[i]);
        if (freeOnly && tile->m_image != nullptr)
            continue;
        if (!tile->HasModality(modality))
            continue;
        if (instance != -1 && tile->m_instance != static_cast<UINT>(instance))
            continue;
        if (group != -1 && tile->m_group != static_cast<UINT>(group))
            continue;
        // A zero mask in the tile makes no demand; otherwise the masks must be equal, not merely
        // overlap. A tile with mask 6 rejects a request for mask 2.
        if (tile->m_teeth.adultTeeth != 0 && tile->m_teeth.adultTeeth != teeth.adultTeeth)
            continue;
        if (tile->m_teeth.deciduousTeeth != 0 && tile->m_teeth.deciduousTeeth != teeth.deciduousTeeth)
            continue;
        return tile;
    }
    return nullptr;
}

COPPPrintImageLayoutImageTile* COPPPrintImageLayout::FindExactImageTileAnyNumber(const CString& modality,
                                                                                 const tagOSPTeethSelection& teeth,
                                                                                 BOOL freeOnly) const
{
    return FindExactImageTile(modality, teeth, -1, -1, freeOnly);
}

// More tolerant than FindExactImageTile: a tile without modalities accepts any modality, and one
// common tooth is enough. Among the candidates, the one sharing the most teeth with the request
// wins.
COPPPrintImageLayoutImageTile* COPPPrintImageLayout::FindBestImageTile(const CString& modality,
                                                                       const tagOSPTeethSelection& teeth, int group,
                                                                       int instance, BOOL freeOnly) const
{
    COPPPrintImageLayoutImageTile* best = nullptr;
    UINT bestScore = 0;
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i) {
        if (m_tiles[i]->m_type != COPPPrintImageLayoutTileBase::TypeImage)
            continue;
        auto* tile = static_cast<COPPPrintImageLayoutImageTile*>(m_tiles[i]);
        if (freeOnly && tile->m_image != nullptr)
            continue;
        if (tile->m_modalities.GetSize() != 0 && !tile->HasModality(modality))
            continue;
        if (instance != -1 && tile->m_instance != static_cast<UINT>(instance))
            continue;
        if (group != -1 && tile->m_group != static_cast<UINT>(group))
            continue;
        const UINT score = OSPTeethSelectionCountCommon(&tile->m_teeth, &teeth);
        if (OSPTeethSelectionHasTeeth(&tile->m_teeth) && score == 0)
            continue;
        // The strict comparison lets the earlier tile win a tie: with scores 2, 3 and 3 the second
        // is returned. The null test admits a first candidate with score 0, which a tile without
        // teeth of its own may have.
        if (best == nullptr || score > bestScore) {
            best = tile;
            bestScore = score;
        }
    }
    return best;
}

// Gives up conditions in a fixed order: first the group, then the instance with the group
// restored, then both. The modality, teeth and freeOnly rules hold throughout, so the result can
// still be nullptr.
COPPPrintImageLayoutImageTile* COPPPrintImageLayout::FindBestImageTileRelaxed(const CString& modality,
                                                                              const tagOSPTeethSelection& teeth,
                                                                              int group, int instance,
                                                                              BOOL freeOnly) const
{
    if (auto* tile = FindBestImageTile(modality, teeth, group, instance, freeOnly))
        return tile;
    if (auto* tile = FindBestImageTile(modality, teeth, -1, instance, freeOnly))
        return tile;
    if (auto* tile = FindBestImageTile(modality, teeth, group, -1, freeOnly))
        return tile;
    return FindBestImageTile(modality, teeth, -1, -1, freeOnly);
}
