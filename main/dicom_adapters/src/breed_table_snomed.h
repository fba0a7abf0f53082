// The SNOMED part of the breed table (generated source).
#pragma once

#include <cstddef>

#include "dicom_adapters/patient_codes.h"

extern const DicomCodeEntry kSnomedBreeds[];
extern const size_t kSnomedBreedCount;
