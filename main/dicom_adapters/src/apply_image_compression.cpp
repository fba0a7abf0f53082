/*
 * Picks the compression setting that fits a dataset's image and converts the dataset when its
 * present compression differs from that setting; the short overload supplies the global
 * configuration.
 */
#include "dicom_adapters/apply_image_compression.h"

#include <array>

#include "configuration/program_configuration.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/image_compression.h"

BOOL ApplyImageCompression(const Ko::Dicom::Dataset& dataset)
{
    return ApplyImageCompression(dataset, theConfiguration);
}

BOOL ApplyImageCompression(const Ko::Dicom::Dataset& dataset, const CProgramConfiguration& settings)
{
    if (!dataset)
        return FALSE;
    // Capture and import may run off the user-interface thread.
    const auto [recompress, ct, grayscale, colour] = settings.Read([](const CProgramConfigurationFields& c) {
        return std::array<int32_t, 4>{c.m_recompressImages, c.m_ctCompression, c.m_grayscaleCompression,
                                      c.m_colorCompression};
    });
    // CT is tested first, so a CT image follows the CT setting even though its pixels are
    // grayscale too.
    const int32_t target = GetModality(dataset).CompareNoCase("CT") == 0 ? ct
                           : IsGrayscaleDatasetImage(dataset)          ? grayscale
                                                                       : colour;
    const int32_t current = GetDatasetCompressionKind(dataset);
    // Going from one compression to another needs recompress; compressing an uncompressed image or
    // removing compression does not.
    if (target == current || (target != CompressionNone && current != CompressionNone && !recompress))
        return FALSE;
    return ChangeImageCompression(dataset, target);
}
