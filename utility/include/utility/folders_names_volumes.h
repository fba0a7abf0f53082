// Volume labels and serial numbers. A drive or share path has its root as
// volume; a POSIX path lies on the volume that holds it, so the path itself
// stands for the root there.
#pragma once

#include <cstdint>

#include "platform/afx.h"

// The label and serial of the volume of the root (a separator is added when
// missing); label empty and serial 0 on failure.
BOOL OSPGetVolumeInformation(const char* root, CString& label, DWORD& serialNumber);
// The serial of the path's volume; when the volume reports 0, the serial read
// through a file (OSPGetFolderVolumeSerial). 0 when unknown.
DWORD OSPGetVolumeSerial(const char* path);
// The volume serial of the first file of the root that gives one; when none
// does, of a short-lived file "~~GRAB~~.~~~" written there and deleted again.
// 0 when the root cannot be listed or nothing succeeds.
DWORD OSPGetFolderVolumeSerial(const char* folder);
// The serial of the system volume ("/") as "%08lX" (paddedToEightDigits) or
// "%lX". Kept after the first call, so the first caller's form stays.
CString OSPGetSystemVolumeSerialText(BOOL paddedToEightDigits);
