/*
 * Tests how DICOM person names are split, built, formatted and matched, mostly through tables of
 * inputs and results. Splitting and building work on the "^" components, while CPersonNameFormat
 * works with patterns such as "%l^%f" in both directions, writing a name or recognising one. A
 * further test applies a server format to datasets made from a text dump and reads other patient
 * fields from them. The last one checks how DICOM files are told from others by their marker.
 */
#include "dicom_adapters/person_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_test_support.h"

namespace {

// The family name is what comes before the first "^", the given name what
// lies between the first and the second; a name may be parsed into itself.
TEST(PersonNames, ParsedIntoFamilyAndGivenNames)
{
    const struct {
        const char *name, *family, *given;
    } cases[] = {
        {"Doe^Jane^Q", "Doe", "Jane"}, {"Doe", "Doe", ""},   {"^Jane", "", "Jane"}, {"Doe^", "Doe", ""},
        {"^", "", ""},                 {"", "", ""},         {"^^Q", "", ""},       {"A^B^C^D", "A", "B"},
        {"SMITH^JOHN12345", "SMITH", "JOHN12345"},
    };
    for (const auto& c : cases) {
        // Both results start with old text, so a parse that finds no given or family name has to
        // clear them and not merely skip them.
        CString given("left over"), family("left over");
        ParsePersonName(c.name, given, family);
        EXPECT_STREQ(family, c.family) << c.name;
        EXPECT_STREQ(given, c.given) << c.name;
    }
    CString given, family;
    ParsePersonName(nullptr, given, family);
    EXPECT_STREQ(family, "");
    EXPECT_STREQ(given, "");
    CString name("A longer family name^and a longer given name^Q");
    CString other;
    // Here the source is also the family result, so the given name has to come out right although
    // its source is overwritten by the same call.
    ParsePersonName(name, other, name);
    EXPECT_STREQ(name, "A longer family name");
    EXPECT_STREQ(other, "and a longer given name");
}

TEST(PersonNames, SplittingAndBuilding)
{
    CString given, family, middle, rest;
    SplitPersonNameParts("A^B^C^D^E^F^G^H", given, family, middle, rest);
    EXPECT_STREQ(family, "A");
    EXPECT_STREQ(given, "B");
    EXPECT_STREQ(middle, "C");
    // The rest takes the fourth to seventh components, joined again by "^"; the eighth, "H", is
    // dropped.
    EXPECT_STREQ(rest, "D^E^F^G");
    struct Split {
        const char* name;
        int count;
    };
    // An empty piece after the last "^" is not counted, but empty ones before it are:
    // "Family^Given^^" gives "Family", "Given" and "", hence 3.
    for (const Split& s : {Split{"Family^Given^^", 3}, Split{"^Given", 2}, Split{"Plain", 1}, Split{"", 0}}) {
        CStringArray parts;
        SplitPersonNameComponents(s.name, parts);
        EXPECT_EQ(parts.GetSize(), s.count) << s.name;
    }
    EXPECT_STREQ(GetPersonNameGivenName("Doe^Jane"), "Jane");
    EXPECT_STREQ(GetPersonNameFamilyName("Doe^Jane"), "Doe");
    ParsePersonName("Doe^Jane^Q", given, family);
    EXPECT_STREQ(given, "Jane");
    EXPECT_STREQ(family, "Doe");

    struct Build {
        const char *given, *middle, *family, *prefix, *expected;
    };
    // Missing inner parts keep their place, as in "Family^Given^^Dr", while missing trailing ones
    // leave no "^". Without both family and given name the result is empty, even if a middle name
    // and prefix are passed.
    const Build builds[] = {
        {"", "Q", "Family", nullptr, "Family^^Q"},
        {nullptr, "Q", nullptr, "Dr", ""},
        {"Given", nullptr, "", nullptr, "^Given"},
        {"Given", "Q", "Family", "Dr", "Family^Given^Q^Dr"},
        {"Given", nullptr, "Family", "Dr", "Family^Given^^Dr"},
    };
    for (const Build& b : builds)
        EXPECT_STREQ(BuildPersonName(b.given, b.middle, b.family, b.prefix), b.expected) << b.expected;
    EXPECT_STREQ(RemoveInvalidFileNameCharacters("a?b*c!d#e$f%g&h+i=j|k\\l\"m<n>o/p q"), "abcdefghijklmnop q");
}

TEST(PersonNames, FormatsBothWays)
{
    struct Case {
        const char* format;
        const char* formatted;
    };
    // An unknown letter loses only its "%", so "%z" prints "z". "%%" prints one percent sign, a
    // single "%" at the end vanishes, and "%s" yields nothing here.
    const Case cases[] = {{"%f %l", "Given Family"}, {"%p", "Family, Given"}, {"%l^%f", "Family^Given"},
                          {"%z%l", "zFamily"},     {"%n", "Given Family"}, {"%l%", "Family"},
                          {"%%%l", "%Family"},     {"%l (%s)", "Family ()"}};
    for (const Case& c : cases)
        EXPECT_STREQ(CPersonNameFormat::FormatName(c.format, "Given", "Family"), c.formatted) << c.format;

    struct MatchCase {
        const char* format;
        const char* name;
        int matched;
        const char* given;
        const char* family;
    };
    // Matching tolerates extra blanks between the names. "%g" accepts any text without storing it,
    // so the given name stays empty, whereas a pattern whose "^" is absent from the name does not
    // match.
    const MatchCase matches[] = {
        {"%p", "Family,  Given", 1, "Given", "Family"},
        {"%l^%f", "Doe^Jane", 1, "Jane", "Doe"},
        {"%f %l", "Jane Doe", 1, "Jane", "Doe"},
        {"%n", "Jane   Doe", 1, "Jane", "Doe"},
        {"%l^%f", "NoCaret", 0, "", ""},
        {"%l (%f)", "Doe (Jane)", 1, "Jane", "Doe"},
        {"%l^%g", "Doe^anything at all", 1, "", "Doe"},
        {"%l^%f", "", 0, "", ""},
    };
    for (const MatchCase& m : matches) {
        CPersonNameFormat format;
        format.SetFormat(m.format, 1);
        EXPECT_EQ(format.Match(m.name), m.matched) << m.format << " " << m.name;
        // The names are compared only after a match; the empty strings in the failing rows are
        // placeholders.
        if (!m.matched)
            continue;
        CString given, family;
        format.GetNames(given, family);
        EXPECT_STREQ(given, m.given) << m.format;
        EXPECT_STREQ(family, m.family) << m.format;
    }
}

TEST(PersonNames, ServerFormatOverFixtureNamesAndFields)
{
    QM_REQUIRE_PEER(qm::test::HaveCommand("dump2dcm"), "dcmtk (dump2dcm)");
    qm::test::TempFolder folder;
    struct Case {
        const char* format;
        const char* expected;
        BOOL rewritten;
    };
    const Case cases[] = {{"%f %l", "Jane Doe", TRUE}, {"%p", "Doe, Jane", TRUE}, {"%l^%f", "Doe^Jane", FALSE},
                          {"", "Doe^Jane", FALSE}};
    for (const Case& c : cases) {
        // ApplyServerNameFormat changes the dataset, so each case reads the dump anew.
        const Ko::Dicom::Dataset d = qm::test::DatasetFromDump(folder, "values.dump");
        ASSERT_TRUE(!!d);
        // TRUE is returned only if the stored name changes. "%l^%f" yields the "Doe^Jane" already
        // there and an empty format asks for nothing, so both leave all three stored values as
        // they were, including the empty second one.
        EXPECT_EQ(ApplyServerNameFormat(d, c.format), c.rewritten) << c.format;
        EXPECT_STREQ(GetPatientNameFromDataset(d), c.expected) << c.format;
        // A rewrite stores the one formatted name (a setter replaces all values).
        EXPECT_STREQ(GetDicomString(d, 0x00100010, TRUE, "|"),
                     c.rewritten ? CString(c.expected) : CString(c.expected) + "||Roe^Richard")
            << c.format;
    }
    const Ko::Dicom::Dataset d = qm::test::DatasetFromDump(folder, "values.dump");
    EXPECT_STREQ(GetPatientIdFromDataset(d), "A100");
    EXPECT_STREQ(GetModalityFromDataset(d), "CR");
    EXPECT_DOUBLE_EQ(GetPatientBirthDateFromDataset(d), COleDateTime(1970, 1, 1, 0, 0, 0).m_dt);
    EXPECT_DOUBLE_EQ(GetPatientBirthDateFromDataset(Ko::Dicom::Dataset(nullptr)), 0.0);
    EXPECT_STREQ(GetPatientSexFromDataset(d), "");
    EXPECT_STREQ(GetPatientSpeciesFromDataset(d), "");
    // The dataset gets only a description and no code item, yet the getter returns the matching
    // species code.
    SetDicomString(d, 0x00102201, "Canine species", TRUE);
    EXPECT_STREQ(GetPatientSpeciesFromDataset(d), "L-80700");
    EXPECT_STREQ(GetPatientBreedFromDataset(d), "");
}

TEST(PersonNames, DicomFilesByTheirMarker)
{
    qm::test::TempFolder folder;
    // Writes a file of the given size filled with "x", puts the marker at the given offset if it
    // fits, and returns the path. The temporary stream closes at the end of its statement, so the
    // bytes are written before the path is used.
    auto write = [&](const char* name, size_t size, size_t markerAt) {
        std::string bytes(size, 'x');
        if (markerAt + 4 <= size)
            bytes.replace(markerAt, 4, "DICM");
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    EXPECT_TRUE(IsDicomFile(write("a", 300, 128).c_str()));
    // The marker is accepted at offset 128, after the usual preamble, and also at the very start.
    // Size counts as well: with the marker at 0, 256 bytes pass and 200 do not.
    EXPECT_TRUE(IsDicomFile(write("b", 256, 0).c_str()));
    EXPECT_FALSE(IsDicomFile(write("c", 200, 0).c_str()));
    EXPECT_FALSE(IsDicomFile(write("d", 300, 10).c_str()));
    EXPECT_FALSE(IsDicomFile((folder / "missing").string().c_str()));
    EXPECT_FALSE(IsDicomFile(""));
}

}  // namespace
