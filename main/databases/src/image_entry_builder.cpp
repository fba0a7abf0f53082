#include "databases/image_entry_builder.h"

#include <cstring>

#include "databases/record_text.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/teeth_coding.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

void SetText(char* field, size_t width, const Ko::Dicom::Dataset& dataset, uint32_t tag, BOOL allValues)
{
    if (!allValues) {
        KRMSetFieldText(field, width, GetDicomString(dataset, tag));
        return;
    }
    // The padding of each value is no part of it, inside a list as at its end.
    CStringArray values;
    GetDicomStrings(dataset, tag, values);
    CString joined;
    for (INT_PTR i = 0; i < values.GetSize(); ++i) {
        CString value = values[i];
        value.Trim();
        if (i > 0)
            joined += "; ";
        joined += value;
    }
    KRMSetFieldText(field, width, joined);
}

template <size_t N>
void SetText(char (&field)[N], const Ko::Dicom::Dataset& dataset, uint32_t tag, BOOL allValues = FALSE)
{
    SetText(field, N, dataset, tag, allValues);
}

// The first pair of the list whose date gives a value.
DATE FirstDateTime(const Ko::Dicom::Dataset& dataset, std::initializer_list<std::pair<uint32_t, uint32_t>> pairs)
{
    for (const auto& [dateTag, timeTag] : pairs) {
        const DATE value = GetDicomDateTime(dataset, dateTag, timeTag);
        if (value != 0)
            return value;
    }
    return 0;
}

}  // namespace

BOOL IsUidUsableAsFileName(const char* uid)
{
    if (uid == nullptr || *uid == 0)
        return FALSE;
    const size_t length = std::strlen(uid);
    if (length > 64 || std::strcmp(uid, ".") == 0 || std::strcmp(uid, "..") == 0)
        return FALSE;
    for (const char* c = uid; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u < 0x20 || u == 0x7F || u == '/' || u == '\\')
            return FALSE;
    }
    return TRUE;
}

BOOL BuildImageEntryFromDataset(const Ko::Dicom::Dataset& dataset, _KRMImageEntry* entry)
{
    if (entry == nullptr)
        return FALSE;
    std::memset(entry, 0, sizeof(*entry));
    if (!dataset)
        return FALSE;

    struct Uid {
        uint32_t tag;
        char* field;
        const char* error;
        bool fileName;  // becomes a file name: image files, worklist files
    };
    const Uid uids[] = {
        {0x0020000D, entry->studyInstanceUid, "Unable to process DICOM image: study instance UID error.", true},
        {0x0020000E, entry->seriesInstanceUid, "Unable to process DICOM image: series instance UID error.", false},
        {0x00080018, entry->sopInstanceUid, "Unable to process DICOM image: sop instance UID error.", true},
        {0x00080016, entry->sopClassUid, "Unable to process DICOM image: sop class UID error.", false},
    };
    for (const Uid& uid : uids) {
        const CString value = GetDicomString(dataset, uid.tag);
        // A longer UID would be cut in its field and then name another file;
        // so would one holding a NUL, which ends the text in its field.
        const bool cut = std::memchr(value.GetString(), 0, static_cast<size_t>(value.GetLength())) != nullptr;
        if (value.IsEmpty() || value.GetLength() > 64 || cut || (uid.fileName && !IsUidUsableAsFileName(value))) {
            OSPLastError = OSPTranslate(uid.error);
            return FALSE;
        }
        KRMSetUidField(uid.field, 64, value);
    }

    SetText(entry->patientId, dataset, 0x00100020);
    SetText(entry->patientName, dataset, 0x00100010);
    entry->patientBirthDate = GetDicomDateTime(dataset, 0x00100030, 0x00100032);
    SetText(entry->otherPatientIds, dataset, 0x00101000, TRUE);
    SetText(entry->patientSex, dataset, 0x00100040);
    SetText(entry->accessionNumber, dataset, 0x00080050);
    SetText(entry->studyId, dataset, 0x00200010);
    SetText(entry->studyDescription, dataset, 0x00081030, TRUE);
    SetText(entry->referringPhysician, dataset, 0x00080090);
    entry->studyDateTime = FirstDateTime(
        dataset, {{0x00080020, 0x00080030}, {0x00080021, 0x00080031}, {0x00080022, 0x00080032}, {0x00080023, 0x00080033}});
    SetText(entry->modality, dataset, 0x00080060);
    SetText(entry->seriesNumber, dataset, 0x00200011);
    SetText(entry->seriesDescription, dataset, 0x0008103E, TRUE);
    entry->seriesDateTime =
        FirstDateTime(dataset, {{0x00080021, 0x00080031}, {0x00080022, 0x00080032}, {0x00080023, 0x00080033}});
    SetText(entry->bodyPartExamined, dataset, 0x00180015);
    const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(dataset);
    entry->permanentTeeth = teeth.adultTeeth;
    entry->deciduousTeeth = teeth.deciduousTeeth;
    SetText(entry->instanceNumber, dataset, 0x00200013);
    SetText(entry->imageType, dataset, 0x00080008, TRUE);
    entry->acquisitionDateTime = GetDicomDateTime(dataset, 0x00080022, 0x00080032);
    entry->contentDateTime = GetDicomDateTime(dataset, 0x00080023, 0x00080033);
    SetText(entry->acquisitionNumber, dataset, 0x00200012);
    KRMSetFieldText(entry->speciesDescription, GetPatientSpeciesDescription(dataset));
    KRMSetFieldText(entry->breedDescription, GetPatientBreedDescription(dataset));
    return TRUE;
}
