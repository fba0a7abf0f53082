// The peers of the image adapter benchmark (DCMTK's dcmdata, dcmimgle, dcmjpeg
// and dcmjpls, GDCM's decoder and ImageChangeTransferSyntax) behind a C
// interface, built as a module that the benchmark loads with deep binding:
// DCMTK's IJG and CharLS libraries export the same names as KoLib's JPEG
// forwarders and the system's CharLS, so linked into one program KoLib's
// encoders would run DCMTK's code. Each entry returns the best of three
// timed runs in milliseconds, or a negative number on failure.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/dcmjpls/djencode.h>
#include <dcmtk/dcmjpls/djrparam.h>
#include <dcmtk/oflog/oflog.h>
#include <gdcmImageChangeTransferSyntax.h>
#include <gdcmImageReader.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench_best_of.h"

namespace {

volatile uint64_t g_sink;

void Register()
{
    static const bool done = [] {
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        DJDecoderRegistration::registerCodecs();
        DJEncoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
        DJLSEncoderRegistration::registerCodecs();
        return true;
    }();
    (void)done;
}

}  // namespace

#define PEER_ENTRY extern "C" __attribute__((visibility("default")))

// The 60 tags FillImageAttributes reads, read with searchIntoSub, per round.
PEER_ENTRY double peer_read_tags(const char* path, int rounds)
{
    Register();
    DcmFileFormat file;
    if (file.loadFile(path).bad())
        return -1;
    DcmDataset* dataset = file.getDataset();
    return BestMs([] {}, [&] {
        for (int i = 0; i < rounds; ++i) {
            OFString value;
            for (uint16_t element = 0; element < 60; ++element)
                dataset->findAndGetOFString(DcmTagKey(element < 30 ? 0x0008 : 0x0010, 0x0010 + element), value, 0,
                                            OFTrue);
            g_sink = g_sink + value.size();
        }
    }) / rounds;
}

// Every frame as DicomImage's 8-bit output through the min-max window.
PEER_ENTRY double peer_dcmtk_frames(const char* path)
{
    Register();
    bool failed = false;
    const double ms = BestMs([] {}, [&] {
        DcmFileFormat file;
        if (file.loadFile(path).bad()) {
            failed = true;
            return;
        }
        DicomImage image(&file, file.getDataset()->getOriginalXfer(), CIF_UsePartialAccessToPixelData, 0, 0);
        if (image.getStatus() != EIS_Normal) {
            failed = true;
            return;
        }
        image.setMinMaxWindow();
        for (unsigned long f = 0; f < image.getFrameCount(); ++f) {
            const void* data = image.getOutputData(8, f);
            if (!data) {
                failed = true;
                return;
            }
            g_sink = g_sink + static_cast<const uint8_t*>(data)[0];
        }
    });
    return failed ? -1 : ms;
}

// Every frame decoded by GDCM (its raw samples).
PEER_ENTRY double peer_gdcm_frames(const char* path)
{
    bool failed = false;
    const double ms = BestMs([] {}, [&] {
        gdcm::ImageReader reader;
        reader.SetFileName(path);
        if (!reader.Read()) {
            failed = true;
            return;
        }
        const gdcm::Image& image = reader.GetImage();
        std::vector<char> buffer(image.GetBufferLength());
        if (!image.GetBuffer(buffer.data())) {
            failed = true;
            return;
        }
        g_sink = g_sink + static_cast<uint8_t>(buffer[0]);
    });
    return failed ? -1 : ms;
}

// The file's pixel data re-encoded: kind 2 lossless JPEG and kind 4 JPEG-LS
// by chooseRepresentation, kind 6 JPEG 2000 by GDCM.
PEER_ENTRY double peer_change(const char* path, int kind)
{
    Register();
    bool failed = false;
    if (kind == 6) {
        std::unique_ptr<gdcm::ImageReader> reader;
        const double ms = BestMs(
            [&] {
                reader = std::make_unique<gdcm::ImageReader>();
                reader->SetFileName(path);
                failed = failed || !reader->Read();
            },
            [&] {
                gdcm::ImageChangeTransferSyntax change;
                change.SetTransferSyntax(gdcm::TransferSyntax::JPEG2000Lossless);
                change.SetInput(reader->GetImage());
                failed = failed || !change.Change();
            });
        return failed ? -1 : ms;
    }
    const DJ_RPLossless lossless;
    const DJLSRepresentationParameter lsParameters(2, OFTrue);
    const E_TransferSyntax syntax = kind == 2 ? EXS_JPEGProcess14SV1 : EXS_JPEGLSLossless;
    const DcmRepresentationParameter* parameters =
        kind == 2 ? static_cast<const DcmRepresentationParameter*>(&lossless) : &lsParameters;
    std::unique_ptr<DcmFileFormat> file;
    const double ms = BestMs(
        [&] {
            file = std::make_unique<DcmFileFormat>();
            failed = failed || file->loadFile(path).bad();
            file->loadAllDataIntoMemory();
        },
        [&] { failed = failed || file->getDataset()->chooseRepresentation(syntax, parameters).bad(); });
    return failed ? -1 : ms;
}
