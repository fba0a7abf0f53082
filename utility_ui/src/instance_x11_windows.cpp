#include "utility_ui/instance_x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// The few Xlib calls the search makes, looked up once.
struct Xlib {
    decltype(&XOpenDisplay) OpenDisplay = nullptr;
    decltype(&XCloseDisplay) CloseDisplay = nullptr;
    decltype(&XDefaultRootWindow) RootOf = nullptr;
    decltype(&XQueryTree) QueryTree = nullptr;
    decltype(&XGetClassHint) GetClassHint = nullptr;
    decltype(&XFetchName) FetchName = nullptr;
    decltype(&XFree) Free = nullptr;
    decltype(&XInternAtom) InternAtom = nullptr;
    decltype(&XGetWindowProperty) GetWindowProperty = nullptr;
    decltype(&XSendEvent) SendEvent = nullptr;
    decltype(&XMapRaised) MapRaised = nullptr;
    decltype(&XFlush) Flush = nullptr;
    decltype(&XSetErrorHandler) SetErrorHandler = nullptr;
    decltype(&XGetWindowAttributes) GetWindowAttributes = nullptr;
    bool loaded = false;

    Xlib()
    {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        loaded = Bind(library, OpenDisplay, "XOpenDisplay") && Bind(library, CloseDisplay, "XCloseDisplay") &&
                 Bind(library, RootOf, "XDefaultRootWindow") && Bind(library, QueryTree, "XQueryTree") &&
                 Bind(library, GetClassHint, "XGetClassHint") && Bind(library, FetchName, "XFetchName") &&
                 Bind(library, Free, "XFree") && Bind(library, InternAtom, "XInternAtom") &&
                 Bind(library, GetWindowProperty, "XGetWindowProperty") && Bind(library, SendEvent, "XSendEvent") &&
                 Bind(library, MapRaised, "XMapRaised") && Bind(library, Flush, "XFlush") &&
                 Bind(library, SetErrorHandler, "XSetErrorHandler") &&
                 Bind(library, GetWindowAttributes, "XGetWindowAttributes");
    }
    template <typename F>
    static bool Bind(void* library, F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(library, name));
        return function != nullptr;
    }
};

const Xlib& X()
{
    static const Xlib xlib;
    return xlib;
}

// Windows may go while they are looked at; that is no reason to end.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

class Connection {
public:
    Connection()
    {
        const char* name = std::getenv("DISPLAY");
        if (!X().loaded || !name || !*name)
            return;
        m_display = X().OpenDisplay(name);
        if (m_display)
            X().SetErrorHandler(IgnoreErrors);
    }
    ~Connection()
    {
        if (m_display)
            X().CloseDisplay(m_display);
    }
    Display* get() const { return m_display; }

private:
    Display* m_display = nullptr;
};

std::string Title(Display* display, Window window)
{
    const Xlib& x = X();
    Atom netName = x.InternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = x.InternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (x.GetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == utf8 && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data)
        x.Free(data);
    if (!title.empty())
        return title;
    char* name = nullptr;
    if (x.FetchName(display, window, &name) && name) {
        title = name;
        x.Free(name);
    }
    return title;
}

// Both WM_CLASS names; false when the window has none.
bool ClassNames(Display* display, Window window, std::string& className, std::string& instanceName)
{
    const Xlib& x = X();
    XClassHint hint{};
    if (!x.GetClassHint(display, window, &hint))
        return false;
    className = hint.res_class ? hint.res_class : "";
    instanceName = hint.res_name ? hint.res_name : "";
    if (hint.res_class)
        x.Free(hint.res_class);
    if (hint.res_name)
        x.Free(hint.res_name);
    return true;
}

bool Matches(Display* display, Window window, const char* className, const char* title)
{
    if (className) {
        std::string windowClass, instanceName;
        return ClassNames(display, window, windowClass, instanceName) &&
               (windowClass == className || instanceName == className);
    }
    return Title(display, window) == title;
}

// The first 32-bit item of a property, or none.
bool CardinalProperty(Display* display, Window window, const char* name, Atom wanted, unsigned long& value)
{
    const Xlib& x = X();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool ok = x.GetWindowProperty(display, window, x.InternAtom(display, name, False), 0, 1, False, wanted,
                                        &type, &format, &count, &after, &data) == Success &&
                    data && type == wanted && format == 32 && count == 1;
    if (ok)
        value = *reinterpret_cast<unsigned long*>(data);  // Xlib hands 32-bit items out as longs
    if (data)
        x.Free(data);
    return ok;
}

bool Viewable(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return X().GetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// A window the window manager looks after (normal or iconified) has WM_STATE.
bool Managed(Display* display, Window window)
{
    const Atom state = X().InternAtom(display, "WM_STATE", False);
    unsigned long value = 0;
    return CardinalProperty(display, window, "WM_STATE", state, value);
}

// Top-level windows are the root's children or, under a window manager
// that frames them, its grandchildren.
Window Search(Display* display, Window parent, int depth, const char* className, const char* title)
{
    const Xlib& x = X();
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!x.QueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = count; i-- > 0 && !found;)  // top of the stacking order first
        if (Matches(display, children[i], className, title))
            found = children[i];
    for (unsigned int i = count; depth > 1 && i-- > 0 && !found;)
        found = Search(display, children[i], depth - 1, className, title);
    if (children)
        x.Free(children);
    return found;
}

}  // namespace

unsigned long OSPFindX11TopLevelWindow(LPCTSTR className, LPCTSTR title)
{
    Connection connection;
    Display* display = connection.get();
    if (!display)
        return 0;
    Window root = X().RootOf(display);
    Window found = 0;
    if (className && *className)
        found = Search(display, root, 2, className, nullptr);
    if (!found && title && *title)
        found = Search(display, root, 2, nullptr, title);
    return found;
}

BOOL OSPActivateX11Window(unsigned long window)
{
    Connection connection;
    Display* display = connection.get();
    if (!display || !window)
        return FALSE;
    const Xlib& x = X();
    x.MapRaised(display, window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x.InternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: the request comes from outside the program
    event.xclient.data.l[1] = CurrentTime;
    x.SendEvent(display, x.RootOf(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                &event);
    x.Flush(display);
    return TRUE;
}

std::vector<OSPX11TopLevelWindow> OSPListX11TopLevelWindows()
{
    std::vector<OSPX11TopLevelWindow> windows;
    Connection connection;
    Display* display = connection.get();
    if (!display)
        return windows;
    const Xlib& x = X();
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!x.QueryTree(display, x.RootOf(display), &root, &up, &children, &count))
        return windows;
    const unsigned long self = static_cast<unsigned long>(getpid());
    for (unsigned int i = count; i-- > 0;) {  // top of the stacking order first
        // The program's window itself, or the one inside a window manager's frame.
        Window client = 0;
        std::string className, instanceName;
        if (ClassNames(display, children[i], className, instanceName)) {
            client = children[i];
        } else {
            Window* inner = nullptr;
            unsigned int innerCount = 0;
            if (x.QueryTree(display, children[i], &root, &up, &inner, &innerCount)) {
                for (unsigned int j = innerCount; j-- > 0 && !client;)
                    if (ClassNames(display, inner[j], className, instanceName))
                        client = inner[j];
                if (inner)
                    x.Free(inner);
            }
        }
        if (!client || !(Viewable(display, children[i]) || Managed(display, client)))
            continue;
        unsigned long pid = 0;
        if (CardinalProperty(display, client, "_NET_WM_PID", XA_CARDINAL, pid) && pid == self)
            continue;
        OSPX11TopLevelWindow window;
        window.window = client;
        window.title = Title(display, client).c_str();
        window.className = className.c_str();
        window.instanceName = instanceName.c_str();
        windows.push_back(window);
    }
    if (children)
        x.Free(children);
    return windows;
}

BOOL OSPGetX11WindowTitleAndClass(unsigned long window, CString& title, CString& className)
{
    Connection connection;
    Display* display = connection.get();
    if (!display || !window)
        return FALSE;
    std::string classText, instanceText;
    if (!ClassNames(display, window, classText, instanceText))
        return FALSE;
    title = Title(display, window).c_str();
    className = classText.c_str();
    return TRUE;
}
