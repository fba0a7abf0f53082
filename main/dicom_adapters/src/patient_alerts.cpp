/*
 * Reads the patient's alert details from a DICOM dataset and turns them into display text. Small
 * getters fetch one attribute each and give empty text for a null dataset; HasPatientAlerts and
 * FormatPatientAlerts combine them by testing for emptiness, so an empty string is what means
 * "nothing to show" throughout.
 */
#include "dicom_adapters/patient_alerts.h"

#include <cstdlib>

#include "dicom_adapters/dicom_values.h"
#include "utility/translator.h"

using Ko::Dicom::Dataset;

namespace {

// Joins the values of a repeated attribute with "; ", the same separator FormatPatientAlerts uses
// in single-line form.
CString AllValues(const Dataset& dataset, uint32_t tag)
{
    return !dataset ? CString() : GetDicomString(dataset, tag, TRUE, "; ");
}

CString FirstValue(const Dataset& dataset, uint32_t tag) { return !dataset ? CString() : GetDicomString(dataset, tag); }

}  // namespace

CString GetRequestedProcedureDescription(const Dataset& dataset) { return FirstValue(dataset, 0x00321060); }
CString GetScheduledStepDescription(const Dataset& dataset) { return FirstValue(dataset, 0x00400007); }

// The requested procedure takes precedence; the scheduled step is read only when that text is
// empty.
CString GetProcedureDescription(const Dataset& dataset)
{
    const CString requested = GetRequestedProcedureDescription(dataset);
    return requested.IsEmpty() ? GetScheduledStepDescription(dataset) : requested;
}

CString GetPatientAllergies(const Dataset& dataset) { return AllValues(dataset, 0x00102110); }
CString GetMedicalAlerts(const Dataset& dataset) { return AllValues(dataset, 0x00102000); }
CString GetSpecialNeeds(const Dataset& dataset) { return AllValues(dataset, 0x00380050); }
CString GetPatientComments(const Dataset& dataset) { return AllValues(dataset, 0x00104000); }

// In alert form, status 1 gives empty text, because not being pregnant is no reason for an alert.
// Numbers outside 1 to 4 give empty text in both forms.
CString GetPregnancyStatusText(const Dataset& dataset, BOOL alertForm)
{
    if (!dataset)
        return CString();
    // US in the dictionary; a text form of the number is read too.
    int64_t status = GetDicomInt64(dataset, 0x001021C0);
    // Zero can mean either a missing value or one stored as text, so the string is parsed before
    // giving up.
    if (status == 0)
        status = std::strtoll(GetDicomString(dataset, 0x001021C0), nullptr, 10);
    switch (status) {
    case 1: return alertForm ? CString() : OSPTranslate("Not Pregnant");
    case 2: return OSPTranslate("Possibly Pregnant");
    case 3: return OSPTranslate("Pregnant");
    case 4: return OSPTranslate("Unknown If Pregnant");
    default: return CString();
    }
}

// Covers a different set from FormatPatientAlerts: the procedure description counts here but the
// patient comments do not, so a TRUE result does not promise that the formatted text is non-empty.
BOOL HasPatientAlerts(const Dataset& dataset)
{
    return !GetProcedureDescription(dataset).IsEmpty() || !GetPatientAllergies(dataset).IsEmpty() ||
           !GetMedicalAlerts(dataset).IsEmpty() || !GetSpecialNeeds(dataset).IsEmpty() ||
           !GetPregnancyStatusText(dataset, TRUE).IsEmpty();
}

CString FormatPatientAlerts(const Dataset& dataset, BOOL singleLine)
{
    CString text;
    for (const CString& part : {GetPatientAllergies(dataset), GetMedicalAlerts(dataset),
                                GetPregnancyStatusText(dataset, TRUE), GetSpecialNeeds(dataset),
                                GetPatientComments(dataset)}) {
        if (part.IsEmpty())
            continue;
        // The separator goes in front of a part and only once there is text, so skipped parts
        // leave no stray separators. Allergies "Latex" with pregnancy status 3 give "Latex;
        // Pregnant" on a single line.
        if (!text.IsEmpty())
            text += singleLine ? "; " : "\n";
        text += part;
    }
    return text;
}
