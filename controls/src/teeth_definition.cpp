/*
 * Reads tooth outlines from a text file into sections, one for each species or dentition, and
 * copies or enlarges those sections in memory. Load takes the whole file into one WordReader and
 * passes it from section to section, so each ReadSection starts where the one before stopped.
 * ReadSection reads a header, then the teeth, and finally lets ResolveReflections fill in teeth
 * defined as mirror images of others. Parsing errors are stored through Fail or FailWith, whose
 * false result travels up to Load. In a section, toothCount and the teeth array must always change
 * together.
 */
#include "controls/teeth_definition.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "utility/paths_status.h"
#include "utility/tooth_text.h"
#include "utility/translator.h"

namespace {

// The words of the file. A word longer than the reader's limit is cut there
// and its rest is the next word, as a width-limited scanf would read it.
class WordReader {
public:
    explicit WordReader(std::string text) : m_text(std::move(text)) {}

    // Returns false only at the end of the text. With a limit above 0 a returned word has at least
    // one character, which LabelIndex needs for word[0].
    bool Word(std::string& word, size_t limit)
    {
        SkipSpace();
        if (m_at >= m_text.size())
            return false;
        const size_t start = m_at;
        while (m_at < m_text.size() && m_at - start < limit && !IsSpace(m_text[m_at]))
            ++m_at;
        word.assign(m_text, start, m_at - start);
        return true;
    }

    // A number at the reading position; only what parses is consumed.
    bool Real(double& value)
    {
        // Parsing stops at the first character that does not fit: from "12abc" it takes 12, and
        // "abc" is left as the next word.
        return Number([&](const char* s, char** end) { value = std::strtod(s, end); });
    }
    bool Integer(long long& value)
    {
        return Number([&](const char* s, char** end) { value = std::strtoll(s, end, 10); });
    }
    bool Unsigned(unsigned long long& value)
    {
        SkipSpace();
        // strtoull accepts a minus sign and wraps the result, so "-1" would become a huge object
        // count; it is refused before parsing.
        if (m_at < m_text.size() && m_text[m_at] == '-')
            return false;
        return Number([&](const char* s, char** end) { value = std::strtoull(s, end, 10); });
    }

private:
    static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
    void SkipSpace()
    {
        while (m_at < m_text.size() && IsSpace(m_text[m_at]))
            ++m_at;
    }
    template <typename Parse>
    bool Number(Parse parse)
    {
        SkipSpace();
        if (m_at >= m_text.size())
            return false;
        const char* start = m_text.c_str() + m_at;
        char* end = nullptr;
        errno = 0;
        parse(start, &end);
        // Nothing was parsed, so only the leading spaces have been passed and the same text can
        // still be read as a word.
        if (end == start)
            return false;
        m_at += static_cast<size_t>(end - start);
        return true;
    }

    std::string m_text;
    size_t m_at = 0;
};

constexpr size_t kHeaderWord = 1023, kToothWord = 2023, kPointWord = 255;

bool StartsNoCase(const std::string& word, const char* keyword, size_t count)
{
    // Only the first count characters matter: "HUMANS" matches "HUMAN" with 5. A shorter word such
    // as "HUM" does not match.
    return strncasecmp(word.c_str(), keyword, count) == 0;
}

bool EqualsNoCase(const std::string& word, const char* keyword) { return strcasecmp(word.c_str(), keyword) == 0; }

// Label or reference: a number counts from 1, a letter from 'A'.
int32_t LabelIndex(const std::string& word)
{
    // "1" gives 0, "12" gives 11 and "C" gives 2. Only the first letter counts, and "0" gives -1,
    // which the range check on references turns away.
    const unsigned char first = static_cast<unsigned char>(word[0]);
    if (std::isdigit(first))
        return static_cast<int32_t>(std::strtol(word.c_str(), nullptr, 10) - 1);
    return static_cast<int32_t>(first) - 'A';
}

bool Fail(const char* message)
{
    OSPLastError = OSPTranslate(message);
    return false;
}

bool FailWith(const char* format, const std::string& word)
{
    OSPSetLastErrorFormatted(format, word.c_str());
    return false;
}

// Reads species, dentition, version, coordinate type and flip in this fixed order. The number of
// teeth is not in the file but follows from the first two.
bool ReadHeader(WordReader& in, _OSPTeethDefinitionSection& section)
{
    std::string word;
    if (!in.Word(word, kHeaderWord))
        return Fail("Missing species specification");
    if (StartsNoCase(word, "HUMAN", 5))
        section.species = 0;
    else if (StartsNoCase(word, "VETGENERAL", 5))
        section.species = 1;
    else if (StartsNoCase(word, "CANINE", 5))
        section.species = 3;
    else if (StartsNoCase(word, "FELINE", 5))
        section.species = 2;
    else if (StartsNoCase(word, "EQUINE", 5))
        section.species = 4;
    else
        return FailWith("Unrecognized species specified (%s)", word);

    if (!in.Word(word, kHeaderWord))
        return Fail("Missing adult/deciduous specification");
    if (StartsNoCase(word, "ADULT", 5))
        section.dentition = 0;
    else if (EqualsNoCase(word, "DECIDUOUS"))
        section.dentition = 1;
    else
        return FailWith("Unrecognized specification type (%s)", word);

    double version = 0;
    // The version is a word followed by a number; the word's text is not compared with anything.
    if (!in.Word(word, kHeaderWord) || !in.Real(version))
        return Fail("Missing version specification");
    // Written as a negated range so that a NaN, which strtod can return, is refused too. Versions
    // such as 2.5 pass and are stored as 2.
    if (!(version >= 2 && version < 3))
        return FailWith("Unrecognized version (%s)", word);
    section.version = 2;

    if (!in.Word(word, kHeaderWord))
        return Fail("Missing real/integer specification");
    if (StartsNoCase(word, "REAL", 4))
        section.realCoordinates = TRUE;
    else if (EqualsNoCase(word, "INTEGER"))
        section.realCoordinates = FALSE;
    else
        return FailWith("Unrecognized real/integer type (%s)", word);

    if (!in.Word(word, kHeaderWord))
        return Fail("Missing flip specification");
    // FLIPXY must be tested first, because its first five letters also match FLIPX. Any other word
    // is accepted and sets no flag.
    if (StartsNoCase(word, "FLIPXY", 6))
        section.flipX = section.flipY = TRUE;
    else if (StartsNoCase(word, "FLIPX", 5))
        section.flipX = TRUE;
    else if (StartsNoCase(word, "FLIPY", 5))
        section.flipY = TRUE;
    section.toothCount = OSPGetToothCount(section.species, section.dentition == 0);
    return true;
}

bool ReadPoint(WordReader& in, const _OSPTeethDefinitionSection& section, double& x, double& y)
{
    // The header decides how points are read. In an integer section "3.5 4" fails: 3 is taken for
    // x, and ".5" cannot be parsed as the integer y.
    if (section.realCoordinates)
        return in.Real(x) && in.Real(y);
    long long ix = 0, iy = 0;
    if (!in.Integer(ix) || !in.Integer(iy))
        return false;
    x = static_cast<double>(ix);
    y = static_cast<double>(iy);
    return true;
}

// Reads the object count and then each object, given either as a point count with its points or as
// a list between "@" marks. A count of 0 marks the tooth as having no outline on purpose, which
// ResolveReflections treats as a finished result.
bool ReadOutline(WordReader& in, const _OSPTeethDefinitionSection& section, _OSPToothDefinition& tooth)
{
    unsigned long long objects = 0;
    if (!in.Unsigned(objects))
        return Fail("Unable to read number of tooth objects");
    if (objects == 0)
        tooth.noOutline = TRUE;
    std::string word, second;
    for (unsigned long long o = 0; o < objects; ++o) {
        COSPVectorObjectEntry* entry = tooth.outline.AddEntry();
        if (entry == nullptr)
            return Fail("Out of memory");
        if (!in.Word(word, kToothWord))
            return Fail("Unable to read number of points");
        if (word == "@") {
            for (;;) {
                // Words are read in pairs before the end test, so the closing mark uses up two
                // words: "@ 0 0 5 0 @ @" gives the points (0,0) and (5,0).
                if (!in.Word(word, kPointWord) || !in.Word(second, kPointWord))
                    return Fail("Invalid point definition");
                if (word == "@")
                    break;
                entry->AddPoint(std::atof(word.c_str()), std::atof(second.c_str()));
            }
            continue;
        }
        // A word that is not a number gives 0 here, and the object then stays without points.
        const long long count = std::strtoll(word.c_str(), nullptr, 10);
        for (long long p = 0; p < count; ++p) {
            double x = 0, y = 0;
            if (!ReadPoint(in, section, x, y))
                return Fail("Invalid point definition");
            entry->AddPoint(x, y);
        }
    }
    tooth.outline.Normalize();
    // The section's flips are applied once, as the outline is read. Copies and reflections start
    // from an outline already flipped and must not be flipped again.
    if (section.flipX)
        tooth.outline.NegateX();
    if (section.flipY)
        tooth.outline.NegateY();
    return true;
}

bool HasPoints(const _OSPToothDefinition& tooth) { return !tooth.outline.IsEmpty(); }

// Gives every reflection the outline of the tooth it mirrors, over as many
// passes as chains of reflections need. Teeth that never resolve (cycles,
// objects without points, copies of unresolved reflections) end without an
// outline rather than with another tooth's.
void ResolveReflections(_OSPTeethDefinitionSection& section)
{
    // If tooth 0 mirrors 1, 1 mirrors 2 and 2 has points, the first pass resolves only 1, because
    // 0 came too early. The second resolves 0, and the third changes nothing and ends the loop. A
    // cycle makes no change and so cannot keep it running.
    for (bool changed = true; changed;) {
        changed = false;
        for (uint32_t i = 0; i < section.toothCount; ++i) {
            _OSPToothDefinition& tooth = section.teeth[i];
            if (tooth.reflection == 0 || HasPoints(tooth) || tooth.noOutline)
                continue;
            // The index needs no check here, since ReadSection refuses references outside the
            // section.
            const _OSPToothDefinition& source = section.teeth[static_cast<uint32_t>(tooth.reference)];
            if (!HasPoints(source) && !source.noOutline)
                continue;  // not resolved yet
            tooth.outline.Copy(source.outline);
            tooth.noOutline = source.noOutline;
            // Bit 1 mirrors left to right and bit 2 top to bottom, so the value 3 of REFLECTLRTB
            // does both.
            if (tooth.reflection & 1)
                tooth.outline.NegateX();
            if (tooth.reflection & 2)
                tooth.outline.NegateY();
            changed = true;
        }
    }
    // After this loop a tooth either has points or is marked noOutline; none is left undecided.
    for (uint32_t i = 0; i < section.toothCount; ++i)
        if (!HasPoints(section.teeth[i]))
            section.teeth[i].noOutline = TRUE;
}

bool ReadSection(WordReader& in, _OSPTeethDefinitionSection& section)
{
    COSPTeethDefinition::ClearSection(section);
    if (!ReadHeader(in, section))
        return false;
    // ReadHeader has just set toothCount, and the array must match it before any tooth is read.
    section.teeth = std::make_unique<_OSPToothDefinition[]>(section.toothCount);
    std::string word;
    for (uint32_t position = 0; position < section.toothCount; ++position) {
        _OSPToothDefinition& tooth = section.teeth[position];
        if (!in.Word(word, kToothWord))
            return Fail("Missing tooth label");
        for (char& c : word)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        tooth.index = LabelIndex(word);
        if (!in.Word(word, kToothWord))
            return Fail("Missing Specified/Reflect definition");
        const uint32_t reflection = EqualsNoCase(word, "REFLECTLR")     ? 1
                                    : EqualsNoCase(word, "REFLECTTB")   ? 2
                                    : EqualsNoCase(word, "REFLECTLRTB") ? 3
                                                                        : 0;
        // A reflection only stores its reference here, since the tooth it names may come later in
        // the file. The outline follows in ResolveReflections.
        if (reflection != 0) {
            if (!in.Word(word, kToothWord))
                return Fail("Missing reflect references");
            const int32_t reference = LabelIndex(word);
            if (reference < 0 || static_cast<uint32_t>(reference) >= section.toothCount)
                return FailWith("Invalid reflect reference (%s)", word);
            tooth.reference = reference;
            tooth.reflection = reflection;
        } else if (EqualsNoCase(word, "COPY")) {
            // A copy takes the previous tooth as it stands now and leaves reflection at 0, so
            // ResolveReflections will not fill it in later. The first tooth has no predecessor to
            // copy.
            if (position == 0)
                return Fail("Can not specify 'copy' for first tooth");
            tooth.outline.Copy(section.teeth[position - 1].outline);
            tooth.noOutline = section.teeth[position - 1].noOutline;
        } else if (!ReadOutline(in, section, tooth)) {
            return false;
        }
    }
    ResolveReflections(section);
    return true;
}

bool ReadWholeFile(const char* path, std::string& text)
{
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, got);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart, so a
    // partly read file is not taken as complete.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

}  // namespace

COSPTeethDefinition::~COSPTeethDefinition()
{
    for (int i = kSectionCount - 1; i >= 0; --i)
        ClearSection(sections[i]);
}

COSPTeethDefinition& COSPTeethDefinition::operator=(const COSPTeethDefinition& other)
{
    // Without this test, assigning an object to itself would clear the sections before they are
    // copied.
    if (&other == this)
        return *this;
    for (auto& section : sections)
        ClearSection(section);
    for (int i = 0; i < kSectionCount; ++i)
        CopySection(sections[i], other.sections[i]);
    return *this;
}

void COSPTeethDefinition::ClearSection(_OSPTeethDefinitionSection& section)
{
    // Both fields are reset together because loops run up to toothCount and index teeth without a
    // null check.
    section.teeth.reset();
    section.toothCount = 0;
}

void COSPTeethDefinition::CopyTooth(_OSPToothDefinition& target, const _OSPToothDefinition& source)
{
    target.index = source.index;
    target.reference = source.reference;
    target.reflection = source.reflection;
    target.outline.Copy(source.outline);
    target.noOutline = source.noOutline;
    target.state = source.state;
    target.toothRect = source.toothRect;
    target.labelRect = source.labelRect;
}

void COSPTeethDefinition::CopySection(_OSPTeethDefinitionSection& target, const _OSPTeethDefinitionSection& source)
{
    ClearSection(target);
    target.species = source.species;
    target.dentition = source.dentition;
    target.version = source.version;
    target.realCoordinates = source.realCoordinates;
    target.flipX = source.flipX;
    target.flipY = source.flipY;
    // A source without teeth still passes on its header fields, and the target keeps the count of
    // 0 set by ClearSection.
    if (source.toothCount == 0 || !source.teeth)
        return;
    target.teeth = std::make_unique<_OSPToothDefinition[]>(source.toothCount);
    target.toothCount = source.toothCount;
    for (uint32_t i = 0; i < source.toothCount; ++i)
        CopyTooth(target.teeth[i], source.teeth[i]);
}

void COSPTeethDefinition::EnsureToothCount(_OSPTeethDefinitionSection& section, UINT n)
{
    // Sections only grow; a larger one is left as it is.
    if (section.toothCount >= n)
        return;
    auto teeth = std::make_unique<_OSPToothDefinition[]>(n);
    for (UINT i = 0; i < n; ++i) {
        // Going from 20 to 32 teeth copies 0 to 19 and gives the new ones the indexes 20 to 31.
        // The old array is replaced only after the copying, which still reads from it.
        if (i < section.toothCount)
            CopyTooth(teeth[i], section.teeth[i]);
        else
            teeth[i].index = static_cast<int32_t>(i);
    }
    section.teeth = std::move(teeth);
    section.toothCount = n;
}

void COSPTeethDefinition::EnsureSpeciesSections(UINT species)
{
    // Species 0 fills both the adult and the deciduous section, 1 to 4 have one section each, and
    // higher numbers do nothing.
    if (species == 0) {
        EnsureToothCount(sections[kHumanAdult], 32);
        EnsureToothCount(sections[kHumanDeciduous], 20);
    } else if (species <= 4) {
        EnsureToothCount(sections[SectionIndex(species, TRUE)], 32);
    }
}

int COSPTeethDefinition::SectionIndex(UINT species, BOOL adult)
{
    switch (species) {
    case 1: return kVeterinary;
    case 2: return kFeline;
    case 3: return kCanine;
    case 4: return kEquine;
    // Only this case looks at adult. It serves species 0 and also any number above 4.
    default: return adult ? kHumanAdult : kHumanDeciduous;
    }
}

BOOL COSPTeethDefinition::Load(const char* path)
{
    // The old contents go first, so they are lost even when the path turns out to be unusable.
    for (auto& section : sections)
        ClearSection(section);
    if (path == nullptr || *path == '\0' || !OSPFileExists(path)) {
        Fail("NULL filename specified");
        return FALSE;
    }
    std::string text;
    if (!ReadWholeFile(path, text)) {
        OSPSetLastErrorFormatted("Unable to open file %s", path);
        return FALSE;
    }
    WordReader in(std::move(text));
    // Both human sections are required and must come first, adult before deciduous. The slot
    // follows from the position in the file, not from the species word in the header.
    for (const int slot : {kHumanAdult, kHumanDeciduous}) {
        if (!ReadSection(in, sections[slot])) {
            ClearSection(sections[slot]);
            return FALSE;
        }
    }
    // The optional sections stand in the file in this order.
    for (const int slot : {kVeterinary, kCanine, kFeline, kEquine})
        if (!ReadSection(in, sections[slot]))
            ClearSection(sections[slot]);
    // An optional section that cannot be read is cleared without failing the load, yet its message
    // stays in OSPLastError. A file that ends after the human sections returns TRUE and leaves
    // "Missing species specification" there in translated form, so callers should go by the
    // result.
    return TRUE;
}
