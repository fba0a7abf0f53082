/*
 * Checks that a worklist dataset holds the fields the configuration demands, and warns about the
 * first one missing. A table ties each option bit to a test and a message, and
 * CheckRequiredWorklistFields walks it with a mask of bits. The two functions after it differ only
 * in the mask they read from the configuration: one for queries, one for entries typed by hand.
 */
#include "capture/required_worklist_fields.h"

#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::capture {

namespace {

CString First(const Ko::Dicom::Dataset& dataset, uint32_t tag) { return GetDicomString(dataset, tag); }

bool IsOneOf(const CString& text, std::initializer_list<const char*> values)
{
    for (const char* value : values)
        if (text == value)
            return true;
    return false;
}

// A lone "*" matches every patient in a DICOM query, so it counts as no ID; "12*" narrows the
// search and passes.
bool PatientIdMissing(const Ko::Dicom::Dataset& d)
{
    const CString id = First(d, 0x00100020);
    return id.IsEmpty() || id == "*";
}
bool PatientNameMissing(const Ko::Dicom::Dataset& d)
{
    const CString name = First(d, 0x00100010);
    // The caret separates the parts of a DICOM name, so these texts hold only separators and
    // wildcards. "DOE^*" names someone and passes.
    return name.IsEmpty() || IsOneOf(name, {"*", "^", "*^", "^*", "*^*"});
}
// Found also inside the scheduled procedure step sequence, where a server's
// worklist item carries its start date.
DATE DeepDate(const Ko::Dicom::Dataset& d, uint32_t tag)
{
    const Ko::Dicom::Element element = FindDicomElement(d, tag);
    return !element ? 0 : GetElementDate(element);
}

bool StudyDateMissing(const Ko::Dicom::Dataset& d)
{
    // Missing only if both are absent: the study date (0008,0020) and the scheduled step's start
    // date (0040,0002). A worklist item with just the second one passes.
    return DeepDate(d, 0x00080020) == 0 && DeepDate(d, 0x00400002) == 0;
}

// One row of the table: the option bit that demands the field, the test that returns true when the
// field is missing, and the warning to show.
struct Requirement {
    uint64_t bit;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    bool (*missing)(const Ko::Dicom::Dataset&);
    // Each message stands whole so that it is translated whole.
    const char* message;
};

// The pieces join by literal concatenation at compile time, so the argument must be a string
// literal and not a variable.
#define QM_REQUIRED_TEXT(words)                                                                               \
    "The specified worklist fields do not match the required worklist fields specified in the application " \
    "options.  You must specify " words " before continuing."

// The order of the rows decides which warning appears. If patient ID and sex are both required and
// missing, the user sees the ID message first and the other one on the next try. A new option bit
// has no effect until it has a row here.
const Requirement kRequirements[] = {
    {kRequirePatientId, PatientIdMissing, QM_REQUIRED_TEXT("a patient ID")},
    {kRequirePatientName, PatientNameMissing, QM_REQUIRED_TEXT("a patient name")},
    {kRequireBirthDate, [](const Ko::Dicom::Dataset& d) { return First(d, 0x00100030).IsEmpty(); },
     QM_REQUIRED_TEXT("a patient DOB")},
    {kRequireSex, [](const Ko::Dicom::Dataset& d) { return First(d, 0x00100040).IsEmpty(); },
     QM_REQUIRED_TEXT("a patient gender")},
    {kRequireModality, [](const Ko::Dicom::Dataset& d) { return First(d, 0x00080060).IsEmpty(); },
     QM_REQUIRED_TEXT("a modality")},
    {kRequireAccessionNumber, [](const Ko::Dicom::Dataset& d) { return First(d, 0x00080050).IsEmpty(); },
     QM_REQUIRED_TEXT("an accession number")},
    {kRequireStudyId, [](const Ko::Dicom::Dataset& d) { return First(d, 0x00200010).IsEmpty(); },
     QM_REQUIRED_TEXT("a study ID number")},
    {kRequireStudyDescription,
     [](const Ko::Dicom::Dataset& d) { return GetDicomString(d, 0x00081030, TRUE, "").IsEmpty(); },
     QM_REQUIRED_TEXT("a study description")},
    {kRequireStudyInstanceUid, [](const Ko::Dicom::Dataset& d) { return First(d, 0x0020000D).IsEmpty(); },
     QM_REQUIRED_TEXT("a study instance UID")},
    {kRequireStudyDate, StudyDateMissing, QM_REQUIRED_TEXT("a study date")},
    {kRequireReferringDoctor, [](const Ko::Dicom::Dataset& d) { return First(d, 0x00080090).IsEmpty(); },
     QM_REQUIRED_TEXT("a referring doctor")},
    {kRequireSpecies, [](const Ko::Dicom::Dataset& d) { return FindPatientSpeciesEntry(d) == nullptr; },
     QM_REQUIRED_TEXT("a species")},
    {kRequireBreed, [](const Ko::Dicom::Dataset& d) { return FindPatientBreedEntry(d) == nullptr; },
     QM_REQUIRED_TEXT("a breed")},
};

#undef QM_REQUIRED_TEXT

}  // namespace

// Returns TRUE when no demanded field is missing, so a mask of 0 accepts any non-null dataset. A
// null dataset gives FALSE without a message box, and the caller cannot tell that from a missing
// field by the result.
BOOL CheckRequiredWorklistFields(const Ko::Dicom::Dataset& dataset, uint64_t flags)
{
    if (!dataset)
        return FALSE;
    for (const Requirement& requirement : kRequirements) {
        // The bit is tested first, so a field that is not demanded is never looked up.
        if ((flags & requirement.bit) && requirement.missing(dataset)) {
            // The text goes in as an argument to "%s", so a percent sign in a translation is not
            // read as a format.
            OSPMessageBoxWarning(OSPTranslate("Worklist Specification Error"), "%s",
                                 OSPTranslate(requirement.message).GetString());
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CheckWorklistQueryFields(const Ko::Dicom::Dataset& dataset)
{
    const uint64_t flags = static_cast<uint64_t>(
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_worklistOptionMask; }));
    return CheckRequiredWorklistFields(dataset, flags);
}

BOOL CheckManualWorklistFields(const Ko::Dicom::Dataset& dataset)
{
    const uint64_t flags = static_cast<uint64_t>(
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_worklistManualEntryFields; }));
    return CheckRequiredWorklistFields(dataset, flags);
}

}  // namespace qm::capture
