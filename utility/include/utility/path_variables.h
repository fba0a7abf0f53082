// Path variables in configured folders: a text that begins with one of
// "%Windows%", "%Win%", "%System%", "%Sys%", "%Temp%", "%Tmp%",
// "%ProgramData%", "%CommonAppData%", "%UserAppData%", "%Application%",
// "%App%", "%EXE%", "%Common%", "%Documents%" or "%Favorites%" (any case)
// gets that variable replaced by its folder. Variables elsewhere in the text,
// unknown variables and environment variables stay as they are.
#pragma once

#include "platform/afx.h"

// The text with its leading path variable replaced.
CString OSPExpandPathVariables(const char* text);

// When text begins with variable (any case): the rest after it, trimmed of
// white space and of leading separators, becomes "<folder>/<rest>" (the
// folder alone when nothing is left; separators in the rest become "/").
// TRUE when replaced; text unchanged otherwise.
BOOL OSPReplacePathVariable(CString& text, const char* variable, const char* folder);
