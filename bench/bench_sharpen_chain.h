// The automatic enhancement the filter benchmarks time: one 5 x 5 sharpen at
// level 50, as a chain of its own name for the program's list.
#pragma once

#include "capture/enhancement_filters.h"
#include "capture/image_filters.h"

namespace qm::bench {

inline CImageFilters* NewSharpenChain()
{
    auto* sharpen = new CImageFilters;
    sharpen->m_name = "Sharpen 5 x 5";
    auto* filter = new CFilter_SharpenSpacial;
    filter->m_maskSize = 5;
    filter->m_level = 50;
    sharpen->Add(filter);
    return sharpen;
}

}  // namespace qm::bench
