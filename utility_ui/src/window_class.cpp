#include "utility_ui/window_class.h"

#include <mutex>

#include "platform/ui/system_metrics.h"

BOOL OWPRegisterClass(LPCTSTR className, UINT classStyle, HCURSOR cursor, HBRUSH__* background, HICON icon,
                      LPCTSTR menuName)
{
    WNDCLASS wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszMenuName = menuName;
    wc.lpszClassName = className;
    return AfxRegisterClass(&wc);
}

BOOL OWPIsClassRegistered(LPCTSTR className)
{
    WNDCLASS wc{};
    return GetClassInfo(AfxGetInstanceHandle(), className, &wc);
}

LPCTSTR OWPRegisterWindowClass(LPCTSTR className, UINT classStyle, HCURSOR cursor, HBRUSH__* background, HICON icon,
                               LPCTSTR menuName)
{
    if (!OWPIsClassRegistered(className))
        OWPRegisterClass(className, classStyle, cursor, background, icon, menuName);
    return className;
}

// The wheel helper of old mouse drivers ("MouseZ" / "MSH_SCROLL_LINES_MSG")
// and the registry value of pre-NT 4 systems do not exist here: the system
// setting is the answer.
UINT OWPGetMouseScrollLines()
{
    static std::once_flag once;
    static UINT lines = 3;
    std::call_once(once, [] {
        UINT setting = 0;
        if (SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &setting, 0))
            lines = setting;
    });
    return lines;
}
