// The line the barcode test shows for a decoded scan: the reader's
// description, then the person's fields. The record comes from a plug-in,
// so each text is read within its room, terminated or not, and a birth date
// that is no calendar date shows as none.
#pragma once

#include "capture_sdk/bcdll.h"
#include "platform/afx.h"

namespace qm::preferences {

// "%s\nName(%s^%s), PrimaryID(%s), OtherID(%s), Gender(%s), DOB(%s)", the
// IDs through the program's ID masker, the birth date as "%Y/%m/%d".
CString DescribeScannedBarcode(const char* description, const BCDLLScannedData& record);

}  // namespace qm::preferences
