// The MFC-shaped value types without windows, in one include.
#pragma once

#include "platform/win_types.h"
#include "platform/win_error.h"
#include "platform/cstring.h"
#include "platform/collections.h"
#include "platform/geometry.h"
#include "platform/codepage.h"
