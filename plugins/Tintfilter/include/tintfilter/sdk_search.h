// Where the vendor SDK's "VIS_SDK.dll" is looked for, first hit wins: the
// vendor's folder among the common files, "/opt/VendorDrivers", the
// plug-in's own folder's "VendorSDK", then the folders of LD_LIBRARY_PATH
// and the dynamic loader's default folders. The current folder is never
// searched, and nothing here changes the environment.
#pragma once

#include <vector>

#include "platform/afx.h"

namespace tintfilter {

inline constexpr const char* kVisSdkFileName = "VIS_SDK.dll";

// The folders in search order.
std::vector<CString> VisSdkSearchFolders();
// The full path of the first "VIS_SDK.dll" that is a regular file; empty when none.
CString FindVisSdk();

}  // namespace tintfilter
