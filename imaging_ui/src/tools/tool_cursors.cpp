/*
 * Maps a numeric tool id to the cursor shown for it. Ids with a cursor of their own are turned
 * into a resource name by a table lookup, and the remaining ids fall through to a cross, an up
 * arrow or the standard arrow, so an unknown id still gets a pointer.
 */
#include "imaging_ui/tool_cursors.h"

namespace {

// Returns null for ids without a named cursor, which the caller takes as the cue to try the system
// shapes.
const char* CursorName(int toolId)
{
    switch (toolId) {
    case 0: return "IDC_OIP_CROSS_CURSOR";
    case 2: return "IDC_OIP_DRIPPER_CURSOR";
    case 3:
    case 43: return "IDC_OIP_MOVE_CURSOR";
    case 4: return "IDC_OIP_MAGNIFY_CURSOR";
    case 5: return "IDC_OIP_ELLIPSE_CURSOR";
    case 6: return "IDC_OIP_RECTANGLE_CURSOR";
    case 7: return "IDC_OIP_ARROW_CURSOR";
    case 8: return "IDC_OIP_TEXT_CURSOR";
    case 9: return "IDC_OIP_PENCIL_CURSOR";
    case 10: return "IDC_OIP_GRAPHIC_CURSOR";
    case 11: return "IDC_OIP_MEASURE_CURSOR";
    case 12: return "IDC_OIP_CALIBRATE_CURSOR";
    case 13: return "IDC_OIP_TIMEDATE_CURSOR";
    case 14: return "IDC_OIP_LINE_CURSOR";
    case 15: return "IDC_OIP_CALLOUT_CURSOR";
    case 16: return "IDC_OIP_RELDENS_CURSOR";
    case 17: return "IDC_OIP_SELEXTRACT_CURSOR";
    case 18: return "IDC_OIP_AUTOEXTRACT_CURSOR";
    case 19: return "IDC_OIP_PREDEFINEDTEXT_CURSOR";
    case 20: return "IDC_OIP_INVERTSPOT_CURSOR";
    case 21:
    case 25: return "IDC_OIP_MAGNIFYSPOT_CURSOR";
    case 22: return "IDC_OIP_ENHANCESPOT_CURSOR";
    case 23: return "IDC_OIP_COLORIZESPOT_CURSOR";
    case 24: return "IDC_OIP_RTFSPOT_CURSOR";
    case 26:
    case 40: return "IDC_OIP_ANGLE_CURSOR";
    case 28: return "IDC_OIP_AREA_SELECT";
    default: return nullptr;
    }
}

}  // namespace

HCURSOR OIPGetToolCursor(int toolId)
{
    // Has to come before the lookup: 27 is not in the table and would otherwise end up with the
    // arrow.
    if (toolId == 27)
        return nullptr;
    if (const char* name = CursorName(toolId))
        return LoadCursor(nullptr, name);
    // 40 is absent from this test because the table has already answered it with the angle cursor.
    if ((toolId >= 30 && toolId <= 39) || toolId == 41)
        return LoadCursor(nullptr, IDC_CROSS);
    if (toolId == 42)
        return LoadCursor(nullptr, IDC_UPARROW);
    return LoadCursor(nullptr, IDC_ARROW);
}
