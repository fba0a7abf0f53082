#include "import_export/install.h"

#include "import_export/acquired_image_saving.h"
#include "import_export/database_retrieval.h"
#include "import_export/export_image_saving.h"
#include "dicom_adapters/image_wrapper.h"
#include "import_export/forwarded_images_purge.h"
#include "import_export/image_conversion.h"
#include "shell/start_page_tools.h"
#include "shell/import_export_services.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace qm::import_export {

namespace {

class ImportExportServices final : public IImportExportServices {
public:
    BOOL ConvertImageFile(const char* source, const char* target, int width, int height, int quality) override
    {
        return CopyOrConvertImageFile(source, target, width, height, quality);
    }
    BOOL SaveAcquiredImageToImagingPaths(const Ko::Dicom::Dataset& dataset) override
    {
        return qm::import_export::SaveAcquiredImageToImagingPaths(dataset, nullptr);
    }
    BOOL SaveAcquiredImageReportingPath(const Ko::Dicom::Dataset& dataset, CString& storedPath) override
    {
        storedPath.Empty();
        return qm::import_export::SaveAcquiredImageToImagingPaths(dataset, &storedPath);
    }
    // Folder import is not part of this library yet: it answers as a program
    // without it does.
    BOOL ImportImages(const char*, const char*, BOOL, BOOL, BOOL, CString& result) override
    {
        OSPLastError = OSPTranslate(kImportExportNotInstalled);
        result = OSPLastError;
        return FALSE;
    }
    // The source DICOM file written for another program in the format its
    // extension names.
    BOOL ExportImageFile(const char* source, const char* target) override
    {
        CKoDicomImageWrapper wrapper;
        if (!source || !wrapper.LoadFromFile(source))
            return FALSE;
        return SaveImageFileOfWrapper(target, &wrapper, GetExportFormatForPath(target));
    }
};

}  // namespace

void InstallImportExport()
{
    static ImportExportServices services;
    InstallImportExportServices(&services);
    InstallForwardedImagePurgeList(&TheForwardedImagePurgeList());
    InstallImageRetrieval(&TheImageRetrieval());
    qm::shell::GetStartPageTools().purgeImages = [](CWnd*) { ::PurgeForwardedImages(FALSE); };
}

}  // namespace qm::import_export
