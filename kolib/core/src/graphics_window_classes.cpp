#include "graphics_window_classes.h"

namespace Vu {

// The library's windows ("KoPropUIWnd", "KoBitmapView", "KoCharmBar",
// "KoSlider", "KoActionLabel") are Qt windows made by their own code; there
// is no class table to fill in beforehand, so registration always succeeds.
HRESULT RegisterWindowClasses() noexcept
{
    return S_OK;
}

}  // namespace Vu
