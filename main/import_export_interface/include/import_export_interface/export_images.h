// The export commands the viewing pages call: the image on screen (with its
// processing and selection), a list of images (all frames of the selected
// ones, filtered by image kind), and a layout of several images saved as one
// picture. The import and export library fills them and installs them at
// start-up; until then each answers FALSE with kNoImageExportInstalled as
// the last error.
#pragma once

#include "platform/afx.h"
#include "utility/last_error.h"

class COIPImage;
class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;

inline constexpr const char* kNoImageExportInstalled = "Image export is not installed in this program.";

class CImageExport {
public:
    virtual ~CImageExport() = default;
    // The image stays the caller's; the selection is in image coordinates
    // (empty when nothing is selected).
    virtual BOOL ExportImage(const COIPImage* image, CKoDicomImageWrapper* wrapper, RECT selection) = 0;
    // TRUE when the run ended normally, even with nothing written.
    virtual BOOL ExportImages(CKoDicomImageWrapperList* list) = 0;
    virtual BOOL SaveImagesAsSingleImage(CKoDicomImageWrapperList* list, BOOL mode) = 0;
};

namespace image_export_detail {

inline CImageExport*& InstalledSlot()
{
    static CImageExport* installed = nullptr;
    return installed;
}

inline BOOL NotInstalled()
{
    OSPLastError = kNoImageExportInstalled;
    return FALSE;
}

}  // namespace image_export_detail

// Null puts the default back. The export must outlive its installation.
inline void InstallImageExport(CImageExport* exporter) { image_export_detail::InstalledSlot() = exporter; }
inline BOOL IsImageExportInstalled() { return image_export_detail::InstalledSlot() != nullptr; }

inline BOOL ExportImage(const COIPImage* image, CKoDicomImageWrapper* wrapper, RECT selection)
{
    CImageExport* installed = image_export_detail::InstalledSlot();
    return installed ? installed->ExportImage(image, wrapper, selection) : image_export_detail::NotInstalled();
}
inline BOOL ExportImages(CKoDicomImageWrapperList* list)
{
    CImageExport* installed = image_export_detail::InstalledSlot();
    return installed ? installed->ExportImages(list) : image_export_detail::NotInstalled();
}
inline BOOL SaveImagesAsSingleImage(CKoDicomImageWrapperList* list, BOOL mode)
{
    CImageExport* installed = image_export_detail::InstalledSlot();
    return installed ? installed->SaveImagesAsSingleImage(list, mode) : image_export_detail::NotInstalled();
}
