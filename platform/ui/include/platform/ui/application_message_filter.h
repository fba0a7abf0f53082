// The application's own look at every real input message before any window
// sees it, as an MFC application's PreTranslateMessage comes before the walk
// through the window and its parents. TRUE from the filter swallows the
// message; FALSE lets the windows' PreTranslateMessage walk go on. Called
// on the user-interface thread only; an empty filter removes it.
#pragma once

#include <functional>

#include "platform/afx.h"
#include "platform/win_messages.h"

namespace qm::platform::ui {

using ApplicationMessageFilter = std::function<BOOL(MSG* msg)>;
void SetApplicationMessageFilter(ApplicationMessageFilter filter);

}  // namespace qm::platform::ui
