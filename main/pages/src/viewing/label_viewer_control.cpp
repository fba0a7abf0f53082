/*
 * Extends the image viewer with a mouse mode in which clicks, moves and keys also reach a label
 * manager. Choosing a tool sets the global current tool and switches the viewer to the label mode;
 * from then on each mouse handler runs the base viewer first, converts the point to image
 * coordinates and hands it to the manager. Painting follows the same order, with the labels drawn
 * over the finished image. Without a manager the control works as the plain viewer, apart from its
 * extra tool buttons and cursor handling.
 */
#include "pages/label_viewer_control.h"

#include "annotations/label_manager.h"
#include "imaging_ui/current_tool.h"
#include "platform/ui/dc.h"
#include "platform/ui/system_metrics.h"
#include "utility/translator.h"

namespace {

constexpr UINT kHitHorizontalScroll = 6;
constexpr UINT kHitVerticalScroll = 7;
constexpr COLORREF kToolButtonBackground = 0xC0C0C0;

}  // namespace

CLabelViewerControl::CLabelViewerControl() = default;
CLabelViewerControl::~CLabelViewerControl() = default;

// Null detaches the labels: the handlers and DrawImage test the pointer before each use. The
// repaint removes or shows labels at once, and is skipped while there is no window.
void CLabelViewerControl::AttachLabelManager(CLabelManager* manager)
{
    m_labelManager = manager;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CLabelViewerControl::SelectTool(BOOL editing, int tool)
{
    if (m_labelManager)
        m_labelManager->SetEditingEnabled(editing);
    // The tool must be set before the mouse mode, because SetMouseMode copies the cursor of the
    // current tool into m_modeCursor. In the other order the view would keep the cursor of the
    // previous tool.
    oipCurrentTool.SetTool(tool);
    SetMouseMode(kLabelMouseMode, TRUE);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CLabelViewerControl::SelectPointerTool() { SelectTool(TRUE, kPointerTool); }
void CLabelViewerControl::SelectMeasurementTool() { SelectTool(TRUE, kMeasureTool); }
void CLabelViewerControl::SelectCalibrationTool() { SelectTool(TRUE, kCalibrateTool); }
// Drawing with the pen must not pick up the labels under it.
void CLabelViewerControl::SelectPenTool() { SelectTool(FALSE, kPenTool); }

void CLabelViewerControl::CreateToolbar()
{
    COIPImageViewerControl::CreateToolbar();
    // Without a left toolbar there is nothing to hold the tool buttons, so the base toolbars stay
    // as they were made.
    if (!GetToolbarDrawer(OIPIV_TOOLBAR_LEFT))
        return;
    struct Tool {
        const char* bitmap;
        UINT command;
        const char* tip;
    };
    // Each command here has a matching case in OnCommand, which is what selects the tool. A new
    // button needs an entry in both places.
    static const Tool tools[] = {
        {"IDB_OIPIMAGEVIEWERCTRL_POINTER", kPointerToolCommand,
         "Enables you to move and edit existing labels in the image."},
        {"IDB_OIPIMAGEVIEWERCTRL_MEASUREMENT", kMeasurementToolCommand,
         "Enables you to place new measurement labels in an image. To end adding a lable, double click on the "
         "image."},
        {"IDB_OIPIMAGEVIEWERCTRL_CALIBRATE", kCalibrationToolCommand,
         "Enables you to calibrate measurement labels in an image. To end calibration, double click on the image."},
        {"IDB_OIPIMAGEVIEWERCTRL_PEN", kPenToolCommand, "Enables you to draw on the image."},
    };
    for (const Tool& tool : tools)
        AddToolbarButton(tool.bitmap, tool.command, kToolButtonBackground, OSPTranslate(tool.tip), FALSE);
    LayoutToolbars(TRUE);
}

void CLabelViewerControl::SetMouseMode(int mode, BOOL notify)
{
    // Every mode other than the label mode belongs to the base viewer. Clearing m_labelMode first
    // stops LabelEventPoint from passing further mouse events to the labels.
    if (mode != kLabelMouseMode) {
        m_labelMode = FALSE;
        COIPImageViewerControl::SetMouseMode(mode, notify);
        return;
    }
    // Linked viewers keep their own modes: labels belong to this view only.
    m_mouseMode = kLabelMouseMode;
    m_modeCursor = oipCurrentTool.m_cursor;
    m_labelMode = TRUE;
    if (notify)
        Notify(OIPIV_NOTIFY_MOUSE_MODE, kLabelMouseMode);
}

// Gate for the mouse handlers: it succeeds only with a manager attached, the label mode on and an
// image shown. On false the image point is left unset, so callers use it only inside the if.
bool CLabelViewerControl::LabelEventPoint(CPoint client, CPoint& image) const
{
    if (!m_labelManager || !m_labelMode || !GetDisplayImage())
        return false;
    image = ClientToImage(client.x, client.y, FALSE, 0.5);
    return true;
}

void CLabelViewerControl::OnLButtonDown(UINT flags, CPoint point)
{
    // The base viewer handles the event before the labels do. The image point is worked out
    // afterwards, so it reflects any scroll or zoom the base call made. The other mouse handlers
    // keep this order.
    COIPImageViewerControl::OnLButtonDown(flags, point);
    if (CPoint image; LabelEventPoint(point, image))
        m_labelManager->OnLButtonDown(this, flags, image.x, image.y);
}

void CLabelViewerControl::OnLButtonUp(UINT flags, CPoint point)
{
    COIPImageViewerControl::OnLButtonUp(flags, point);
    if (CPoint image; LabelEventPoint(point, image))
        m_labelManager->OnLButtonUp(this, flags, image.x, image.y);
}

void CLabelViewerControl::OnLButtonDblClk(UINT flags, CPoint point)
{
    COIPImageViewerControl::OnLButtonDblClk(flags, point);
    if (CPoint image; LabelEventPoint(point, image)) {
        m_labelManager->OnLButtonDblClk(this, flags, image.x, image.y);
        Invalidate(TRUE);
    }
}

void CLabelViewerControl::OnRButtonDown(UINT flags, CPoint point)
{
    COIPImageViewerControl::OnRButtonDown(flags, point);
    // Reset before the gate, so that a click the labels do not receive cannot leave the answer of
    // an earlier click behind.
    m_lastRightResult = FALSE;
    if (CPoint image; LabelEventPoint(point, image))
        m_lastRightResult = m_labelManager->OnRButtonDown(this, flags, image.x, image.y);
}

void CLabelViewerControl::OnRButtonUp(UINT flags, CPoint point)
{
    COIPImageViewerControl::OnRButtonUp(flags, point);
    m_lastRightResult = FALSE;
    if (CPoint image; LabelEventPoint(point, image))
        m_lastRightResult = m_labelManager->OnRButtonUp(this, flags, image.x, image.y);
}

void CLabelViewerControl::OnMouseMove(UINT flags, CPoint point)
{
    COIPImageViewerControl::OnMouseMove(flags, point);
    if (CPoint image; LabelEventPoint(point, image))
        m_labelManager->OnMouseMove(this, flags, image.x, image.y);
}

// The range 0x21 to 0x28 is the Windows virtual keys from Page Up to the Down arrow. LOWORD and
// HIWORD of lParam give the repeat count and the key flags, the same arguments that OnKeyDown
// receives.
BOOL CLabelViewerControl::PreTranslateMessage(MSG* msg)
{
    // The base viewer takes the navigation keys for its owner before they
    // become key messages; the labels hear of them first (a selected label
    // moves with the arrows).
    if (msg && msg->message == WM_KEYDOWN && msg->hwnd == GetSafeHwnd() && m_labelManager && m_notifyHandle &&
        m_notifyMessage && msg->wParam >= 0x21 && msg->wParam <= 0x28)
        m_labelManager->OnKeyDown(this, static_cast<UINT>(msg->wParam), LOWORD(msg->lParam), HIWORD(msg->lParam));
    return COIPImageViewerControl::PreTranslateMessage(msg);
}

void CLabelViewerControl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (m_labelManager)
        m_labelManager->OnKeyDown(this, key, repeat, flags);
    COIPImageViewerControl::OnKeyDown(key, repeat, flags);
}

BOOL CLabelViewerControl::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    // Scroll bars, child windows and a view that fits its image automatically get the plain arrow,
    // whatever tool is chosen.
    if (window != this || m_autoFit || hitTest == kHitHorizontalScroll || hitTest == kHitVerticalScroll) {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    }
    if (!m_labelMode)
        return COIPImageViewerControl::OnSetCursor(window, hitTest, message);
    CPoint screen;
    GetCursorPos(&screen);
    ScreenToClient(&screen);
    const CPoint image = ClientToImage(screen.x, screen.y, FALSE, 0.5);
    // The manager may set a cursor of its own for what lies under the pointer. Only when it
    // declines, or none is attached, does the cursor of the tool appear.
    if (!m_labelManager || !m_labelManager->OnSetCursor(image))
        SetCursor(oipCurrentTool.m_cursor);
    return TRUE;
}

void CLabelViewerControl::DrawImage(CDC* dc, const RECT* clip)
{
    COIPImageViewerControl::DrawImage(dc, clip);
    if (!dc || m_redrawSuspended || !m_labelManager || !GetDisplayImage())
        return;
    CRect area;
    if (clip)
        area = *clip;
    else
        GetClientRect(&area);
    if (area.IsRectEmpty())
        return;
    // The device contexts are true colour: the viewer's palette needs no
    // realising before the labels draw.
    const int saved = dc->SaveDC();
    dc->SetStretchBltMode(HALFTONE);
    // Windows asks for the brush origin to be set again after HALFTONE is chosen; otherwise brush
    // patterns can be misaligned.
    dc->SetBrushOrg(0, 0);
    const CPoint origin = GetImageOffset();
    // Both calls get the same offset and zoom, so stored labels and the one being drawn line up
    // with the image. The interaction comes second and lies on top.
    m_labelManager->DrawLabels(dc, origin.x, origin.y, GetZoom());
    m_labelManager->DrawInteraction(this, dc, origin.x, origin.y, GetZoom());
    dc->RestoreDC(saved);
}

BOOL CLabelViewerControl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kPointerToolCommand: SelectPointerTool(); return TRUE;
    case kMeasurementToolCommand: SelectMeasurementTool(); return TRUE;
    case kCalibrationToolCommand: SelectCalibrationTool(); return TRUE;
    case kPenToolCommand: SelectPenTool(); return TRUE;
    default: return COIPImageViewerControl::OnCommand(wParam, lParam);
    }
}
