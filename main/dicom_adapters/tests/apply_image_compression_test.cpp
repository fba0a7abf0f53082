// The configured compression of new images, by kind of image.
#include <gtest/gtest.h>

#include "configuration/program_configuration.h"
#include "dicom_adapters/apply_image_compression.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "pixel_test_support.h"

namespace {

using Ko::Dicom::Dataset;

// Builds an image of the given marker kind, already stored in the given compression. The failure
// check is an EXPECT because the fatal ASSERT forms cannot be used in a function that returns a
// value.
Dataset ImageDataset(int markerKind, const char* modality, int compression)
{
    Dataset d;
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(d, 0x00080018, "1.2.826.0.1.3680043.2.1143.77.2", TRUE);
    SetDicomString(d, 0x00080060, modality, TRUE);
    const qm::test::MarkerImage marker = qm::test::MakeMarkerImage(markerKind);
    EXPECT_TRUE(SetDatasetImage(d, marker.image.get(), GetCompressionKindTransferSyntax(compression), FALSE));
    return d;
}

struct CompressionCase {
    const char* name;
    int marker;  // 8 grey, 24 colour
    const char* modality;
    // Compression of the image before the call.
    int stored;
    int recompress;
    // Expected return value: whether the call converted the image.
    bool changed;
    int result;
};

// Each row sets the configuration, stores an image and compares both the return value and the
// compression found afterwards. A grey image in lossless JPEG, for example, stays so with
// recompression off and becomes RLE with it on.
TEST(ApplyImageCompression, TargetByKindOfImage)
{
    // The settings: CT 6 (JPEG 2000 lossless), grey 1 (RLE), colour 2 (JPEG lossless).
    const CompressionCase cases[] = {
        {"uncompressed grey", 8, "DX", CompressionNone, 0, true, CompressionRle},
        {"uncompressed colour", 24, "XC", CompressionNone, 0, true, CompressionLosslessJpeg},
        {"uncompressed CT, modality in lower case", 8, "ct", CompressionNone, 0, true, CompressionLosslessJ2k},
        {"already the target", 8, "DX", CompressionRle, 1, false, CompressionRle},
        {"other compression kept", 8, "DX", CompressionLosslessJpeg, 0, false, CompressionLosslessJpeg},
        {"other compression recompressed", 8, "DX", CompressionLosslessJpeg, 1, true, CompressionRle},
    };
    // The configuration is shared by the whole process, so its fields are copied here and put back
    // at the end.
    const CProgramConfigurationFields saved = theConfiguration;
    for (const CompressionCase& c : cases) {
        SCOPED_TRACE(c.name);
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_ctCompression = CompressionLosslessJ2k;
            f.m_grayscaleCompression = CompressionRle;
            f.m_colorCompression = CompressionLosslessJpeg;
            f.m_recompressImages = c.recompress;
        });
        const Dataset d = ImageDataset(c.marker, c.modality, c.stored);
        // Confirms the starting point; otherwise a result equal to the target could come from the
        // helper instead of the call under test.
        ASSERT_EQ(GetDatasetCompressionKind(d), c.stored);
        EXPECT_EQ(ApplyImageCompression(d), c.changed ? TRUE : FALSE);
        EXPECT_EQ(GetDatasetCompressionKind(d), c.result);
    }
    // An uncompressed target brings a compressed image back whatever the setting.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_grayscaleCompression = CompressionNone;
        f.m_recompressImages = 0;
    });
    // The image is RLE and recompression is off, the combination that kept the stored compression
    // in the table; the target alone makes the difference.
    const Dataset d = ImageDataset(8, "DX", CompressionRle);
    EXPECT_TRUE(ApplyImageCompression(d));
    EXPECT_EQ(GetDatasetCompressionKind(d), CompressionNone);
    // A null dataset reports no change.
    EXPECT_FALSE(ApplyImageCompression(Dataset(nullptr)));
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f = saved; });
}

}  // namespace
