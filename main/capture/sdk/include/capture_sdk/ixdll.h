// The capture-device plug-in interface ("*.IXDLL"): the two records the host
// hands over when a capture starts, the host's callbacks, and the exports a
// plug-in may define. Every export is optional; the host binds each by its
// exact name. A plug-in includes this header, links libKoLib.so (datasets
// cross as Ko::Dicom::Dataset) and the platform core (display images are
// its GlobalAlloc blocks holding packed DIBs).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/global_memory.h"
#include "platform/win_messages.h"
#include "platform/win_types.h"

struct HWND__;
struct tagImageAttributes;
class CKoDicomImageWrapperList;

// What the capture is for. Zero-filled by the host; every text ends at the
// last byte of its field at the latest.
struct _IXDLLCaptureRequest {
    uint32_t size;  // 1456
    char modality[32];
    char studyInstanceUid[128];
    char seriesInstanceUid[128];
    char uidRoot[128];  // empty: the organisation root
    int32_t nextInstanceNumber;
    int32_t seriesNumber;
    char progressionPath[1024];
    int32_t discipline;  // 1 human dental, 2 veterinary general, 3 veterinary dental, 4 podiatry
};
static_assert(sizeof(_IXDLLCaptureRequest) == 1456);
static_assert(offsetof(_IXDLLCaptureRequest, modality) == 4);
static_assert(offsetof(_IXDLLCaptureRequest, studyInstanceUid) == 36);
static_assert(offsetof(_IXDLLCaptureRequest, seriesInstanceUid) == 164);
static_assert(offsetof(_IXDLLCaptureRequest, uidRoot) == 292);
static_assert(offsetof(_IXDLLCaptureRequest, nextInstanceNumber) == 420);
static_assert(offsetof(_IXDLLCaptureRequest, seriesNumber) == 424);
static_assert(offsetof(_IXDLLCaptureRequest, progressionPath) == 428);
static_assert(offsetof(_IXDLLCaptureRequest, discipline) == 1452);

// The open patient, from the current study's dataset.
struct _IXDLLPatientInfo {
    uint32_t size;  // 480
    char patientName[128];
    char patientId[128];
    uint8_t reserved[4];
    double birthDate;  // OLE date with the birth time; 0 when unknown
    char otherPatientIds[128];
    char sex[16];
    char species[32];
    char breed[32];
};
static_assert(sizeof(_IXDLLPatientInfo) == 480);
static_assert(offsetof(_IXDLLPatientInfo, patientId) == 132);
static_assert(offsetof(_IXDLLPatientInfo, birthDate) == 264);
static_assert(offsetof(_IXDLLPatientInfo, otherPatientIds) == 272);
static_assert(offsetof(_IXDLLPatientInfo, sex) == 400);
static_assert(offsetof(_IXDLLPatientInfo, species) == 416);
static_assert(offsetof(_IXDLLPatientInfo, breed) == 448);

// The host's callbacks. Call them on the thread that called into the
// plug-in; the host carries a call from any other thread over to its user
// interface thread and waits for it. Dataset arguments are borrowed.
typedef int (*IXDLLTranslateCallback)(const char* text, char* buffer, int bufferSize);
typedef void (*IXDLLFallbinCallback)(Ko::Dicom::Dataset* image);
typedef void (*IXDLLFallbinDeleteCallback)(Ko::Dicom::Dataset* image);
typedef void (*IXDLLAdvancedImageDisplayCallback)(Ko::Dicom::Dataset* image);
// A new block the caller frees with GlobalFree, or null.
typedef HGLOBAL (*IXDLLCreateDisplayImageCallback)(HGLOBAL dib, const tagImageAttributes* attributes);
typedef uint8_t (*IXDLLSaveAsYouGoCallback)(Ko::Dicom::Dataset* image);

// Status answers of the capture calls: 1, 2 and 3 end the capture without
// fetching; every other value lets the host fetch images.
constexpr int kIXDLLCaptureFailed = 1;
constexpr int kIXDLLCaptureCancelled = 2;
constexpr int kIXDLLCaptureAborted = 3;

// The message-receiving plug-in, and the one whose images keep their own
// study and series dates (compared without regard to case).
inline constexpr const char* kIXDLLMessageReceiverGuid = "56371E46-E3BE-4FB1-834E-B30010FB3ABE";
inline constexpr const char* kIXDLLDateKeepingGuid = "B4915E81-6A7F-44E4-83B6-3682673EFAB6";

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" {
// Text getters: the host passes 1024 bytes; write at most 1023 characters
// and a zero.
int IXDLLGetGUID(char* buffer, int size);
int IXDLLGetErrorMessage(char* buffer, int size);
int IXDLLGetExendedVersionInformation(char* buffer, int size);
int IXDLLGetDescriptiveName(char* buffer, int size);
int IXDLLGetDescription(char* buffer, int size);
int IXDLLGetType();
int IXDLLGetTypeDescription(char* buffer, int size);
void IXDLLSetMainWindow(HWND__* mainWindow);
void IXDLLSetTranslateCallback(IXDLLTranslateCallback callback);
void IXDLLSetStorageDirectory(const char* configsFolder, const char* configurationName);
void IXDLLSetImageExtensionDirectory(const char* programFolder);
void IXDLLSetFallbinCallback(IXDLLFallbinCallback callback);
void IXDLLSetFallbinDeleteCallback(IXDLLFallbinDeleteCallback callback);
void IXDLLSetAdvancedImageDisplayCallback(IXDLLAdvancedImageDisplayCallback callback);
int IXDLLSupportsModality(const char* modality);
int IXDLLSupportsImageClassUID(const char* classUid);
// Length queries: a null buffer asks for the length; then at most size bytes.
int IXDLLGetSupportedModalities(char* buffer, int size);  // codes separated by ";"
int IXDLLGetSupportedClassUIDs(char* buffer, int size);
void IXDLLDisplayOptions();
int IXDLLCaptureImages(_IXDLLCaptureRequest* request);
int IXDLLCaptureImagesEX(_IXDLLCaptureRequest* request, _IXDLLPatientInfo* patient);
int IXDLLCaptureImagesInto(CKoDicomImageWrapperList* openImages, const char* seriesInstanceUid,
                           _IXDLLCaptureRequest* request, _IXDLLPatientInfo* patient);
int IXDLLCaptureEndoSeriesFrom(Ko::Dicom::Dataset* fromImage, _IXDLLCaptureRequest* request,
                               _IXDLLPatientInfo* patient);
int IXDLLGetNumberOfCapturedImages();
// The next image; its reference passes to the host. An empty handle ends.
Ko::Dicom::Dataset IXDLLGetNextImage();
void IXDLLPurgeImages();
// 1: the plug-in changed the dataset.
int IXDLLProcessEmbeddedFiles(Ko::Dicom::Dataset* dataset);
// Nonzero: the message was handled.
int IXDLLProcessApplicationMessage(MSG* message);
void IXDLLSetCreateDisplayImageCallback(IXDLLCreateDisplayImageCallback callback);
void IXDLLSetSaveAsYouGoCallback(IXDLLSaveAsYouGoCallback callback);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// The exports as the host binds them.
using IXDLLTextProc = int (*)(char*, int);
using IXDLLIntProc = int (*)();
using IXDLLVoidProc = void (*)();
using IXDLLSetMainWindowProc = void (*)(HWND__*);
using IXDLLSetTranslateCallbackProc = void (*)(IXDLLTranslateCallback);
using IXDLLSetStorageDirectoryProc = void (*)(const char*, const char*);
using IXDLLSetFolderProc = void (*)(const char*);
using IXDLLSetFallbinCallbackProc = void (*)(IXDLLFallbinCallback);
using IXDLLSetAdvancedImageDisplayCallbackProc = void (*)(IXDLLAdvancedImageDisplayCallback);
using IXDLLSupportsTextProc = int (*)(const char*);
using IXDLLCaptureImagesProc = int (*)(_IXDLLCaptureRequest*);
using IXDLLCaptureImagesEXProc = int (*)(_IXDLLCaptureRequest*, _IXDLLPatientInfo*);
using IXDLLCaptureImagesIntoProc = int (*)(CKoDicomImageWrapperList*, const char*, _IXDLLCaptureRequest*,
                                           _IXDLLPatientInfo*);
using IXDLLCaptureEndoSeriesFromProc = int (*)(Ko::Dicom::Dataset*, _IXDLLCaptureRequest*, _IXDLLPatientInfo*);
using IXDLLGetNextImageProc = Ko::Dicom::Dataset (*)();
using IXDLLDatasetProc = int (*)(Ko::Dicom::Dataset*);
using IXDLLProcessApplicationMessageProc = int (*)(MSG*);
using IXDLLSetCreateDisplayImageCallbackProc = void (*)(IXDLLCreateDisplayImageCallback);
using IXDLLSetSaveAsYouGoCallbackProc = void (*)(IXDLLSaveAsYouGoCallback);
