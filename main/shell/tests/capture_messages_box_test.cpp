// The capture messages box over pydicom worklist datasets: its entries and
// their order, when it stays away, the rectangle it keeps, and the
// acknowledgement clicked. QM_SHELL_DOC_DIR=docs writes
// docs/capture-messages.png.
#include "shell/capture_messages_box.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QMouseEvent>
#include <QWidget>

#include "configuration/program_configuration.h"
#include "other_app_test_support.h"
#include "configuration_testing/configuration_on_disk.h"

namespace {

// The box and the configuration are globals shared by the whole test program, so the fixture sets
// the option before each test and clears box, rectangle and option after it.
class CaptureMessagesTest : public qm::test::OtherAppTest {
protected:
    void SetUp() override
    {
        OtherAppTest::SetUp();
        // Checked before anything else because Worklist() needs pydicom to write its files.
        QM_REQUIRE_PEER(qm::test::RunCommand({"/usr/bin/python3", "-c", "import pydicom"}).exitCode == 0, "pydicom");
        theConfiguration.m_displayWorklistCaptureMessages = 1;
    }
    void TearDown() override
    {
        // A box or rectangle left behind would decide where the next test's box appears.
        theCaptureMessagesBox.Close();
        theCaptureMessagesBox.Remember(CRect());
        // The first test ends with the option at 0, which would keep the box away.
        theConfiguration.m_displayWorklistCaptureMessages = 1;
        OtherAppTest::TearDown();
    }
    // Has the Python helper write wl-<kind>.dcm into the test folder and loads that file. EXPECT
    // rather than ASSERT, because ASSERT cannot be used in a function that returns a value; on
    // failure the helper's output is in the message.
    Ko::Dicom::Dataset Worklist(const char* kind)
    {
        const std::string path = (m_folder / (std::string("wl-") + kind + ".dcm")).string();
        const qm::test::CommandResult made = Python({"worklist", kind, path});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return Ko::Dicom::Dataset(Ko::Path(path.c_str()));
    }
    // Flattens the list into strings such as "100 Requested Procedure", with "---" for a
    // separator, so one comparison covers ids, texts and order. Without a box the result is empty,
    // and the comparison fails instead of following a null pointer.
    std::vector<std::string> Entries()
    {
        std::vector<std::string> entries;
        CCaptureMessagesDlg* dialog = theCaptureMessagesBox.GetDialog();
        if (dialog == nullptr)
            return entries;
        COCTRLPGraphicButtonListCtrl& list = dialog->GetList();
        for (int i = 0; i < list.GetCount(); ++i) {
            const UINT id = list.GetIdAt(i);
            entries.push_back(id == COCTRLPGraphicButtonListCtrl::kSeparatorId
                                  ? std::string("---")
                                  : std::to_string(id) + " " + list.GetButtonName(id).GetString());
        }
        return entries;
    }
};

// The acknowledgement has id 1, while messages are numbered from 100 in the order they appear. An
// id is therefore not tied to a message: "Scheduled Procedure Step" is 101 with the full dataset
// but 100 when it stands alone.
TEST_F(CaptureMessagesTest, EntriesInTheirOrderAndWhenNothingIsShown)
{
    const Ko::Dicom::Dataset full = Worklist("full");
    theCaptureMessagesBox.Show(&full);
    ASSERT_NE(theCaptureMessagesBox.GetDialog(), nullptr);
    EXPECT_TRUE(theCaptureMessagesBox.GetDialog()->IsWindowVisible());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"1 Acknowledge Capture Messages And Warnings", "---",
                                                   "100 Requested Procedure", "101 Scheduled Procedure Step",
                                                   "102 Patient Has Allergies!", "103 Medical Alerts!",
                                                   "104 Patient Has Special Needs!", "105 Pregnancy Notification!"}));
    // Rendered here because the next Show replaces the full list with a shorter one.
    if (const char* docs = std::getenv("QM_SHELL_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(theCaptureMessagesBox.GetDialog(),
                                                        std::string(docs) + "/capture-messages.png"));
    }

    const Ko::Dicom::Dataset step = Worklist("step_only");
    theCaptureMessagesBox.Show(&step);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"1 Acknowledge Capture Messages And Warnings", "---",
                                                   "100 Scheduled Procedure Step"}));

    // Nothing to say, no dataset, or the option off: no box, and the last one is gone.
    const Ko::Dicom::Dataset notPregnant = Worklist("not_pregnant");
    const Ko::Dicom::Dataset nothing = Worklist("nothing");
    // The cast gives all three list elements the same type; a bare nullptr would not let the loop
    // deduce one.
    for (const Ko::Dicom::Dataset* dataset : {&notPregnant, &nothing, static_cast<const Ko::Dicom::Dataset*>(nullptr)}) {
        // A box is put up in each round, so the null dialog afterwards proves that Show took it
        // away.
        theCaptureMessagesBox.Show(&full);
        ASSERT_NE(theCaptureMessagesBox.GetDialog(), nullptr);
        theCaptureMessagesBox.Show(dataset);
        EXPECT_EQ(theCaptureMessagesBox.GetDialog(), nullptr);
    }
    // The loop ended without a box, so this checks that the option stops a new one from being
    // made.
    theConfiguration.m_displayWorklistCaptureMessages = 0;
    theCaptureMessagesBox.Show(&full);
    EXPECT_EQ(theCaptureMessagesBox.GetDialog(), nullptr);
}

TEST_F(CaptureMessagesTest, TheAcknowledgementHidesAndTheRectangleIsKept)
{
    const Ko::Dicom::Dataset full = Worklist("full");
    theCaptureMessagesBox.Show(&full);
    CCaptureMessagesDlg* dialog = theCaptureMessagesBox.GetDialog();
    ASSERT_NE(dialog, nullptr);
    // The arguments are x, y, width and height, so the box spans 40 to 340 across. The remembered
    // rectangle is read while the box is still open: it follows the move and does not wait for
    // Close.
    dialog->MoveWindow(40, 30, 300, 420);
    const CRect moved = theCaptureMessagesBox.GetRememberedRect();
    EXPECT_EQ(moved.left, 40);
    EXPECT_EQ(moved.Width(), 300);

    theCaptureMessagesBox.Show(&full);  // a new box where the last one was
    // Fetched again, since the earlier pointer belonged to the box that Show replaced.
    dialog = theCaptureMessagesBox.GetDialog();
    ASSERT_NE(dialog, nullptr);
    CRect placed;
    dialog->GetWindowRect(placed);
    EXPECT_EQ(placed.left, moved.left);
    EXPECT_EQ(placed.top, moved.top);
    EXPECT_EQ(placed.Width(), moved.Width());

    // A click on the acknowledgement hides the box; it stays until closed.
    COCTRLPGraphicButtonListCtrl& list = dialog->GetList();
    // Entry 0 is the acknowledgement. Its rectangle is in screen coordinates, while the mouse
    // event needs a position within the widget, hence the mapping below.
    const CRect first = list.GetEntryScreenRect(0);
    QWidget* widget = list.GetWidget();
    const QPoint inside = widget->mapFromGlobal(QPoint(first.CenterPoint().x, first.CenterPoint().y));
    // On release the left button is still the one reported, but it no longer counts as held, so
    // the set of held buttons is empty.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(inside), QPointF(widget->mapToGlobal(inside)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
    // Lets queued events run in case the hiding is not immediate. The loop stops once the box is
    // hidden and gives up after 20 rounds, so a failure cannot hang the test.
    for (int i = 0; i < 20 && dialog->IsWindowVisible(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(theCaptureMessagesBox.GetDialog(), dialog);
    theCaptureMessagesBox.Close();
    EXPECT_EQ(theCaptureMessagesBox.GetDialog(), nullptr);
}

TEST_F(CaptureMessagesTest, TheRectangleOutlivesTheProgramAndComesBackOntoTheScreen)
{
    const Ko::Dicom::Dataset full = Worklist("full");
    theCaptureMessagesBox.Show(&full);
    ASSERT_NE(theCaptureMessagesBox.GetDialog(), nullptr);
    theCaptureMessagesBox.GetDialog()->MoveWindow(50, 35, 310, 400);
    CRect left;
    // Read before Close, after which there is no dialog to ask.
    theCaptureMessagesBox.GetDialog()->GetWindowRect(left);
    theCaptureMessagesBox.Close();

    // The program writes its configuration when it ends; the next start reads it.
    ASSERT_TRUE(theConfiguration.WriteComputerConfiguration());
    EXPECT_EQ(CRect(qm::test::ComputerConfigurationOnDisk()->m_captureMessagesRect), left);
    // Emptied in memory, so the position found below can only have come from the file.
    theConfiguration.m_captureMessagesRect = RECT{};
    qm::test::ReadComputerConfigurationAgain();
    theCaptureMessagesBox.Show(&full);
    ASSERT_NE(theCaptureMessagesBox.GetDialog(), nullptr);
    CRect placed;
    theCaptureMessagesBox.GetDialog()->GetWindowRect(placed);
    EXPECT_EQ(placed, left);

    // Left below a screen since unplugged: back onto this one's work area, as large as it was.
    const QRect g = QGuiApplication::primaryScreen()->availableGeometry();
    // The rectangle is 310 wide and 400 high and starts 2000 below the last row of the work area.
    // With a work area of 800 by 600 at 0,0 it runs from 20,2599 to 330,2999 and should come back
    // as 20,200 to 330,600: the left edge and the size stay, only the height on the screen
    // changes.
    theConfiguration.m_captureMessagesRect = RECT{g.x() + 20, g.bottom() + 2000, g.x() + 330, g.bottom() + 2400};
    theCaptureMessagesBox.Show(&full);
    ASSERT_NE(theCaptureMessagesBox.GetDialog(), nullptr);
    theCaptureMessagesBox.GetDialog()->GetWindowRect(placed);
    // Uses y plus height because QRect::bottom() is one less than that, while the right and bottom
    // of a CRect lie just outside it.
    EXPECT_EQ(placed, CRect(g.x() + 20, g.y() + g.height() - 400, g.x() + 330, g.y() + g.height()));
}

}  // namespace
