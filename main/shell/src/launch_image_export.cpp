#include "shell/launch_image_export.h"

#include <atomic>

#include "utility/last_error.h"
#include "utility/translator.h"

namespace {
std::atomic<LaunchImageWriter> g_writer{nullptr};
}

LaunchImageWriter SetLaunchImageWriter(LaunchImageWriter writer) { return g_writer.exchange(writer); }

BOOL WriteLaunchImageFile(const char* path, const Ko::Dicom::Dataset& dataset, LaunchImageFormat format)
{
    LaunchImageWriter writer = g_writer.load();
    if (writer == nullptr) {
        OSPLastError = OSPTranslate("This function is not installed in this program.");
        return FALSE;
    }
    return writer(path, dataset, format);
}
