// The system clipboard: Windows-shaped calls over Qt's clipboard, and the
// helpers that put text and packed bitmaps on it. The helpers leave a
// translated message in OSPLastError when they fail.
#pragma once

#include <cstddef>

#include "platform/win_types.h"
#include "platform/global_memory.h"

struct HWND__;

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_DIB = 8;

// Opening fails while another thread of the process has the clipboard open
// (other programs never hold it open: X11 and Wayland have no such lock) or
// when there is no GUI application.
BOOL OpenClipboard(HWND__* owner);
// Publishes what was set while open to Qt's clipboard.
BOOL CloseClipboard();
// Frees the blocks set before; needs the clipboard open.
BOOL EmptyClipboard();
// Needs the clipboard open; on success the clipboard owns the block. CF_TEXT
// is UTF-8 text, CF_DIB a packed device-independent bitmap; other formats
// go to Qt as raw bytes.
HANDLE SetClipboardData(UINT format, HANDLE block);

// Whether the system clipboard holds the format now: CF_DIB for any image
// Qt reads there (image/png, image/bmp and the rest), CF_TEXT for text.
// FALSE off the GUI thread, where Qt's clipboard cannot be asked.
BOOL IsClipboardFormatAvailable(UINT format);
// Needs the clipboard open. CF_DIB: the clipboard's image as a packed
// bitmap (a 40-byte header and 24-bit bottom-up rows; alpha is dropped).
// The block stays the clipboard's, valid until CloseClipboard or
// EmptyClipboard; null when the format is not there.
HANDLE GetClipboardData(UINT format);

// A new movable block with a copy of the bytes, owned by the caller; null
// for no data or 0 bytes, or when it cannot be allocated or locked.
HGLOBAL OSPGlobalAllocCopy(const void* data, size_t count);
BOOL OSPCopyToClipboard(UINT format, const void* data, size_t count, BOOL emptyFirst);
// The text with its terminating zero as CF_TEXT.
BOOL OSPCopyTextToClipboard(const char* text, BOOL emptyFirst);
// The block (a packed bitmap) itself as CF_DIB: owned by the clipboard on
// success, freed when setting it fails, still the caller's when the
// clipboard cannot be opened or emptied.
BOOL OSPCopyDIBToClipboard(HGLOBAL dib, BOOL emptyFirst);
