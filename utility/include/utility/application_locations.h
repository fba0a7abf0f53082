// Where each of the maker's programs is installed, kept in the machine-wide
// registry under a fixed name so that one program can find and start another:
//   HKEY_LOCAL_MACHINE\Software\Orvane\ApplicationLocations  name = folder
//   HKEY_LOCAL_MACHINE\Software\Orvane\ApplicationFullPaths  name = program path
// These fail silently: a missing key reads as no location, a key that cannot
// be opened or created is not written.
#pragma once

#include "platform/afx.h"

inline constexpr const char* kOSPApplicationLocationsKey = "Software\\Orvane\\ApplicationLocations";
inline constexpr const char* kOSPApplicationFullPathsKey = "Software\\Orvane\\ApplicationFullPaths";

// The registered folder (at most 1023 characters), or empty.
CString OSPGetApplicationLocation(const char* applicationName);
// A folder is registered and exists.
BOOL OSPIsApplicationInstalled(const char* applicationName);
// Registers the running program's folder (when it changed) and its full path.
void OSPRegisterApplicationLocation(const char* applicationName);
