/*
 * Saves small pictures as PNG and ICO, loads each as an icon and measures it, then checks that
 * unreadable, missing and empty paths fail with a message and a null icon.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/icon.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/icon_file.h"

TEST(IconFile, LoadsPicturesAndReportsWhatFails)
{
    qm::platform::ui::EnsureApplication();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm-icon-file-test";
    std::filesystem::create_directories(folder);
    for (const char* format : {"png", "ico"}) {
        // Width and height differ, so swapped or squared dimensions would be noticed.
        QImage picture(24, 16, QImage::Format_ARGB32);
        picture.fill(qRgba(10, 20, 30, 255));
        const std::string path = (folder / (std::string("icon.") + format)).string();
        ASSERT_TRUE(picture.save(QString::fromStdString(path), format)) << format;
        HICON icon = nullptr;
        // Success has to clear an old message, not just leave the text alone.
        CString error = "stale";
        ASSERT_TRUE(OSPLoadIconFile(path.c_str(), &icon, &error)) << format << ": " << error.GetString();
        EXPECT_TRUE(error.IsEmpty());
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP measured{};
        ASSERT_NE(GetObject(info.hbmColor, sizeof(measured), &measured), 0);
        EXPECT_EQ(measured.bmWidth, 24) << format;
        EXPECT_EQ(measured.bmHeight, 16) << format;
        // GetIconInfo hands out bitmaps that the caller owns, so both are deleted in addition to
        // the icon.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }

    const std::string garbage = (folder / "garbage.ico").string();
    std::ofstream(garbage) << "not a picture";
    for (const std::string& path : {garbage, (folder / "missing.png").string(), std::string()}) {
        // A non-null start value that is never used as an icon; it proves that a failed load sets
        // the handle to null.
        HICON icon = reinterpret_cast<HICON>(1);
        CString error;
        EXPECT_FALSE(OSPLoadIconFile(path.c_str(), &icon, &error)) << path;
        EXPECT_EQ(icon, nullptr) << path;
        EXPECT_FALSE(error.IsEmpty()) << path;
    }
    // Both output pointers may be null, and the failure is then reported by the return value
    // alone.
    EXPECT_FALSE(OSPLoadIconFile(garbage.c_str(), nullptr, nullptr));
    std::filesystem::remove_all(folder);
}
