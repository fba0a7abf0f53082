#include "utility_ui/screen_capture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <memory>

#include "imaging/qimage_bridge.h"
#include "platform/ui/ui_application.h"

namespace screen_capture_test {

// The captured picture's pixels, top row first, for checking with Qt.
std::unique_ptr<QImage> AsQImage(const std::unique_ptr<COIPImage>& image)
{
    if (!image)
        return nullptr;
    EXPECT_EQ(image->GetBitsPerPixel(), 24u);
    return std::make_unique<QImage>(OIPImageToQImage(*image));
}

void Paint(QWidget& widget, Qt::GlobalColor colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

QRgb Colour(Qt::GlobalColor colour)
{
    return QColor(colour).rgb();
}

class ScreenCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        screen = QGuiApplication::primaryScreen()->virtualGeometry();
        ASSERT_FALSE(screen.isEmpty());
    }
    QRect screen;
};

TEST_F(ScreenCapture, AnEmptyRectangleGivesNoImage)
{
    for (CRect rect : {CRect(10, 10, 10, 50), CRect(10, 10, 50, 10), CRect(50, 10, 10, 40)})
        EXPECT_EQ(OSPCaptureScreenRect(rect), nullptr);
}

TEST_F(ScreenCapture, AScreenAreaIsCopiedAt24BitsWithTheWindowsOnIt)
{
    QWidget window;
    Paint(window, Qt::red);
    window.setGeometry(100, 120, 60, 40);
    window.show();
    CRect rect(90, 110, 190, 210);
    auto image = AsQImage(OSPCaptureScreenRect(rect));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth(), 24);
    EXPECT_EQ(image->size(), QSize(100, 100));
    EXPECT_EQ(rect, CRect(90, 110, 190, 210));
    EXPECT_EQ(image->pixel(10 + 30, 10 + 20), Colour(Qt::red));  // inside the window
    EXPECT_NE(image->pixel(10 + 80, 10 + 60), Colour(Qt::red));  // beside it
}

TEST_F(ScreenCapture, ARectangleIsFittedIntoTheScreenAndHandedBack)
{
    const LONG right = screen.x() + screen.width();
    const LONG bottom = screen.y() + screen.height();
    struct Case {
        CRect in, out;
    };
    const Case cases[] = {
        {CRect(screen.x() - 20, screen.y() - 10, screen.x() + 30, screen.y() + 40),
         CRect(screen.x(), screen.y(), screen.x() + 50, screen.y() + 50)},
        {CRect(right - 10, bottom - 5, right + 20, bottom + 25), CRect(right - 30, bottom - 30, right, bottom)},
        {CRect(screen.x() - 5, screen.y() - 5, right + 100, bottom + 50), CRect(screen.x(), screen.y(), right, bottom)},
    };
    for (const Case& c : cases) {
        CRect rect = c.in;
        auto image = AsQImage(OSPCaptureScreenRect(rect));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(rect, c.out);
        EXPECT_EQ(image->size(), QSize(c.out.Width(), c.out.Height()));
    }
}

TEST_F(ScreenCapture, TheDesktopIsTheWholeVirtualScreen)
{
    auto image = AsQImage(OSPCaptureDesktop());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), screen.size());
}

TEST_F(ScreenCapture, AHiddenOrMissingWindowCapturesTheDesktop)
{
    QWidget hidden;
    hidden.setGeometry(10, 10, 30, 30);
    for (QWidget* window : {&hidden, static_cast<QWidget*>(nullptr)}) {
        auto image = AsQImage(OSPCaptureWindow(window));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), screen.size());
    }
}

TEST_F(ScreenCapture, AWindowIsCopiedEvenWhereAnotherCoversIt)
{
    QWidget below;
    Paint(below, Qt::blue);
    below.setGeometry(200, 200, 80, 60);
    below.show();
    QWidget above;
    Paint(above, Qt::yellow);
    above.setGeometry(190, 190, 100, 80);
    above.show();
    QCoreApplication::processEvents();
    CRect rect(220, 220, 230, 230);
    ASSERT_EQ(AsQImage(OSPCaptureScreenRect(rect))->pixel(5, 5), Colour(Qt::yellow));

    auto image = AsQImage(OSPCaptureWindow(&below));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), below.frameGeometry().size());
    const QPoint centre = below.geometry().center() - below.frameGeometry().topLeft();
    EXPECT_EQ(image->pixel(centre), Colour(Qt::blue));
}

TEST_F(ScreenCapture, AChildWindowIsCopiedWithoutItsParent)
{
    QWidget parent;
    Paint(parent, Qt::red);
    parent.setGeometry(300, 300, 120, 100);
    QWidget child(&parent);
    Paint(child, Qt::green);
    child.setGeometry(20, 30, 40, 20);
    parent.show();
    auto image = AsQImage(OSPCaptureWindow(&child));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(40, 20));
    EXPECT_EQ(image->pixel(0, 0), Colour(Qt::green));
    EXPECT_EQ(image->pixel(39, 19), Colour(Qt::green));
}

}  // namespace screen_capture_test
