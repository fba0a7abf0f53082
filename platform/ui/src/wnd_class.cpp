/*
 * Keeps one process-wide table of window classes and answers the Win32-style calls that add, find
 * and remove entries. RegisterClass copies the caller's record and its texts into the table, and
 * GetClassInfo copies the record back out; both report a refusal through SetLastError. The
 * instance handle plays no part in a lookup, so a name is unique in the whole process, whatever
 * its case.
 */
#include "platform/ui/wnd_class.h"

#include <map>
#include <mutex>
#include <string>
#include <strings.h>

#include "platform/ui/wnd.h"
#include "platform/win_error.h"

namespace {

constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;

struct Registered {
    WNDCLASS record;
    std::string name;
    std::string menuName;
    ATOM atom;
};

// Class names are compared without regard to case, as USER compares them.
struct NameOrder {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

struct Classes {
    std::mutex mutex;
    std::map<std::string, Registered, NameOrder> byName;
    ATOM nextAtom = 0xC000;  // the range Windows gives registered classes
};

Classes& classes()
{
    // Built on the first call, so static objects elsewhere may register classes before main.
    static Classes c;
    return c;
}

int g_instance;  // its address is the module's instance handle

}  // namespace

HINSTANCE AfxGetInstanceHandle()
{
    return &g_instance;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* w = CWnd::FromHandle(window);
    return w ? w->DefWindowProc(message, wParam, lParam) : 0;
}

ATOM RegisterClass(const WNDCLASS* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Classes& c = classes();
    std::lock_guard lock(c.mutex);
    const std::string name = windowClass->lpszClassName;
    if (c.byName.count(name)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // The first class gets 0xC000, the next 0xC001; a refused registration uses up no atom.
    Registered entry{*windowClass, name, windowClass->lpszMenuName ? windowClass->lpszMenuName : "", c.nextAtom++};
    // Map entries never move, so pointers into the stored strings hold until the entry is erased.
    // They must come from `stored`, since moving a short string gives its characters a new
    // address.
    auto& stored = c.byName.emplace(name, std::move(entry)).first->second;
    // The record points at our own copies of its texts.
    stored.record.lpszClassName = stored.name.c_str();
    stored.record.lpszMenuName = windowClass->lpszMenuName ? stored.menuName.c_str() : nullptr;
    return stored.atom;
}

BOOL AfxRegisterClass(WNDCLASS* windowClass)
{
    // As in MFC, a name already registered counts as done.
    if (windowClass && windowClass->lpszClassName && GetClassInfo(windowClass->hInstance, windowClass->lpszClassName, nullptr))
        return TRUE;
    // A null record or name gets this far and is refused there with ERROR_INVALID_PARAMETER.
    return RegisterClass(windowClass) != 0;
}

// A null windowClass makes this a plain existence test. The texts in a returned record belong to
// the table and last until UnregisterClass.
BOOL GetClassInfo(HINSTANCE, LPCTSTR className, WNDCLASS* windowClass)
{
    if (!className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Classes& c = classes();
    std::lock_guard lock(c.mutex);
    auto it = c.byName.find(className);
    if (it == c.byName.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (windowClass)
        *windowClass = it->second.record;
    return TRUE;
}

BOOL UnregisterClass(LPCTSTR className, HINSTANCE)
{
    if (!className)
        return FALSE;
    Classes& c = classes();
    std::lock_guard lock(c.mutex);
    return c.byName.erase(className) ? TRUE : FALSE;
}
