// The text of a page's edit field without the spaces around it, as the pages
// check and store what the operator typed.
#pragma once

#include "platform/ui/wnd.h"

CString TrimmedText(const CWnd& edit);
