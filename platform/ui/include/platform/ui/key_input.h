// Keystrokes made by the program itself, as keybd_event makes them on
// Windows: each goes to the widget of this process that has the keyboard
// focus as a posted key event, and the key-state table hears of it first,
// so GetAsyncKeyState sees a modifier that the program holds down. The
// posting window never has to take the focus.
#pragma once

#include "platform/win_types.h"

namespace qm::platform::ui {

// Notes the transition in the key-state table and in the record of keys
// held by posted input, then posts a key press (down) or release of the
// virtual key to the focus widget. The text is what the key types (UTF-8,
// may be empty; a release types nothing); the modifiers are those held:
// Shift, Ctrl, the left Alt as Alt and the right Alt as AltGr (Qt's group
// switch). Caps Lock and Num Lock only change the lock state (on X11 the X
// server's lock, as the system's lock is toggled on Windows); no event is
// posted for them. FALSE when no widget of the process has the focus; the
// transition counts all the same.
BOOL PostKeyInput(UINT virtualKey, bool down, const char* text);

// Whether posted input holds the key down: a modifier stays held from its
// posted press to its posted release, whatever mouse input comes between
// (the key-state table follows each input event's modifiers instead). The
// generic VK_SHIFT, VK_CONTROL and VK_MENU count as held while either side
// is. The left and right keys are told apart here.
bool IsKeyHeldByPostedInput(UINT virtualKey);
// Lets go of every key posted input holds, without posting anything (tests).
void ForgetPostedKeys();

// The Qt key of a virtual key (0 when Qt has none); a key that types a
// single character takes that character's key, as Qt's own events do.
int QtKeyOfVirtualKey(UINT virtualKey, const char* text);

// Whether Caps Lock (VK_CAPITAL) or Num Lock (VK_NUMLOCK) is on. On X11 the
// X server's locked modifiers answer; elsewhere (and when the server cannot
// be asked) the key-state table's toggle bit, which the keys posted by
// PostKeyInput flip.
bool IsLockKeyOn(UINT virtualKey);

// The locked Caps Lock and Num Lock modifiers of the named X display
// through XKB; false when libX11 or the display is not there.
bool ReadX11LockKeys(const char* displayName, bool& capsLock, bool& numLock);
// Turns the named display's Caps Lock (VK_CAPITAL) or Num Lock (VK_NUMLOCK)
// on or off; false when it cannot.
bool SetX11LockKey(const char* displayName, UINT virtualKey, bool on);

}  // namespace qm::platform::ui
