// The SOP class that stands for a modality code when an image record names
// only its modality. The table of codes is filled by the database
// administration dialogs; until then every code is unknown and the answer
// is empty, which callers take as "no class".
#pragma once

#include "platform/afx.h"

CString GetModalitySopClassUid(const char* modality);
