// The library's window classes when the library was initialised before the
// UI layer made its application: its first look at the window system, on
// the UI thread, registers them.
#include <gtest/gtest.h>

#include <thread>

#include "Ko/Window.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "window_system.h"

namespace window_classes_test {

const char* const kClasses[] = {"KoPropUIWnd", "KoBitmapView", "KoCharmBar", "KoSlider", "KoActionLabel"};

bool Creates(const char* className)
{
    const HWND window =
        CreateWindowEx(0, className, "", WS_POPUP, 0, 0, 60, 30, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return false;
    DestroyWindow(window);
    return true;
}

TEST(WindowClasses, AreRegisteredAtTheFirstLookAtTheWindowSystem)
{
    qm::platform::ui::EnsureApplication();
    ASSERT_NE(Ko_GetWindowSystem(), nullptr);
    // As if the library had been initialised before the application was made.
    for (const char* name : kClasses)
        UnregisterClass(name, nullptr);
    Vu::ForgetWindowClassRegistration();
    for (const char* name : kClasses)
        EXPECT_FALSE(Creates(name)) << name;

    // Another thread's look (window texts are read from any thread) leaves
    // registration to the UI thread.
    std::thread([] { EXPECT_NE(Ko_GetWindowSystem(), nullptr); }).join();
    EXPECT_FALSE(Creates("KoSlider"));

    ASSERT_NE(Ko_GetWindowSystem(), nullptr);
    for (const char* name : kClasses)
        EXPECT_TRUE(Creates(name)) << name;
}

}  // namespace window_classes_test
