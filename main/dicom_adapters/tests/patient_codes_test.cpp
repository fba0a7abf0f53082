/*
 * Tests the species and breed tables, how their codes are read from and written to datasets, and
 * the military branch lists. Breeds come from a built-in SNOMED part followed by entries loaded
 * from a text file, so the fixture loads that file before each test. Species are looked up first
 * by the code item and, where there is none, by the description. One test writes a dataset to disk
 * and reads it back with pydicom.
 */
#include "dicom_adapters/patient_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_test_support.h"
#include "utility/string_array.h"

namespace {

using Ko::Dicom::Dataset;

// The pydicom edition the SNOMED part was generated from: the three leading
// entries and the 2703 codes of its Breed context group.
constexpr size_t kSnomedCount = 2706;

class PatientCodesTest : public ::testing::Test {
protected:
    // The breed count test expects exactly these four entries after the SNOMED ones, so loading
    // again in the same process must not make the table grow.
    void SetUp() override { ASSERT_EQ(LoadNumberedBreeds(qm::test::DataFile("NumberedBreeds.txt").c_str()), 4); }
};

// Builds a dataset with a species code item but no species description, so a lookup has only the
// item to go by.
Dataset WithSpeciesItem(const char* value, const char* meaning)
{
    Dataset d;
    Dataset item;
    SetDicomString(item, 0x00080100, value, TRUE);
    SetDicomString(item, 0x00080104, meaning, TRUE);
    d.GetOrCreate(0x00102202).SetItem(0, item);
    return d;
}

TEST_F(PatientCodesTest, SpeciesOfDatasets)
{
    const Dataset lower = WithSpeciesItem("l-80700", "");
    // The lookup ignores case and returns the code as the table spells it, not as the dataset
    // does.
    EXPECT_STREQ(GetPatientSpeciesCode(lower), "L-80700");
    EXPECT_EQ(GetPatientSpeciesGroupIndex(lower), 3);
    EXPECT_STREQ(GetPatientSpeciesGroupNameFromDataset(lower), "Canine");

    Dataset described;
    SetDicomString(described, 0x00102201, "feline", TRUE);
    EXPECT_STREQ(GetPatientSpeciesCode(described), "L-80A00");

    Dataset unknownItem = WithSpeciesItem("X-1", "Martian");
    SetDicomString(unknownItem, 0x00102201, "Canine species", TRUE);
    EXPECT_EQ(FindPatientSpeciesEntry(unknownItem), nullptr);  // the description is not consulted

    struct Kind {
        const char* code;
        int kind;
        const char* group;
    };
    // An empty or unknown code falls back to kind 0, "Human", so this result alone does not show
    // that the code was recognised.
    for (const Kind& k : {Kind{"L-85B00", 0, "Human"}, Kind{"", 0, "Human"}, Kind{"Z-1", 0, "Human"},
                          Kind{"L-80500", 8, "Porcine"}, Kind{"l-80100", 5, "Bovine"}})
    {
        EXPECT_EQ(GetSpeciesKind(k.code), k.kind) << k.code;
        EXPECT_STREQ(GetSpeciesGroupName(k.code), k.group) << k.code;
    }
    std::vector<const DicomCodeEntry*> groups;
    EXPECT_EQ(ListSpeciesGroups(groups), 8);
    EXPECT_EQ(CompareSpeciesCodes("L-80100", "L-80700"), -1);
    // An unknown code sorts after a known one, and two unknown codes compare as equal.
    EXPECT_EQ(CompareSpeciesCodes("X", "L-80700"), 1);
    EXPECT_EQ(CompareSpeciesCodes("X", "Y"), 0);
}

TEST_F(PatientCodesTest, WritingSpeciesAndBreedsAsPydicomSeesThem)
{
    Dataset d;
    EXPECT_TRUE(SetPatientSpecies(d, "L-80400"));
    EXPECT_TRUE(SetPatientBreed(d, "AEQU-1"));
    // One call writes the species name twice, as the description and as the code meaning inside
    // the item; the two must agree.
    EXPECT_STREQ(GetDicomString(d, 0x00102201), "Equine species");
    const Dataset item = d.GetElement(0x00102202).GetItem(0);
    EXPECT_STREQ(GetDicomString(item, 0x00080104), "Equine species");
    EXPECT_STREQ(GetDicomString(item, 0x00080100), "L-80400");
    EXPECT_STREQ(GetDicomString(item, 0x00080102), "SRT");
    EXPECT_STREQ(GetPatientBreedCode(d), "AEQU-1");
    EXPECT_STREQ(GetPatientBreedShortName(d), "Comtois");

    qm::test::TempFolder folder;
    // The SOP class and instance UIDs identify the object in a DICOM file, and the dataset had
    // neither until now.
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.1", TRUE);
    SetDicomString(d, 0x00080018, "1.2.826.0.1.3680043.2.1143.6", TRUE);
    const std::string path = (folder / "species.dcm").string();
    ASSERT_TRUE(qm::test::WriteDataset(d, path));
    // Placed here and not in SetUp, because the checks above work without pydicom.
    QM_REQUIRE_PEER(qm::test::HavePydicom(), "python3-pydicom");
    const std::string script =
        "import pydicom,sys; d=pydicom.dcmread(sys.argv[1]); s=d.PatientSpeciesCodeSequence[0]; "
        "b=d.PatientBreedCodeSequence[0]; print(d.PatientSpeciesDescription, s.CodeValue, s.CodingSchemeDesignator, "
        "len(d.PatientSpeciesCodeSequence), b.CodeValue, b.CodeMeaning)";
    // The "1" after SRT is the length of the species sequence: setting the species leaves one
    // item.
    EXPECT_EQ(qm::test::Capture(qm::test::Python() + " -c \"" + script + "\" " + path),
              "Equine species L-80400 SRT 1 AEQU-1 Comtois horse breed\n");

    // An unknown code removes the pair.
    EXPECT_TRUE(SetPatientSpecies(d, "Z-0"));
    EXPECT_FALSE(d.Contains(0x00102201));
    EXPECT_FALSE(d.Contains(0x00102202));
    // A null breed is refused and the stored breed stays, whereas the unknown species code above
    // reports TRUE and removes what was there.
    EXPECT_FALSE(SetPatientBreed(d, nullptr));
    EXPECT_TRUE(d.Contains(0x00102293));
    EXPECT_FALSE(SetPatientSpecies(Dataset(nullptr), "L-80400"));
}

TEST_F(PatientCodesTest, BreedTableListsAndNames)
{
    EXPECT_EQ(GetBreedCount(), kSnomedCount + 4);
    EXPECT_STREQ(GetBreedEntry(0)->code, "L-80139");
    EXPECT_STREQ(GetBreedEntry(2)->description, "Africander cattle breed");
    // SNOMED entries fill indexes 0 to 2705, so index 2706 is the first entry loaded from the
    // file. The total is 2706 + 4 = 2710.
    EXPECT_STREQ(GetBreedEntry(kSnomedCount)->code, "ACAN-1");
    // The first of two equal descriptions wins: the SNOMED Comtois.
    EXPECT_TRUE(IsSnomedBreedCode(FindBreedEntryByDescription("comtois horse breed")->code));
    EXPECT_STREQ(FindBreedEntryByCode("acan-2")->description, "Bulldog dog breed");

    std::vector<const DicomCodeEntry*> cats;
    ListBreedsOfSpecies("L-80A00", cats, TRUE);
    bool catalana = false, abyssinian = false;
    for (const DicomCodeEntry* e : cats) {
        catalana |= std::string(e->description) == "Catalana chicken breed";
        abyssinian |= std::string(e->code) == "AFEL-1";
        EXPECT_EQ(std::string(e->description).find("cattle"), std::string::npos) << e->description;
    }
    EXPECT_TRUE(catalana);
    EXPECT_TRUE(abyssinian);
    // The list must be ordered by description without regard to case; starting at 1 gives each
    // entry a predecessor and also copes with an empty list.
    for (size_t i = 1; i < cats.size(); ++i)
        EXPECT_LE(strcasecmp(cats[i - 1]->description, cats[i]->description), 0);
    // Filters the list in place; with these flags only SNOMED codes may remain.
    FilterBreedList(cats, TRUE, FALSE);
    for (const DicomCodeEntry* e : cats)
        EXPECT_TRUE(IsSnomedBreedCode(e->code)) << e->code;

    struct Short {
        const char* description;
        const char* name;
    };
    // The expected names fit a cut one character before the first species word, in either case.
    // "Horse" starts at index 16 of the second description, leaving the 15 characters "American
    // Indian"; "dog" starts at index 4 of "Bulldog", leaving "Bul".
    for (const Short& s : {Short{"Africander cattle breed", "Africander"},
                           Short{"American Indian Horse horse breed", "American Indian"},
                           Short{"Yorkshire Terrier dog breed", "Yorkshire Terrier"},
                           Short{"Bulldog dog breed", "Bul"}}) {
        const DicomCodeEntry entry{"X", s.description};
        EXPECT_STREQ(GetBreedShortName(&entry), s.name) << s.description;
    }
    EXPECT_STREQ(GetBreedShortName(nullptr), "");
}

TEST_F(PatientCodesTest, MilitaryBranchLists)
{
    CStringArray list;
    SetMilitaryBranchList(list, FALSE, FALSE);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_STREQ(list[0], "U.S. Military");
    SetMilitaryBranchList(list, TRUE, FALSE);
    ASSERT_EQ(list.GetSize(), 14);
    EXPECT_STREQ(list[0], "U.S. Air Force");
    EXPECT_STREQ(list[1], "U.S. Air Force Reserve");
    EXPECT_STREQ(list[2], "U.S. Air National Guard");
    EXPECT_STREQ(list[3], "U.S. Army");
    SetMilitaryBranchList(list, TRUE, TRUE);
    // The same list goes from 1 to 14 to 152 + 14 = 166 entries, so each call replaces the
    // contents instead of appending.
    EXPECT_EQ(list.GetSize(), 38 * 4 + 14);
    EXPECT_NE(OSPFindString("South African  Navy", list, TRUE), -1);
    Dataset d;
    // The dataset is the same in both calls; the last argument alone decides whether the branch is
    // accepted.
    EXPECT_FALSE(SetBranchOfService(d, "U.S. Navy", FALSE));
    EXPECT_TRUE(SetBranchOfService(d, "U.S. Navy", TRUE));
}

}  // namespace
