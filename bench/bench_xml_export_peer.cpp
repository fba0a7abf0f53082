// The DCMTK side of the XML export benchmark behind a C interface, built as
// a module loaded with deep binding (see bench_dicom_adapter_images_peer):
// a file loaded once, then its XML (what dcm2xml writes, binary values left
// out) written to a file.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/oflog/oflog.h>

#include <fstream>

#include "bench_best_of.h"

#define PEER_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

bool WriteXml(DcmFileFormat& file, const char* output)
{
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    return file.writeXML(out, 0).good() && out.flush().good();
}

}  // namespace

// The best time of the export in milliseconds; with rounds 0 a single export
// (for the peak memory) and 0 on success. Negative on failure.
PEER_ENTRY double peer_write_xml(const char* input, const char* output, int rounds)
{
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    DcmFileFormat file;
    if (file.loadFile(input).bad())
        return -1;
    if (rounds == 0)
        return WriteXml(file, output) ? 0 : -2;
    bool failed = false;
    const double ms = BestMs([] {}, [&] { failed = failed || !WriteXml(file, output); });
    return failed ? -2 : ms;
}
