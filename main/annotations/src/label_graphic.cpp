/*
 * Holds a picture as an annotation and burns it into an image. The placement lives in m_record
 * (corner) and m_type (width and height), while the picture keeps its own pixel size and is
 * stretched when drawn or burned. Mouse handlers drag out the box with an inverting outline, then
 * open the properties dialog, and the label is accepted if a picture is present afterwards.
 * Methods that move or resize a finished label end with UpdateHandles so that the grab handles
 * follow the box. The burn methods either replace the image with a new one (normal) or change its
 * pixels in place through a 1-bit mask (inverted and watermark).
 */
#include "annotations/label_graphic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "annotations/graphic_properties.h"
#include "imaging/dib_conversions.h"
#include "imaging/image.h"
#include "imaging/paste.h"
#include "imaging/resize.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/dc.h"
#include "platform/ui/wnd.h"
#include "utility/translator.h"

namespace {

// Offset of the serialized picture inside a record. GetRecord and SetRecord both rely on it, so
// the two structs must stay packed one after the other in this order.
constexpr int kHeader = sizeof(LabelCommonRecord) + sizeof(LabelGraphicRecord);

// Truncates toward zero and saturates, because casting an out-of-range double to int is undefined.
// So -2.7 gives -2 and 3e9 gives INT_MAX, but NaN and both infinities give 0.
int ClampInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}

// Rounds to the nearest pixel and keeps a side at 1 or more, so repeated shrinking cannot make the
// label vanish. A side of 5 at 0.5 gives trunc(3.0) = 3, and a side of 1 at 0.1 gives trunc(0.6) =
// 0, raised to 1. A result that is not finite also becomes 1.
uint32_t ScaledSide(double factor, uint32_t side)
{
    const double v = std::trunc(side * factor + 0.5);
    if (!std::isfinite(v) || v < 1)
        return 1;
    return static_cast<uint32_t>(std::min(v, 4294967295.0));
}

// Depth alone does not decide this: an 8-bit image with a colour palette is not grey.
bool IsGrey(const COIPImage& image)
{
    return image.GetBitsPerPixel() == 8 && image.HasGrayscalePalette();
}

// A status level for one step of a burn; closed when the step is done.
class StepStatus {
public:
    explicit StepStatus(const char* caption)
        : m_level(COSPStatus::Global().BeginLevel(OSPTranslate(caption), 1.0, 0))
    {
    }
    ~StepStatus() { COSPStatus::Global().EndLevel(m_level); }
    // A copy would end the same status level a second time in its destructor.
    StepStatus(const StepStatus&) = delete;
    StepStatus& operator=(const StepStatus&) = delete;
    // The callback belongs to m_level, which the destructor ends, so use it only while this object
    // is in scope.
    OSPPositionCallback Callback() const { return COSPStatus::GetPositionCallback(m_level); }

private:
    UINT m_level;
};

}  // namespace

// Chooses the depth of the merged image. Without colour correction, or with a 1-bit picture, the
// image keeps its 1-bit or 8-bit format and other depths become 24. With correction the result is
// widened to hold the picture's colours: a grey 8-bit picture on a 1-bit image gives {8, true},
// while the same picture on an 8-bit colour-palette image gives {24, false}.
GraphicTarget GraphicMergedTarget(const COIPImage& image, const COIPImage& picture, BOOL colorCorrect)
{
    const DWORD imageBits = image.GetBitsPerPixel();
    const bool imageGrey = IsGrey(image);
    const DWORD pictureBits = picture.GetBitsPerPixel();
    if (!colorCorrect || pictureBits == 1) {
        if (imageBits == 1)
            return {1, false};
        if (imageBits == 8)
            return {8, imageGrey};
        return {24, false};
    }
    if (pictureBits == 8 && !IsGrey(picture))
        return imageBits == 1 ? GraphicTarget{8, false} : GraphicTarget{24, false};
    if (pictureBits == 8)
        return imageBits == 1 || imageGrey ? GraphicTarget{8, true} : GraphicTarget{24, false};
    return {24, false};
}

// Names the format a burn will leave, using the same GraphicMergedTarget as RenderNormal so that
// the text and the result agree. Schemes other than colour, or a missing picture, report the
// image's own depth, with depths other than 1 and 8 shown as 24-bit. A null image also reports
// 24-bit.
const char* GraphicMergedFormat(const COIPImage* image, const COIPImage* picture, uint32_t scheme, BOOL colorCorrect)
{
    GraphicTarget target{24, false};
    if (image != nullptr) {
        if (picture != nullptr && scheme == kLabelSchemeColor)
            target = GraphicMergedTarget(*image, *picture, colorCorrect);
        else
            target = {image->GetBitsPerPixel() == 1 ? 1u : image->GetBitsPerPixel() == 8 ? 8u : 24u, IsGrey(*image)};
    }
    if (target.bits == 1)
        return "Monochrome";
    if (target.bits == 8)
        return target.grey ? "Grayscale" : "256 Colors";
    return "24-bit Color";
}

// One record shared by all graphic labels in the process. It is returned by reference because
// loading and CopyToDefaults write into it; labels that already exist hold their own copy in
// m_record and do not change.
LabelCommonRecord& CLabelGraphic::DefaultCommon()
{
    static LabelCommonRecord defaults{kLabelCommonSignature, kLabelRecordVersion, 0, 0, kLabelKindGraphic,
                                      kLabelSchemeColor, -25, 0, 1, 0, 0};
    return defaults;
}

BOOL CLabelGraphic::LoadClassDefaults(int fd)
{
    return ReadLabelDefaultsRecord(fd, DefaultCommon());
}

BOOL CLabelGraphic::SaveClassDefaults(int fd)
{
    return WriteLabelDefaultsRecord(fd, DefaultCommon());
}

// A new label has no picture, and GetRecord and Clone return null until it gets one.
CLabelGraphic::CLabelGraphic() : CLabelObject(kLabelKindGraphic)
{
    m_type.signature = kLabelGraphicSignature;
    m_type.version = kLabelRecordVersion;
    // The dialog's own default, taken before it first runs.
    m_type.colorCorrect = 1;
    InitFromDefaults(kLabelKindGraphic, DefaultCommon());
}

// Takes ownership of the picture and frees the former one. Passing the picture already held is a
// no-op, since resetting to the same pointer would delete it and keep a dangling pointer. The
// label's width and height are left alone.
void CLabelGraphic::SetPicture(COIPImage* picture)
{
    if (picture != m_picture.get())
        m_picture.reset(picture);
}

// Packs the common record, the graphic record and the serialized picture into one buffer, in that
// order. size is written on success only, so a caller must test the returned buffer before reading
// it.
LabelRecordBuffer CLabelGraphic::GetRecord(int& size) const
{
    if (!m_picture)
        return nullptr;
    int blockSize = 0;
    std::unique_ptr<BYTE[]> block(m_picture->Serialize(&blockSize));
    // The upper limit keeps kHeader + blockSize within an int, the type in which the size is
    // reported.
    if (!block || blockSize <= 0 || blockSize > std::numeric_limits<int>::max() - kHeader)
        return nullptr;
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[size_t(kHeader) + size_t(blockSize)]);
    if (!buffer)
        return nullptr;
    std::memcpy(buffer.get(), &m_record, sizeof m_record);
    std::memcpy(buffer.get() + sizeof m_record, &m_type, sizeof m_type);
    std::memcpy(buffer.get() + kHeader, block.get(), size_t(blockSize));
    size = kHeader + blockSize;
    return buffer;
}

// Reads what GetRecord writes and returns the number of bytes consumed, which may be less than
// size, or -1 when the data is rejected.
int CLabelGraphic::SetRecord(const BYTE* data, int size)
{
    if (data == nullptr || size < kHeader)
        return -1;
    if (SetCommonRecord(data, size) < 0)
        return -1;
    // Copied out rather than read through a cast pointer, because data need not be aligned for the
    // struct.
    LabelGraphicRecord type;
    std::memcpy(&type, data + sizeof(LabelCommonRecord), sizeof type);
    if (type.signature != kLabelGraphicSignature || type.version != kLabelRecordVersion)
        return -1;
    // From here on the old picture is gone. A picture block that fails to load leaves the label
    // with the new type record and no picture.
    m_picture.reset();
    m_type = type;
    COIPImage* picture = nullptr;
    const int used = COIPImage::Deserialize(&picture, data + kHeader, size_t(size - kHeader));
    // The consumed length is checked against the bytes on hand, because the caller may step
    // forward by the returned value. A picture object handed back along with a failure is freed
    // here, and deleting null is harmless.
    if (used < 0 || picture == nullptr || used > size - kHeader) {
        delete picture;
        return -1;
    }
    m_picture.reset(picture);
    UpdateHandles();
    return kHeader + used;
}

// Copies the picture before creating the label, so a failed picture copy needs no clean-up. The
// constructor fills the new label from the defaults, and both records are then overwritten with
// this label's values.
CLabelObject* CLabelGraphic::Clone() const
{
    if (!m_picture)
        return nullptr;
    COIPImage* picture = m_picture->Clone(TRUE);
    if (picture == nullptr)
        return nullptr;
    auto* copy = new (std::nothrow) CLabelGraphic;
    if (copy == nullptr) {
        delete picture;
        return nullptr;
    }
    copy->m_record = m_record;
    copy->m_type = m_type;
    copy->m_picture.reset(picture);
    copy->UpdateHandles();
    return copy;
}

BOOL CLabelGraphic::LoadDefaults(int fd)
{
    return LoadClassDefaults(fd);
}

BOOL CLabelGraphic::SaveDefaults(int fd)
{
    return SaveClassDefaults(fd);
}

BOOL CLabelGraphic::SupportsInvertedDrawing() const
{
    return TRUE;
}

// Takes the common record alone; the size, the colour correction flag and the picture do not
// become defaults.
void CLabelGraphic::CopyToDefaults() const
{
    // The dialog does not change the kind's defaults; "Save Label
    // Properties" still makes this label's style the next one's.
    DefaultCommon() = m_record;
}

// Positions are truncated while sides are rounded with a minimum of 1: at factor 0.5, x = 5
// becomes 2 and a width of 5 becomes 3. Negative factors change nothing. The pen follows the
// horizontal factor.
void CLabelGraphic::Scale(double sx, double sy)
{
    if (sx < 0 || sy < 0)
        return;
    m_record.x = ClampInt(m_record.x * sx);
    m_record.y = ClampInt(m_record.y * sy);
    const double pen = std::trunc(m_record.penSize * sx + 0.5);
    // The finite test comes first because clamp does not remove a NaN. A thin pen can reach 0:
    // size 1 at 0.25 gives trunc(0.75) = 0.
    m_record.penSize = std::isfinite(pen) ? static_cast<uint32_t>(std::clamp(pen, 0.0, 4294967295.0)) : 0;
    m_type.width = ScaledSide(sx, m_type.width);
    m_type.height = ScaledSide(sy, m_type.height);
    UpdateHandles();
}

// GetKeyState sets the high bit while a key is down, which makes its SHORT result negative.
bool CLabelGraphic::ShiftHeld()
{
    return GetKeyState(VK_SHIFT) < 0;
}

// The press point is not needed: each call works from the box as the previous call left it, and
// from the current mouse position.
void CLabelGraphic::ResizeByHandle(uint32_t handle, int, int, int x, int y)
{
    ResizeKeepingAspect(handle, x, y, ShiftHeld());
}

// Moves one corner while the opposite one stays fixed. With free set, both edges follow the mouse.
// Otherwise the new size takes its proportions from the picture, not from the present box, so a
// box that was stretched freely returns to the picture's shape.
void CLabelGraphic::ResizeKeepingAspect(uint32_t handle, int x, int y, bool free)
{
    // The picture's width is a divisor below.
    if (!m_picture || m_picture->GetWidth() == 0 || m_picture->GetHeight() == 0)
        return;
    const int64_t l0 = m_record.x;
    const int64_t t0 = m_record.y;
    // Edges are held in 64 bits because an int position plus an unsigned 32-bit side can exceed an
    // int.
    const int64_t r0 = l0 + m_type.width;
    const int64_t b0 = t0 + m_type.height;
    int64_t l = l0, t = t0, r = r0, b = b0;
    const bool left = handle == kLabelHandleTopLeft || handle == kLabelHandleBottomLeft;
    const bool top = handle == kLabelHandleTopLeft || handle == kLabelHandleTopRight;
    // A mouse at or beyond the opposite edge is stopped two pixels short of it, so the box cannot
    // turn inside out. With r0 = 100, x = 130 gives l = 98.
    if (left)
        l = x >= r0 ? r0 - 2 : x;
    else
        r = l0 >= x ? l0 + 2 : x;
    if (top)
        t = y >= b0 ? b0 - 2 : y;
    else
        b = t0 >= y ? t0 + 2 : y;
    // Scales by the ratio of the new diagonal to the old one. For a 40 by 30 picture in a 40 by 30
    // box at the origin, dragging the bottom right corner to (60, 80) gives d1 = 100, d0 = 50 and
    // s = 2, so the box becomes 80 by 60 and its corner need not lie under the mouse.
    if (!free) {
        const double w = m_picture->GetWidth();
        const double h = m_picture->GetHeight();
        const double d1 = std::sqrt(double(t - b) * double(t - b) + double(l - r) * double(l - r));
        const float d0 = std::sqrt(float(l0 - r0) * float(l0 - r0) + float(t0 - b0) * float(t0 - b0));
        // An empty box has no diagonal to divide by. Nothing has been stored yet, so the label
        // stays as it was.
        if (d0 == 0)
            return;
        const double s = d1 / d0 * (double(r0 - l0) / w);
        const int64_t width = static_cast<int64_t>(std::trunc(w * s));
        const int64_t height = static_cast<int64_t>(std::trunc(s * h));
        // The computed size is applied from the fixed corner outward, which replaces the dragged
        // edges found above.
        if (handle == kLabelHandleTopLeft) {
            l = r - width;
            t = b - height;
        } else if (handle == kLabelHandleTopRight) {
            r = l + width;
            t = b - height;
        } else if (handle == kLabelHandleBottomRight) {
            r = l + width;
            b = t + height;
        } else {
            l = r - width;
            b = t + height;
        }
    }
    const auto clampInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    m_record.x = clampInt(l);
    m_record.y = clampInt(t);
    m_type.width = static_cast<uint32_t>(std::clamp<int64_t>(r - l, 0, UINT32_MAX));
    m_type.height = static_cast<uint32_t>(std::clamp<int64_t>(b - t, 0, UINT32_MAX));
    UpdateHandles();
}

// Moves the box to its mirrored place; the picture's pixels are not mirrored here.
void CLabelGraphic::Flip(const COIPImage* image, BOOL horizontal)
{
    if (image == nullptr)
        return;
    const CPoint corner = FlipPoint(image, horizontal, CPoint(m_record.x, m_record.y));
    const auto clampInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    // Mirroring turns the old left edge into the right one, so the width is subtracted to find the
    // new left. A corner mirrored to x = 90 with width 30 gives 60. A vertical flip does the same
    // with the height.
    m_record.x = horizontal ? clampInt(int64_t(corner.x) - m_type.width) : corner.x;
    m_record.y = horizontal ? corner.y : clampInt(int64_t(corner.y) - m_type.height);
    UpdateHandles();
}

// Takes over the upright box that RotateRect returns for the old bounds. The picture itself is not
// turned; it is stretched into the new box.
void CLabelGraphic::Rotate(const COIPImage* source, const COIPImage* rotated, double degrees)
{
    if (source == nullptr || rotated == nullptr)
        return;
    const CRect box = RotateRect(source, rotated, degrees, GetBounds());
    m_record.x = box.left;
    m_record.y = box.top;
    // The sides are unsigned, so a negative difference is cut to 0 instead of wrapping to a huge
    // value.
    m_type.width = static_cast<uint32_t>(std::max<int64_t>(0, int64_t(box.right) - box.left));
    m_type.height = static_cast<uint32_t>(std::max<int64_t>(0, int64_t(box.bottom) - box.top));
    UpdateHandles();
}

void CLabelGraphic::TrackCorner(int x, int y)
{
    const int64_t left = std::min<int64_t>(m_record.x, x);
    const int64_t top = std::min<int64_t>(m_record.y, y);
    // Both sides are measured from the stored corner, so m_record may be overwritten only
    // afterwards. From corner (10, 10), the point (4, 30) gives width 6, height 20 and corner (4,
    // 10).
    m_type.width = static_cast<uint32_t>(std::llabs(int64_t(x) - m_record.x));
    m_type.height = static_cast<uint32_t>(std::llabs(int64_t(y) - m_record.y));
    m_record.x = static_cast<int>(left);
    m_record.y = static_cast<int>(top);
}

void CLabelGraphic::TrackOnView(CWnd* view)
{
    DrawTrackingOnView(view, GetViewScale(view), GetViewOrigin(view));
}

BOOL CLabelGraphic::OnLButtonDown(CWnd* view, UINT, int x, int y)
{
    if (view != nullptr)
        view->SetCapture();
    m_record.x = x;
    m_record.y = y;
    m_type.width = m_type.height = 0;
    return TRUE;
}

// The outline is drawn once more before the corner changes, which erases the one left by the last
// mouse move. The result is TRUE only if the dialog was confirmed and the label then holds a
// picture.
BOOL CLabelGraphic::OnLButtonUp(CWnd* view, UINT, int x, int y)
{
    ReleaseCapture();
    TrackOnView(view);
    TrackCorner(x, y);
    const BOOL confirmed = EditProperties(GetViewImage(view));
    return confirmed && m_picture != nullptr;
}

BOOL CLabelGraphic::OnLButtonDblClk(CWnd* view, UINT, int x, int y)
{
    if (HitTest(CPoint(x, y), nullptr))
        return EditProperties(GetViewImage(view));
    return FALSE;
}

BOOL CLabelGraphic::OnMouseMove(CWnd* view, UINT flags, int x, int y)
{
    if ((flags & MK_LBUTTON) == 0)
        return FALSE;
    // The order matters: inverting the old box erases it, then the corner moves, then the new box
    // is drawn. Changing the corner first would leave the old outline on the screen.
    TrackOnView(view);
    TrackCorner(x, y);
    TrackOnView(view);
    return TRUE;
}

// Right and bottom are the corner plus the size, added in 64 bits and saturated. A label near
// INT_MAX therefore gets a cut-off box rather than a negative edge.
CRect CLabelGraphic::GetBounds() const
{
    const auto clampInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    return CRect(m_record.x, m_record.y, clampInt(int64_t(m_record.x) + m_type.width),
                 clampInt(int64_t(m_record.y) + m_type.height));
}

BOOL CLabelGraphic::ShowProperties(const COIPImage* image)
{
    return RunGraphicProperties(*this, image);
}

BOOL CLabelGraphic::HitTest(CPoint point, uint32_t* handle)
{
    return HitTestBox(point, handle);
}

// Maps the label's box to device coordinates, cuts it to the clip box and stretches just the
// matching part of the picture.
void CLabelGraphic::Draw(CDC* dc, int dx, int dy, double zoom)
{
    if (dc == nullptr || !m_picture)
        return;
    const CRect bounds = GetBounds();
    const int left = LabelDeviceCoordinate(bounds.left, zoom, dx);
    const int top = LabelDeviceCoordinate(bounds.top, zoom, dy);
    const int right = LabelDeviceCoordinate(bounds.right, zoom, dx);
    const int bottom = LabelDeviceCoordinate(bounds.bottom, zoom, dy);
    if (right <= left || bottom <= top)
        return;
    // Only the part inside the device is stretched: a stored rectangle may
    // be far larger than any screen or page, and scaling the whole picture
    // to it would take memory without bound.
    CRect clip;
    if (dc->GetClipBox(&clip) == RGN_ERROR || clip.IsRectEmpty())
        return;
    const CRect shown(std::max<int>(left, clip.left), std::max<int>(top, clip.top), std::min<int>(right, clip.right),
                      std::min<int>(bottom, clip.bottom));
    if (shown.IsRectEmpty())
        return;
    const double w = m_picture->GetWidth();
    const double h = m_picture->GetHeight();
    // Picture pixels per device pixel. For a 100-wide picture drawn from -50 to 150, fx is 0.5; if
    // 0 to 100 is visible, picture columns 25 to 75 are used. The subtraction is done in double so
    // that distant edges cannot overflow an int.
    const double fx = w / (double(right) - left);
    const double fy = h / (double(bottom) - top);
    const int sourceLeft = static_cast<int>((double(shown.left) - left) * fx);
    const int sourceTop = static_cast<int>((double(shown.top) - top) * fy);
    // Rounding the far edge up and keeping at least one pixel means a strongly magnified picture
    // still has something to stretch. The call below cuts the edge back to the picture's size.
    const int sourceRight = std::max(sourceLeft + 1, static_cast<int>(std::ceil((double(shown.right) - left) * fx)));
    const int sourceBottom = std::max(sourceTop + 1, static_cast<int>(std::ceil((double(shown.bottom) - top) * fy)));
    const int previous = dc->SetStretchBltMode(HALFTONE);
    // Windows requires the brush origin to be set after HALFTONE is selected, or the brush pattern
    // may be misaligned.
    dc->SetBrushOrg(0, 0);
    m_picture->StretchBlt(dc, shown.left, shown.top, shown.Width(), shown.Height(), sourceLeft, sourceTop,
                          std::min(sourceRight, int(w)) - sourceLeft, std::min(sourceBottom, int(h)) - sourceTop);
    dc->SetStretchBltMode(previous);
}

// Inverts the pixels under the outline, so a second call with the same box restores them. The null
// brush leaves the inside untouched, and no picture is needed, since this runs before one is
// chosen.
void CLabelGraphic::DrawTracking(CWnd*, CDC* dc, double zoom, int dx, int dy)
{
    if (dc == nullptr)
        return;
    const CRect bounds = GetBounds();
    const CRect box(LabelDeviceCoordinate(bounds.left, zoom, dx), LabelDeviceCoordinate(bounds.top, zoom, dy),
                    LabelDeviceCoordinate(bounds.right, zoom, dx), LabelDeviceCoordinate(bounds.bottom, zoom, dy));
    const int previous = dc->SetROP2(R2_NOT);
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(box);
    dc->SelectObject(brush);
    dc->SetROP2(previous);
}

// The width is widened to 64 bits before the multiplication, so the area cannot wrap round and
// pass the limit.
bool CLabelGraphic::BurnSizeIsSound() const
{
    // An outside record may ask for any size; nothing empty, larger than a
    // DICOM image side or of more pixels than the limit is made.
    return m_type.width != 0 && m_type.height != 0 && m_type.width <= kLabelGraphicLargestSide &&
           m_type.height <= kLabelGraphicLargestSide &&
           uint64_t(m_type.width) * m_type.height <= kLabelGraphicLargestArea;
}

// The far edges are exclusive: a picture at x = -10 with width 10 ends at 0 and does not touch the
// image.
bool CLabelGraphic::ReachesImage(const COIPImage& target) const
{
    // A picture wholly off the image leaves every pixel as it was.
    const int64_t left = m_record.x, top = m_record.y;
    return left < int64_t(target.GetWidth()) && top < int64_t(target.GetHeight()) &&
           left + int64_t(m_type.width) > 0 && top + int64_t(m_type.height) > 0;
}

// Resizes the picture, converts picture and image to 24 bits, pastes, then reduces the result to
// the merged format. Work is done on copies, so any early return leaves *image unchanged; on
// success the old image is deleted and the caller owns the new one.
void CLabelGraphic::RenderNormal(COIPImage** image, CPalette*, OSPPositionCallback progress)
{
    if (image == nullptr || *image == nullptr || !(*image)->IsValid() || !m_picture)
        return;
    const COIPImage& target = **image;
    if (!BurnSizeIsSound() || !ReachesImage(target))
        return;
    // Decided from the original image and picture, because after the conversions below both are
    // 24-bit and their formats can no longer be told.
    const GraphicTarget format = GraphicMergedTarget(target, *m_picture, m_type.colorCorrect != 0);
    std::unique_ptr<COIPImage> resized;
    {
        StepStatus status("Resizing Graphic");
        resized.reset(OIPResizeToSize(m_picture.get(), true, m_type.width, m_type.height, m_picture->GetXResolution(),
                                      m_picture->GetYResolution(), kOIPNoColor, status.Callback()));
    }
    if (!resized)
        return;
    // A resized picture of 24 bits is pasted as it stands, not copied first.
    std::unique_ptr<COIPImage> picture24, image24;
    if (resized->GetBitsPerPixel() == 24) {
        picture24 = std::move(resized);
    } else {
        StepStatus status("Converting Graphics");
        picture24.reset(OIPConvertTo24Bit(resized.get(), status.Callback()));
    }
    {
        StepStatus status("Converting Graphics");
        image24.reset(OIPConvertTo24Bit(&target, status.Callback()));
    }
    if (!picture24 || !image24)
        return;
    if (!OIPPasteImage(picture24.get(), image24.get(), m_record.x, m_record.y, kOIPNoColor, nullptr))
        return;
    if (progress != nullptr)
        progress(1.0);
    std::unique_ptr<COIPImage> result;
    {
        StepStatus status("Creating Resulting Image");
        if (format.bits == 1)
            result.reset(OIPConvertTo1Bit(image24.get(), 128, status.Callback()));
        else if (format.bits == 8 && format.grey)
            result.reset(OIPConvertTo8BitGray(image24.get(), status.Callback()));
        else if (format.bits == 8)
            result.reset(OIPConvertToPalette(image24.get(), status.Callback()));
        else
            result = std::move(image24);
    }
    if (!result)
        return;
    // target refers to *image, so its resolution has to be read before the delete that follows.
    LONG rx = 0, ry = 0;
    target.GetResolution(&rx, &ry);
    result->SetResolution(rx, ry);
    delete *image;
    *image = result.release();
}

// Builds a 1-bit mask of the label's size, owned by the caller, or returns null if the picture is
// missing, the size is refused or a conversion fails.
std::unique_ptr<COIPImage> CLabelGraphic::MakeMask() const
{
    if (!m_picture || !BurnSizeIsSound())
        return nullptr;
    // The mask's 0 pixels are the picture's dark ones.
    std::unique_ptr<COIPImage> mask;
    RGBQUAD first{};
    // A 1-bit picture can serve directly if palette entry 0 is dark by weighted brightness. Pure
    // red gives 255 * 30 / 100 = 76 and counts as dark; yellow gives 226, so such a picture goes
    // through the conversion instead.
    const bool darkIsZero = m_picture->GetBitsPerPixel() == 1 && m_picture->GetPaletteEntry(0, &first) &&
                            (first.rgbRed * 30 + first.rgbGreen * 59 + first.rgbBlue * 11) / 100 < 128;
    if (!darkIsZero) {
        StepStatus status("Preparing Graphic");
        mask.reset(OIPConvertTo1Bit(m_picture.get(), 128, status.Callback()));
        if (!mask)
            return nullptr;
    }
    const COIPImage* source = mask ? mask.get() : m_picture.get();
    std::unique_ptr<COIPImage> resized;
    if (source->GetWidth() == m_type.width && source->GetHeight() == m_type.height) {
        // Cloned even when the size already fits, because source may be the label's own picture
        // while the caller will free what it gets.
        resized.reset(source->Clone(TRUE));
    } else {
        StepStatus status("Resizing Graphic");
        resized.reset(OIPResizeToSize(source, true, m_type.width, m_type.height, source->GetXResolution(),
                                      source->GetYResolution(), kOIPNoColor, status.Callback()));
    }
    // Resizing may give a deeper image, and the mask must be 1-bit. The conversion finishes before
    // reset frees its input.
    if (resized && resized->GetBitsPerPixel() != 1)
        resized.reset(OIPConvertTo1Bit(resized.get(), 128, nullptr));
    return resized;
}

// Changes the image's own pixels, so unlike RenderNormal the pointer and the format stay the same.
// The overlap test comes first to avoid building a mask that would touch nothing.
void CLabelGraphic::RenderInverted(COIPImage** image, OSPPositionCallback progress)
{
    if (image == nullptr || *image == nullptr || !(*image)->IsValid() || !m_picture)
        return;
    if (!ReachesImage(**image))
        return;
    const std::unique_ptr<COIPImage> mask = MakeMask();
    if (mask)
        OIPInvertThroughMask(mask.get(), *image, m_record.x, m_record.y, progress);
}

void CLabelGraphic::RenderWatermark(COIPImage** image, OSPPositionCallback progress)
{
    if (image == nullptr || *image == nullptr || !(*image)->IsValid() || !m_picture)
        return;
    const COIPImage& target = **image;
    // Brightening needs pixel values that stand for brightness. In a colour-palette image they are
    // indexes, so that image, like a 1-bit one, is left unchanged.
    if (!(target.GetBitsPerPixel() == 24 || IsGrey(target)))
        return;
    if (!ReachesImage(target))
        return;
    const std::unique_ptr<COIPImage> mask = MakeMask();
    if (mask)
        OIPBrightenThroughMask(mask.get(), *image, m_record.x, m_record.y,
                               std::clamp(m_record.watermarkLevel, -100, 100), progress);
}
