// A plug-in's 64-bit identifier and its names, derived from the file the
// plug-in was loaded from: the host keys its real-time filter rules by the
// identifier, so one library under two file names is two plug-ins.
#pragma once

#include <cstdint>

#include "platform/afx.h"

namespace qm::plugin_frame {

// The text after the last separator ('/' or '\\') of a full path.
CString ModuleFileName(const char* path);
// The file name without folder and without its last extension.
CString ModuleBaseName(const char* path);
// The character codes as signed 8-bit values summed into 32 bits.
int32_t CharacterSum(const char* text);
// base plus the character sum (taken as unsigned) of the path's file name.
uint64_t FileNameIdentifier(uint64_t base, const char* path);

}  // namespace qm::plugin_frame
