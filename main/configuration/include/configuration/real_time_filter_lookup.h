// Finding a real-time filter's 64-bit identifier by its file name, for the
// site defaults' [IMAGES] RTF, and by its display name, for the main
// dialog's start-up filter text. The image-algorithm host installs both
// lookups; without them no filter is known and the key is ignored.
#pragma once

#include <cstdint>
#include <functional>

// TRUE with the identifier when a filter of that name exists.
using RealTimeFilterLookup = std::function<bool(const char* name, uint64_t& identifier)>;

// FALSE when no lookup is installed or it knows no such filter.
bool FindRealTimeFilterId(const char* name, uint64_t& identifier);
// An empty function removes the lookup.
void InstallRealTimeFilterLookup(RealTimeFilterLookup lookup);

// The same by display name (without regard to case).
bool FindRealTimeFilterIdByDisplayName(const char* name, uint64_t& identifier);
void InstallRealTimeFilterNameLookup(RealTimeFilterLookup lookup);
