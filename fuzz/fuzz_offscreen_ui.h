// For the fuzz targets that draw: the offscreen Qt platform, and the leak
// report told about what the window layer keeps for the whole process
// (fontconfig's caches, and the wrappers of stock pens, brushes and fonts
// made the first time a context hands one back, which live as long as the
// stock objects). Include it in exactly one file of the target.
#pragma once

#include <cstdlib>

#include "platform/ui/ui_application.h"

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:qm::ui::WrapperFor\nleak:qm::ui::StockData\n";
}

namespace qm::fuzz {

inline void StartOffscreenUi()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qm::platform::ui::EnsureApplication();
}

}  // namespace qm::fuzz
