#include "x11_lock_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace {

// The Xlib calls of the lock reading, looked up once: the program does not
// need libX11 to run, only to read the X server's locks.
struct Xkb {
    decltype(&XOpenDisplay) OpenDisplay = nullptr;
    decltype(&XCloseDisplay) CloseDisplay = nullptr;
    decltype(&XkbGetState) GetState = nullptr;
    decltype(&XkbKeysymToModifiers) KeysymToModifiers = nullptr;
    decltype(&XkbLockModifiers) LockModifiers = nullptr;
    decltype(&XSync) Sync = nullptr;
    bool loaded = false;

    Xkb()
    {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        loaded = Bind(library, OpenDisplay, "XOpenDisplay") && Bind(library, CloseDisplay, "XCloseDisplay") &&
                 Bind(library, GetState, "XkbGetState") && Bind(library, KeysymToModifiers, "XkbKeysymToModifiers") &&
                 Bind(library, LockModifiers, "XkbLockModifiers") && Bind(library, Sync, "XSync");
    }
    template <typename F>
    static bool Bind(void* library, F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(library, name));
        return function != nullptr;
    }
};

const Xkb& X()
{
    static const Xkb xkb;
    return xkb;
}

bool ReadLocks(Display* display, bool& capsLock, bool& numLock)
{
    XkbStateRec state{};
    if (X().GetState(display, XkbUseCoreKbd, &state) != Success)
        return false;
    const unsigned numMask = X().KeysymToModifiers(display, XK_Num_Lock);
    capsLock = (state.locked_mods & LockMask) != 0;
    numLock = numMask != 0 && (state.locked_mods & numMask) != 0;
    return true;
}

unsigned LockMaskOf(Display* display, bool capsLock)
{
    return capsLock ? static_cast<unsigned>(LockMask) : X().KeysymToModifiers(display, XK_Num_Lock);
}

bool SetLock(Display* display, bool capsLock, bool on)
{
    const unsigned mask = LockMaskOf(display, capsLock);
    if (mask == 0 || !X().LockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0u))
        return false;
    X().Sync(display, False);
    return true;
}

// The program's own connection for the lock reading, opened on first use
// and kept: a paint may ask several times.
Display* ProgramDisplay()
{
    static std::once_flag opened;
    static Display* display = nullptr;
    std::call_once(opened, [] {
        const char* name = std::getenv("DISPLAY");
        if (X().loaded && name && *name)
            display = X().OpenDisplay(name);
    });
    return display;
}

}  // namespace

namespace qm::platform::ui::detail {

bool ReadDisplayLocks(const char* displayName, bool& capsLock, bool& numLock)
{
    capsLock = numLock = false;
    if (!X().loaded || !displayName || !*displayName)
        return false;
    Display* display = X().OpenDisplay(displayName);
    if (!display)
        return false;
    const bool read = ReadLocks(display, capsLock, numLock);
    X().CloseDisplay(display);
    return read;
}

bool SetDisplayLock(const char* displayName, bool capsLock, bool on)
{
    if (!X().loaded || !displayName || !*displayName)
        return false;
    Display* display = X().OpenDisplay(displayName);
    if (!display)
        return false;
    const bool set = SetLock(display, capsLock, on);
    X().CloseDisplay(display);
    return set;
}

bool ReadProgramDisplayLocks(bool& capsLock, bool& numLock)
{
    Display* display = ProgramDisplay();
    return display && ReadLocks(display, capsLock, numLock);
}

bool ToggleProgramDisplayLock(bool capsLock)
{
    Display* display = ProgramDisplay();
    bool caps = false, num = false;
    if (!display || !ReadLocks(display, caps, num))
        return false;
    return SetLock(display, capsLock, !(capsLock ? caps : num));
}

}  // namespace qm::platform::ui::detail
