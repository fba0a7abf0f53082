// Identifiers of the export interface: short random identifiers and DICOM UIDs.
#pragma once

#include "Ko/Export.h"
#include "Ko/String.h"

// A new random identifier text of 1 to 7 characters (digits and lower-case
// letters), e.g. for unique file names.
KO_API HRESULT Ko_MakeUniqueId(KoString** out);

// A new DICOM UID: the root "2.25" gives "2.25." and the decimal value of a
// random UUID; any other root, or none, a UID under that root (none: the
// organisation UID root) from the adapter address and the local time.
KO_API HRESULT Ko_CreateDicomUid(KoString* root, KoString** out);
