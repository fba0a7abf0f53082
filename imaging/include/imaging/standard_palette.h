// The fixed 256-colour table used wherever an 8-bit palette is needed and no
// picture suggests one: the twenty static system colours, the 6 × 6 × 6
// colour cube and twenty greys.
#pragma once

#include "platform/dib_records.h"

void OIPFillStandardPalette(RGBQUAD entries[256]);
