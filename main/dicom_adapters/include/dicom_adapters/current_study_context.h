// CCurrentStudyContext: the one process-wide capture study context. It is the
// template dataset (patient and study attributes copied into each captured
// image; null when there is none) with the study and series UIDs and
// date-times, the series number and the next instance number. The pages set
// it up before a capture, the capture session applies it to each image and
// advances the instance number. Used on the user-interface thread only.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"

class CCurrentStudyContext : public Ko::Dicom::Dataset {
public:
    CCurrentStudyContext();
    CCurrentStudyContext(const CCurrentStudyContext&) = delete;
    CCurrentStudyContext& operator=(const CCurrentStudyContext&) = delete;

    // Empty: the organisation root.
    void SetUidRoot(const char* root) { m_uidRoot = root ? root : ""; }
    CString GetStudyInstanceUid() const { return m_studyInstanceUid; }
    CString GetSeriesInstanceUid() const { return m_seriesInstanceUid; }
    COleDateTime GetStudyDateTime() const { return m_studyDateTime; }
    COleDateTime GetSeriesDateTime() const { return m_seriesDateTime; }
    int32_t GetSeriesNumber() const { return m_seriesNumber; }
    void SetSeriesNumber(int32_t number) { m_seriesNumber = number; }
    int32_t GetNextInstanceNumber() const { return m_nextInstanceNumber; }
    void AdvanceInstanceNumber(int32_t count) { m_nextInstanceNumber += count; }
    BOOL HasTemplate() const { return Get() != nullptr; }

    // Drops the template; UIDs, date-times and numbers keep their values.
    void Reset();
    // Each start resets first and leaves the context reset for a null dataset.
    void StartNewStudyForPatient(const Ko::Dicom::Dataset& patient);
    void StartNewSeriesInStudy(const Ko::Dicom::Dataset& image);
    void ContinueSeriesOfImage(const Ko::Dicom::Dataset& image);
    void StartFromDataset(const Ko::Dicom::Dataset& dataset);
    void NewSeries();
    void SetDateTimesToNow();
    // Fills the template's missing study fields; false without a template.
    BOOL CompleteTemplate();
    // Fills what the image lacks from the template, its dates (forced or
    // where they read as 0), its missing identifiers, and the series number.
    void ApplyToImage(const Ko::Dicom::Dataset& image, BOOL forceStudyDate, BOOL forceSeriesDate);

private:
    void CopyPatientAttributes(const Ko::Dicom::Dataset& source);
    void CopyStudyAttributes(const Ko::Dicom::Dataset& source);
    void NewStudy();
    void EnsureTemplate();

    CString m_uidRoot;
    CString m_studyInstanceUid;
    COleDateTime m_studyDateTime;
    CString m_seriesInstanceUid;
    COleDateTime m_seriesDateTime;
    int32_t m_seriesNumber = 0;
    int32_t m_nextInstanceNumber = 0;
};

CCurrentStudyContext& theCurrentStudyContext();
