// The real-time filter rules: the rules file against records from the
// independent Python writer, and matching as one table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "capture/iadll_rules.h"
#include "dicom_adapters/image_attributes.h"
#include "dicom_adapters/species_number.h"
#include "enhancement_host_support.h"
#include "enhancement_test_support.h"

namespace {

using qm::test::FileBytes;
using qm::test::PluginRoot;
using qm::test::WriteRecordFixture;

// Each test starts with an empty list and a data root of its own. The rules file is absent until
// Put writes one.
class RulesFile : public ::testing::Test {
protected:
    std::filesystem::path RulesPath() const { return m_root.Configs() / "IADLLRules.DAT"; }

    // The configuration folder may not exist yet, and the writer needs it. On false the failure
    // has already been recorded by WriteRecordFixture.
    bool Put(const char* kind)
    {
        std::filesystem::create_directories(m_root.Configs());
        return WriteRecordFixture(kind, RulesPath());
    }

    // Declared before the list, so the root is set up first and outlives it.
    PluginRoot m_root;
    CIADLLRules m_rules;
};

// Reads a file written by other code, checks the fields one by one and saves it again. The final
// byte comparison also covers parts of the record that no single check names.
TEST_F(RulesFile, LoadsTheWritersRulesAndSavesThemByteForByte)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    ASSERT_TRUE(Put("rules"));
    const auto written = FileBytes(RulesPath());
    // The list finds its file through the configuration folder of the test root; it isn't given a
    // path.
    EXPECT_STREQ(m_rules.GetFilePath(), RulesPath().c_str());
    ASSERT_TRUE(m_rules.Load());
    ASSERT_EQ(m_rules.GetCount(), 2);
    const CIADLLRuleEntry& first = *m_rules.GetAt(0);
    EXPECT_EQ(first.m_filterKey, 0x0123456789ABCDEFull);
    // 0x803 is the 0x3 of a fresh rule plus 0x800; the flags must come through as one number.
    EXPECT_EQ(first.m_flags, 0x803u);
    ASSERT_EQ(first.m_manufacturers.GetSize(), 2);
    EXPECT_STREQ(first.m_manufacturers[1], "Orvane");
    EXPECT_STREQ(first.m_models[0], "Model X");
    EXPECT_STREQ(first.m_modalities[0], "IO");
    EXPECT_EQ(first.m_width, 1000u);
    EXPECT_EQ(first.m_height, 800u);
    EXPECT_EQ(first.m_teeth.species, 3u);
    // The reserved value has to be kept as read, or the saved file would differ from the written
    // one.
    EXPECT_EQ(first.m_teeth.reserved, 7u);
    // Bits 0 and 31 are set. A reader that widened the value with its sign would fill the upper
    // bits and fail here.
    EXPECT_EQ(first.m_teeth.adultTeeth, 0x80000001u);
    EXPECT_EQ(first.m_teeth.deciduousTeeth, 0x5u);
    EXPECT_EQ(first.m_takenDate, 44320.0);
    EXPECT_EQ(m_rules.GetAt(1)->m_filterKey, ~0ull);

    // Without removing the file first, a Save that did nothing would pass the comparison.
    std::filesystem::remove(RulesPath());
    m_rules.Save();
    EXPECT_EQ(FileBytes(RulesPath()), written);
    // No temporary file is left beside it.
    int files = 0;
    // The temporary file's name begins with that of the rules file, so counting names with this
    // beginning would find a leftover as a second file.
    for (const auto& item : std::filesystem::directory_iterator(m_root.Configs()))
        files += item.path().filename().string().find("IADLLRules") == 0;
    EXPECT_EQ(files, 1);
}

TEST_F(RulesFile, ADamagedRuleEndsLoadingThere)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    ASSERT_TRUE(Put("rules-damaged"));
    // Damage inside the records isn't an error for the caller: Load still returns true, the rule
    // read before it is kept, and no message is shown.
    ASSERT_TRUE(m_rules.Load());
    ASSERT_EQ(m_rules.GetCount(), 1);
    EXPECT_EQ(m_rules.GetAt(0)->m_filterKey, 0x0123456789ABCDEFull);
    EXPECT_TRUE(m_root.boxes.empty());
}

// The same list is loaded from four files in turn, so each Load must also replace what the one
// before left. Up to the wrong header no message may have appeared, which is why exactly one is
// expected there.
TEST_F(RulesFile, HeadersAndTeethBlocks)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    // No file: an empty list, no message.
    EXPECT_TRUE(m_rules.Load());
    EXPECT_EQ(m_rules.GetCount(), 0);

    ASSERT_TRUE(Put("rules-header-only"));
    EXPECT_TRUE(m_rules.Load());
    EXPECT_EQ(m_rules.GetCount(), 0);
    EXPECT_TRUE(m_root.boxes.empty());

    ASSERT_TRUE(Put("rules-wrong-header"));
    // Unlike a damaged rule, a wrong header makes Load return false and tells the user.
    EXPECT_FALSE(m_rules.Load());
    ASSERT_EQ(m_root.boxes.size(), 1u);
    EXPECT_EQ(m_root.boxes[0].caption, "Unable To Read Image Algorithm Rules");
    EXPECT_NE(m_root.boxes[0].text.find("unsupported version"), std::string::npos) << m_root.boxes[0].text;

    // A longer teeth block: its first 24 bytes, the rest skipped.
    ASSERT_TRUE(Put("rules-long-teeth"));
    ASSERT_TRUE(m_rules.Load());
    ASSERT_EQ(m_rules.GetCount(), 1);
    EXPECT_EQ(m_rules.GetAt(0)->m_teeth.species, 2u);
    EXPECT_EQ(m_rules.GetAt(0)->m_teeth.adultTeeth, 0x10u);
    EXPECT_EQ(m_rules.GetAt(0)->m_takenDate, 0.0);
}

TEST_F(RulesFile, AFailedSaveKeepsTheOldFile)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    ASSERT_TRUE(Put("rules"));
    const auto before = FileBytes(RulesPath());
    // The list was never loaded, so it holds this one rule while the file holds two. A save that
    // got through would change the bytes.
    m_rules.Add(new CIADLLRuleEntry);
    // The temporary file cannot be made: a folder stands in its way.
    const std::string temporary =
        RulesPath().string() + theConfiguration.GetConfigurationName().GetString() + "temp";
    // Save writes to a name made of the rules path, the configuration name and "temp". A folder of
    // that name makes opening it fail, and the old file must stay as it was, without a message.
    std::filesystem::create_directories(temporary);
    m_rules.Save();
    EXPECT_EQ(FileBytes(RulesPath()), before);
    EXPECT_TRUE(m_root.boxes.empty());
}

// Both moves return the index where the rule is afterwards, so a caller can keep it selected.
TEST(Rules, MovesAndCopies)
{
    CIADLLRules rules;
    for (uint64_t key : {1, 2, 3}) {
        auto* rule = new CIADLLRuleEntry;
        rule->m_filterKey = key;
        rules.Add(rule);
    }
    // A move that can't be made returns the index unchanged: the first rule up, the last one down,
    // and indexes outside the list, 3 and -1.
    EXPECT_EQ(rules.MoveUp(0), 0);
    EXPECT_EQ(rules.MoveUp(3), 3);
    EXPECT_EQ(rules.MoveDown(2), 2);
    EXPECT_EQ(rules.MoveDown(-1), -1);
    // The keys go from 1, 2, 3 to 1, 3, 2; the MoveDown below then makes them 3, 1, 2.
    EXPECT_EQ(rules.MoveUp(2), 1);
    EXPECT_EQ(rules.GetAt(1)->m_filterKey, 3u);
    EXPECT_EQ(rules.MoveDown(0), 1);
    EXPECT_EQ(rules.GetAt(0)->m_filterKey, 3u);
    EXPECT_EQ(rules.GetAt(1)->m_filterKey, 1u);

    CIADLLRules copy;
    // A rule already in the target shows that Assign replaces and doesn't append: three rules
    // afterwards, not four.
    copy.Add(new CIADLLRuleEntry);
    copy.Assign(rules);
    ASSERT_EQ(copy.GetCount(), 3);
    // Different pointers mean that the rules themselves were copied, so changing one list leaves
    // the other alone.
    EXPECT_NE(copy.GetAt(0), rules.GetAt(0));
    EXPECT_EQ(copy.GetAt(2)->m_filterKey, 2u);

    CIADLLRuleEntry fresh;
    // A new rule accepts colour and greyscale, 3, but Clear sets the flags to 0. A cleared rule is
    // therefore not the same as a new one.
    EXPECT_EQ(fresh.m_flags, 3u);
    fresh.m_modalities.Add("IO");
    fresh.Clear();
    EXPECT_EQ(fresh.m_flags, 0u);
    EXPECT_EQ(fresh.m_modalities.GetSize(), 0);
}

// The record fields the rules read.
void PutText(tagImageAttributes& record, size_t offset, const char* text)
{
    // The terminating null is copied too, so the reader finds the end of the text. The caller
    // picks an offset with room for both.
    std::memcpy(record.bytes.data() + offset, text, std::strlen(text) + 1);
}

// One row of the table: a function that sets conditions on a fresh rule, the size and depth of the
// image to make, and the expected answer.
struct MatchCase {
    const char* name;
    std::function<void(CIADLLRuleEntry&)> rule;
    DWORD width, height, bits;
    bool matches;
};

// The record stays the same throughout; only the rule and the image vary from case to case.
TEST(RuleMatching, OneTable)
{
    tagImageAttributes record;
    // The offsets are those where the rules look for the manufacturer, model, modality and species
    // code, in this order. The date and the two tooth masks follow below.
    PutText(record, 22972, "ACME Dental Imaging");
    PutText(record, 23100, "Sensor 2000");
    PutText(record, 12076, "IO");
    PutText(record, 612, "L-80700");  // canine
    // The fraction is the time of day: 10.5 / 24 = 0.4375.
    const double taken = 44320.4375;  // 2021/05/04 10:30
    std::memcpy(record.bytes.data() + 12436, &taken, 8);
    // Adult bits 1 and 2 are set. A rule with 0x4 shares bit 2 and matches; one with 0x1 shares
    // none and doesn't.
    const uint64_t adult = 0x6, deciduous = 0x100;
    std::memcpy(record.bytes.data() + 24940, &adult, 8);
    std::memcpy(record.bytes.data() + 24956, &deciduous, 8);

    using R = CIADLLRuleEntry;
    // Manufacturer and model match on a part of the text, a modality only as a whole, each without
    // regard to case. Sizes match in either orientation: 1000 x 800 equals an 800 x 1000 image.
    // Smaller needs both sides smaller, so 700 x 1000 fails on the long side. A dimension or date
    // with no comparison ticked matches nothing. On compares the time as well, so 44320.4375 isn't
    // on 44320.0.
    const MatchCase cases[] = {
        {"no condition", [](R&) {}, 800, 1000, 8, true},
        {"manufacturer word in another case", [](R& r) { r.m_manufacturers.Add("dental"); }, 800, 1000, 8, true},
        {"manufacturer absent", [](R& r) { r.m_manufacturers.Add("Orvane"); }, 800, 1000, 8, false},
        {"model", [](R& r) { r.m_models.Add("sensor"); }, 800, 1000, 8, true},
        {"modality equals one", [](R& r) { r.m_modalities.Add("PX"); r.m_modalities.Add("io"); }, 800, 1000, 8, true},
        {"modality not a substring", [](R& r) { r.m_modalities.Add("I"); }, 800, 1000, 8, false},
        {"equal dimension swapped", [](R& r) { r.m_width = 1000; r.m_height = 800; r.m_flags |= R::kEqual; },
         800, 1000, 8, true},
        {"equal dimension only", [](R& r) { r.m_width = 1000; r.m_height = 800; r.m_flags |= R::kEqual; },
         800, 999, 8, false},
        {"smaller", [](R& r) { r.m_width = 1000; r.m_height = 800; r.m_flags |= R::kSmaller; }, 700, 900, 8, true},
        {"smaller needs both", [](R& r) { r.m_width = 1000; r.m_height = 800; r.m_flags |= R::kSmaller; },
         700, 1000, 8, false},
        {"larger", [](R& r) { r.m_width = 10; r.m_height = 20; r.m_flags |= R::kLarger; }, 800, 1000, 8, true},
        {"dimension without a choice", [](R& r) { r.m_width = 1000; r.m_height = 800; }, 800, 1000, 8, false},
        {"species", [](R& r) { r.m_teeth.species = 3; }, 800, 1000, 8, true},
        {"other species", [](R& r) { r.m_teeth.species = 2; }, 800, 1000, 8, false},
        {"adult teeth shared", [](R& r) { r.m_teeth.adultTeeth = 0x4; }, 800, 1000, 8, true},
        {"adult teeth apart", [](R& r) { r.m_teeth.adultTeeth = 0x1; }, 800, 1000, 8, false},
        {"deciduous teeth shared", [](R& r) { r.m_teeth.deciduousTeeth = 0x100; }, 800, 1000, 8, true},
        {"deciduous teeth apart", [](R& r) { r.m_teeth.deciduousTeeth = 0x200; }, 800, 1000, 8, false},
        {"colour only, grey image", [](R& r) { r.m_flags = R::kColor; }, 800, 1000, 8, false},
        {"colour only, colour image", [](R& r) { r.m_flags = R::kColor; }, 800, 1000, 24, true},
        {"grey only, colour image", [](R& r) { r.m_flags = R::kGrayscale; }, 800, 1000, 24, false},
        {"neither colour bit, 1-bit image", [](R& r) { r.m_flags = 0; }, 800, 1000, 1, true},
        {"taken on the day at 10:30", [](R& r) { r.m_takenDate = 44320.0; r.m_flags |= R::kOn; }, 800, 1000, 8,
         false},
        {"taken after the day began", [](R& r) { r.m_takenDate = 44320.0; r.m_flags |= R::kAfter; }, 800, 1000, 8,
         true},
        {"taken before", [](R& r) { r.m_takenDate = 44321.0; r.m_flags |= R::kBefore; }, 800, 1000, 8, true},
        {"date without a choice", [](R& r) { r.m_takenDate = 44321.0; }, 800, 1000, 8, false},
    };
    for (const auto& c : cases) {
        // A fresh rule has both colour bits set. Cases that add a flag with |= keep them; those
        // that assign m_flags drop them.
        CIADLLRuleEntry rule;
        c.rule(rule);
        std::unique_ptr<COIPImage> image(qm::test::MakeGradientImage(c.width, c.height, c.bits));
        EXPECT_EQ(rule.Matches(image.get(), &record), c.matches) << c.name;
    }
    // Even a rule without conditions refuses a missing image or record.
    CIADLLRuleEntry any;
    std::unique_ptr<COIPImage> image(qm::test::MakeGradientImage(8, 8, 8));
    EXPECT_FALSE(any.Matches(nullptr, &record));
    EXPECT_FALSE(any.Matches(image.get(), nullptr));
}

TEST(RuleMatching, TheFirstMatchingRuleWins)
{
    tagImageAttributes record;
    PutText(record, 12076, "PX");
    std::unique_ptr<COIPImage> image(qm::test::MakeGradientImage(8, 8, 8));
    CIADLLRules rules;
    // An empty list answers 0, which stands for no match.
    EXPECT_EQ(rules.FindMatchingKey(image.get(), &record), 0u);
    // The third rule gets no modality at all, so it matches any picture.
    const struct {
        uint64_t key;
        const char* modality;
    } list[] = {{11, "IO"}, {22, "PX"}, {33, ""}};
    for (const auto& item : list) {
        auto* rule = new CIADLLRuleEntry;
        rule->m_filterKey = item.key;
        if (*item.modality)
            rule->m_modalities.Add(item.modality);
        rules.Add(rule);
    }
    // Rule 11 wants IO and fails, 22 wants PX and matches. Rule 33 would match as well, but it
    // comes later.
    EXPECT_EQ(rules.FindMatchingKey(image.get(), &record), 22u);
    // The order is now 11, 33, 22, so the rule without a condition is reached before the one for
    // PX.
    rules.MoveUp(2);
    EXPECT_EQ(rules.FindMatchingKey(image.get(), &record), 33u);
}

// Codes are compared without regard to case. Unknown codes, an empty text and null give 0, the
// same number a rule uses for no species condition.
TEST(RuleMatching, SpeciesNumbersOfCodes)
{
    const struct {
        const char* code;
        int number;
    } cases[] = {{"L-85B00", 0}, {"l-80a00", 2}, {"L-80700", 3}, {"L-80400", 4}, {"L-80100", 5},
                 {"L-80200", 6}, {"L-80300", 7}, {"L-80500", 8}, {"L-80600", 0}, {"", 0}, {nullptr, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SpeciesNumberFromCode(c.code), c.number) << (c.code ? c.code : "null");
}

// Follows one rule as its fields are filled in; later texts depend on the flags set before them.
TEST(RuleColumns, TextsOfOneRule)
{
    PluginRoot root;
    CIADLLRuleEntry rule;
    EXPECT_STREQ(rule.GetDimensionText(), "-");
    EXPECT_STREQ(rule.GetTeethText(), "-");
    EXPECT_STREQ(rule.GetSpeciesText(), "-");
    EXPECT_STREQ(rule.GetTakenDateText(), "-");
    // The colour bits are set from the start, so this is the one condition of a fresh rule that
    // isn't shown as a dash.
    EXPECT_STREQ(rule.GetColorSchemeText(), "Color or Grayscale");
    EXPECT_STREQ(rule.GetFilterText(), "");
    rule.m_manufacturers.Add("Acme");
    rule.m_manufacturers.Add("Orvane");
    EXPECT_STREQ(rule.GetManufacturerText(), "Acme; Orvane");
    rule.m_width = 1000;
    rule.m_height = 800;
    // Assigned and not added, so both colour bits are lost and the colour text below becomes a
    // dash.
    rule.m_flags = CIADLLRuleEntry::kSmaller | CIADLLRuleEntry::kLarger;
    EXPECT_STREQ(rule.GetDimensionText(), "Smaller than or Larger than (1000, 800)");
    EXPECT_STREQ(rule.GetColorSchemeText(), "-");
    rule.m_takenDate = 44320.0;
    rule.m_flags = CIADLLRuleEntry::kOn;
    EXPECT_STREQ(rule.GetTakenDateText(), "On 2021/05/04");
    rule.m_teeth.species = 3;
    EXPECT_STREQ(rule.GetSpeciesText(), "Canine");
    // This key stands for the rules themselves and has a text of its own; the test installs no
    // plug-in for it.
    rule.m_filterKey = CIADLLRules::kRulesKey;
    EXPECT_STREQ(rule.GetFilterText(), "Real-Time Filter Rules");
}

}  // namespace
