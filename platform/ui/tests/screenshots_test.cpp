// Draws a dialog built with the layer and a message box into PNG files; with
// QM_UI_DOC_DIR set they go there (how the pictures under docs/ are made).
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <set>

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/message_box.h"
#include "platform/ui/progress_ctrl.h"
#include "platform/ui/slider_ctrl.h"
#include "platform/ui/static_ctrl.h"
#include "testsupport/isolated_folders.h"
#include "ui_test_support.h"

namespace screenshots_test {

// A sample dialog with one of each common control, filled with fixed values so that there is
// something to draw in every part of it.
class ExampleDialog : public CDialog {
public:
    ExampleDialog() : CDialog(300) { SetTemplateCaption("Export images"); }

    CStatic nameLabel, formatLabel, qualityLabel;
    CEdit name;
    CComboBox format;
    CButton original, resized, anonymise, ok, cancel;
    CListCtrl list;
    CSliderCtrl quality;
    CProgressCtrl progress;

protected:
    void CreateControls() override
    {
        // The controls start at the origin with nominal sizes; the layout at the end of this
        // method gives them their places.
        const CRect r(0, 0, 120, 24);
        const DWORD child = WS_CHILD | WS_VISIBLE;
        nameLabel.Create("&Patient:", child, r, this, 100);
        name.Create(child | WS_TABSTOP, r, this, 101);
        formatLabel.Create("Format:", child, r, this, 102);
        format.Create(child | CBS_DROPDOWNLIST, r, this, 103);
        // WS_GROUP opens a group, and the next radio button lacks it and so joins the same group:
        // checking one of the two clears the other.
        original.Create("Original size", child | WS_GROUP | BS_AUTORADIOBUTTON, r, this, 104);
        resized.Create("Fit to 1024 pixels", child | BS_AUTORADIOBUTTON, r, this, 105);
        anonymise.Create("Remove patient data", child | BS_AUTOCHECKBOX, r, this, 106);
        list.Create(child | LVS_REPORT, CRect(0, 0, 320, 110), this, 107);
        qualityLabel.Create("Quality:", child, r, this, 108);
        quality.Create(child, r, this, 109);
        progress.Create(child, r, this, 110);
        ok.Create("OK", child | BS_DEFPUSHBUTTON, r, this, IDOK);
        cancel.Create("Cancel", child, r, this, IDCANCEL);

        // The layout comes last because it is handed controls that must already exist. The numbers
        // are row and column, then optional row and column spans, so the list and the progress bar
        // reach across both columns.
        CDialogLayout layout(this);
        layout.Add(&nameLabel, 0, 0);
        layout.Add(&name, 0, 1);
        layout.Add(&formatLabel, 1, 0);
        layout.Add(&format, 1, 1);
        layout.Add(&original, 2, 1);
        layout.Add(&resized, 3, 1);
        layout.Add(&anonymise, 4, 1);
        layout.Add(&list, 5, 0, 1, 2);
        layout.Add(&qualityLabel, 6, 0);
        layout.Add(&quality, 6, 1);
        layout.Add(&progress, 7, 0, 1, 2);
        layout.AddButtonRow(8, {&ok, &cancel});
        // Spare width goes to column 1, so widening the dialog stretches the fields and leaves the
        // labels as they are.
        layout.SetColumnStretch(1, 1);
    }
    BOOL OnInitDialog() override
    {
        // The base class goes first; the controls are filled after it.
        CDialog::OnInitDialog();
        name.SetWindowText("Doe^Jane");
        for (const char* f : {"JPEG", "PNG", "DICOM"})
            format.AddString(f);
        // Strings keep the order they were added in, as the box has no sort style, so index 2 is
        // "DICOM".
        format.SetCurSel(2);
        original.SetCheck(BST_CHECKED);
        anonymise.SetCheck(BST_CHECKED);
        list.InsertColumn(0, "Image", LVCFMT_LEFT, 150);
        list.InsertColumn(1, "Taken", LVCFMT_LEFT, 150);
        const char* rows[][2] = {{"Bitewing right", "2026-03-02 09:14"}, {"Bitewing left", "2026-03-02 09:15"},
                                 {"Panoramic", "2026-03-02 09:21"}};
        for (int i = 0; i < 3; ++i) {
            // InsertItem makes the row and fills column 0; the second column's text can be set
            // only once the row exists.
            list.InsertItem(i, rows[i][0]);
            list.SetItemText(i, 1, rows[i][1]);
        }
        // The last argument is the mask: just the selected bit of row 1, "Bitewing left", is
        // changed.
        list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        // The range comes before the position, here and for the progress bar, so that 85 and 40
        // are read on a scale of 0 to 100.
        quality.SetRange(0, 100);
        quality.SetPos(85);
        progress.SetRange32(0, 100);
        progress.SetPos(40);
        return TRUE;
    }
};

// An empty variable counts as unset. Only the path is returned, so the caller must keep temp alive
// for as long as it uses the folder.
std::string OutputFolder(const qm::test::TempFolder& temp)
{
    const char* docs = std::getenv("QM_UI_DOC_DIR");
    return docs && *docs ? std::string(docs) : temp.path().string();
}

// A picture with some variety: not blank, not one colour.
size_t Colours(const QImage& image)
{
    // Every third pixel of every third row is looked at, about a ninth of the picture, which is
    // plenty for telling drawn controls from a flat area. A null image has no rows and gives 0.
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            seen.insert(image.pixel(x, y));
    return seen.size();
}

TEST(Screenshots, ADialogWithStandardControlsAndAMessageBox)
{
    qm::platform::ui::EnsureApplication();
    qm::test::TempFolder temp;
    const std::string folder = OutputFolder(temp);

    ExampleDialog dialog;
    // Create() returns with the dialog up, where a modal run would wait for somebody to close it.
    ASSERT_TRUE(dialog.Create(300));
    CRect laidOut;
    dialog.GetWindowRect(laidOut);
    // The height found by the layout is kept and only the width is set, to 440, so the rows keep
    // their room while the second column grows.
    dialog.SetWindowPos(nullptr, 0, 0, 440, laidOut.Height(), SWP_NOMOVE | SWP_NOZORDER);
    const std::string dialogPng = folder + "/ui-layer-dialog.png";
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, dialogPng));
    // The picture is loaded from the file again, so the checks cover what was written and not just
    // what was drawn in memory.
    const QImage shot(QString::fromStdString(dialogPng));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 200);
    EXPECT_GT(shot.height(), 200);
    // The limits here and for the message box only rule out blank or nearly plain pictures. They
    // do not say that the right controls were drawn.
    EXPECT_GT(Colours(shot), 8u);

    const std::string boxPng = folder + "/ui-layer-message-box.png";
    ASSERT_TRUE(qm::platform::ui::RenderMessageBoxToPng(
        "3 images are not yet archived.\nDelete the study anyway?", "QuillmossKRM", MB_YESNO | MB_ICONQUESTION, boxPng));
    const QImage box(QString::fromStdString(boxPng));
    ASSERT_FALSE(box.isNull());
    EXPECT_GT(Colours(box), 4u);
}

}  // namespace screenshots_test
