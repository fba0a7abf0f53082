/*
 * Starts and releases the library's graphics context and checks who keeps it alive. The three
 * factory getters hand out references to one object, and the context lasts until the last of those
 * references goes. With it goes the Qt application, unless the host program made that application
 * itself. The fixture demands a process without a context before each test and releases the
 * factories after it, so tests may end with the context still up. The parameterised cases vary the
 * Qt platform setting, and the window text tests add a started context to the same fixture.
 */
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QWindow>

#include <cstdlib>
#include <memory>
#include <string>

#include "graphics.h"
#include "kocore/object_block.h"
#include "platform/win_error.h"
#include "window_text.h"

namespace graphics_test {

// Every test starts and ends without a GUI context, drawing offscreen.
class GraphicsContext : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt reads this variable when the GUI application is constructed, so it has to be set
        // before any start-up.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_FALSE(Vu::Graphics::ContextExists());
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
    }
    void TearDown() override
    {
        // Ends what a test left running: the platform cases that succeed and the window text test
        // do not release the factories themselves.
        Vu::Graphics::ReleaseFactories();
        EXPECT_FALSE(Vu::Graphics::ContextExists());
        // The platform cases change the variable for the whole process, so it is put back here.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
};

TEST_F(GraphicsContext, StartupMakesOneContextSharedByTheThreeFactories)
{
    ASSERT_EQ(Vu::Graphics::Startup(), S_OK);
    ASSERT_TRUE(Vu::Graphics::ContextExists());
    ASSERT_NE(qGuiApp, nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    Ko::Handle<IUnknown> drawing = Vu::Graphics::DrawingFactory();
    ASSERT_TRUE(drawing.Get());
    // The temporary handle returned by each getter is gone at the end of its statement, so it does
    // not show in the count taken below.
    EXPECT_EQ(Vu::Graphics::TextFactory().Get(), drawing.Get());
    EXPECT_EQ(Vu::Graphics::ImagingFactory().Get(), drawing.Get());
    EXPECT_EQ(Vu::Block::StrongCount(drawing.Get()), 4) << "three factories and this handle";

    // A second start-up releases each factory before making it again.
    ASSERT_EQ(Vu::Graphics::Startup(), S_OK);
    // The same object comes back because the local handle kept it alive while the start-up let go
    // of the three factories. A count of 4 again shows that no reference was lost or left over.
    EXPECT_EQ(Vu::Graphics::DrawingFactory().Get(), drawing.Get());
    EXPECT_EQ(Vu::Block::StrongCount(drawing.Get()), 4);
    // The local handle must go first, or the context would outlive ReleaseFactories.
    drawing = nullptr;

    Vu::Graphics::ReleaseFactories();
    EXPECT_FALSE(Vu::Graphics::ContextExists());
    EXPECT_FALSE(Vu::Graphics::DrawingFactory().Get());
    EXPECT_FALSE(Vu::Graphics::TextFactory().Get());
    EXPECT_FALSE(Vu::Graphics::ImagingFactory().Get());
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the library's own application ends with the context";
}

TEST_F(GraphicsContext, TheContextDrawsAndCanBeMadeAgain)
{
    // The second round shows that a new Qt application can be made after the first was destroyed.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Vu::Graphics::Startup(), S_OK);
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The block ends the painter, and with it the painting, before the pixels are read.
            QPainter painter(&image);
            painter.fillRect(2, 2, 4, 4, QColor(10, 20, 30));
        }
        // The rectangle covers columns and rows 2 to 5, so (3, 3) lies inside it and (0, 0) keeps
        // the white fill.
        EXPECT_EQ(image.pixel(3, 3), qRgb(10, 20, 30));
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
        Vu::Graphics::ReleaseFactories();
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

TEST_F(GraphicsContext, AHeldFactoryKeepsTheContextAlive)
{
    ASSERT_EQ(Vu::Graphics::Startup(), S_OK);
    Ko::Handle<IUnknown> text = Vu::Graphics::TextFactory();
    Vu::Graphics::ReleaseFactories();
    EXPECT_TRUE(Vu::Graphics::ContextExists());
    EXPECT_NE(qGuiApp, nullptr);
    // Dropping the last reference ends the context at once, with no further call to the library.
    text = nullptr;
    EXPECT_FALSE(Vu::Graphics::ContextExists());
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(GraphicsContext, TheHostsGuiApplicationIsUsedAndLeftRunning)
{
    // Qt keeps references to argc and argv for as long as the application lives, so they are
    // static rather than temporaries.
    static int argc = 1;
    static char name[] = "host";
    static char* argv[] = {name, nullptr};
    auto host = std::make_unique<QGuiApplication>(argc, argv);
    ASSERT_EQ(Vu::Graphics::Startup(), S_OK);
    EXPECT_TRUE(Vu::Graphics::ContextExists());
    Vu::Graphics::ReleaseFactories();
    EXPECT_FALSE(Vu::Graphics::ContextExists());
    // The application still belongs to the host. The unique_ptr destroys it at the end of the test
    // body, before TearDown runs.
    EXPECT_EQ(QCoreApplication::instance(), host.get());
}

TEST_F(GraphicsContext, AnApplicationWithoutGuiCannotServeAsContext)
{
    static int argc = 1;
    static char name[] = "console";
    static char* argv[] = {name, nullptr};
    auto host = std::make_unique<QCoreApplication>(argc, argv);
    // Qt allows one application object per process, so a GUI one cannot be added beside the
    // console one. The start-up reports this and leaves neither a context nor factories.
    EXPECT_EQ(Vu::Graphics::Startup(), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    EXPECT_FALSE(Vu::Graphics::ContextExists());
    EXPECT_FALSE(Vu::Graphics::DrawingFactory().Get());
    EXPECT_EQ(QCoreApplication::instance(), host.get());
}

// One value of QT_QPA_PLATFORM and the start-up result it must give; S_OK also means that a
// context must exist afterwards.
struct PlatformCase {
    const char* setting;
    HRESULT result;
};

class GraphicsPlatform : public GraphicsContext, public ::testing::WithParamInterface<PlatformCase> {};

// Qt would end the process for a platform it cannot load; the start-up fails instead.
TEST_P(GraphicsPlatform, AnUnloadablePlatformFailsTheStartup)
{
    // Replaces the value set by the fixture, before the start-up looks at it.
    setenv("QT_QPA_PLATFORM", GetParam().setting, 1);
    EXPECT_EQ(Vu::Graphics::Startup(), GetParam().result) << GetParam().setting;
    EXPECT_EQ(Vu::Graphics::ContextExists(), GetParam().result == S_OK);
}

// Semicolons separate platforms tried in turn, and a colon begins the options of one.
// "nosuchplatform;offscreen" succeeds through its second entry, while "nosuch:option=1;other" has
// no entry that loads.
INSTANTIATE_TEST_SUITE_P(Settings, GraphicsPlatform,
                         ::testing::Values(PlatformCase{"nosuchplatform", HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
                                           PlatformCase{"nosuch:option=1;other", HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
                                           PlatformCase{"nosuchplatform;offscreen", S_OK},
                                           PlatformCase{"offscreen:fontengine=freetype", S_OK}));

// Window texts of Qt windows, read as UTF-16.
class WindowText : public GraphicsContext {
protected:
    void SetUp() override
    {
        // The base runs first, since it asserts that no context exists yet. The start-up then
        // supplies the GUI application that a QWindow needs.
        GraphicsContext::SetUp();
        ASSERT_EQ(Vu::Graphics::Startup(), S_OK);
    }
};

// Handles are the UI layer's (tests/ui_layer): without it in the process no
// handle names a window, not even the address of a Qt window.
TEST_F(WindowText, NoHandleNamesAWindowWithoutTheUiLayer)
{
    QWindow window;
    window.setTitle(QStringLiteral("Patient list"));
    EXPECT_EQ(Vu::GetWindowText(nullptr), u"");
    EXPECT_EQ(Vu::GetWindowText(reinterpret_cast<HWND>(&window)), u"");
    // The value 1 is not the address of any object, so the lookup has to answer without reading
    // through the handle.
    EXPECT_EQ(Vu::GetWindowText(reinterpret_cast<HWND>(static_cast<uintptr_t>(1))), u"");
}

}  // namespace graphics_test
