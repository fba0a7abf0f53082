// The keyboard and mouse-button state that Windows keeps for each thread
// (GetKeyState) and for the whole system (GetAsyncKeyState). Here one
// application-wide event filter watches every key and mouse event the UI
// thread delivers and keeps a table of keys held down, the toggle state of
// the lock keys, the modifiers of the latest input event and an Esc latch.
// The table is atomics only, so loops on any thread may read it.
#pragma once

#include "platform/win_types.h"
#include "platform/ui/win_messages.h"

// Virtual keys of the mouse buttons, the left and right modifiers and the
// lock keys (the others are in win_messages.h).
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;

// Bit 15 (the value is negative) while the key is down, bit 0 when a lock key
// is toggled on. Shift, Ctrl and Alt (and their left and right codes, which
// are not told apart) follow the modifiers of the latest input event, as a
// message handler expects of the message it is handling; mouse buttons follow
// the latest mouse event.
SHORT GetKeyState(int virtualKey);
// For VK_ESCAPE: bit 0 set when Esc was pressed since the previous call (the
// call clears it), bit 15 while the key is down. Other keys: bit 15 while the
// key is down, as GetKeyState sees it.
SHORT GetAsyncKeyState(int virtualKey);

namespace qm::platform::ui {

// Puts the key filter on the application (once; later calls do nothing). The
// application is made with it; GetKeyState and GetAsyncKeyState also install
// it on their first call from the UI thread.
void InstallKeyStateLatch();
// Latches an Esc press as the filter would (tests, scripted input).
void LatchEscapePress();
// Sets a key's state as the filter would on a press or a release; a press of
// a lock key toggles it. Input synthesised inside the process (the on-screen
// keyboard) and tests keep the table true this way.
void NoteKeyTransition(UINT virtualKey, bool down);
// The Windows virtual key of a Qt key code; 0 for keys without one.
UINT VirtualKeyOfQtKey(int qtKey);

}  // namespace qm::platform::ui
