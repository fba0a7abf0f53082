/*
 * Builds a nested button list from command entries and finds an entry again by id, both by
 * recursing through subList.
 */
#include "pages/command_tree.h"

#include "controls/graphic_button_list.h"

namespace qm::pages {

void FillCommandList(COCTRLPGraphicButtonListCtrl& list, const std::vector<PageCommand>& entries)
{
    for (const PageCommand& entry : entries) {
        if (entry.IsSeparator()) {
            list.AddSeparator(10, entry.indent);
            continue;
        }
        if (entry.IsGroup())
            list.AddButtonWithSubList(entry.id, entry.bitmap, entry.caption, entry.toolTip, entry.indent,
                                      entry.enabled, entry.textColour, 0x808080, nullptr, nullptr,
                                      entry.transparent);
        else if (!entry.bitmapName.IsEmpty())
            list.InsertButton(list.GetCount(), entry.id, entry.bitmapName, entry.caption, entry.toolTip, entry.indent,
                              entry.enabled, entry.textColour, 0x808080, nullptr, nullptr, entry.transparent);
        else
            list.AddButton(entry.id, entry.bitmap, entry.caption, entry.toolTip, entry.indent, entry.enabled,
                           entry.textColour, 0x808080, nullptr, nullptr, entry.transparent);
        if (!entry.IsGroup())
            continue;
        // The group button must be added before its sub-list can be fetched by id. The sub-list
        // takes over the parent's notifyWindow at this moment, so the caller has to set it before
        // filling.
        if (COCTRLPGraphicButtonListCtrl* sub = list.GetSubList(entry.id)) {
            sub->showSecondLine = FALSE;
            sub->notifyWindow = list.notifyWindow;
            FillCommandList(*sub, entry.subList);
        }
    }
}

// Searches depth first and returns the first match, a parent before its children. The pointer
// refers into entries and lasts only as long as that vector stays unchanged.
const PageCommand* FindCommand(const std::vector<PageCommand>& entries, UINT id)
{
    for (const PageCommand& entry : entries) {
        if (!entry.IsSeparator() && entry.id == id)
            return &entry;
        if (const PageCommand* found = FindCommand(entry.subList, id))
            return found;
    }
    return nullptr;
}

}  // namespace qm::pages
