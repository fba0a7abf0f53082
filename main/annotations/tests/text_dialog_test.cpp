// "Text Properties", opened by drawing a box with the text tool in the
// stand-in viewer and driven by real clicks and typing; the font comes from
// the font dialog answered through its hook.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDialog>
#include <QImage>

#include <string>

#include "annotations/label_text.h"
#include "annotations/label_text_dlg.h"
#include "dialog_driving.h"
#include "imaging_ui/current_tool.h"
#include "imaging/image.h"
#include "label_window.h"
#include "annotations/legacy_menu.h"
#include "platform/ui/font_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"

namespace text_dialog_test {
namespace {

using annotations_test::LabelWindow;
using namespace annotations_test::driving;

// The folder is fixed at build time by the QM_SCREENSHOT_DIR macro. Nothing here creates it, so it
// has to exist before a picture is written.
std::string DocPath(const char* name)
{
    return std::string(QM_SCREENSHOT_DIR) + "/" + name;
}

// The size leaves room for the longest drag below, which ends at (220, 100). Callers pass the
// image on with release(), after which this unique_ptr no longer frees it.
std::unique_ptr<COIPImage> MakeImage()
{
    auto image = std::make_unique<COIPImage>();
    image->Create(300, 200, 24);
    return image;
}

// The text defaults, the three hooks and the current tool outlive a single test. Confirming the
// dialog rewrites the defaults, so each test starts from a saved copy and puts it back; otherwise
// the expected height of -19 would depend on test order.
class TextDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before any widget is built, so this comes ahead of all
        // window and dialog work.
        qm::platform::ui::EnsureApplication();
        savedCommon = CLabelText::DefaultCommon();
        savedType = CLabelText::DefaultType();
    }
    void TearDown() override
    {
        // The hooks set by the tests capture local variables by reference. Those locals are gone
        // once the test body has ended, so a hook left in place would write through dangling
        // references at the next dialog.
        qm::platform::ui::SetFontDialogHook(nullptr);
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        CLabelText::DefaultCommon() = savedCommon;
        CLabelText::DefaultType() = savedType;
        oipCurrentTool.SetTool(kLabelToolSelect);
    }

    LabelCommonRecord savedCommon{};
    LabelTextRecord savedType{};
};

TEST_F(TextDialog, DrawnBoxOpensTheDialogAndOkAddsTheStyledText)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    window.SetImage(MakeImage().release());
    bool opened = false;
    std::string caption;
    QImage sampleBefore, sampleAfter;
    int fontDialogHeight = 0;
    bool fontPicture = false;
    // Runs while the Font button's click is being handled, inside the text dialog's own modal
    // loop. It therefore has to be set before the drag that opens the text dialog.
    qm::platform::ui::SetFontDialogHook([&](QFontDialog& dialog) {
        // Converts points to pixels at 96 dots per inch: a 19 pixel font is 14.25 points, and
        // 14.25 * 96 / 72 gives 19 again. The rounding absorbs floating point error.
        fontDialogHeight = static_cast<int>(std::lround(dialog.currentFont().pointSizeF() * 96 / 72));
        QFont font = dialog.currentFont();
        font.setPointSize(24);  // 32 pixels
        font.setWeight(QFont::Bold);
        font.setItalic(true);
        font.setStyleName(QString());  // chosen by weight and slant, not the shown style's name
        dialog.setCurrentFont(font);
        dialog.accept();
    });
    // Must be registered before the drag: releasing the button opens the modal dialog, and the
    // drag does not return until that dialog is closed. The results therefore travel out through
    // the captured locals.
    qm::test::WhenModal([&](QWidget* widget) {
        opened = true;
        caption = widget->windowTitle().toStdString();
        CWnd* dialog = DialogOf(widget);
        // A failing ASSERT returns from this lambda, not from the test body.
        ASSERT_NE(dialog, nullptr);
        auto* fontButton = dynamic_cast<COCTRLPBitmapButton*>(dialog->GetDlgItem(CLabelTextDlg::kFont));
        fontPicture = fontButton != nullptr && fontButton->image != nullptr;
        QWidget* text = Control(dialog, CLabelTextDlg::kText);
        text->setFocus();
        qm::test::TypeText(text, "Knee");
        qm::test::PressKey(text, Qt::Key_Return, "\r");
        qm::test::TypeText(text, "left\tside");
        PickComboItem(Control(dialog, CLabelTextDlg::kJustify), 1);  // "Center"
        ClickWidget(Control(dialog, CLabelTextDlg::kDynamicEdges), {6, 6});
        // The text, justification and edges are already set here. The two grabs surround nothing
        // but the font click, so a difference between them comes from the font.
        sampleBefore = Control(dialog, CLabelTextDlg::kSample)->grab().toImage();
        ClickWidget(Control(dialog, CLabelTextDlg::kFont));
        sampleAfter = Control(dialog, CLabelTextDlg::kSample)->grab().toImage();
        // Has to happen before OK is clicked, while the dialog is still open and shows the edited
        // state.
        ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(dialog, DocPath("text-properties.png")));
        ClickWidget(Control(dialog, IDOK));
    });
    oipCurrentTool.SetTool(kLabelToolText);
    qm::test::Drag(window, {20, 20}, {220, 100});
    ASSERT_TRUE(opened);
    EXPECT_EQ(caption, "Text Properties");
    EXPECT_TRUE(fontPicture);  // picture 13026 on the font button
    EXPECT_EQ(fontDialogHeight, 19);  // the default -19 as pixels
    EXPECT_NE(sampleBefore, sampleAfter);  // the chosen font shows in the sample
    ASSERT_EQ(window.Manager().GetCount(), 1);
    const auto* label = dynamic_cast<const CLabelText*>(window.Manager().Labels().front());
    ASSERT_NE(label, nullptr);
    // The Return key arrived as a CR LF pair inside the text instead of closing the dialog, and
    // the typed tab became five spaces.
    EXPECT_STREQ(label->GetText(), "Knee\r\nleft     side");
    EXPECT_EQ(label->Type().justify, kLabelJustifyCenter);
    EXPECT_EQ(label->Type().dynamicEdges, 1u);
    // 24 points * 96 / 72 = 32 pixels. The sign is negative because LOGFONT uses negative heights
    // for the character height without internal leading.
    EXPECT_EQ(label->Type().font.lfHeight, -32);
    EXPECT_EQ(label->Type().font.lfWeight, 700);
    EXPECT_EQ(label->Type().font.lfItalic, 1);
    EXPECT_STREQ(label->Type().font.lfFaceName, "MS Shell Dlg");  // its local namesake was kept
    EXPECT_EQ(label->Type().font.lfQuality, 5);
    // The next text label starts in the confirmed look.
    CLabelText next;
    EXPECT_EQ(next.Type().font.lfHeight, -32);
    EXPECT_EQ(next.Type().justify, kLabelJustifyCenter);
    EXPECT_EQ(next.Type().dynamicEdges, 1u);
    // Confirming hands on the look but not the words, so a new label does not start with "Knee".
    EXPECT_STREQ(next.GetText(), "");
}

TEST_F(TextDialog, CancelledFontKeepsTheFontAndCancelAddsNothing)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    window.SetImage(MakeImage().release());
    qm::platform::ui::SetFontDialogHook([](QFontDialog& dialog) {
        QFont font = dialog.currentFont();
        // The size is really changed before the rejection. If the caller took the dialog's current
        // font regardless of the answer, the height would read -50 instead of -19.
        font.setPixelSize(50);
        dialog.setCurrentFont(font);
        dialog.reject();
    });
    LOGFONT fontAtCancel{};
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        ClickWidget(Control(dialog, CLabelTextDlg::kFont));
        // Copied while the dialog is still open, since its values are not available to the checks
        // after the drag.
        fontAtCancel = static_cast<CLabelTextDlg*>(dialog)->values.font;
        ClickWidget(Control(dialog, IDCANCEL));
    });
    oipCurrentTool.SetTool(kLabelToolText);
    qm::test::Drag(window, {20, 20}, {120, 90});
    EXPECT_EQ(fontAtCancel.lfHeight, -19);
    // The drag had already drawn a box of 100 by 70, yet cancelling keeps that label out of the
    // manager.
    EXPECT_EQ(window.Manager().GetCount(), 0);
    // A click without a box opens no dialog and adds nothing.
    qm::test::Click(window, {40, 40});
    EXPECT_EQ(window.Manager().GetCount(), 0);
}

TEST_F(TextDialog, WatermarkNeedsAGreyOr24BitImage)
{
    CLabelText label;
    label.SetText("x");
    std::string warning;
    // Answers the warning at once, so that no real message box waits for a click in the middle of
    // the combo box change.
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        warning = request.text;
        return IDOK;
    });
    int schemeShown = -1;
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        PickComboItem(Control(dialog, CLabelTextDlg::kScheme), 1);  // "Watermark"
        // Read after the pick has returned: by then the warning has been answered and the
        // selection has been put back from 1 to 0.
        schemeShown = qobject_cast<QComboBox*>(Control(dialog, CLabelTextDlg::kScheme))->currentIndex();
        ClickWidget(Control(dialog, IDOK));
    });
    // The label belongs to no window and nullptr is passed, so there is no suitable image to go by
    // and the watermark is refused. OK still confirms the remaining settings, hence TRUE.
    EXPECT_TRUE(label.ShowProperties(nullptr));
    EXPECT_EQ(schemeShown, 0);  // back to "Color"
    // rfind with start position 0 tests for a prefix: it answers 0 if the warning begins with this
    // sentence. Whatever follows it is not compared.
    EXPECT_EQ(warning.rfind("Watermarks are not available for this image!", 0), 0u);
    EXPECT_EQ(label.Common().colorScheme, kLabelSchemeColor);
}

// Answers the style menu with the item of that value.
void ChooseValue(int wanted)
{
    // The wanted value is captured by copy because the hook stays installed after this function
    // has returned. It serves each later menu until it is replaced or cleared.
    qm::platform::ui::SetMenuChoiceHook([wanted](CMenu& menu) {
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            const UINT id = menu.GetMenuItemID(i);
            int value = 0;
            const char* text = nullptr;
            // Items are matched by the value they stand for, not by id, so the tests need not know
            // how ids are handed out.
            if (CLegacyMenu::LookUpItem(id, value, text) && value == wanted)
                return id;
        }
        // Zero means that no item was chosen. It is written as 0u so that both return statements
        // give the lambda the same type, UINT.
        return 0u;
    });
}

TEST_F(TextDialog, BackgroundFromTheFillMenusAndTextColourFromTheColourMenu)
{
    CLabelText label;
    label.SetText("x");
    // Both flags start at the opposite of the expected result, so a dialog that never opened
    // cannot pass the checks.
    bool transparentAfterYellow = true, transparentAfterNoFill = false;
    COLORREF backgroundAfterYellow = 0;
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        // A reference into the open dialog, so it follows each click. The results are copied out
        // step by step because the next choice overwrites them.
        auto& values = static_cast<CLabelTextDlg*>(dialog)->values;
        ChooseValue(0x00FFFF);
        ClickWidget(Control(dialog, CLabelTextDlg::kBackgroundButton));
        transparentAfterYellow = values.transparent;
        backgroundAfterYellow = values.background;
        ChooseValue(kLegacyMenuNoFill);
        ClickWidget(Control(dialog, CLabelTextDlg::kBackgroundButton));
        transparentAfterNoFill = values.transparent;
        // COLORREF keeps red in the low byte, so 0x0000FF is red and the 0x00FFFF used above is
        // yellow.
        ChooseValue(0x0000FF);
        ClickWidget(Control(dialog, CLabelTextDlg::kTextColorButton));
        // In Xor the fill menu offers "Fill": an opaque black box.
        PickComboItem(Control(dialog, CLabelTextDlg::kScheme), 2);
        // The scheme has to be switched first, as it decides which items the background button's
        // menu offers.
        ChooseValue(kLegacyMenuFill);
        ClickWidget(Control(dialog, CLabelTextDlg::kBackgroundButton));
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        ClickWidget(Control(dialog, IDOK));
    });
    EXPECT_TRUE(label.ShowProperties(nullptr));
    EXPECT_FALSE(transparentAfterYellow);
    EXPECT_EQ(backgroundAfterYellow, 0x00FFFFu);
    EXPECT_TRUE(transparentAfterNoFill);
    EXPECT_EQ(label.Common().color, 0x0000FFu);
    EXPECT_EQ(label.Common().colorScheme, kLabelSchemeXor);
    // "No Fill" had left the box transparent, so this 0 is the work of the later "Fill" choice,
    // which also set the background to black.
    EXPECT_EQ(label.Type().transparent, 0u);
    EXPECT_EQ(label.Type().background, 0u);
}

}  // namespace
}  // namespace text_dialog_test
