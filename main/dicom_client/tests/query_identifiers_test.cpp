/*
 * Checks the functions that fill a DICOM query identifier. A level function writes the level's
 * name and adds that level's return keys as empty values; with TRUE it clears the dataset first,
 * with FALSE it keeps what is there. Matching keys such as a name or a date range are set
 * afterwards, because a reset would remove them. IsQueryWithoutCriteria then tells whether the
 * identifier would restrict the search at all.
 */
#include "dicom_client/query_identifiers.h"

#include <gtest/gtest.h>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"

namespace {

using Ko::Dicom::Dataset;

// Lists the tags in the order the dataset holds them. Comparing the whole list catches keys that
// are too many as well as keys that are absent.
std::vector<uint32_t> Tags(const Dataset& d)
{
    std::vector<uint32_t> tags;
    for (UINT i = 0; i < d.GetCount(); ++i)
        tags.push_back(d.GetAt(i).GetTag());
    return tags;
}

TEST(QueryIdentifiers, LevelKeySetsTable)
{
    struct Case {
        void (*build)(Dataset&, BOOL);
        const char* level;
        std::vector<uint32_t> tags;  // in tag order, as the dataset holds them
    } const cases[] = {
        {SetPatientLevelKeys, "PATIENT",
         {0x00080052, 0x00100010, 0x00100020, 0x00100030, 0x00100032, 0x00100040, 0x00101000, 0x00101001,
          0x00104000}},
        {SetStudyLevelKeys, "STUDY",
         {0x00080020, 0x00080030, 0x00080050, 0x00080052, 0x00080061, 0x00080090, 0x00081030, 0x00100010,
          0x00100020, 0x00100030, 0x00100032, 0x00100040, 0x00101000, 0x00101001, 0x00104000, 0x0020000D,
          0x00200010}},
        {SetSeriesLevelKeys, "SERIES",
         {0x00080021, 0x00080031, 0x00080052, 0x00080060, 0x0008103E, 0x00180015, 0x0020000D, 0x0020000E,
          0x00200011}},
        {SetImageLevelKeys, "IMAGE",
         {0x00080008, 0x00080018, 0x00080022, 0x00080023, 0x00080032, 0x00080033, 0x00080052, 0x0020000D,
          0x0020000E, 0x00200012, 0x00200013, 0x00204000}},
    };
    for (const Case& c : cases) {
        Dataset identifier;
        // Two leftovers for the reset to clear. The patient ID is a key at patient and study
        // level, where only its value must go; at series and image level the whole element must
        // go. The second tag belongs to no level.
        SetDicomString(identifier, 0x00100020, "STALE", TRUE);
        SetDicomString(identifier, 0x00209999, "GONE", TRUE);
        c.build(identifier, TRUE);
        EXPECT_EQ(Tags(identifier), c.tags) << c.level;
        EXPECT_STREQ(GetDicomString(identifier, 0x00080052), c.level);
        for (uint32_t tag : c.tags) {
            if (tag != 0x00080052) {
                EXPECT_STREQ(GetDicomString(identifier, tag), "") << std::hex << tag;
            }
        }
    }
}

// With FALSE the study keys are laid over the series query: the level changes to STUDY, new keys
// are added, and the series UID already set keeps its value.
TEST(QueryIdentifiers, StudyKeysOverASeriesQueryWithoutReset)
{
    Dataset identifier;
    SetSeriesLevelKeys(identifier, TRUE);
    SetDicomString(identifier, 0x0020000E, "1.2.3", TRUE);
    SetStudyLevelKeys(identifier, FALSE);
    EXPECT_STREQ(GetDicomString(identifier, 0x00080052), "STUDY");
    EXPECT_TRUE(identifier.Contains(0x0008103E));  // series keys stay
    EXPECT_TRUE(identifier.Contains(0x00100010));
    EXPECT_TRUE(identifier.Contains(0x00200010));
    EXPECT_STREQ(GetDicomString(identifier, 0x0020000E), "1.2.3");
}

TEST(QueryIdentifiers, MatchingKeys)
{
    Dataset identifier;
    SetStudyLevelKeys(identifier, TRUE);
    EXPECT_TRUE(IsQueryWithoutCriteria(identifier));
    // The semicolon separates alternatives, which are stored as two values of the one element.
    SetQueryKeyPatientName(identifier, "DOE*;SMITH*");
    CStringArray names;
    GetDicomStrings(identifier, 0x00100010, names);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_STREQ(names[0], "DOE*");
    EXPECT_STREQ(names[1], "SMITH*");
    EXPECT_FALSE(IsQueryWithoutCriteria(identifier));

    const DATE day = COleDateTime(2024, 3, 5, 0, 0, 0).m_dt;
    const DATE later = COleDateTime(2024, 4, 1, 0, 0, 0).m_dt;
    struct Case {
        DATE from, to;
        const char* text;
    } const ranges[] = {{day, later, "20240305-20240401"}, {day, 0, "20240305"}, {0, day, "20240305"}, {0, 0, ""}};
    for (const Case& r : ranges) {
        SetQueryKeyStudyDateRange(identifier, r.from, r.to);
        EXPECT_STREQ(GetDicomString(identifier, 0x00080020, TRUE, "\\"), r.text);
    }

    Dataset modalityOnly;
    SetSeriesLevelKeys(modalityOnly, TRUE);
    SetDicomString(modalityOnly, 0x00080060, "CR", TRUE);
    // A modality alone does not count as a criterion, and neither does a null identifier.
    EXPECT_TRUE(IsQueryWithoutCriteria(modalityOnly));
    EXPECT_TRUE(IsQueryWithoutCriteria(Dataset(nullptr)));
    SetQueryKeyPatientID(Dataset(nullptr), "x");  // a null identifier is left alone

    Dataset series;
    SetDicomString(series, 0x0020000D, "1.2", TRUE);
    SetDicomString(series, 0x0020000E, "1.2.3", TRUE);
    Dataset images;
    SetImageLevelKeysForSeries(images, series);
    EXPECT_STREQ(GetDicomString(images, 0x0020000E), "1.2.3");
    Dataset forStudy;
    // Only the study UID is taken over. The series UID becomes an empty return key although the
    // source has one, since this query asks for the series.
    SetSeriesLevelKeysForStudy(forStudy, series);
    EXPECT_STREQ(GetDicomString(forStudy, 0x0020000D), "1.2");
    EXPECT_STREQ(GetDicomString(forStudy, 0x0020000E), "");
    const DicomCodeEntry* dog = FindSpeciesEntryByCode("L-80700");
    ASSERT_NE(dog, nullptr);
    Dataset animal;
    SetPatientLevelKeys(animal, TRUE);
    SetQueryKeyPatientSpecies(animal, dog->code);
    EXPECT_STREQ(GetPatientSpeciesCode(animal), dog->code);
    // Setting the species by its code also fills this second element, which the test does not set
    // itself.
    EXPECT_FALSE(GetDicomString(animal, 0x00102201).IsEmpty());
    SetImageLevelKeysForUIDs(images, "9.8", "9.8.7");
    EXPECT_STREQ(GetDicomString(images, 0x0020000D), "9.8");
    EXPECT_STREQ(GetDicomString(images, 0x0020000E), "9.8.7");
}

}  // namespace
