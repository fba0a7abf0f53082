// CKoDicomLogging: the DICOM communication log, a COSPLogging that writes the
// objects of an exchange as indented blocks of lines (indents in steps of 5).
// Every line is formed first and written as plain text, so a percent sign in
// a value is written as it is; a log that is not open receives nothing.
// The blocks over the network client's records (server and printer
// definitions, transfer lists, result trees) are written by the client over
// a CKoDicomLogging& with the same conventions.
#pragma once

#include <vector>

#include "Ko/DicomAssociation.h"
#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "utility/logging.h"

class CKoDicomLogging : public COSPLogging {
public:
    CKoDicomLogging() = default;
    ~CKoDicomLogging() override;

    void LogImageInfo(int indent, const char* title, const Ko::Dicom::Dataset& dataset);
    void LogImageInfo(const char* title, const Ko::Dicom::Dataset& dataset) { LogImageInfo(0, title, dataset); }
    // The element lines only with the full flag.
    void LogDataset(int indent, const char* title, const Ko::Dicom::Dataset& dataset, BOOL full);
    void LogDataset(const char* title, const Ko::Dicom::Dataset& dataset, BOOL full)
    {
        LogDataset(0, title, dataset, full);
    }
    void LogDatasetList(int indent, const char* title, const std::vector<Ko::Dicom::Dataset>& datasets, BOOL full);
    void LogDatasetList(const char* title, const std::vector<Ko::Dicom::Dataset>& datasets, BOOL full)
    {
        LogDatasetList(0, title, datasets, full);
    }
    // Nothing at an indent of 50 or more: that bounds the nesting shown.
    void LogDatasetElements(int indent, const Ko::Dicom::Dataset& dataset, BOOL recurse);
    void LogElement(int indent, const Ko::Dicom::Element& element, BOOL recurse);
    // The request, then the response parameters.
    void LogAssociation(int indent, const char* title, const Ko::Dicom::Association& association);
    void LogAssociation(const char* title, const Ko::Dicom::Association& association)
    {
        LogAssociation(0, title, association);
    }
    void LogAssociationData(int indent, const char* title, const Ko::Dicom::AssociationData& data);
    void LogAssociationData(const char* title, const Ko::Dicom::AssociationData& data)
    {
        LogAssociationData(0, title, data);
    }
    void LogPresentationContext(int indent, const Ko::Dicom::PresentationContext& context);
    void LogPresentationContext(const Ko::Dicom::PresentationContext& context) { LogPresentationContext(0, context); }

private:
    void Line(int indent, const CString& text);
};

// The full element dump of a dataset in a log file of its own in the
// temporary folder ("<name>..." or "DICOM..." with the extension LOG),
// keeping the caller's count of such files.
void WriteDatasetLogFile(const Ko::Dicom::Dataset& dataset, const char* name, int count);
