// "Graphic Properties", opened by drawing a box with the graphic tool in
// the stand-in viewer: the picture from a file through the open-file
// dialog, the size fields, spins and "Maintain Aspect Ratio" driven by
// clicks and typing.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>

#include "annotations/graphic_properties.h"
#include "annotations/label_graphic.h"
#include "dialog_driving.h"
#include "imaging_ui/current_tool.h"
#include "label_window.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/spin_button_ctrl.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"

namespace {

using annotations_test::LabelWindow;
using namespace annotations_test::driving;

// Opens the graphic label's dialog by dragging a box in a test window, operates its controls from
// a callback that runs while the dialog is modal, and then checks the resulting label. The fixture
// writes a 200 x 100 bitmap to a temporary folder and answers the file dialog with it, so no user
// is needed. Field texts are copied inside the callback and compared after the drag returns,
// because the controls no longer exist by then. The callback has to be registered before the drag
// that opens the dialog.
std::string DocPath(const char* name)
{
    return std::string(QM_SCREENSHOT_DIR) + "/" + name;
}

std::string Text(CWnd* dialog, UINT id)
{
    CString text;
    // The control is used without a null check, so the id must belong to the dialog.
    dialog->GetDlgItem(static_cast<int>(id))->GetWindowText(text);
    return text.GetString();
}

// One press on a spin's up or down arrow, as the user clicks it.
void ClickSpin(CWnd* dialog, UINT id, bool up)
{
    QWidget* spin = Control(dialog, id);
    ASSERT_NE(spin, nullptr);
    // The arrows are found by their direction, not by position or order among the children. If
    // none matches, the loop falls through to the reported failure.
    for (QToolButton* arrow : spin->findChildren<QToolButton*>())
        if (arrow->arrowType() == (up ? Qt::UpArrow : Qt::DownArrow)) {
            ClickWidget(arrow, QPoint(2, 2));
            return;
        }
    ADD_FAILURE() << "no arrow on spin " << id;
}

// Holds what both tests share: the bitmap, the file dialog's answer and the saved class defaults.
class GraphicDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        savedCommon = CLabelGraphic::DefaultCommon();
        picture = (folder / "logo.bmp").string();
        // The 2:1 proportion makes the expected sizes easy to follow: with the aspect kept, the
        // height is half of the width.
        QImage logo(200, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                logo.setPixel(x, y, qRgb(x, 2 * y, (x + y) % 256));
        ASSERT_TRUE(logo.save(QString::fromStdString(picture), "BMP"));
        // The hook captures the fixture, so it must be cleared before the fixture is destroyed.
        SetFileDialogHook([this](QFileDialog& dialog) {
            filters = dialog.nameFilters();
            dialog.selectFile(QString::fromStdString(picture));
            // QFileDialog declares accept() protected, while QDialog has it public; the call
            // through the base still reaches the override.
            static_cast<QDialog&>(dialog).accept();
        });
    }
    // Runs even when an assertion ended the test early, so the hooks, the defaults and the tool do
    // not leak into the next test.
    void TearDown() override
    {
        SetFileDialogHook(nullptr);
        qm::platform::ui::SetMessageBoxHook(nullptr);
        CLabelGraphic::DefaultCommon() = savedCommon;
        oipCurrentTool.SetTool(kLabelToolSelect);
    }
    LabelCommonRecord savedCommon{};
    qm::test::TempFolder folder;
    std::string picture;
    QStringList filters;
};

TEST_F(GraphicDialog, FilePictureFitsTheDrawnBoxAndTheSizeFieldsFollowEachOther)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make(400, 300));
    auto* image = new COIPImage;
    ASSERT_TRUE(image->Create(400, 300, 24));
    window.SetImage(image);
    struct Seen {
        std::string merged, widthPx, heightPx, widthPct, heightPct;
    };
    Seen fitted, typed, freeWidth, spunUp, zeroPercent;
    bool aspectAtStart = true;
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        const auto look = [&] {
            return Seen{Text(dialog, CLabelGraphicDlg::kMerged), Text(dialog, CLabelGraphicDlg::kWidthPixels),
                        Text(dialog, CLabelGraphicDlg::kHeightPixels), Text(dialog, CLabelGraphicDlg::kWidthPercent),
                        Text(dialog, CLabelGraphicDlg::kHeightPercent)};
        };
        aspectAtStart = dynamic_cast<CButton*>(dialog->GetDlgItem(CLabelGraphicDlg::kAspect))->GetCheck() == BST_CHECKED;
        ClickWidget(Control(dialog, CLabelGraphicDlg::kFromFile));
        fitted = look();
        // Aspect kept: the height follows a typed width.
        TypeInto(Control(dialog, CLabelGraphicDlg::kWidthPixels), "50");
        typed = look();
        // Free: a typed width leaves the height.
        ClickWidget(Control(dialog, CLabelGraphicDlg::kAspect), QPoint(8, Control(dialog, CLabelGraphicDlg::kAspect)->height() / 2));
        // With the aspect released, 200 pixels are 100% of the picture's width and the height
        // stays at 25.
        TypeInto(Control(dialog, CLabelGraphicDlg::kWidthPixels), "200");
        freeWidth = look();
        // One step up of the width spin: 100.00 becomes 105.00.
        ClickSpin(dialog, CLabelGraphicDlg::kWidthPercentSpin, true);
        spunUp = look();
        // A percent of 0 counts as 0.01.
        TypeInto(Control(dialog, CLabelGraphicDlg::kHeightPercent), "0");
        zeroPercent = look();
        // The last entry before OK, so the label ends up 210 x 40: the width from the spin and the
        // height from here.
        TypeInto(Control(dialog, CLabelGraphicDlg::kHeightPixels), "40");
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog, DocPath("graphic-properties.png")));
        ClickWidget(Control(dialog, IDOK));
    });
    oipCurrentTool.SetTool(kLabelToolGraphic);
    // Releasing the button opens the dialog, so the callback above has finished when this call
    // returns.
    qm::test::Drag(window, CPoint(10, 20), CPoint(130, 100));
    EXPECT_TRUE(aspectAtStart);  // no picture yet: both percent fields show 100
    // Filled in by the file dialog's hook, so it also shows that the dialog was opened.
    EXPECT_EQ(filters, QStringList{"All Files (*.*)"});
    // 120 x 80 holding 200 x 100: the width decides, 120 x 60.
    EXPECT_EQ(fitted.widthPx, "120");
    // Using the full 80 pixels of height would need a width of 160, which the 120-pixel box does
    // not have.
    EXPECT_EQ(fitted.heightPx, "60");
    EXPECT_EQ(fitted.widthPct, "60.00");
    EXPECT_EQ(fitted.heightPct, "60.00");
    EXPECT_EQ(fitted.merged, "24-bit Color");
    EXPECT_EQ(typed.heightPx, "25");
    EXPECT_EQ(typed.widthPct, "25.00");
    EXPECT_EQ(freeWidth.widthPct, "100.00");
    EXPECT_EQ(freeWidth.heightPx, "25");
    EXPECT_EQ(spunUp.widthPct, "105.00");
    // 105% of the picture's 200 pixels.
    EXPECT_EQ(spunUp.widthPx, "210");
    // 0.01% of 100 pixels is 0.01, and the size is held at one pixel.
    EXPECT_EQ(zeroPercent.heightPx, "1");
    ASSERT_EQ(window.Manager().GetCount(), 1);
    auto* label = dynamic_cast<CLabelGraphic*>(window.Manager().Labels().front());
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->GetPicture(), nullptr);
    // The label keeps the picture at its own size; only the box around it was resized.
    EXPECT_EQ(label->GetPicture()->GetWidth(), 200u);
    EXPECT_TRUE(label->GetBounds() == CRect(10, 20, 220, 60));
}

TEST_F(GraphicDialog, CancelledOrPictureLessDialogKeepsNoLabel)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make(400, 300));
    auto* image = new COIPImage;
    ASSERT_TRUE(image->Create(400, 300, 24));
    window.SetImage(image);
    for (UINT button : {IDCANCEL, IDOK}) {
        qm::test::WhenModal([&](QWidget* widget) {
            CWnd* dialog = DialogOf(widget);
            ASSERT_NE(dialog, nullptr);
            // The cancelled pass loads a picture first and the confirmed pass does not, so each
            // button is tried with the one condition that must still prevent a label.
            if (button == IDCANCEL)
                ClickWidget(Control(dialog, CLabelGraphicDlg::kFromFile));
            ClickWidget(Control(dialog, button));
        });
        oipCurrentTool.SetTool(kLabelToolGraphic);
        qm::test::Drag(window, CPoint(10, 20), CPoint(130, 100));
        EXPECT_EQ(window.Manager().GetCount(), 0) << button;
        // The label begun by the drag must be dropped as well, not left as half made.
        EXPECT_EQ(window.Manager().GetConstructing(), nullptr);
    }
}

}  // namespace
