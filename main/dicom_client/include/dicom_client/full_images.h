// Full images for image stamps: one full image fetched from
// its origin through the program's image retrieval
// (import_export/image_retrieval.h), and stamps in wrappers and lists
// replaced by their full images, taken from the background downloader
// when it already holds them.
//
// Failures leave the stamp in place and the reason in OSPLastError; only
// the calls with show errors put it on the screen.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class CBackgroundImageDownloader;
class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;

// The stamp test: the dataset carries the program's stamp flag.
BOOL IsImageStamp(const Ko::Dicom::Dataset& dataset);

// From the server definition of that name (through the proxy when proxy
// retrieval is on and the configuration uses it for the server), the local
// database or an additional database; null with OSPLastError on failure.
// The flags are RetrieveFromDICOMServer's modal, stays and show errors.
Ko::Dicom::Dataset GetFullImageFromSource(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                          const char* source, const char* additionalFolder, BOOL flag1, BOOL flag2,
                                          BOOL flag3);
Ko::Dicom::Dataset GetFullImageForStamp(CBackgroundImageDownloader* downloader, CKoDicomImageWrapper* wrapper);
BOOL ReplaceStampWithFullImage(CBackgroundImageDownloader* downloader, CKoDicomImageWrapper* wrapper,
                               BOOL showErrors, BOOL& replaced, BOOL decodeNow);
BOOL ReplaceStampsInList(CBackgroundImageDownloader* downloader, CKoDicomImageWrapperList* list, BOOL showErrors,
                         BOOL& anyReplaced);
BOOL ReplaceStampsOfSeries(CBackgroundImageDownloader* downloader, CKoDicomImageWrapperList* list,
                           const char* studyUid, const char* seriesUid, BOOL showErrors, BOOL& anyReplaced);
BOOL GetFullImagesForStamps(CBackgroundImageDownloader* downloader, CKoDicomImageWrapperList* list,
                            BOOL selectedOnly, BOOL allWhenNoneSelected, BOOL selectedFramesCount, BOOL showErrors,
                            BOOL& anyReplaced);
