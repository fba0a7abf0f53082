// The functions the host hands the capture plug-ins (ixdll.h's callbacks):
// translation, fall-bin copies, the advanced display, display images with
// the selected enhancement, and the save-as-you-go hand-over. A plug-in may
// call them from any thread of its own: such a call is carried over to the
// user-interface thread and waits there for its answer, because every one of
// them touches the open patient's images, the study context or windows.
#pragma once

#include <cstdint>

#include "capture_sdk/ixdll.h"
#include "utility/status_model.h"
#include "utility/translator.h"

class COIPImage;

namespace qm::capture {

void FallbinAddCallback(Ko::Dicom::Dataset* image);
void FallbinDeleteCallback(Ko::Dicom::Dataset* image);
void AdvancedImageDisplayCallback(Ko::Dicom::Dataset* image);
HGLOBAL CreateDisplayImageCallback(HGLOBAL dib, const tagImageAttributes* attributes);
uint8_t SaveAsYouGoCallback(Ko::Dicom::Dataset* image);

// The advanced image display dialog, installed by the layer that has it;
// none installed, the display callback returns at once.
using AdvancedImageDisplay = void (*)(Ko::Dicom::Dataset* image);
void InstallAdvancedImageDisplay(AdvancedImageDisplay display);

// ApplyRealTimeFilterOrAutoEnhancement, installed by the image-algorithm
// host: a new image with the filter of the key applied, or null. None
// installed, display images come back null (the plug-in shows its own).
using RealTimeFilterApplier = COIPImage* (*)(BOOL stamp, COIPImage* image, const char* fileName,
                                             const tagImageAttributes* attributes, OSPPositionCallback progress,
                                             uint64_t key);
void InstallRealTimeFilterApplier(RealTimeFilterApplier applier);

// Fills GetIXDLLHostCallbacks() and makes the carrier that brings calls
// from other threads to this one. Call on the user-interface thread.
void InstallHostCallbacks();

}  // namespace qm::capture
