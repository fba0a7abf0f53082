// The patient code tables of human and veterinary practice: species (eight,
// SNOMED codes), breeds (the SNOMED breeds, then the numbered dog, cat and
// horse breeds "ACAN-", "AFEL-", "AEQU-" read from a data file delivered
// with the program) and the military branches. Codes and descriptions
// compare without regard to case; items are written with the scheme "SRT".
#pragma once

#include <cstddef>
#include <vector>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

struct DicomCodeEntry {
    const char* code;
    const char* description;
};

const DicomCodeEntry* FindSpeciesEntryByCode(const char* code);
const DicomCodeEntry* FindSpeciesEntryByDescription(const char* text);
CString GetSpeciesGroupName(const char* code);
CString GetSpeciesGroupNameOrHuman(const DicomCodeEntry* entry);
int GetSpeciesDentition(const char* code);
int GetSpeciesKind(const char* code);
int ListSpeciesGroups(std::vector<const DicomCodeEntry*>& entries);

// The numbered breeds, "code<TAB>description" or "code description" per
// line in stored order; replaces those read before. Returns the count read.
int LoadNumberedBreeds(const char* path);
// The file read at first use: "NumberedBreeds.txt" in the program's folder.
constexpr const char* kNumberedBreedsFileName = "NumberedBreeds.txt";
size_t GetBreedCount();
const DicomCodeEntry* GetBreedEntry(size_t index);
const DicomCodeEntry* FindBreedEntryByCode(const char* code);
const DicomCodeEntry* FindBreedEntryByDescription(const char* text);
// SNOMED codes: "L-" codes and the numeric codes of SNOMED CT.
bool IsSnomedBreedCode(const char* code);
CString GetSpeciesCodeOfBreed(const DicomCodeEntry* breed);
int ListBreedsOfSpecies(const char* speciesCode, std::vector<const DicomCodeEntry*>& entries, BOOL sort);
void FilterBreedList(std::vector<const DicomCodeEntry*>& entries, BOOL keepSnomed, BOOL keepNumbered);
CString GetBreedShortName(const DicomCodeEntry* breed);
CString GetBreedShortNameByCode(const char* code);
int CompareSpeciesCodes(const char* a, const char* b);
int CompareBreedCodes(const char* a, const char* b);

const DicomCodeEntry* FindPatientSpeciesEntry(const Ko::Dicom::Dataset& dataset);
CString GetPatientSpeciesCode(const Ko::Dicom::Dataset& dataset);
int GetPatientSpeciesGroupIndex(const Ko::Dicom::Dataset& dataset);
CString GetPatientSpeciesGroupNameFromDataset(const Ko::Dicom::Dataset& dataset);
const DicomCodeEntry* FindPatientBreedEntry(const Ko::Dicom::Dataset& dataset);
CString GetPatientBreedCode(const Ko::Dicom::Dataset& dataset);
CString GetPatientBreedShortName(const Ko::Dicom::Dataset& dataset);
// The text the image and patient records keep: the description element
// ((0010,2201), (0010,2292)) when it has a value, else the description of
// the table entry the code sequence names; empty when neither gives one.
CString GetPatientSpeciesDescription(const Ko::Dicom::Dataset& dataset);
CString GetPatientBreedDescription(const Ko::Dicom::Dataset& dataset);
BOOL SetPatientSpecies(const Ko::Dicom::Dataset& dataset, const char* code);
BOOL SetPatientBreed(const Ko::Dicom::Dataset& dataset, const char* code);
BOOL SetPatientSpeciesAndBreed(const Ko::Dicom::Dataset& dataset, const char* speciesCode, const char* breedCode);
BOOL RemovePatientSpecies(const Ko::Dicom::Dataset& dataset);
BOOL RemovePatientBreed(const Ko::Dicom::Dataset& dataset);
BOOL SetBranchOfService(const Ko::Dicom::Dataset& dataset, const char* text, BOOL create);
void SetMilitaryBranchList(CStringArray& list, BOOL detailed, BOOL international);
