// "Measurement Properties", opened by a double click on a measurement in
// the stand-in viewer and driven by clicks on its tabs, combos, menus and
// the font dialog answered through its hook.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDialog>
#include <QImage>
#include <QTabBar>
#include <QTreeWidget>

#include "annotations/label_measurement.h"
#include "annotations/measurement_properties.h"
#include "dialog_driving.h"
#include "imaging_ui/current_tool.h"
#include "label_window.h"
#include "controls/color_static.h"
#include "platform/ui/font_dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"

namespace measurement_dialog_test {
namespace {

using annotations_test::LabelWindow;
using namespace annotations_test::driving;

// QM_SCREENSHOT_DIR comes from the build as a string macro; the name is appended after a slash, so
// it must be a plain file name.
std::string DocPath(const char* name)
{
    return std::string(QM_SCREENSHOT_DIR) + "/" + name;
}

// Clicks the middle of the tab on the Qt tab bar inside the sheet's tab control, so the page
// changes the way it does for a user. A failed ASSERT leaves this helper but not its caller, which
// carries on with whichever page is then active.
void ClickTab(CLabelMeasurementDlg& dialog, int index)
{
    auto* bar = dialog.Sheet().GetTabControl()->GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    ClickWidget(bar, bar->tabRect(index).center());
    ASSERT_EQ(dialog.Sheet().GetActiveIndex(), index);
}

// Reads the first four columns of the distance list on page 5. A page without that list gives no
// rows, so the caller sees a mismatch with its expected table and not a null dereference.
std::vector<std::vector<std::string>> Rows(CWnd* page)
{
    auto* list = dynamic_cast<CListCtrl*>(page->GetDlgItem(CLabelMeasurementPage5::kList));
    std::vector<std::vector<std::string>> rows;
    if (list == nullptr)
        return rows;
    for (int r = 0; r < list->GetItemCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < 4; ++c)
            row.push_back(list->GetItemText(r, c).GetString());
        rows.push_back(row);
    }
    return rows;
}

// The coloured static keeps its text behind its own GetText, so that class is tried before the
// general window text. A cast of a null control gives null again, and a missing control therefore
// ends as an empty text.
std::string StaticText(CWnd* page, UINT id)
{
    CWnd* control = page->GetDlgItem(static_cast<int>(id));
    if (auto* coloured = dynamic_cast<COCTRLPColorStatic*>(control)) {
        CString text;
        coloured->GetText(text);
        return text.GetString();
    }
    CString text;
    if (control != nullptr)
        control->GetWindowText(text);
    return text.GetString();
}

// DefaultCommon and DefaultType hand out references to records shared by the whole class, and OK
// in the dialog writes to them. The fixture copies both before a test and puts them back
// afterwards, so that the tests can run in any order.
class MeasurementDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        savedCommon = CLabelMeasurement::DefaultCommon();
        savedType = CLabelMeasurement::DefaultType();
    }
    void TearDown() override
    {
        // The message box hook of the first test holds a reference to a local vector. Left in
        // place, it would write to a dead object at the next message box.
        qm::platform::ui::SetFontDialogHook(nullptr);
        qm::platform::ui::SetMessageBoxHook(nullptr);
        CLabelMeasurement::DefaultCommon() = savedCommon;
        CLabelMeasurement::DefaultType() = savedType;
        oipCurrentTool.SetTool(kLabelToolSelect);
    }
    LabelCommonRecord savedCommon{};
    LabelMeasurementRecord savedType{};
};

TEST_F(MeasurementDialog, PagesShowTheDistancesFollowTheUnitAndOkMakesTheDefaults)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make(400, 300));
    auto* image = new COIPImage;
    ASSERT_TRUE(image->Create(400, 300, 8));  // no grey palette: no watermarks
    // 254 dots per inch are ten per millimetre, so the 254 pixels between x = 20 and x = 274 below
    // are 25.40 mm or one inch.
    image->SetResolution(254, 254);
    window.SetImage(image);
    oipCurrentTool.SetTool(kLabelToolMeasurement);
    // The click sets the first point and the double click sets the second and ends the line. The
    // window stands at zoom 1 and origin 0,0, so client coordinates are image pixels here.
    qm::test::Click(window, CPoint(20, 100));
    qm::test::DoubleClick(window, CPoint(274, 100));
    ASSERT_EQ(window.Manager().GetCount(), 1);
    auto* label = dynamic_cast<CLabelMeasurement*>(window.Manager().Labels().front());
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->Type().unit, kMeasureMillimeters);

    std::vector<qm::platform::ui::MessageBoxRequest> boxes;
    // Answers OK at once, as nobody is there to close a box, and keeps the request so that the
    // number of boxes and their caption can be checked at the end.
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        boxes.push_back(request);
        return IDOK;
    });
    // 24 points at 96 dpi are 24 * 96 / 72 = 32 pixels. The label stores this as lfHeight -32,
    // where the minus sign means character height and not cell height.
    qm::platform::ui::SetFontDialogHook([](QFontDialog& dialog) {
        QFont font = dialog.currentFont();
        font.setPointSize(24);  // 32 pixels
        font.setItalic(true);
        dialog.setCurrentFont(font);
        dialog.accept();
    });
    bool opened = false;
    std::string warning, caption, note;
    std::vector<std::vector<std::string>> millimetres, inches;
    std::string inchNote, totalInches, totalMillimetres;
    int schemeAfterWatermark = -1;
    QImage sampleBefore, sampleAfter;
    // The script has to be registered before the key press, because the dialog is modal and holds
    // the test inside that call. Everything needed later is copied into locals while the dialog is
    // still there. A failed ASSERT in the lambda leaves just the lambda, which is why the flag
    // "opened" is checked afterwards.
    qm::test::WhenModal([&](QWidget* widget) {
        auto* dialog = dynamic_cast<CLabelMeasurementDlg*>(DialogOf(widget));
        ASSERT_NE(dialog, nullptr);
        opened = true;
        CString text;
        dialog->GetWindowText(text);
        caption = text.GetString();
        note = StaticText(dialog, CLabelMeasurementDlg::kNote);
        CPropertyPage* page1 = dialog->Sheet().GetPage(0);
        warning = StaticText(page1, CLabelMeasurementPage1::kWarning);
        // Watermarks are refused on this image and Color comes back.
        PickComboItem(Control(page1, CLabelMeasurementPage1::kScheme), 1);
        // Entry 1 was picked a moment ago. The refusal raises the one message box counted below,
        // and the combo should already be back at 0.
        schemeAfterWatermark =
            qobject_cast<QComboBox*>(Control(page1, CLabelMeasurementPage1::kScheme))->currentIndex();

        // The list is read in millimetres, the unit is changed on page 1, and the same list is
        // read again. This shows that a change on one page reaches another page that was already
        // filled.
        ClickTab(*dialog, 4);
        CPropertyPage* page5 = dialog->Sheet().GetPage(4);
        millimetres = Rows(page5);
        ClickTab(*dialog, 0);
        PickComboItem(Control(page1, CLabelMeasurementPage1::kUnit), 0);
        ClickTab(*dialog, 4);
        inches = Rows(page5);
        inchNote = StaticText(page5, CLabelMeasurementPage5::kUnitNote);
        totalInches = StaticText(page5, CLabelMeasurementPage5::kTotalInches);
        totalMillimetres = StaticText(page5, CLabelMeasurementPage5::kTotalMillimeters);

        ClickTab(*dialog, 1);
        QApplication::processEvents();
        // Pending paint events are run before each grab. Without that the two pictures could both
        // show an old state of the sample and compare as equal.
        sampleBefore = Control(dialog, CLabelMeasurementDlg::kSample)->grab().toImage();
        ClickWidget(Control(dialog->Sheet().GetPage(1), CLabelMeasurementTextPage::kFont));
        QApplication::processEvents();
        sampleAfter = Control(dialog, CLabelMeasurementDlg::kSample)->grab().toImage();
        ClickTab(*dialog, 0);
        QApplication::processEvents();
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog, DocPath("measurement-properties.png")));
        ClickWidget(Control(dialog, IDOK));
    });
    // A level line has no area to double-click in: Enter opens the selected label.
    ASSERT_TRUE(label->IsSelected());
    // The key travels through LabelWindow::OnKeyDown to the manager, and the script above runs
    // before this call returns.
    qm::test::PressKey(window, VK_RETURN);
    ASSERT_TRUE(opened);
    EXPECT_EQ(caption, "Measurement Properties");
    EXPECT_EQ(note, "Warning!!  Measurements are not guaranteed to be accurate!");
    EXPECT_EQ(warning, "WARNING! Measurements were not calibrated!");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Measurement Properties");
    EXPECT_EQ(schemeAfterWatermark, 0);
    // A row stands for one point: its number, the distance along the line from the first point,
    // the segment before it and the segment after it. With a single segment of 25.40 mm, that
    // number appears as the last cell of row 1 and as both middle cells of row 2.
    const std::vector<std::vector<std::string>> mmRows = {{"1", "0.00", "0.00", "25.40"}, {"2", "25.40", "25.40", "0.00"}};
    const std::vector<std::vector<std::string>> inRows = {{"1", "0.00", "0.00", "1.00"}, {"2", "1.00", "1.00", "0.00"}};
    EXPECT_EQ(millimetres, mmRows);
    EXPECT_EQ(inches, inRows);
    EXPECT_EQ(inchNote, "Measurements are displayed in inches");
    // Both totals are filled in whatever the chosen unit is: the unit was inches when these two
    // were read.
    EXPECT_EQ(totalInches, "1.00 in");
    EXPECT_EQ(totalMillimetres, "25.40 mm");
    // Both pictures were taken on the same tab, with just the font dialog between them.
    EXPECT_NE(sampleBefore, sampleAfter);

    EXPECT_EQ(label->Type().unit, kMeasureInches);
    EXPECT_EQ(label->Type().totalFont.lfHeight, -32);
    EXPECT_NE(label->Type().totalFont.lfItalic, 0);
    // OK changes the style but must leave the resolution alone, or the length of the line would
    // change with it.
    EXPECT_EQ(label->Type().xResolution, 254u);
    // The next measurement starts in inches with the new font.
    CLabelMeasurement next;
    // A new label copies the class defaults when it is constructed, which is how the accepted
    // settings reach it.
    EXPECT_EQ(next.Type().unit, kMeasureInches);
    EXPECT_EQ(next.Type().totalFont.lfHeight, -32);
}

TEST_F(MeasurementDialog, CancelLeavesLabelAndDefaultsAndACalibratedLabelShowsNoWarning)
{
    CLabelMeasurement label;
    label.SetResolution(96, 96);
    label.SetCalibration(0.5);
    // The offsets count from the anchor, so the points are (10,10), (106,10) and (106,106). Each
    // segment is 96 pixels at 96 dpi, one inch, and the factor 0.5 halves it.
    label.SetPoints(CPoint(10, 10), {0, 96, 96}, {0, 0, 96});
    int before = 0;
    // The record holds the label as bytes, so comparing it before and after catches a changed
    // field without naming the fields one by one.
    const auto record = label.GetRecord(before);
    // Starts with a text the page does not show, so that a script that never ran is not taken for
    // a page without a warning.
    std::string warning = "unread";
    std::vector<std::vector<std::string>> rows;
    qm::test::WhenModal([&](QWidget* widget) {
        auto* dialog = dynamic_cast<CLabelMeasurementDlg*>(DialogOf(widget));
        ASSERT_NE(dialog, nullptr);
        warning = StaticText(dialog->Sheet().GetPage(0), CLabelMeasurementPage1::kWarning);
        // Gives Cancel something to throw away: the unit goes to centimetres, and the list read
        // next proves that the dialog had taken it.
        PickComboItem(Control(dialog->Sheet().GetPage(0), CLabelMeasurementPage1::kUnit), 2);
        ClickTab(*dialog, 4);
        rows = Rows(dialog->Sheet().GetPage(4));
        ClickWidget(Control(dialog, IDCANCEL));
    });
    EXPECT_FALSE(label.ShowProperties(nullptr));
    EXPECT_EQ(warning, "");
    // Half of 2.54 cm per segment, in centimetres.
    const std::vector<std::vector<std::string>> expected = {
        {"1", "0.00", "0.00", "1.27"}, {"2", "1.27", "1.27", "1.27"}, {"3", "2.54", "1.27", "0.00"}};
    EXPECT_EQ(rows, expected);
    int after = 0;
    const auto again = label.GetRecord(after);
    // The sizes must agree first, since memcmp reads "after" bytes from both buffers.
    ASSERT_EQ(after, before);
    EXPECT_EQ(std::memcmp(record.get(), again.get(), size_t(after)), 0);
    EXPECT_EQ(CLabelMeasurement::DefaultType().unit, savedType.unit);
}

TEST_F(MeasurementDialog, MenusOnTheTextAndDotPagesSetColoursAndBoxes)
{
    qm::platform::ui::EnsureApplication();
    CLabelMeasurement label;
    label.SetResolution(96, 96);
    label.SetCalibration(1.0);
    label.SetPoints(CPoint(10, 10), {0, 96}, {0, 0});
    // Both boxes start in the opposite state to the one the menus will set: the total loses its
    // box (0 to 1) and the segments gain one (1 to 0).
    ASSERT_EQ(label.Type().totalNoBox, 0u);
    ASSERT_EQ(label.Type().segmentNoBox, 1u);
    bool textColourEnabledUnderXor = true;
    qm::test::WhenModal([&](QWidget* widget) {
        auto* dialog = dynamic_cast<CLabelMeasurementDlg*>(DialogOf(widget));
        ASSERT_NE(dialog, nullptr);
        ClickTab(*dialog, 1);
        CPropertyPage* page2 = dialog->Sheet().GetPage(1);
        // The answer is registered before the click that opens the menu, and it picks the entry by
        // its command number.
        WhenMenu([](QMenu* menu) { ChooseMenuItem(menu, 32021); });  // "&Yellow"
        ClickWidget(Control(page2, CLabelMeasurementTextPage::kTextColorButton));
        WhenMenu([](QMenu* menu) { ChooseMenuItem(menu, 32246); });  // "&No Fill"
        ClickWidget(Control(page2, CLabelMeasurementTextPage::kBackgroundButton));
        // Hidden total, and the position "End" (second to last in the list).
        ClickWidget(Control(page2, CLabelMeasurementTextPage::kShowTotal), QPoint(8, 8));
        PickComboItem(Control(page2, CLabelMeasurementTextPage::kPosition), 3);

        ClickTab(*dialog, 3);
        CPropertyPage* page4 = dialog->Sheet().GetPage(3);
        WhenMenu([](QMenu* menu) { ChooseMenuItem(menu, 32025); });  // "Dark Gree&n"
        ClickWidget(Control(page4, CLabelMeasurementPage4::kDash1Button));
        // The dot size typed here ends up as penSize in the common record, not in the
        // measurement's own part.
        TypeInto(Control(page4, CLabelMeasurementPage4::kDotSize), "7");

        // Under Xor the segment page's background menu is only "No Fill" / "Fill".
        ClickTab(*dialog, 0);
        PickComboItem(Control(dialog->Sheet().GetPage(0), CLabelMeasurementPage1::kScheme), 2);
        ClickTab(*dialog, 2);
        CPropertyPage* page3 = dialog->Sheet().GetPage(2);
        // Read while the dialog is open and Xor is chosen. The flag starts as true, so a script
        // that stops early fails the check below.
        textColourEnabledUnderXor = Control(page3, CLabelMeasurementTextPage::kTextColorButton)->isEnabled();
        WhenMenu([](QMenu* menu) { ChooseMenuItem(menu, 32247); });  // "&Fill"
        ClickWidget(Control(page3, CLabelMeasurementTextPage::kBackgroundButton));
        ClickWidget(Control(dialog, IDOK));
    });
    ASSERT_TRUE(label.ShowProperties(nullptr));
    // Colours are stored as 0x00BBGGRR, so yellow, full red and green without blue, is 0x00FFFF.
    EXPECT_EQ(label.Type().totalTextColor, 0x00FFFFu);
    EXPECT_EQ(label.Type().totalNoBox, 1u);
    EXPECT_EQ(label.Type().showTotal, 0u);
    EXPECT_EQ(label.Type().totalPosition, kMeasurePositionEnd);
    EXPECT_EQ(label.Type().lineColor1, 0x008000u);
    EXPECT_EQ(label.Common().penSize, 7u);
    EXPECT_EQ(label.Common().colorScheme, kLabelSchemeXor);
    EXPECT_FALSE(textColourEnabledUnderXor);
    EXPECT_EQ(label.Type().segmentNoBox, 0u);
    EXPECT_EQ(label.Type().segmentBoxColor, 0u);
}

}  // namespace
}  // namespace measurement_dialog_test
