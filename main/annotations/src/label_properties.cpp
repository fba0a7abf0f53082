/*
 * Connects each kind of label to its properties dialog. For lines, pencils, boxes and arrows, the
 * label's style is copied into the dialog's values, the dialog draws sample labels from those
 * values, and a confirmed result is written back and made the default for that kind. The common
 * part of the style is written back by RunStyleDialog, while fields peculiar to a kind are the job
 * of the function that called it. Angle-like labels go through RunAngleShapeProperties instead,
 * with a small table describing their dialogs.
 */
#include "annotations/label_properties.h"

#include <algorithm>

#include "annotations/angle_properties.h"
#include "annotations/label_angle.h"
#include "annotations/label_arrow.h"
#include "annotations/label_bisecting_line.h"
#include "annotations/label_relative_angle.h"
#include "annotations/label_ellipse.h"
#include "annotations/label_line.h"
#include "annotations/label_pencil.h"
#include "annotations/label_rectangle.h"
#include "annotations/label_style_dlg.h"
#include "imaging/image.h"

// Watermarks need 24-bit colour or a grey palette: an 8-bit grey image qualifies, an 8-bit colour
// one does not, and a 1-bit image is refused whatever its palette. No image means no watermarks.
BOOL LabelImageAllowsWatermarks(const COIPImage* image)
{
    return image != nullptr && image->IsValid() &&
           (image->GetBitsPerPixel() == 24 || (image->GetBitsPerPixel() != 1 && image->HasGrayscalePalette()));
}

namespace {

// Sample labels take the dialog's style; the view draws them at scale 1.
void ApplyStyle(CLabelObject& sample, const LabelStyleValues& values)
{
    values.GiveCommon(sample.Common());
}

class CLabelLineDlg : public CLabelStyleDlg {
public:
    CLabelLineDlg() : CLabelStyleDlg(373, {"Line Properties", "Line Sample View", false, false}) {}

protected:
    void DrawSamples(CDC& dc, const CRect& client) override
    {
        // The two samples are the diagonals of the client area, kept 25 units from its edges.
        CRect inset = client;
        inset.DeflateRect(25, 25);
        CLabelLine first, second;
        first.SetPoints(inset.left, inset.top, inset.right, inset.bottom);
        second.SetPoints(inset.right, inset.top, inset.left, inset.bottom);
        for (CLabelLine* sample : {&first, &second}) {
            ApplyStyle(*sample, values);
            sample->Draw(&dc, 0, 0, 1.0);
        }
    }
};

class CLabelPencilDlg : public CLabelStyleDlg {
public:
    CLabelPencilDlg() : CLabelStyleDlg(375, {"Pencil Properties", "Pencil Sample View", true, true}) {}

protected:
    void DrawSamples(CDC& dc, const CRect& client) override
    {
        CRect r = client;
        r.DeflateRect(10, 10);
        // One rectangle loses a quarter of the height at top and bottom, the other a quarter of
        // the width at each side; their corners together give an octagon. A client area of 100 by
        // 80 gives r from (10,10) to (90,70), h with y from 25 to 55, and v with x from 30 to 70.
        CRect h = r;
        h.DeflateRect(0, r.Height() / 4);
        CRect v = r;
        v.DeflateRect(r.Width() / 4, 0);
        CLabelPencil sample;
        ApplyStyle(sample, values);
        // The record stores hollow, the opposite of the dialog's filled, so the value is inverted
        // here and wherever a label is read or written.
        sample.Type().hollow = values.filled ? 0 : 1;
        sample.Type().fillColor = values.fillColor;
        sample.Type().closed = values.closed ? 1 : 0;
        sample.Common().x = v.left;
        sample.Common().y = v.top;
        // The path runs from (30,10) down the left side, along the bottom and up the right side to
        // (70,10) in the example above. The top edge is not among the points, so it depends on the
        // closed flag.
        const POINT points[] = {{v.left, v.top},     {h.left, h.top},     {h.left, h.bottom}, {v.left, v.bottom},
                                {v.right, v.bottom}, {h.right, h.bottom}, {h.right, h.top},   {v.right, v.top}};
        for (const POINT& p : points)
            sample.AddPoint(p.x, p.y);
        sample.Draw(&dc, 0, 0, 1.0);
    }
};

// The ellipse and rectangle dialogs: two sample boxes, tall and wide.
template <class Shape>
class CLabelBoxShapeDlg : public CLabelStyleDlg {
public:
    CLabelBoxShapeDlg(UINT resource, const char* caption, const char* sampleTitle)
        : CLabelStyleDlg(resource, {caption, sampleTitle, true, false})
    {
    }

protected:
    void DrawSamples(CDC& dc, const CRect& client) override
    {
        const int w = client.Width();
        const int h = client.Height();
        Shape tall, wide;
        // In a 200 by 100 area, tall is 100 by 80 at (50,10) and wide is 180 by 50 at (10,25). The
        // sizes are held at 1 or more before the cast, since a height of 15 would give -5 and turn
        // into a huge unsigned number.
        tall.SetBox(w / 4, 10, static_cast<uint32_t>(std::max(w / 2, 1)), static_cast<uint32_t>(std::max(h - 20, 1)));
        wide.SetBox(10, h / 4, static_cast<uint32_t>(std::max(w - 20, 1)), static_cast<uint32_t>(std::max(h / 2, 1)));
        for (Shape* sample : {&tall, &wide}) {
            ApplyStyle(*sample, values);
            sample->Type().hollow = values.filled ? 0 : 1;
            sample->Type().fillColor = values.fillColor;
            sample->Draw(&dc, 0, 0, 1.0);
        }
    }
};

class CLabelArrowDlg : public CLabelStyleDlg {
public:
    CLabelArrowDlg() : CLabelStyleDlg(370, {"Arrow Properties", "Arrow Sample View", true, false, true}) {}

protected:
    void DrawSamples(CDC& dc, const CRect& client) override
    {
        const int w = client.Width();
        const int h = client.Height();
        CLabelArrow down, across;
        for (CLabelArrow* sample : {&down, &across}) {
            ApplyStyle(*sample, values);
            // A width of 0 is drawn as 1 in the samples only; the dialog's own value is not
            // changed.
            sample->Type().width = values.arrowWidth == 0 ? 1u : values.arrowWidth;
            sample->Type().hollow = values.filled ? 0 : 1;
            sample->Type().fillColor = values.fillColor;
        }
        down.SetPoints(w / 2, 10, w / 2, h - 10);
        across.SetPoints(10, h / 2, w - 10, h / 2);
        down.Draw(&dc, 0, 0, 1.0);
        across.Draw(&dc, 0, 0, 1.0);
    }
};

// Runs the dialog over the label's style. A dialog that cannot be made
// counts as confirmed with the values unchanged.
BOOL RunStyleDialog(CLabelStyleDlg& dialog, CLabelObject& label, const COIPImage* image)
{
    // Must be set before DoModal, as it depends on the image and not on the label's style.
    dialog.values.watermarksAllowed = LabelImageAllowsWatermarks(image);
    if (dialog.DoModal() == IDCANCEL)
        return FALSE;
    // Only the common fields are copied here. Callers add fill, closing or width after TRUE, and
    // on FALSE must leave the label and its defaults alone.
    dialog.values.GiveCommon(label.Common());
    return TRUE;
}

}  // namespace

BOOL RunLineProperties(CLabelLine& label, const COIPImage* image)
{
    CLabelLineDlg dialog;
    dialog.values.TakeCommon(label.Common());
    if (!RunStyleDialog(dialog, label, image))
        return FALSE;
    // Reached only after confirmation, so a cancelled dialog does not affect the defaults.
    label.CopyToDefaults();
    return TRUE;
}

BOOL RunPencilProperties(CLabelPencil& label, const COIPImage* image)
{
    CLabelPencilDlg dialog;
    dialog.values.TakeCommon(label.Common());
    dialog.values.filled = label.Type().hollow == 0;
    dialog.values.fillColor = label.Type().fillColor;
    dialog.values.closed = label.Type().closed != 0;
    if (!RunStyleDialog(dialog, label, image))
        return FALSE;
    label.Type().hollow = dialog.values.filled ? 0 : 1;
    label.Type().fillColor = dialog.values.fillColor;
    // Only the low byte of the flag is kept, so the stored value lies between 0 and 255.
    label.Type().closed = static_cast<uint32_t>(dialog.values.closed) & 0xFFu;
    label.CopyToDefaults();
    return TRUE;
}

namespace {

// Shared by ellipse and rectangle, whose Type() records both have hollow and fillColor. A Shape
// also needs SetBox and Draw, because the dialog makes its own samples of that class.
template <class Shape>
BOOL RunBoxShapeProperties(Shape& label, const COIPImage* image, UINT resource, const char* caption,
                           const char* sampleTitle)
{
    CLabelBoxShapeDlg<Shape> dialog(resource, caption, sampleTitle);
    dialog.values.TakeCommon(label.Common());
    dialog.values.filled = label.Type().hollow == 0;
    dialog.values.fillColor = label.Type().fillColor;
    if (!RunStyleDialog(dialog, label, image))
        return FALSE;
    label.Type().hollow = dialog.values.filled ? 0 : 1;
    label.Type().fillColor = dialog.values.fillColor;
    label.CopyToDefaults();
    return TRUE;
}

}  // namespace

BOOL RunEllipseProperties(CLabelEllipse& label, const COIPImage* image)
{
    return RunBoxShapeProperties(label, image, 371, "Ellipse Properties", "Ellipse Sample View");
}

BOOL RunArrowProperties(CLabelArrow& label, const COIPImage* image)
{
    CLabelArrowDlg dialog;
    dialog.values.TakeCommon(label.Common());
    dialog.values.filled = label.Type().hollow == 0;
    dialog.values.fillColor = label.Type().fillColor;
    dialog.values.arrowWidth = label.Type().width;
    if (!RunStyleDialog(dialog, label, image))
        return FALSE;
    label.Type().hollow = dialog.values.filled ? 0 : 1;
    label.Type().fillColor = dialog.values.fillColor;
    label.Type().width = dialog.values.arrowWidth;
    // The width has just been replaced, so the outline is built again before the label is used as
    // the default.
    label.BuildOutline();
    label.CopyToDefaults();
    return TRUE;
}

BOOL RunRectangleProperties(CLabelRectangle& label, const COIPImage* image)
{
    return RunBoxShapeProperties(label, image, 372, "Rectangle Properties", "Rectangle Sample View");
}

BOOL RunAngleProperties(CLabelAngle& label, const COIPImage* image)
{
    // The function at the end creates a new label of the matching class, which lets the shared
    // angle code work without knowing the concrete type.
    const AngleDialogKind kind{319, 318, 317, "Angle Properties", "Angle Sample View",
                               [] { return std::unique_ptr<CLabelAngleShape>(new CLabelAngle); }};
    return RunAngleShapeProperties(label, image, kind);
}

BOOL RunBisectingLineProperties(CLabelBisectingLine& label, const COIPImage* image)
{
    const AngleDialogKind kind{639, 638, 637, "Bisecting Line Properties", "Bisecting Line Sample View",
                               [] { return std::unique_ptr<CLabelAngleShape>(new CLabelBisectingLine); }};
    return RunAngleShapeProperties(label, image, kind);
}

BOOL RunRelativeAngleProperties(CLabelRelativeAngle& label, const COIPImage* image)
{
    // The numbers and titles are the same as for plain angles; only the class created differs.
    const AngleDialogKind kind{319, 318, 317, "Angle Properties", "Angle Sample View",
                               [] { return std::unique_ptr<CLabelAngleShape>(new CLabelRelativeAngle); }};
    return RunAngleShapeProperties(label, image, kind);
}
