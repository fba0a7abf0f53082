/*
 * Finds a real-time filter's identifier through two installable functions, one for each kind of
 * name, each kept in a function-local static that is ready at its first use.
 */
#include "configuration/real_time_filter_lookup.h"

namespace {
RealTimeFilterLookup& RealTimeFilterLookupInstalled()
{
    static RealTimeFilterLookup lookup;
    return lookup;
}
RealTimeFilterLookup& InstalledByName()
{
    static RealTimeFilterLookup lookup;
    return lookup;
}
}  // namespace

bool FindRealTimeFilterId(const char* name, uint64_t& identifier)
{
    const RealTimeFilterLookup& lookup = RealTimeFilterLookupInstalled();
    // With no function installed or a null name the answer is false and identifier is left alone.
    return lookup && name && lookup(name, identifier);
}

void InstallRealTimeFilterLookup(RealTimeFilterLookup lookup) { RealTimeFilterLookupInstalled() = std::move(lookup); }

bool FindRealTimeFilterIdByDisplayName(const char* name, uint64_t& identifier)
{
    const RealTimeFilterLookup& lookup = InstalledByName();
    return lookup && name && lookup(name, identifier);
}

void InstallRealTimeFilterNameLookup(RealTimeFilterLookup lookup) { InstalledByName() = std::move(lookup); }
