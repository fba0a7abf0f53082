// The maker's separate 3D viewer, Lumbrite, which shows CT volumes: finding
// out whether it is installed and starting it on a volume's stored file. It
// starts from an argument vector ("/f", then the file path as one argument),
// never through a shell.
#pragma once

#include "platform/afx.h"

inline constexpr const char* kOSPLumbriteProgramName = "Lumbrite.EXE";
// The value name under the application locations (see application_locations.h).
inline constexpr const char* kOSPLumbriteApplicationName = "Lumbrite";

// The viewer beside this program wins over a registered location; empty
// when neither holds it.
CString OSPGetLumbritePath();
BOOL OSPIsLumbriteInstalled();
BOOL OSPLaunchLumbrite(const char* filePath, BOOL waitForExit);
// A CT volume is given by its stored file path: null for no volume, empty
// for a new volume not yet saved.
BOOL OSPIsUnsavedVolume(const char* volumeFilePath);
BOOL OSPLaunchLumbriteForVolume(const char* volumeFilePath, BOOL waitForExit);
