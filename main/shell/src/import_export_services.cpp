#include "shell/import_export_services.h"

#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

IImportExportServices* g_services = nullptr;

BOOL NotInstalled() {
    OSPLastError = OSPTranslate(kImportExportNotInstalled);
    return FALSE;
}

}  // namespace

IImportExportServices* GetImportExportServices() { return g_services; }
void InstallImportExportServices(IImportExportServices* services) { g_services = services; }

BOOL ConvertImageFile(const char* source, const char* target, int width, int height, int quality) {
    return g_services ? g_services->ConvertImageFile(source, target, width, height, quality) : NotInstalled();
}

BOOL ImportImages(const char* sourceFolder, const char* target, BOOL firstFlag, BOOL secondFlag, BOOL thirdFlag,
                  CString& result) {
    if (g_services)
        return g_services->ImportImages(sourceFolder, target, firstFlag, secondFlag, thirdFlag, result);
    NotInstalled();
    result = OSPLastError;
    return FALSE;
}

BOOL ExportImageFile(const char* source, const char* target) {
    return g_services ? g_services->ExportImageFile(source, target) : NotInstalled();
}
