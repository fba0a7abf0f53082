// The implant catalogue of the process: every implant read at start-up from
// the "Implants" folder of the data root's Bin folder (text definitions
// "*.IPlant", binary libraries "*.IPlantLib", sub-folders depth first), in
// load order, and the manufacturer and family last chosen in "Select
// Implant". No folder, no implants.
#pragma once

#include "annotations/implant_object.h"
#include "platform/afx.h"

// Frees the catalogue, then scans GetImplantFolder().
void LoadImplantLibrary();
// "<Bin folder>/Implants".
CString GetImplantFolder();
void ScanImplantFolder(const char* folder);
// Appends the library's implants; FALSE (after its message) for a file that
// is not a library, of another version or without a manufacturer. A failing
// implant stops the reading, the ones before it stay.
BOOL ReadImplantLibraryFile(const char* path);
void FreeImplantLibrary();
int GetImplantCount();
// The catalogue entry itself (text definitions without their outline); null out of range.
const CImplantObject* GetImplantEntry(int index);
// A new complete copy for a label (a text definition is read again with its
// outline); null out of range or when it cannot be read.
CImplantObject* GetImplant(int index);
// Each manufacturer once (case ignored, first spelling kept), in catalogue order.
void GetImplantManufacturers(CStringArray& out);
// Each product family once (case kept) of the implants of a manufacturer (case ignored).
void GetImplantFamilies(const char* manufacturer, CStringArray& out);

CString& RememberedImplantManufacturer();
CString& RememberedImplantFamily();
