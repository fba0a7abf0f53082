// The DICOM modality vocabulary and the fixed Body Part Examined list, and
// the controls that offer them. Three tables are searched in order: the main
// one (the only one that lists, sorts and fills controls walk), one added
// code and the retired codes, which are still recognised when read from
// older images. Entries are static: controls keep their address as item data.
#pragma once

#include "platform/afx.h"

class CListCtrl;
class CComboBox;
class COCTRLP2StringComboBox;

struct KRMModalityEntry {
    const char* code;
    const char* description;
    const char* sopClassUid;  // "" when no class stands for the modality
};

using KRMModalityEntryArray = CArray<const KRMModalityEntry*, const KRMModalityEntry*>;

constexpr int kModalityMainCount = 62;
constexpr int kBodyPartCount = 24;

// The main-table entry at the index; nullptr outside 0..61.
const KRMModalityEntry* GetModalityEntry(int index);
// The first entry whose code equals the text ignoring case: main, added,
// then retired.
const KRMModalityEntry* FindModalityEntry(const char* code);
CString GetModalityDescription(const char* code);
// The SOP class that stands for a modality code when an image record names
// only its modality; empty when unknown or when no class stands for it.
CString GetModalitySopClassUid(const char* code);
// mainOnly: the added and retired codes do not count.
bool IsKnownModality(const char* code, bool mainOnly);

// Appends the 62 main entries, then sorts when asked.
void ListModalities(KRMModalityEntryArray& entries, bool sort, bool byDescription);
// Appends the code's entry when it is known, then sorts when asked.
void AddModalityEntry(KRMModalityEntryArray& entries, const char* code, bool sort, bool byDescription);
// Translated descriptions or codes, compared byte for byte.
void SortModalityEntries(KRMModalityEntryArray& entries, bool byDescription);

void FillModalityListCtrl(CListCtrl* list, bool checkBoxes, bool designationFirst);
void CheckModalitiesInListCtrl(CListCtrl* list, const CStringArray& codes);
// Empties the array first; returns the count of ticked codes.
int GetCheckedModalities(CListCtrl* list, CStringArray& codes);

void FillModalityCombo(COCTRLP2StringComboBox* combo, bool addBlank, const char* code, bool descriptionFirst);
void AddModalityComboItem(COCTRLP2StringComboBox* combo, const char* code, bool descriptionFirst);
void AddBlankModalityComboItem(COCTRLP2StringComboBox* combo);
// The code's item, else item 0; an empty code selects the blank item.
void SelectModalityComboItem(COCTRLP2StringComboBox* combo, const char* code);
// Empty for no selection or the blank item.
CString GetComboSelectedModality(COCTRLP2StringComboBox* combo);

// "JAW" for IO and PX, "SKULL" for DX, else empty.
CString GetDefaultBodyPart(const char* modality);
const char* GetBodyPartName(int index);  // nullptr outside 0..23
// The blank item (" ", data -1) first when asked, then the 24 parts with
// their indexes as data.
void FillBodyPartCombo(CComboBox* combo, bool addBlank);
// With lock, a modality that has a default body part shows it and disables
// the combo; otherwise the given part (or the blank item) is selected.
void SelectBodyPartCombo(CComboBox* combo, const char* modality, const char* bodyPart, bool lock);
CString GetComboSelectedBodyPart(CComboBox* combo);
