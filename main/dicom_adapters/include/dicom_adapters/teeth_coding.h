// The teeth an image shows, between the teeth selection record and the
// anatomic sequences of a dataset (SNOMED codes, scheme "SNM3"): one tooth
// code per tooth in the Primary Anatomic Structure Sequence, which this
// program writes, and the tooth-position codes of the Anatomic Region
// Modifier Sequence, which it only reads; the anatomic region, laterality and
// orientation that go with the teeth. Codes, meanings, lateralities and
// modalities compare without regard to case; a null handle gives the empty
// result and writes nothing.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "utility/teeth_selection.h"

constexpr const char* kMaxillaAndMandibleMeaning = "Maxilla and mandible";
constexpr const char* kMaxillaAndMandibleCode = "T-D1217";
constexpr const char* kHeadMeaning = "Head";
constexpr const char* kHeadCode = "T-11100";
constexpr const char* kAnatomyCodingScheme = "SNM3";

// Modifier codes first (when any gives teeth), else the tooth codes.
tagOSPTeethSelection GetTeethSelectionFromDataset(const Ko::Dicom::Dataset& dataset);
BOOL WriteTeethSelectionToDataset(const Ko::Dicom::Dataset& dataset, const tagOSPTeethSelection* selection);
BOOL WriteTeethSelectionForModality(const Ko::Dicom::Dataset& dataset, const char* modality,
                                    const tagOSPTeethSelection* selection);
// Rewrites tooth-position codes as tooth codes (the modifiers stay); true
// when there were such codes.
BOOL NormaliseAnatomicCodes(const Ko::Dicom::Dataset& dataset);
BOOL HasRegionModifierTeeth(const Ko::Dicom::Dataset& dataset);
tagOSPTeethSelection DecodeToothCodeSequence(const Ko::Dicom::Element& sequence);
// The one bit of the item's tooth (Code Value, else Code Meaning), or 0 and 0.
void DecodeToothCodeItem(const Ko::Dicom::Dataset& item, uint32_t& permanent, uint32_t& deciduous);
// The permanent teeth of a modifier item, by the dataset's region and laterality.
void DecodeRegionModifierItem(const Ko::Dicom::Dataset& dataset, const Ko::Dicom::Dataset& item,
                              uint32_t& permanent, uint32_t& deciduous);
void WriteToothCodeSequence(const Ko::Dicom::Element& sequence, const tagOSPTeethSelection* selection);
void WriteTeethToPrimaryAnatomicStructure(const Ko::Dicom::Dataset& dataset, const tagOSPTeethSelection* selection);
void AppendToothCodeItem(const Ko::Dicom::Element& sequence, const char* meaning, const char* code);
BOOL SetSingleCodeItem(const Ko::Dicom::Element& sequence, const char* meaning, const char* code,
                       const char* scheme);
BOOL SetAnatomicRegion(const Ko::Dicom::Dataset& dataset, const char* meaning, const char* code, const char* scheme);
BOOL SetPrimaryAnatomicStructure(const Ko::Dicom::Dataset& dataset, const char* meaning, const char* code,
                                 const char* scheme);
Ko::Dicom::Element GetOrCreateAnatomicRegionSequence(const Ko::Dicom::Dataset& dataset);
Ko::Dicom::Element GetOrCreatePrimaryAnatomicStructureSequence(const Ko::Dicom::Dataset& dataset);
BOOL GetAnatomicRegionCodeItem(const Ko::Dicom::Dataset& dataset, CString& meaning, CString& code, CString& scheme);
CString GetAnatomicRegionMeaning(const Ko::Dicom::Dataset& dataset);
CString GetAnatomicRegionCode(const Ko::Dicom::Dataset& dataset);
// Fills an empty meaning, code or scheme of the region; writes the default
// region when there is none and writeWhenAbsent is set.
BOOL CompleteAnatomicRegion(const Ko::Dicom::Dataset& dataset, BOOL writeWhenAbsent, const char* meaning,
                            const char* code);
CString GetImageLaterality(const Ko::Dicom::Dataset& dataset);
// "L", "R" or "B" (both sides or none); empty for a null selection.
CString GetTeethLaterality(const tagOSPTeethSelection* selection);
// "H", then "L"/"R" for one side only, then "A"/"P" for one direction only,
// joined by ";".
CString GetTeethPatientOrientation(const tagOSPTeethSelection* selection);
// 0 intraoral, 1 panoramic, 2 skull or head DX, else -1.
int GetDentalImageClass(const Ko::Dicom::Dataset& dataset);
BOOL IsGhostedIntraoralWithTeeth(const Ko::Dicom::Dataset& dataset);
