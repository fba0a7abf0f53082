// Registration of the library's own window classes.
#pragma once

#include "platform/win_types.h"

namespace Vu {

// 0 when every class is registered, else the failing registration's error in
// HRESULT form (recorded in the thread's error record).
HRESULT RegisterWindowClasses() noexcept;

}  // namespace Vu
