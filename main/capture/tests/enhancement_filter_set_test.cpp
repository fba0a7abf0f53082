// Filter sets against records written by an independent Python writer.
#include <gtest/gtest.h>

#include "capture/enhancement_filters.h"
#include "capture/image_filters.h"
#include "enhancement_test_support.h"
#include "testsupport/isolated_folders.h"
#include "utility/buffered_file.h"

namespace {

using qm::test::FileBytes;
using qm::test::TempFolder;
using qm::test::WriteRecordFixture;

// Checks how filter chains are stored, identified, matched and applied. The file tests have
// python3 write a record of a named kind into a temporary folder, load it through ReadFixture and
// compare the chain's fields, or compare the chain's own output with such a record byte for byte.
// They start with a peer check because they depend on that interpreter. The remaining tests work
// on chains in memory and cover the derived key, the conditions that switch a filter off, and
// editing, copying and applying a chain.
class FilterSetFile : public ::testing::Test {
protected:
    // Reads the writer's record of that kind into the chain.
    BOOL ReadFixture(const char* kind, CImageFilters& chain)
    {
        const auto path = m_folder / kind;
        // FALSE can thus also mean that no record was written. The test of failed reads tells the
        // cases apart by the chain's contents, since an unread chain would still be called
        // "Before".
        if (!WriteRecordFixture(kind, path))
            return FALSE;
        COSPBufferedFile file(51200);
        EXPECT_TRUE(file.OpenRead(path.c_str(), _SH_DENYNO));
        return chain.Read(&file);
    }

    TempFolder m_folder;
};

// These values are the ones the reading test expects back, so a change here has to be matched
// there and in the independent writer. The level filter sets just its maximum, leaving the minimum
// at 0 and the pivot at 128.
void MakeThreeFilterChain(CImageFilters& chain)
{
    chain.m_name = "Chain";
    chain.m_identifier = 0x1122334455667788ull;
    auto* sharpen = new CFilter_Sharpen;
    sharpen->m_maskSize = 5;
    sharpen->m_level = 20;
    sharpen->m_conditionText = "BW";
    sharpen->m_includeList = "BW,PA";
    sharpen->m_excludeList = "CEPH";
    chain.Add(sharpen);
    auto* gamma = new CFilter_Gamma;
    gamma->m_factor = 1.5;
    chain.Add(gamma);
    auto* level = new CFilter_Level;
    level->m_maximum = 225;
    chain.Add(level);
}

TEST_F(FilterSetFile, WriteEqualsTheIndependentRecord)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    CImageFilters chain;
    MakeThreeFilterChain(chain);
    const auto written = m_folder / "written";
    {
        COSPBufferedFile file(51200);
        ASSERT_TRUE(file.OpenWrite(written.c_str(), _SH_DENYWR, TRUE));
        ASSERT_TRUE(chain.Write(&file));
        // Close is checked as well because buffered bytes may reach the disk only at this point.
        // The block then ends the file object's life before the bytes are compared.
        ASSERT_TRUE(file.Close());
    }
    ASSERT_TRUE(WriteRecordFixture("chain-v4", m_folder / "fixture"));
    EXPECT_EQ(FileBytes(written), FileBytes(m_folder / "fixture"));
}

struct VersionCase {
    const char* kind;
    bool hasLists;
    bool hasIdentifier;  // without one the chain keeps its own key
};

TEST_F(FilterSetFile, EveryVersionReadsItsFields)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    const VersionCase cases[] = {
        {"chain-v4", true, true}, {"chain-v3", true, true}, {"chain-v2", false, true},
        {"chain-v1", false, false}, {"chain-v0", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CImageFilters chain;
        // Taken before the read, since records of versions 1 and 0 carry no key and must leave
        // this one alone. For the others the expected key is 43 68 61 69 6E, the bytes of "Chain",
        // followed by 03 for its three filters.
        const uint64_t own = chain.m_identifier;
        ASSERT_TRUE(ReadFixture(c.kind, chain));
        EXPECT_STREQ(chain.m_name, "Chain");
        ASSERT_EQ(chain.GetSize(), 3);
        // A stored key is discarded; the key follows from the name and count.
        EXPECT_EQ(chain.m_identifier, c.hasIdentifier ? 0x436861696E03ull : own);
        // The cast checks that the stored type id produced the right class, and the ASSERT after
        // it keeps a wrong one from being dereferenced.
        auto* sharpen = dynamic_cast<CFilter_Sharpen*>(chain[0]);
        ASSERT_NE(sharpen, nullptr);
        EXPECT_EQ(sharpen->m_maskSize, 5);
        EXPECT_EQ(sharpen->m_level, 20);
        EXPECT_STREQ(sharpen->m_conditionText, "BW");
        EXPECT_STREQ(sharpen->m_includeList, c.hasLists ? "BW,PA" : "");
        EXPECT_STREQ(sharpen->m_excludeList, c.hasLists ? "CEPH" : "");
        auto* gamma = dynamic_cast<CFilter_Gamma*>(chain[1]);
        ASSERT_NE(gamma, nullptr);
        EXPECT_EQ(gamma->m_factor, 1.5);
        auto* level = dynamic_cast<CFilter_Level*>(chain[2]);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->m_minimum, 0);
        EXPECT_EQ(level->m_pivot, 128);
        EXPECT_EQ(level->m_maximum, 225);
    }
}

TEST_F(FilterSetFile, UnsignedFormKeepsTheChainsNameAndKey)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    CImageFilters chain;
    // Both values are set beforehand because this form supplies neither: the read replaces the
    // filters and leaves name and key as they were.
    chain.m_name = "Kept";
    chain.m_identifier = 77;
    ASSERT_TRUE(ReadFixture("unsigned", chain));
    EXPECT_STREQ(chain.m_name, "Kept");
    EXPECT_EQ(chain.m_identifier, 77u);
    ASSERT_EQ(chain.GetSize(), 2);
    EXPECT_EQ(chain[0]->GetTypeId(), 1);
    EXPECT_STREQ(chain[0]->m_conditionText, "PA");
    auto* brightness = dynamic_cast<CFilter_Brightness*>(chain[1]);
    ASSERT_NE(brightness, nullptr);
    EXPECT_EQ(brightness->m_level, -40);
}

// One unreadable record and the state it leads to. A read that returns FALSE still changes the
// chain.
struct FailureCase {
    const char* kind;
    const char* name;  // what the chain holds afterwards
    int count;
};

TEST_F(FilterSetFile, FailedReadsLeaveWhatTheFormatSays)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    const FailureCase cases[] = {
        {"chain-v5", "Fast Noise Removal", 1},
        {"short-header", "Fast Noise Removal", 1},
        {"count-zero", "Nothing", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CImageFilters chain;
        // The invert filter and the name "Before" are there to be replaced. A chain left untouched
        // would also have a count of 1, so the type check below is what separates the noise
        // removal fallback from this leftover.
        chain.AddFilter(CFilter_Invert::kTypeId);
        chain.m_name = "Before";
        EXPECT_FALSE(ReadFixture(c.kind, chain));
        EXPECT_STREQ(chain.m_name, c.name);
        ASSERT_EQ(chain.GetSize(), c.count);
        if (c.count) {
            EXPECT_EQ(chain[0]->GetTypeId(), CFilter_NoiseRemovalFast::kTypeId);
        }
    }
}

// Just the unknown id is passed over, with no attempt to skip any fields behind it. The read still
// succeeds, and the chain ends up with the one filter that could be recognised.
TEST_F(FilterSetFile, UnknownTypeIdIsSkippedAndTheNextValueIsATypeId)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    CImageFilters chain;
    ASSERT_TRUE(ReadFixture("unknown-type", chain));
    ASSERT_EQ(chain.GetSize(), 1);
    EXPECT_EQ(chain[0]->GetTypeId(), CFilter_Equalize::kTypeId);
}

TEST(FilterSet, DerivedIdentifierHoldsTheNamesLastBytesAndTheCount)
{
    CImageFilters chain;
    chain.m_name = "abc";
    chain.AddFilter(CFilter_Invert::kTypeId);
    // 61 62 63 are the letters and 01 is the filter count, which stays 1 through this test. Seven
    // name bytes and one count byte fill the 64 bits, so "ABCDEFGHIJ" loses A, B and C. A
    // sign-extended E9 would instead fill the upper bytes with FF.
    EXPECT_EQ(chain.DeriveIdentifier(), 0x61626301ull);
    chain.m_name = "ABCDEFGHIJ";  // only the last seven bytes stay
    EXPECT_EQ(chain.DeriveIdentifier(), 0x4445464748494A01ull);
    chain.m_name = "\xE9";  // bytes are unsigned
    EXPECT_EQ(chain.DeriveIdentifier(), 0xE901ull);
}

TEST(FilterSet, ChainsMadeInOneRunHaveDistinctNonZeroKeys)
{
    CImageFilters first, second;
    EXPECT_NE(first.m_identifier, 0u);
    // Keys are handed out in sequence and the two chains are constructed from left to right, so no
    // other chain may be created between them.
    EXPECT_EQ(second.m_identifier, first.m_identifier + 1);
}

TEST(FilterConditions, TextAndListsDecideWhetherAFilterApplies)
{
    CFilter_Invert filter;
    filter.m_conditionText = "BW";
    EXPECT_FALSE(filter.MatchesConditionText("PA"));
    // Matching ignores case, and an empty or null text in the query matches even though the filter
    // has a condition.
    EXPECT_TRUE(filter.MatchesConditionText("bw"));
    EXPECT_TRUE(filter.MatchesConditionText(""));
    EXPECT_TRUE(filter.MatchesConditionText(nullptr));

    filter.m_includeList = "BW,PA";
    filter.m_excludeList = "pa";  // not looked at while there is an include list
    EXPECT_TRUE(filter.MatchesConditionLists("pa"));
    EXPECT_FALSE(filter.MatchesConditionLists("CEPH"));
    // With the include list empty the exclude list takes over: CEPH is now refused, and anything
    // not on the list, such as BW or null, is accepted.
    filter.m_includeList.Empty();
    filter.m_excludeList = "CEPH";
    EXPECT_FALSE(filter.MatchesConditionLists("CEPH"));
    EXPECT_TRUE(filter.MatchesConditionLists("BW"));
    EXPECT_TRUE(filter.MatchesConditionLists(nullptr));
}

TEST(FilterConditions, AFilterThatDoesNotApplyLeavesTheImage)
{
    CImageFilters chain;
    chain.AddFilter(CFilter_Invert::kTypeId);
    chain[0]->m_conditionText = "BW";
    std::unique_ptr<COIPImage> image(qm::test::MakeGradientImage(8, 6, 8));
    std::unique_ptr<COIPImage> skipped(chain.ApplyToCopy(image.get(), "PA", "", nullptr));

    EXPECT_TRUE(qm::test::SamePixels(skipped.get(), image.get()));
    std::unique_ptr<COIPImage> applied(chain.ApplyToCopy(image.get(), "bw", "", nullptr));
    // This is the counterpart of the skipped run: it shows that the same chain does change this
    // image once the condition fits, so the equality above comes from the condition.
    EXPECT_FALSE(qm::test::SamePixels(applied.get(), image.get()));
}

TEST(FilterChain, DescriptionMovesAndCopies)
{
    CImageFilters chain;
    EXPECT_STREQ(chain.GetDescription(", "), "<Empty Filter>");
    chain.AddFilter(CFilter_Invert::kTypeId);
    chain.AddFilter(CFilter_Equalize::kTypeId);
    EXPECT_STREQ(chain.GetDescription(", "), "Invert Image, Equalize");
    // Ids without a filter type are refused with -1 and add nothing, as the later size of 3
    // confirms.
    EXPECT_EQ(chain.AddFilter(26), -1);
    EXPECT_EQ(chain.AddFilter(0), -1);

    // A move returns the filter's index afterwards. At either end that is the index passed in, and
    // an invalid index gives -1, with the order unchanged in each case.
    EXPECT_EQ(chain.MoveFilterUp(0), 0);
    EXPECT_EQ(chain.MoveFilterDown(1), 1);
    EXPECT_EQ(chain.MoveFilterDown(-1), -1);
    EXPECT_STREQ(chain.GetDescription(", "), "Invert Image, Equalize");
    EXPECT_EQ(chain.MoveFilterDown(0), 1);
    EXPECT_STREQ(chain.GetDescription(", "), "Equalize, Invert Image");
    EXPECT_EQ(chain.MoveFilterUp(1), 0);
    EXPECT_STREQ(chain.GetDescription(", "), "Invert Image, Equalize");

    chain.AddFilter(CFilter_Sharpen::kTypeId);
    auto* sharpen = static_cast<CFilter_Sharpen*>(chain[2]);
    sharpen->m_maskSize = 7;
    sharpen->m_level = 20;
    sharpen->m_conditionText = "BW";
    CImageFilters copy;
    // Assignment carries over the key and the filter settings but makes new filter objects, so
    // editing one chain leaves the other alone. The condition text is not carried over: "BW" in
    // the source is empty in the copy.
    copy = chain;
    EXPECT_EQ(copy.m_identifier, chain.m_identifier);
    ASSERT_EQ(copy.GetSize(), 3);
    auto* copied = dynamic_cast<CFilter_Sharpen*>(copy[2]);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, sharpen);
    EXPECT_EQ(copied->m_maskSize, 7);
    EXPECT_EQ(copied->m_level, 20);
    EXPECT_STREQ(copied->m_conditionText, "");

    // An index past the end is ignored. Removing index 0 then drops the invert filter and moves
    // the others up.
    chain.RemoveFilter(5);
    EXPECT_EQ(chain.GetSize(), 3);
    chain.RemoveFilter(0);
    EXPECT_STREQ(chain.GetDescription(", "), "Equalize, Laplace Edge Enhancement");
}

TEST(FilterChain, ApplyToCopyOfAnEmptyChainIsAPlainCopy)
{
    CImageFilters chain;
    std::unique_ptr<COIPImage> image(qm::test::MakeGradientImage(9, 7, 24));

    std::unique_ptr<COIPImage> copy(chain.ApplyToCopy(image.get(), "", "", nullptr));
    ASSERT_NE(copy.get(), nullptr);
    // The result must be a separate object even when there is nothing to apply, because the caller
    // owns and deletes both images.
    EXPECT_NE(copy.get(), image.get());
    EXPECT_TRUE(qm::test::SamePixels(copy.get(), image.get()));
    EXPECT_EQ(chain.ApplyToCopy(nullptr, "", "", nullptr), nullptr);
}

}  // namespace
