/*
 * Translates between tooth selections, held as one bit per tooth, and the coded anatomy sequences
 * of a DICOM dataset. Reading prefers region modifiers, which need the anatomic region code to
 * tell the jaw and in some cases the image laterality to tell the side, and falls back on the
 * primary anatomic structure, where an item names one tooth. Writing starts from the modality,
 * which decides the laterality, orientation, region and structure to store. Both directions share
 * the tooth tables, whose index is the bit number, so their order must match the side and anterior
 * masks.
 */
#include "dicom_adapters/teeth_coding.h"

#include <strings.h>

#include "controls/teeth_selection_functions.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "utility/tooth_text.h"

namespace {

using Ko::Dicom::Dataset;
using Ko::Dicom::Element;

constexpr uint32_t kModalityTag = 0x00080060;
constexpr uint32_t kBodyPartTag = 0x00180015;
constexpr uint32_t kPatientOrientationTag = 0x00200020;
constexpr uint32_t kImageLateralityTag = 0x00200062;
constexpr uint32_t kAnatomicRegionTag = 0x00082218;
constexpr uint32_t kRegionModifierTag = 0x00082220;
constexpr uint32_t kPrimaryStructureTag = 0x00082228;
constexpr uint32_t kCodeValueTag = 0x00080100;
constexpr uint32_t kCodingSchemeTag = 0x00080102;
constexpr uint32_t kCodeMeaningTag = 0x00080104;

// One tooth's code and meaning. Its place in the table is its bit in the mask: T-54310 at index 10
// is tooth 11 and bit 0x400.
struct ToothCode {
    const char* code;
    const char* meaning;
};

// Permanent teeth 1 to 32, then deciduous A to T; the meanings, misspellings
// included, are what peers of this program have always written and read.
constexpr ToothCode kPermanentCodes[32] = {
    {"T-54210", "Maxillary right third molar tooth"},
    {"T-54220", "Maxillary right second molar tooth"},
    {"T-54230", "Maxillary right first molar tooth"},
    {"T-54240", "Maxillary right second premolar tooth"},
    {"T-54250", "Maxillary right first premolar tooth"},
    {"T-54260", "Maxillary right canine tooth"},
    {"T-54270", "Maxillary right lateral incisor tooth"},
    {"T-54280", "Maxillary right central incisor tooth"},
    {"T-54290", "Maxillary left central incisor tooth"},
    {"T-54300", "Maxillary left lateral incisor tooth"},
    {"T-54310", "Maxillary left canine tooth"},
    {"T-54320", "Maxillary left first premolar tooth"},
    {"T-54330", "Maxillary left second premolar tooth"},
    {"T-54340", "Maxillary left first molar tooth"},
    {"T-54350", "Maxillary left second molar tooth"},
    {"T-54360", "Maxillary left third molar tooth"},
    {"T-54370", "Mandibular left third molar tooth"},
    {"T-54380", "Mandibular left second molar tooth"},
    {"T-54390", "Mandibular left first molar tooth"},
    {"T-54400", "Mandibular left second premolar tooth"},
    {"T-54410", "Mandibular left first premolar tooth"},
    {"T-54420", "Mandibular left canine tooth"},
    {"T-54430", "Mandibular left lateral tooth"},
    {"T-54440", "Mandibular left centeral incisor tooth"},
    {"T-54450", "Mandibular right centeral incisor tooth"},
    {"T-54460", "Mandibular right lateral tooth"},
    {"T-54470", "Mandibular right canine tooth"},
    {"T-54480", "Mandibular right first premolar tooth"},
    {"T-54490", "Mandibular right second premolar tooth"},
    {"T-54500", "Mandibular right first molar tooth"},
    {"T-54510", "Mandibular right second molar tooth"},
    {"T-54520", "Mandibular right third molar tooth"},
};

// Ordered by tooth letter, not by code: the codes run down from T-54650 to T-54610 and then go on
// at T-54660. Indices 0 to 4 are upper right, 5 to 9 upper left, 10 to 14 lower left and 15 to 19
// lower right, which the deciduous side masks rely on.
constexpr ToothCode kDeciduousCodes[20] = {
    {"T-54650", "Deciduous maxillary right second molar tooth"},
    {"T-54640", "Deciduous maxillary right first molar tooth"},
    {"T-54630", "Deciduous maxillary right canine tooth"},
    {"T-54620", "Deciduous maxillary right lateral incisor tooth"},
    {"T-54610", "Deciduous maxillary right central incisor tooth"},
    {"T-54660", "Deciduous maxillary left central incisor tooth"},
    {"T-54670", "Deciduous maxillary left lateral incisor tooth"},
    {"T-54680", "Deciduous maxillary left canine tooth"},
    {"T-54690", "Deciduous maxillary left first molar tooth"},
    {"T-54700", "Deciduous maxillary left second molar tooth"},
    {"T-54800", "Deciduous Mandibular left second molar tooth"},
    {"T-54790", "Deciduous Mandibular left first molar tooth"},
    {"T-54780", "Deciduous Mandibular left canine tooth"},
    {"T-54770", "Deciduous Mandibular left lateral incisor tooth"},
    {"T-54760", "Deciduous Mandibular left central incisor tooth"},
    {"T-54710", "Deciduous Mandibular right central incisor tooth"},
    {"T-54720", "Deciduous Mandibular right lateral incisor tooth"},
    {"T-54730", "Deciduous Mandibular right canine tooth"},
    {"T-54740", "Deciduous Mandibular right first molar tooth"},
    {"T-54750", "Deciduous Mandibular right second molar tooth"},
};

// Permanent teeth first to last (1-based) as mask bits.
constexpr uint32_t Teeth(int first, int last)
{
    // Bit 0 is tooth 1, so Teeth(6, 11) sets bits 5 to 10 and gives 0x7E0. Both ends must lie
    // within 1 to 32, since the shift is done in 32 bits.
    uint32_t mask = 0;
    for (int tooth = first; tooth <= last; ++tooth)
        mask |= 1u << (tooth - 1);
    return mask;
}

// The teeth a position code covers in each jaw, kept apart so that JoinJaws can leave out a jaw
// the region does not name.
struct JawSets {
    uint32_t upper;
    uint32_t lower;
};

// A position code that leaves the side open; DecodeRegionModifierItem picks left, right or both
// from the image laterality.
struct LateralPositionCode {
    const char* code;
    JawSets left;
    JawSets right;
};

constexpr LateralPositionCode kLateralPositionCodes[] = {
    {"T-51005", {Teeth(8, 8), Teeth(25, 25)}, {Teeth(9, 9), Teeth(24, 24)}},
    {"T-51006", {Teeth(7, 7), Teeth(26, 26)}, {Teeth(10, 10), Teeth(23, 23)}},
    {"T-51007", {Teeth(6, 6), Teeth(27, 27)}, {Teeth(11, 11), Teeth(22, 22)}},
    {"T-51008", {Teeth(5, 5), Teeth(28, 28)}, {Teeth(12, 12), Teeth(21, 21)}},
    {"T-51009", {Teeth(4, 4), Teeth(29, 29)}, {Teeth(13, 13), Teeth(20, 20)}},
    {"T-5100A", {Teeth(3, 3), Teeth(30, 30)}, {Teeth(14, 14), Teeth(19, 19)}},
    {"T-5100B", {Teeth(2, 2), Teeth(31, 31)}, {Teeth(15, 15), Teeth(18, 18)}},
    {"T-5100C", {Teeth(1, 1), Teeth(32, 32)}, {Teeth(16, 16), Teeth(17, 17)}},
    {"G-A103", {Teeth(1, 5), Teeth(28, 32)}, {Teeth(12, 16), Teeth(17, 21)}},
    {"G-A106", {Teeth(3, 5), Teeth(28, 30)}, {Teeth(12, 14), Teeth(19, 21)}},
};

// A position code that settles its teeth without the laterality, as they lie on one fixed side or
// on both.
struct PositionCode {
    const char* code;
    JawSets teeth;
};

constexpr PositionCode kPositionCodes[] = {
    {"T-5100D", {Teeth(6, 11), Teeth(22, 27)}},
    {"G-A100", {Teeth(9, 16), Teeth(17, 24)}},
    {"G-A101", {Teeth(1, 8), Teeth(25, 32)}},
    {"G-A108", {Teeth(12, 14), Teeth(19, 21)}},
    {"G-A110", {Teeth(8, 9), Teeth(24, 25)}},
    {"G-A114", {Teeth(4, 6) | Teeth(11, 13), Teeth(20, 22) | Teeth(27, 29)}},
};

// Bits follow the tooth tables. Left permanent is teeth 9 to 24, bits 8 to 23, and left deciduous
// is indices 5 to 14; the right masks take the rest. Each anterior mask likewise has a posterior
// one with the remaining bits, so a tooth falls into exactly one of each pair.
constexpr uint32_t kLeftPermanent = 0x00FFFF00;
constexpr uint32_t kLeftDeciduous = 0x7FE0;
constexpr uint32_t kRightPermanent = 0xFF0000FF;
constexpr uint32_t kRightDeciduous = 0xF801F;
// Permanent teeth 6 to 11 and 22 to 27, canine to canine in each jaw; the deciduous mask has
// indices 3 to 6 and 13 to 16, the incisors.
constexpr uint32_t kAnteriorPermanent = 0x07E007E0;
constexpr uint32_t kAnteriorDeciduous = 0x1E078;
constexpr uint32_t kPosteriorPermanent = 0xF81FF81F;
constexpr uint32_t kPosteriorDeciduous = 0xE1F87;

bool SameText(const char* a, const char* b) { return strcasecmp(a ? a : "", b ? b : "") == 0; }

// Value 0 of an element at the item's own level (never from nested items).
CString TopText(const Dataset& dataset, uint32_t tag)
{
    if (!dataset)
        return CString();
    // GetDicomString would not do here, as it goes on into nested sequences and could return
    // another item's code.
    const Element element = dataset.GetElement(tag);
    if (!element || element.GetCount() == 0)
        return CString();
    return qm::dicom::ToCString(element.GetString(0));
}

Element TopSequence(const Dataset& dataset, uint32_t tag)
{
    return !!dataset && dataset.Contains(tag) ? dataset.GetElement(tag) : Element();
}

Element GetOrCreateSequence(const Dataset& dataset, uint32_t tag)
{
    return !!dataset ? dataset.GetOrCreate(tag) : Element();
}

// Which jaws a region code names: bit 0 upper, bit 1 lower.
int RegionJaws(const char* region)
{
    if (SameText(region, "T-11170"))
        return 1;
    if (SameText(region, "T-11180"))
        return 2;
    for (const char* both : {"T-D1213", "T-11100", "T-54000"})
        if (SameText(region, both))
            return 3;
    return 0;
}

// For T-5100D, jaws 1 gives 0x7E0 (teeth 6 to 11), jaws 2 gives teeth 22 to 27 and jaws 3 gives
// both.
uint32_t JoinJaws(const JawSets& sets, int jaws)
{
    return ((jaws & 1) ? sets.upper : 0) | ((jaws & 2) ? sets.lower : 0);
}

bool IsSelected(const tagOSPTeethSelection& selection, bool adult, UINT index)
{
    // The count depends on species and dentition; testing it first means that no position beyond
    // that dentition is asked about.
    return index < OSPGetToothCount(selection.species, adult) &&
           OSPTeethSelectionIsToothSelected(&selection, adult, index);
}

// The side and anterior masks cover 32 teeth, so higher bits of a selection play no part in
// laterality or orientation.
uint32_t LowMask(uint64_t mask) { return static_cast<uint32_t>(mask & 0xFFFFFFFFu); }

}  // namespace

// Sets at most one bit in one of the two masks. The first pass compares the code value with both
// tables, and only if nothing matches does the second pass try the meaning, so an item with an
// unknown code but the meaning "Maxillary left canine tooth" still gives permanent 0x400. The
// coding scheme is not looked at, and an unknown item leaves both masks 0.
void DecodeToothCodeItem(const Dataset& item, uint32_t& permanent, uint32_t& deciduous)
{
    permanent = 0;
    deciduous = 0;
    if (!item)
        return;
    const CString code = TopText(item, kCodeValueTag);
    for (int pass = 0; pass < 2; ++pass) {
        const CString key = pass == 0 ? code : TopText(item, kCodeMeaningTag);
        if (key.IsEmpty())
            continue;
        for (UINT i = 0; i < 32; ++i)
            if (SameText(key, pass == 0 ? kPermanentCodes[i].code : kPermanentCodes[i].meaning)) {
                permanent = 1u << i;
                return;
            }
        for (UINT i = 0; i < 20; ++i)
            if (SameText(key, pass == 0 ? kDeciduousCodes[i].code : kDeciduousCodes[i].meaning)) {
                deciduous = 1u << i;
                return;
            }
    }
}

// Turns one region modifier into permanent teeth; deciduous stays 0 here. The jaws come from the
// dataset's anatomic region and the side, where the code leaves it open, from its laterality. With
// region T-11170 and code T-5100D, jaws is 1 and permanent becomes 0x7E0. A region that RegionJaws
// does not list gives no teeth.
void DecodeRegionModifierItem(const Dataset& dataset, const Dataset& item, uint32_t& permanent,
                              uint32_t& deciduous)
{
    permanent = 0;
    deciduous = 0;
    if (!dataset || !item)
        return;
    const CString code = TopText(item, kCodeValueTag);
    const int jaws = RegionJaws(GetAnatomicRegionCode(dataset));
    if (jaws == 0 || code.IsEmpty())
        return;
    for (const PositionCode& entry : kPositionCodes)
        if (SameText(code, entry.code)) {
            permanent = JoinJaws(entry.teeth, jaws);
            return;
        }
    // Laterality B turns on both sides and joins their teeth; with anything but L, R or B neither
    // side is on and the mask stays 0.
    const CString laterality = GetImageLaterality(dataset);
    const bool left = SameText(laterality, "L") || SameText(laterality, "B");
    const bool right = SameText(laterality, "R") || SameText(laterality, "B");
    for (const LateralPositionCode& entry : kLateralPositionCodes)
        if (SameText(code, entry.code)) {
            permanent = (left ? JoinJaws(entry.left, jaws) : 0) | (right ? JoinJaws(entry.right, jaws) : 0);
            return;
        }
}

// One item that decodes to a tooth is enough. Modifiers that are present but name no teeth count
// as none, which lets GetTeethSelectionFromDataset fall back on the primary structure.
BOOL HasRegionModifierTeeth(const Dataset& dataset)
{
    const Element modifiers = TopSequence(dataset, kRegionModifierTag);
    if (!modifiers)
        return FALSE;
    for (UINT i = 0; i < modifiers.GetCount(); ++i) {
        uint32_t permanent = 0;
        uint32_t deciduous = 0;
        DecodeRegionModifierItem(dataset, modifiers.GetItem(i), permanent, deciduous);
        if (permanent != 0 || deciduous != 0)
            return TRUE;
    }
    return FALSE;
}

tagOSPTeethSelection DecodeToothCodeSequence(const Element& sequence)
{
    tagOSPTeethSelection selection{};
    if (!sequence)
        return selection;
    for (UINT i = 0; i < sequence.GetCount(); ++i) {
        uint32_t permanent = 0;
        uint32_t deciduous = 0;
        DecodeToothCodeItem(sequence.GetItem(i), permanent, deciduous);
        // Masks are joined with OR, so repeated teeth change nothing and items that name no known
        // tooth add nothing.
        selection.adultTeeth |= permanent;
        selection.deciduousTeeth |= deciduous;
    }
    return selection;
}

tagOSPTeethSelection GetTeethSelectionFromDataset(const Dataset& dataset)
{
    tagOSPTeethSelection selection{};
    if (!dataset)
        return selection;
    // Modifiers that name teeth win outright; the primary structure is then not read, even if it
    // lists others.
    if (HasRegionModifierTeeth(dataset)) {
        const Element modifiers = dataset.GetElement(kRegionModifierTag);
        for (UINT i = 0; i < modifiers.GetCount(); ++i) {
            uint32_t permanent = 0;
            uint32_t deciduous = 0;
            DecodeRegionModifierItem(dataset, modifiers.GetItem(i), permanent, deciduous);
            selection.adultTeeth |= permanent;
            selection.deciduousTeeth |= deciduous;
        }
        return selection;
    }
    const Element structures = TopSequence(dataset, kPrimaryStructureTag);
    if (!structures)
        return selection;
    return DecodeToothCodeSequence(structures);
}

void AppendToothCodeItem(const Element& sequence, const char* meaning, const char* code)
{
    if (!sequence)
        return;
    const UINT count = sequence.GetCount();
    if (!sequence.Resize(count + 1))
        return;
    const Dataset item;
    // The item is put in before its values are written, which works only while item and the
    // sequence share one dataset; if SetItem stored a copy, the codes would not reach the
    // sequence.
    if (!item || !sequence.SetItem(count, item))
        return;
    SetDicomString(item, kCodeMeaningTag, meaning, TRUE);
    SetDicomString(item, kCodeValueTag, code, TRUE);
    SetDicomString(item, kCodingSchemeTag, kAnatomyCodingScheme, TRUE);
}

void WriteToothCodeSequence(const Element& sequence, const tagOSPTeethSelection* selection)
{
    if (!sequence || !selection)
        return;
    // Replaces what was there, so a selection without teeth leaves the sequence empty, whereas a
    // null selection has returned above and leaves it untouched.
    sequence.Clear();
    for (UINT i = 0; i < 32; ++i)
        if (IsSelected(*selection, true, i))
            AppendToothCodeItem(sequence, kPermanentCodes[i].meaning, kPermanentCodes[i].code);
    // Animal dentitions have deciduous positions 20 to 31, which no code names.
    for (UINT i = 0; i < 20; ++i)
        if (IsSelected(*selection, false, i))
            AppendToothCodeItem(sequence, kDeciduousCodes[i].meaning, kDeciduousCodes[i].code);
}

void WriteTeethToPrimaryAnatomicStructure(const Dataset& dataset, const tagOSPTeethSelection* selection)
{
    if (!dataset || !selection)
        return;
    WriteToothCodeSequence(GetOrCreatePrimaryAnatomicStructureSequence(dataset), selection);
}

BOOL SetSingleCodeItem(const Element& sequence, const char* meaning, const char* code, const char* scheme)
{
    if (!sequence || !sequence.Clear())
        return FALSE;
    const Dataset item;
    if (!item || !sequence.SetItem(0, item))
        return FALSE;
    // Each result is kept in a variable so that all three writes are tried even when one fails; a
    // chained && would stop at the first failure.
    const BOOL meaningSet = SetDicomString(item, kCodeMeaningTag, meaning, TRUE);
    const BOOL codeSet = SetDicomString(item, kCodeValueTag, code, TRUE);
    const BOOL schemeSet = SetDicomString(item, kCodingSchemeTag, scheme, TRUE);
    return meaningSet && codeSet && schemeSet;
}

Element GetOrCreateAnatomicRegionSequence(const Dataset& dataset)
{
    return GetOrCreateSequence(dataset, kAnatomicRegionTag);
}

Element GetOrCreatePrimaryAnatomicStructureSequence(const Dataset& dataset)
{
    return GetOrCreateSequence(dataset, kPrimaryStructureTag);
}

BOOL SetAnatomicRegion(const Dataset& dataset, const char* meaning, const char* code, const char* scheme)
{
    const Element sequence = GetOrCreateAnatomicRegionSequence(dataset);
    return !!sequence && SetSingleCodeItem(sequence, meaning, code, scheme);
}

BOOL SetPrimaryAnatomicStructure(const Dataset& dataset, const char* meaning, const char* code, const char* scheme)
{
    const Element sequence = GetOrCreatePrimaryAnatomicStructureSequence(dataset);
    return !!sequence && SetSingleCodeItem(sequence, meaning, code, scheme);
}

BOOL GetAnatomicRegionCodeItem(const Dataset& dataset, CString& meaning, CString& code, CString& scheme)
{
    // Emptied first, so that FALSE comes with three empty strings and callers may ignore the
    // result.
    meaning.Empty();
    code.Empty();
    scheme.Empty();
    const Element sequence = TopSequence(dataset, kAnatomicRegionTag);
    if (!sequence || sequence.GetCount() == 0)
        return FALSE;
    // Only the first item counts. TRUE says that the sequence has an item, not that its parts are
    // filled, so CompleteAnatomicRegion checks them one by one.
    const Dataset item = sequence.GetItem(0);
    meaning = TopText(item, kCodeMeaningTag);
    code = TopText(item, kCodeValueTag);
    scheme = TopText(item, kCodingSchemeTag);
    return TRUE;
}

CString GetAnatomicRegionMeaning(const Dataset& dataset)
{
    CString meaning, code, scheme;
    GetAnatomicRegionCodeItem(dataset, meaning, code, scheme);
    return meaning;
}

CString GetAnatomicRegionCode(const Dataset& dataset)
{
    CString meaning, code, scheme;
    GetAnatomicRegionCodeItem(dataset, meaning, code, scheme);
    return code;
}

// Fills the gaps in the stored region and keeps what is there. writeWhenAbsent matters only when
// the tag is missing altogether: a sequence without items is filled in either way. The result is
// TRUE if the region was complete already or the write worked.
BOOL CompleteAnatomicRegion(const Dataset& dataset, BOOL writeWhenAbsent, const char* meaning, const char* code)
{
    if (!dataset)
        return FALSE;
    if (!dataset.Contains(kAnatomicRegionTag)) {
        if (!writeWhenAbsent)
            return FALSE;
        return SetAnatomicRegion(dataset, meaning, code, kAnatomyCodingScheme);
    }
    CString presentMeaning, presentCode, presentScheme;
    if (!GetAnatomicRegionCodeItem(dataset, presentMeaning, presentCode, presentScheme))
        return SetAnatomicRegion(dataset, meaning, code, kAnatomyCodingScheme);
    // A complete region is left alone, further items included; the rewrite at the end keeps a
    // single item.
    if (!presentMeaning.IsEmpty() && !presentCode.IsEmpty() && !presentScheme.IsEmpty())
        return TRUE;
    if (presentMeaning.IsEmpty())
        presentMeaning = meaning ? meaning : "";
    if (presentCode.IsEmpty())
        presentCode = code ? code : "";
    if (presentScheme.IsEmpty())
        presentScheme = kAnatomyCodingScheme;
    // The present values were copied into CStrings, so they outlast the clearing of the sequence
    // they came from.
    return SetAnatomicRegion(dataset, presentMeaning, presentCode, presentScheme);
}

CString GetImageLaterality(const Dataset& dataset)
{
    return !!dataset ? GetDicomString(dataset, kImageLateralityTag) : CString();
}

CString GetTeethLaterality(const tagOSPTeethSelection* selection)
{
    if (!selection)
        return CString();
    const uint32_t adult = LowMask(selection->adultTeeth);
    const uint32_t deciduous = LowMask(selection->deciduousTeeth);
    // Tooth 9 alone is 0x100, which only the left mask holds, and gives L. Teeth on both sides
    // give B, and so does a selection with no teeth at all.
    const bool left = (adult & kLeftPermanent) || (deciduous & kLeftDeciduous);
    const bool right = (adult & kRightPermanent) || (deciduous & kRightDeciduous);
    if (left && !right)
        return CString("L");
    if (right && !left)
        return CString("R");
    return CString("B");
}

CString GetTeethPatientOrientation(const tagOSPTeethSelection* selection)
{
    if (!selection)
        return CString();
    const uint32_t adult = LowMask(selection->adultTeeth);
    const uint32_t deciduous = LowMask(selection->deciduousTeeth);
    const bool left = (adult & kLeftPermanent) || (deciduous & kLeftDeciduous);
    const bool right = (adult & kRightPermanent) || (deciduous & kRightDeciduous);
    const bool anterior = (adult & kAnteriorPermanent) || (deciduous & kAnteriorDeciduous);
    const bool posterior = (adult & kPosteriorPermanent) || (deciduous & kPosteriorDeciduous);
    // H is always there; a side or a depth is added only when the teeth share it. Tooth 3, bit
    // 0x4, gives H;R;P, teeth 8 and 9 together give H;A, and an empty selection gives H.
    CString text = "H";
    if (left != right)
        text += left ? ";L" : ";R";
    if (anterior != posterior)
        text += anterior ? ";A" : ";P";
    return text;
}

// The modality picks the course. PX and DX get a fixed code and ignore the selection, IO needs a
// selection, and XC takes one if given. Any other modality writes nothing and returns TRUE.
BOOL WriteTeethSelectionForModality(const Dataset& dataset, const char* modality,
                                    const tagOSPTeethSelection* selection)
{
    if (!dataset)
        return FALSE;
    const bool panoramic = SameText(modality, "PX");
    if (panoramic || SameText(modality, "DX")) {
        const char* meaning = panoramic ? kMaxillaAndMandibleMeaning : kHeadMeaning;
        const char* code = panoramic ? kMaxillaAndMandibleCode : kHeadCode;
        SetDicomString(dataset, kImageLateralityTag, "B", TRUE);
        SetDicomStringList(dataset, kPatientOrientationTag, "A;H", TRUE, ";");
        const BOOL region = SetAnatomicRegion(dataset, meaning, code, kAnatomyCodingScheme);
        const BOOL structure = SetPrimaryAnatomicStructure(dataset, meaning, code, kAnatomyCodingScheme);
        return region && structure;
    }
    const bool intraoral = SameText(modality, "IO");
    if (intraoral || SameText(modality, "XC")) {
        // Checked before the first write, so an IO dataset without a selection is left as it was.
        if (intraoral && !selection)
            return FALSE;
        if (selection) {
            SetDicomString(dataset, kImageLateralityTag, GetTeethLaterality(selection), TRUE);
            SetDicomStringList(dataset, kPatientOrientationTag, GetTeethPatientOrientation(selection), TRUE, ";");
        }
        if (intraoral) {
            // IO writes the region first and leaves the teeth alone if that fails; XC writes the
            // teeth first and reports only on the region. Without a selection the XC call keeps
            // the primary structure already stored.
            if (!SetAnatomicRegion(dataset, kMaxillaAndMandibleMeaning, kMaxillaAndMandibleCode,
                                   kAnatomyCodingScheme))
                return FALSE;
            WriteTeethToPrimaryAnatomicStructure(dataset, selection);
            return TRUE;
        }
        WriteTeethToPrimaryAnatomicStructure(dataset, selection);
        return SetAnatomicRegion(dataset, kMaxillaAndMandibleMeaning, kMaxillaAndMandibleCode, kAnatomyCodingScheme);
    }
    return TRUE;
}

BOOL WriteTeethSelectionToDataset(const Dataset& dataset, const tagOSPTeethSelection* selection)
{
    if (!dataset)
        return FALSE;
    return WriteTeethSelectionForModality(dataset, GetDicomString(dataset, kModalityTag), selection);
}

BOOL NormaliseAnatomicCodes(const Dataset& dataset)
{
    if (!dataset || !HasRegionModifierTeeth(dataset))
        return FALSE;
    // The selection is read before anything is written: decoding needs the old region code and
    // laterality, which the writer may replace.
    const tagOSPTeethSelection selection = GetTeethSelectionFromDataset(dataset);
    WriteTeethSelectionToDataset(dataset, &selection);
    // TRUE says that modifiers named teeth; the writer's own result is not passed on.
    return TRUE;
}

// Gives 0 for IO, 1 for PX and 2 for DX of the head or skull; DX of another body part, other
// modalities and a null dataset give -1.
int GetDentalImageClass(const Dataset& dataset)
{
    if (!dataset)
        return -1;
    const CString modality = GetDicomString(dataset, kModalityTag);
    if (SameText(modality, "DX")) {
        const CString bodyPart = GetDicomString(dataset, kBodyPartTag);
        return SameText(bodyPart, "HEAD") || SameText(bodyPart, "SKULL") ? 2 : -1;
    }
    if (SameText(modality, "PX"))
        return 1;
    if (SameText(modality, "IO"))
        return 0;
    return -1;
}

BOOL IsGhostedIntraoralWithTeeth(const Dataset& dataset)
{
    if (!dataset || !SameText(GetDicomString(dataset, kModalityTag), "IO") || !IsImageGhosted(dataset))
        return FALSE;
    const tagOSPTeethSelection selection = GetTeethSelectionFromDataset(dataset);
    return OSPTeethSelectionHasTeeth(&selection);
}
