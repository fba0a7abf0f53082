#include "databases/pref_page.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct Makers {
    std::mutex mutex;
    std::map<std::string, PrefPageMaker> pages;
    PrefPageNoteMaker note;
};

Makers& TheMakers()
{
    static Makers makers;
    return makers;
}

}  // namespace

void RegisterPrefPage(const char* className, PrefPageMaker maker)
{
    if (!className)
        return;
    Makers& makers = TheMakers();
    std::lock_guard lock(makers.mutex);
    if (maker)
        makers.pages[className] = std::move(maker);
    else
        makers.pages.erase(className);
}

COCTRLPScrollableOptionsDialog* CreatePrefPage(const char* className, CWnd* parent)
{
    PrefPageMaker maker;
    {
        Makers& makers = TheMakers();
        std::lock_guard lock(makers.mutex);
        const auto found = className ? makers.pages.find(className) : makers.pages.end();
        if (found == makers.pages.end())
            return nullptr;
        maker = found->second;
    }
    // Outside the lock: a page's constructor may look up other makers.
    return maker(parent);
}

BOOL IsPrefPageRegistered(const char* className)
{
    Makers& makers = TheMakers();
    std::lock_guard lock(makers.mutex);
    return className && makers.pages.count(className) ? TRUE : FALSE;
}

void RegisterPrefPageNote(PrefPageNoteMaker maker)
{
    Makers& makers = TheMakers();
    std::lock_guard lock(makers.mutex);
    makers.note = std::move(maker);
}

COCTRLPScrollableOptionsDialog* CreatePrefPageNote(LPCTSTR title, LPCTSTR text, COLORREF colour, BOOL first,
                                                   BOOL second, CWnd* parent)
{
    PrefPageNoteMaker maker;
    {
        Makers& makers = TheMakers();
        std::lock_guard lock(makers.mutex);
        maker = makers.note;
    }
    return maker ? maker(title, text, colour, first, second, parent) : nullptr;
}

void ClearPrefPageMakers()
{
    Makers& makers = TheMakers();
    std::lock_guard lock(makers.mutex);
    makers.pages.clear();
    makers.note = nullptr;
}
