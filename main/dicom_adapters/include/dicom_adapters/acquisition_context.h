// The acquisition context of an image (Acquisition Context Sequence and its
// description): capture-time notes that copies handed to other programs do
// not carry.
#pragma once

#include "Ko/DicomDataset.h"

// Removes (0040,0555) and (0040,0556) from the dataset and from every item
// of its sequences, however deep.
void RemoveAcquisitionContext(const Ko::Dicom::Dataset& dataset);
