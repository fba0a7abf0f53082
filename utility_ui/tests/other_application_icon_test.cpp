#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/gdi_qt.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"
#include "utility/other_applications.h"

namespace other_application_icon_test {

TEST(OtherApplicationIcon, TheProgramFilesIconOrNone)
{
    qm::platform::ui::EnsureApplication();
    qm::test::TempFolder folder;
    const auto iconFile = folder / "viewer.png";
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(qRgb(0, 128, 0));
    ASSERT_TRUE(picture.save(QString::fromStdString(iconFile.string())));

    COSPOtherApplicationEntry entry;
    entry.m_location = OSPLocationProgramPath;
    entry.m_program = iconFile.string().c_str();
    CBitmap* bitmap = entry.GetIcon();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetBitmapDimension(), CSize(32, 32));
    EXPECT_EQ(qm::ui::BitmapImage(*bitmap)->pixel(16, 16) & 0xFFFFFFu, 0x008000u);
    delete bitmap;

    entry.m_program = "/bin/sh";  // a program without an icon of its own
    EXPECT_EQ(entry.GetIcon(), nullptr);
    entry.m_program = "";
    EXPECT_EQ(entry.GetIcon(), nullptr);
}

}  // namespace other_application_icon_test
