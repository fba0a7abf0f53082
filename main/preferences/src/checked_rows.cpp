/*
 * Joins the bits kept in the item data of the ticked rows: ticks on 0x1 and 0x4 give 0x5, and no
 * ticks give 0.
 */
#include "preferences/checked_rows.h"

int64_t GetCheckedRowsMask(const CListCtrl& list)
{
    // The mask is unsigned so that widening it keeps the upper half zero, even when bit 31 is set.
    uint32_t mask = 0;
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetCheck(row))
            mask |= static_cast<uint32_t>(list.GetItemData(row));
    return static_cast<int64_t>(mask);
}
