/*
 * Keeps the current tool and its cursor in one global object; SetTool informs the window of a real
 * change, calls the callback even for the same tool, and stores the new id last.
 */
#include "imaging_ui/current_tool.h"

#include "imaging_ui/tool_cursors.h"
#include "platform/ui/wnd.h"

COIPCurrentTool oipCurrentTool;

COIPCurrentTool::COIPCurrentTool()
{
    SetTool(1);
    m_notifyWindow = nullptr;
    m_changeCallback = nullptr;
}

void COIPCurrentTool::SetTool(int toolId)
{
    if (toolId != m_toolId && m_notifyWindow != nullptr && IsWindow(m_notifyWindow->GetSafeHwnd()))
        m_notifyWindow->SendMessage(WM_USER, kOIPToolChangedCode, static_cast<LPARAM>(toolId));
    if (m_changeCallback != nullptr)
        m_changeCallback(m_toolId, toolId);
    m_toolId = toolId;
    m_cursor = OIPGetToolCursor(toolId);
}
