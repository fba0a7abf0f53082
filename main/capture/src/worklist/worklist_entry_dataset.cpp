/*
 * Turns one entry from a worklist plug-in into a DICOM modality worklist dataset.
 * ConvertWorklistEntryToDataset creates the dataset for that class, fills in the file header
 * elements, then copies the entry's fields tag by tag through small helpers for text, lists and
 * dates. A missing study UID or start time is replaced by a generated value; most other empty
 * fields are passed on as empty text.
 */
#include "capture/worklist_entry_dataset.h"

#include "capture/plugin_texts.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/person_names.h"
#include "dicom_adapters/uid_generation.h"
#include "platform/ole_date_time.h"

namespace qm::capture {

namespace {

constexpr const char* kExplicitVrLittleEndianUid = "1.2.840.10008.1.2.1";

void SetText(const Ko::Dicom::Dataset& dataset, uint32_t tag, const CString& text)
{
    SetDicomString(dataset, tag, text, TRUE);
}

// One value per ";"-separated part.
void SetList(const Ko::Dicom::Dataset& dataset, uint32_t tag, const CString& text)
{
    SetDicomStringList(dataset, tag, text, TRUE, ";");
}

// A date of 0 means "not given" and is written as empty text; as an OLE date it would come out as
// 30 December 1899.
void SetDate(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE date)
{
    if (date != 0)
        SetDicomDate(dataset, tag, COleDateTime(date), TRUE);
    else
        SetDicomString(dataset, tag, "", TRUE);
}

}  // namespace

// Only reads the entry, which stays with the caller. The result is null if the dataset could not
// be created, so callers must test it before use.
Ko::Dicom::Dataset ConvertWorklistEntryToDataset(const WKLDLLWorklistEntry& entry)
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    CString name;
    // "Doe" and "Jane" become "DOE^JANE". With both names empty the result is "^", which the check
    // for required fields treats as a missing name.
    name.Format("%s^%s", FieldText(entry.lastName).GetString(), FieldText(entry.firstName).GetString());
    name.MakeUpper();

    Ko::Dicom::Dataset dataset = CreateDatasetForClass(kModalityWorklistClassUid, 2);
    if (!dataset)
        return dataset;
    // A class without an image IOD gets no class element from the library;
    // the item file names its class all the same.
    if (GetDicomString(dataset, 0x00080016).IsEmpty())
        SetText(dataset, 0x00080016, kModalityWorklistClassUid);
    // Elements of group 0002 are the DICOM file header: here the class, implementation, source and
    // transfer syntax of the item file.
    SetText(dataset, 0x00020002, kModalityWorklistClassUid);
    SetText(dataset, 0x00020016, "ORVANE-2");
    SetText(dataset, 0x00020013, "ORVANE-2");
    SetText(dataset, 0x00020012, GetOrganisationUidRoot());
    SetText(dataset, 0x00020010, kExplicitVrLittleEndianUid);

    // A generated UID is new on each call, so converting the same entry twice without a UID gives
    // two different studies.
    CString studyUid = FieldText(entry.studyInstanceUid);
    if (studyUid.IsEmpty())
        studyUid = GenerateUid();
    SetText(dataset, 0x0020000D, studyUid);
    SetText(dataset, 0x00100020, FieldText(entry.patientId));
    SetText(dataset, 0x00100010, name);
    SetText(dataset, 0x00100040, FieldText(entry.sex));
    SetList(dataset, 0x00104000, FieldText(entry.patientComments));
    SetList(dataset, 0x00101000, FieldText(entry.otherPatientIds));
    SetDate(dataset, 0x00100030, entry.birthDate);
    SetList(dataset, 0x00102110, FieldText(entry.contrastAllergies));
    SetList(dataset, 0x00102000, FieldText(entry.medicalAlerts));
    // 0 means no status was given, and the element is not set. Other values are padded to four
    // digits: 3 becomes "0003".
    if (entry.pregnancyStatus != 0) {
        CString status;
        status.Format("%04lu", static_cast<unsigned long>(entry.pregnancyStatus));
        SetText(dataset, 0x001021C0, status);
    }
    SetText(dataset, 0x00080090, FieldText(entry.referringPhysician));
    // An entry without a start time is scheduled for the moment of the import.
    const COleDateTime scheduled = entry.scheduledStart != 0 ? COleDateTime(entry.scheduledStart) : now;
    // One value fills two elements, the start date and the start time.
    SetDicomDateAndTime(dataset, 0x00400002, 0x00400003, scheduled, TRUE);
    SetText(dataset, 0x00321060, FieldText(entry.requestedProcedureDescription));
    SetText(dataset, 0x00400007, FieldText(entry.scheduledStepDescription));
    SetText(dataset, 0x00080060, FieldText(entry.modality));
    SetText(dataset, 0x00080050, FieldText(entry.accessionNumber));
    SetText(dataset, 0x00200013, FieldText(entry.instanceNumber));
    SetText(dataset, 0x00401001, FieldText(entry.requestedProcedureId));
    SetText(dataset, 0x00400009, FieldText(entry.scheduledStepId));
    SetText(dataset, 0x00400001, FieldText(entry.scheduledStationAeTitle));
    // The plug-in sends a description, while the dataset takes a code. A description without a
    // table entry sets no species, and the breed below works the same way.
    if (const DicomCodeEntry* species = FindSpeciesEntryByDescription(FieldText(entry.speciesDescription)))
        SetPatientSpecies(dataset, species->code);
    if (const DicomCodeEntry* breed = FindBreedEntryByDescription(FieldText(entry.breedDescription)))
        SetPatientBreed(dataset, breed->code);
    return dataset;
}

}  // namespace qm::capture
