/*
 * Builds an angle label from lines offered by two other labels that the user picks with the mouse.
 * A button press starts the picking and captures the mouse, releases choose the first and then the
 * second label, and moves in between preview the result. The picks are kept as serial numbers with
 * a choice of line, and UpdateConstruction turns them into a vertex and two arms. Its result
 * steers the button handlers: 1 completes the label, 0 keeps the picking going and a negative
 * value ends it.
 */
#include "annotations/label_relative_angle.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include "annotations/label_angle_shape.h"
#include "annotations/label_four_point.h"
#include "annotations/label_line.h"
#include "annotations/label_manager.h"
#include "annotations/label_properties.h"
#include "platform/ui/dc.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wnd.h"
#include "utility_ui/message_box.h"
#include "utility/plane_geometry.h"
#include "utility/translator.h"

namespace {

constexpr const char* kCaption = "Relative Angle Label";

// The line a qualifying label offers for a choice, and its arm end.
struct PickedLine {
    POINT a{};
    POINT b{};
    POINT armEnd{};
};

// For labels that offer two lines, 0 means the first and 1 the second, whichever the point is
// nearer. A plain line offers one line, so its choice is 0.
uint32_t ChoiceAt(const CLabelObject* label, int x, int y)
{
    switch (label->GetKind()) {
    case kLabelKindAngle:
    case kLabelKindBisectingLine:
        return static_cast<const CLabelAngleShape*>(label)->IsNearerFirstLine(x, y) ? 0 : 1;
    case kLabelKindFourPointBisection:
        return static_cast<const CLabelFourPointBisection*>(label)->IsNearerFirstLine(x, y) ? 0 : 1;
    default:
        return 0;
    }
}

// The line itself serves to find the crossing, while the arm end tells how far the finished arm
// reaches. A kind not handled here leaves all three points at zero.
PickedLine LineOf(const CLabelObject* label, uint32_t choice)
{
    PickedLine out;
    switch (label->GetKind()) {
    case kLabelKindLine: {
        const auto* line = static_cast<const CLabelLine*>(label);
        CPoint start, end;
        line->GetEndPoints(start, end);
        out.a = start;
        out.b = end;
        out.armEnd = line->GetMidPoint();
        break;
    }
    case kLabelKindAngle:
    case kLabelKindBisectingLine: {
        const auto* angle = static_cast<const CLabelAngleShape*>(label);
        if (choice == 0) {
            angle->GetFirstLine(&out.a, &out.b);
            angle->GetFirstLineMidpoint(&out.armEnd);
        } else {
            angle->GetSecondLine(&out.a, &out.b);
            angle->GetSecondLineMidpoint(&out.armEnd);
        }
        break;
    }
    case kLabelKindFourPointBisection: {
        const auto* fourPoint = static_cast<const CLabelFourPointBisection*>(label);
        if (choice == 0)
            fourPoint->GetBisector(&out.a, &out.b);
        else
            fourPoint->GetPerpendicular(&out.a, &out.b);
        fourPoint->GetBisectorMidpoint(&out.armEnd);
        break;
    }
    default:
        break;
    }
    return out;
}

// The direction is b minus a in the plane z = 0: from (2, 3) to (10, 7) it is (8, 4). Converting
// to double before subtracting keeps far-apart coordinates from overflowing the integer type.
tagOSPLine3D LineThrough(const POINT& a, const POINT& b)
{
    return tagOSPLine3D{double(a.x), double(a.y), 0, double(b.x) - a.x, double(b.y) - a.y, 0, 1.0};
}

}  // namespace

// Null does not qualify. The kinds listed must be ones LineOf handles, since another kind would
// come out of it as a line of no length at the origin.
bool IsRelativeAngleQualifying(const CLabelObject* label)
{
    if (label == nullptr)
        return false;
    const uint32_t kind = label->GetKind();
    return kind == kLabelKindLine || kind == kLabelKindAngle || kind == kLabelKindBisectingLine ||
           kind == kLabelKindFourPointBisection;
}

LabelCommonRecord& CLabelRelativeAngle::DefaultCommon()
{
    static LabelCommonRecord defaults = MakeBuiltInCommonDefaults(kLabelKindRelativeAngle);
    return defaults;
}

LabelAngleRecord& CLabelRelativeAngle::DefaultType()
{
    static LabelAngleRecord defaults = MakeBuiltInAngleDefaults();
    return defaults;
}

// Works without a label at hand by constructing a temporary one and calling its member function.
BOOL CLabelRelativeAngle::LoadClassDefaults(int fd)
{
    CLabelRelativeAngle holder;
    return holder.LoadDefaults(fd);
}

BOOL CLabelRelativeAngle::SaveClassDefaults(int fd)
{
    CLabelRelativeAngle holder;
    return holder.SaveDefaults(fd);
}

CLabelRelativeAngle::CLabelRelativeAngle()
    : CLabelAngleShape(kLabelKindRelativeAngle, kLabelRelativeAngleSignature, DefaultCommon(), DefaultType())
{
}

CLabelObject* CLabelRelativeAngle::Clone() const
{
    auto* copy = new (std::nothrow) CLabelRelativeAngle;
    if (copy != nullptr)
        copy->CopyAngleFrom(*this);
    return copy;
}

BOOL CLabelRelativeAngle::SaveDefaults(int fd)
{
    // Set before the base class saves, so the shared record carries this kind's signature whatever
    // it held until then.
    DefaultType().signature = kLabelRelativeAngleSignature;
    return CLabelAngleShape::SaveDefaults(fd);
}

BOOL CLabelRelativeAngle::ShowProperties(const COIPImage* image)
{
    return RunRelativeAngleProperties(*this, image);
}

int CLabelRelativeAngle::GetFirstLine(POINT* a, POINT* b) const
{
    *a = Vertex();
    *b = End1();
    return 1;
}

int CLabelRelativeAngle::GetSecondLine(POINT* a, POINT* b) const
{
    *a = Vertex();
    *b = End2();
    return 1;
}

// The pen returns to the vertex for the second arm, because LineTo leaves the position at the end
// of the first.
void CLabelRelativeAngle::DrawLines(CDC* dc, CPoint vertex, CPoint end1, CPoint end2, int dx, int dy, double zoom)
{
    const CPoint v = Device(vertex, zoom, dx, dy);
    const CPoint e1 = Device(end1, zoom, dx, dy);
    const CPoint e2 = Device(end2, zoom, dx, dy);
    dc->MoveTo(v.x, v.y);
    dc->LineTo(e1.x, e1.y);
    dc->MoveTo(v.x, v.y);
    dc->LineTo(e2.x, e2.y);
}

// Puts the text on the bisector, at nine tenths of the shorter arm's length from the vertex. With
// a shorter arm of (100, 0) and an angle of 60 degrees, the point starts 90 from the vertex and is
// turned by 30 degrees.
CPoint CLabelRelativeAngle::GetTextAnchor(double zoom, int dx, int dy) const
{
    const double angle = GetAngle();
    const bool firstShorter = std::hypot(double(m_type.arm1X), double(m_type.arm1Y)) <
                              std::hypot(double(m_type.arm2X), double(m_type.arm2Y));
    const double armX = firstShorter ? m_type.arm1X : m_type.arm2X;
    const double armY = firstShorter ? m_type.arm1Y : m_type.arm2Y;
    const COSPRealPoint vertex(double(m_record.x), double(m_record.y));
    COSPRealPoint p(m_record.x + 0.9 * armX, m_record.y + 0.9 * armY);
    // The angle is in degrees, so multiplying by pi / 360 gives half of it in radians: 90 degrees
    // becomes about 0.785, which is 45 degrees.
    OSPRotateRealPoint(angle * 3.141592653589793 / 360, p, vertex);
    // A point lies between the arms when its angle to neither arm exceeds the whole angle. With
    // arms 60 degrees apart, the bisector is 30 from both and passes; the same turn to the wrong
    // side is 30 from one and 90 from the other and fails.
    const auto inside = [&](const COSPRealPoint& q) {
        const double tx = std::trunc(q.x) - m_record.x;
        const double ty = std::trunc(q.y) - m_record.y;
        // The range is tested before the casts, since converting a double that does not fit the
        // integer type is undefined.
        if (!std::isfinite(tx) || !std::isfinite(ty) || std::fabs(tx) > INT32_MAX || std::fabs(ty) > INT32_MAX)
            return false;
        const int32_t ix = static_cast<int32_t>(tx), iy = static_cast<int32_t>(ty);
        return LabelAngleDegrees(m_type.arm1X, m_type.arm1Y, ix, iy) <= angle &&
               LabelAngleDegrees(m_type.arm2X, m_type.arm2Y, ix, iy) <= angle;
    };
    // Which way leads inwards depends on which arm is shorter and on which side of it the other
    // lies. A miss therefore starts again from the unturned point and goes the other way.
    if (!inside(p)) {
        p = COSPRealPoint(m_record.x + 0.9 * armX, m_record.y + 0.9 * armY);
        OSPRotateRealPoint(-angle * 3.141592653589793 / 360, p, vertex);
    }
    return CPoint(LabelDeviceCoordinate(std::trunc(p.x + 0.5), zoom, dx),
                  LabelDeviceCoordinate(std::trunc(p.y + 0.5), zoom, dy));
}

bool CLabelRelativeAngle::FirstIsGone() const
{
    // Serial 0 stands for no pick yet, which must not be mistaken for a picked label that has
    // vanished.
    if (m_first == 0)
        return false;
    // Deleted labels may live on in the undo list; off the view they are gone too.
    const CLabelObject* first = FindLabelBySerial(m_first);
    return first == nullptr || m_owner == nullptr || !m_owner->Contains(first);
}

BOOL CLabelRelativeAngle::IsComplete() const
{
    return m_complete && m_first != 0 && m_second != 0;
}

int CLabelRelativeAngle::CountQualifying() const
{
    if (m_owner == nullptr)
        return 0;
    std::vector<CLabelObject*> labels;
    m_owner->GetVisibleLabels(labels);
    int count = 0;
    for (const CLabelObject* label : labels)
        if (IsRelativeAngleQualifying(label) && label->GetSerial() != m_first)
            ++count;
    return count;
}

// Gives the first qualifying label in the order the manager lists them at the point. The label
// already picked is passed over, so it cannot be paired with itself and another one at the same
// place can still be found.
CLabelObject* CLabelRelativeAngle::LabelUnder(int x, int y) const
{
    if (m_owner == nullptr)
        return nullptr;
    std::vector<CLabelObject*> labels;
    m_owner->GetLabelsAt(CPoint(x, y), labels);
    for (CLabelObject* label : labels)
        if (IsRelativeAngleQualifying(label) && label->GetSerial() != m_first)
            return label;
    return nullptr;
}

// Rebuilds the geometry from the two picks: 0 while one of them is missing, 1 when their lines
// cross, -1 when there is no usable crossing, in which case the geometry stays as it was. The
// position x, y matters only while the second label is missing.
int CLabelRelativeAngle::UpdateConstruction(int x, int y, BOOL report)
{
    // The labels are looked up by serial on each call, so no pointer is held that could outlast a
    // deleted label.
    const CLabelObject* first = m_first != 0 ? FindLabelBySerial(m_first) : nullptr;
    if (first == nullptr) {
        m_record.x = m_record.y = 0;
        m_type.arm1X = m_type.arm1Y = m_type.arm2X = m_type.arm2Y = 0;
        return 0;
    }
    const PickedLine one = LineOf(first, m_firstChoice);
    const CLabelObject* second = m_second != 0 ? FindLabelBySerial(m_second) : nullptr;
    if (second == nullptr) {
        // With one pick, the preview shows the chosen line as the first arm, with its start as the
        // vertex, and lets the second arm follow the mouse.
        m_record.x = one.a.x;
        m_record.y = one.a.y;
        SetArm1(CPoint(one.b));
        SetArm2(CPoint(x, y));
        return 0;
    }
    const PickedLine two = LineOf(second, m_secondChoice);
    // The parameter is used on the first line, where the crossing is then evaluated. Nothing here
    // confines it to the drawn segment, so the vertex may lie beyond the ends of the line.
    const double t = OSPClosestLineParameter(LineThrough(one.a, one.b), LineThrough(two.a, two.b));
    // The negated comparison also treats a parameter that is not a number as parallel, which a
    // plain t >= DBL_MAX would let through.
    bool parallel = !(t < DBL_MAX);
    double crossX = 0, crossY = 0;
    if (!parallel) {
        const OSPPoint3D cross = OSPLinePointAt(LineThrough(one.a, one.b), t);
        crossX = std::trunc(cross.x + 0.5);
        crossY = std::trunc(cross.y + 0.5);
        // Nearly parallel lines cross beyond any pixel: as good as parallel.
        parallel = !std::isfinite(crossX) || !std::isfinite(crossY) || std::fabs(crossX) > INT32_MAX ||
                   std::fabs(crossY) > INT32_MAX;
    }
    if (parallel) {
        // Mouse moves pass FALSE, so merely hovering over a parallel line opens no message box.
        if (report)
            OSPMessageBoxWarning(
                OSPTranslate(kCaption), "%s",
                OSPTranslate("The two selected objects never intersect!  The relative angle label could not be "
                             "created")
                    .GetString());
        return -1;
    }
    // The arms are offsets from the vertex, as GetTextAnchor adds them up, while the points given
    // here are positions in the image. The vertex therefore has to be in place first.
    m_record.x = static_cast<int>(crossX);
    m_record.y = static_cast<int>(crossY);
    SetArm1(CPoint(one.armEnd));
    SetArm2(CPoint(two.armEnd));
    return 1;
}

// The first label, once set, stays; each later call replaces the second. A null label is refused
// as a first pick, but as a second it clears the pick, so the second arm follows the mouse again.
int CLabelRelativeAngle::PickLabel(CLabelObject* label, int x, int y, BOOL report)
{
    if (m_owner == nullptr || !m_picking)
        return -1;
    if (m_first == 0) {
        if (label == nullptr)
            return -1;
        m_first = label->GetSerial();
        m_firstChoice = ChoiceAt(label, x, y);
    } else {
        // UpdateConstruction reads the picks from the members, so the new one has to be stored
        // before it is known to work. These copies allow it to be undone.
        const uint32_t previousSecond = m_second;
        const uint32_t previousChoice = m_secondChoice;
        m_second = label != nullptr ? label->GetSerial() : 0;
        m_secondChoice = label != nullptr ? ChoiceAt(label, x, y) : 0;
        const int result = UpdateConstruction(x, y, report);
        if (result < 0) {
            // The previous geometry is kept, and with it the label it came from.
            m_second = previousSecond;
            m_secondChoice = previousChoice;
        }
        return result;
    }
    return UpdateConstruction(x, y, report);
}

// Answers FALSE so that a handler can return it directly. m_complete still holds the FALSE set
// when picking began, so IsComplete refuses the label.
BOOL CLabelRelativeAngle::Abandon()
{
    ReleaseCapture();
    m_picking = FALSE;
    ::MessageBeep(MB_ICONASTERISK);
    return FALSE;
}

BOOL CLabelRelativeAngle::OnLButtonDown(CWnd* view, UINT, int, int)
{
    // The press of the second click arrives here as well. Starting over would lose the first pick,
    // so the press is passed over and its release makes the choice.
    if (m_picking)
        return TRUE;
    if (view != nullptr)
        view->SetCapture();
    m_first = m_second = 0;
    m_firstChoice = m_secondChoice = 0;
    m_picking = TRUE;
    m_complete = FALSE;
    return TRUE;
}

BOOL CLabelRelativeAngle::OnLButtonUp(CWnd* view, UINT, int x, int y)
{
    if (!m_picking)
        return TRUE;
    if (FirstIsGone())
        return Abandon();
    // Asked only before the first pick. An angle needs two different labels, so with fewer than
    // two in view the picking could never finish and is ended with a message.
    if (m_first == 0 && CountQualifying() < 2) {
        OSPMessageBoxWarning(OSPTranslate(kCaption), "%s",
                             OSPTranslate("There are not enough qualifying labels (i.e. line labels, four point "
                                          "bisection labels) in the image in order to make a relative angle label.")
                                 .GetString());
        ReleaseCapture();
        m_picking = FALSE;
        return FALSE;
    }
    CLabelObject* label = LabelUnder(x, y);
    // A click that hits no label costs nothing: the picking goes on and the user can try again.
    if (label == nullptr) {
        ::MessageBeep(MB_ICONASTERISK);
        return TRUE;
    }
    TrackOnView(view);
    const int result = PickLabel(label, x, y, TRUE);
    // Here a negative result means that the lines do not cross. The user has already been told by
    // UpdateConstruction, so the picking ends without the beep of Abandon.
    if (result < 0) {
        ReleaseCapture();
        m_picking = FALSE;
        return FALSE;
    }
    // Both picks are needed for 1, so the first click gives 0 and falls through to the tracking
    // below.
    if (result == 1) {
        ReleaseCapture();
        m_picking = FALSE;
        m_complete = TRUE;
        UpdateHandles();
        return TRUE;
    }
    TrackOnView(view);
    return TRUE;
}

BOOL CLabelRelativeAngle::OnLButtonDblClk(CWnd* view, UINT flags, int x, int y)
{
    if (!m_picking)
        return CLabelObject::OnLButtonDblClk(view, flags, x, y);
    if (FirstIsGone())
        return Abandon();
    CLabelObject* label = LabelUnder(x, y);
    // m_first is tested before the call, because PickLabel would otherwise take this label as the
    // first pick. A double click that does not complete the angle gives up the whole construction.
    if (label != nullptr && m_first != 0 && PickLabel(label, x, y, TRUE) == 1) {
        ReleaseCapture();
        m_picking = FALSE;
        m_complete = TRUE;
        TrackOnView(view);
        UpdateHandles();
        return TRUE;
    }
    return Abandon();
}

BOOL CLabelRelativeAngle::OnMouseMove(CWnd* view, UINT, int x, int y)
{
    if (!m_picking)
        return TRUE;
    if (FirstIsGone())
        return Abandon();
    // Called before and after the pick, so that the view is given both the old and the new shape.
    TrackOnView(view);
    // The second pick is only tried out here: moving off a label passes null and clears it. The
    // result is ignored, since only a button completes the label, and over a parallel line the
    // earlier preview stays.
    if (m_first != 0)
        PickLabel(LabelUnder(x, y), x, y, FALSE);
    TrackOnView(view);
    return TRUE;
}

BOOL CLabelRelativeAngle::OnRButtonDown(CWnd*, UINT, int, int)
{
    if (!m_picking)
        return TRUE;
    return Abandon();
}
