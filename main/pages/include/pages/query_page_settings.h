// The query page's own settings. The page keeps them in the configuration
// store, so they last from one run to the next: whether the on-screen
// keyboard is shown, the grouping of stamps, the splitter between the result
// tree and the stamps, and per result level (0 patients, 1 studies, 2 series,
// 3 images) the tree's column mask and sort state. The query mode is a
// program-wide value of this run. User-interface thread only.
#pragma once

#include <cstdint>

#include "platform/afx.h"

namespace qm::pages {

enum QueryMode : int32_t {
    QueryNormally = 0,
    QueryOnlyPatientIDs = 1,
    QueryIgnoringPatientIDs = 2,
};

struct QueryPageSettings {
    int32_t queryMode = QueryNormally;
};

QueryPageSettings& GetQueryPageSettings();

BOOL IsQueryKeyboardShown();
void SetQueryKeyboardShown(BOOL shown);
BOOL AreQueryStampsGrouped();
void SetQueryStampsGrouped(BOOL grouped);
// Client coordinates; empty until first remembered.
CRect GetQuerySplitter();
void SetQuerySplitter(const CRect& splitter);
// Levels outside 0 to 3 read all columns and no sort, and store nothing.
uint64_t GetQueryColumnMask(int level);
void SetQueryColumnMask(int level, uint64_t mask);
uint64_t GetQuerySortState(int level);
void SetQuerySortState(int level, uint64_t state);

}  // namespace qm::pages
