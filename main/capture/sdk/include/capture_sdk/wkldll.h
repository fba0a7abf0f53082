// The worklist plug-in interface ("*.WKLDLL"): a library that hands the
// workstation scheduled exams from an outside system. Every export is
// optional; the host binds each by its exact name, spelt as here.
//
// Text getters receive a 1024-byte buffer and its size and write at most
// size bytes, a terminated text. Entries returned by the import belong to
// the host from then on: allocate each with the global operator new (the
// host releases them with the global delete), chained through next.
// A text field's room is the distance to the next field; the host reads a
// text no further than its room, terminated or not.
#pragma once

#include <cstddef>
#include <cstdint>

struct HWND__;

typedef int (*WKLDLLTranslateCallback)(const char* text, char* buffer, int bufferSize);

#pragma pack(push, 8)
struct WKLDLLWorklistEntry {
    char patientId[64];
    char firstName[64];
    char lastName[64];
    double birthDate;  // OLE date, 0 = none
    char otherPatientIds[64];  // ";"-separated
    char sex[16];
    char patientComments[224];  // ";"-separated
    char scheduledStationAeTitle[32];
    char speciesDescription[32];
    char breedDescription[32];
    char contrastAllergies[64];  // ";"-separated
    char medicalAlerts[64];  // ";"-separated
    uint32_t pregnancyStatus;  // 0 = not given
    char studyInstanceUid[140];
    char scheduledStepId[32];
    double scheduledStart;  // OLE date and time, 0 = none
    char modality[32];
    char referringPhysician[64];
    char requestedProcedureDescription[128];
    char scheduledStepDescription[128];
    char accessionNumber[64];
    char instanceNumber[64];
    char requestedProcedureId[192];
    WKLDLLWorklistEntry* next;  // null at the end of the chain
};

struct WKLDLLImportResult {
    uint32_t count;  // entries in the chain
    uint32_t reserved;  // not read by the host
    WKLDLLWorklistEntry* first;
};
#pragma pack(pop)

static_assert(offsetof(WKLDLLWorklistEntry, firstName) == 64);
static_assert(offsetof(WKLDLLWorklistEntry, lastName) == 128);
static_assert(offsetof(WKLDLLWorklistEntry, birthDate) == 192);
static_assert(offsetof(WKLDLLWorklistEntry, otherPatientIds) == 200);
static_assert(offsetof(WKLDLLWorklistEntry, sex) == 264);
static_assert(offsetof(WKLDLLWorklistEntry, patientComments) == 280);
static_assert(offsetof(WKLDLLWorklistEntry, scheduledStationAeTitle) == 504);
static_assert(offsetof(WKLDLLWorklistEntry, speciesDescription) == 536);
static_assert(offsetof(WKLDLLWorklistEntry, breedDescription) == 568);
static_assert(offsetof(WKLDLLWorklistEntry, contrastAllergies) == 600);
static_assert(offsetof(WKLDLLWorklistEntry, medicalAlerts) == 664);
static_assert(offsetof(WKLDLLWorklistEntry, pregnancyStatus) == 728);
static_assert(offsetof(WKLDLLWorklistEntry, studyInstanceUid) == 732);
static_assert(offsetof(WKLDLLWorklistEntry, scheduledStepId) == 872);
static_assert(offsetof(WKLDLLWorklistEntry, scheduledStart) == 904);
static_assert(offsetof(WKLDLLWorklistEntry, modality) == 912);
static_assert(offsetof(WKLDLLWorklistEntry, referringPhysician) == 944);
static_assert(offsetof(WKLDLLWorklistEntry, requestedProcedureDescription) == 1008);
static_assert(offsetof(WKLDLLWorklistEntry, scheduledStepDescription) == 1136);
static_assert(offsetof(WKLDLLWorklistEntry, accessionNumber) == 1264);
static_assert(offsetof(WKLDLLWorklistEntry, instanceNumber) == 1328);
static_assert(offsetof(WKLDLLWorklistEntry, requestedProcedureId) == 1392);
static_assert(offsetof(WKLDLLWorklistEntry, next) == 1584);
static_assert(sizeof(WKLDLLWorklistEntry) == 1592);
static_assert(offsetof(WKLDLLImportResult, first) == 8);
static_assert(sizeof(WKLDLLImportResult) == 16);

extern "C" {
int WKLDLLGetErrorMessage(char* buffer, int size);  // bound, not called
int WKLDLLGetExendedVersionInformation(char* buffer, int size);
int WKLDLLGetDescriptiveName(char* buffer, int size);
int WKLDLLGetDescription(char* buffer, int size);
void WKLDLLSetMainWindow(HWND__* mainWindow);
void WKLDLLSetTranslateCallback(WKLDLLTranslateCallback callback);
void WKLDLLSetStorageDirectory(const char* configsFolder, const char* configurationName);
void WKLDLLSetExtensionDirectory(const char* programFolder);
void WKLDLLDisplayOptions();
WKLDLLImportResult WKLDLLImportWorklistEntries();
WKLDLLImportResult WKLDLLImportWorklistEntriesEx();  // bound, not called
}

using WKLDLLTextProc = int (*)(char*, int);
using WKLDLLSetMainWindowProc = void (*)(HWND__*);
using WKLDLLSetTranslateCallbackProc = void (*)(WKLDLLTranslateCallback);
using WKLDLLSetStorageDirectoryProc = void (*)(const char*, const char*);
using WKLDLLSetExtensionDirectoryProc = void (*)(const char*);
using WKLDLLVoidProc = void (*)();
using WKLDLLImportProc = WKLDLLImportResult (*)();
