// CFontDialog: a LOGFONT into the Qt dialog and the chosen font back, only
// on OK, keeping the record's other fields and the caller's flags.
#include <gtest/gtest.h>

#include <QFontDialog>

#include <cmath>
#include <cstring>

#include "platform/ui/font_dialog.h"
#include "platform/win_messages.h"
#include "platform/ui/ui_application.h"

namespace font_dialog_test {

// The starting record for both tests. Escapement, character set, quality and pitch hold non-zero
// values so that a field lost on the way through the dialog shows up.
LOGFONT Courier()
{
    LOGFONT font{};
    // A negative height is the character height in pixels: 24 pixels at 96 dpi are 24 * 72 / 96 =
    // 18 points.
    font.lfHeight = -24;
    font.lfEscapement = 900;
    font.lfWeight = 400;
    font.lfCharSet = 1;
    font.lfQuality = 5;
    font.lfPitchAndFamily = 0x31;
    std::strcpy(font.lfFaceName, "DejaVu Serif");
    return font;
}

class FontDialog : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
    // Runs even when an ASSERT leaves a test early, so a hook that refers to a test's locals is
    // not left behind for the next dialog.
    void TearDown() override { qm::platform::ui::SetFontDialogHook(nullptr); }
};

TEST_F(FontDialog, ChosenFontComesBackAndTheOtherFieldsStay)
{
    const LOGFONT start = Courier();
    QFont shown;
    bool nonNative = false;
    qm::platform::ui::SetFontDialogHook([&](QFontDialog& dialog) {
        shown = dialog.currentFont();
        nonNative = dialog.testOption(QFontDialog::DontUseNativeDialog);
        QFont font("DejaVu Sans Mono");
        font.setPointSize(15);  // 20 pixels
        font.setWeight(QFont::Bold);
        font.setUnderline(true);
        font.setStrikeOut(true);
        dialog.setCurrentFont(font);
        dialog.accept();
    });
    CFontDialog dialog(&start, CF_SCREENFONTS | CF_EFFECTS);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(nonNative);
    EXPECT_EQ(shown.family().toStdString(), "DejaVu Serif");
    // Turns the points back into pixels, 18 * 96 / 72 = 24. Rounding absorbs a small fraction in
    // the point size.
    EXPECT_EQ(std::lround(shown.pointSizeF() * 96 / 72), 24);
    const LOGFONT& chosen = dialog.GetLogFont();
    EXPECT_STREQ(chosen.lfFaceName, "DejaVu Sans Mono");
    // The 15 points set in the hook come back as 15 * 96 / 72 = 20 pixels, negative again because
    // it is a character height.
    EXPECT_EQ(chosen.lfHeight, -20);
    EXPECT_EQ(chosen.lfWeight, 700);
    EXPECT_EQ(chosen.lfUnderline, 1);
    EXPECT_EQ(chosen.lfStrikeOut, 1);
    EXPECT_EQ(chosen.lfItalic, 0);
    // From here on the values are those of Courier(), which the hook never touched.
    EXPECT_EQ(chosen.lfEscapement, 900);
    EXPECT_EQ(chosen.lfCharSet, 1);
    EXPECT_EQ(chosen.lfQuality, 5);
    EXPECT_EQ(chosen.lfPitchAndFamily, 0x31);
    EXPECT_EQ(dialog.GetFlags(), CF_SCREENFONTS | CF_EFFECTS);
}

TEST_F(FontDialog, CancelKeepsTheRecordAndAnUnterminatedFaceIsClosed)
{
    LOGFONT start = Courier();
    // Fills the whole array and leaves no terminator. The dialog's copy must end the name itself,
    // which leaves 31 characters of the 32.
    std::memset(start.lfFaceName, 'A', sizeof start.lfFaceName);
    qm::platform::ui::SetFontDialogHook([](QFontDialog& dialog) {
        QFont font = dialog.currentFont();
        // The font is changed before the reject, so the height of -24 below shows that a cancel
        // drops the change, not merely that nothing was changed.
        font.setPointSize(40);
        dialog.setCurrentFont(font);
        dialog.reject();
    });
    CFontDialog dialog(&start);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetLogFont().lfHeight, -24);
    EXPECT_EQ(std::strlen(dialog.GetLogFont().lfFaceName), 31u);
}

}  // namespace font_dialog_test
