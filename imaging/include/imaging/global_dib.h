// Questions about packed DIBs in global memory, as the image-algorithm
// plug-ins ask them. NULL handles and unlockable blocks leave the texts
// "No image was specified" and "Out of memory.  Not enough memory was
// available to operate on the image." in OSPLastError.
#pragma once

#include "platform/afx.h"
#include "platform/global_memory.h"

class COIPImage16Bit;

// 1 one-bit, 2 eight-bit colour palette, 3 eight-bit grey palette, 4 24 or
// 32 bits, 5 16 bits; 0 with the reason in OSPLastError.
int OIPGetGlobalDIBKind(HGLOBAL block);
COIPImage16Bit* OIPImage16FromGlobalDIB(HGLOBAL block);
BOOL OIPGetGlobalDIBSize(HGLOBAL block, LONG* width, LONG* height);
// Dots per inch from the header's pixels per metre, rounded.
BOOL OIPGetGlobalDIBResolution(HGLOBAL block, LONG* x, LONG* y);
BOOL OIPCopyGlobalDIBResolution(HGLOBAL source, HGLOBAL target);
