/*
 * Maps veterinary species and breeds between codes, descriptions and the DICOM attributes that
 * store them, and fills the list of military branches. Species come from a fixed table; breeds
 * come from a generated table joined with entries read from a text file, loaded on first use
 * behind a mutex. Lookups return pointers into these tables and not copies. Reading a patient
 * tries the code sequence before the free-text description, while writing sets both, so the two
 * agree. Unknown species fall back to human values in several helpers.
 */
#include "dicom_adapters/patient_codes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>

#include "breed_table_snomed.h"
#include "dicom_adapters/dicom_values.h"
#include "utility/folders_names.h"
#include "utility/string_array.h"
#include "utility/string_functions_trim.h"

using Ko::Dicom::Dataset;
using Ko::Dicom::Element;

namespace {

// One species with the values its getters return. The human row uses 0 for dentition and kind,
// which is also what those getters give for an unknown code.
struct SpeciesRow {
    DicomCodeEntry entry;
    const char* group;
    int dentition;
    int kind;
};

// The rows have static storage, so pointers to their entries stay valid for the life of the
// program. Their order decides which row wins a partial description match.
const SpeciesRow kSpecies[] = {
    {{"L-80100", "Bovine species"}, "Bovine", 1, 5},   {{"L-80700", "Canine species"}, "Canine", 3, 3},
    {{"L-80200", "Caprine species"}, "Caprine", 1, 6}, {{"L-80400", "Equine species"}, "Equine", 4, 4},
    {{"L-80A00", "Feline species"}, "Feline", 2, 2},   {{"L-85B00", "Homo sapiens"}, "Human", 0, 0},
    {{"L-80300", "Ovine species"}, "Ovine", 1, 7},     {{"L-80500", "Porcine species"}, "Porcine", 1, 8},
};

constexpr uint32_t kSpeciesDescription = 0x00102201;
constexpr uint32_t kSpeciesSequence = 0x00102202;
constexpr uint32_t kBreedDescription = 0x00102292;
constexpr uint32_t kBreedSequence = 0x00102293;
constexpr uint32_t kBranchOfService = 0x00101081;
constexpr uint32_t kCodeValue = 0x00080100;
constexpr uint32_t kCodingScheme = 0x00080102;
constexpr uint32_t kCodeMeaning = 0x00080104;

bool EqualNoCase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// An empty part is contained in any text, so callers that could pass one have to rule it out
// first.
bool ContainsNoCase(const char* text, const char* part)
{
    if (!text || !part)
        return false;
    // Both copies are lowered through unsigned char, since tolower is undefined for negative char
    // values.
    std::string t = text, p = part;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return std::tolower(c); });
    return t.find(p) != std::string::npos;
}

// The breed table: the generated SNOMED part followed by the numbered part.
struct BreedTable {
    std::mutex lock;
    // Set on the first load attempt whether or not the file could be read, so a missing file is
    // not tried again at each lookup.
    bool loaded = false;
    std::deque<std::string> texts;  // stable storage of the numbered entries
    // The entries hold raw pointers, into the generated table or into texts, and do not own their
    // strings.
    std::vector<DicomCodeEntry> entries;
};

BreedTable& Breeds()
{
    // A function-local static is built on first use, and C++ guarantees that this happens once
    // even with several threads.
    static BreedTable table;
    return table;
}

// The caller holds table.lock, as for LoadLocked. The generated entries come first, so they win
// when a code or description appears in both parts.
void RebuildLocked(BreedTable& table, const std::vector<DicomCodeEntry>& numbered)
{
    table.entries.assign(kSnomedBreeds, kSnomedBreeds + kSnomedBreedCount);
    table.entries.insert(table.entries.end(), numbered.begin(), numbered.end());
}

// Replaces the numbered entries with those in the file and returns how many were read. If the file
// cannot be opened the count is 0 and the generated breeds are still available.
int LoadLocked(BreedTable& table, const char* path)
{
    table.loaded = true;
    table.texts.clear();
    std::vector<DicomCodeEntry> numbered;
    std::ifstream in(path ? path : "");
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of Windows line endings in place, where it would
        // become part of the description.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The code ends at the first tab or space. Lines with no separator, or starting with one,
        // are skipped; "101  Mixed dog" gives the code "101" and the description "Mixed dog".
        const size_t cut = line.find_first_of("\t ");
        if (cut == std::string::npos || cut == 0)
            continue;
        // Appending to a deque does not move its existing elements, so the c_str pointers stay
        // good as more lines arrive. In a growing vector the strings could move and short ones
        // would take their characters with them.
        table.texts.push_back(line.substr(0, cut));
        const char* code = table.texts.back().c_str();
        size_t start = line.find_first_not_of("\t ", cut);
        // A code followed by nothing but separators is kept with an empty description, not
        // dropped.
        table.texts.push_back(start == std::string::npos ? std::string() : line.substr(start));
        numbered.push_back({code, table.texts.back().c_str()});
    }
    RebuildLocked(table, numbered);
    return static_cast<int>(numbered.size());
}

const std::vector<DicomCodeEntry>& BreedEntries()
{
    BreedTable& table = Breeds();
    std::lock_guard<std::mutex> guard(table.lock);
    // The test and the load share one lock, so two threads cannot both load. An earlier
    // LoadNumberedBreeds call also sets loaded, and the default file is then not read.
    if (!table.loaded) {
        const CString path = OSPGetApplicationFolder() + "/" + kNumberedBreedsFileName;
        LoadLocked(table, path);
    }
    return table.entries;
}

// Looks for an exact match in the whole table before trying partial ones, so a full description is
// not lost to an earlier row that merely contains it. "Canine" finds "Canine species" in the
// second pass. Case is ignored, and null or empty text finds nothing.
template <typename Entries>
const DicomCodeEntry* ByDescription(const Entries& entries, const char* text)
{
    if (!text || !*text)
        return nullptr;
    for (const auto& e : entries) {
        if (EqualNoCase(e.description, text))
            return &e;
    }
    for (const auto& e : entries) {
        if (ContainsNoCase(e.description, text))
            return &e;
    }
    return nullptr;
}

const SpeciesRow* SpeciesRowOf(const char* code)
{
    for (const SpeciesRow& row : kSpecies) {
        if (code && EqualNoCase(row.entry.code, code))
            return &row;
    }
    return nullptr;
}

// The code item of a one-item code sequence: value and meaning.
bool FirstCodeItem(const Dataset& dataset, uint32_t sequenceTag, CString& value, CString& meaning)
{
    // Returns true once a first item exists, even if its value and meaning are empty; otherwise
    // the two outputs are left untouched.
    const Element sequence = dataset.GetElement(sequenceTag);
    if (!sequence || sequence.GetCount() == 0)
        return false;
    const Dataset item = sequence.GetItem(0);
    if (!item)
        return false;
    value = GetDicomString(item, kCodeValue);
    meaning = GetDicomString(item, kCodeMeaning);
    return true;
}

// Stores the plain description and a sequence holding a single code item. The result reflects the
// writing of that item; when it fails, the description has already been set.
BOOL WriteCoded(const Dataset& dataset, const DicomCodeEntry& entry, uint32_t descriptionTag, uint32_t sequenceTag)
{
    SetDicomString(dataset, descriptionTag, entry.description, TRUE);
    const Element sequence = dataset.GetOrCreate(sequenceTag);
    if (!sequence)
        return FALSE;
    // Clearing removes earlier items, so the sequence does not keep an old code beside the new
    // one.
    sequence.Clear();
    Dataset item;
    if (!item || !sequence.SetItem(0, item))
        return FALSE;
    const BOOL meaning = SetDicomString(item, kCodeMeaning, entry.description, TRUE);
    const BOOL value = SetDicomString(item, kCodeValue, entry.code, TRUE);
    const BOOL scheme = SetDicomString(item, kCodingScheme, "SRT", TRUE);
    return meaning && value && scheme;
}

// Known entries are ordered by case-sensitive description. Null sorts after any entry and two
// nulls are equal, which puts unknown codes at the end of an ascending list.
int CompareEntries(const DicomCodeEntry* a, const DicomCodeEntry* b)
{
    if (!a)
        return b ? 1 : 0;
    if (!b)
        return -1;
    const int order = std::strcmp(a->description, b->description);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

const DicomCodeEntry* FindSpeciesEntryByCode(const char* code)
{
    const SpeciesRow* row = SpeciesRowOf(code);
    return row ? &row->entry : nullptr;
}

const DicomCodeEntry* FindSpeciesEntryByDescription(const char* text)
{
    std::vector<DicomCodeEntry> entries;
    for (const SpeciesRow& row : kSpecies)
        entries.push_back(row.entry);
    const DicomCodeEntry* found = ByDescription(entries, text);
    // The match points into the local vector, which is gone after the return. Looking it up again
    // by code yields the matching entry of the static table.
    return found ? FindSpeciesEntryByCode(found->code) : nullptr;
}

CString GetSpeciesGroupName(const char* code)
{
    const SpeciesRow* row = SpeciesRowOf(code);
    return row ? row->group : "Human";
}

// A null entry passes an empty code, which matches no row and so gives "Human".
CString GetSpeciesGroupNameOrHuman(const DicomCodeEntry* entry) { return GetSpeciesGroupName(entry ? entry->code : ""); }

int GetSpeciesDentition(const char* code)
{
    const SpeciesRow* row = SpeciesRowOf(code);
    return row ? row->dentition : 0;
}

int GetSpeciesKind(const char* code)
{
    const SpeciesRow* row = SpeciesRowOf(code);
    return row ? row->kind : 0;
}

int ListSpeciesGroups(std::vector<const DicomCodeEntry*>& entries)
{
    entries.clear();
    for (const SpeciesRow& row : kSpecies)
        entries.push_back(&row.entry);
    return static_cast<int>(entries.size());
}

// Reloading clears the stored texts and rebuilds the entries, so breed pointers and references
// obtained earlier must not be used afterwards.
int LoadNumberedBreeds(const char* path)
{
    BreedTable& table = Breeds();
    std::lock_guard<std::mutex> guard(table.lock);
    return LoadLocked(table, path);
}

size_t GetBreedCount() { return BreedEntries().size(); }

const DicomCodeEntry* GetBreedEntry(size_t index)
{
    const auto& entries = BreedEntries();
    // An index past the end gives null, so a caller can also step through the breeds until null is
    // returned.
    return index < entries.size() ? &entries[index] : nullptr;
}

const DicomCodeEntry* FindBreedEntryByCode(const char* code)
{
    if (!code)
        return nullptr;
    for (const DicomCodeEntry& e : BreedEntries()) {
        if (EqualNoCase(e.code, code))
            return &e;
    }
    return nullptr;
}

const DicomCodeEntry* FindBreedEntryByDescription(const char* text) { return ByDescription(BreedEntries(), text); }

// Accepts codes that start with "L-" in either case, or consist of digits alone: "L-80700" and
// "12345" pass, "B12" does not. Null and empty codes are rejected before all_of, which would be
// true for an empty range.
bool IsSnomedBreedCode(const char* code)
{
    if (!code || !*code)
        return false;
    if (strncasecmp(code, "L-", 2) == 0)
        return true;
    return std::all_of(code, code + std::strlen(code), [](char c) { return c >= '0' && c <= '9'; });
}

// Derives the species from words in the breed's description, as the entry itself holds no species.
// Null, or a description with none of the words, gives the human code.
CString GetSpeciesCodeOfBreed(const DicomCodeEntry* breed)
{
    if (!breed)
        return "L-85B00";
    struct Rule {
        const char* word;
        const char* code;
    };
    // The first matching rule wins and matching is by substring, so order matters: "Bovine"
    // contains "ovine" and "cattle" contains "cat", and each longer word must come before the
    // shorter one.
    static const Rule kRules[] = {
        {"Bovine", "L-80100"}, {"Ovine", "L-80300"},   {"Equine", "L-80400"}, {"Porcine", "L-80500"},
        {"Canine", "L-80700"}, {"Feline", "L-80A00"},  {"Caprine", "L-80200"}, {"cattle", "L-80100"},
        {"sheep", "L-80300"},  {"horse", "L-80400"},   {"pony", "L-80400"},    {"pig", "L-80500"},
        {"hog", "L-80500"},    {"dog", "L-80700"},     {"cat", "L-80A00"},     {"goat", "L-80200"},
    };
    for (const Rule& rule : kRules) {
        if (ContainsNoCase(breed->description, rule.word))
            return rule.code;
    }
    return "L-85B00";
}

// Refills the list with pointers into the breed table. A null species code is compared as empty
// text and matches no breed. Unsorted, the breeds stay in table order.
int ListBreedsOfSpecies(const char* speciesCode, std::vector<const DicomCodeEntry*>& entries, BOOL sort)
{
    entries.clear();
    for (const DicomCodeEntry& e : BreedEntries()) {
        if (GetSpeciesCodeOfBreed(&e).CompareNoCase(speciesCode ? speciesCode : "") == 0)
            entries.push_back(&e);
    }
    // The sort ignores case, and being stable it keeps table order among breeds with equal
    // descriptions.
    if (sort)
        std::stable_sort(entries.begin(), entries.end(), [](const DicomCodeEntry* a, const DicomCodeEntry* b) {
            return strcasecmp(a->description, b->description) < 0;
        });
    return static_cast<int>(entries.size());
}

void FilterBreedList(std::vector<const DicomCodeEntry*>& entries, BOOL keepSnomed, BOOL keepNumbered)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const DicomCodeEntry* e) {
                                     // Every entry belongs to one of two groups: whatever
                                     // IsSnomedBreedCode rejects is treated as numbered. With both
                                     // flags off the list ends up empty.
                                     return IsSnomedBreedCode(e->code) ? !keepSnomed : !keepNumbered;
                                 }),
                  entries.end());
}

// Cuts the description in front of an animal word: "Holstein cattle" is raised to upper case,
// CATTLE is found at 9, and the first 8 characters remain before OSPToTitleCase is applied.
CString GetBreedShortName(const DicomCodeEntry* breed)
{
    if (!breed)
        return CString();
    CString text = breed->description;
    text.MakeUpper();
    for (const char* word : {"CATTLE", "SHEEP", "HORSE", "PIG", "DOG", "CAT", "GOAT"}) {
        const int at = text.Find(word);
        // The character before the word is dropped too, normally a space. A word at position 0 is
        // left alone, as cutting there would leave no name.
        if (at >= 1)
            text = text.Left(at - 1);
    }
    text.Trim(' ');
    if (text.GetLength() >= 2)
        OSPToTitleCase(text);
    return text;
}

CString GetBreedShortNameByCode(const char* code) { return GetBreedShortName(FindBreedEntryByCode(code)); }

int CompareSpeciesCodes(const char* a, const char* b)
{
    return CompareEntries(FindSpeciesEntryByCode(a), FindSpeciesEntryByCode(b));
}

int CompareBreedCodes(const char* a, const char* b)
{
    return CompareEntries(FindBreedEntryByCode(a), FindBreedEntryByCode(b));
}

// A code item in the sequence settles the matter: its value is tried first, then its meaning. The
// plain description is consulted only when there is no item, not when the item is unknown.
const DicomCodeEntry* FindPatientSpeciesEntry(const Dataset& dataset)
{
    if (!dataset)
        return nullptr;
    CString value, meaning;
    if (FirstCodeItem(dataset, kSpeciesSequence, value, meaning)) {
        const DicomCodeEntry* byCode = FindSpeciesEntryByCode(value);
        return byCode ? byCode : FindSpeciesEntryByDescription(meaning);
    }
    const CString description = GetDicomString(dataset, kSpeciesDescription);
    return description.IsEmpty() ? nullptr : FindSpeciesEntryByDescription(description);
}

CString GetPatientSpeciesCode(const Dataset& dataset)
{
    const DicomCodeEntry* entry = FindPatientSpeciesEntry(dataset);
    return entry ? entry->code : "";
}

// The index is the dentition number of the species. Without a known species the code is empty and
// the result is 0.
int GetPatientSpeciesGroupIndex(const Dataset& dataset) { return GetSpeciesDentition(GetPatientSpeciesCode(dataset)); }

CString GetPatientSpeciesGroupNameFromDataset(const Dataset& dataset)
{
    return GetSpeciesGroupName(GetPatientSpeciesCode(dataset));
}

// Follows the same order as FindPatientSpeciesEntry, but searches the breed table and may
// therefore trigger its loading.
const DicomCodeEntry* FindPatientBreedEntry(const Dataset& dataset)
{
    if (!dataset)
        return nullptr;
    CString value, meaning;
    if (FirstCodeItem(dataset, kBreedSequence, value, meaning)) {
        const DicomCodeEntry* byCode = FindBreedEntryByCode(value);
        return byCode ? byCode : FindBreedEntryByDescription(meaning);
    }
    const CString description = GetDicomString(dataset, kBreedDescription);
    return description.IsEmpty() ? nullptr : FindBreedEntryByDescription(description);
}

CString GetPatientBreedCode(const Dataset& dataset)
{
    const DicomCodeEntry* entry = FindPatientBreedEntry(dataset);
    return entry ? entry->code : "";
}

CString GetPatientBreedShortName(const Dataset& dataset) { return GetBreedShortName(FindPatientBreedEntry(dataset)); }

// Both attributes go together, because a description left behind would still be found by
// FindPatientSpeciesEntry.
BOOL RemovePatientSpecies(const Dataset& dataset)
{
    if (!dataset)
        return FALSE;
    dataset.Remove(kSpeciesDescription);
    dataset.Remove(kSpeciesSequence);
    return TRUE;
}

BOOL RemovePatientBreed(const Dataset& dataset)
{
    if (!dataset)
        return FALSE;
    dataset.Remove(kBreedDescription);
    dataset.Remove(kBreedSequence);
    return TRUE;
}

// A null code changes nothing and gives FALSE, whereas a code not in the table, including an empty
// one, removes the stored species.
BOOL SetPatientSpecies(const Dataset& dataset, const char* code)
{
    if (!dataset || !code)
        return FALSE;
    const DicomCodeEntry* entry = FindSpeciesEntryByCode(code);
    if (!entry)
        return RemovePatientSpecies(dataset);
    return WriteCoded(dataset, *entry, kSpeciesDescription, kSpeciesSequence);
}

// Null and unknown codes are treated as in SetPatientSpecies, so an empty code clears the breed.
BOOL SetPatientBreed(const Dataset& dataset, const char* code)
{
    if (!dataset || !code)
        return FALSE;
    const DicomCodeEntry* entry = FindBreedEntryByCode(code);
    if (!entry)
        return RemovePatientBreed(dataset);
    return WriteCoded(dataset, *entry, kBreedDescription, kBreedSequence);
}

// A null code means that part stays as it is; pass an empty code to clear it.
BOOL SetPatientSpeciesAndBreed(const Dataset& dataset, const char* speciesCode, const char* breedCode)
{
    BOOL result = speciesCode ? SetPatientSpecies(dataset, speciesCode) : TRUE;
    if (!breedCode)
        return result;
    // The breed is written first in this expression, so a failed species write does not skip it
    // through short-circuiting.
    return SetPatientBreed(dataset, breedCode) && result;
}

BOOL SetBranchOfService(const Dataset& dataset, const char* text, BOOL create)
{
    return !!dataset && SetDicomString(dataset, kBranchOfService, text, create);
}

// Replaces the list. International and detailed together add 38 x 4 + 14 = 166 entries,
// international alone 38 + 1 = 39, detailed alone 14, and neither just "U.S. Military".
void SetMilitaryBranchList(CStringArray& list, BOOL detailed, BOOL international)
{
    static const char* const kPrefixes[] = {
        "Argentina", "Australian", "Belgian", "Brazilian", "British", "Canadian", "Chinese", "Cuban",
        "Danish", "Dutch", "Egyptian", "Finnish", "French", "German", "Greek", "Hellenic", "Hungarian",
        "Indian", "Irish", "Italian", "Japanese", "Mexican", "NATO", "New Zealand", "Norwegian", "Norwegian",
        "Portuguese", "Republic of China", "Romanian", "Russian", "Saudi Arabian", "Serbian", "South African ",
        "Spanish", "Swedish", "Swiss", "Turkish", "Other"};
    // Adjacent string literals merge silently when a comma is missing, which would lower the
    // count; the assertion turns that into a compile error. Adding a prefix means changing the
    // number as well.
    static_assert(std::size(kPrefixes) == 38);
    static const char* const kServices[] = {"Military", "Army", "Navy", "Air Force"};
    static const char* const kUnitedStates[] = {
        "Military", "Army", "Army Reserve", "Army National Guard", "Marine Corps", "Marine Corps Reserve", "Navy",
        "Navy Reserve", "Air Force", "Air Force Reserve", "Air National Guard", "Coast Guard", "Coast Guard Reserve",
        "Public Health Service"};
    static_assert(std::size(kUnitedStates) == 14);
    auto add = [&](const char* prefix, const char* name) {
        CString entry;
        entry.Format("%s %s", prefix, name);
        list.Add(entry);
    };
    list.RemoveAll();
    if (international) {
        for (const char* prefix : kPrefixes) {
            if (!detailed) {
                add(prefix, "Military");
                continue;
            }
            for (const char* service : kServices)
                add(prefix, service);
        }
    }
    if (detailed) {
        for (const char* branch : kUnitedStates)
            add("U.S.", branch);
    } else {
        add("U.S.", "Military");
    }
    // Sorting comes last, since the U.S. entries are added after the international ones.
    OSPSortStringArray(list, FALSE);
}

// Text stored in the dataset is returned as it stands, even if it matches no known species. The
// table's description is used only when that text is empty and the code sequence leads to an
// entry.
CString GetPatientSpeciesDescription(const Dataset& dataset)
{
    if (!dataset)
        return CString();
    const CString description = GetDicomString(dataset, kSpeciesDescription);
    if (!description.IsEmpty())
        return description;
    const DicomCodeEntry* entry = FindPatientSpeciesEntry(dataset);
    return entry ? CString(entry->description) : CString();
}

// Works like GetPatientSpeciesDescription, so the breed table is needed only when the dataset has
// no description of its own.
CString GetPatientBreedDescription(const Dataset& dataset)
{
    if (!dataset)
        return CString();
    const CString description = GetDicomString(dataset, kBreedDescription);
    if (!description.IsEmpty())
        return description;
    const DicomCodeEntry* entry = FindPatientBreedEntry(dataset);
    return entry ? CString(entry->description) : CString();
}
