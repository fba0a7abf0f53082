// The peer of the image export benchmark: DCMTK reading the same DICOM file
// into a DicomImage (colour through dcmimage), rendering it and writing it
// with its JPEG plug-in at the same quality. Built as a module that the
// benchmark loads with deep binding (DCMTK's IJG libraries export the same
// names as KoLib's JPEG forwarders). Returns the best timed run in
// milliseconds, or a negative number on failure.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/dipijpeg.h>
#include <dcmtk/oflog/oflog.h>

#include "bench_best_of.h"

#define PEER_ENTRY extern "C" __attribute__((visibility("default")))

PEER_ENTRY double peer_dicom_to_jpeg(const char* source, const char* target, int quality)
{
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    bool failed = false;
    const double ms = BestMs([&] {
        DicomImage image(source);
        if (image.getStatus() != EIS_Normal) {
            failed = true;
            return;
        }
        if (image.isMonochrome())
            image.setWindow(0);
        DiJPEGPlugin plugin;
        plugin.setQuality(static_cast<unsigned int>(quality));
        plugin.setSampling(ESS_411);  // DCMTK's name for 2 x 2 chroma subsampling
        if (!image.writePluginFormat(&plugin, target))
            failed = true;
    });
    return failed ? -1 : ms;
}
