// Patient and study summaries: the attributes of one patient or study
// gathered from a set of images as texts (several values joined with "; "),
// for printed page headers and DICOM printing, and a list holding one
// summary per patient. Every fill merges: an empty text or a 0 date never
// changes a field; a value replaces a field when overwriting or when the
// field is still empty.
#pragma once

#include "Ko/DicomDataset.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "platform/afx.h"
#include "platform/collections.h"
#include "platform/ole_date_time.h"

class CKoDicomInfoPatient {
public:
    void Clear();
    void MergeFrom(const CKoDicomInfoPatient& other, BOOL overwrite);
    void FillFromWrappers(const CKoDicomImageWrapperList* list, BOOL overwrite);
    void FillFromDataset(const Ko::Dicom::Dataset& dataset, BOOL overwrite);
    // Texts are split at ";" (values trimmed); without overwrite only absent
    // or empty elements are written.
    void ApplyToDataset(const Ko::Dicom::Dataset& dataset, BOOL overwrite) const;
    // Whole calendar years since the birth year; 0 without a birth date.
    int GetAgeInYears() const;

    CString name;
    CString id;
    DATE birthDateTime = 0;
    CString sex;
    CString address;
    CString telephone;
    CString comments;
    CString history;
    CString religion;
    CString otherIds;
    CString otherNames;
    CString birthName;
    CString motherBirthName;
    CString species;  // code
    CString breed;    // code
};

class CKoDicomInfoStudy {
public:
    void Clear();
    void FillFromWrappers(const CKoDicomImageWrapperList* list, BOOL overwrite);
    void ApplyToDataset(const Ko::Dicom::Dataset& dataset, BOOL overwrite) const;

    CString accession;
    CString studyUid;
    CString studyId;
    CString referringPhysician;
    CString description;
    DATE studyDateTime = 0;
};

// Owns its summaries; images of one patient (same ID, else same name) merge,
// the first image keeping its values.
class CKoDicomInfoPatientList {
public:
    CKoDicomInfoPatientList() = default;
    CKoDicomInfoPatientList(const CKoDicomInfoPatientList&) = delete;
    CKoDicomInfoPatientList& operator=(const CKoDicomInfoPatientList&) = delete;
    ~CKoDicomInfoPatientList() { DeleteAll(); }

    void DeleteAll();
    INT_PTR Find(const char* id, const char* name, BOOL caseSensitive) const;
    void AddFromDataset(const Ko::Dicom::Dataset& dataset);
    void AddFromWrappers(const CKoDicomImageWrapperList* list);
    INT_PTR GetCount() const { return m_summaries.GetSize(); }
    CKoDicomInfoPatient* GetAt(INT_PTR index) const { return m_summaries[index]; }

private:
    CArray<CKoDicomInfoPatient*> m_summaries;
};

// The summaries DICOM printing fills and writes back.
CKoDicomInfoPatient& theDicomPrintPatient();
CKoDicomInfoStudy& theDicomPrintStudy();
