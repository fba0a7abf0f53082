// The image-algorithm plug-in interface: the exports every plug-in defines
// and the host binds by name. The one declaration both sides compile against.
#pragma once

#include <cstdint>

#include "platform/global_memory.h"
#include "platform/win_types.h"

struct HWND__;
struct tagOSPTeethSelection;

// The host's translation of a text into the buffer (at most bufferSize bytes,
// terminated); the result is not looked at.
typedef int (*OSPTranslateCallback)(const char* text, char* buffer, int bufferSize);
// The fraction done, 0.0 to 1.0.
typedef int32_t (*OSPPositionCallback)(double position);

extern "C" {
// Text getters copy at most bufferSize - 1 characters and a zero (nothing for
// a null buffer) and answer the whole text's length plus 1.
int IADLLGetName(char* buffer, int bufferSize);
int IADLLGetDescription(char* buffer, int bufferSize);
int IADLLGetErrorMessage(char* buffer, int bufferSize);
HWND__* IADLLSetMainWindow(HWND__* window);
OSPTranslateCallback IADLLSetTranslateCallback(OSPTranslateCallback callback);
BOOL IADLLSetStorageDirectory(const char* configsFolder, const char* configurationName);
uint64_t IADLLGetGUID();
// The block is a packed DIB the host keeps; the answer is a new block the
// caller frees, or null with the reason in IADLLGetErrorMessage.
HGLOBAL IADLLApplyToImage(HGLOBAL dib, const tagOSPTeethSelection* teeth, OSPPositionCallback progress);
HGLOBAL IADLLApplyToStamp(HGLOBAL dib, const tagOSPTeethSelection* teeth, OSPPositionCallback progress);
// The same with the whole 24,992-byte image attributes record, and with the
// image's file name (may be empty or null). The host calls the first that a
// plug-in exports of: WithFilenameEx, Ex, WithFilename, the plain form.
HGLOBAL IADLLApplyToImageEx(HGLOBAL dib, const void* imageAttributes, OSPPositionCallback progress);
HGLOBAL IADLLApplyToImageWithFilename(HGLOBAL dib, const char* fileName, const tagOSPTeethSelection* teeth,
                                      OSPPositionCallback progress);
HGLOBAL IADLLApplyToImageWithFilenameEx(HGLOBAL dib, const char* fileName, const void* imageAttributes,
                                        OSPPositionCallback progress);
HGLOBAL IADLLApplyToStampWithFilename(HGLOBAL dib, const char* fileName, const tagOSPTeethSelection* teeth,
                                      OSPPositionCallback progress);
int IADLLOptions();
}

// The exports as the host binds them.
using IADLLGetTextProc = int (*)(char*, int);
using IADLLSetMainWindowProc = HWND__* (*)(HWND__*);
using IADLLSetTranslateCallbackProc = OSPTranslateCallback (*)(OSPTranslateCallback);
using IADLLSetStorageDirectoryProc = BOOL (*)(const char*, const char*);
using IADLLGetGUIDProc = uint64_t (*)();
using IADLLApplyProc = HGLOBAL (*)(HGLOBAL, const tagOSPTeethSelection*, OSPPositionCallback);
using IADLLOptionsProc = int (*)();
using IADLLApplyExProc = HGLOBAL (*)(HGLOBAL, const void*, OSPPositionCallback);
using IADLLApplyWithFilenameProc = HGLOBAL (*)(HGLOBAL, const char*, const tagOSPTeethSelection*,
                                               OSPPositionCallback);
using IADLLApplyWithFilenameExProc = HGLOBAL (*)(HGLOBAL, const char*, const void*, OSPPositionCallback);
