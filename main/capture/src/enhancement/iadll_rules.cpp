/*
 * Holds an ordered list of rules that choose a real-time filter for an image, describes them as
 * text and stores them in a file. FindMatchingKey asks each rule in turn and takes the first that
 * matches, so moving a rule up or down can change which filter is applied. Within a rule all set
 * conditions must hold, and lists, sizes, teeth, species and dates left empty or zero are not
 * tested. Load and Save rely on Read and Write handling the fields in the same order. The list
 * owns its rules through plain pointers, so whatever drops a rule must also delete it.
 */
#include "capture/iadll_rules.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "capture/iadll_manager.h"
#include "configuration/program_configuration.h"
#include "controls/teeth_selection_functions.h"
#include "databases/species_names.h"
#include "dicom_adapters/image_attributes.h"
#include "dicom_adapters/species_number.h"
#include "imaging/image.h"
#include "platform/replace_file.h"
#include "utility/buffered_file.h"
#include "utility/common_teeth.h"
#include "utility/date_time_text.h"
#include "utility/folders.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/string_array.h"
#include "utility/string_functions_build.h"
#include "utility/string_functions_search.h"
#include "utility/translator.h"

namespace {

// Fields of the image record the rules look at.
constexpr size_t kSpeciesOffset = 612;
constexpr size_t kSpeciesLength = 32;
constexpr size_t kModalityOffset = 12076;
constexpr size_t kModalityLength = 32;
constexpr size_t kTakenDateOffset = 12436;
constexpr size_t kManufacturerOffset = 22972;
constexpr size_t kModelOffset = 23100;
// The manufacturer field ends exactly where the model begins (22972 + 128 = 23100), so a larger
// length would read model text as part of the manufacturer.
constexpr size_t kEquipmentLength = 128;
constexpr size_t kAdultTeethOffset = 24940;
constexpr size_t kDeciduousTeethOffset = 24956;

// A field that fills all its bytes has no terminating zero, so the search for the end stops at the
// field's length.
CString RecordText(const tagImageAttributes& record, size_t offset, size_t length)
{
    const char* start = reinterpret_cast<const char*>(record.bytes.data() + offset);
    return CString(start, static_cast<int>(strnlen(start, length)));
}

template <class Value>
Value RecordValue(const tagImageAttributes& record, size_t offset)
{
    Value value;
    // Copied rather than read through a cast pointer: offsets such as 12436 and 24940 are not
    // multiples of 8, so a direct 8-byte read could be misaligned.
    std::memcpy(&value, record.bytes.data() + offset, sizeof value);
    return value;
}

constexpr int kIadllRulesDateStyle = 3328;  // "%Y/%m/%d"

// Called once per flag, it builds texts such as "Smaller than or Equal to".
void AppendChoice(CString& text, uint64_t flags, uint64_t bit, const char* label)
{
    if (flags & bit)
        OSPAppendFormatWithSeparator(text, " or ", "%s", OSPTranslate(label).GetString());
}

}  // namespace

CIADLLRuleEntry& CIADLLRuleEntry::operator=(const CIADLLRuleEntry& other)
{
    // Without this test, Clear would empty the source of a self-assignment. Clear itself is needed
    // because the lists below are appended, not replaced.
    if (this == &other)
        return *this;
    Clear();
    m_filterKey = other.m_filterKey;
    m_flags = other.m_flags;
    m_manufacturers.Append(other.m_manufacturers);
    m_models.Append(other.m_models);
    m_modalities.Append(other.m_modalities);
    m_width = other.m_width;
    m_height = other.m_height;
    m_teeth = other.m_teeth;
    m_takenDate = other.m_takenDate;
    return *this;
}

// A cleared rule has no colour bits, so Matches refuses colour images and images with a grayscale
// palette until a bit is set.
void CIADLLRuleEntry::Clear()
{
    m_filterKey = 0;
    m_flags = 0;
    m_manufacturers.RemoveAll();
    m_models.RemoveAll();
    m_modalities.RemoveAll();
    m_width = m_height = 0;
    m_teeth = CIADLLRuleTeeth{};
    m_takenDate = 0.0;
}

// Returns FALSE at the end of the file as well as on damaged data. The lists and the teeth block
// are read straight into the members, so after a failure the rule may be half filled and should be
// thrown away, as Load does.
BOOL CIADLLRuleEntry::Read(COSPBufferedFile& file)
{
    LONG version = 0;
    ULONGLONG key = 0, flags = 0;
    DWORD width = 0, height = 0;
    if (!file.CheckFileHeader(kIdentifier1, kIdentifier2, kVersion, version) || !file.Read(key) ||
        !file.Read(flags) || !file.ReadStringArray(m_manufacturers) || !file.ReadStringArray(m_models) ||
        !file.ReadStringArray(m_modalities) || !file.Read(width) || !file.Read(height) ||
        !file.ReadSizedBlock(&m_teeth, sizeof m_teeth) || !file.Read(m_takenDate))
        return FALSE;
    m_filterKey = key;
    m_flags = flags;
    m_width = width;
    m_height = height;
    return TRUE;
}

BOOL CIADLLRuleEntry::Write(COSPBufferedFile& file) const
{
    // The field order must mirror Read exactly. The braces fix the type of each stored number, so
    // the overload chosen here agrees with the one Read uses, and a narrowing conversion would not
    // compile.
    return file.WriteFileHeader(kIdentifier1, kIdentifier2, kVersion) && file.Write(ULONGLONG{m_filterKey}) &&
           file.Write(ULONGLONG{m_flags}) && file.WriteStringArray(m_manufacturers) &&
           file.WriteStringArray(m_models) && file.WriteStringArray(m_modalities) && file.Write(DWORD{m_width}) &&
           file.Write(DWORD{m_height}) && file.WriteSizedBlock(&m_teeth, sizeof m_teeth) && file.Write(m_takenDate);
}

// Compares short side with short side and long with long, so orientation does not matter. With a
// rule of 1024 x 768 and kSmaller, an image of 600 x 800 matches (600 < 768 and 800 < 1024). An
// image of 500 x 1200 fails even with all three bits set, since one side is smaller and the other
// larger.
BOOL CIADLLRuleEntry::MatchDimension(DWORD width, DWORD height) const
{
    const DWORD a = std::min(width, height), b = std::max(width, height);
    const DWORD c = std::min(m_width, m_height), d = std::max(m_width, m_height);
    return ((m_flags & kSmaller) && a < c && b < d) || ((m_flags & kEqual) && a == c && b == d) ||
           ((m_flags & kLarger) && c < a && d < b);
}

// The bits combine as alternatives: kBefore with kOn accepts the rule's date and anything earlier.
// With none of the three set no date passes, which is why the dialog insists on at least one.
BOOL CIADLLRuleEntry::MatchTakenDate(double taken) const
{
    return ((m_flags & kBefore) && taken < m_takenDate) || ((m_flags & kOn) && taken == m_takenDate) ||
           ((m_flags & kAfter) && taken > m_takenDate);
}

BOOL CIADLLRuleEntry::Matches(const COIPImage* image, const tagImageAttributes* record) const
{
    if (!image || !record)
        return FALSE;
    if (m_manufacturers.GetSize() &&
        !OSPContainsAnyOf(RecordText(*record, kManufacturerOffset, kEquipmentLength), m_manufacturers, FALSE, nullptr))
        return FALSE;
    if (m_models.GetSize() &&
        !OSPContainsAnyOf(RecordText(*record, kModelOffset, kEquipmentLength), m_models, FALSE, nullptr))
        return FALSE;
    // Unlike the manufacturer and model tests, this one looks the record's modality up in the
    // rule's list; a negative result means it is not there.
    if (m_modalities.GetSize() &&
        OSPFindString(RecordText(*record, kModalityOffset, kModalityLength), m_modalities, FALSE) < 0)
        return FALSE;
    if ((m_width || m_height) && !MatchDimension(image->GetWidth(), image->GetHeight()))
        return FALSE;
    if (m_teeth.species &&
        static_cast<uint32_t>(SpeciesNumberFromCode(RecordText(*record, kSpeciesOffset, kSpeciesLength))) !=
            m_teeth.species)
        return FALSE;
    // One tooth in common is enough. The zeros keep the deciduous teeth out of this count; they
    // have their own test below, so a rule with both masks needs a hit in each.
    if (m_teeth.adultTeeth &&
        OSPCountCommonTeeth(RecordValue<uint64_t>(*record, kAdultTeethOffset), m_teeth.adultTeeth, 0, 0) == 0)
        return FALSE;
    if (m_teeth.deciduousTeeth &&
        OSPCountCommonTeeth(0, 0, RecordValue<uint64_t>(*record, kDeciduousTeethOffset), m_teeth.deciduousTeeth) ==
            0)
        return FALSE;
    // An image that is neither colour nor has a grayscale palette passes both of these tests
    // whatever the flags are.
    if (image->IsColor() && !(m_flags & kColor))
        return FALSE;
    if (image->HasGrayscalePalette() && !(m_flags & kGrayscale))
        return FALSE;
    if (m_takenDate != 0.0 && !MatchTakenDate(RecordValue<double>(*record, kTakenDateOffset)))
        return FALSE;
    return TRUE;
}

// The name is looked up at each call, so the text becomes empty once the plug-in is no longer
// loaded.
CString CIADLLRuleEntry::GetFilterText() const { return GetIADLLManager().GetFilterDisplayName(m_filterKey, ""); }
CString CIADLLRuleEntry::GetManufacturerText() const { return OSPJoinStrings(m_manufacturers, "; ", ""); }
CString CIADLLRuleEntry::GetModelText() const { return OSPJoinStrings(m_models, "; ", ""); }
CString CIADLLRuleEntry::GetModalityText() const { return OSPJoinStrings(m_modalities, "; ", ""); }

// For 640 x 480 with kSmaller and kEqual the result is "Smaller than or Equal to (640, 480)". As
// in Matches, one side other than zero is enough to count as a restriction.
CString CIADLLRuleEntry::GetDimensionText() const
{
    if (!m_width && !m_height)
        return "-";
    CString text;
    AppendChoice(text, m_flags, kSmaller, "Smaller than");
    AppendChoice(text, m_flags, kEqual, "Equal to");
    AppendChoice(text, m_flags, kLarger, "Larger than");
    CString size;
    size.Format("(%lu, %lu)", static_cast<unsigned long>(m_width), static_cast<unsigned long>(m_height));
    return text + " " + size;
}

// A species without any teeth gives "-" here; GetSpeciesText reports it instead.
CString CIADLLRuleEntry::GetTeethText() const
{
    if (!m_teeth.adultTeeth && !m_teeth.deciduousTeeth)
        return "-";
    CString text;
    OSPGetTeethDescriptionFromMasks(text, m_teeth.adultTeeth, m_teeth.deciduousTeeth, m_teeth.species, "", 0, 0);
    return text;
}

CString CIADLLRuleEntry::GetSpeciesText() const
{
    return m_teeth.species ? GetSpeciesName(m_teeth.species) : CString("-");
}

CString CIADLLRuleEntry::GetTakenDateText() const
{
    if (m_takenDate == 0.0)
        return "-";
    CString text;
    AppendChoice(text, m_flags, kBefore, "Before");
    AppendChoice(text, m_flags, kOn, "On");
    AppendChoice(text, m_flags, kAfter, "After");
    return text + " " + OSPFormatDate(kIadllRulesDateStyle, m_takenDate);
}

CString CIADLLRuleEntry::GetColorSchemeText() const
{
    CString text;
    AppendChoice(text, m_flags, kColor, "Color");
    AppendChoice(text, m_flags, kGrayscale, "Grayscale");
    return text.IsEmpty() ? CString("-") : text;
}

CString CIADLLRules::GetFilePath() const
{
    CString path;
    path.Format("%s/%s", theConfiguration.GetConfigsFolder().GetString(), "IADLLRules.DAT");
    return path;
}

// A file that cannot be opened counts as success with an empty list. Only a wrong file header
// gives a warning and FALSE.
BOOL CIADLLRules::Load()
{
    // Done before the file is opened, so a failed load leaves an empty list rather than the
    // earlier rules.
    RemoveAll();
    COSPBufferedFile file(51200);
    if (!file.OpenRead(GetFilePath(), _SH_DENYWR))
        return TRUE;
    LONG version = 0;
    if (!file.CheckFileHeader(CIADLLRuleEntry::kIdentifier1, CIADLLRuleEntry::kIdentifier2,
                              CIADLLRuleEntry::kVersion, version)) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Read Image Algorithm Rules"), "%s",
                             OSPLastError.GetString());
        return FALSE;
    }
    // The file holds no rule count. Each rule starts with a header of its own, and the first one
    // that cannot be read ends the list, as the normal end of the file does.
    for (;;) {
        auto* rule = new CIADLLRuleEntry;
        if (!rule->Read(file)) {
            delete rule;
            break;
        }
        m_rules.Add(rule);
    }
    file.Close();
    return TRUE;
}

// Writes a temporary file, reads it back and then replaces the real file with those bytes, so a
// failure while writing leaves the existing rules file untouched.
BOOL CIADLLRules::Save() const
{
    const CString path = GetFilePath();
    const CString temporary = path + theConfiguration.GetConfigurationName() + "temp";
    // Reset so that the reason reported at the end does not stem from an earlier, unrelated call.
    errno = 0;
    bool written = false;
    {
        COSPBufferedFile file(51200);
        if (file.OpenWrite(temporary, _SH_DENYWR, TRUE)) {
            written = file.WriteFileHeader(CIADLLRuleEntry::kIdentifier1, CIADLLRuleEntry::kIdentifier2,
                                           CIADLLRuleEntry::kVersion);
            for (INT_PTR i = 0; written && i < m_rules.GetSize(); ++i)
                written = m_rules[i]->Write(file);
            // Close stands first so that it runs even after a failed write. Its own result counts
            // too, as buffered data may reach the disk only then.
            written = file.Close() && written;
        }
    }
    // The rules file is replaced whole: a half-copied file would lose every
    // rule after the cut at the next load.
    bool replaced = false;
    if (written) {
        std::vector<char> bytes;
        if (FILE* in = std::fopen(temporary, "rb")) {
            char chunk[65536];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
                bytes.insert(bytes.end(), chunk, chunk + n);
            // fread returns 0 on an error as well as at the end of the file; without this check a
            // partly read file could replace the good one.
            replaced = !std::ferror(in);
            std::fclose(in);
        }
        replaced = replaced && qm::platform::ReplaceFileContents(path.GetString(), bytes.data(), bytes.size());
        // The temporary file is removed only after the replacement has worked; otherwise it stays
        // on disk with the new rules.
        if (replaced)
            OSPDeleteFile(temporary);
    }
    if (replaced)
        return TRUE;
    // Taken before the message is printed, because fprintf may change errno. EIO stands in when no
    // call left a reason.
    const int reason = errno ? errno : EIO;
    std::fprintf(stderr, "Real-time filter rules not saved to %s\n", path.GetString());
    OSPLastError = std::strerror(reason);
    return FALSE;
}

void CIADLLRules::RemoveAll()
{
    for (INT_PTR i = 0; i < m_rules.GetSize(); ++i)
        delete m_rules[i];
    m_rules.RemoveAll();
}

// Clones each rule, so both lists own separate objects and can be changed or destroyed
// independently. The self-test matters because RemoveAll would otherwise empty the source.
void CIADLLRules::Assign(const CIADLLRules& other)
{
    if (this == &other)
        return;
    RemoveAll();
    for (INT_PTR i = 0; i < other.m_rules.GetSize(); ++i)
        m_rules.Add(other.m_rules[i]->Clone());
}

// Returns the rule's new position so that a caller can keep it selected; the first rule and an
// index out of range come back unchanged.
INT_PTR CIADLLRules::MoveUp(INT_PTR index)
{
    if (m_rules.GetSize() < 2 || index <= 0 || index >= m_rules.GetSize())
        return index;
    Move(index, index - 1);
    return index - 1;
}

INT_PTR CIADLLRules::MoveDown(INT_PTR index)
{
    if (m_rules.GetSize() < 2 || index < 0 || index >= m_rules.GetSize() - 1)
        return index;
    Move(index, index + 1);
    return index + 1;
}

void CIADLLRules::RemoveAt(INT_PTR index)
{
    if (index < 0 || index >= m_rules.GetSize())
        return;
    delete m_rules[index];
    m_rules.RemoveAt(index);
}

// The target is the position after removal: with A B C D, Move(0, 2) leaves B C D and then inserts
// to give B C A D. Ownership does not change, so nothing is deleted.
void CIADLLRules::Move(INT_PTR from, INT_PTR to)
{
    if (from < 0 || from >= m_rules.GetSize() || from == to)
        return;
    CIADLLRuleEntry* rule = m_rules[from];
    m_rules.RemoveAt(from);
    // Checked against the shortened list, where an index equal to the size is still valid and
    // appends. A target out of range also goes to the end.
    if (to < 0 || to > m_rules.GetSize())
        to = m_rules.GetSize();
    m_rules.InsertAt(to, rule);
}

// Later rules are not tried once one matches, so specific rules belong above general ones. A
// matching rule with key 0 gives the same result as no match.
uint64_t CIADLLRules::FindMatchingKey(const COIPImage* image, const tagImageAttributes* record) const
{
    for (INT_PTR i = 0; i < m_rules.GetSize(); ++i)
        if (m_rules[i]->Matches(image, record))
            return m_rules[i]->m_filterKey;
    return 0;
}

CIADLLRules& GetIADLLRules()
{
    static CIADLLRules rules;
    return rules;
}
