// The label property dialogs and the style menus, driven by real clicks and
// typing on a label drawn by mouse events in the stand-in viewer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "annotations/label_ellipse.h"
#include "annotations/label_line.h"
#include "annotations/label_pencil.h"
#include "annotations/label_rectangle.h"
#include "annotations/label_style_dlg.h"
#include "annotations/legacy_menu.h"
#include "imaging_ui/current_tool.h"
#include "imaging/image.h"
#include "dialog_driving.h"
#include "label_window.h"
#include "platform/ui/color_dialog.h"
#include "platform/ui/dc.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/ui_application.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"

namespace label_dialogs_test {
namespace {

using annotations_test::LabelWindow;
using namespace annotations_test::driving;

// Name is a bare file name: the slash is added here. The results go to RenderWindowToPng and
// QImage::save, so each screenshot in these tests needs a name of its own.
std::string DocPath(const char* name)
{
    return std::string(QM_SCREENSHOT_DIR) + "/" + name;
}

// Builds a 200 x 150 image of the given depth, or null if Create refuses it. greyPalette counts
// only at 8 bits, where it decides whether the image is gray scale, and so whether the dialog
// allows watermarks on it.
std::unique_ptr<COIPImage> MakeImage(int bits, bool greyPalette = true)
{
    auto image = std::make_unique<COIPImage>();
    if (!image->Create(200, 150, static_cast<DWORD>(bits)))
        return nullptr;
    if (bits == 8) {
        auto* palette = new RGBQUAD[256];
        for (int i = 0; i < 256; ++i) {
            const BYTE v = static_cast<BYTE>(i);
            // RGBQUAD is ordered blue, green, red. The colour variant gives entry 0 blue 0, green
            // 255, red 40. No entry is grey: blue equals red only at i = 40, and there green is
            // 215.
            palette[i] = greyPalette ? RGBQUAD{v, v, v, 0} : RGBQUAD{v, static_cast<BYTE>(255 - v), 40, 0};
        }
        image->SetPalette(256, palette);
    }
    return image;
}

// The label classes keep their default styles in static records, and confirming a dialog
// overwrites them. The fixture copies those records before a test and writes them back afterwards,
// so that no test inherits the style another one confirmed. A test for a further default record
// needs that record saved and restored here too.
class LabelDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget exists, so this comes ahead of
        // everything a test creates.
        qm::platform::ui::EnsureApplication();
        savedLine = CLabelLine::DefaultCommon();
        savedPencil = CLabelPencil::DefaultCommon();
        savedPencilType = CLabelPencil::DefaultType();
        savedEllipse = CLabelEllipse::DefaultCommon();
        savedEllipseType = CLabelEllipse::DefaultType();
        savedRectangle = CLabelRectangle::DefaultCommon();
        savedRectangleType = CLabelRectangle::DefaultType();
    }
    // GoogleTest runs this even when a fatal assertion has ended the test body early. That matters
    // for the hooks: several of them capture locals of the test by reference and must not be
    // called once the body has returned.
    void TearDown() override
    {
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        qm::platform::ui::SetColorDialogHook(nullptr);
        qm::platform::ui::SetMessageBoxHook(nullptr);
        // The accessors return references, so assigning to the call writes the static record
        // itself.
        CLabelLine::DefaultCommon() = savedLine;
        CLabelPencil::DefaultCommon() = savedPencil;
        CLabelPencil::DefaultType() = savedPencilType;
        CLabelEllipse::DefaultCommon() = savedEllipse;
        CLabelEllipse::DefaultType() = savedEllipseType;
        CLabelRectangle::DefaultCommon() = savedRectangle;
        CLabelRectangle::DefaultType() = savedRectangleType;
        oipCurrentTool.SetTool(kLabelToolSelect);
    }

    // Draws one label of the tool by a drag and leaves the select tool on.
    CLabelObject* Draw(LabelWindow& window, int tool, CPoint from, CPoint to)
    {
        // The tool is global state that the press reads, so it has to be set before the drag.
        // Switching to the select tool afterwards lets a later double click open the label's
        // dialog instead of drawing again.
        oipCurrentTool.SetTool(tool);
        qm::test::Drag(window, from, to);
        oipCurrentTool.SetTool(kLabelToolSelect);
        // Null unless the window now holds exactly one label, so this works once per window. A
        // test that needs a second drawn label makes a second LabelWindow. The manager keeps the
        // label, and callers do not delete it.
        return window.Manager().GetCount() == 1 ? window.Manager().Labels().front() : nullptr;
    }

    // savedEllipse and savedEllipseType also serve as expected values in the rectangle test, which
    // checks that its dialog left the ellipse's defaults alone.
    LabelCommonRecord savedLine{}, savedPencil{}, savedEllipse{};
    LabelPencilRecord savedPencilType{};
    LabelEllipseRecord savedEllipseType{};
    LabelCommonRecord savedRectangle{};
    LabelRectangleRecord savedRectangleType{};
};

// --- the style menus ------------------------------------------------------

struct MenuCase {
    const char* name;
    // A pointer to member lets one loop drive all five menus; the arguments are the two position
    // values and the owner window.
    int (CLegacyMenu::*show)(int, int, CWnd*);
    std::vector<UINT> ids;  // in order, 0 for a separator
};

// Each menu is shown once for every item that can be picked. A hook stands in for the user: it
// records what the menu holds and answers with one id, and the show method must turn that id into
// the item's value.
TEST_F(LabelDialogs, StyleMenusListTheirItemsInOrderAndAnswerTheChosenValue)
{
    const std::vector<UINT> colors = {32047, 32048, 0,     32018, 32019, 32020, 32021, 32022, 32023, 32024,
                                      32025, 32026, 0,     32027, 32028, 32029, 32030, 0,     32046};
    // The fill colour menu is expected to be one extra item and a separator followed by the whole
    // colour menu: 2 + 19 = 21 entries. A change to the colour list therefore carries over to both
    // cases.
    std::vector<UINT> fillColors = {32246, 0};
    fillColors.insert(fillColors.end(), colors.begin(), colors.end());
    const MenuCase cases[] = {
        {"pen size", &CLegacyMenu::ShowPenSizeMenu,
         {32031, 32032, 32033, 32034, 32036, 32037, 32038, 32039, 32040, 32041, 32042, 32043, 32044, 32045}},
        {"watermark", &CLegacyMenu::ShowWatermarkMenu, {32240, 32241, 32242, 0, 32243, 32244, 32245}},
        {"colour", &CLegacyMenu::ShowColorMenu, colors},
        {"fill colour", &CLegacyMenu::ShowFillColorMenu, fillColors},
        {"fill", &CLegacyMenu::ShowFillMenu, {32246, 32247}},
    };
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 40, 40), nullptr, 0));
    CLegacyMenu menu;
    for (const MenuCase& c : cases) {
        std::vector<UINT> seen;
        bool ownerDrawnSwatches = true;
        for (UINT pick : c.ids) {
            // A separator has no command to pick, and 32046 opens the colour dialog instead of
            // answering a table value. The custom colour test covers that item.
            if (pick == 0 || pick == 32046)
                continue;
            // pick is captured by value and the rest by reference, because the results are read
            // after the show call. The list is cleared first, since the hook is called again for
            // every pick.
            qm::platform::ui::SetMenuChoiceHook([&, pick](CMenu& shown) {
                seen.clear();
                for (int i = 0; i < shown.GetMenuItemCount(); ++i) {
                    seen.push_back(shown.GetMenuItemID(i));
                    const UINT state = shown.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
                    const UINT id = shown.GetMenuItemID(i);
                    // The pen size samples and the colour swatches must be owner-drawn, plain text
                    // items must not. For example 32020 needs the flag, while 32246 and 32046 must
                    // come without it. Separators have id 0 and are left out of the comparison.
                    const bool drawn = (id >= 32018 && id <= 32045 && id != 32046) || id == 32047 || id == 32048;
                    if (id != 0 && drawn != ((state & MF_OWNERDRAW) != 0))
                        ownerDrawnSwatches = false;
                }
                return pick;
            });
            int expected = 0;
            const char* text = nullptr;
            // The expected value comes from the same lookup table the application offers, so this
            // loop proves that menu and table agree, not that the table is right. The literal
            // check of 32045 at the end pins one entry.
            ASSERT_TRUE(CLegacyMenu::LookUpItem(pick, expected, text));
            EXPECT_EQ((menu.*c.show)(10, 10, &owner), expected) << c.name << " " << text;
            EXPECT_EQ(seen, c.ids) << c.name;
        }
        EXPECT_TRUE(ownerDrawnSwatches) << c.name;
        // Id 0 means that nothing was chosen, which must answer -1. This hook captures nothing,
        // and it replaces the one referring to seen before that vector goes out of scope.
        qm::platform::ui::SetMenuChoiceHook([](CMenu&) { return 0u; });
        EXPECT_EQ((menu.*c.show)(10, 10, &owner), -1) << c.name << ": dismissed";
        EXPECT_EQ((menu.*c.show)(10, 10, nullptr), -1) << c.name << ": no owner";
    }
    int value = 0;
    const char* text = nullptr;
    ASSERT_TRUE(CLegacyMenu::LookUpItem(32045, value, text));
    EXPECT_EQ(value, 100);
    EXPECT_STREQ(text, "100 Pixels");
}

// The menu hook keeps answering the custom item, so both menus go on to the colour dialog, where a
// second hook plays the user. Rejecting that dialog must look the same to the caller as dismissing
// the menu: -1.
TEST_F(LabelDialogs, CustomColourStartsFromTheCurrentColourAndCancelAnswersMinusOne)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 40, 40), nullptr, 0));
    CLegacyMenu menu;
    // A COLORREF holds blue in its high byte and red in its low byte, so a new menu starts from
    // pure blue, not red.
    EXPECT_EQ(menu.currentColor, 0xFF0000u);
    menu.currentColor = RGB(10, 20, 30);
    qm::platform::ui::SetMenuChoiceHook([](CMenu&) { return 32046u; });
    QColor start;
    qm::platform::ui::SetColorDialogHook([&](QColorDialog& dialog) {
        // Read before the colour is changed, since this is the colour the dialog was opened with.
        start = dialog.currentColor();
        dialog.setCurrentColor(QColor(255, 0, 0));  // the same as "&Red"
        dialog.accept();
    });
    // QColor(255, 0, 0) comes back as 0x0000FF, because red is the low byte of a COLORREF.
    EXPECT_EQ(menu.ShowColorMenu(0, 0, &owner), 0x0000FF);
    EXPECT_EQ(start, QColor(10, 20, 30));
    qm::platform::ui::SetColorDialogHook([](QColorDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(menu.ShowFillColorMenu(0, 0, &owner), -1);
}

TEST_F(LabelDialogs, OwnerDrawnItemsAreMeasuredAndDrawnOnlyForSwatchesAndSamples)
{
    CLegacyMenu menu;
    // Item sizes follow the menu line height, so nothing here depends on one screen's metrics.
    // With a height of 20 a swatch item would measure 160 by 20.
    const int line = GetSystemMetrics(SM_CYMENU);
    struct Case {
        UINT id;
        bool owned;
    } cases[] = {{32018, true}, {32045, true}, {32047, true}, {32048, true}, {32046, false}, {32246, false},
                 {32240, false}, {40000, false}};
    for (const Case& c : cases) {
        // Width and height go in as 0, so the sizes checked below can come only from
        // MeasureMenuItem.
        MEASUREITEMSTRUCT measure{ODT_MENU, 0, c.id, 0, 0, 0};
        EXPECT_EQ(menu.MeasureMenuItem(0, &measure) != FALSE, c.owned) << c.id;
        if (c.owned) {
            EXPECT_EQ(static_cast<int>(measure.itemWidth), 8 * line);
            EXPECT_EQ(static_cast<int>(measure.itemHeight), line);
        }
    }

    // A swatch fills the right half of its text area with its colour; the
    // "100 Pixels" sample is ten lines thick; a button's record is not ours.
    const int width = 8 * line;
    QImage image(width, line, QImage::Format_RGB32);
    // Draws one item into the shared image. Filling with white first removes the previous item,
    // and the device context lets go of the image before the caller reads pixels. The result is
    // DrawMenuItem's own answer, so refusals can be tested as well.
    auto draw = [&](UINT id, UINT type, UINT state) {
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image);
        DRAWITEMSTRUCT item{type, 0, id, ODA_DRAWENTIRE, state, nullptr, dc.GetSafeHdc(), RECT{0, 0, width, line}, 0};
        const BOOL drawn = menu.DrawMenuItem(0, &item);
        dc.DetachImage();
        return drawn;
    };
    ASSERT_TRUE(draw(32020, ODT_MENU, 0));
    EXPECT_EQ(image.pixelColor(width - 10, line / 2), QColor(0, 0, 255));  // "&Blue" = 0xFF0000
    ASSERT_TRUE(draw(32020, ODT_MENU, ODS_GRAYED));
    // A greyed swatch only has to differ from the full colour; the exact shade is left open.
    EXPECT_NE(image.pixelColor(width - 10, line / 2), QColor(0, 0, 255));
    ASSERT_TRUE(draw(32045, ODT_MENU, 0));
    int blackRows = 0;
    // Counts the black pixels in a single column near the right edge, each match adding 1. The
    // sample for 100 pixels is 10 rows thick, so samples are not drawn to scale, while the sample
    // for 32031 is a single row.
    for (int y = 0; y < line; ++y)
        blackRows += image.pixelColor(width - 12, y) == QColor(0, 0, 0);
    EXPECT_EQ(blackRows, 10);
    ASSERT_TRUE(draw(32031, ODT_MENU, 0));
    blackRows = 0;
    for (int y = 0; y < line; ++y)
        blackRows += image.pixelColor(width - 12, y) == QColor(0, 0, 0);
    EXPECT_EQ(blackRows, 1);
    EXPECT_FALSE(draw(32020, ODT_BUTTON, 0));
    EXPECT_FALSE(draw(32046, ODT_MENU, 0));
}

// --- the line dialog --------------------------------------------------------

TEST_F(LabelDialogs, LineDialogFromADoubleClickChangesTheLabelAndUndoRestoresIt)
{
    // Follows one style change all the way: the double click opens the dialog, OK writes to the
    // label and to the line defaults, a new line picks up those defaults, and one undo puts the
    // first label back.
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    // The depth matters here. The dialog is later set to Watermark, which its own warning text
    // restricts to gray scale and 24-bit images. release() gives the image up to the window.
    window.SetImage(MakeImage(24).release());
    CLabelObject* label = Draw(window, kLabelToolLine, {20, 20}, {120, 80});
    ASSERT_NE(label, nullptr);
    auto* line = dynamic_cast<CLabelLine*>(label);
    ASSERT_NE(line, nullptr);
    // A copy, because the dialog changes the label's record in place and the undo check needs the
    // old values.
    const LabelCommonRecord before = line->Common();
    ASSERT_EQ(before.colorScheme, kLabelSchemeColor);

    bool opened = false;
    std::string caption;
    // Not a colour: it turns 0 once the click on the pen colour button has returned, which shows
    // that the menu was closed and the dialog took control again.
    int chosenPenColor = -2;
    QImage menuShot;
    QColor swatchInMenu;
    // Has to be set up before the double click, because the dialog runs modally inside that call
    // and this callback is what ends it. A fatal assertion in here leaves just the callback, so
    // results are passed out in locals and checked afterwards.
    qm::test::WhenModal([&](QWidget* widget) {
        opened = true;
        caption = widget->windowTitle().toStdString();
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(dialog, DocPath("line-properties.png")));
        // The pen colour from the real menu: its swatches drawn by the style menu.
        WhenMenu([&](QMenu* menu) {
            // The picture is taken before an item is chosen, while the menu is still on screen.
            menuShot = menu->grab().toImage();
            menuShot.save(QString::fromStdString(DocPath("label-style-menu.png")));
            for (QAction* action : menu->actions())
                if (action->data().toUInt() == 32025) {
                    const QRect item = menu->actionGeometry(action);
                    const qreal ratio = menuShot.devicePixelRatio();
                    // actionGeometry is in logical pixels but the grabbed image is in device
                    // pixels, hence the factor. At a ratio of 2, a point at logical x 88 is read
                    // at pixel 176. Twelve pixels in from the right edge lies inside the swatch.
                    swatchInMenu = menuShot.pixelColor(QPoint(item.right() - 12, item.center().y()) * ratio);
                }
            ChooseMenuItem(menu, 32025);  // "Dark Gree&n"
        });
        ClickWidget(Control(dialog, CLabelStyleDlg::kPenColorButton));
        chosenPenColor = 0;
        TypeInto(Control(dialog, CLabelStyleDlg::kPenSize), "7");
        PickComboItem(Control(dialog, CLabelStyleDlg::kScheme), 1);  // "Watermark"
        // The scheme is picked before the level is typed because the level box is disabled while
        // the scheme is Color.
        TypeInto(Control(dialog, CLabelStyleDlg::kLevel), "40");
        ClickWidget(Control(dialog, CLabelStyleDlg::kFreeze), {6, 6});
        ClickWidget(Control(dialog, IDOK));
    });
    // (70, 50) is the midpoint of the line from (20, 20) to (120, 80), so the double click lands
    // on the line itself.
    qm::test::DoubleClick(window, {70, 50});
    ASSERT_TRUE(opened);
    EXPECT_EQ(caption, "Line Properties");
    EXPECT_FALSE(menuShot.isNull());
    EXPECT_EQ(swatchInMenu, QColor(0, 0x80, 0));  // drawn by the style menu through the dialog
    EXPECT_EQ(chosenPenColor, 0);
    ASSERT_EQ(window.Manager().GetCount(), 1);
    EXPECT_EQ(line->Common().color, 0x008000u);
    EXPECT_EQ(line->Common().penSize, 7u);
    EXPECT_EQ(line->Common().colorScheme, kLabelSchemeWatermark);
    EXPECT_EQ(line->Common().watermarkLevel, 40);
    EXPECT_EQ(line->Common().freeze, 1u);
    // The next line takes the confirmed style.
    EXPECT_EQ(CLabelLine::DefaultCommon().penSize, 7u);
    EXPECT_EQ(CLabelLine::DefaultCommon().colorScheme, kLabelSchemeWatermark);
    EXPECT_EQ(CLabelLine::DefaultType().signature, kLabelLineSignature);

    // A line drawn next starts in that style.
    CLabelObject* next = nullptr;
    {
        // A separate window, since Draw returns a label only when it is the only one. The new
        // label is checked inside this block, while its window still exists.
        LabelWindow other;
        ASSERT_TRUE(other.Make());
        other.SetImage(MakeImage(24).release());
        next = Draw(other, kLabelToolLine, {30, 90}, {150, 100});
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->Common().penSize, 7u);
        EXPECT_EQ(next->Common().color, 0x008000u);
        EXPECT_EQ(next->Common().colorScheme, kLabelSchemeWatermark);
        EXPECT_EQ(next->Common().watermarkLevel, 40);
    }

    // Drawing the line and confirming the dialog each leave an undo step. Undoing once takes back
    // just the style, so the label must still be in the list.
    ASSERT_TRUE(window.Undo().GetUndoCount() >= 2);
    window.Undo().Undo(&window);
    ASSERT_EQ(window.Manager().GetCount(), 1);
    // The label is fetched from the manager again, so the check does not depend on undo keeping
    // the same object.
    const LabelCommonRecord& undone = window.Manager().Labels().front()->Common();
    EXPECT_EQ(undone.penSize, before.penSize);
    EXPECT_EQ(undone.colorScheme, before.colorScheme);
    EXPECT_EQ(undone.color, before.color);
    EXPECT_EQ(undone.freeze, 0u);
}

TEST_F(LabelDialogs, CancelLeavesTheLabelAndTheDefaultsAlone)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    window.SetImage(MakeImage(24).release());
    CLabelObject* label = Draw(window, kLabelToolEllipse, {20, 20}, {120, 80});
    ASSERT_NE(label, nullptr);
    // Both records are copied before the dialog opens, so the checks compare old values with new
    // ones and not a record with itself.
    const LabelCommonRecord before = label->Common();
    const LabelCommonRecord defaults = CLabelEllipse::DefaultCommon();
    std::string caption;
    qm::test::WhenModal([&](QWidget* widget) {
        caption = widget->windowTitle().toStdString();
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(dialog, DocPath("ellipse-properties.png")));
        // Gives Cancel something to throw away; without an edit the comparisons below would prove
        // nothing.
        TypeInto(Control(dialog, CLabelStyleDlg::kPenSize), "12");
        ClickWidget(Control(dialog, IDCANCEL));
    });
    qm::test::DoubleClick(window, {70, 50});
    EXPECT_EQ(caption, "Ellipse Properties");
    EXPECT_EQ(label->Common().penSize, before.penSize);
    EXPECT_EQ(CLabelEllipse::DefaultCommon().penSize, defaults.penSize);
}

// --- the pencil, ellipse and rectangle dialogs ------------------------------

TEST_F(LabelDialogs, RectangleDialogTakesPenSizeAndFillAndMakesThemTheDefaults)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    window.SetImage(MakeImage(24).release());
    CLabelObject* label = Draw(window, kLabelToolRectangle, {20, 20}, {120, 80});
    auto* rectangle = dynamic_cast<CLabelRectangle*>(label);
    ASSERT_NE(rectangle, nullptr);
    // A new rectangle starts hollow, so the 0 expected later must come from picking a fill colour.
    ASSERT_EQ(rectangle->Type().hollow, 1u);
    std::string caption, sampleTitle;
    qm::test::WhenModal([&](QWidget* widget) {
        caption = widget->windowTitle().toStdString();
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        CString title;
        ASSERT_NE(dialog->GetDlgItem(1385), nullptr);
        dialog->GetDlgItem(1385)->GetWindowText(title);
        sampleTitle = title.GetString();
        TypeInto(Control(dialog, CLabelStyleDlg::kPenSize), "9");
        // The menu opens inside the click on the button, so its answer has to be waiting before
        // that click.
        WhenMenu([](QMenu* menu) { ChooseMenuItem(menu, 32021); });  // "&Yellow"
        ClickWidget(Control(dialog, CLabelStyleDlg::kFillColorButton));
        ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(dialog, DocPath("rectangle-properties.png")));
        ClickWidget(Control(dialog, IDOK));
    });
    qm::test::DoubleClick(window, {70, 50});
    EXPECT_EQ(caption, "Rectangle Properties");
    EXPECT_EQ(sampleTitle, "Rectangle Sample View");
    EXPECT_EQ(rectangle->Common().penSize, 9u);
    EXPECT_EQ(rectangle->Type().hollow, 0u);
    // Yellow is red plus green, the two low bytes of a COLORREF: 0x00FFFF.
    EXPECT_EQ(rectangle->Type().fillColor, 0x00FFFFu);
    EXPECT_EQ(CLabelRectangle::DefaultCommon().penSize, 9u);
    EXPECT_EQ(CLabelRectangle::DefaultType().fillColor, 0x00FFFFu);
    // The ellipse's defaults are its own.
    EXPECT_EQ(CLabelEllipse::DefaultType().fillColor, savedEllipseType.fillColor);
    EXPECT_EQ(CLabelEllipse::DefaultCommon().penSize, savedEllipse.penSize);
    // The next rectangle starts filled.
    CLabelRectangle next;
    // No drawing is needed here: the constructor already copies the default style.
    EXPECT_EQ(next.Type().hollow, 0u);
    EXPECT_EQ(next.Common().penSize, 9u);
}

// Opens the dialog three times on the same ellipse: a fill colour is set, then removed, then a
// menu is dismissed without a choice. Each round starts from what the previous OK left in the
// label.
TEST_F(LabelDialogs, EllipseFillFromTheRealFillColourMenuAndNoFillTakesItAway)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    window.SetImage(MakeImage(24).release());
    CLabelObject* label = Draw(window, kLabelToolEllipse, {20, 20}, {120, 80});
    ASSERT_NE(label, nullptr);
    auto* ellipse = dynamic_cast<CLabelEllipse*>(label);
    ASSERT_NE(ellipse, nullptr);
    ASSERT_EQ(ellipse->Type().hollow, 1u);
    QColor swatchColour;
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        WhenMenu([](QMenu* menu) { ChooseMenuItem(menu, 32021); });  // "&Yellow"
        ClickWidget(Control(dialog, CLabelStyleDlg::kFillColorButton));
        QWidget* swatch = Control(dialog, CLabelStyleDlg::kFillSwatch);
        // Grabbed before OK, which shows that the dialog previews the chosen fill before the label
        // itself changes.
        const QImage shot = swatch->grab().toImage();
        swatchColour = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        ClickWidget(Control(dialog, IDOK));
    });
    qm::test::DoubleClick(window, {70, 50});
    EXPECT_EQ(swatchColour, QColor(255, 255, 0));
    EXPECT_EQ(ellipse->Type().hollow, 0u);
    EXPECT_EQ(ellipse->Type().fillColor, 0x00FFFFu);
    EXPECT_EQ(CLabelEllipse::DefaultType().fillColor, 0x00FFFFu);

    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        WhenMenu([](QMenu* menu) { ChooseMenuItem(menu, 32246); });  // "&No Fill"
        ClickWidget(Control(dialog, CLabelStyleDlg::kFillColorButton));
        ClickWidget(Control(dialog, IDOK));
    });
    qm::test::DoubleClick(window, {70, 50});
    EXPECT_EQ(ellipse->Type().hollow, 1u);
    // A dismissed menu changes nothing.
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        WhenMenu([](QMenu*) {});
        ClickWidget(Control(dialog, CLabelStyleDlg::kPenColorButton));
        ClickWidget(Control(dialog, IDOK));
    });
    // Read after the callback is set up but before the double click, so it still holds the colour
    // from before the dialog opens.
    const COLORREF penBefore = ellipse->Common().color;
    qm::test::DoubleClick(window, {70, 50});
    EXPECT_EQ(ellipse->Common().color, penBefore);
}

TEST_F(LabelDialogs, WatermarkOnAColourPaletteImageWarnsAndReturnsToColor)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    // 8 bits with the colour palette, the combination for which watermarks are refused.
    window.SetImage(MakeImage(8, false).release());
    CLabelObject* label = Draw(window, kLabelToolPencil, {20, 20}, {120, 80});
    ASSERT_NE(label, nullptr);
    auto* pencil = dynamic_cast<CLabelPencil*>(label);
    ASSERT_NE(pencil, nullptr);
    std::vector<qm::platform::ui::MessageBoxRequest> boxes;
    // Records each request and answers OK at once, so the warning does not wait for a user in the
    // middle of the dialog.
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        boxes.push_back(request);
        return IDOK;
    });
    // Both start at values the test does not expect, so the checks also fail if the callback never
    // reaches these lines.
    int selectionAfter = -1;
    bool levelEnabled = true;
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        PickComboItem(Control(dialog, CLabelStyleDlg::kScheme), 1);
        // The warning has been answered by now, so this reads the row the dialog went back to: 0,
        // Color, with the level box disabled.
        selectionAfter = qobject_cast<QComboBox*>(Control(dialog, CLabelStyleDlg::kScheme))->currentIndex();
        levelEnabled = Control(dialog, CLabelStyleDlg::kLevel)->isEnabled();
        // Xor is allowed: the fill menu then offers only "No Fill" and "Fill".
        PickComboItem(Control(dialog, CLabelStyleDlg::kScheme), 2);
        // The item count tells the two fill menus apart: the plain one has 2 entries, the colour
        // one 21. For any other count the hook picks nothing, the pencil stays hollow and the
        // check on hollow fails.
        qm::platform::ui::SetMenuChoiceHook([](CMenu& menu) {
            return menu.GetMenuItemCount() == 2 ? 32247u : 0u;
        });
        ClickWidget(Control(dialog, CLabelStyleDlg::kFillColorButton));
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        ClickWidget(Control(dialog, CLabelStyleDlg::kClose), {6, 6});
        ClickWidget(Control(dialog, IDOK));
    });
    qm::test::DoubleClick(window, {70, 50});
    // Exactly one message: Watermark caused it, and the later change to Xor added none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Pencil Properties");
    EXPECT_EQ(boxes[0].text,
              "Watermarks are not available for this image!\n\nWatermarks can only be used on gray scale or\n"
              "24-bit images.");
    EXPECT_EQ(selectionAfter, 0);
    EXPECT_FALSE(levelEnabled);
    EXPECT_EQ(pencil->Common().colorScheme, kLabelSchemeXor);
    EXPECT_EQ(pencil->Type().hollow, 0u);
    EXPECT_EQ(pencil->Type().fillColor, 0u);
    EXPECT_EQ(pencil->Type().closed, 1u);
    EXPECT_EQ(CLabelPencil::DefaultType().closed, 1u);
}

TEST_F(LabelDialogs, PencilPenSizeFromThePopupAndFillFromCustomColour)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    // The grey palette keeps this image within what the watermark check accepts, unlike the one in
    // the previous test.
    window.SetImage(MakeImage(8, true).release());
    CLabelObject* label = Draw(window, kLabelToolPencil, {20, 20}, {120, 80});
    ASSERT_NE(label, nullptr);
    auto* pencil = dynamic_cast<CLabelPencil*>(label);
    ASSERT_NE(pencil, nullptr);
    QColor customStart;
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        WhenMenu([](QMenu* menu) {
            menu->grab().save(QString::fromStdString(DocPath("label-pen-size-menu.png")));
            ChooseMenuItem(menu, 32045);  // "100 Pixels"
        });
        ClickWidget(Control(dialog, CLabelStyleDlg::kPenSizeButton));
        // "Custom ..." under Color, through the colour dialog.
        WhenMenu([](QMenu* menu) { ChooseMenuItem(menu, 32046); });
        // The custom item leads from the menu straight into the colour dialog within one click, so
        // both answers must be ready before the button is pressed.
        qm::platform::ui::SetColorDialogHook([&](QColorDialog& colors) {
            customStart = colors.currentColor();
            colors.setCurrentColor(QColor(0x11, 0x22, 0x33));
            colors.accept();
        });
        ClickWidget(Control(dialog, CLabelStyleDlg::kFillColorButton));
        ClickWidget(Control(dialog, CLabelStyleDlg::kClose), {6, 6});
        ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(dialog, DocPath("pencil-properties.png")));
        ClickWidget(Control(dialog, IDOK));
    });
    qm::test::DoubleClick(window, {70, 50});
    EXPECT_EQ(pencil->Common().penSize, 100u);
    EXPECT_EQ(pencil->Type().hollow, 0u);
    EXPECT_EQ(pencil->Type().fillColor, RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(pencil->Type().closed, 1u);
    EXPECT_EQ(customStart, QColor(0, 0, 0));  // the fill colour the label had
    // Watermark is offered on a grey palette: no message.
}

// One scheme with the pen it is drawn in. expectedOnWhite is compared directly for Color alone;
// the other two schemes depend on which checkerboard square lies below, so the test accepts two
// results for them.
struct SampleCase {
    const char* name;
    uint32_t scheme;
    COLORREF penColor;
    QColor expectedOnWhite;  // what the pen leaves over a white square
};

// The sample view draws the kind's samples in the chosen style over the
// checkerboard: Color in the pen colour, Watermark in 0xE0E0E0 merged, Xor inverted.
TEST_F(LabelDialogs, SampleViewDrawsTheLineSamplesInTheChosenScheme)
{
    const SampleCase cases[] = {
        {"color", kLabelSchemeColor, RGB(0, 0, 255), QColor(0, 0, 255)},
        {"watermark", kLabelSchemeWatermark, RGB(0, 0, 255), QColor(255, 255, 255)},
        {"xor", kLabelSchemeXor, RGB(0, 0, 255), QColor(0, 0, 0)},
    };
    for (const SampleCase& c : cases) {
        LabelWindow window;
        ASSERT_TRUE(window.Make());
        window.SetImage(MakeImage(24).release());
        CLabelObject* label = Draw(window, kLabelToolLine, {20, 20}, {120, 80});
        ASSERT_NE(label, nullptr);
        // The style is written straight into the label, and the dialog is later cancelled, so no
        // case changes the defaults that the next one starts from.
        label->Common().colorScheme = c.scheme;
        label->Common().color = c.penColor;
        // A pen this wide still covers the sampled point if its position is rounded by a pixel.
        label->Common().penSize = 9;
        QImage shot;
        qm::test::WhenModal([&](QWidget* widget) {
            CWnd* dialog = DialogOf(widget);
            ASSERT_NE(dialog, nullptr);
            CWnd* sample = dialog->GetDlgItem(CLabelStyleDlg::kSample);
            ASSERT_NE(sample, nullptr);
            shot = sample->GetWidget()->grab().toImage();
            ClickWidget(Control(dialog, IDCANCEL));
        });
        qm::test::DoubleClick(window, {70, 50});
        ASSERT_FALSE(shot.isNull()) << c.name;
        const double ratio = shot.devicePixelRatio();
        // Positions are worked out in logical pixels and scaled back when read. The diagonal is
        // taken to start 25 pixels in from each edge: in a 250 x 150 view the point is 25 + 200 /
        // 4 = 75 across and 25 + 100 / 4 = 50 down.
        const int w = static_cast<int>(shot.width() / ratio), h = static_cast<int>(shot.height() / ratio);
        // A quarter along the first diagonal lies under one pen only.
        const int px = 25 + (w - 50) / 4, py = 25 + (h - 50) / 4;
        const QColor centre = shot.pixelColor(static_cast<int>(px * ratio), static_cast<int>(py * ratio));
        // (2, 2) is outside that margin of 25, so no sample covers it and the bare checkerboard
        // shows.
        const QColor corner = shot.pixelColor(static_cast<int>(2 * ratio), static_cast<int>(2 * ratio));
        EXPECT_EQ(corner, QColor(0xC0, 0xC0, 0xC0)) << c.name << ": checkerboard square at (0, 0)";
        // The squares are white or 0xC0. Merging 0xE0 as a bitwise or gives 0xFF on white and 0xE0
        // on grey; inverting gives 0x00 and 0x3F. Either result is right, depending on the square
        // under the point.
        if (c.scheme == kLabelSchemeWatermark)
            EXPECT_TRUE(centre == QColor(255, 255, 255) || centre == QColor(0xE0, 0xE0, 0xE0)) << c.name;
        else if (c.scheme == kLabelSchemeXor)
            EXPECT_TRUE(centre == QColor(0, 0, 0) || centre == QColor(0x3F, 0x3F, 0x3F)) << c.name;
        else
            EXPECT_EQ(centre, c.expectedOnWhite) << c.name;
    }
}

}  // namespace
}  // namespace label_dialogs_test
