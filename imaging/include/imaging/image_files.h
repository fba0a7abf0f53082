// Image files by what they contain: each reader's detector is asked in turn
// and the first that recognises the file reads it.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility/status_model.h"

class COIPImage;

// The file exists and a detector recognises it.
BOOL OIPIsImageFile(const char* path);
// On failure the reader's message is in OSPLastError and, when given, in error.
BOOL OIPOpenImageFile(COIPImage* image, const char* path, OSPPositionCallback progress, CString* error);
// For a copy reduced to fit `side` (OIPCreateReducedCopyOfFile): the same
// read, except that a JPEG file may decode at a smaller scale and a TIFF
// page be averaged down by blocks as it is read; fileSize receives the size
// the file records.
BOOL OIPOpenImageFileToReduce(COIPImage* image, const char* path, uint32_t side, SIZE* fileSize);
