// The image attributes record: 24,992 bytes that describe one image in plain
// fixed-width fields (patient, study, series, equipment, exposure, image type,
// anatomy and teeth) for the capture filter rules and the image-algorithm
// plug-ins, which receive it whole or its last 68 bytes. The bytes are the
// binding little-endian layout shared with those deliverables; texts end in a
// NUL and are cut at a UTF-8 character boundary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

struct tagImageAttributes {
    static constexpr size_t kSize = 24992;
    // The teeth record, the five coded numbers and the reserved tail.
    static constexpr size_t kPlugInPartOffset = 24924;
    static constexpr size_t kPlugInPartSize = 68;

    // All zero but the size word.
    tagImageAttributes();

    const uint8_t* GetPlugInPart() const { return bytes.data() + kPlugInPartOffset; }
    uint32_t GetSizeWord() const;

    std::array<uint8_t, kSize> bytes;
};
static_assert(sizeof(tagImageAttributes) == tagImageAttributes::kSize);
static_assert(tagImageAttributes::kPlugInPartOffset + tagImageAttributes::kPlugInPartSize == tagImageAttributes::kSize);

// Fills the whole record from the dataset; false and the record untouched
// for a null dataset.
BOOL FillImageAttributes(const Ko::Dicom::Dataset& dataset, tagImageAttributes& record);

// The coded numbers of the record: position in the region list (1-based),
// orientation flags, laterality, body part and view; 0 when not listed.
int32_t GetAnatomicRegionNumber(const char* code);
int32_t GetOrientationFlags(const char* firstOrientationValue);
int32_t GetLateralityNumber(const char* laterality);
int32_t GetBodyPartNumber(const char* bodyPart);
int32_t GetViewNumber(const char* view);
