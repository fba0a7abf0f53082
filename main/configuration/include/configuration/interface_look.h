// The interface settings that the controls library reads from its own
// program-wide look (controls/program_look.h): the list control font and the
// on-screen keyboards' layout, kind and state updates. The store hands them
// over after every read of its per-computer file and whenever a changed
// configuration is applied (after the preferences), so the keyboards and
// lists styled afterwards follow what the operator chose.
#pragma once

#include "configuration/configuration_fields.h"

// The list control font in tenths of a point for the choice kept in the
// file (0 the system's default, then 8, 10, 12, 14, 18 and 20 points; the
// last size for any choice past the list).
int ListControlFontSizeOfChoice(int choice);

void PublishInterfaceLook(const CProgramConfigurationFields& fields);
