// The custom rotation dialog driven by typing, spin-button and radio clicks
// and drags on the dial, offscreen: one preview after the user pauses, the
// spin limits, the direction a drag sets, and the full image turned with
// exactly the preview's arguments through the install point.
// QM_CAPTURE_DOC_DIR=docs writes docs/custom-image-rotation.png.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QToolButton>

#include <cstdlib>
#include <memory>
#include <string>

#include "capture/custom_rotate_dlg.h"
#include "capture/imgop_custom_rotate_dlg.h"
#include "capture/install_dialogs.h"
#include "enhancement_host_support.h"
#include "enhancement_test_support.h"
#include "imaging/reduced_copy.h"
#include "imaging/rotate_custom.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/event_loop.h"

namespace enhancement_dialog_rotate_test {
namespace {

using qm::test::ClearAndType;
using qm::test::ClickButton;
using qm::test::InDialog;

// Drives the rotation dialog through real mouse and key events and checks its controls, its
// preview and the values it hands back. Each test that opens the window passes InDialog two
// callables: the first blocks in the modal run, the second acts on the running dialog and ends it
// with OK or Cancel. Results are read from the dialog object, or from the returned image, after
// that run is over. Expected pictures come from calling OIPRotateCustom directly, on the thumbnail
// for previews and on the fixture's image for the final result.
std::string WindowText(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text.GetString();
}

// A real click on the spin button's upper or lower arrow.
void ClickSpin(CSpinButtonCtrl& spin, bool up)
{
    // The order of the children decides which arrow is which: index 0 is taken as up, index 1 as
    // down. The size check comes first because the indexing below relies on both being there. A
    // failed ASSERT leaves this helper, not the calling test.
    const auto arrows = spin.GetWidget()->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    QToolButton* arrow = arrows[up ? 0 : 1];
    const QPointF centre = QRectF(arrow->rect()).center();
    // sendEvent delivers synchronously and does not take ownership, so the event can live on the
    // stack and the caller can read the new text right after the click. The release carries
    // NoButton because by then no button is held down.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, arrow->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(arrow, &event);
    }
}

// Six pixels in from the left edge and halfway down lands on the indicator of a check box or radio
// button, whatever the length of its label.
void ClickCheck(CWnd& check) { qm::test::Click(check, CPoint(6, check.GetWidget()->rect().center().y())); }

class CustomRotation : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // At 900 pixels wide the image exceeds the 512 pixel thumbnail, so previews and the final
        // result are computed from different pictures.
        m_image.reset(qm::test::MakeGradientImage(900, 600, 24));
        ASSERT_NE(m_image, nullptr);
    }
    // The install point is global state. Clearing it here lets the test that starts by expecting
    // no installed dialog pass in any order.
    void TearDown() override { qm::capture::InstallCustomRotateDialog(nullptr); }

    qm::test::PluginRoot m_root;
    // Dialogs get this as a raw pointer, so the fixture keeps ownership and outlives the dialogs,
    // which are locals of the test bodies.
    std::unique_ptr<COIPImage> m_image;
};

TEST_F(CustomRotation, ThreeQuickEditsGiveOnePreviewAfterTheDelay)
{
    CIMGOPCustomRotateDlg dialog;
    dialog.m_sourceImage = m_image.get();
    InDialog<CIMGOPCustomRotateDlg>([&] { dialog.DoModal(); }, [&](CIMGOPCustomRotateDlg& running) {
        ASSERT_NE(running.GetThumbnail(), nullptr);
        EXPECT_EQ(running.GetThumbnail()->GetWidth(), 512u) << "the longer side fits the thumbnail size";
        EXPECT_EQ(WindowText(running.GetAngleEdit()), "0.00");
        EXPECT_EQ(running.GetPreviewCount(), 0) << "no preview before a change";
        // Emptying the field first makes the typed pieces spell 25.5 instead of joining the
        // initial 0.00. The clock starts after this, so clearing does not count as one of the
        // timed edits.
        running.GetAngleEdit().SetWindowText("");
        QElapsedTimer clock;
        clock.start();
        qm::test::TypeText(running.GetAngleEdit().GetWidget(), "2");
        qm::test::TypeText(running.GetAngleEdit().GetWidget(), "5");
        qm::test::TypeText(running.GetAngleEdit().GetWidget(), ".5");
        const qint64 lastEdit = clock.elapsed();
        EXPECT_TRUE(running.GetPreviewTimer().IsRunning());
        ASSERT_TRUE(qm::test::RunUntil([&] { return running.GetPreviewCount() > 0; }, 5000));
        EXPECT_GE(clock.elapsed() - lastEdit, 450) << "the preview waits for the pause";
        // The condition never holds, so this simply keeps the event loop turning for 800 ms. A
        // further preview left over from one of the earlier keys would show up in that time and
        // raise the count.
        qm::test::RunUntil([] { return false; }, 800);
        EXPECT_EQ(running.GetPreviewCount(), 1) << "one preview for the three edits";
        // The preview is the reduced copy turned with the dialog's values.
        std::unique_ptr<COIPImage> expected(
            OIPRotateCustom(running.GetThumbnail(), 25.5, true, true, true, static_cast<COLORREF>(-1), false, nullptr));
        EXPECT_TRUE(qm::test::SamePixels(running.GetPreview().GetSourceImage(), expected.get()));
        EXPECT_NEAR(running.GetDial().GetAngle(), 25.5, 1e-9) << "the dial follows the text";
        ClickButton(running.GetButton(IDOK));
    });
    EXPECT_DOUBLE_EQ(dialog.m_angle, 25.5);
}

TEST_F(CustomRotation, SpinStepsStopAtTheLimits)
{
    struct Case {
        const char* start;
        bool up;
        const char* once;
        const char* twice;
    };
    // The first two rows start half a step inside a limit: 359.50 plus 1 would be 360.50, so the
    // first click gives 360.00 and the second stays there. The third row shows plain steps of one
    // that keep the fraction. In the last row the letters count as 0, so stepping down gives
    // -1.00.
    const Case cases[] = {
        {"359.50", true, "360.00", "360.00"},
        {"-359.50", false, "-360.00", "-360.00"},
        {"10.25", true, "11.25", "12.25"},
        {"abc", false, "-1.00", "-2.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        CIMGOPCustomRotateDlg dialog;
        dialog.m_sourceImage = m_image.get();
        InDialog<CIMGOPCustomRotateDlg>([&] { dialog.DoModal(); }, [&](CIMGOPCustomRotateDlg& running) {
            ClearAndType(running.GetAngleEdit(), c.start);
            ClickSpin(running.GetSpin(), c.up);
            EXPECT_EQ(WindowText(running.GetAngleEdit()), c.once);
            ClickSpin(running.GetSpin(), c.up);
            EXPECT_EQ(WindowText(running.GetAngleEdit()), c.twice);
            // OK follows while the preview is still pending, so the angle checked after the run
            // cannot depend on a preview having been made.
            EXPECT_TRUE(running.GetPreviewTimer().IsRunning());
            ClickButton(running.GetButton(IDOK));
        });
        EXPECT_DOUBLE_EQ(dialog.m_angle, std::atof(c.twice));
    }
}

TEST_F(CustomRotation, LettersReadAsZeroAndPreviewAfterThePause)
{
    CIMGOPCustomRotateDlg dialog;
    dialog.m_sourceImage = m_image.get();
    // Starting from 45 makes the final 0.0 meaningful: it has to come from the letters, not from
    // an untouched default.
    dialog.m_angle = 45.0;
    InDialog<CIMGOPCustomRotateDlg>([&] { dialog.DoModal(); }, [&](CIMGOPCustomRotateDlg& running) {
        EXPECT_EQ(WindowText(running.GetAngleEdit()), "45.00");
        ClearAndType(running.GetAngleEdit(), "abc");
        ASSERT_TRUE(qm::test::RunUntil([&] { return running.GetPreviewCount() == 1; }, 5000));
        std::unique_ptr<COIPImage> unturned(
            OIPRotateCustom(running.GetThumbnail(), 0.0, true, true, true, static_cast<COLORREF>(-1), false, nullptr));
        EXPECT_TRUE(qm::test::SamePixels(running.GetPreview().GetSourceImage(), unturned.get()));
        ClickButton(running.GetButton(IDOK));
    });
    EXPECT_EQ(dialog.m_angle, 0.0);
}

TEST_F(CustomRotation, DraggingTheDialSetsClockwiseAndTheAngleText)
{
    CIMGOPCustomRotateDlg dialog;
    dialog.m_sourceImage = m_image.get();
    // The dialog opens counter-clockwise so that the drag has something to change. Screen y grows
    // downwards, so moving from right of the centre to below it is a clockwise sweep.
    dialog.m_clockwise = FALSE;
    InDialog<CIMGOPCustomRotateDlg>([&] { dialog.DoModal(); }, [&](CIMGOPCustomRotateDlg& running) {
        EXPECT_EQ(running.GetButton(CIMGOPCustomRotateDlg::IDC_COUNTER_CLOCKWISE).GetCheck(), BST_CHECKED);
        COIP2DRotationControl& dial = running.GetDial();
        CRect client;
        dial.GetClientRect(&client);
        const CPoint centre = client.CenterPoint();
        // A quarter sweep from the right of the centre to below it.
        qm::test::Drag(dial, CPoint(centre.x + 60, centre.y), CPoint(centre.x, centre.y + 60));
        // A running timer shows that the dialog has taken notice of the drag. The text and radio
        // buttons are compared after that point.
        ASSERT_TRUE(qm::test::RunUntil([&] { return running.GetPreviewTimer().IsRunning(); }, 2000));
        CString expected;
        expected.Format("%0.2lf", dial.GetAngle());
        EXPECT_EQ(WindowText(running.GetAngleEdit()), expected.GetString());
        // Without this, a drag that did nothing would still pass the text comparison, with 0.00 on
        // both sides.
        EXPECT_NE(dial.GetAngle(), 0.0);
        EXPECT_EQ(running.GetButton(CIMGOPCustomRotateDlg::IDC_CLOCKWISE).GetCheck(), BST_CHECKED);
        EXPECT_EQ(running.GetButton(CIMGOPCustomRotateDlg::IDC_COUNTER_CLOCKWISE).GetCheck(), BST_UNCHECKED);
        ClickButton(running.GetButton(IDOK));
    });
    EXPECT_TRUE(dialog.m_clockwise);
}

TEST_F(CustomRotation, TheInstalledDialogTurnsTheFullImageWithThePreviewsArguments)
{
    EXPECT_FALSE(qm::capture::IsCustomRotateDialogInstalled());
    EXPECT_EQ(qm::capture::RunCustomRotateDialog(nullptr, m_image.get()), nullptr) << "nothing installed";
    qm::capture::InstallCaptureDialogs();
    ASSERT_TRUE(qm::capture::IsCustomRotateDialogInstalled());
    // Receives the angle and the three choices, while the turned image comes back as the return
    // value, owned by the caller.
    qm::capture::CustomRotation chosen;
    std::unique_ptr<COIPImage> result;
    InDialog<CIMGOPCustomRotateDlg>(
        [&] { result.reset(qm::capture::RunCustomRotateDialog(nullptr, m_image.get(), &chosen)); },
        [&](CIMGOPCustomRotateDlg& running) {
            ClearAndType(running.GetAngleEdit(), "30");
            ClickCheck(running.GetButton(CIMGOPCustomRotateDlg::IDC_COUNTER_CLOCKWISE));
            // Anti-alias and maintain start out checked, as the three true arguments in the first
            // test show, so one click clears each. All the edits up to here fall within one pause,
            // which is why a count of exactly 1 is expected.
            ClickCheck(running.GetButton(CIMGOPCustomRotateDlg::IDC_ANTI_ALIAS));
            ClickCheck(running.GetButton(CIMGOPCustomRotateDlg::IDC_MAINTAIN));
            ASSERT_TRUE(qm::test::RunUntil([&] { return running.GetPreviewCount() == 1; }, 5000));
            std::unique_ptr<COIPImage> preview(OIPRotateCustom(running.GetThumbnail(), 30.0, false, false, false,
                                                               static_cast<COLORREF>(-1), false, nullptr));
            EXPECT_TRUE(qm::test::SamePixels(running.GetPreview().GetSourceImage(), preview.get()));
            if (const char* docs = std::getenv("QM_CAPTURE_DOC_DIR")) {
                EXPECT_TRUE(
                    qm::platform::ui::RenderWindowToPng(&running, std::string(docs) + "/custom-image-rotation.png"));
            }
            ClickButton(running.GetButton(IDOK));
        });
    EXPECT_DOUBLE_EQ(chosen.angle, 30.0);
    EXPECT_FALSE(chosen.clockwise);
    EXPECT_FALSE(chosen.antiAlias);
    EXPECT_FALSE(chosen.maintainImage);
    std::unique_ptr<COIPImage> expected(
        OIPRotateCustom(m_image.get(), 30.0, false, false, false, static_cast<COLORREF>(-1), false, nullptr));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(qm::test::SamePixels(result.get(), expected.get()));

    // Cancel turns nothing.
    InDialog<CIMGOPCustomRotateDlg>([&] { result.reset(qm::capture::RunCustomRotateDialog(nullptr, m_image.get())); },
                                    [&](CIMGOPCustomRotateDlg& running) {
        ClearAndType(running.GetAngleEdit(), "90");
        ClickButton(running.GetButton(IDCANCEL));
    });
    // The pointer still held the image from the accepted run, so null here proves that the
    // cancelled run returned nothing.
    EXPECT_EQ(result, nullptr);
}

TEST_F(CustomRotation, NoSourceImageEndsTheRunWithItsBox)
{
    CIMGOPCustomRotateDlg dialog;
    // No driver is needed, because the run ends by itself when there is no source image. The box
    // is looked up afterwards in the list kept by the plugin root, which must not be empty before
    // back() is called.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_FALSE(m_root.boxes.empty());
    EXPECT_EQ(m_root.boxes.back().caption, "Custom Image Rotation");
    EXPECT_EQ(m_root.boxes.back().text, "No Image!\n\nThere is no image to rotate!");
}

}  // namespace
}  // namespace enhancement_dialog_rotate_test
