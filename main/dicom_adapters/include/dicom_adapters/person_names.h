// Person names (PN: family^given^middle^prefix^suffix), the name-format
// language of DICOM server definitions, file-name cleaning and the simple
// readers of patient and study fields.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"
#include "utility/wildcard_match.h"

void ParsePersonName(const char* name, CString& given, CString& family);
void SplitPersonNameComponents(const char* name, CStringArray& components);
// Family = component 1, given 2, middle 3, rest = components 4 to 7 joined by "^".
void SplitPersonNameParts(const char* name, CString& given, CString& family, CString& middle, CString& rest);
void SplitPersonNameGivenFamily(const char* name, CString& given, CString& family);
void SplitPersonNameGivenFamilyMiddle(const char* name, CString& given, CString& family, CString& middle);
CString GetPersonNameGivenName(const char* name);
CString GetPersonNameFamilyName(const char* name);
CString BuildPersonName(const char* given, const char* middle, const char* family, const char* prefix);
// A person name as people read it on paper: "Family, Given Middle", a name
// of one component as it is; values joined by "; " each so. Text without
// "^" (typed or already formatted) comes back unchanged.
CString FormatPersonNameForReading(const char* name);
// Without ? * ! # $ % & + = | \ " < > /.
CString RemoveInvalidFileNameCharacters(const char* text);

class CPersonNameFormat {
public:
    void SetFormat(const char* format, int caseSensitive = 1);
    // Compiles the format and matches the whole name; 0 for an empty name.
    int Match(const char* name);
    // The matched given and family names, trimmed.
    void GetNames(CString& given, CString& family) const;
    static CString FormatName(const char* format, const char* given, const char* family);

    const CString& GetFormat() const { return m_format; }
    int GetGivenNameField() const { return m_givenField; }
    int GetFamilyNameField() const { return m_familyField; }

private:
    void Compile();

    CString m_format;
    int m_caseSensitive = 1;
    COSPWildcardMatch m_matcher;
    int m_givenField = -1;
    int m_familyField = -1;
};

// Rewrites (0010,0010) for a server whose name format is neither empty nor
// "%l^%f"; a name that does not match stays. True when it was rewritten.
BOOL ApplyServerNameFormat(const Ko::Dicom::Dataset& dataset, const char* serverFormat);

CString GetPatientNameFromDataset(const Ko::Dicom::Dataset& dataset);
CString GetPatientIdFromDataset(const Ko::Dicom::Dataset& dataset);
CString GetOtherPatientIdsFromDataset(const Ko::Dicom::Dataset& dataset);
CString GetPatientSexFromDataset(const Ko::Dicom::Dataset& dataset);
DATE GetPatientBirthDateFromDataset(const Ko::Dicom::Dataset& dataset);
CString GetModalityFromDataset(const Ko::Dicom::Dataset& dataset);
CString GetStudyDescriptionFromDataset(const Ko::Dicom::Dataset& dataset);
// The species and breed codes of the patient code tables.
CString GetPatientSpeciesFromDataset(const Ko::Dicom::Dataset& dataset);
CString GetPatientBreedFromDataset(const Ko::Dicom::Dataset& dataset);

// "DICM" at offset 0 or 128 of a file of at least 256 bytes.
BOOL IsDicomFile(const char* path);

// A new empty dataset filled by the class's IOD up to the requirement level
// (Ko::Dicom::PopulateLevel); an unknown class leaves it empty.
Ko::Dicom::Dataset CreateDatasetForClass(const char* classUid, int option);
