// The preferences dialog's thirteen categories and the 82 pages it makes,
// in the order they are shown and asked to save. A page is made by its class
// name through the preference page makers (databases/pref_page.h); its
// template id is its identity inside the options list.
#pragma once

#include <cstddef>

#include "platform/afx.h"

namespace qm::preferences {

struct PreferenceCategory {
    UINT id;
    const char* caption;
    const char* buttonDescription;
    const char* groupDescription;
    UINT buttonBitmap;
    UINT groupBitmap;
};

struct PreferencePageRow {
    UINT categoryId;
    const char* className;
    int templateId;
};

inline constexpr UINT kInterfaceCategory = 1016;
inline constexpr UINT kDatabaseEngineCategory = 1013;
inline constexpr UINT kAdvancedCategory = 1028;

inline constexpr std::size_t kCategoryCount = 13;
inline constexpr std::size_t kPageCount = 82;

extern const PreferenceCategory kCategories[kCategoryCount];
extern const PreferencePageRow kPages[kPageCount];

// The category of the id, or null.
const PreferenceCategory* FindCategory(UINT id);

}  // namespace qm::preferences
