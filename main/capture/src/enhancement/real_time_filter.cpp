/*
 * Treats real-time filters and auto enhancements as one set of keys: both the applying and the
 * naming function ask the filter manager first and the enhancements second. The other functions
 * decide, from the configuration and the picture, whether the default filter is to run.
 */
#include "capture/real_time_filter.h"

#include <algorithm>

#include "capture/auto_enhancements.h"
#include "capture/iadll_manager.h"
#include "configuration/program_configuration.h"
#include "imaging/image.h"

COIPImage* ApplyRealTimeFilterOrAutoEnhancement(uint64_t key, BOOL stamp, const COIPImage* image,
                                                const char* fileName, const tagImageAttributes* record,
                                                CString& outputName, OSPPositionCallback progress)
{
    if (COIPImage* filtered =
            GetIADLLManager().ApplyRealTimeFilter(key, stamp, image, fileName, record, outputName, progress))
        return filtered;
    return GetAutoEnhancements().ApplyByKey(key, image, outputName);
}

CString GetRealTimeFilterName(uint64_t key)
{
    const CString name = GetIADLLManager().GetFilterDisplayName(key, "");
    return name.IsEmpty() ? GetAutoEnhancements().GetNameForKey(key) : name;
}

BOOL IsLargeImage(const COIPImage* image)
{
    if (!image)
        return FALSE;
    // A negative limit is raised to 0 before the cast, which would otherwise make it huge. One
    // side reaching the limit is enough: with 2000, 2000 x 500 is large and 1999 x 1999 is not.
    const auto threshold = static_cast<DWORD>(std::max<int32_t>(theConfiguration.m_realTimeFilterSizeLimit, 0));
    return image->GetWidth() >= threshold || image->GetHeight() >= threshold;
}

BOOL IsRealTimeFilterActive(const COIPImage* image)
{
    const auto key = static_cast<uint64_t>(theConfiguration.m_defaultRealTimeFilterId);
    if (!image || key == 0)
        return FALSE;
    // The rules key passes before the colour and size settings are looked at.
    if (key == CIADLLManager::kRulesKey)
        return TRUE;
    if (!theConfiguration.m_realTimeFiltersOnColor && image->IsColor())
        return FALSE;
    if (!theConfiguration.m_realTimeFiltersOnLarge && IsLargeImage(image))
        return FALSE;
    return TRUE;
}
