/*
 * Fills a button list with filter and enhancement buttons, marks them through a shared colour, and
 * turns a clicked button's id back into a filter key. Building ends with an update, so new buttons
 * show their state at once.
 */
#include "capture/real_time_filter_buttons.h"

#include "capture/auto_enhancements.h"
#include "capture/iadll_manager.h"
#include "configuration/program_configuration.h"
#include "controls/graphic_button_list.h"

namespace {

constexpr COLORREF kOnColor = RGB(0, 255, 0);

}  // namespace

void BuildRealTimeFilterButtons(COCTRLPGraphicButtonListCtrl* list)
{
    if (!list)
        return;
    // Old buttons go first, so the list can be rebuilt; ids 125 to 204 are the ranges that
    // GetFilterKeyForButton resolves.
    list->RemoveButton(339);
    for (UINT id = 125; id <= 204; ++id)
        list->RemoveButton(id);
    list->RemoveButton(329);
    list->RemoveButton(330);
    list->RemoveRedundantSeparators();
    GetIADLLManager().AddFilterButtons(list, RGB(55, 138, 219), 0);
    if (theConfiguration.m_autoEnhancementsInFilterMenu)
        GetAutoEnhancements().AddFilterButtons(list, RGB(55, 138, 219), 0);
    UpdateRealTimeFilterButtons(list);
}

void UpdateRealTimeFilterButtons(COCTRLPGraphicButtonListCtrl* list)
{
    GetIADLLManager().UpdateFilterButtons(list, kOnColor);
    GetAutoEnhancements().UpdateFilterButtons(list, kOnColor);
}

// For example, 130 is looked up in the manager and 170 in the enhancements; an id outside the
// ranges gives 0.
uint64_t GetFilterKeyForButton(UINT id)
{
    if (id == 339)
        return CIADLLManager::kRulesKey;
    if (id >= 125 && id <= 164)
        return GetIADLLManager().GetKeyForButton(id);
    if (id >= 165 && id <= 204)
        return GetAutoEnhancements().GetKeyForButton(id);
    return 0;
}
