// Image files by what they contain: each reader's detector is asked in turn
// and the first that recognises the file reads it.
#pragma once

#include "platform/afx.h"
#include "utility/status_model.h"

class COIPImage;

// The file exists and a detector recognises it.
BOOL OIPIsImageFile(const char* path);
// On failure the reader's message is in OSPLastError and, when given, in error.
BOOL OIPOpenImageFile(COIPImage* image, const char* path, OSPPositionCallback progress, CString* error);
