// The short command-line forms of the preset other applications
// ("<<TempImageFile_JPEG>>", "<<ImageFile_DICOM(path)>>" ...) and their
// conversion into file specifications. "[[" and "]]" inside a macro stand
// for "<<" and ">>", so that variables can be written in its argument.
#pragma once

#include "platform/afx.h"

// Every "<<macro>>" of the text converted; converting again changes nothing.
CString ConvertCommandLineMacros(const char* text);
// One macro (without its angle brackets) by the table of short forms.
CString ExpandCommandLineMacro(const char* macro);
// The text between the first "(" and the following ")"; empty, with the
// reason in OSPLastError, when they are missing.
CString ExtractMacroArgument(const char* macro);
