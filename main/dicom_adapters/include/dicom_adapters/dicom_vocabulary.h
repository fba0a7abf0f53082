// The words for the shared library's numbers (element types, VRs, pixel
// formats, job states, association codes) and for the program's own (service
// types, encryption modes, compression kinds, transfer results), and the short
// texts of tags, SOP classes, elements and images for logs and screens.
// Texts pass through the translator except the names of compression kinds,
// encryption modes and the "Unknown %lu" fall-backs. None fails.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

CString GetElementTypeName(long code);
// The two letters of the VR; "Invalid" for 0.
CString GetVrName(long vr);
CString GetVrDescription(long vr);
CString GetVrNameAndDescription(long vr);
CString GetPixelFormatName(unsigned long code);
BOOL IsGrayscalePixelFormat(unsigned long code);
CString GetJobStateName(long state);
CString GetAssociationPduTypeName(unsigned long type);
CString GetPresentationContextResultName(unsigned long result);
CString GetPresentationContextItemTypeName(unsigned long type);
// Names of the set bits (storage, retrieval, worklist, printer) joined.
CString GetServiceTypeNames(unsigned long flags, const char* separator);
CString GetEncryptionModeName(unsigned long mode);
CString GetCompressionKindName(unsigned long kind);
// The detail is appended as it is, after two blanks when there is a text.
CString GetTransferResultText(long code, const char* detail);

// "%04X<separator>%04X".
CString FormatTag(uint32_t tag, char separator);
// The dictionary's keyword, or "(gggg,eeee)" for a tag it does not know.
CString LookupTagKeyword(uint32_t tag);
CString GetTagKeyword(uint32_t tag);
// "(gggg:eeee) - Keyword".
CString FormatTagWithName(uint32_t tag);
CString GetDicomClassName(const char* uid);
// The template with %n / %N (name, upper-case name) and %u / %U (UID)
// filled; the bare UID when the dictionary does not know it.
CString FormatDicomClass(const char* uid, const char* templateText);
CString GetElementUidText(const Ko::Dicom::Element& element, BOOL allValues, const char* separator,
                          const char* templateText);

CString FormatPatientStudySummary(const Ko::Dicom::Dataset& dataset, const char* separator);
CString FormatImageSummary(const Ko::Dicom::Dataset& dataset, const char* separator);
// "(gggg:eeee) - Keyword   Type(...) VR(XX - ...) Value(...)".
CString FormatElementDump(const Ko::Dicom::Element& element);
CString FormatDatasetElementDump(const Ko::Dicom::Dataset& dataset, uint32_t tag);
