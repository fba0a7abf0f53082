#include "utility_ui/tool_tip_ctrl.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "platform/ui/gdi.h"
#include "utility_ui/text_measure.h"
#include "utility_ui/tool_tip_placement.h"
#include "utility_ui/window_placement.h"

namespace {

constexpr int kMargin = 3;

// The text's size in the default font of a new device context, as the
// tool tip functions measure a text for a window.
CSize TextExtent(const CString& text)
{
    return OSPMeasureTextExtentOnScreen(nullptr, text);
}

CRect MonitorOf(CWnd* window)
{
    QWidget* widget = window->GetWidget();
    QScreen* screen = widget != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return CRect();
    const QRect g = screen->geometry();
    return CRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
}

}  // namespace

BOOL COSPToolTipCtrl::Create(CWnd* owner)
{
    if (!CreateEx(0, "tooltips_class32", "", WS_POPUP, CRect(0, 0, 10, 10), owner, 0))
        return FALSE;
    if (QWidget* widget = GetWidget())
        widget->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    return TRUE;
}

BOOL COSPToolTipCtrl::AddTool(CWnd* control, const char* text, const RECT* rect, UINT_PTR id)
{
    if (control == nullptr || !IsWindow(control->GetSafeHwnd()) || Find(control->GetSafeHwnd(), id) != nullptr)
        return FALSE;
    CRect area;
    if (rect != nullptr)
        area = *rect;
    else
        control->GetClientRect(&area);
    m_tools.push_back(tagOSPToolInfo{control->GetSafeHwnd(), id, area, CString(text ? text : "")});
    return TRUE;
}

void COSPToolTipCtrl::DelTool(CWnd* control, UINT_PTR id)
{
    for (size_t i = 0; i < m_tools.size(); ++i) {
        if (control != nullptr && m_tools[i].window == control->GetSafeHwnd() && m_tools[i].id == id) {
            if (m_current == static_cast<int>(i))
                m_current = -1;
            else if (m_current > static_cast<int>(i))
                --m_current;
            m_tools.erase(m_tools.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

const tagOSPToolInfo* COSPToolTipCtrl::Find(HWND window, UINT_PTR id) const
{
    for (const tagOSPToolInfo& tool : m_tools) {
        if (tool.window == window && tool.id == id)
            return &tool;
    }
    return nullptr;
}

BOOL COSPToolTipCtrl::GetToolInfo(tagOSPToolInfo& info, CWnd* control, UINT_PTR id) const
{
    const tagOSPToolInfo* tool = control != nullptr ? Find(control->GetSafeHwnd(), id) : nullptr;
    if (tool == nullptr)
        return FALSE;
    info = *tool;
    return TRUE;
}

BOOL COSPToolTipCtrl::GetCurrentTool(tagOSPToolInfo* info) const
{
    if (m_current < 0)
        return FALSE;
    if (info != nullptr)
        *info = m_tools[static_cast<size_t>(m_current)];
    return TRUE;
}

void COSPToolTipCtrl::TrackActivate(BOOL activate, CWnd* control, UINT_PTR id)
{
    if (!activate) {
        m_current = -1;
        ShowWindow(SW_HIDE);
        return;
    }
    const tagOSPToolInfo* tool = control != nullptr ? Find(control->GetSafeHwnd(), id) : nullptr;
    if (tool == nullptr)
        return;
    m_current = static_cast<int>(tool - m_tools.data());
    const CSize extent = TextExtent(tool->text);
    SetWindowPos(nullptr, 0, 0, extent.cx + 2 * kMargin, extent.cy + 2 * kMargin,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_SHOWNA);
    Invalidate();
}

void COSPToolTipCtrl::UpdateTipText(const char* text, CWnd* control, UINT_PTR id)
{
    const tagOSPToolInfo* found = control != nullptr ? Find(control->GetSafeHwnd(), id) : nullptr;
    if (found == nullptr)
        return;
    const auto index = static_cast<size_t>(found - m_tools.data());
    m_tools[index].text = text ? text : "";
    if (m_current == static_cast<int>(index) && IsWindowVisible()) {
        const CSize extent = TextExtent(m_tools[index].text);
        SetWindowPos(nullptr, 0, 0, extent.cx + 2 * kMargin, extent.cy + 2 * kMargin,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Invalidate();
    }
}

void COSPToolTipCtrl::TrackPosition(int x, int y)
{
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void COSPToolTipCtrl::OnPaint()
{
    QWidget* widget = GetWidget();
    if (widget == nullptr)
        return;
    QImage surface(widget->size(), QImage::Format_RGB32);
    {
        CDC dc;
        dc.AttachImage(&surface);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, GetSysColor(COLOR_INFOBK));
        CBrush frame(GetSysColor(COLOR_INFOTEXT));
        dc.FrameRect(&client, &frame);
        if (m_current >= 0) {
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
            CRect text = client;
            text.DeflateRect(kMargin, kMargin);
            dc.DrawText(m_tools[static_cast<size_t>(m_current)].text, &text, DT_LEFT | DT_NOPREFIX);
        }
        dc.DetachImage();
    }
    QPainter painter(widget);
    painter.drawImage(0, 0, surface);
}

void OSPTrackToolTip(COSPToolTipCtrl* tip, int x, int y)
{
    if (tip != nullptr)
        tip->TrackPosition(x + 10, y - 20);
}

void OSPTrackToolTipAtCursor(COSPToolTipCtrl* tip)
{
    const QPoint cursor = QCursor::pos();
    OSPTrackToolTip(tip, cursor.x(), cursor.y());
}

void OSPPositionToolTip(COSPToolTipCtrl* tip, CWnd* anchor, BOOL aboveFirst, int x, int y, const char* text)
{
    if (tip == nullptr)
        return;
    if (anchor == nullptr || !IsWindow(anchor->GetSafeHwnd())) {
        OSPTrackToolTipAtCursor(tip);
        return;
    }
    CRect anchorRect;
    anchor->GetWindowRect(&anchorRect);
    const CRect monitor = MonitorOf(anchor);
    // The tip's current tool, else the anchor's when it is a tip itself.
    tagOSPToolInfo current{};
    auto* anchorTip = dynamic_cast<COSPToolTipCtrl*>(anchor);
    if (!tip->GetCurrentTool(&current) && (anchorTip == nullptr || !anchorTip->GetCurrentTool(&current)))
        return;
    tagOSPToolInfo info{};
    if (!tip->GetToolInfo(info, CWnd::FromHandle(current.window), current.id) &&
        (anchorTip == nullptr || !anchorTip->GetToolInfo(info, CWnd::FromHandle(current.window), current.id))) {
        OSPTrackToolTipAtCursor(tip);
        return;
    }
    const int w = info.rect.Width();
    int h = info.rect.Height();
    if (text != nullptr)
        h = TextExtent(CString(text)).cy;
    CRect place = OSPChooseToolTipRect(anchorRect, monitor, w, h, aboveFirst != FALSE, x, y);
    const SIZE minimum{w, h};
    OSPFitRectToMonitor(place, &minimum, TRUE);
    tip->TrackPosition(place.left, place.top);
}
