#include "utility_ui/marching_ants.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/gdi.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/drawing_helpers.h"

namespace marching_ants_test {

class MarchingAntsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        image = QImage(20, 20, QImage::Format_RGB32);
        image.fill(qRgb(100, 100, 100));
        dc.AttachImage(&image);
    }
    void TearDown() override { dc.DetachImage(); }
    QImage image;
    CDC dc;
};

// Stripe rows 0x0F, 0x1E, ...: row y of the pattern is black at bits 4 - y .. 7 - y (mod 8).
bool Foreground(int x, int y)
{
    static const BYTE rows[8] = {0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87};
    return (rows[((y % 8) + 8) % 8] & (0x80 >> (x % 8))) != 0;
}

TEST_F(MarchingAntsTest, FramesInStripesThatMoveWithThePhase)
{
    COSPMarchingAnts ants;
    ants.Draw(&dc, 2, 2, 18, 18);
    for (int x = 2; x < 18; ++x) {
        const QRgb expected = Foreground(x, 2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        EXPECT_EQ(image.pixel(x, 2), expected) << x;
    }
    EXPECT_EQ(image.pixel(10, 10), qRgb(100, 100, 100));  // a frame only
    // Phase 3: the pattern's origin moves down by 3 rows.
    ants.m_phase = 3;
    ants.Draw(&dc, 2, 2, 18, 18);
    for (int x = 2; x < 18; ++x) {
        const QRgb expected = Foreground(x, 2 - 3) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        EXPECT_EQ(image.pixel(x, 2), expected) << x;
    }
    ants.Draw(nullptr, 0, 0, 5, 5);
}

TEST_F(MarchingAntsTest, XorShapesVanishWhenDrawnTwice)
{
    const QImage before = image.copy();
    OSPDrawXorRect(&dc, 3, 3, 15, 12);
    EXPECT_EQ(image.pixel(3, 7), qRgb(155, 155, 155));
    EXPECT_EQ(image.pixel(8, 8), qRgb(100, 100, 100));
    OSPDrawXorRect(&dc, 3, 3, 15, 12);
    OSPDrawXorLine(&dc, 0, 0, 19, 19);
    EXPECT_EQ(image.pixel(5, 5), qRgb(155, 155, 155));
    OSPDrawXorLine(&dc, 0, 0, 19, 19);
    EXPECT_EQ(image, before);
    RECT r{10, 8, 2, 1};
    OSPNormalizeRect(&r);
    EXPECT_EQ(CRect(r), CRect(2, 1, 10, 8));
}

}  // namespace marching_ants_test
