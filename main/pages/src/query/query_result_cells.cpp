#include "pages/query_result_cells.h"

#include "dicom_adapters/dicom_values.h"
#include "utility/date_time_text.h"
#include "utility/id_masker.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

constexpr const char* kNotProvided = "Not Provided";
constexpr const char* kDash = "-";

CString Or(const CString& value, const char* empty) { return value.IsEmpty() ? CString(OSPTranslate(empty)) : value; }

CString All(const Ko::Dicom::Dataset& dataset, uint32_t tag) { return GetDicomString(dataset, tag, TRUE, "; "); }

}  // namespace

std::vector<CString> QueryPatientCells(const QueryPatient& patient, BOOL veterinary)
{
    std::vector<CString> cells{
        Or(OSPGetIDMasker().MaskID(patient.m_patientId), kNotProvided),
        Or(patient.m_patientName, kNotProvided),
        Or(patient.m_patientSex, kNotProvided),
        patient.m_birthDate != 0 ? OSPFormatDate(0xD00, patient.m_birthDate) : CString(OSPTranslate(kNotProvided)),
        Or(OSPGetIDMasker().MaskID(patient.m_otherPatientIds), kDash),
        Or(patient.m_patientComments, kDash),
    };
    if (veterinary) {
        cells.push_back(Or(patient.m_species, kDash));
        cells.push_back(Or(patient.m_breed, kDash));
    }
    return cells;
}

std::vector<CString> QueryStudyCells(const QueryStudy& study)
{
    const Ko::Dicom::Dataset& ds = study.m_dataset;
    CString modalities = All(ds, 0x00080061);
    if (modalities.IsEmpty())
        modalities = All(ds, 0x00080060);
    return {
        FormatDicomDateTime(ds, 0x00080020, 0x00080030, OSPTranslate(kNotProvided), TRUE),
        Or(modalities, kDash),
        Or(GetDicomString(ds, 0x00080050), kDash),
        Or(GetDicomString(ds, 0x00200010), kDash),
        Or(GetDicomString(ds, 0x00080090), kDash),
        Or(All(ds, 0x00081030), kDash),
        Or(GetDicomString(ds, 0x0020000D), kNotProvided),
        Or(study.GetServerNames(), kNotProvided),
    };
}

std::vector<CString> QuerySeriesCells(const QuerySeries& series)
{
    const Ko::Dicom::Dataset& ds = series.m_dataset;
    return {
        Or(GetDicomString(ds, 0x00200011), kNotProvided),
        FormatDicomDateTime(ds, 0x00080021, 0x00080031, OSPTranslate(kDash), TRUE),
        Or(All(ds, 0x00080060), kDash),
        Or(All(ds, 0x00180015), kDash),
        Or(All(ds, 0x0008103E), kDash),
        Or(GetDicomString(ds, 0x0020000E), kNotProvided),
    };
}

std::vector<CString> QueryImageCells(const QueryImage& image)
{
    const Ko::Dicom::Dataset& ds = image.m_dataset;
    return {
        Or(GetDicomString(ds, 0x00200013), kNotProvided),
        Or(All(ds, 0x00080008), kDash),
        FormatDicomDateTime(ds, 0x00080022, 0x00080032, OSPTranslate(kDash), TRUE),
        Or(All(ds, 0x00200012), kDash),
        Or(All(ds, 0x00204000), kDash),
        Or(All(ds, 0x00080018), kNotProvided),
    };
}

CString StampGroupCaption(const Ko::Dicom::Dataset& image)
{
    CString text;
    const auto line = [&text](const char* format, const CString& value) {
        if (value.IsEmpty())
            return;
        CString formatted;
        formatted.Format(OSPTranslateFormat(format).GetString(), value.GetString());
        text += (text.IsEmpty() ? "" : "\n") + formatted;
    };
    const DATE date = GetDicomDateTime(image, 0x00080021, 0x00080031);
    line("Series Description: %s", GetDicomString(image, 0x0008103E));
    if (date != 0)
        line("Date: %s", OSPFormatDateTime(12, date));
    line("Modality: %s", GetDicomString(image, 0x00080060));
    return text;
}

}  // namespace qm::pages
