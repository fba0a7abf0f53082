// Movable global memory blocks as the clipboard and packed bitmaps pass
// them around: one allocation that its owner locks to reach the bytes and
// frees when done.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

using HGLOBAL = HANDLE;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Null when the bytes cannot be allocated.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// The block's bytes, null for a null or unknown block; each lock wants an unlock.
void* GlobalLock(HGLOBAL block);
// FALSE once the last lock is gone (as in Windows).
BOOL GlobalUnlock(HGLOBAL block);
// Null on success, the block itself when it is not a block.
HGLOBAL GlobalFree(HGLOBAL block);
// 0 for a null or unknown block.
size_t GlobalSize(HGLOBAL block);
