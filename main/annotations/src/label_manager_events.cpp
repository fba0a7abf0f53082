// The manager's answers to the view's mouse and key events: creating,
// selecting, dragging, resizing, editing and deleting labels.
#include <algorithm>

#include "annotations/label_ellipse.h"
#include "annotations/label_four_point.h"
#include "annotations/calibrate_measurements_dlg.h"
#include "annotations/implant_dialogs.h"
#include "annotations/implant_library.h"
#include "annotations/label_graphic.h"
#include "annotations/label_implant.h"
#include "annotations/label_angle.h"
#include "annotations/label_arrow.h"
#include "annotations/label_bisecting_line.h"
#include "annotations/label_callout.h"
#include "annotations/label_line.h"
#include "annotations/label_measurement.h"
#include "annotations/label_manager.h"
#include "annotations/label_pencil.h"
#include "annotations/label_rectangle.h"
#include "annotations/label_relative_angle.h"
#include "annotations/label_predef_text.h"
#include "annotations/label_text.h"
#include "annotations/label_time_date.h"
#include "annotations/undo_redo.h"
#include "imaging_ui/current_tool.h"
#include "imaging/image.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/win_messages.h"
#include "platform/ui/wnd.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

int LabelManagerEventsCurrentTool()
{
    return oipCurrentTool.m_toolId;
}

// The ranges depend on the numeric order of the tool constants: an id placed between two of them
// joins the group. These tools make a label in one press, drag and release.
bool IsSingleDragTool(int tool)
{
    return (tool >= kLabelToolEllipse && tool <= kLabelToolGraphic) ||
           (tool >= kLabelToolTimeDate && tool <= kLabelToolCallout) || tool == kLabelToolPredefinedText;
}

// These tools collect points over several clicks and end on a double click, so releasing the
// button doesn't finish the label.
bool IsMultiPointTool(int tool)
{
    return tool == kLabelToolMeasurement || tool == kLabelToolCalibration || tool == kLabelToolAngle ||
           tool == kLabelToolBisectingLine;
}

// Compares kinds, not tools, so a label begun with the calibration tool also matches the
// measurement tool. The test for 0 keeps a tool without a kind from matching.
bool KindMatchesTool(const CLabelObject* label, int tool)
{
    return label != nullptr && LabelKindOfTool(tool) != 0 && label->GetKind() == LabelKindOfTool(tool);
}

// Turns a drag in image units into a shift in view pixels. OnMouseMove and OnLButtonUp must use
// this same rounding for drawing and erasing, or the inverted outline would leave traces.
CPoint ZoomedDisplacement(double zoom, CPoint start, CPoint last)
{
    return CPoint(static_cast<int>(zoom * (last.x - start.x) + 0.5), static_cast<int>(zoom * (last.y - start.y) + 0.5));
}

// Posted rather than sent, so the main window deals with it after the current event. The serial
// stands for the label, whose pointer might be dead by then.
void PostAdded(uint32_t serial)
{
    CWnd* main = AfxGetMainWnd();
    if (main != nullptr && main->GetSafeHwnd() != nullptr)
        ::PostMessage(main->GetSafeHwnd(), kLabelAddedMessage, 0, static_cast<LPARAM>(serial));
}

bool IsFourPointComplete(const CLabelObject* label)
{
    const auto* fourPoint = dynamic_cast<const CLabelFourPointBisection*>(label);
    return fourPoint != nullptr && fourPoint->IsComplete();
}

bool IsRelativeAngleComplete(const CLabelObject* label)
{
    const auto* relative = dynamic_cast<const CLabelRelativeAngle*>(label);
    return relative != nullptr && relative->IsComplete();
}

// A relative angle whose picking ended (a picked label was deleted or
// undone meanwhile) is no longer under construction.
bool IsAbandonedRelativeAngle(const CLabelObject* label)
{
    const auto* relative = dynamic_cast<const CLabelRelativeAngle*>(label);
    return relative != nullptr && !relative->IsPicking() && !relative->IsComplete();
}

// The totals of a measurement being dragged, for the main window's status.
void SendMeasurementStatus(const CLabelObject* label)
{
    // The cast also filters: labels that aren't measurements leave here without a message, so
    // OnMouseMove can call this for whatever is being dragged.
    const auto* measurement = dynamic_cast<const CLabelMeasurement*>(label);
    CWnd* main = AfxGetMainWnd();
    if (measurement == nullptr || main == nullptr || main->GetSafeHwnd() == nullptr)
        return;
    double inches = 0, centimeters = 0;
    int segments = 0;
    if (!measurement->GetLengths(inches, centimeters, segments, nullptr, nullptr))
        return;
    // Lives on the stack, which works because SendMessage returns only after the window has
    // handled the text; a posted message would carry a dangling pointer. A length of 2.54
    // centimeters reads 25.40 in millimeters.
    CString text;
    if (measurement->IsInInches())
        text.Format("Total distance %.2lf in", inches);
    else if (measurement->IsInMillimeters())
        text.Format("Total distance %.2lf mm", centimeters * 10);
    else
        text.Format("Total distance %.2lf cm", centimeters);
    ::SendMessage(main->GetSafeHwnd(), kLabelStatusTextMessage, 0, reinterpret_cast<LPARAM>(text.GetString()));
}

}  // namespace

// Implants have no case here: a press with that tool builds nothing, and OnLButtonUp calls
// PlaceImplant instead. The caller owns the new label.
CLabelObject* CLabelManager::CreateForTool(int tool) const
{
    switch (tool) {
    case kLabelToolLine:
        return new (std::nothrow) CLabelLine;
    case kLabelToolPencil:
        return new (std::nothrow) CLabelPencil;
    case kLabelToolEllipse:
        return new (std::nothrow) CLabelEllipse;
    case kLabelToolRectangle:
        return new (std::nothrow) CLabelRectangle;
    case kLabelToolArrow:
        return new (std::nothrow) CLabelArrow;
    case kLabelToolCallout:
        return new (std::nothrow) CLabelCallout;
    case kLabelToolAngle:
        return new (std::nothrow) CLabelAngle;
    case kLabelToolBisectingLine:
        return new (std::nothrow) CLabelBisectingLine;
    case kLabelToolFourPointBisection:
        return new (std::nothrow) CLabelFourPointBisection;
    case kLabelToolRelativeAngle:
        return new (std::nothrow) CLabelRelativeAngle;
    case kLabelToolText:
        return new (std::nothrow) CLabelText;
    case kLabelToolTimeDate:
        return new (std::nothrow) CLabelTimeDate;
    case kLabelToolPredefinedText:
        return new (std::nothrow) CLabelPredefText;
    case kLabelToolMeasurement:
    case kLabelToolCalibration:
        return new (std::nothrow) CLabelMeasurement;
    case kLabelToolGraphic:
        return new (std::nothrow) CLabelGraphic;
    default:
        // Kinds this library does not make yet, and tools without a kind.
        return nullptr;
    }
}

// Runs the dialog first, so cancelling creates nothing. The label never passes through
// m_constructing and goes straight to FinishConstruction once its implant is loaded.
void CLabelManager::PlaceImplant(CWnd* view, int x, int y)
{
    CSelectImplantDlg choice;
    if (choice.DoModal() != IDOK)
        return;
    auto* label = new (std::nothrow) CLabelImplant;
    if (label == nullptr)
        return;
    label->Common().x = x;
    label->Common().y = y;
    label->SetView(view);
    if (!label->SetImplant(GetImplant(choice.chosenIndex), choice.factor)) {
        DeleteLabelObject(label);
        OSPMessageBoxWarning(OSPTranslate("Implant Error"), "%s",
                             OSPTranslate("Unable to load the selected implant file").GetString());
        return;
    }
    label->SetCalibration(CLabelObject::GetViewCalibration(view));
    label->UpdateHandles();
    FinishConstruction(label, LabelNameOfTool(kLabelToolImplant));
}

void CLabelManager::DestroyConstruction()
{
    DeleteLabelObject(m_constructing);
    m_constructing = nullptr;
}

void CLabelManager::FinishConstruction(CLabelObject* label, const char* name)
{
    // Cleared first, because from here on the list, or the handler below, answers for the label; a
    // pointer left here would let it be destroyed twice.
    m_constructing = nullptr;
    PostAdded(label->GetSerial());
    DeselectAll();
    label->SetSelected(TRUE);
    label->SetChanged(TRUE);
    try {
        m_labels.push_front(label);
    } catch (const std::bad_alloc&) {
        DeleteLabelObject(label);
        Redraw();
        return;
    }
    // A missing undo entry costs only the undo; the label stays and the operator is told.
    if (!AddNewLabelUndo(label, OSPTranslate(name)))
        OutOfMemoryWarning();
    // A new label becomes the active one, so the next press on empty space finds m_active set and
    // clears its selection.
    m_active = label;
    SetModified(TRUE);
    // Going back to the select tool is going back to editing labels; while
    // editing is off (the pen) the operator goes on drawing.
    if (m_returnToSelectTool && m_editingEnabled)
        oipCurrentTool.SetTool(kLabelToolSelect);
    Redraw();
}

void CLabelManager::OnLButtonDown(CWnd* view, UINT flags, int x, int y)
{
    const int tool = LabelManagerEventsCurrentTool();
    // With editing off the select tool has nothing to pick up.
    if (!m_editingEnabled && tool == kLabelToolSelect)
        return;
    if (IsToolKindHidden()) {
        ::MessageBox(nullptr,
                     OSPTranslate("These label types are currently hidden and can not be added to the image. To add "
                                  "these labels, please first make the label type visible."),
                     "", MB_OK);
        return;
    }
    // Set only past the checks above, so a refused press makes OnLButtonUp ignore its release.
    m_leftDown = TRUE;
    const CPoint point(x, y);
    // A press on a visible handle edits that label even while a drawing tool is chosen, so a label
    // just drawn can be adjusted without changing tools.
    if (m_editingEnabled && (tool == kLabelToolSelect || HasHandleAt(point))) {
        m_dragging = TRUE;
        if (view != nullptr)
            view->SetCapture();
        CLabelObject* hit = nullptr;
        uint32_t handle = 0;
        // The front label is the topmost, so the first hit wins. A label that misses may still
        // have had handle written, which is why handle is used below only when hit is set.
        for (CLabelObject* label : m_labels) {
            if (IsVisible(label) && label->HitTest(point, &handle)) {
                hit = label;
                break;
            }
        }
        bool redraw = false;
        if (hit == nullptr && m_active != nullptr) {
            DeselectAll();
            redraw = true;
        }
        // Zero means the body was hit and the drag moves the label; any other value names the
        // handle and the drag resizes.
        m_dragHandle = hit != nullptr ? handle : 0;
        m_active = hit;
        if (hit != nullptr && !hit->IsSelected()) {
            DeselectAll();
            hit->SetSelected(TRUE);
            redraw = true;
        }
        if (hit != nullptr && !hit->IsFrozen()) {
            m_dragStart = m_dragLast = point;
            CPoint origin;
            // Draws the first outline, which the first OnMouseMove or OnLButtonUp inverts away
            // again before drawing elsewhere.
            hit->DrawTrackingOnView(view, GetViewScale(view), GetViewOrigin(origin, view));
            int size = 0;
            // The state before the drag is stored at the press, since OnMouseMove reshapes the
            // label directly while a handle is pulled.
            LabelRecordBuffer record = hit->GetRecord(size);
            const char* description;
            if (m_dragHandle != 0) {
                hit->SetScaling(TRUE);
                description = "Label Edit Scale";
            } else {
                hit->SetMoving(TRUE);
                description = "Label Edit Position";
            }
            if (!record || !AddLabelStateUndo(hit, std::move(record), size, OSPTranslate(description)))
                OutOfMemoryWarning();
        }
        if (redraw)
            Redraw();
        return;
    }
    // Tools are compared, not kinds: measurement and calibration make the same kind, yet a ruler
    // must not carry on as an ordinary measurement.
    if (m_constructing != nullptr && m_constructingTool != tool) {
        // A label begun with another tool is given up: the press belongs to
        // the tool chosen now, not as the next point of the earlier label.
        DeleteLabelObject(m_constructing);
        m_constructing = nullptr;
        Redraw();
    }
    if (m_constructing != nullptr) {
        // A further click of a tool that takes several goes to the label already begun, not to a
        // new one.
        m_constructing->OnLButtonDown(view, flags, x, y);
        return;
    }
    CLabelObject* label = CreateForTool(tool);
    if (label == nullptr)
        return;
    // Set before the first OnLButtonDown, so the label can reach the manager while it handles that
    // press.
    if (tool == kLabelToolFourPointBisection || tool == kLabelToolRelativeAngle)
        label->SetOwner(this);
    // m_constructing takes the label only if it accepts the press; otherwise it was never shared
    // and is destroyed at once.
    if (label->OnLButtonDown(view, flags, x, y)) {
        m_constructing = label;
        m_constructingTool = tool;
    } else
        DeleteLabelObject(label);
}

void CLabelManager::OnMouseMove(CWnd* view, UINT flags, int x, int y)
{
    if (IsToolKindHidden())
        return;
    const int tool = LabelManagerEventsCurrentTool();
    if (!m_leftDown) {
        // Between clicks the button is up, and tools that take several points still need the
        // pointer to stretch the part not yet fixed.
        if (m_constructing != nullptr && KindMatchesTool(m_constructing, tool) &&
            (IsMultiPointTool(tool) || tool == kLabelToolFourPointBisection || tool == kLabelToolRelativeAngle)) {
            m_constructing->OnMouseMove(view, flags, x, y);
            if (IsAbandonedRelativeAngle(m_constructing)) {
                DestroyConstruction();
                Redraw();
            }
        }
        return;
    }
    if (m_dragging || tool == kLabelToolSelect) {
        if (m_active == nullptr || m_active->IsFrozen())
            return;
        const double zoom = GetViewScale(view);
        CPoint origin;
        GetViewOrigin(origin, view);
        if (m_dragHandle != 0) {
            // A resize changes the label itself, so the old outline must be inverted off before
            // ResizeByHandle and the new shape drawn after it.
            m_active->DrawTrackingOnView(view, zoom, origin);
            m_active->ResizeByHandle(m_dragHandle, m_dragStart.x, m_dragStart.y, x, y);
            m_active->DrawTrackingOnView(view, zoom, origin);
        } else {
            // A move leaves the geometry alone until release and shifts only the drawing origin.
            // With zoom 2, a press at x 100 and the pointer at 110, the outline stands 20 pixels
            // to the right.
            m_active->DrawTrackingOnView(view, zoom, origin + ZoomedDisplacement(zoom, m_dragStart, m_dragLast));
            m_dragLast = CPoint(x, y);
            m_active->DrawTrackingOnView(view, zoom, origin + ZoomedDisplacement(zoom, m_dragStart, m_dragLast));
        }
        SendMeasurementStatus(m_active);
        return;
    }
    if (m_constructing != nullptr && KindMatchesTool(m_constructing, tool) && tool != kLabelToolImplant &&
        tool != kLabelToolRelativeAngle)
        m_constructing->OnMouseMove(view, flags, x, y);
}

void CLabelManager::OnLButtonUp(CWnd* view, UINT flags, int x, int y)
{
    // A release without an accepted press is ignored, such as the one that follows a double click,
    // which comes in as its own message and not as a second press.
    if (IsToolKindHidden() || !m_leftDown)
        return;
    m_leftDown = FALSE;
    const int tool = LabelManagerEventsCurrentTool();
    if (m_dragging || tool == kLabelToolSelect) {
        m_dragging = FALSE;
        ReleaseCapture();
        if (m_active != nullptr && !m_active->IsFrozen()) {
            const double zoom = GetViewScale(view);
            CPoint origin;
            GetViewOrigin(origin, view);
            if (m_dragHandle != 0) {
                m_active->DrawTrackingOnView(view, zoom, origin);
                m_active->ResizeByHandle(m_dragHandle, m_dragStart.x, m_dragStart.y, x, y);
                SetModified(TRUE);
                m_active->SetChanged(TRUE);
                m_active->SetScaling(FALSE);
            } else {
                m_active->DrawTrackingOnView(view, zoom, origin + ZoomedDisplacement(zoom, m_dragStart, m_dragLast));
                // Uses the whole distance from the press, because m_dragStart stays fixed during a
                // move and no part of it has been applied yet.
                m_active->Offset(CPoint(x - m_dragStart.x, y - m_dragStart.y));
                SetModified(TRUE);
                m_active->SetChanged(TRUE);
                m_active->SetMoving(FALSE);
            }
            Redraw();
        }
        return;
    }
    if (tool == kLabelToolImplant && m_constructing == nullptr) {
        PlaceImplant(view, x, y);
        return;
    }
    if (m_constructing == nullptr || !KindMatchesTool(m_constructing, tool))
        return;
    if (IsSingleDragTool(tool)) {
        // FALSE means that the drag made nothing worth keeping, as when a line starts and ends at
        // one point.
        if (!m_constructing->OnLButtonUp(view, flags, x, y)) {
            DestroyConstruction();
            Redraw();
            return;
        }
        FinishConstruction(m_constructing, LabelNameOfTool(tool));
    } else if (IsMultiPointTool(tool)) {
        // The result isn't used: the label stays under construction until the double click settles
        // it.
        m_constructing->OnLButtonUp(view, flags, x, y);
    } else if (tool == kLabelToolFourPointBisection) {
        m_constructing->OnLButtonUp(view, flags, x, y);
        // Completion is asked after each release, since this label can be finished by its last
        // point as well as by a double click.
        if (IsFourPointComplete(m_constructing))
            FinishConstruction(m_constructing, LabelNameOfTool(tool));
    } else if (tool == kLabelToolRelativeAngle) {
        if (!m_constructing->OnLButtonUp(view, flags, x, y))
            DestroyConstruction();
        else if (IsRelativeAngleComplete(m_constructing))
            FinishConstruction(m_constructing, LabelNameOfTool(tool));
        Redraw();
    }
}

void CLabelManager::OnLButtonDblClk(CWnd* view, UINT flags, int x, int y)
{
    if (IsToolKindHidden())
        return;
    const int tool = LabelManagerEventsCurrentTool();
    const CPoint point(x, y);
    if (tool == kLabelToolSelect) {
        if (!m_editingEnabled)
            return;
        // The list may change while a dialog runs; walk a copy.
        const std::vector<CLabelObject*> labels(m_labels.begin(), m_labels.end());
        for (CLabelObject* label : labels) {
            // Contains runs first, because an earlier dialog may have deleted a label that the
            // copied vector still points to.
            if (!Contains(label) || !IsVisible(label) || !label->HitTest(point, nullptr))
                continue;
            int size = 0;
            // Copied before the handler can edit the label; the undo entry is made only when the
            // handler returns TRUE.
            LabelRecordBuffer record = label->GetRecord(size);
            if (!label->OnLButtonDblClk(view, flags, x, y))
                continue;
            if (!record ||
                !AddLabelStateUndo(label, std::move(record), size, OSPTranslate("Label Edit Characteristics")))
                OutOfMemoryWarning();
            label->SetChanged(TRUE);
            SetModified(TRUE);
            break;
        }
        return;
    }
    if (m_constructing != nullptr && KindMatchesTool(m_constructing, tool) &&
        (tool == kLabelToolMeasurement || tool == kLabelToolAngle || tool == kLabelToolBisectingLine)) {
        if (m_constructing->OnLButtonDblClk(view, flags, x, y))
            FinishConstruction(m_constructing, LabelNameOfTool(tool));
        else
            DestroyConstruction();
    } else if (m_constructing != nullptr && KindMatchesTool(m_constructing, tool) &&
               tool == kLabelToolFourPointBisection) {
        if (m_constructing->OnLButtonDblClk(view, flags, x, y) && IsFourPointComplete(m_constructing))
            FinishConstruction(m_constructing, LabelNameOfTool(tool));
        else
            DestroyConstruction();
    } else if (m_constructing != nullptr && KindMatchesTool(m_constructing, tool) &&
               tool == kLabelToolRelativeAngle) {
        if (m_constructing->OnLButtonDblClk(view, flags, x, y) && IsRelativeAngleComplete(m_constructing))
            FinishConstruction(m_constructing, LabelNameOfTool(tool));
        else
            DestroyConstruction();
    } else if (m_constructing != nullptr && KindMatchesTool(m_constructing, tool) && tool == kLabelToolCalibration) {
        CalibrateFromConstruction(view, flags, x, y);
    }
    Redraw();
}

void CLabelManager::CalibrateFromConstruction(CWnd* view, UINT flags, int x, int y)
{
    // The calibration line is only a ruler: never added, always destroyed.
    std::unique_ptr<CLabelObject, void (*)(CLabelObject*)> line(m_constructing, &DeleteLabelObject);
    // Cleared before the dialog opens: a modal dialog lets painting and mouse messages through,
    // and DrawInteraction would otherwise go on drawing the ruler.
    m_constructing = nullptr;
    line->OnLButtonDblClk(view, flags, x, y);
    oipCurrentTool.SetTool(kLabelToolMeasurement);
    const auto* measurement = dynamic_cast<const CLabelMeasurement*>(line.get());
    if (measurement == nullptr)
        return;
    CCalibrateMeasurementsDlg dialog;
    dialog.reportedDistance = measurement->GetUncalibratedTotalLength().millimeters;
    if (dialog.DoModal() == IDOK)
        ApplyCalibration(dialog.calibrationFactor);
}

BOOL CLabelManager::OnRButtonDown(CWnd* view, UINT flags, int x, int y)
{
    if (IsToolKindHidden())
        return TRUE;
    m_rightDown = TRUE;
    const int tool = LabelManagerEventsCurrentTool();
    // A right press cancels only the labels of these two tools; others under construction are left
    // alone.
    if (m_constructing != nullptr && KindMatchesTool(m_constructing, tool) &&
        (tool == kLabelToolRelativeAngle || tool == kLabelToolFourPointBisection)) {
        m_constructing->OnRButtonDown(view, flags, x, y);
        DestroyConstruction();
        Redraw();
    }
    return FALSE;
}

BOOL CLabelManager::OnRButtonUp(CWnd*, UINT, int, int)
{
    const BOOL hidden = IsToolKindHidden();
    if (!hidden)
        m_rightDown = FALSE;
    return hidden;
}

void CLabelManager::OnKeyDown(CWnd* view, UINT key, UINT repeat, UINT flags)
{
    if (IsToolKindHidden() || repeat != 1)
        return;
    const int tool = LabelManagerEventsCurrentTool();
    // An unfinished label of these tools gets the key first, so Delete pressed while drawing can't
    // remove the selected label.
    if (m_constructing != nullptr && KindMatchesTool(m_constructing, tool) &&
        (tool == kLabelToolMeasurement || tool == kLabelToolAngle || tool == kLabelToolBisectingLine)) {
        m_constructing->OnKeyDown(view, key, 1, flags);
        return;
    }
    // With editing off nothing counts as selected, so Delete and Return have no effect.
    CLabelObject* selected = m_editingEnabled ? GetSelectedLabel() : nullptr;
    if (selected == nullptr)
        return;
    if (key == VK_DELETE) {
        if (!selected->IsFrozen()) {
            DeleteLabel(selected);
            Redraw();
            SetModified(TRUE);
        }
    } else if (key == VK_RETURN) {
        selected->ShowProperties(GetImage());
        Redraw();
        SetModified(TRUE);
    }
}

BOOL CLabelManager::OnSetCursor(CPoint point)
{
    if (!m_editingEnabled)
        return FALSE;
    // Runs front to back, so where handles overlap the topmost label sets the cursor.
    for (CLabelObject* label : m_labels)
        if (IsVisible(label) && label->SetCursorAt(point))
            return TRUE;
    return FALSE;
}
