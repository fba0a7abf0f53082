/*
 * Checks how a file extension is turned into a type description, the name of an icon and the icon
 * itself, and how icon locations are split and images are read from files. The fixture swaps the
 * process-wide icon theme for a small one written to a temporary folder, so each expected icon
 * name depends on which two files were put there. The theme lookups then cover an icon of the
 * type's own, a generic one, and none at all.
 */
#include "utility_ui/file_type_icons.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <fstream>

#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"

namespace file_type_icons_test {

// An icon theme of our own holding the plain-text icon and the generic image
// icon only, so the lookups do not depend on the icons installed here.
class FileTypeIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // The current paths and name are read before they are replaced below, since TearDown can
        // only restore what was saved here.
        savedPaths = QIcon::themeSearchPaths();
        savedTheme = QIcon::themeName();
        const auto theme = folder / "qmtest";
        std::filesystem::create_directories(theme / "16x16/mimetypes");
        // Qt takes a folder as a theme only through its index.theme, and Directories must name the
        // subfolder the icons are written to.
        std::ofstream(theme / "index.theme") << "[Icon Theme]\nName=qmtest\nDirectories=16x16/mimetypes\n\n"
                                                "[16x16/mimetypes]\nSize=16\nType=Fixed\n";
        for (const char* name : {"text-plain", "image-x-generic"}) {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(Qt::red);
            ASSERT_TRUE(image.save(QString::fromStdString((theme / "16x16/mimetypes" / name).string() + ".png")));
        }
        // The search path is the parent folder, and the theme name set next picks the qmtest
        // folder inside it.
        QIcon::setThemeSearchPaths({QString::fromStdString(folder.path().string())});
        QIcon::setThemeName("qmtest");
    }
    // The icon theme belongs to the whole process, so without this later tests would look for
    // icons in a folder made for this one.
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(savedPaths);
        QIcon::setThemeName(savedTheme);
    }
    qm::test::TempFolder folder;
    QStringList savedPaths;
    QString savedTheme;
};

TEST_F(FileTypeIcons, AnExtensionInAnyFormLooksUpTheOneType)
{
    CString expected;
    CString location;
    ASSERT_TRUE(OSPGetFileTypeInfo(".TXT", expected, location));
    EXPECT_FALSE(expected.IsEmpty());
    EXPECT_STREQ(location, "text-plain");
    // Case and a leading dot make no difference here: each form must give the same description as
    // the direct lookup of ".TXT".
    for (const char* form : {"TXT", "txt", ".txt", ".Txt", "tXt"}) {
        CString description;
        CString iconLocation;
        EXPECT_TRUE(OSPGetExtensionTypeInfo(form, description, iconLocation)) << form;
        EXPECT_STREQ(description, expected) << form;
        EXPECT_STREQ(iconLocation, "text-plain") << form;
    }
}

TEST_F(FileTypeIcons, UnknownAndEmptyExtensionsHaveNoType)
{
    // Both texts start with a marker, so the check after the four failed lookups shows that a
    // failure leaves the description as it was.
    CString description = "kept";
    CString location = "kept";
    EXPECT_FALSE(OSPGetExtensionTypeInfo("", description, location));
    EXPECT_FALSE(OSPGetExtensionTypeInfo(nullptr, description, location));
    EXPECT_FALSE(OSPGetExtensionTypeInfo("QMZZUNKNOWN", description, location));
    EXPECT_FALSE(OSPGetFileTypeInfo("TXT", description, location));  // the dot is required here
    EXPECT_STREQ(description, "kept");
    QIcon icon;
    // Unlike the type lookups above, the icon lookup does not leave the old description in place
    // when it fails.
    EXPECT_FALSE(OSPGetExtensionIcon("QMZZUNKNOWN", icon, description));
    EXPECT_TRUE(description.IsEmpty());  // cleared first
    EXPECT_TRUE(icon.isNull());
}

TEST_F(FileTypeIcons, ATypeWithoutItsOwnIconFallsBackToItsGenericOne)
{
    CString description;
    CString location;
    // The theme has no icon for PNG itself, so the location is the generic image icon, and the
    // icon lookup below succeeds through it.
    ASSERT_TRUE(OSPGetExtensionTypeInfo("PNG", description, location));
    EXPECT_STREQ(location, "image-x-generic");
    QIcon icon;
    EXPECT_TRUE(OSPGetExtensionIcon("png", icon, description));
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(description.IsEmpty());
}

TEST_F(FileTypeIcons, ATypeWithNeitherIconHasAnEmptyLocationAndNoIcon)
{
    CString description;
    CString location = "x";
    // The type is known, so the call succeeds with a description, yet the old "x" must be replaced
    // by an empty location because the theme holds neither icon.
    ASSERT_TRUE(OSPGetExtensionTypeInfo("PDF", description, location));
    EXPECT_FALSE(description.IsEmpty());
    EXPECT_TRUE(location.IsEmpty());
    QIcon icon;
    EXPECT_FALSE(OSPGetExtensionIcon("PDF", icon, description));
    EXPECT_TRUE(OSPGetExtensionIconHandle(".pdf").isNull());
}

TEST_F(FileTypeIcons, FileIconsFollowThePathsExtension)
{
    QIcon icon;
    CString description;
    // The folder has a dot in its name too; only the extension of the last path part, TXT, may
    // count.
    EXPECT_TRUE(OSPGetFileIcon("/some/folder.d/Notes.TXT", icon, description));
    EXPECT_FALSE(icon.pixmap(16, 16).isNull());
    EXPECT_FALSE(OSPGetFileIconHandle("Notes.Txt").isNull());
    // The reverse case: the .txt belongs to the folder and README has no extension, so there is no
    // icon.
    EXPECT_TRUE(OSPGetFileIconHandle("/folder.txt/README").isNull());
    EXPECT_FALSE(OSPGetFileIcon("", icon, description));
}

TEST_F(FileTypeIcons, LocationsSplitAtTheFirstComma)
{
    struct Case {
        const char* location;
        const char* source;
        int index;
    };
    // The text after the first comma is the index, and it may be negative. "a,b,1" gives the
    // source "a" and leaves "b,1", which is expected to yield 0, as does a location without a
    // comma.
    const Case cases[] = {
        {"/usr/share/app/app.ico", "/usr/share/app/app.ico", 0},
        {"/usr/share/app/app.ico,-3", "/usr/share/app/app.ico", -3},
        {"text-plain,2", "text-plain", 2},
        {"a,b,1", "a", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        CString source;
        // No case expects 99, so a call that left the index unset would show up.
        int index = 99;
        OSPSplitIconLocation(c.location, source, index);
        EXPECT_STREQ(source, c.source) << c.location;
        EXPECT_EQ(index, c.index) << c.location;
    }
}

TEST_F(FileTypeIcons, IconsAreExtractedFromFilesByImageIndex)
{
    const std::string png = (folder / "one.png").string();
    QImage image(24, 12, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString(png)));
    const QIcon first = OSPExtractIcon(png.c_str(), 0);
    ASSERT_FALSE(first.isNull());
    // The size matches the 24 x 12 picture saved above, so the icon comes from the file and not
    // from the 16 x 16 theme icons.
    EXPECT_EQ(first.availableSizes().value(0), QSize(24, 12));
    EXPECT_TRUE(OSPExtractIcon(png.c_str(), 1).isNull());   // the file holds one image
    EXPECT_TRUE(OSPExtractIcon(png.c_str(), -3).isNull());  // a resource number, not an image
    const std::string text = (folder / "not-an-image.txt").string();
    std::ofstream(text) << "plain text";
    EXPECT_TRUE(OSPExtractIcon(text.c_str(), 0).isNull());
    // A theme icon name works as a source as well, but like the picture file it has an image at
    // index 0 only.
    EXPECT_TRUE(OSPExtractIcon("text-plain", 1).isNull());
    EXPECT_FALSE(OSPExtractIcon("text-plain", 0).isNull());
}

}  // namespace file_type_icons_test
