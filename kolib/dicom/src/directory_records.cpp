// The record-building rules of DICOMDIR directories: the record type of an
// instance class, the attributes each record type takes from the instance,
// the keys by which a record is found again, and the file references.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "Ko/DicomDictionary.h"
#include "kodicom/dictionary.h"
#include "kodicom/directory.h"
#include "kodicom/element.h"
#include "kodicom/vr.h"

namespace Vu::Dicom {
namespace {

using ko::dicom::element_value;
using ko::dicom::value_type;

constexpr uint32_t kRecordType = 0x00041430;
constexpr uint32_t kRecordReferencedFileId = 0x00041500;
constexpr uint32_t kRecordReferencedClass = 0x00041510;
constexpr uint32_t kRecordReferencedInstance = 0x00041511;
constexpr uint32_t kRecordSpecificCharacterSet = 0x00080005;

// What one record type asks for: the tags copied from the instance, the tags that must agree for a
// record to be found again, and whether the record names a file. An empty copied list makes
// MakeRecordDataset write a PRIVATE record.
struct RecordRule {
    const char* type;
    std::vector<uint32_t> copied;
    std::vector<uint32_t> keys;
    bool fileReferences;
};

// Built on the first call and constant afterwards, so the pointers RuleOf returns into it stay
// good.
const std::vector<RecordRule>& Rules()
{
    static const std::vector<RecordRule> rules = {
        {"PATIENT", {0x00100010, 0x00100020, 0x00100040, 0x00100030}, {0x00100010, 0x00100020}, false},
        {"STUDY", {0x00080020, 0x00080030, 0x0020000D, 0x00081030, 0x00200010, 0x00080050}, {0x0020000D, 0x00200010},
         false},
        {"SERIES", {0x00080060, 0x0020000E, 0x00200011}, {0x00080060, 0x0020000E}, false},
        {"IMAGE", {0x00200013, 0x00880200}, {0x00200013, 0x00080018}, true},
        {"ENCAP DOC",
         {0x00080023, 0x00080033, 0x00200013, 0x00420010, 0x0040E001, 0x0040A043, 0x00420012},
         {0x00200013, 0x00420010},
         true},
        {"PRESENTATION",
         {0x00700082, 0x00700083, 0x00200013, 0x00700080, 0x00700081, 0x0040A043, 0x00700087, 0x00700084,
          0x00700086, 0x00081115, 0x00700402},
         {0x00200013, 0x00700080},
         true},
        {"PALETTE", {0x00700080, 0x00700081}, {0x00700080, 0x00700081}, false},
        {"HANGING PROTOCOL",
         {0x00720002, 0x00720004, 0x00720006, 0x0072000A, 0x0072000C, 0x00720014, 0x0072000E},
         {0x00720002, 0x00720004},
         false},
        {"IMPLANT", {}, {0x00080070, 0x00221095, 0x00221097}, true},
        {"IMPLANT ASSY", {}, {0x00080070, 0x00760001}, true},
        {"IMPLANT GROUP", {}, {0x00780001, 0x00780020}, true},
    };
    return rules;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts keep characters above 127 from reaching toupper as negative numbers, which it does
    // not allow.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Gives null for a type without a rule, PRIVATE among them. Records are made with an exact
// comparison and looked up without regard to case.
const RecordRule* RuleOf(std::string_view type, bool ignoreCase)
{
    for (const RecordRule& rule : Rules())
        if (ignoreCase ? SameIgnoringCase(rule.type, type) : type == rule.type)
            return &rule;
    return nullptr;
}

// Puts one element with one value for each string, so the components of a file ID become separate
// values. An empty list gives an element without values.
void PutText(Dataset& dataset, uint32_t tag, uint16_t vr, std::vector<std::string> values)
{
    element_value value(value_type::text);
    for (std::string& text : values)
        value.append_text(text);
    Ko::Handle<Element> element = Element::CreateWithValue(tag, vr, std::move(value));
    if (!element.Get())
        throw std::bad_alloc();
    dataset.Put(std::move(element));
}

// The components of a file ID: split at each backslash; adjacent or leading
// backslashes give empty components, a trailing one none.
std::vector<std::string> Components(const std::string& fileId)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < fileId.size()) {
        const size_t end = fileId.find('\\', start);
        if (end == std::string::npos) {
            parts.push_back(fileId.substr(start));
            break;
        }
        parts.push_back(fileId.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Puts the instance's own element handle into the record under the same tag. An attribute the
// instance lacks is left out of the record, with no empty element in its place.
void CopyShared(Dataset& record, const Dataset& instance, uint32_t tag)
{
    const Dataset::ElementHandle* found = nullptr;
    const size_t at = instance.LowerBound(tag);
    // LowerBound gives the first position not below the tag, which may be the end or a different
    // tag, so both are checked.
    if (at < instance.Size() && instance.Elements()[at]->Tag() == tag)
        found = &instance.Elements()[at];
    if (found)
        record.Put(*found);
}

// A new element is needed because the values move to another tag, as from (0008,0016) to
// (0004,1510). Nothing is put when the source is absent.
void CopyValues(Dataset& record, const Dataset& instance, uint32_t from, uint32_t to)
{
    const Element* source = instance.FindElement(from);
    if (!source)
        return;
    Ko::Handle<Element> element = Element::CreateWithValue(to, ko::dicom::vr::UI, source->Value().copy());
    if (!element.Get())
        throw std::bad_alloc();
    record.Put(std::move(element));
}

// All keys must be present on both sides and equal in tag, VR and value. A STUDY record with the
// right (0020,000D) still does not match if (0020,0010) is missing from either dataset.
bool KeysMatch(const RecordRule& rule, const Dataset& record, const Dataset& instance)
{
    for (uint32_t key : rule.keys) {
        const Element* a = instance.FindElement(key);
        const Element* b = record.FindElement(key);
        if (!a || !b || !Element::Equals(*a, *b))
            return false;
    }
    return true;
}

}  // namespace

// The order of the tests decides for a class with several kind bits: storage with both image and
// document gives IMAGE. A palette needs no storage bit. A class known to the dictionary but caught
// by none of these tests still goes on to the comparisons below.
std::string RecordTypeOfClass(std::string_view uid)
{
    if (const ko::dicom::uid_entry* entry = ko::dicom::lookup_uid(uid)) {
        const uint32_t kind = entry->kind;
        if ((kind & Ko::Dicom::UidKindStorage) && (kind & Ko::Dicom::UidKindImage))
            return "IMAGE";
        if ((kind & Ko::Dicom::UidKindStorage) && (kind & Ko::Dicom::UidKindDocument))
            return "ENCAP DOC";
        if ((kind & Ko::Dicom::UidKindStorage) && (kind & Ko::Dicom::UidKindPresentationState))
            return "PRESENTATION";
        if (kind & Ko::Dicom::UidKindPalette)
            return "PALETTE";
    }
    if (uid == "1.2.840.10008.5.1.4.38.1")
        return "HANGING PROTOCOL";
    if (uid == "1.2.840.10008.5.1.4.43.1")
        return "IMPLANT";
    if (uid == "1.2.840.10008.5.1.4.44.1")
        return "IMPLANT ASSY";
    if (uid == "1.2.840.10008.5.1.4.45.1")
        return "IMPLANT GROUP";
    // An empty type has no rule, so MakeRecordDataset turns it into a PRIVATE record and
    // FindInList finds nothing for it.
    return {};
}

Ko::Handle<Dataset> MakeRecordDataset(const std::string& type, const Dataset& instance, const std::string* fileId)
{
    Ko::Handle<Dataset> made = Dataset::Create();
    if (!made.Get())
        throw std::bad_alloc();
    Dataset& record = *made.Get();
    // The match is exact: image in lower case has no rule and gives a PRIVATE record.
    const RecordRule* rule = RuleOf(type, false);
    // Implant records are made as PRIVATE records (and so never found again).
    const bool privateRecord = !rule || rule->copied.empty();
    PutText(record, kRecordType, ko::dicom::vr::CS, {privateRecord ? std::string("PRIVATE") : type});
    // The copied text keeps the instance's encoding, so the record needs the same character set;
    // the directory writer encodes each record by its own.
    CopyShared(record, instance, kRecordSpecificCharacterSet);
    if (!privateRecord)
        for (uint32_t tag : rule->copied)
            CopyShared(record, instance, tag);
    // The private test comes first, so rule is read only when it is not null. PATIENT, STUDY and
    // SERIES records ignore a given file ID, and without one no record gets references.
    if ((privateRecord || rule->fileReferences) && fileId) {
        PutText(record, kRecordReferencedFileId, ko::dicom::vr::CS, Components(*fileId));
        CopyValues(record, instance, 0x00080016, kRecordReferencedClass);
        CopyValues(record, instance, 0x00080018, kRecordReferencedInstance);
    }
    return made;
}

// Returns the first record in the list whose type and keys agree with the instance, or null. Only
// this list is searched, not the children. The pointer is borrowed: the list's handle keeps the
// record alive.
DirectoryRecord* FindInList(const RecordList& list, std::string_view type, const Dataset& instance)
{
    const RecordRule* rule = RuleOf(type, true);
    for (const RecordHandle& handle : list) {
        const Element* recordType = handle->Data().FindElement(kRecordType);
        if (!recordType || recordType->Value().empty())
            continue;
        const std::string& stored = recordType->Value().values<std::string>()[0];  // bad_value_access if not text
        if (type.empty() || !SameIgnoringCase(stored, type))
            continue;
        // A type without a rule has no keys to compare, so its records are never taken as found.
        if (rule && !SameIgnoringCase(type, "PRIVATE") && KeysMatch(*rule, handle->Data(), instance))
            return handle.Get();
    }
    return nullptr;
}

}  // namespace Vu::Dicom
