// RECT and QRect conversions for the window code (private).
#pragma once

#include <QRect>

#include <algorithm>

#include "platform/win_types.h"

namespace qm::platform::ui::detail {

// RECT's right and bottom lie outside the rectangle, QRect's inside.
inline RECT ToRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

inline QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top));
}

}  // namespace qm::platform::ui::detail
