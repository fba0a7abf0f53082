// Declaration macros of the KoLib export interface.
#pragma once

#include "platform/win_types.h"

// Every export is a plain C-named function with default visibility; the
// library itself is built with hidden visibility, so only these are exported.
#define KO_API extern "C" __attribute__((visibility("default")))
