// The false-colour tables of the spot tools: 256 RGBQUAD entries each.
#pragma once

#include "platform/dib_records.h"

void OIPFillSpectrumStandard(RGBQUAD table[256]);
void OIPFillSpectrumFire(RGBQUAD table[256]);
void OIPFillSpectrumIce(RGBQUAD table[256]);
void OIPFillSpectrumRedGreenBlue(RGBQUAD table[256]);
void OIPFillSpectrumGreenRedBlue(RGBQUAD table[256]);
