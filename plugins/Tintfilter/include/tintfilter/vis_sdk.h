// The vendor VIS SDK's entry points as the binding calls them (VIS_SDK.dll,
// found and loaded at run time), in the order the binding binds them.
#pragma once

#include "platform/dynamic_library.h"
#include "platform/global_memory.h"

struct HWND__;

namespace tintfilter {

using VisLoadLibraryProc = void (*)(HWND__* notify, void* resourceModule, const char* applicationName,
                                    int applicationNumber);
using VisFreeImageProc = void (*)(void* image);
using VisAllocImageAndBufferProc = void* (*)(int kind, int width, int height, int planes, int bits);
using VisConvertToImageProc = void* (*)(HGLOBAL dib16);
using VisFilterIOProc = HGLOBAL (*)(void** image, int level, int sharpen, int reserved);
using VisFilterPanoProc = HGLOBAL (*)(void** image, int level, int sharpen, int accentuate, int reserved);
using VisFilterCeph2Proc = HGLOBAL (*)(void** image, int level, int reserved);

enum VisEntry {
    kVisLoadLibrary,
    kVisFreeSVISImage,
    kVisAllocSVISImage,
    kVisAllocSVISImageAndBuffer,
    kVisFilterIOImage,
    kVisFilterPANOImage,
    kVisFilterPANOImage2,
    kVisFilterCEPHImage,
    kVisFilterCEPHImage2,
    kVisConvertToHGlobal,
    kVisGetInfosSDK,
    kVisUpdateHGLOBALPalette,
    kVisConvertToSVISImage,
    kVisEntryCount
};

inline constexpr const char* kVisEntryNames[kVisEntryCount] = {
    "VIS_LoadLibrary",     "VIS_FreeSVISImage",   "VIS_AllocSVISImage",       "VIS_AllocSVISImageAndBuffer",
    "VIS_FilterIOImage",   "VIS_FilterPANOImage", "VIS_FilterPANOImage2",     "VIS_FilterCEPHImage",
    "VIS_FilterCEPHImage2", "VIS_ConvertToHGlobal", "VIS_GetInfosSDK",        "VIS_UpdateHGLOBALPalette",
    "VIS_ConvertToSVISImage"};

// The SDK's notifications to the window given to VIS_LoadLibrary.
inline constexpr unsigned kVisLibraryReport = 0x900;  // wParam: index of a companion library
inline constexpr unsigned kVisErrorReport = 0x901;    // wParam: vendor error code

}  // namespace tintfilter
