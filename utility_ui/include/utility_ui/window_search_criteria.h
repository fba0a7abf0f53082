// What the window search looks for, and the title and class test it uses.
#pragma once

#include <cstdint>

#include "platform/afx.h"

struct tagOSPWindowCriteria {
    BOOL searchChildren;  // FALSE: top-level windows; TRUE: a control inside one
    int32_t reserved;
    char title[128];
    char className[128];
    char childTitle[128];
    char childClassName[128];
    int32_t childId;      // 0: any
    int32_t controlType;  // how the found control's text is read
};
static_assert(sizeof(tagOSPWindowCriteria) == 528);

// FALSE when both patterns are empty; else every non-empty pattern must occur
// in its text, ignoring case.
BOOL OSPMatchTitleAndClass(const char* titlePattern, const char* classPattern, const char* title,
                           const char* className);
