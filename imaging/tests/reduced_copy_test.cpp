/*
 * Checks the size, depth, orientation and thread use of reduced copies. The given side limits the
 * longer edge, the other edge follows in proportion, and the caller owns the returned image.
 */
#include "imaging/reduced_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "imaging/image.h"
#include "test_images.h"

namespace reduced_copy_test {

using namespace oip_test;

TEST(ReducedCopyTest, SizesKeepTheAspectAndNeverEnlarge)
{
    COIPImage wide;
    ASSERT_TRUE(wide.Create(1000, 500, 24));
    std::unique_ptr<COIPImage> small(OIPCreateReducedCopy(&wide, 100));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->GetWidth(), 100u);
    EXPECT_EQ(small->GetHeight(), 50u);
    // Neither 0 nor a side longer than the picture scales anything: the copy keeps the width of
    // 1000.
    for (uint32_t side : {0u, 2000u}) {
        std::unique_ptr<COIPImage> copy(OIPCreateReducedCopy(&wide, side));
        EXPECT_EQ(copy->GetWidth(), 1000u);
    }
    COIPImage odd;
    odd.SetPalette(256, GreyPalette());
    ASSERT_TRUE(odd.Create(120, 80, 8));
    std::unique_ptr<COIPImage> reduced(OIPCreateReducedCopy(&odd, 100));
    // 80 * 100 / 120 = 66.67, so the height is rounded to 67 and not cut to 66.
    EXPECT_EQ(reduced->GetHeight(), 67u);
    // The copy has 24 bits even for an 8-bit source, while OIPShrinkToSize below keeps the 8 bits.
    EXPECT_EQ(reduced->GetBitsPerPixel(), 24u);
    std::unique_ptr<COIPImage> shrunk(OIPShrinkToSize(&odd, 100, nullptr));
    EXPECT_EQ(shrunk->GetBitsPerPixel(), 8u);
    EXPECT_EQ(shrunk->GetWidth(), 100u);
    EXPECT_EQ(OIPCreateReducedCopy(nullptr, 10), nullptr);
}

TEST(ReducedCopyTest, FourThreadsMakeCopiesAtOnceAndAgree)
{
    auto picture = NoiseImage(400, 300, 24);
    std::unique_ptr<COIPImage> expected(OIPCreateReducedCopy(picture.get(), 64));
    std::vector<std::unique_ptr<COIPImage>> copies(4);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of a vector sized beforehand, and i is captured by
    // value because the loop goes on changing it. The slots are read only after the joins.
    for (size_t i = 0; i < copies.size(); ++i)
        threads.emplace_back([&, i] { copies[i].reset(OIPCreateReducedCopy(picture.get(), 64)); });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& copy : copies) {
        ASSERT_TRUE(copy);
        EXPECT_TRUE(SamePicture(*copy, *expected));
    }
}

TEST(ReducedCopyTest, FlippedSourcesAreCopiedMirrored)
{
    COIPImage image;
    ASSERT_TRUE(image.Create(200, 100, 24));
    for (DWORD y = 0; y < 50; ++y)
        for (DWORD x = 0; x < 200; ++x)
            image.SetPixelRGB(x, y, 0, 0, 0);  // the top half black
    image.SetFlipped(true);
    std::unique_ptr<COIPImage> copy(OIPCreateReducedCopy(&image, 20));
    RGBQUAD top{};
    copy->GetPixelColor(10, 1, &top);
    // Row 1 of the 10-row copy would be black without the flip. The lower half was never painted,
    // so the 255 relies on Create leaving pixels white.
    EXPECT_EQ(top.rgbRed, 255);  // shown mirrored: the white half on top
}

}  // namespace reduced_copy_test
