#include "on_screen_keyboard_registry.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <vector>

#include "controls/on_screen_keyboard.h"

namespace {

std::vector<COCTRLPOnScreenKeyboard*>& Keyboards()
{
    static std::vector<COCTRLPOnScreenKeyboard*> keyboards;
    return keyboards;
}

bool g_watcherInstalled = false;

// Watches, never consumes: the focus widget still gets its keys.
class KeyWatcher : public QObject {
protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        // Each key event passes the filter once per widget it is offered to;
        // the repaint is an invalidation, so repeats cost nothing.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            qm::controls::osk::RepaintRegisteredKeyboards();
        return QObject::eventFilter(target, event);
    }
};

}  // namespace

namespace qm::controls::osk {

void RegisterKeyboard(COCTRLPOnScreenKeyboard* keyboard)
{
    Keyboards().push_back(keyboard);
    InstallKeyWatcher();
}

void UnregisterKeyboard(COCTRLPOnScreenKeyboard* keyboard)
{
    auto& keyboards = Keyboards();
    keyboards.erase(std::remove(keyboards.begin(), keyboards.end(), keyboard), keyboards.end());
}

void InstallKeyWatcher()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (g_watcherInstalled || !application)
        return;
    g_watcherInstalled = true;
    auto* watcher = new KeyWatcher;
    watcher->setParent(application);
    application->installEventFilter(watcher);
    QObject::connect(watcher, &QObject::destroyed, [] { g_watcherInstalled = false; });
}

void RepaintRegisteredKeyboards()
{
    for (COCTRLPOnScreenKeyboard* keyboard : Keyboards())
        if (keyboard->liveUpdates && keyboard->GetSafeHwnd())
            keyboard->Invalidate(FALSE);
}

}  // namespace qm::controls::osk
