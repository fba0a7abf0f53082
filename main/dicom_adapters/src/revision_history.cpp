/*
 * Records the previous values of changed elements as items of a dataset's Original Attributes
 * sequence, and reads that history back as entries or as audit text. Every recording function ends
 * up in ModifiedItem, which first migrates an older text form of the history and then supplies the
 * place to write. The caller's item handle ties recordings together: an empty handle starts a new
 * revision, and passing the filled handle on adds to the same one. Migration parses the old text
 * into entries and replays them through the same recording functions. Collecting reads both forms
 * into one array, from which the audit lines are built.
 */
#include "dicom_adapters/revision_history.h"

#include <cctype>
#include <cstdlib>

#include "Ko/DicomDictionary.h"
#include "controls/teeth_selection_functions.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/teeth_coding.h"
#include "utility/tooth_text.h"
#include "utility/translator.h"

namespace {

using Ko::Dicom::Dataset;
using Ko::Dicom::Element;
using Ko::Dicom::ValueKind;

constexpr uint32_t kOriginalAttributes = 0x04000561, kModifiedAttributes = 0x04000550;
constexpr uint32_t kSourceOfPrevious = 0x04000564, kModificationDateTime = 0x04000562;
constexpr uint32_t kModifyingSystem = 0x04000563, kReason = 0x04000565;
constexpr uint32_t kOperatorsName = 0x00081070, kInstitutionName = 0x00080080;
constexpr uint32_t kPrimaryAnatomicStructure = 0x00082228, kLegacyText = 0xC0000005;

// Packs the two letters with the first in the low byte, so "SQ" becomes 0x5153. Being constexpr,
// it can be used in case labels; the array length of 3 counts the terminator.
constexpr uint16_t Vr(const char (&letters)[3])
{
    return static_cast<uint16_t>(static_cast<uint8_t>(letters[0]) | (static_cast<uint8_t>(letters[1]) << 8));
}

// Set only while the legacy text is replayed, so the recordings it makes do
// not start another migration. Recording runs on the user-interface thread.
bool g_migrating = false;

// Zero means that no time was given and becomes the current time. Migrated entries whose date
// could not be read are therefore stamped with the time of the migration.
COleDateTime When(DATE when) { return when != 0 ? COleDateTime(when) : COleDateTime::GetCurrentTime(); }

// Appends a new dataset to the sequence and hands it out through item. Callers must test item, not
// the returned sequence, since an empty item is how failure shows.
Element AppendItem(const Element& sequence, Dataset& item)
{
    item = Dataset();
    if (!sequence || !item || !sequence.SetItem(sequence.GetCount(), item))
        item = Dataset(nullptr);
    return sequence;
}

// Starts a revision: creates the sequence on first use, appends an item, and fills in source,
// time, reason and operator. It also adds a first Modified Attributes item, so that the recordings
// that follow have somewhere to write.
Dataset AddOriginalAttributesItem(const Dataset& dataset, const char* user, DATE when)
{
    Element sequence = FindDicomElement(dataset, kOriginalAttributes);
    if (!sequence)
        sequence = dataset.GetOrCreate(kOriginalAttributes, Vr("SQ"));
    Dataset item(nullptr);
    AppendItem(sequence, item);
    if (!item)
        return item;
    SetElementText(item.GetOrCreate(kSourceOfPrevious, Vr("LO")), GetDicomString(dataset, kInstitutionName));
    SetElementDateTime(item.GetOrCreate(kModificationDateTime, Vr("DT")), When(when));
    // The element is created without being given a value.
    item.GetOrCreate(kModifyingSystem, Vr("LO"));
    SetElementText(item.GetOrCreate(kReason, Vr("CS")), "CORRECT");
    SetElementText(item.GetOrCreate(kOperatorsName, Vr("PN")), user ? user : "");
    const Element modified = item.GetOrCreate(kModifiedAttributes, Vr("SQ"));
    Dataset first(nullptr);
    AppendItem(modified, first);
    if (!first)
        return Dataset(nullptr);
    return item;
}

// The last Modified Attributes item of the revision, made when needed.
Dataset ModifiedItem(const Dataset& dataset, const char* user, DATE when, Dataset& item)
{
    if (!dataset)
        return Dataset(nullptr);
    // Migration comes before the new item is made, so the old revisions precede it in the
    // sequence. Migration itself records through this function, and the flag is what stops the two
    // from calling each other without end. If the old text cannot be parsed completely, nothing is
    // recorded.
    if (!g_migrating && !MigrateLegacyRevisions(dataset))
        return Dataset(nullptr);
    // The new item is handed back through the reference, so the caller's next recording lands in
    // the same revision. User and time are used just at this point; on later calls with a filled
    // item they have no effect.
    if (!item) {
        item = AddOriginalAttributesItem(dataset, user, when);
        if (!item)
            return Dataset(nullptr);
    }
    const Element sequence = item.GetOrCreate(kModifiedAttributes, Vr("SQ"));
    if (!sequence)
        return Dataset(nullptr);
    if (sequence.GetCount() == 0) {
        Dataset added(nullptr);
        AppendItem(sequence, added);
        return added;
    }
    return sequence.GetItem(sequence.GetCount() - 1);
}

// Gives 0 when the lookup fails. That matches no date or time case in RecordElementChange, so such
// tags are recorded as text.
uint16_t DictionaryVr(uint32_t tag)
{
    Ko::Dicom::TagInfo info{};
    return SUCCEEDED(Ko_LookupDicomTag(tag, nullptr, &info)) ? info.vr : 0;
}

// Admits the kinds that are compared and recorded by their text. Sequences, byte values and pixel
// fragments are left out of the comparison of two datasets.
bool IsRecordedKind(ValueKind kind)
{
    return kind == ValueKind::Text || kind == ValueKind::Signed || kind == ValueKind::Unsigned ||
           kind == ValueKind::Float;
}

CString TeethText(const Dataset& dataset, const tagOSPTeethSelection& teeth)
{
    CString text;
    // When a dataset is given, its present species is used for the description instead of the one
    // in the decoded selection.
    const UINT species = !!dataset ? GetTeethSelectionFromDataset(dataset).species : teeth.species;
    OSPGetTeethDescriptionFromMasks(text, teeth.adultTeeth, teeth.deciduousTeeth, species, "", teeth.adultFormat,
                                    teeth.deciduousFormat);
    return text;
}

// "name(value)" with both parts at least one character.
bool SplitItem(const CString& text, CString& name, CString& value)
{
    // The name ends at the first opening parenthesis and the value runs to the last character, so
    // parentheses inside the value survive: "A(b(c))" gives "A" and "b(c)". The length test
    // demands at least one character between the outer pair.
    const int open = text.Find('(');
    if (open < 1 || text.GetLength() < open + 3 || text[text.GetLength() - 1] != ')')
        return false;
    name = text.Left(open);
    value = text.Mid(open + 1, text.GetLength() - open - 2);
    return !value.IsEmpty();
}

// Reads eight digits as year, month and day, and gives 0 for anything else. The digits are checked
// first because atoi would accept a partly numeric text. The date object then rejects impossible
// days: "20240229" is valid, "20230229" gives 0.
DATE LegacyDate(const CString& text)
{
    if (text.GetLength() != 8)
        return 0;
    for (int i = 0; i < 8; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return 0;
    const int year = std::atoi(text.Left(4)), month = std::atoi(text.Mid(4, 2)), day = std::atoi(text.Mid(6, 2));
    COleDateTime date(year, month, day, 0, 0, 0);
    return date.GetStatus() == COleDateTime::valid ? static_cast<DATE>(date) : 0;
}

void ParseBlock(const CString& block, CKoDicomRevisionArray& entries)
{
    // REV(head):items, case ignored.
    if (block.GetLength() < 8 || block.Left(4).CompareNoCase("REV(") != 0)
        return;
    // The search starts behind "REV(", and a close of at least 5 requires a head of one or more
    // characters. For "REV(20240105:u1):Invert(1)" close is 15, the head is "20240105:u1" and the
    // items are "Invert(1)". A head without a colon is all date and leaves the user empty.
    const int close = block.Find("):", 4);
    if (close < 5 || close + 2 >= block.GetLength())
        return;
    const CString head = block.Mid(4, close - 4);
    const CString items = block.Mid(close + 2);
    tagKoDicomRevisionDescription entry;
    const int colon = head.Find(':');
    entry.modified = LegacyDate(colon >= 0 ? head.Left(colon) : head);
    entry.user = colon >= 0 ? head.Mid(colon + 1) : CString();
    int start = 0;
    // Equality is allowed so that a text ending in a semicolon gets one more pass with an empty
    // piece, which SplitItem rejects. The loop still ends, because start moves to one past the end
    // found. Pieces not of the form name(value) are skipped.
    while (start <= items.GetLength()) {
        int end = items.Find(';', start);
        if (end < 0)
            end = items.GetLength();
        CString name, value;
        if (SplitItem(items.Mid(start, end - start), name, value)) {
            tagKoDicomRevisionDescription item = entry;
            item.description = name;
            item.previousValue = value;
            // A colon marks the name as a tag. Its letters and digits are joined and read as
            // hexadecimal, so "0010:0020" becomes 0x00100020. Names without a colon stay
            // operations, told apart by their description.
            if (name.Find(':') >= 0) {
                CString digits;
                for (int i = 0; i < name.GetLength(); ++i)
                    if (std::isalnum(static_cast<unsigned char>(name[i])))
                        digits += name[i];
                item.tag = static_cast<uint32_t>(std::strtoul(digits, nullptr, 16));
            }
            entries.Add(item);
        }
        start = end + 1;
    }
}

}  // namespace

BOOL RecordPreviousValue(const Dataset& dataset, const char* user, DATE when, uint32_t tag, const char* previous,
                         Dataset& item)
{
    const Dataset modified = ModifiedItem(dataset, user, when, item);
    if (!modified)
        return FALSE;
    // Image operations accumulate within a revision: recording "Invert" and then "FlipH" into the
    // same item leaves "Invert; FlipH". For other tags the text is set anew, so a second recording
    // of the same tag replaces the first.
    if (tag == kImageOperationsTag) {
        Element operations = modified.GetElement(tag);
        CString list = !!operations ? GetElementText(operations, TRUE, "; ") : CString();
        if (!list.IsEmpty())
            list += "; ";
        list += previous ? previous : "";
        // An element of VR UN is dropped and created again as LT. The list was read from it above,
        // so that step has to stay ahead of the removal.
        if (!!operations && operations.GetVR() == Vr("UN"))
            modified.Remove(tag);
        operations = modified.GetOrCreate(tag, Vr("LT"));
        return !!operations && SetElementText(operations, list);
    }
    const Element element = modified.GetOrCreate(tag);
    return !!element && SetElementText(element, previous ? previous : "");
}

BOOL RecordPreviousDate(const Dataset& dataset, const char* user, DATE when, uint32_t tag, DATE previous,
                        Dataset& item)
{
    const Dataset modified = ModifiedItem(dataset, user, when, item);
    if (!modified)
        return FALSE;
    const Element element = modified.GetOrCreate(tag);
    if (!element)
        return FALSE;
    // Here zero means there was no previous value and is stored as empty text; it does not become
    // the current time as it does in When.
    if (previous == 0)
        return SetElementText(element, "");
    const COleDateTime date(previous);
    // The stored element's own VR picks the form, so one DATE can be written as a time, a date
    // with time, or a plain date.
    switch (element.GetVR()) {
    case Vr("TM"): return SetElementTime(element, date);
    case Vr("DT"): return SetElementDateTime(element, date);
    default: return SetElementDate(element, date);
    }
}

BOOL RecordPreviousTeeth(const Dataset& dataset, const char* user, DATE when, const tagOSPTeethSelection& previous,
                         Dataset& item)
{
    const Dataset modified = ModifiedItem(dataset, user, when, item);
    if (!modified)
        return FALSE;
    tagOSPTeethSelection teeth = previous;
    // An empty selection still has to show as a teeth entry.
    if (teeth.adultTeeth == 0 && teeth.deciduousTeeth == 0)
        teeth.adultTeeth = 1;
    WriteTeethToPrimaryAnatomicStructure(modified, &teeth);
    return TRUE;
}

// Chooses the recorder by the dictionary VR of the tag, since previous may be empty and have no VR
// to ask. An empty previous turns into 0 or an empty text, and both end as an element with empty
// text.
BOOL RecordElementChange(const Dataset& dataset, const char* user, DATE when, uint32_t tag, const Element& previous,
                         Dataset& item)
{
    switch (DictionaryVr(tag)) {
    case Vr("DT"):
        return RecordPreviousDate(dataset, user, when, tag, !!previous ? GetElementDateTime(previous) : 0, item);
    case Vr("DA"):
        return RecordPreviousDate(dataset, user, when, tag, !!previous ? GetElementDate(previous) : 0, item);
    case Vr("TM"):
        return RecordPreviousDate(dataset, user, when, tag, !!previous ? GetElementTime(previous) : 0, item);
    default:
        return RecordPreviousValue(dataset, user, when, tag,
                                   !!previous ? GetElementText(previous, TRUE, "; ") : CString(), item);
    }
}

BOOL RecordRotation(const Dataset& dataset, const char* user, DATE when, double angle, Dataset& item)
{
    CString name("Rotate");
    // An angle of 0 leaves the plain name "Rotate", which migration uses for its Orient entries;
    // an angle of 90 gives "Rotate 90.00".
    if (angle != 0)
        name.Format("Rotate %0.2lf", angle);
    return RecordImageOperation(dataset, user, when, name, item);
}

BOOL RecordInvert(const Dataset& dataset, const char* user, DATE when, Dataset& item)
{
    return RecordImageOperation(dataset, user, when, "Invert", item);
}

BOOL RecordFlipVertical(const Dataset& dataset, const char* user, DATE when, Dataset& item)
{
    return RecordImageOperation(dataset, user, when, "FlipV", item);
}

BOOL RecordFlipHorizontal(const Dataset& dataset, const char* user, DATE when, Dataset& item)
{
    return RecordImageOperation(dataset, user, when, "FlipH", item);
}

BOOL RecordImageOperation(const Dataset& dataset, const char* user, DATE when, const char* operation, Dataset& item)
{
    return RecordPreviousValue(dataset, user, when, kImageOperationsTag, operation, item);
}

// Compares in three steps: elements of the old dataset that changed or vanished, elements found
// just in the present one, and finally the teeth. All are written into the present dataset through
// the same item, so they form one revision. The first failed recording ends the work, and what was
// recorded before it stays.
BOOL RecordDatasetChangesInItem(const Dataset& old, const Dataset& present, const char* user, DATE when,
                                Dataset& item)
{
    if (!old || !present)
        return FALSE;
    for (UINT i = 0; i < old.GetCount(); ++i) {
        const Element element = old.GetAt(i);
        if (!IsRecordedKind(element.GetValueKind()))
            continue;
        const uint32_t tag = element.GetTag();
        const Element now = present.GetElement(tag);
        // Values are compared by their text, with multiple values joined by "; ". A vanished
        // element compares as empty text, so losing an element that was already empty is not
        // recorded as a change.
        const CString before = GetElementText(element, TRUE, "; ");
        const CString after = !!now ? GetElementText(now, TRUE, "; ") : CString();
        if (before != after && !RecordElementChange(present, user, when, tag, element, item))
            return FALSE;
    }
    for (UINT i = 0; i < present.GetCount(); ++i) {
        const Element element = present.GetAt(i);
        if (!IsRecordedKind(element.GetValueKind()) || HasDicomElement(old, element.GetTag()))
            continue;
        // An element that is new has no earlier value, so an empty text is recorded for it.
        if (!RecordPreviousValue(present, user, when, element.GetTag(), "", item))
            return FALSE;
    }
    // Teeth are compared by their masks, because the loops above pass over sequences. A change of
    // format or species alone does not count.
    const tagOSPTeethSelection before = GetTeethSelectionFromDataset(old);
    const tagOSPTeethSelection after = GetTeethSelectionFromDataset(present);
    if ((before.adultTeeth != after.adultTeeth || before.deciduousTeeth != after.deciduousTeeth) &&
        !RecordPreviousTeeth(present, user, when, before, item))
        return FALSE;
    return TRUE;
}

BOOL RecordDatasetChanges(const Dataset& old, const Dataset& present, const char* user, DATE when)
{
    // The empty item is filled by the first recorded change, so comparing equal datasets adds no
    // revision.
    Dataset item(nullptr);
    return RecordDatasetChangesInItem(old, present, user, when, item);
}

// Adds the entries of each "<<...>>" block to the array. FALSE means an opening without its
// closing, or text left over behind the last block; entries read up to that point stay in the
// array. A block with unknown content between proper brackets adds nothing and does not make the
// result FALSE.
BOOL ParseRevisionText(const char* text, CKoDicomRevisionArray& entries)
{
    const CString all(text ? text : "");
    int at = 0;
    BOOL whole = TRUE;
    while (at < all.GetLength()) {
        const int open = all.Find("<<", at);
        if (open < 0) {
            if (!CString(all.Mid(at)).Trim().IsEmpty())
                whole = FALSE;
            break;
        }
        const int close = all.Find(">>", open + 2);
        if (close < 0) {
            whole = FALSE;
            break;
        }
        ParseBlock(CString(all.Mid(open + 2, close - open - 2)).Trim(), entries);
        at = close + 2;
    }
    return whole;
}

BOOL MigrateLegacyRevisions(const Dataset& dataset)
{
    // Only a top-level text is migrated: it is removed afterwards, so no
    // later recording can replay it a second time.
    const Element legacy = dataset.GetElement(kLegacyText);
    const CString text = !!legacy ? GetElementText(legacy, TRUE, "; ") : CString();
    if (text.IsEmpty())
        return TRUE;
    CKoDicomRevisionArray entries;
    // On a parse failure the text stays in the dataset and FALSE goes back to ModifiedItem, which
    // then refuses the new recording. Having no old text at all counts as success.
    if (!ParseRevisionText(text, entries))
        return FALSE;
    g_migrating = true;
    Dataset item(nullptr);
    DATE previousDate = 0;
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        const tagKoDicomRevisionDescription& entry = entries[i];
        // Neighbouring entries with the same date share one revision, and a change of date empties
        // the handle so that the next recording opens a new one. Dates A, A, B give two items; A,
        // B, A give three, since just the previous entry is compared.
        if (entry.modified != previousDate)
            item = Dataset(nullptr);
        previousDate = entry.modified;
        const DATE when = entry.modified;
        if (entry.tag != 0) {
            RecordPreviousValue(dataset, entry.user, when, entry.tag, entry.previousValue, item);
        } else if (entry.description.CompareNoCase("Orient") == 0) {
            RecordRotation(dataset, entry.user, when, 0, item);
        } else if (entry.description.CompareNoCase("Invert") == 0) {
            RecordInvert(dataset, entry.user, when, item);
        } else if (entry.description.CompareNoCase("FlipV") == 0) {
            RecordFlipVertical(dataset, entry.user, when, item);
        } else if (entry.description.CompareNoCase("FlipH") == 0) {
            RecordFlipHorizontal(dataset, entry.user, when, item);
        } else if (entry.description.CompareNoCase("Teeth") == 0) {
            // The dataset's present selection is the starting point into which the recorded text
            // is parsed.
            tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(dataset);
            OSPParseToothAssociationText(entry.previousValue, teeth, nullptr);
            RecordPreviousTeeth(dataset, entry.user, when, teeth, item);
        }
    }
    g_migrating = false;
    dataset.Remove(kLegacyText);
    return TRUE;
}

// Turns one revision into entries that share its time and user: one for each element that is not a
// sequence, and one more for teeth when any are coded. The dataset argument serves just to
// describe the teeth.
BOOL CollectRevisionItem(const Dataset& dataset, const Dataset& item, CKoDicomRevisionArray& entries)
{
    if (!item)
        return FALSE;
    tagKoDicomRevisionDescription entry;
    entry.modified = GetDicomDateTimeValue(item, kModificationDateTime);
    entry.user = GetDicomString(item, kOperatorsName);
    const Element sequence = item.GetElement(kModifiedAttributes);
    if (!sequence)
        return FALSE;
    BOOL result = FALSE;
    for (UINT m = 0; m < sequence.GetCount(); ++m) {
        const Dataset modified = sequence.GetItem(m);
        result = !!modified;
        if (!modified)
            continue;
        for (UINT i = 0; i < modified.GetCount(); ++i) {
            const Element element = modified.GetAt(i);
            const ValueKind kind = element.GetValueKind();
            // Sequences have no single text value. The anatomic structure, which holds the teeth,
            // is read separately after this loop.
            if (kind == ValueKind::Sequence)
                continue;
            tagKoDicomRevisionDescription changed = entry;
            changed.tag = element.GetTag();
            // Byte values and pixel fragments are shown by a fixed word in place of their content.
            changed.previousValue = kind == ValueKind::Bytes       ? CString("<Blob>")
                                    : kind == ValueKind::Fragments ? CString("<Pixel Data>")
                                                                   : GetElementText(element, TRUE, "; ");
            changed.description =
                changed.tag == kImageOperationsTag ? OSPTranslate("Image Operation") : FormatTagWithName(changed.tag);
            entries.Add(changed);
        }
        const Element anatomy = modified.GetElement(kPrimaryAnatomicStructure);
        if (!!anatomy) {
            const tagOSPTeethSelection teeth = DecodeToothCodeSequence(anatomy);
            if (teeth.adultTeeth != 0 || teeth.deciduousTeeth != 0) {
                tagKoDicomRevisionDescription changed = entry;
                changed.description = OSPTranslate("Teeth");
                changed.previousValue = TeethText(dataset, teeth);
                entries.Add(changed);
            }
        }
    }
    return result;
}

// Collects without migrating, so the dataset is not changed by reading its history. Entries of the
// old text come first, followed by the sequence items in stored order. The parse result is not
// used, so whatever could be read from a damaged text is still listed.
BOOL CollectAllRevisions(const Dataset& dataset, CKoDicomRevisionArray& entries)
{
    if (!dataset)
        return FALSE;
    const Element legacy = FindDicomElement(dataset, kLegacyText);
    if (!!legacy)
        ParseRevisionText(GetElementText(legacy, TRUE, "; "), entries);
    const Element sequence = FindDicomElement(dataset, kOriginalAttributes);
    if (!sequence)
        return TRUE;
    for (UINT i = 0; i < sequence.GetCount(); ++i)
        CollectRevisionItem(dataset, sequence.GetItem(i), entries);
    return entries.GetSize() > 0;
}

// Builds one line per entry, for the given revision or, with an empty item, for the whole history.
// An entry for Invert(1) by user u1 reads "2024/01/05 - User(u1) - OP(Invert) - OriginalValue(1)";
// the user part is left out when empty.
CString FormatRevisionAudit(const Dataset& dataset, const char* separator, const Dataset& item)
{
    CKoDicomRevisionArray entries;
    if (!!item)
        CollectRevisionItem(dataset, item, entries);
    else
        CollectAllRevisions(dataset, entries);
    CString result;
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        const tagKoDicomRevisionDescription& entry = entries[i];
        CString line = COleDateTime(entry.modified).Format("%Y/%m/%d");
        if (!entry.user.IsEmpty())
            line += " - User(" + entry.user + ")";
        // This test has to come before the general one, because the image operations tag is not
        // zero either and would otherwise be shown as an ordinary tag.
        if (entry.tag == kImageOperationsTag)
            line += " - OP(Image)";
        else if (entry.tag != 0)
            line += " - " + FormatTagWithName(entry.tag);
        else
            line += " - OP(" + entry.description + ")";
        line += " - OriginalValue(" + entry.previousValue + ")";
        // The separator goes between lines, not after the last; a null one joins them directly.
        if (!result.IsEmpty())
            result += separator ? separator : "";
        result += line;
    }
    return result;
}
