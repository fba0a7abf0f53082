// The attributes of a dataset as an XML document: one "Attribute" element per
// element with its values joined by "; ", sequences nested, binary and
// pixel data left out. Flags: 0x1 "Tag", 0x2 "Keyword", 0x4 "VR".
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class COXMLCodexElement;

constexpr unsigned kXmlExportTag = 0x1, kXmlExportKeyword = 0x2, kXmlExportVr = 0x4;

BOOL ExportDicomToXml(const Ko::Dicom::Dataset& dataset, const char* filePath, unsigned flags);
// False only for an empty dataset handle.
BOOL WriteDicomElementsToXml(const Ko::Dicom::Dataset& dataset, COXMLCodexElement* parent, unsigned flags);
