// The external patient list plug-in interface ("*.EPLDLL"): a library that
// hands the workstation patients from an outside system. Text getters,
// hand-overs and the ownership of returned entries as in wkldll.h: entries
// are allocated with the global operator new and released by the host.
#pragma once

#include <cstddef>
#include <cstdint>

struct HWND__;

typedef int (*EPLDLLTranslateCallback)(const char* text, char* buffer, int bufferSize);

#pragma pack(push, 8)
struct EPLDLLPatientEntry {
    char patientId[64];
    char firstName[64];
    char lastName[64];
    double birthDate;  // OLE date, 0 = none
    char otherPatientIds[64];
    char sex[16];
    EPLDLLPatientEntry* next;  // null at the end of the chain
};

struct EPLDLLImportResult {
    uint32_t count;
    uint32_t reserved;  // not read by the host
    EPLDLLPatientEntry* first;
};
#pragma pack(pop)

static_assert(offsetof(EPLDLLPatientEntry, firstName) == 64);
static_assert(offsetof(EPLDLLPatientEntry, lastName) == 128);
static_assert(offsetof(EPLDLLPatientEntry, birthDate) == 192);
static_assert(offsetof(EPLDLLPatientEntry, otherPatientIds) == 200);
static_assert(offsetof(EPLDLLPatientEntry, sex) == 264);
static_assert(offsetof(EPLDLLPatientEntry, next) == 280);
static_assert(sizeof(EPLDLLPatientEntry) == 288);
static_assert(sizeof(EPLDLLImportResult) == 16);

extern "C" {
int EPLDLLGetErrorMessage(char* buffer, int size);  // bound, not called
int EPLDLLGetExendedVersionInformation(char* buffer, int size);
int EPLDLLGetDescriptiveName(char* buffer, int size);
int EPLDLLGetDescription(char* buffer, int size);
void EPLDLLSetMainWindow(HWND__* mainWindow);
void EPLDLLSetTranslateCallback(EPLDLLTranslateCallback callback);
void EPLDLLSetStorageDirectory(const char* configsFolder, const char* configurationName);
void EPLDLLSetExtensionDirectory(const char* programFolder);
void EPLDLLDisplayOptions();
EPLDLLImportResult EPLDLLImportPatients();
}

using EPLDLLTextProc = int (*)(char*, int);
using EPLDLLSetMainWindowProc = void (*)(HWND__*);
using EPLDLLSetTranslateCallbackProc = void (*)(EPLDLLTranslateCallback);
using EPLDLLSetStorageDirectoryProc = void (*)(const char*, const char*);
using EPLDLLSetExtensionDirectoryProc = void (*)(const char*);
using EPLDLLVoidProc = void (*)();
using EPLDLLImportProc = EPLDLLImportResult (*)();
