/*
 * Splits, builds and reformats caret-separated DICOM person names, and offers small readers for
 * common dataset attributes, a file check and dataset creation. The splitting functions all rest
 * on one component splitter, except for a lighter parser that works in place. Server-specific name
 * layouts go through a format object: a format is set, matching compiles it into a wildcard
 * pattern and notes which wildcard holds which name, and the names are then read from the recorded
 * match. That order matters, because the extracted names come from the last match.
 */
#include "dicom_adapters/person_names.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "Ko/DicomClass.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"
#include "utility/buffered_file.h"

namespace {

constexpr uint32_t kPatientName = 0x00100010;
constexpr const char* kDefaultServerFormat = "%l^%f";

// Gives an empty string past the end, so callers can ask for components that a short name lacks.
CString Component(const CStringArray& components, int index)
{
    return index < components.GetSize() ? components[index] : CString();
}

bool HasText(const char* text) { return text && *text; }

}  // namespace

// Empty components between carets are kept so that positions hold: "Doe^^Q" gives "Doe", "" and
// "Q". Nothing is added after a final caret, so "Doe^" gives one component, and a null or empty
// name gives none.
void SplitPersonNameComponents(const char* name, CStringArray& components)
{
    components.RemoveAll();
    const char* rest = name ? name : "";
    for (const char* caret; (caret = std::strchr(rest, '^')) != nullptr; rest = caret + 1)
        components.Add(CString(rest, static_cast<int>(caret - rest)));
    if (*rest)
        components.Add(rest);
}

// The name is copied into components before an output is assigned, so it may point into one of the
// output strings.
void SplitPersonNameParts(const char* name, CString& given, CString& family, CString& middle, CString& rest)
{
    CStringArray components;
    SplitPersonNameComponents(name, components);
    family = Component(components, 0);
    given = Component(components, 1);
    middle = Component(components, 2);
    rest = Component(components, 3);
    // Later components stay joined in rest: "A^B^C^D^E" gives "D^E". Anything from the eighth
    // component on is dropped.
    for (int i = 4; i < 7 && i < components.GetSize(); ++i)
        rest += "^" + components[i];
}

void SplitPersonNameGivenFamily(const char* name, CString& given, CString& family)
{
    CString middle, rest;
    SplitPersonNameParts(name, given, family, middle, rest);
}

void SplitPersonNameGivenFamilyMiddle(const char* name, CString& given, CString& family, CString& middle)
{
    CString rest;
    SplitPersonNameParts(name, given, family, middle, rest);
}

CString GetPersonNameGivenName(const char* name)
{
    CString given, family;
    SplitPersonNameGivenFamily(name, given, family);
    return given;
}

CString GetPersonNameFamilyName(const char* name)
{
    CString given, family;
    SplitPersonNameGivenFamily(name, given, family);
    return family;
}

// Turns "Doe^John^Q; Roe^Jane" into "Doe, John Q; Roe, Jane", handling each "; "-separated name by
// itself. Text without a caret is returned untouched, and components after the middle name are
// left out.
CString FormatPersonNameForReading(const char* name)
{
    const CString text(name != nullptr ? name : "");
    if (text.Find('^') < 0)
        return text;
    CString result;
    int start = 0;
    for (;;) {
        int end = text.Find("; ", start);
        if (end < 0)
            end = text.GetLength();
        CString given, family, middle;
        SplitPersonNameGivenFamilyMiddle(text.Mid(start, end - start).GetString(), given, family, middle);
        given.Trim();
        family.Trim();
        middle.Trim();
        CString first = given;
        // Separators are added only between non-empty parts, so a name with just a middle or just
        // a family part gets no stray space or comma.
        if (!middle.IsEmpty())
            first += (first.IsEmpty() ? "" : " ") + middle;
        CString one = family;
        if (!first.IsEmpty())
            one += (one.IsEmpty() ? "" : ", ") + first;
        if (!result.IsEmpty())
            result += "; ";
        result += one;
        if (end >= text.GetLength())
            return result;
        // Steps over both characters of the "; " separator.
        start = end + 2;
    }
}

void ParsePersonName(const char* name, CString& given, CString& family)
{
    // The first two "^"-separated parts; queries read it for every entry
    // they look at, so the parts are taken in place (both before either is
    // set, as the name may be one of them).
    const std::string_view text(name ? name : "");
    // Without a caret this is npos, which makes substr take the whole text: "Doe" becomes the
    // family name and the given name stays empty.
    const size_t first = text.find('^');
    CString familyPart(text.substr(0, first));
    CString givenPart;
    if (first != std::string_view::npos) {
        const std::string_view rest = text.substr(first + 1);
        givenPart = CString(rest.substr(0, rest.find('^')));
    }
    family = std::move(familyPart);
    given = std::move(givenPart);
}

// Needs a given or family name; a middle name or prefix alone yields an empty string. A missing
// one of the two leaves its place empty, as in "Doe^" or "^John", so the other keeps its position.
CString BuildPersonName(const char* given, const char* middle, const char* family, const char* prefix)
{
    if (!HasText(given) && !HasText(family))
        return CString();
    CString name;
    if (!HasText(given))
        name.Format("%s^", family);
    else if (!HasText(family))
        name.Format("^%s", given);
    else
        name.Format("%s^%s", family, given);
    // A prefix without a middle name needs the extra caret to stay in fourth place:
    // "Doe^John^^Dr".
    if (HasText(middle) && HasText(prefix))
        name.AppendFormat("^%s^%s", middle, prefix);
    else if (HasText(prefix))
        name.AppendFormat("^^%s", prefix);
    else if (HasText(middle))
        name.AppendFormat("^%s", middle);
    return name;
}

// Drops the listed characters without a substitute, so "A/B?C" becomes "ABC". Null gives an empty
// string.
CString RemoveInvalidFileNameCharacters(const char* text)
{
    static const char kInvalid[] = "?*!#$%&+=|\\\"<>/";
    CString result;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (!std::strchr(kInvalid, *p))
            result += *p;
    }
    return result;
}

// Resetting the field numbers makes GetNames return empty names until Match has compiled the new
// format.
void CPersonNameFormat::SetFormat(const char* format, int caseSensitive)
{
    m_format = format ? format : "";
    m_caseSensitive = caseSensitive;
    m_givenField = -1;
    m_familyField = -1;
}

// Translates the format into a matcher pattern while counting wildcards, since GetNames fetches
// text by wildcard number. For "%l^%f" the pattern is "+^+", with family as field 0 and given as
// field 1. A code that adds a wildcard must advance field equally, or later names would be read
// from the wrong place.
void CPersonNameFormat::Compile()
{
    m_givenField = -1;
    m_familyField = -1;
    CString pattern;
    int field = 0;
    const char* p = m_format.GetString();
    for (; *p; ++p) {
        if (*p != '%') {
            // These characters have a meaning in the pattern, so a literal one is escaped with
            // '~'.
            if (std::strchr("$()*+?[]~", *p))
                pattern += '~';
            pattern += *p;
            continue;
        }
        const char code = p[1];
        if (code == '\0') {
            pattern += "%%";
            break;
        }
        ++p;
        switch (code) {
        case 'f': case 'F':
            m_givenField = field++;
            pattern += "+";
            break;
        case 'l': case 'L':
            m_familyField = field++;
            pattern += "+";
            break;
        case 'n': case 'N':
            // Three fields are taken: the given name, the blanks between and the family name,
            // hence the offset of 2.
            m_givenField = field;
            m_familyField = field + 2;
            field += 3;
            pattern += "+~b++";
            break;
        case 'p': case 'P':
            // Same layout with family first; the literal comma takes no field number.
            m_familyField = field;
            m_givenField = field + 2;
            field += 3;
            pattern += "+,~b*+";
            break;
        case 's': case 'S': case 'u': case 'U': case 'i': case 'I': case 'd': case 'D': case 'x': case 'X':
            ++field;
            pattern += "+";
            break;
        case 'c': case 'C':
            ++field;
            pattern += "?";
            break;
        case 'g': case 'G':
            ++field;
            pattern += "*";
            // Stopping on the last character lets the loop's own increment land on the terminator.
            p += std::strlen(p) - 1;  // the rest of the format is not matched
            break;
        case ' ':
        case '\t':
            ++field;
            pattern += "~b";
            break;
        default:
            pattern += "%%";
            break;
        }
    }
    m_matcher.SetPattern(pattern);
    // Only the value 1 turns case sensitivity on; other non-zero values do not.
    m_matcher.SetCaseSensitive(m_caseSensitive == 1);
    m_matcher.SetRecordMatches(TRUE);
}

int CPersonNameFormat::Match(const char* name)
{
    if (!HasText(name))
        return 0;
    Compile();
    return m_matcher.Match(name) ? 1 : 0;
}

// A name whose code did not occur in the format has field -1 and comes back empty.
void CPersonNameFormat::GetNames(CString& given, CString& family) const
{
    given = m_givenField >= 0 ? m_matcher.GetMatchedText(m_givenField, FALSE) : CString();
    family = m_familyField >= 0 ? m_matcher.GetMatchedText(m_familyField, FALSE) : CString();
    given.Trim(' ');
    family.Trim(' ');
}

// Expands the name codes: given "John" and family "Doe" give "Doe, John" for "%p". Codes for other
// values expand to nothing, and a lone '%' at the end is ignored.
CString CPersonNameFormat::FormatName(const char* format, const char* given, const char* family)
{
    const CString givenText = given ? given : "";
    const CString familyText = family ? family : "";
    CString result;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p != '%') {
            result += *p;
            continue;
        }
        const char code = p[1];
        if (code == '\0')
            break;
        ++p;
        switch (code) {
        case 'f': case 'F': result += givenText; break;
        case 'l': case 'L': result += familyText; break;
        case 'n': case 'N': result += givenText + " " + familyText; break;
        case 'p': case 'P': result += familyText + ", " + givenText; break;
        case 's': case 'S': case 'u': case 'U': case 'i': case 'I': case 'd': case 'D': case 'x': case 'X':
        case 'c': case 'C': case 'g': case 'G':
            break;
        // An unknown code stands for its own character, so "%%" yields "%".
        default: result += code; break;
        }
    }
    return result;
}

// Rewrites the patient name from the default layout into the server's: with "%f %l", "Doe^John"
// becomes "John Doe". Returns FALSE with the dataset untouched when the format is empty or already
// the default, the name is empty, or it does not match.
BOOL ApplyServerNameFormat(const Ko::Dicom::Dataset& dataset, const char* serverFormat)
{
    if (!HasText(serverFormat) || std::strcmp(serverFormat, kDefaultServerFormat) == 0)
        return FALSE;
    const CString name = GetDicomString(dataset, kPatientName);
    if (name.IsEmpty())
        return FALSE;
    CPersonNameFormat format;
    format.SetFormat(kDefaultServerFormat, 1);
    if (!format.Match(name))
        return FALSE;
    CString given, family;
    format.GetNames(given, family);
    return SetDicomString(dataset, kPatientName, CPersonNameFormat::FormatName(serverFormat, given, family), FALSE);
}

CString GetPatientNameFromDataset(const Ko::Dicom::Dataset& dataset) { return GetDicomString(dataset, kPatientName); }
CString GetPatientIdFromDataset(const Ko::Dicom::Dataset& dataset) { return GetDicomString(dataset, 0x00100020); }
CString GetOtherPatientIdsFromDataset(const Ko::Dicom::Dataset& dataset)
{
    return GetDicomString(dataset, 0x00101000);
}
CString GetPatientSexFromDataset(const Ko::Dicom::Dataset& dataset) { return GetDicomString(dataset, 0x00100040); }
DATE GetPatientBirthDateFromDataset(const Ko::Dicom::Dataset& dataset)
{
    // Without a dataset the result is 0.0 and nothing is read.
    return !dataset ? 0.0 : GetDicomDateTime(dataset, 0x00100030, 0x00100032);
}
CString GetModalityFromDataset(const Ko::Dicom::Dataset& dataset) { return GetDicomString(dataset, 0x00080060); }
CString GetStudyDescriptionFromDataset(const Ko::Dicom::Dataset& dataset)
{
    return GetDicomString(dataset, 0x00081030, TRUE, "; ");
}

CString GetPatientSpeciesFromDataset(const Ko::Dicom::Dataset& dataset) { return GetPatientSpeciesCode(dataset); }
CString GetPatientBreedFromDataset(const Ko::Dicom::Dataset& dataset) { return GetPatientBreedCode(dataset); }

// Looks for "DICM" after the 128-byte preamble or at the very start. A file shorter than 256 bytes
// is rejected, because the full header must be read before either place is compared.
BOOL IsDicomFile(const char* path)
{
    if (!HasText(path))
        return FALSE;
    COSPBufferedFile file(51200);
    if (!file.OpenRead(path, _SH_DENYNO))
        return FALSE;
    char header[256];
    const int got = file.ReadBytes(header, sizeof(header));
    file.Close();
    return got == static_cast<int>(sizeof(header)) &&
           (std::memcmp(header, "DICM", 4) == 0 || std::memcmp(header + 128, "DICM", 4) == 0);
}

Ko::Dicom::Dataset CreateDatasetForClass(const char* classUid, int option)
{
    Ko::Dicom::Dataset dataset;
    // The class's preparation is best effort: callers fill and check the
    // dataset themselves, so an unknown class still gives a dataset.
    const Ko::Dicom::Class iod(Ko::String(classUid ? classUid : ""));
    iod.Populate(dataset, option);
    return dataset;
}
