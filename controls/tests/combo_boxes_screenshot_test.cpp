// The two owner-drawn combo boxes, one of them dropped down, kept as a
// picture for review.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QPainter>

#include "controls/object_combo_box.h"
#include "controls/two_string_combo_box.h"
#include "platform/ui/ui_application.h"
#include "tooth_chart_test_support.h"

namespace combo_boxes_screenshot_test {

TEST(ComboBoxesScreenshot, BothKindsWithOneDroppedDown)
{
    qm::platform::ui::EnsureApplication();
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, "", "Combo boxes", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 300), nullptr, 0));

    COCTRLPComboBox objects;
    ASSERT_TRUE(objects.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 310, 40), &dialog, 1));
    objects.AddDualSingleLineEntry(nullptr, "Printer", "Paper A4", 0, 0xFFFFFFFF, 1, 0);
    objects.AddSeparator(5);
    objects.AddTitleDescriptionEntry(nullptr, "Export as DICOM",
                                     "Writes every selected image as a Part 10 file with its study", 180,
                                     RGB(255, 255, 255), 2, 0);
    objects.AddDualMultipleLineEntry(nullptr, "Two texts", "each wrapped in its own share of the line", 0,
                                     0xFFFFFFFF, 3, 0, 0.4);
    objects.SetCurSel(0);

    COCTRLP2StringComboBox pairs;
    ASSERT_TRUE(pairs.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(330, 10, 630, 40), &dialog, 2));
    pairs.AddItem("CT", "Computed tomography");
    pairs.AddItem("IO", "Intra-oral radiography");
    pairs.AddItem("PX", "Panoramic x-ray");
    pairs.SetCurSel(1);

    // The list has to be open before its view is drawn further down, and it stays open until
    // GetDroppedState has been checked.
    objects.ShowDropDown(TRUE);
    const std::string path = qm::test::ScreenshotPath("combo-boxes.png");
    // The file is written twice: first with the dialog alone, then again under the same path once
    // the list has been painted in.
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, path));
    // The list is a window of its own: drawn into the picture below its box.
    QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    // This relies on the control's widget being a QComboBox, since qobject_cast gives null for any
    // other kind of widget.
    QAbstractItemView* view = qobject_cast<QComboBox*>(objects.GetWidget())->view();
    QImage list(view->viewport()->size(), QImage::Format_RGB32);
    view->viewport()->render(&list);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&shot);
        // The point (10, 40) is the lower left corner of the first box, whose rectangle is (10,
        // 10, 310, 40).
        painter.drawImage(QPoint(10, 40), list);
        painter.setPen(Qt::darkGray);
        // A one-pixel outline covers one pixel more than its rectangle each way, so the rectangle
        // is made one smaller: for a list 300 wide, 299 keeps the right edge on the list.
        painter.drawRect(QRect(QPoint(10, 40), list.size()).adjusted(0, 0, -1, -1));
    }
    ASSERT_TRUE(shot.save(QString::fromStdString(path)));
    EXPECT_TRUE(objects.GetDroppedState());
    objects.ShowDropDown(FALSE);
    objects.DestroyWindow();
    pairs.DestroyWindow();
    dialog.DestroyWindow();
}

}  // namespace combo_boxes_screenshot_test
