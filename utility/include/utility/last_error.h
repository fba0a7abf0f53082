// The module's last-error text: the message of the most recent failure
// reported by a function of our libraries, already translated.
#pragma once

#include "platform/afx.h"

// Kept per thread so worker threads can report failures without racing the
// user-interface thread; a caller reads it on the thread that saw the failure,
// right after the failing call.
extern thread_local CString OSPLastError;
