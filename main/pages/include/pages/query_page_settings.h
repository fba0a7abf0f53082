// The query page's own settings. The configuration store keeps most of what
// the page reads, the image stamps among them. The values below are still
// program-wide values of this run with the defaults a new installation has,
// not yet joined to the configuration fields that carry some of them (the
// column masks and orders, the page's rectangle, and the grouping of images).
// The retrieval source is the configuration's. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>

#include "platform/afx.h"

namespace qm::pages {

enum QueryMode : int32_t {
    QueryNormally = 0,
    QueryOnlyPatientIDs = 1,
    QueryIgnoringPatientIDs = 2,
};

struct QueryPageSettings {
    BOOL keyboardShown = FALSE;
    BOOL groupStamps = FALSE;
    // Client coordinates; empty until first remembered.
    CRect splitter;
    int32_t queryMode = QueryNormally;
    // Per result level: patients, studies, series, images.
    std::array<uint64_t, 4> columnMasks = {~0ull, ~0ull, ~0ull, ~0ull};
    std::array<uint64_t, 4> sortStates = {0, 0, 0, 0};
};

QueryPageSettings& GetQueryPageSettings();

}  // namespace qm::pages
