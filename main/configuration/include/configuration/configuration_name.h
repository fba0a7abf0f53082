// The configuration name: the name that prefixes every per-workstation file
// in the Configs folder, made from the computer name.
#pragma once

#include "platform/afx.h"

// Upper-cased; letters, digits and "_" stay, blanks, tabs and line breaks
// become "_", anything else is dropped. When that leaves fewer than three
// characters (and fewer than the name had), accented letters count by their
// base letters; when still too short, the first ten bytes of the name as two
// hexadecimal digits each; an empty result is the current time in
// hexadecimal. Input is UTF-8.
CString MakeConfigurationName(const char* baseName);
