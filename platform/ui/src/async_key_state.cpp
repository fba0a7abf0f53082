/*
 * Answers Win32-style key state queries from a record kept by watching Qt input events. An
 * application-wide event filter, along with NoteKeyTransition and LatchEscapePress, writes to
 * atomics for key bits, modifiers, mouse buttons and an Escape latch; GetKeyState and
 * GetAsyncKeyState read them. The atomics let a worker thread query while the UI thread records.
 * The filter is installed by InstallKeyStateLatch, which both queries call, so input that came
 * before the installation is not known unless it was reported directly.
 */
#include "platform/ui/async_key_state.h"

#include <QCoreApplication>
#include <QPointer>
#include <QInputEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <array>
#include <atomic>

#include "platform/ui/ui_application.h"

namespace {

constexpr size_t kKeyCount = 256;

// Bit 0: down; bit 1: toggled on (lock keys).
std::array<std::atomic<unsigned char>, kKeyCount> g_keys{};
std::atomic<Qt::KeyboardModifiers::Int> g_modifiers{0};
std::atomic<Qt::MouseButtons::Int> g_buttons{0};
// Set by an Escape press and cleared only when GetAsyncKeyState reads it, so a press and release
// between two polls is not lost.
std::atomic<bool> g_escapePressed{false};
std::atomic<bool> g_installed{false};

bool IsLockKey(UINT vk)
{
    return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL;
}

// Updates both bits of a key in one atomic step; when another thread gets in first, the exchange
// reloads state and next is worked out again. Caps Lock from 0 goes to 3 on press, 2 on release, 1
// on the next press and 0 on its release. Code 0 and codes from 256 up are ignored.
void SetKey(UINT vk, bool down)
{
    if (vk == 0 || vk >= kKeyCount)
        return;
    std::atomic<unsigned char>& slot = g_keys[vk];
    unsigned char state = slot.load();
    unsigned char next;
    do {
        next = static_cast<unsigned char>(down ? (state | 1u) : (state & ~1u));
        // A lock key changes its light on the press, not while it is held.
        if (down && (state & 1u) == 0 && IsLockKey(vk))
            next = static_cast<unsigned char>(next ^ 2u);
    } while (!slot.compare_exchange_weak(state, next));
}

// Changes one flag and keeps the others. A failed exchange refreshes value, so the empty loop body
// is enough.
void SetModifier(Qt::KeyboardModifier modifier, bool down)
{
    auto value = g_modifiers.load();
    while (!g_modifiers.compare_exchange_weak(
        value, down ? (value | static_cast<Qt::KeyboardModifiers::Int>(modifier))
                    : (value & ~static_cast<Qt::KeyboardModifiers::Int>(modifier)))) {
    }
}

// Watches, never consumes: the windows still get their keys.
class KeyStateFilter : public QObject {
protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // Qt can offer one press to an application filter more than once, for the window and
            // then for the widget. Recording it again is harmless to a lock key, because its light
            // changes only while the down bit is clear.
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool down = event->type() == QEvent::KeyPress;
            const UINT vk = qm::platform::ui::VirtualKeyOfQtKey(key->key());
            if (vk == VK_ESCAPE && down)
                g_escapePressed.store(true);
            // An auto-repeated press is not a new press of a lock key.
            if (!(key->isAutoRepeat() && IsLockKey(vk)))
                SetKey(vk, down);
            // A modifier's own event carries the modifiers as they were
            // before it; every other input event carries them as they are.
            if (vk == VK_SHIFT)
                SetModifier(Qt::ShiftModifier, down);
            else if (vk == VK_CONTROL)
                SetModifier(Qt::ControlModifier, down);
            else if (vk == VK_MENU)
                SetModifier(Qt::AltModifier, down);
            else
                g_modifiers.store(key->modifiers().toInt());
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel: {
            const auto* input = static_cast<QInputEvent*>(event);
            g_modifiers.store(input->modifiers().toInt());
            // A wheel event is not a QMouseEvent, so the cast is kept from it and the last known
            // buttons stand.
            if (event->type() != QEvent::Wheel)
                g_buttons.store(static_cast<const QMouseEvent*>(event)->buttons().toInt());
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(target, event);
    }
};

// 0x8000 is the sign bit of a SHORT, so callers may test for a negative result as well as mask the
// bit.
SHORT DownState(bool down)
{
    return down ? static_cast<SHORT>(0x8000) : SHORT{0};
}

}  // namespace

namespace qm::platform::ui {

void InstallKeyStateLatch()
{
    QCoreApplication* application = QCoreApplication::instance();
    // Checked before the flag is taken, so a call made too early or from another thread does not
    // use up the single installation; a later call on the UI thread can still do it.
    if (application == nullptr || !IsUiThread())
        return;
    if (g_installed.exchange(true))
        return;
    // Lives as long as the application (a key event arriving after its end
    // finds no filter because the parent deletes it), or as long as this
    // binary: a plug-in's copy unloaded while the application lives on takes
    // its filter, code of this binary, with it.
    auto* filter = new KeyStateFilter;
    filter->setParent(application);
    application->installEventFilter(filter);
    // The QPointer turns null when the application deletes the filter first, and deleting null
    // does nothing, so the filter is freed once whichever goes first.
    struct Owner {
        QPointer<QObject> filter;
        ~Owner() { delete filter.data(); }
    };
    static Owner owner;
    owner.filter = filter;
}

// Records a press without marking the key as down: the next GetAsyncKeyState for Escape has bit 0
// set, and bit 15 only if the key is held by the record in g_keys.
void LatchEscapePress()
{
    g_escapePressed.store(true);
}

// Takes left and right modifier codes too. The shared modifier flag has to be updated with the key
// slot, as GetKeyState answers for modifiers from the flag alone.
void NoteKeyTransition(UINT virtualKey, bool down)
{
    SetKey(virtualKey, down);
    switch (virtualKey) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: SetModifier(Qt::ShiftModifier, down); break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: SetModifier(Qt::ControlModifier, down); break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: SetModifier(Qt::AltModifier, down); break;
    default: break;
    }
    if (virtualKey == VK_ESCAPE && down)
        g_escapePressed.store(true);
}

}  // namespace qm::platform::ui

// Bit 15 means down and bit 0 means toggled on, so Caps Lock held with its light on gives 0x8001.
// Mouse buttons and modifiers come from the flags that mouse events also refresh; left and right
// modifier codes give the same answer as the general one. Codes outside 1 to 255 give 0.
SHORT GetKeyState(int virtualKey)
{
    qm::platform::ui::InstallKeyStateLatch();
    if (virtualKey <= 0 || static_cast<size_t>(virtualKey) >= kKeyCount)
        return 0;
    const auto vk = static_cast<UINT>(virtualKey);
    const Qt::KeyboardModifiers modifiers = Qt::KeyboardModifiers::fromInt(g_modifiers.load());
    const Qt::MouseButtons buttons = Qt::MouseButtons::fromInt(g_buttons.load());
    switch (vk) {
    case VK_LBUTTON: return DownState(buttons.testFlag(Qt::LeftButton));
    case VK_RBUTTON: return DownState(buttons.testFlag(Qt::RightButton));
    case VK_MBUTTON: return DownState(buttons.testFlag(Qt::MiddleButton));
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: return DownState(modifiers.testFlag(Qt::ShiftModifier));
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return DownState(modifiers.testFlag(Qt::ControlModifier));
    case VK_MENU: case VK_LMENU: case VK_RMENU: return DownState(modifiers.testFlag(Qt::AltModifier));
    default: break;
    }
    const unsigned char state = g_keys[vk].load();
    SHORT result = DownState((state & 1u) != 0);
    if (state & 2u)
        result = static_cast<SHORT>(result | 1);
    return result;
}

SHORT GetAsyncKeyState(int virtualKey)
{
    qm::platform::ui::InstallKeyStateLatch();
    if (virtualKey == static_cast<int>(VK_ESCAPE)) {
        // Reading takes the latch: after a quick tap the first call returns 1 and the next 0,
        // while a held key gives 0x8001 and then 0x8000.
        SHORT state = g_escapePressed.exchange(false) ? SHORT{1} : SHORT{0};
        if (g_keys[VK_ESCAPE].load() & 1u)
            state = static_cast<SHORT>(state | static_cast<SHORT>(0x8000));
        return state;
    }
    // Drops the toggle bit, so for keys other than Escape only the down state is reported.
    return static_cast<SHORT>(GetKeyState(virtualKey) & static_cast<SHORT>(0x8000));
}
