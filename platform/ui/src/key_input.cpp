/*
 * Turns posted virtual keys into Qt key events for the focused widget, and reads and sets the lock
 * keys. PostKeyInput first records the key in a table of held keys and notes the transition, then
 * builds an event whose modifiers come from that table and the asynchronous key state together. An
 * entry stays held until the key is posted up or ForgetPostedKeys runs. Lock states are asked of
 * the X11 display under xcb, and of GetKeyState otherwise or when that fails.
 */
#include "platform/ui/key_input.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

#include "platform/ui/async_key_state.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/win_messages.h"
#include "x11_lock_keys.h"

namespace {

// Keys held by posted input, by virtual key; UI thread only.
std::array<bool, 256> g_held{};

bool IsDown(UINT virtualKey)
{
    // GetAsyncKeyState sets the top bit of a signed short while a key is down, hence the test for
    // a negative value.
    return qm::platform::ui::IsKeyHeldByPostedInput(virtualKey) || GetAsyncKeyState(static_cast<int>(virtualKey)) < 0;
}

}  // namespace

namespace qm::platform::ui {

// The typed text outranks the key code, so the layout decides: code 'A' with text "q" gives
// Qt::Key_Q. Number pad digits are settled earlier by code alone, 0x65 becoming Qt::Key_5. Text
// that is not one printable character, such as a carriage return, falls through to the codes
// below. An unknown key gives 0.
int QtKeyOfVirtualKey(UINT virtualKey, const char* text)
{
    const QString typed = QString::fromUtf8(text ? text : "");
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return Qt::Key_0 + static_cast<int>(virtualKey - 0x60);
    if (typed.size() == 1 && typed[0].isPrint() && typed[0] != QLatin1Char(' '))
        return typed[0].toUpper().unicode();
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return static_cast<int>(virtualKey);
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 24)
        return Qt::Key_F1 + static_cast<int>(virtualKey - VK_F1);
    switch (virtualKey) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: return Qt::Key_Shift;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: return Qt::Key_Control;
    case VK_MENU:
    case VK_LMENU: return Qt::Key_Alt;
    case VK_RMENU: return Qt::Key_AltGr;
    case 0x13: return Qt::Key_Pause;
    case VK_CAPITAL: return Qt::Key_CapsLock;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case 0x2A:
    case 0x2C: return Qt::Key_Print;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case 0x5B:
    case 0x5C: return Qt::Key_Meta;
    case 0x5D: return Qt::Key_Menu;
    case 0x6A: return Qt::Key_Asterisk;
    case 0x6B: return Qt::Key_Plus;
    case 0x6D: return Qt::Key_Minus;
    case 0x6E: return Qt::Key_Period;
    case 0x6F: return Qt::Key_Slash;
    case VK_NUMLOCK: return Qt::Key_NumLock;
    case 0x91: return Qt::Key_ScrollLock;
    default: return 0;
    }
}

// The general codes answer for either side: after a post of VK_RSHIFT, both VK_SHIFT and VK_RSHIFT
// are held, but VK_LSHIFT is not. Codes past the table count as not held.
bool IsKeyHeldByPostedInput(UINT virtualKey)
{
    switch (virtualKey) {
    case VK_SHIFT: return g_held[VK_LSHIFT] || g_held[VK_RSHIFT] || g_held[VK_SHIFT];
    case VK_CONTROL: return g_held[VK_LCONTROL] || g_held[VK_RCONTROL] || g_held[VK_CONTROL];
    case VK_MENU: return g_held[VK_LMENU] || g_held[VK_RMENU] || g_held[VK_MENU];
    default: return virtualKey < g_held.size() && g_held[virtualKey];
    }
}

// Lets go of the keys still posted down and notes each as released. Widgets get no key release
// event from this.
void ForgetPostedKeys()
{
    for (UINT vk = 0; vk < g_held.size(); ++vk)
        if (g_held[vk]) {
            g_held[vk] = false;
            NoteKeyTransition(vk, false);
        }
}

// The key state changes even when FALSE is returned because no application or focused widget can
// take the event.
BOOL PostKeyInput(UINT virtualKey, bool down, const char* text)
{
    if (virtualKey < g_held.size())
        g_held[virtualKey] = down;
    NoteKeyTransition(virtualKey, down);
    // Only the press toggles the lock; acting on the release as well would undo it.
    if (down && (virtualKey == VK_CAPITAL || virtualKey == VK_NUMLOCK) &&
        QGuiApplication::platformName() == QLatin1String("xcb"))
        detail::ToggleProgramDisplayLock(virtualKey == VK_CAPITAL);
    // A lock key goes no further: no widget reacts to it, and the key-state
    // filter would toggle the lock a second time when the event arrived.
    if (virtualKey == VK_CAPITAL || virtualKey == VK_NUMLOCK)
        return TRUE;
    if (!QApplication::instance())
        return FALSE;
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return FALSE;
    // The table already includes this key, so a press of Shift carries the Shift modifier itself.
    // The right Alt is tested ahead of VK_MENU, which would also match it.
    Qt::KeyboardModifiers modifiers;
    if (IsDown(VK_SHIFT))
        modifiers |= Qt::ShiftModifier;
    if (IsDown(VK_CONTROL))
        modifiers |= Qt::ControlModifier;
    // The right Alt is AltGr: held alone it selects characters, it does not
    // make the key a command.
    if (IsKeyHeldByPostedInput(VK_RMENU))
        modifiers |= Qt::GroupSwitchModifier;
    else if (IsDown(VK_MENU))
        modifiers |= Qt::AltModifier;
    if (virtualKey >= 0x60 && virtualKey <= 0x6F)
        modifiers |= Qt::KeypadModifier;
    // A release carries no text, though the text still helps to choose the key code, so pass the
    // same text for press and release.
    const QString typed = down ? QString::fromUtf8(text ? text : "") : QString();
    auto* event = new QKeyEvent(down ? QEvent::KeyPress : QEvent::KeyRelease, QtKeyOfVirtualKey(virtualKey, text),
                                modifiers, 0, virtualKey, 0, typed);
    // The event queue takes ownership and delivers later, after this function has returned.
    QCoreApplication::postEvent(target, event);
    return TRUE;
}

bool ReadX11LockKeys(const char* displayName, bool& capsLock, bool& numLock)
{
    return detail::ReadDisplayLocks(displayName, capsLock, numLock);
}

bool SetX11LockKey(const char* displayName, UINT virtualKey, bool on)
{
    if (virtualKey != VK_CAPITAL && virtualKey != VK_NUMLOCK)
        return false;
    return detail::SetDisplayLock(displayName, virtualKey == VK_CAPITAL, on);
}

bool IsLockKeyOn(UINT virtualKey)
{
    bool capsLock = false, numLock = false;
    // Under xcb, a key other than Caps Lock and Num Lock reads as off.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && detail::ReadProgramDisplayLocks(capsLock, numLock))
        return virtualKey == VK_CAPITAL ? capsLock : virtualKey == VK_NUMLOCK && numLock;
    return (GetKeyState(static_cast<int>(virtualKey)) & 1) != 0;
}

}  // namespace qm::platform::ui
