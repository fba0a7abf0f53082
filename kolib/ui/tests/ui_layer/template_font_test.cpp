// The font block of DS_SETFONT templates in a process whose window system is
// the UI layer: a font handle the layer made, the layer's message font, and
// a record too small to have the message font.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QVariant>

#include "Ko/Dialogs.h"
#include "platform/dialog_template.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "platform/window_resolver.h"
#include "window_text.h"

namespace template_font_test {

std::optional<qm::platform::DialogTemplate> Read(const Ko::DialogTemplate& dialog)
{
    const auto* bytes = static_cast<const uint8_t*>(dialog.GetTemplate());
    if (!bytes)
        return std::nullopt;
    return qm::platform::ReadDialogTemplateEx(std::span<const uint8_t>(bytes, 4096));
}

class TemplateFont : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_F(TemplateFont, DescribesTheGivenFontInPointsAtTheScreensResolution)
{
    struct Case {
        LONG height;
        LONG weight;
        BYTE italic;
        const char* face;
        uint16_t points;
    };
    const Case cases[] = {{-16, 700, 1, "Tahoma", 12}, {-13, 400, 0, "DejaVu Sans", 10}, {-11, 400, 0, "Serif", 8}};
    for (const Case& c : cases) {
        LOGFONT description{};
        description.lfHeight = c.height;
        description.lfWeight = c.weight;
        description.lfItalic = c.italic;
        description.lfCharSet = 1;
        std::strcpy(description.lfFaceName, c.face);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&description));
        Ko::DialogTemplate dialog(u"Font", WS_POPUP | 0x40, 0, static_cast<HFONT>(font.GetSafeHandle()), 0, 0,
                                  100, 50);
        const auto read = Read(dialog);
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->hasFont);
        EXPECT_EQ(read->pointSize, c.points);
        EXPECT_EQ(read->weight, c.weight);
        EXPECT_EQ(read->italic, c.italic);
        EXPECT_EQ(read->charset, 1);
        EXPECT_EQ(QString::fromStdU16String(read->typeface), QString::fromUtf8(c.face));
    }
}

TEST_F(TemplateFont, FallsBackToTheWindowSystemsMessageFont)
{
    Ko::DialogTemplate dialog(u"Font", WS_POPUP | 0x40, 0, nullptr, 0, 0, 100, 50);
    const auto read = Read(dialog);
    ASSERT_TRUE(read);
    const QFontInfo info(QApplication::font());
    EXPECT_EQ(read->pointSize, MulDiv(info.pixelSize(), 72, 96));
    EXPECT_EQ(QString::fromStdU16String(read->typeface), info.family());
}

// An older layer's record, with the window text fields only: window text
// still works, and the message font comes from the application instead.
TEST_F(TemplateFont, ASmallerRecordStillServesWhatItHas)
{
    QApplication* application = qobject_cast<QApplication*>(QApplication::instance());
    const QVariant saved = application->property(qm::platform::kWindowResolverProperty);
    const auto* full = reinterpret_cast<const qm::platform::WindowResolver*>(saved.value<quintptr>());
    qm::platform::WindowResolver older = *full;
    older.size = static_cast<uint32_t>(offsetof(qm::platform::WindowResolver, getMessageFont));
    older.getMessageFont = [](qm::platform::WindowSystemFont*) -> int {
        ADD_FAILURE() << "a field beyond the record's size was called";
        return 0;
    };
    application->setProperty(qm::platform::kWindowResolverProperty,
                             QVariant::fromValue(reinterpret_cast<quintptr>(&older)));
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "", "Still read", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(Vu::GetWindowText(window.GetSafeHwnd()), u"Still read");
    Ko::DialogTemplate dialog(u"Font", WS_POPUP | 0x40, 0, nullptr, 0, 0, 100, 50);
    const auto read = Read(dialog);
    application->setProperty(qm::platform::kWindowResolverProperty, saved);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->hasFont);
    EXPECT_EQ(QString::fromStdU16String(read->typeface), QFontInfo(QApplication::font()).family());
}

}  // namespace template_font_test
