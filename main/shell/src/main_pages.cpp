#include "shell/main_pages.h"

#include <map>

namespace qm::shell {

namespace {

std::map<UINT, MainPageFactory>& Factories()
{
    static std::map<UINT, MainPageFactory> factories;
    return factories;
}

bool IsSlotPage(UINT pageId)
{
    return pageId == kPageWorklist || pageId == kPageViewQuery || pageId == kPageViewImages || pageId == kPageViewImage;
}

}  // namespace

bool SetMainPageFactory(UINT pageId, MainPageFactory factory)
{
    if (!IsSlotPage(pageId))
        return false;
    if (factory)
        Factories()[pageId] = std::move(factory);
    else
        Factories().erase(pageId);
    return true;
}

const MainPageFactory* FindMainPageFactory(UINT pageId)
{
    auto found = Factories().find(pageId);
    return found == Factories().end() ? nullptr : &found->second;
}

MainDialogTeardownSlots& GetMainDialogTeardownSlots()
{
    static MainDialogTeardownSlots teardownSlots;
    return teardownSlots;
}

void ClearMainPageSlots()
{
    Factories().clear();
    GetMainDialogTeardownSlots() = MainDialogTeardownSlots();
}

}  // namespace qm::shell
