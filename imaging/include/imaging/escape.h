// The image library's one Esc monitor: every operation clears it before its
// first row and asks it after each row.
#pragma once

#include "platform/ui/escape_monitor.h"

COSPEscapeMonitor& OIPGetEscapeMonitor();
