// The scroll-bar code (SB_LINEDOWN, ...) of a Qt slider action, shared by
// scroll-bar controls and a window's own bars (private).
#pragma once

#include <QAbstractSlider>

#include "platform/ui/win_messages.h"

namespace qm::platform::ui::detail {

// False for actions that are no scroll request.
inline bool ScrollCodeOf(int action, UINT& code)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; return true;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; return true;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; return true;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; return true;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; return true;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; return true;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; return true;
    default: return false;
    }
}

}  // namespace qm::platform::ui::detail
