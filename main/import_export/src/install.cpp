#include "import_export/install.h"

#include "import_export/acquired_image_saving.h"
#include "import_export/database_retrieval.h"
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
    // Folder import and single-file export are not part of this library yet:
    // they answer as a program without them does.
    BOOL ImportImages(const char*, const char*, BOOL, BOOL, BOOL, CString& result) override
    {
        OSPLastError = OSPTranslate(kImportExportNotInstalled);
        result = OSPLastError;
        return FALSE;
    }
    BOOL ExportImageFile(const char*, const char*) override
    {
        OSPLastError = OSPTranslate(kImportExportNotInstalled);
        return FALSE;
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
