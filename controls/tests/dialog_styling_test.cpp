/*
 * Styles real controls on a live dialog window with the dialog styling functions and reads the
 * result back from the controls' own fields: colours, font weight, margins, background and text.
 * The fixture builds the surroundings in order: first the application, then the program-wide
 * background set, then the dialog that owns the controls. Some styling also reads globals, namely
 * the title colour and the on-screen keyboard options, so a test sets these before it calls a
 * styling function. What one test leaves in such shared state would reach the next, so it is put
 * back at the end.
 */
#include "controls/dialog_styling.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <optional>

#include "controls/bitmap_button.h"
#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/color_tab.h"
#include "controls/image_check_box.h"
#include "controls/information_box.h"
#include "controls/on_screen_keyboard.h"
#include "controls/owner_drawn_button.h"
#include "controls/program_look.h"
#include "dialog_test_support.h"
#include "platform/ui/ui_application.h"

namespace dialog_styling_test {

// Holds what the tests share: the filled background set and a visible 400 x 300 dialog. Tests
// create their controls as locals with the dialog as parent, using control ids 1 to 13 across the
// tests.
class DialogStyling : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application has to exist before the set is filled and windows are created, so this
        // comes first.
        qm::platform::ui::EnsureApplication();
        backgrounds.emplace();
        // A bitmap index of 0 or more means that a bitmap is loaded, and -1 means none. Later
        // tests rely on this to recognise the dialog background. A failed assert here makes gtest
        // skip the test body, but TearDown still runs.
        ASSERT_GE(OSPGetBackgroundSet().Find(3, 0)->m_bitmap, 0) << "the tile 136 loads";
        ASSERT_TRUE(dialog.CreateEx(0, "", "Styled", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        // Ends the scope of the backgrounds, whose destructor empties the program-wide set again.
        backgrounds.reset();
        // The keyboard test changes these three globals. Resetting them here also covers a test
        // that stopped early at a failed assert.
        onScreenKeyboardBlockLayout = FALSE;
        onScreenKeyboardAllowStateUpdates = FALSE;
        onScreenKeyboardLanguage = 0;
    }
    // Optional because the constructor fills the set at once. As a plain member it would do so
    // before SetUp has made the application.
    std::optional<qm::test::ProgramBackgrounds> backgrounds;
    // Wraps GetText, which fills an out parameter, so that the text can be used directly in a
    // comparison.
    CString TextOf(COCTRLPColorStatic& text)
    {
        CString out;
        text.GetText(out);
        return out;
    }
    CWnd dialog;
};

TEST_F(DialogStyling, TitleTextOnTheBandGetsOneBlankWhenLeftAligned)
{
    // One styling call and its outcome: the original text and three flags go in, the shown text
    // and left margin come out.
    struct Case {
        const char* text;
        BOOL centre;
        BOOL verticalCentre;
        BOOL margins;
        const char* shown;
        int margin;
    };
    // The blank depends on horizontal centring alone: "Study" becomes " Study" unless it is
    // centred. A text that already starts with a blank gets no second one, and an empty text stays
    // empty. The margin of 10 needs the margins flag and neither kind of centring, so vertical
    // centring gives " Study" with margin 0.
    const Case cases[] = {
        {"Study", FALSE, FALSE, TRUE, " Study", 10},  {" Study", FALSE, FALSE, TRUE, " Study", 10},
        {"Study", TRUE, FALSE, TRUE, "Study", 0},     {"Study", FALSE, TRUE, TRUE, " Study", 0},
        {"Study", FALSE, FALSE, FALSE, " Study", 0}, {"", FALSE, FALSE, TRUE, "", 10},
    };
    for (const Case& c : cases) {
        // A fresh control for each case, so no text or margin carries over from the case before.
        COCTRLPColorStatic title;
        ASSERT_TRUE(title.Create(c.text, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &dialog, 1));
        StyleTitleStaticText(&title, c.centre, c.verticalCentre, c.margins);
        EXPECT_EQ(TextOf(title), CString(c.shown)) << c.text << c.centre << c.verticalCentre;
        EXPECT_EQ(title.marginLeft, c.margin) << c.text << c.centre << c.verticalCentre << c.margins;
        EXPECT_EQ(title.textColor, 0xFFFFFFu);
        EXPECT_EQ(title.fontDescription.lfWeight, 800);
        // Colours are COLORREF values with blue in the high byte: 0xDB8A37 is red 55, green 138,
        // blue 219. It equals kTitleColour in the test backgrounds.
        EXPECT_EQ(title.background.m_color, 0xDB8A37u) << "the band";
    }
    COCTRLPColorStatic label;
    ASSERT_TRUE(label.Create("Patient", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &dialog, 2));
    // The label variant puts in the leading blank too.
    StyleLabelStaticText(&label, FALSE, TRUE);
    EXPECT_EQ(TextOf(label), CString(" Patient"));
    StyleTitleStaticText(nullptr, FALSE, FALSE, TRUE);  // ignored
}

TEST_F(DialogStyling, TextsTakeTheTitleColourAndTheDialogBackground)
{
    // A colour picked for this test, so the title can match it only if the styling reads the
    // global at the time of the call.
    programTitleColor = RGB(10, 20, 30);
    COCTRLPColorStatic title, label, bold, small;
    for (auto* s : {&title, &label, &bold, &small})
        ASSERT_TRUE(s->Create("Text", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &dialog, 3));
    // A marker colour: if the styling touched this background, the check below would see another
    // value.
    bold.background.SetColor(RGB(1, 2, 3));
    StyleTitleStatic(&title, TRUE, FALSE, 2);
    StyleLabelStatic(&label, FALSE, TRUE);
    StyleBoldStatic(&bold, FALSE, FALSE);
    StyleStaticFontSize(&small, RGB(200, 0, 0), FALSE);
    EXPECT_EQ(title.textColor, RGB(10, 20, 30));
    EXPECT_EQ(title.fontDescription.lfWeight, 800);
    EXPECT_GE(title.background.m_bitmap, 0) << "the dialog background";
    // The anchor is the last argument of StyleTitleStatic, while StyleLabelStatic below takes none
    // and ends up anchored to the parent.
    EXPECT_EQ(title.background.m_anchor, 2) << "anchored as the caller said";
    EXPECT_EQ(label.background.m_anchor, OSP_ANCHOR_PARENT);
    EXPECT_EQ(label.fontDescription.lfWeight, 400);
    EXPECT_EQ(bold.background.m_color, RGB(1, 2, 3)) << "left as it was";
    EXPECT_EQ(small.textColor, RGB(200, 0, 0));
    EXPECT_EQ(small.fontDescription.lfWeight, 400);
    // TearDown does not cover this global, so it is put back here. Other tests compare control
    // colours with it.
    programTitleColor = kProgramTitleColorAtStart;

    // Without the set's entry nothing is copied.
    OSPGetBackgroundSet().RemoveAll();
    COCTRLPColorStatic plain;
    ASSERT_TRUE(plain.Create("Text", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &dialog, 4));
    plain.background.SetColor(RGB(9, 9, 9));
    StyleLabelStatic(&plain, FALSE, FALSE);
    EXPECT_EQ(plain.background.m_color, RGB(9, 9, 9));
}

TEST_F(DialogStyling, HelpButtonsGetTheBlueFacesAndTheMinimumBox)
{
    COCTRLPButtonWithHelp help, green;
    ASSERT_TRUE(help.Create("Help", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 56), &dialog, 5));
    ASSERT_TRUE(green.Create("Go", WS_CHILD | WS_VISIBLE, CRect(0, 60, 200, 116), &dialog, 6));
    // Passes a background request and a transparent colour, the two arguments that the green
    // button below leaves off or omits.
    StyleHelpButton(&help, 13085, 0xC0C0C0, "Shows the patient", TRUE, 0xFF00FF);
    EXPECT_TRUE(help.picture);
    EXPECT_EQ(help.pictureTransparentColor, 0xFF00FFu);
    // Both flags have to be set and no others, since the whole flag value is compared.
    EXPECT_EQ(help.pictureBoxFlags, COCTRLPButtonWithHelp::kMinimumBox | COCTRLPButtonWithHelp::kFitBoxHeight);
    EXPECT_EQ(help.minBoxWidth, 40);
    EXPECT_EQ(help.GetDescription(), CString("Shows the patient"));
    // Red 0, green 93, blue 182 in COLORREF order. The hover gradient ends in the lighter title
    // blue.
    EXPECT_EQ(help.normalFrom, 0xB65D00u);
    EXPECT_EQ(help.hoverTo, 0xDB8A37u);
    EXPECT_EQ(help.textColor, 0xFFFFFFu);
    EXPECT_GE(help.background.m_bitmap, 0);

    StyleHelpButtonGreenHover(&green, 13085, 0xC0C0C0, "", FALSE);
    // The call leaves out the last argument, and the default means that no colour of the picture
    // is transparent.
    EXPECT_EQ(green.pictureTransparentColor, OSP_NO_COLOR);
    EXPECT_EQ(green.hoverFrom, 0x00FF00u);
    EXPECT_EQ(green.textColor, 0x404040u);
    EXPECT_EQ(green.background.m_bitmap, -1) << "no background unless asked";
}

TEST_F(DialogStyling, CheckBoxesTabsAndBoxes)
{
    COCTRLPCheckBox box;
    ASSERT_TRUE(box.Create("Urgent", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 20), &dialog, 7));
    StyleCheckBox(&box);
    EXPECT_EQ(box.textColor, 0u);
    EXPECT_GT(box.imageWidth, 0) << "the program's check images";
    EXPECT_GE(box.background.m_bitmap, 0);
    // Changes caption and colour together: the star is appended and the text turns from black to
    // 0x800000, which is dark blue in COLORREF order.
    MarkRequiredCheckBox(&box);
    CString caption;
    box.GetWindowText(caption);
    EXPECT_EQ(caption, CString("Urgent*"));
    EXPECT_EQ(box.textColor, 0x800000u);

    COCTRLPColorTab tab;
    ASSERT_TRUE(tab.Create("Images", WS_CHILD | WS_VISIBLE, CRect(0, 30, 200, 54), &dialog, 8));
    StyleColorTab(&tab);
    EXPECT_EQ(tab.textColor, 0xFFFFFFu);
    // The frame follows the global title colour, so the check compares with the variable and not
    // with a fixed number.
    EXPECT_EQ(tab.frameColor, programTitleColor);
    EXPECT_TRUE(tab.bitmap);
    EXPECT_EQ(tab.fontDescription.lfWeight, 800);

    COCTRLPInformationBox information;
    ASSERT_TRUE(information.Create("Title", WS_CHILD | WS_VISIBLE, CRect(0, 60, 200, 120), &dialog, 9));
    StyleInformationBox(&information);
    EXPECT_EQ(information.background.m_mode, OSP_BACKGROUND_GRADIENT);

    COCTRLPColorStatic required;
    ASSERT_TRUE(required.Create("Name", WS_CHILD | WS_VISIBLE, CRect(0, 130, 100, 150), &dialog, 10));
    MarkRequiredStatic(&required);
    EXPECT_EQ(TextOf(required), CString("Name*"));
    // Item 10 is the same control as above, reached through its id. Marking does not look for an
    // existing star, so a second call makes "Name**"; a dialog should mark each control once.
    MarkRequiredDlgItem(&dialog, 10);
    EXPECT_EQ(TextOf(required), CString("Name**"));
    MarkRequiredDlgItem(&dialog, 999);  // no such item
    // A null control is accepted and ignored.
    MarkRequiredStatic(nullptr);
}

TEST_F(DialogStyling, KeyboardGetsGreyFacesOnFewColoursAndTheSavedOptions)
{
    // The options have to be set before the keyboard is styled, because the styling copies them
    // into the control.
    onScreenKeyboardBlockLayout = TRUE;
    onScreenKeyboardAllowStateUpdates = 2;  // only 1 switches the live updates on
    onScreenKeyboardLanguage = 6;
    struct Case {
        int bits;
        COLORREF keyFace, specialFace;
    };
    // With 8 bits per pixel the faces are 0xC0C0C0 and 0x808080, with 32 bits the lighter 0xE0E0E0
    // and 0xC0C0C0. The depth is passed in, so the test does not depend on the real screen.
    for (const Case c : {Case{8, 0xC0C0C0, 0x808080}, Case{32, 0xE0E0E0, 0xC0C0C0}}) {
        COCTRLPOnScreenKeyboard keyboard;
        ASSERT_TRUE(keyboard.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &dialog, 11));
        // Taken before styling, so the checks can tell that the layout changed (the number grew)
        // and that the keys were built for the newest one (both numbers equal).
        const int generation = keyboard.layoutGeneration;
        StyleOnScreenKeyboard(&keyboard, c.bits);
        EXPECT_EQ(keyboard.keyFace, c.keyFace) << c.bits;
        EXPECT_EQ(keyboard.specialFace, c.specialFace) << c.bits;
        EXPECT_EQ(keyboard.keyText, programTitleColor);
        EXPECT_EQ(keyboard.specialText, programTitleColor);
        EXPECT_TRUE(keyboard.blockLayout);
        EXPECT_EQ(keyboard.nationalLayout, 6);
        EXPECT_EQ(keyboard.sections, 5u);
        EXPECT_FALSE(keyboard.liveUpdates);
        EXPECT_EQ(keyboard.builtGeneration, keyboard.layoutGeneration) << "drawn with the new layout";
        EXPECT_GT(keyboard.layoutGeneration, generation);
        EXPECT_GE(keyboard.background.m_bitmap, 0);
    }
    onScreenKeyboardAllowStateUpdates = 1;
    COCTRLPOnScreenKeyboard keyboard;
    // Starts from FALSE, so TRUE can come only from the options call. This keyboard never gets a
    // window: the options can be applied without one.
    keyboard.liveUpdates = FALSE;
    StyleOnScreenKeyboardOptions(&keyboard);
    EXPECT_TRUE(keyboard.liveUpdates);
}

TEST_F(DialogStyling, ButtonsWithPictures)
{
    COCTRLPBitmapButton bitmapButton;
    ASSERT_TRUE(bitmapButton.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 40), &dialog, 12));
    // Preset to the opposite of the expected value, so the check proves that the styling sets it.
    bitmapButton.centerContent = FALSE;
    StyleBitmapButtonOnBackground(&bitmapButton, 13082, 0xFF00FF);
    EXPECT_TRUE(bitmapButton.centerContent);
    EXPECT_GE(bitmapButton.background.m_bitmap, 0);
    // The background is copied but starts at the button itself, unlike the flat button below,
    // which is anchored to its parent.
    EXPECT_EQ(bitmapButton.background.m_anchor, OSP_ANCHOR_SELF) << "not anchored";

    COCTRLPButton flat;
    ASSERT_TRUE(flat.Create("Caption", WS_CHILD | WS_VISIBLE, CRect(0, 50, 40, 90), &dialog, 13));
    StyleFlatBitmapButton(&flat, 13082, 0xFF00FF);
    CString caption;
    flat.GetWindowText(caption);
    // The styling removes the caption given at creation and sets the gap to 0, so the picture
    // stands alone.
    EXPECT_TRUE(caption.IsEmpty());
    EXPECT_EQ(flat.gap, 0);
    EXPECT_TRUE(flat.noFocusMark);
    EXPECT_EQ(flat.hoverColor, 0xFFFFFFu);
    EXPECT_TRUE(flat.image);
    EXPECT_EQ(flat.background.m_anchor, OSP_ANCHOR_PARENT);
}

}  // namespace dialog_styling_test
