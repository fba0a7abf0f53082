// Teeth between the selection record and the anatomic sequences: pydicom
// fixtures read as the code tables say, and selections written for each
// modality as dcmdump shows them.
#include <gtest/gtest.h>

#include <string>

#include "controls/teeth_selection_functions.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/teeth_coding.h"
#include "dicom_test_support.h"

namespace {

using Ko::Dicom::Dataset;
using qm::test::Capture;

// Tooth n occupies bit n - 1, so Tooth(1) is 1 and Tooth(32) is 0x80000000. n must be at least 1,
// as a negative shift is not allowed.
constexpr uint64_t Tooth(int n) { return uint64_t{1} << (n - 1); }
// Both ends are included: Teeth(3, 5) sets bits 2 to 4, which is 0x1C. A first above last gives 0.
constexpr uint64_t Teeth(int first, int last)
{
    uint64_t mask = 0;
    for (int n = first; n <= last; ++n)
        mask |= Tooth(n);
    return mask;
}
// Deciduous teeth run from A to T in bits 0 to 19, in a mask separate from the permanent one. The
// letter must be a capital.
constexpr uint64_t Deciduous(char letter) { return uint64_t{1} << (letter - 'A'); }

// The strings go to the fixture script as they stand: modifiers are codes joined by commas,
// structures are code:meaning pairs joined by |, and either half of a pair may be empty.
struct ReadCase {
    const char* name;
    const char* region;
    const char* laterality;
    const char* modifiers;
    const char* structures;
    uint64_t permanent;
    uint64_t deciduous;
    // Also the result expected of NormaliseAnatomicCodes, which has something to write only when
    // the teeth came from modifiers.
    bool fromModifiers;  // HasRegionModifierTeeth
};

// The rows pin down precedence. A known code beats its meaning: T-54220 gives tooth 2 although the
// text beside it names a third molar. Teeth from region and modifiers beat the structures: G-A100
// yields 9 to 16 in spite of T-54210. Where region, laterality and modifiers yield no teeth, the
// structures decide, so an unknown region with T-54210 gives tooth 1.
const ReadCase kReadCases[] = {
    {"tooth codes", "", "", "", "T-54210:x|T-54650:y", Tooth(1), Deciduous('A'), false},
    {"meanings in any case", "", "", "",
     ":maxillary RIGHT third molar tooth|:DECIDUOUS maxillary right second molar tooth", Tooth(1), Deciduous('A'), false},
    {"code before meaning", "", "", "", "T-54220:Maxillary right third molar tooth", Tooth(2), 0, false},
    {"misspelt meaning", "", "", "", "X-1:Mandibular left centeral incisor tooth", Tooth(24), 0, false},
    {"spelt right", "", "", "", "X-1:Mandibular left central incisor tooth", 0, 0, false},
    {"code lower case", "", "", "", "t-54520:", Tooth(32), 0, false},
    {"deciduous T", "", "", "", "T-54750:", 0, Deciduous('T'), false},
    {"upper L", "T-11170", "L", "T-51005", "", Tooth(8), 0, true},
    {"upper R", "T-11170", "R", "T-51005", "", Tooth(9), 0, true},
    {"upper B", "T-11170", "B", "T-51005", "", Tooth(8) | Tooth(9), 0, true},
    {"both jaws B", "T-D1213", "B", "T-51005", "", Tooth(8) | Tooth(9) | Tooth(24) | Tooth(25), 0, true},
    {"lower laterality small", "T-11180", "l", "T-5100C", "", Tooth(32), 0, true},
    {"no laterality falls back", "T-11170", "", "T-51005", "T-54210:", Tooth(1), 0, false},
    {"other modifier gives teeth", "T-11170", "", "T-51005,G-A100", "T-54210:", Teeth(9, 16), 0, true},
    {"quadrant R lower", "T-11180", "R", "G-A103", "", Teeth(17, 21), 0, true},
    {"premolars L head", "T-11100", "L", "G-A106", "", Teeth(3, 5) | Teeth(28, 30), 0, true},
    {"anterior both", "T-54000", "", "T-5100D", "", Teeth(6, 11) | Teeth(22, 27), 0, true},
    {"right side", "T-11170", "", "G-A101", "", Teeth(1, 8), 0, true},
    {"left premolars", "T-11180", "", "G-A108", "", Teeth(19, 21), 0, true},
    {"centrals", "T-D1213", "", "G-A110", "", Teeth(8, 9) | Teeth(24, 25), 0, true},
    {"canines and premolars", "T-11170", "", "G-A114", "", Teeth(4, 6) | Teeth(11, 13), 0, true},
    {"unknown region", "T-99999", "B", "T-51005", "T-54210:", Tooth(1), 0, false},
    {"unknown modifier", "T-11170", "B", "T-99999", "", 0, 0, false},
};

class TeethRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TeethRead, PydicomFixturesReadAsTheCodeTables)
{
    QM_REQUIRE_PEER(qm::test::HavePydicom(), "python3-pydicom");
    const ReadCase c = GetParam();
    qm::test::TempFolder folder;
    const std::string file = (folder / "teeth.dcm").string();
    int status = 0;
    // The quotes matter to the shell: a bare | would start a pipe, blanks would split a meaning,
    // and an empty value would vanish and shift the arguments behind it.
    const std::string log = Capture(qm::test::Python() + " " + qm::test::DataFile("make_teeth_fixture.py") + " " +
                                        file + " '" + c.region + "' '" + c.laterality + "' '" + c.modifiers + "' '" +
                                        c.structures + "'",
                                    &status);
    ASSERT_EQ(status, 0) << log;
    const Dataset d{Ko::Path(file.c_str())};
    ASSERT_TRUE(!!d);
    // The double negation turns the result into a plain bool, so that any nonzero value compares
    // equal to true.
    EXPECT_EQ(!!HasRegionModifierTeeth(d), c.fromModifiers);
    const tagOSPTeethSelection selection = GetTeethSelectionFromDataset(d);
    EXPECT_EQ(selection.size, 40u);
    EXPECT_EQ(selection.species, 0u);
    EXPECT_EQ(selection.adultTeeth, c.permanent);
    EXPECT_EQ(selection.deciduousTeeth, c.deciduous);

    // Normalising writes the modifier teeth as tooth codes; the modifiers
    // stay and still come first.
    EXPECT_EQ(!!NormaliseAnatomicCodes(d), c.fromModifiers);
    if (c.fromModifiers) {
        // The tooth sequence is decoded directly. GetTeethSelectionFromDataset would take the
        // modifiers first and could not show that the codes were written.
        const tagOSPTeethSelection coded = DecodeToothCodeSequence(d.GetElement(0x00082228));
        EXPECT_EQ(coded.adultTeeth, c.permanent);
        EXPECT_EQ(GetAnatomicRegionCode(d), "T-D1217");
        EXPECT_TRUE(d.Contains(0x00082220));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TeethRead, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "upper L" becomes upper_L. Row names must still differ
                             // after the replacement, since duplicate names are rejected.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

tagOSPTeethSelection Selection(uint64_t permanent, uint64_t deciduous, UINT species = 0)
{
    // Value initialisation leaves the remaining fields zero, size among them, so the write tests
    // hand over records whose size is 0.
    tagOSPTeethSelection s{};
    s.species = species;
    s.adultTeeth = permanent;
    s.deciduousTeeth = deciduous;
    return s;
}

// Orientation holds the values joined by a backslash, as dcmdump prints them. In dumpItems " / "
// parts the two sequences: nothing after it means a sequence without codes, whereas a missing
// sequence would read "absent".
struct WriteCase {
    const char* modality;
    tagOSPTeethSelection selection;
    const char* laterality;
    const char* orientation;
    const char* dumpItems;  // the code values of (0008,2218) then (0008,2228), joined by " "
};

class TeethWrite : public ::testing::TestWithParam<WriteCase> {};

// Code values and meanings of the items dcmdump shows under a sequence.
std::string CodeValuesOf(const std::string& dump, const char* sequenceTag)
{
    std::string values;
    size_t at = dump.find(sequenceTag);
    if (at == std::string::npos)
        return "absent";
    // The first sequence delimiter after the tag bounds the search, so codes of later sequences
    // are not picked up. This relies on the items holding no sequence of their own.
    const size_t end = dump.find("(fffe,e0dd)", at);
    while ((at = dump.find("(0008,0100) SH [", at)) != std::string::npos && at < end) {
        const size_t close = dump.find(']', at);
        // 16 is the length of "(0008,0100) SH [", so the text up to the closing bracket is the
        // bare code. Two items come out as "T-54210 T-54290".
        values += (values.empty() ? "" : " ") + dump.substr(at + 16, close - at - 16);
        const size_t scheme = dump.find("(0008,0102) SH [", at);
        // The bracket is part of the comparison, so a longer scheme that merely starts with SNM3
        // does not pass. A wrong scheme is added to the result, where it breaks the comparison and
        // shows in the failure text.
        if (dump.compare(scheme + 16, 5, "SNM3]") != 0)
            values += "(scheme?)";
        at = close;
    }
    return values;
}

TEST_P(TeethWrite, SelectionsShowInDcmdumpAsSnm3Items)
{
    QM_REQUIRE_PEER(qm::test::HaveCommand("dcmdump"), "dcmtk");
    const WriteCase c = GetParam();
    qm::test::TempFolder folder;
    const Dataset d;
    // The class UID is the same for every row, so differences between the results come from the
    // modality and the selection alone.
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.1.3", TRUE);
    SetDicomString(d, 0x00080018, "1.2.826.0.1.3680043.2.1143.9", TRUE);
    SetDicomString(d, 0x00080060, c.modality, TRUE);
    ASSERT_TRUE(WriteTeethSelectionToDataset(d, &c.selection));
    const std::string file = (folder / "written.dcm").string();
    ASSERT_TRUE(qm::test::WriteDataset(d, file));
    const std::string dump = Capture("dcmdump " + file);
    EXPECT_NE(dump.find(std::string("(0020,0062) CS [") + c.laterality + "]"), std::string::npos) << dump;
    EXPECT_NE(dump.find(std::string("(0020,0020) CS [") + c.orientation + "]"), std::string::npos) << dump;
    EXPECT_EQ(CodeValuesOf(dump, "(0008,2218) SQ") + " / " + CodeValuesOf(dump, "(0008,2228) SQ"), c.dumpItems);
    // Only rows spelt exactly "IO" are read back. PX and DX store no tooth codes, and the "io" row
    // has species 1 and a position without a code, neither of which the dump items carry.
    if (std::string(c.modality) == "IO") {
        const tagOSPTeethSelection back = GetTeethSelectionFromDataset(d);
        EXPECT_EQ(back.adultTeeth, c.selection.adultTeeth);
        // The mask keeps the 20 positions A to T, the ones that have codes.
        EXPECT_EQ(back.deciduousTeeth, c.selection.deciduousTeeth & 0xFFFFF);
        EXPECT_EQ(back.species, 0u);
    }
}

// The rows show how the fields follow from the teeth. Tooth 8 alone gives R and H\R\A; teeth 1 and
// 16 with A lie on both sides at the back, giving B and H\P; teeth 1 and 9 mix back and front, so
// only H remains. PX and DX disregard the chosen tooth 5: they give B and A\H, and repeat the
// region code as the structure.
INSTANTIATE_TEST_SUITE_P(
    Modalities, TeethWrite,
    ::testing::Values(WriteCase{"IO", Selection(Tooth(1) | Tooth(16), Deciduous('A')), "B", "H\\P",
                                "T-D1217 / T-54210 T-54360 T-54650"},
                      WriteCase{"IO", Selection(Tooth(8), 0), "R", "H\\R\\A", "T-D1217 / T-54280"},
                      WriteCase{"IO", Selection(Tooth(1) | Tooth(9), 0), "B", "H", "T-D1217 / T-54210 T-54290"},
                      WriteCase{"IO", Selection(Tooth(12), Deciduous('F')), "L", "H\\L", "T-D1217 / T-54320 T-54660"},
                      WriteCase{"IO", Selection(0, 0), "B", "H", "T-D1217 / "},
                      // Species 1 has deciduous positions beyond T; they have no code.
                      WriteCase{"io", Selection(Tooth(32), Deciduous('T') | (uint64_t{1} << 25), 1), "R", "H\\R\\P",
                                "T-D1217 / T-54520 T-54750"},
                      WriteCase{"PX", Selection(Tooth(5), 0), "B", "A\\H", "T-D1217 / T-D1217"},
                      WriteCase{"DX", Selection(Tooth(5), 0), "B", "A\\H", "T-11100 / T-11100"},
                      WriteCase{"XC", Selection(Tooth(25), 0), "R", "H\\R\\A", "T-D1217 / T-54450"}));

TEST(TeethCoding, ModalityRulesAndSmallServices)
{
    const Dataset io;
    SetDicomString(io, 0x00080060, "IO", TRUE);
    // A missing selection is an error for IO but not for XC, where the region is still written and
    // the tooth sequence is left out.
    EXPECT_FALSE(WriteTeethSelectionToDataset(io, nullptr));
    const Dataset xc;
    SetDicomString(xc, 0x00080060, "XC", TRUE);
    EXPECT_TRUE(WriteTeethSelectionToDataset(xc, nullptr));
    EXPECT_EQ(GetAnatomicRegionMeaning(xc), "Maxilla and mandible");
    EXPECT_FALSE(xc.Contains(0x00082228));
    const Dataset mr;
    SetDicomString(mr, 0x00080060, "MR", TRUE);
    const tagOSPTeethSelection one = Selection(Tooth(3), 0);
    EXPECT_TRUE(WriteTeethSelectionToDataset(mr, &one));
    // The call succeeds for MR without writing: the modality set above is still the only element.
    EXPECT_EQ(mr.GetCount(), 1u);
    EXPECT_FALSE(WriteTeethSelectionToDataset(Dataset(nullptr), &one));

    EXPECT_EQ(GetTeethLaterality(nullptr), "");
    EXPECT_EQ(GetTeethPatientOrientation(nullptr), "");
    const tagOSPTeethSelection none = Selection(0, 0);
    // An empty selection differs from a missing one: it still gives the head direction, while null
    // gives an empty text.
    EXPECT_EQ(GetTeethPatientOrientation(&none), "H");

    struct ClassCase {
        const char* modality;
        const char* bodyPart;
        int expected;
    };
    // DX counts as dental only together with a head or skull body part, in any letter case. PX and
    // IO need no body part, and -1 means no dental class.
    for (const ClassCase c : {ClassCase{"DX", "SKULL", 2}, ClassCase{"dx", "head", 2}, ClassCase{"DX", "CHEST", -1},
                              ClassCase{"PX", "", 1}, ClassCase{"IO", "", 0}, ClassCase{"CR", "", -1}}) {
        const Dataset d;
        SetDicomString(d, 0x00080060, c.modality, TRUE);
        SetDicomString(d, 0x00180015, c.bodyPart, TRUE);
        EXPECT_EQ(GetDentalImageClass(d), c.expected) << c.modality << " " << c.bodyPart;
    }
    EXPECT_EQ(GetDentalImageClass(Dataset(nullptr)), -1);

    // Completing a region: absent, empty fields filled, complete kept.
    const Dataset region;
    // The flag decides whether an absent region may be created. With FALSE the call reports
    // failure and leaves the dataset as it was.
    EXPECT_FALSE(CompleteAnatomicRegion(region, FALSE, "Maxilla and mandible", "T-D1217"));
    EXPECT_FALSE(region.Contains(0x00082218));
    EXPECT_TRUE(CompleteAnatomicRegion(region, TRUE, "Maxilla and mandible", "T-D1217"));
    EXPECT_EQ(GetAnatomicRegionCode(region), "T-D1217");
    // Only the code is filled in, so completing must supply meaning and scheme and keep T-11170
    // rather than the T-D1217 offered. Each field is completed by itself, which is why the
    // expected text pairs the offered meaning with the old code.
    SetAnatomicRegion(region, "", "T-11170", "");
    EXPECT_TRUE(CompleteAnatomicRegion(region, TRUE, "Maxilla and mandible", "T-D1217"));
    CString meaning, code, scheme;
    ASSERT_TRUE(GetAnatomicRegionCodeItem(region, meaning, code, scheme));
    EXPECT_EQ(meaning + "|" + code + "|" + scheme, "Maxilla and mandible|T-11170|SNM3");

    const Dataset ghosted;
    SetDicomString(ghosted, 0x00080060, "IO", TRUE);
    const tagOSPTeethSelection teeth = Selection(Tooth(4), 0);
    WriteTeethSelectionToDataset(ghosted, &teeth);
    // Teeth on an intraoral image are not enough; the answer turns true only once the ghosted mark
    // is set as well.
    EXPECT_FALSE(IsGhostedIntraoralWithTeeth(ghosted));
    SetImageGhosted(ghosted);
    EXPECT_TRUE(IsGhostedIntraoralWithTeeth(ghosted));
}

}  // namespace
