// What the query page's result tree shows of the merged answers: the cell
// texts of a patient, study, series and image row, column by column, and the
// caption of a series' grouped stamp. Values come from server answers and
// other databases, so every cell has a text for a missing value.
#pragma once

#include <vector>

#include "Ko/DicomDataset.h"
#include "dicom_client/query_results.h"
#include "platform/afx.h"

namespace qm::pages {

// ID, name, gender, birth date, other IDs, comments; with veterinary, species and breed.
std::vector<CString> QueryPatientCells(const QueryPatient& patient, BOOL veterinary);
// Date, modalities, accession, study ID, referring doctor, description, UID, the servers that hold it.
std::vector<CString> QueryStudyCells(const QueryStudy& study);
// Number, date, modality, body part, description, UID.
std::vector<CString> QuerySeriesCells(const QuerySeries& series);
// Instance number, type, acquisition date, acquisition number, comments, UID.
std::vector<CString> QueryImageCells(const QueryImage& image);

// The series' description, date and modality lines, each only when it has a value.
CString StampGroupCaption(const Ko::Dicom::Dataset& image);

}  // namespace qm::pages
