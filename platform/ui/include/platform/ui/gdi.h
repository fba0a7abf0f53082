// Everything for drawing: device contexts, GDI objects and system colours.
#pragma once

#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_dib.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/gdi_pen.h"
#include "platform/ui/gdi_region.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/gdi_types.h"
