// The automatic enhancements: their file against the independent writer,
// the standard set, and the list's rules for adding.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "capture/auto_enhancements.h"
#include "capture/enhancement_filters.h"
#include "enhancement_host_support.h"
#include "enhancement_test_support.h"
#include "imaging/histogram_tone.h"
#include "imaging/noise_filters.h"

namespace {

using qm::test::FileBytes;
using qm::test::PluginRoot;
using qm::test::WriteRecordFixture;

class AutoEnhancementsFile : public ::testing::Test {
protected:
    std::filesystem::path ListPath() const { return m_root.Configs() / "AutoEnhancements.DAT"; }

    bool Put(const char* kind)
    {
        std::filesystem::create_directories(m_root.Configs());
        return WriteRecordFixture(kind, ListPath());
    }

    PluginRoot m_root;
    CAutoEnhancements m_list;
};

TEST_F(AutoEnhancementsFile, ReadsTheWritersFileAndWritesItBack)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    ASSERT_TRUE(Put("auto-enhancements"));
    ASSERT_TRUE(m_list.Load());
    ASSERT_EQ(m_list.GetCount(), 2);
    EXPECT_STREQ(m_list.GetAt(0)->m_name, "Chain");
    EXPECT_EQ(m_list.GetAt(0)->GetSize(), 3);
    EXPECT_STREQ(m_list.GetAt(1)->m_name, "Second");
    // Keys of stored chains follow from their names and sizes.
    EXPECT_EQ(m_list.FindByKey(0x436861696E03ull), 0);
    EXPECT_EQ(m_list.FindByName("second"), 1);
    EXPECT_STREQ(m_list.GetNameForKey(m_list.GetAt(1)->m_identifier), "Second");

    // With the keys a reader derives, the file comes back byte for byte.
    ASSERT_TRUE(Put("auto-enhancements-derived"));
    const auto written = FileBytes(ListPath());
    ASSERT_TRUE(m_list.Load());
    std::filesystem::remove(ListPath());
    ASSERT_TRUE(m_list.Save());
    EXPECT_EQ(FileBytes(ListPath()), written);
}

TEST_F(AutoEnhancementsFile, ADamagedCountStopsAtTheEndOfTheFile)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    ASSERT_TRUE(Put("auto-enhancements-huge-count"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_list.Load());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(m_list.GetCount(), 1);
    EXPECT_STREQ(m_list.GetAt(0)->m_name, "Chain");
}

TEST_F(AutoEnhancementsFile, AMissingFileIsAnEmptyList)
{
    m_list.AddDefaults();
    EXPECT_TRUE(m_list.Load());
    EXPECT_EQ(m_list.GetCount(), 0);
}

TEST(AutoEnhancements, TheStandardSetIsAddedOnce)
{
    CAutoEnhancements list;
    list.AddDefaults();
    const char* names[] = {"Standard Equalize",
                           "Standard Adaptive Normalize (1%)",
                           "Standard Adaptive Normalize (2%)",
                           "Standard Adaptive Normalize (5%)",
                           "Standard Sample Gamma 1.5",
                           "Standard Sample Gamma 0.7",
                           "Standard Endo Enhancement"};
    ASSERT_EQ(list.GetCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(list.GetAt(i)->m_name, names[i]);
    EXPECT_STREQ(list.GetAt(6)->GetDescription(", "),
                 "Noise Removal, Adaptive Normalization, Laplace Edge Enhancement, Gamma Correction, "
                 "Level Adjustment");
    auto* endo = list.GetAt(6);
    EXPECT_EQ(dynamic_cast<CFilter_Sharpen*>(endo->GetAt(2))->m_maskSize, 5);
    EXPECT_EQ(dynamic_cast<CFilter_Sharpen*>(endo->GetAt(2))->m_level, 75);
    EXPECT_EQ(dynamic_cast<CFilter_Level*>(endo->GetAt(4))->m_maximum, 225);
    EXPECT_EQ(dynamic_cast<CFilter_NormalizeAdaptive*>(list.GetAt(3)->GetAt(1))->m_lowPercent, 5);

    list.AddDefaults();
    EXPECT_EQ(list.GetCount(), 7);
    list.GetAt(0)->m_name = "My Equalize";
    list.AddDefaults();
    ASSERT_EQ(list.GetCount(), 8);
    EXPECT_STREQ(list.GetAt(7)->m_name, "Standard Equalize");

    // Chains without filters are never kept; without the check a name may repeat.
    list.AddIfNew(new CImageFilters, FALSE);
    EXPECT_EQ(list.GetCount(), 8);
    auto* twin = new CImageFilters;
    twin->m_name = "Standard Equalize";
    twin->AddFilter(CFilter_Invert::kTypeId);
    list.AddIfNew(twin, FALSE);
    EXPECT_EQ(list.GetCount(), 9);
    EXPECT_EQ(list.IndexOf(twin), 8);
    list.Remove(twin);
    EXPECT_EQ(list.GetCount(), 8);
    EXPECT_EQ(list.IndexOf(twin), -1);
}

TEST(AutoEnhancements, ApplyByKeyNamesTheChainAndLeavesTheImage)
{
    CAutoEnhancements list;
    list.AddDefaults();
    std::unique_ptr<COIPImage> image(qm::test::MakeGradientImage(32, 24, 8));
    std::unique_ptr<COIPImage> before(image->Clone(TRUE));
    CString name = "untouched";
    EXPECT_EQ(list.ApplyByKey(777, image.get(), name), nullptr);
    EXPECT_STREQ(name, "untouched");
    std::unique_ptr<COIPImage> result(list.ApplyByKey(list.GetAt(0)->m_identifier, image.get(), name));
    EXPECT_STREQ(name, "Standard Equalize");
    std::unique_ptr<COIPImage> denoised(OIPFastNoiseRemoval(image.get(), nullptr));
    std::unique_ptr<COIPImage> expected(OIPEqualize(denoised.get(), nullptr, nullptr));
    EXPECT_TRUE(qm::test::SamePixels(result.get(), expected.get()));
    EXPECT_TRUE(qm::test::SamePixels(image.get(), before.get()));
}

}  // namespace
