// The window types and message numbers moved to the platform core, so that
// binaries without the UI layer (KoLib) speak the same messages.
#pragma once

#include "platform/win_messages.h"
