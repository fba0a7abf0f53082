// The image import and export operations the shell and the pages call:
// converting an image file, importing a folder of images and exporting one
// image file. (A new image is stored through dicom_client/
// acquired_image_saving.h, which the callers reach directly.)
// The import and export library fills them at start-up (InstallImportExport
// Services); until then every call fails with the last error
// kImportExportNotInstalled, so that a caller's result file reports why.
//
// Calls come from the user-interface thread.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

inline constexpr const char* kImportExportNotInstalled = "This function is not installed in this program.";

class IImportExportServices {
public:
    virtual ~IImportExportServices() = default;

    // width and height 0 keep the image's size; quality 0 takes the writer's
    // default. FALSE with OSPLastError.
    virtual BOOL ConvertImageFile(const char* source, const char* target, int width, int height, int quality) = 0;
    // result receives the text reported to an outside caller.
    virtual BOOL ImportImages(const char* sourceFolder, const char* target, BOOL firstFlag, BOOL secondFlag,
                              BOOL thirdFlag, CString& result) = 0;
    virtual BOOL ExportImageFile(const char* source, const char* target) = 0;
};

// The installed services; null when none are installed.
IImportExportServices* GetImportExportServices();
// Null removes them; the services must outlive their installation.
void InstallImportExportServices(IImportExportServices* services);

// The calls, failing with kImportExportNotInstalled when nothing is installed.
BOOL ConvertImageFile(const char* source, const char* target, int width, int height, int quality);
BOOL ImportImages(const char* sourceFolder, const char* target, BOOL firstFlag, BOOL secondFlag, BOOL thirdFlag,
                  CString& result);
BOOL ExportImageFile(const char* source, const char* target);
