// The library's global window classes, registered with the process's window
// system: each class's procedure is the library's, its windows the UI
// layer's. The classes come in the order "KoPropUIWnd", "KoBitmapView",
// "KoCharmBar", "KoSlider", "KoActionLabel"; those whose controls the
// library does not have yet are not registered.
#include <cstring>

#include "Ko/Window.h"
#include "action_label.h"
#include "bitmap_view.h"
#include "charm_bar.h"
#include "slider.h"
#include "graphics_window_classes.h"
#include "kocore/error.h"
#include "platform/win_error.h"
#include "property_grid.h"

namespace Vu {
namespace {

constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
// CS_GLOBALCLASS, CS_OWNDC, CS_HREDRAW and CS_VREDRAW.
constexpr uint32_t kClassStyle = 0x4023;

struct LibraryClass {
    const char* name;
    qm::platform::WindowSystemClass::Procedure procedure;
};

const LibraryClass kClasses[] = {
    {"KoPropUIWnd", PropertyGridProc},
    {"KoBitmapView", BitmapViewProc},
    {"KoCharmBar", CharmBarProc},
    {"KoSlider", SliderProc},
    {"KoActionLabel", ActionLabelProc},
};

}  // namespace

HRESULT RegisterWindowClasses() noexcept
{
    const auto registerClass = Ko::WindowSystemField(&qm::platform::WindowResolver::registerClass);
    const auto classInfo = Ko::WindowSystemField(&qm::platform::WindowResolver::getClassInfo);
    if (!registerClass || !classInfo)
        return S_OK;  // no window system: nothing can be registered, nothing fails
    for (const LibraryClass& libraryClass : kClasses) {
        const qm::platform::WindowSystemClass description{kClassStyle, libraryClass.procedure,
                                                          static_cast<int32_t>(sizeof(void*)), libraryClass.name};
        const uint32_t error = registerClass(&description);
        if (error == 0)
            continue;
        // A class this library registered before counts as registered.
        qm::platform::WindowSystemClass existing{};
        if (error == ERROR_CLASS_ALREADY_EXISTS && classInfo(libraryClass.name, &existing) &&
            existing.procedure == libraryClass.procedure)
            continue;
        return SetError(HRESULT_FROM_WIN32(error));
    }
    return S_OK;
}

}  // namespace Vu
