// The selected real-time filter: one 64-bit key for a plug-in, the rules
// (all bits set) or an automatic enhancement, resolved and applied to each
// image the program shows or produces.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility/status_model.h"

class COIPImage;
struct tagImageAttributes;

// A plug-in (directly or by the rules) first, then an enhancement with the
// key. A new image, or null: the caller keeps showing the unfiltered one.
COIPImage* ApplyRealTimeFilterOrAutoEnhancement(uint64_t key, BOOL stamp, const COIPImage* image,
                                                const char* fileName, const tagImageAttributes* record,
                                                CString& outputName, OSPPositionCallback progress);
CString GetRealTimeFilterName(uint64_t key);
// Whether the selected key is to be applied to the image.
BOOL IsRealTimeFilterActive(const COIPImage* image);
// Width or height at least the large-image threshold.
BOOL IsLargeImage(const COIPImage* image);
