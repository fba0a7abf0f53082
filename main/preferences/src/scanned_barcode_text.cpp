/*
 * Turns a scanned barcode record into two lines of text, the description and then the patient
 * fields, with both ids masked.
 */
#include "preferences/scanned_barcode_text.h"

#include <cmath>

#include "capture/plugin_texts.h"
#include "platform/ole_date_time.h"
#include "utility/id_masker.h"

namespace qm::preferences {

namespace {

// The date counts days from 30 December 1899, so 36526 gives 2000/01/01.
CString BirthDateText(double date)
{
    // 0 means none; a value that is no number or no day of the calendar
    // would print as garbage.
    if (date == 0.0 || !std::isfinite(date))
        return CString();
    const COleDateTime birthDate(date);
    if (birthDate.GetStatus() != COleDateTime::valid || birthDate.GetYear() < 0)
        return CString();
    return birthDate.Format("%Y/%m/%d");
}

}  // namespace

CString DescribeScannedBarcode(const char* description, const BCDLLScannedData& record)
{
    using qm::capture::FieldText;
    const COSPIDMasker& masker = OSPGetIDMasker();
    CString text;
    // The temporary strings live until the end of this statement, which keeps their GetString
    // pointers valid during Format. Storing such a pointer beforehand would leave it dangling.
    text.Format("%s\nName(%s^%s), PrimaryID(%s), OtherID(%s), Gender(%s), DOB(%s)", description ? description : "",
                FieldText(record.lastName).GetString(), FieldText(record.firstName).GetString(),
                masker.MaskID(FieldText(record.primaryId)).GetString(),
                masker.MaskID(FieldText(record.otherId)).GetString(), FieldText(record.sex).GetString(),
                BirthDateText(record.birthDate).GetString());
    return text;
}

}  // namespace qm::preferences
