/*
 * Answers questions about CT handling from the program configuration and keeps the page's settings
 * in one shared object.
 */
#include "pages/retrieved_images_settings.h"

#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"

namespace qm::pages {

RetrievedImagesSettings& GetRetrievedImagesSettings()
{
    static RetrievedImagesSettings settings;
    return settings;
}

int32_t GetCtVolumeDisplay()
{
    return theConfiguration.Read([](const CProgramConfigurationFields& fields) { return fields.m_ctImageOption; });
}

BOOL IsCtExtractionPrevented()
{
    return theConfiguration.Read(
        [](const CProgramConfigurationFields& fields) { return fields.m_preventCtProcessing != 0; });
}

// The modality match ignores letter case. A null wrapper, or a display option of 0, gives FALSE.
BOOL IsVolumeImage(const CKoDicomImageWrapper* wrapper)
{
    return wrapper && GetDicomString(*wrapper, 0x00080060).CompareNoCase("CT") == 0 && GetCtVolumeDisplay() != 0;
}

}  // namespace qm::pages
