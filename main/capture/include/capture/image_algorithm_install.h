// Puts the image-algorithm host in its places of the start-up: the plug-in
// scan (step 15), the real-time filter rules (step 33) and the lookup of a
// filter by file name for the site defaults' [IMAGES] RTF and by display
// name for the main dialog's start-up filter; and fills the
// capture plug-ins' display-image slot with the selected real-time filter.
#pragma once

namespace qm::capture {

void InstallImageAlgorithmHost();

}  // namespace qm::capture
