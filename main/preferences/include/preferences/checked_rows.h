// The bits of the ticked rows of a check list whose rows carry their bit as
// item data: the low 32 bits the OR of the ticked rows' bits, the high 32
// bits clear, so that bits no row offers are dropped on save.
#pragma once

#include <cstdint>

#include "platform/ui/list_ctrl.h"

int64_t GetCheckedRowsMask(const CListCtrl& list);
