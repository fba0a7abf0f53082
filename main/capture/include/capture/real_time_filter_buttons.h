// The real-time filter buttons of the image pages: the two permission
// switches, the rules switch, one button per plug-in (ids 125-164) and,
// when the setting asks, per automatic enhancement (165-204), their ON/OFF
// captions after the selected key, and the key behind a button id.
#pragma once

#include <cstdint>

#include "platform/afx.h"

class COCTRLPGraphicButtonListCtrl;

void BuildRealTimeFilterButtons(COCTRLPGraphicButtonListCtrl* list);
void UpdateRealTimeFilterButtons(COCTRLPGraphicButtonListCtrl* list);
uint64_t GetFilterKeyForButton(UINT id);
