// Finding a real-time filter's 64-bit identifier by its file name, for the
// site defaults' [IMAGES] RTF. The image-algorithm host installs the lookup;
// without it no filter is known and the key is ignored.
#pragma once

#include <cstdint>
#include <functional>

// TRUE with the identifier when a filter of that name exists.
using RealTimeFilterLookup = std::function<bool(const char* name, uint64_t& identifier)>;

// FALSE when no lookup is installed or it knows no such filter.
bool FindRealTimeFilterId(const char* name, uint64_t& identifier);
// An empty function removes the lookup.
void InstallRealTimeFilterLookup(RealTimeFilterLookup lookup);
