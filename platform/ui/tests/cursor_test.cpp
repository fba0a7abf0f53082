#include "platform/ui/cursor.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include "platform/ui/gdi.h"
#include "platform/ui/gdi_qt.h"
#include "platform/ui/icon.h"
#include "platform/ui/ui_application.h"

namespace cursor_test {

// The picture and hot spot GetIconInfo hands out, and frees its bitmaps.
struct CursorInfo {
    BOOL read = FALSE;
    BOOL isIcon = TRUE;
    DWORD hotX = 0;
    DWORD hotY = 0;
    QImage colour;
    QImage mask;
};

CursorInfo InfoOf(HCURSOR cursor)
{
    CursorInfo result;
    ICONINFO info{};
    result.read = GetIconInfo(cursor, &info);
    if (!result.read)
        return result;
    result.isIcon = info.fIcon;
    result.hotX = info.xHotspot;
    result.hotY = info.yHotspot;
    for (auto [handle, image] : {std::pair{info.hbmColor, &result.colour}, std::pair{info.hbmMask, &result.mask}}) {
        if (handle == nullptr)
            continue;
        CBitmap* bitmap = CBitmap::FromHandle(handle);
        if (const QImage* pixels = bitmap ? qm::ui::BitmapImage(*bitmap) : nullptr)
            *image = pixels->copy();
        DeleteObject(handle);
    }
    return result;
}

TEST(Cursors, NamedResourceGivesPictureAndHotSpot)
{
    const HCURSOR cursor = LoadCursor(nullptr, "TEST_POINTER");
    ASSERT_NE(cursor, nullptr);
    // One shared handle per name, whatever the case of the name.
    EXPECT_EQ(LoadCursor(nullptr, "TEST_POINTER"), cursor);
    EXPECT_EQ(LoadCursor(nullptr, "test_pointer"), cursor);

    const CursorInfo info = InfoOf(cursor);
    ASSERT_TRUE(info.read);
    EXPECT_FALSE(info.isIcon);
    EXPECT_EQ(info.hotX, 3u);
    EXPECT_EQ(info.hotY, 2u);
    ASSERT_EQ(info.colour.size(), QSize(6, 4));
    EXPECT_EQ(info.colour.pixel(3, 2) & 0xFFFFFFu, 0xFF0000u);  // red under the hot spot
    EXPECT_EQ(info.colour.pixel(5, 0) & 0xFFFFFFu, 0x000000u);
    // Transparent pixels are set in the mask, drawn ones clear.
    ASSERT_EQ(info.mask.size(), QSize(6, 4));
    EXPECT_LT(qGray(info.mask.pixel(3, 2)), 128);
    EXPECT_LT(qGray(info.mask.pixel(0, 0)), 128);
    EXPECT_GE(qGray(info.mask.pixel(1, 3)), 128);
}

TEST(Cursors, NamesThatGiveNoCursor)
{
    // A hot spot outside the picture moves to its corner.
    const CursorInfo far = InfoOf(LoadCursor(nullptr, "TEST_FAR_HOT_SPOT"));
    ASSERT_TRUE(far.read);
    EXPECT_EQ(far.hotX, 0u);
    EXPECT_EQ(far.hotY, 0u);

    EXPECT_EQ(LoadCursor(nullptr, "TEST_BROKEN"), nullptr);   // no picture in it
    EXPECT_EQ(LoadCursor(nullptr, "NO_SUCH_CURSOR"), nullptr);
    EXPECT_EQ(LoadCursor(nullptr, nullptr), nullptr);
    // Numbered cursor resources are not looked up: numbers name the standard shapes.
    EXPECT_EQ(LoadCursor(nullptr, reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(300))), nullptr);
    EXPECT_EQ(LoadCursor(nullptr, IDC_CROSS), reinterpret_cast<HCURSOR>(const_cast<char*>(IDC_CROSS)));
    // Standard shapes have no picture to hand out.
    EXPECT_FALSE(InfoOf(LoadCursor(nullptr, IDC_ARROW)).read);
}

TEST(Cursors, SetCursorShowsThePictureAtItsHotSpot)
{
    qm::platform::ui::EnsureApplication();
    const HCURSOR cursor = LoadCursor(nullptr, "TEST_POINTER");
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(SetCursor(cursor), nullptr);
    EXPECT_EQ(GetCursor(), cursor);
    const QCursor* shown = QGuiApplication::overrideCursor();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown->hotSpot(), QPoint(3, 2));
    EXPECT_EQ(shown->pixmap().toImage().convertToFormat(QImage::Format_ARGB32).pixel(3, 2), 0xFFFF0000u);

    EXPECT_EQ(SetCursor(LoadCursor(nullptr, IDC_CROSS)), cursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    SetCursor(nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(GetCursor(), nullptr);
}

}  // namespace cursor_test
