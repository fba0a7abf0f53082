// The printer settings block lives with the printer device context.
#pragma once

#include "platform/ui/printer_settings.h"
