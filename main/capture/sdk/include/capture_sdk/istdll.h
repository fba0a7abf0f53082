// The storage and transfer plug-in interface ("*.ISTDLL"): burning, export
// or sending of a study's images. The host writes the images as DICOM files
// into a folder (or lists files) and hands them over. Every export is
// optional; the host binds each by its exact name, spelt as here.
#pragma once

struct HWND__;

typedef int (*ISTDLLTranslateCallback)(const char* text, char* buffer, int bufferSize);

extern "C" {
// Length query (null buffer: the length), then at most size bytes.
int ISTDLLGetErrorMessage(char* buffer, int size);
// Fixed 1024-byte buffers: at most 1023 characters and a zero.
int ISTDLLGetExendedVersionInformation(char* buffer, int size);
int ISTDLLGetDescriptiveName(char* buffer, int size);
int ISTDLLGetDescription(char* buffer, int size);
void ISTDLLSetMainWindow(HWND__* mainWindow);
void ISTDLLSetTranslateCallback(ISTDLLTranslateCallback callback);
void ISTDLLSetStorageDirectory(const char* configsFolder, const char* configurationName);
void ISTDLLDisplayOptions();
// The folder holds 00000001.DIC, 00000002.DIC ...; the host passes 1.
// Nonzero: done.
int ISTDLLProcessImages(const char* folder, int one);
void ISTDLLSetOptions();
void ISTDLLFinialize();
int ISTDLLProcessFiles(const char** paths, int count, int one);
}

using ISTDLLTextProc = int (*)(char*, int);
using ISTDLLSetMainWindowProc = void (*)(HWND__*);
using ISTDLLSetTranslateCallbackProc = void (*)(ISTDLLTranslateCallback);
using ISTDLLSetStorageDirectoryProc = void (*)(const char*, const char*);
using ISTDLLVoidProc = void (*)();
using ISTDLLProcessImagesProc = int (*)(const char*, int);
using ISTDLLProcessFilesProc = int (*)(const char**, int, int);
