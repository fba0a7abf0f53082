// The tips of the two picture buttons beside the search fields of the query
// and worklist pages: Clear, and the recently used patients. Their pictures
// alone do not say that the first empties every typed field.
#pragma once

#include "platform/afx.h"
#include "platform/ui/wnd.h"

namespace qm::pages {

// The tip of `window` when it is one of the two buttons and tips are
// allowed ("Allow tool tips"); empty otherwise.
CString SearchFieldButtonTip(HWND window, const CWnd& clear, const CWnd& recent);

}  // namespace qm::pages
