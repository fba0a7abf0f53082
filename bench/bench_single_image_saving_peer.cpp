// The peer of the single-image saving benchmark: DCMTK reading the same
// JPEG lossless file, decoding its pixels, encoding them again as JPEG
// lossless (process 14, selection value 1) and writing the result. Built as a
// module that the benchmark loads with deep binding (DCMTK's IJG libraries
// export the same names as KoLib's JPEG forwarders). Returns the best timed
// run in milliseconds, or a negative number on failure.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/oflog/oflog.h>

#include "bench_best_of.h"

#define PEER_ENTRY extern "C" __attribute__((visibility("default")))

PEER_ENTRY double peer_decode_encode_write(const char* source, const char* target)
{
    static const bool registered = [] {
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        DJDecoderRegistration::registerCodecs();
        DJEncoderRegistration::registerCodecs();
        return true;
    }();
    (void)registered;
    bool failed = false;
    const double ms = BestMs([&] {
        DcmFileFormat file;
        if (file.loadFile(source).bad() || file.loadAllDataIntoMemory().bad()) {
            failed = true;
            return;
        }
        DcmDataset* dataset = file.getDataset();
        if (dataset->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad()) {
            failed = true;
            return;
        }
        // The same new identity the derived instance gets.
        char uid[100];
        dataset->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid));
        dataset->removeAllButOriginalRepresentations();
        const DJ_RPLossless lossless(6, 0);
        if (dataset->chooseRepresentation(EXS_JPEGProcess14SV1, &lossless).bad() ||
            !dataset->canWriteXfer(EXS_JPEGProcess14SV1) ||
            file.saveFile(target, EXS_JPEGProcess14SV1).bad())
            failed = true;
    });
    return failed ? -1 : ms;
}
