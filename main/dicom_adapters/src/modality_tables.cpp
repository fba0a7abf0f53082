#include "dicom_adapters/modality_tables.h"

CString GetModalitySopClassUid(const char*)
{
    return CString();
}
