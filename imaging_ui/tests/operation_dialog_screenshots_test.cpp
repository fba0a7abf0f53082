// The operation dialogs as they look: sharpen zoomed in, gamma with three
// curves, the level adjustment and the rotation dial in a small dialog.
// QM_IMAGING_DOC_DIR=docs writes the pictures for the docs; without it they
// are only rendered and checked.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "imaging_ui/mask_parameter_dialogs.h"
#include "imaging_ui/operation_dialogs.h"
#include "imaging_ui/rotation_dial.h"
#include "imaging_ui/tone_parameter_dialogs.h"
#include "operation_dialog_support.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"

namespace operation_dialog_screenshots_test {

using namespace oip_dialog_test;

// A radiograph-like picture: a bright rounded crown over a dark background
// with a root canal and fine noise, so that sharpening shows.
std::unique_ptr<COIPImage> Tooth(DWORD bits)
{
    // Fixture supplies size, depth and, for 8 bits, a grey palette in which index v is grey v. The
    // loop below replaces its pixels.
    auto image = Fixture(bits, 480, 360);
    for (DWORD y = 0; y < 360; ++y)
        for (DWORD x = 0; x < 480; ++x) {
            // Scales the position to an ellipse centred at (240, 150) with half axes 150 and 120.
            // The casts come before the subtraction, because an unsigned x - 240 would wrap for x
            // below 240.
            const double dx = (double(x) - 240) / 150, dy = (double(y) - 150) / 120;
            // 1 at the centre, falling to 0 at the ellipse and held there outside, so that the
            // square root below gets no negative value.
            const double crown = std::max(0.0, 1 - dx * dx - dy * dy);
            // The canal is a band of less than 6 pixels to either side of a line that shifts by
            // 0.1 pixel a row. It starts below y = 150 and halves the crown's brightness.
            const double canal = std::abs(double(x) - 240 - (double(y) - 150) * 0.1) < 6 && y > 150 ? 0.5 : 1.0;
            // Background 40, up to 190 more for the crown, and a repeating pattern from -5 to 5 as
            // noise, so the picture is the same in every run. At (240, 150) this gives 40 + 190 +
            // 0 - 5 = 225.
            const int v = std::clamp(int(40 + 190 * std::sqrt(crown) * canal) + int((x * 7 + y * 13) % 11) - 5, 0, 255);
            // In 8 bits v is a palette index. In colour it gets a warm tint, 225 becoming (225,
            // 213, 195), with the lower channels held at 0.
            if (bits == 8)
                image->SetPixelIndex(x, y, BYTE(v));
            else
                image->SetPixelColorref(x, y, RGB(v, std::max(0, v - 12), std::max(0, v - 30)));
        }
    return image;
}

// Renders the window to a PNG (in the docs folder when asked) and reads it back.
QImage Render(CWnd& window, const char* name)
{
    // Static, so that the calls share one folder, which lasts until the program ends.
    static qm::test::TempFolder scratch("qm-operation-shots");
    const char* docs = std::getenv("QM_IMAGING_DOC_DIR");
    const std::string folder = docs ? std::string(docs) : scratch.path().string();
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&window, path));
    // Reading the file back makes the checks apply to the picture as written; a file that cannot
    // be read gives a null image, which the callers test for.
    return QImage(QString::fromStdString(path));
}

bool HasColour(const QImage& image, const QRect& area, QRgb colour)
{
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu))
                return true;
    return false;
}

// Goes through screen coordinates, so it also works for a control nested in the parameter dialog.
// The result is relative to the operation dialog's client area, like the pixels of the shot.
QRect AreaOf(CWnd& dialog, CWnd& control)
{
    CRect r;
    control.GetWindowRect(r);
    dialog.ScreenToClient(r);
    return QRect(r.left, r.top, r.Width(), r.Height());
}

class OperationDialogScreenshots : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_F(OperationDialogScreenshots, SharpenZoomedIn)
{
    auto image = Tooth(8);
    // The entry point blocks in its modal run, so the second lambda does the work from inside that
    // run.
    RunWith([&] { return OIPRunSharpenDialog(nullptr, image.get(), 0, 0, -1, 0, -1); },
            [&](COIPImageOperationDialog& dialog) {
                dialog.GetSourcePane().SetZoom(2.0, FALSE);
                dialog.GetSourcePane().ScrollBy(140, 60);
                // Lets the posted notifications of the zoom and scroll arrive before the parameter
                // changes.
                Deliver();
                auto* d = dynamic_cast<COIPMaskParameterDialog*>(dialog.GetParameterDialog());
                d->maskControl.SetFactor(80);
                // Timer messages sent by hand run the preview countdown down without waiting for
                // real time.
                Tick(dialog);
                Tick(dialog);
                // A failed ASSERT leaves this lambda before the Cancel below; RunWith then cancels
                // the dialog, so the test fails but does not hang.
                ASSERT_NE(dialog.GetPreviewPane().GetDisplayImage(), nullptr);
                const QImage shot = Render(dialog, "image-operation-dialog.png");
                ASSERT_FALSE(shot.isNull());
                // Navy pane titles, and a preview that is not blank.
                EXPECT_TRUE(HasColour(shot, AreaOf(dialog, dialog.GetPreviewTitle()), qRgb(0, 0, 128)));
                const QRect preview = AreaOf(dialog, dialog.GetPreviewPane());
                const QRgb centre = shot.pixel(preview.center());
                EXPECT_TRUE(HasColour(shot, preview, centre));
                int differing = 0;
                // Samples the middle row at every seventh pixel and stays 10 pixels off the edges,
                // so that a frame does not count as picture content.
                for (int x = preview.left() + 10; x < preview.right() - 10; x += 7)
                    differing += shot.pixel(x, preview.center().y()) != centre;
                EXPECT_GT(differing, 5);
                // Ends the modal run, so it has to come after the last use of the dialog.
                PressButton(dialog, IDCANCEL);
            });
}

TEST_F(OperationDialogScreenshots, GammaWithThreeCurves)
{
    auto image = Tooth(24);
    RunWith([&] { return OIPRunGammaDialog(nullptr, image.get(), 0, 0, -1, 0, -1); },
            [&](COIPImageOperationDialog& dialog) {
                auto* d = dynamic_cast<COIPImageOperationParameterDialog_GAMMA*>(dialog.GetParameterDialog());
                ASSERT_NE(d, nullptr);
                // Three different positions, since equal gammas would share one white curve and
                // the colours looked for below would be missing.
                d->redSlider.SetPosition(60);
                d->greenSlider.SetPosition(140);
                d->blueSlider.SetPosition(250);
                // The slider notifications have to reach the dialog before the ticks, so that the
                // preview is made with the new values.
                Deliver();
                Tick(dialog);
                Tick(dialog);
                const QImage shot = Render(dialog, "gamma-dialog.png");
                ASSERT_FALSE(shot.isNull());
                const QRect curve = AreaOf(dialog, d->curve);
                EXPECT_TRUE(HasColour(shot, curve, qRgb(255, 0, 0)));
                EXPECT_TRUE(HasColour(shot, curve, qRgb(0, 255, 0)));
                EXPECT_TRUE(HasColour(shot, curve, qRgb(0, 0, 255)));
                PressButton(dialog, IDCANCEL);
            });
}

TEST_F(OperationDialogScreenshots, LevelAdjustment)
{
    auto image = Tooth(8);
    RunWith([&] { return OIPRunLevelAdjustmentDialog(nullptr, image.get(), 0, 0, -1, 0, -1); },
            [&](COIPImageOperationDialog& dialog) {
                auto* d =
                    dynamic_cast<COIPImageOperationParameterDialog_LEVELADJUSTEMENT*>(dialog.GetParameterDialog());
                ASSERT_NE(d, nullptr);
                // Rising values, 30, 110 and 230, in the order that the level control keeps its
                // markers in.
                d->minimumSlider.SetPosition(30);
                d->levelSlider.SetPosition(110);
                d->maximumSlider.SetPosition(230);
                Deliver();
                Tick(dialog);
                Tick(dialog);
                const QImage shot = Render(dialog, "level-adjustment-dialog.png");
                ASSERT_FALSE(shot.isNull());
                // Both plots on their grey background.
                EXPECT_TRUE(HasColour(shot, AreaOf(dialog, d->inputHistogram), qRgb(0xC0, 0xC0, 0xC0)));
                EXPECT_TRUE(HasColour(shot, AreaOf(dialog, d->outputHistogram), qRgb(0xC0, 0xC0, 0xC0)));
                PressButton(dialog, IDCANCEL);
            });
}

// The custom rotation dialog's dial, as a caller places it.
class DialDialog : public CDialog {
public:
    // The dial is given its parent here, but its window is made in CreateControls, once the dialog
    // has a window.
    DialDialog() : dial(140, this)
    {
        SetTemplateCaption("Rotate Image");
        SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU);
    }
    COIP2DRotationControl dial;

protected:
    void CreateControls() override
    {
        // The size leaves a margin of 10 around the dial, which is 240 by 240.
        MoveWindow(0, 0, 260, 260);
        dial.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 250), this, 100);
        // The angle is set after the window is made; the 1 means clockwise, so the dial shows 30.
        dial.SetAngle(30, 1);
    }
};

TEST_F(OperationDialogScreenshots, RotationDialInASmallDialog)
{
    DialDialog dialog;
    // Created without a modal run, so the test can work on it directly, without RunWith.
    ASSERT_TRUE(dialog.Create(0, nullptr));
    const QImage shot = Render(dialog, "rotation-dial.png");
    ASSERT_FALSE(shot.isNull());
    // The spoke to the right label runs 30 degrees below the horizontal.
    const CPoint end = dialog.dial.SpokeEnd(30, 240, 240);
    // The dial's centre is at 120 and y grows downwards, so a larger y lies below the horizontal.
    EXPECT_GT(end.y, 120);
    // Looks halfway along the spoke, moved by the dial's offset of 10. The spoke is 80 long and
    // ends near (189, 160), so its middle is near (164, 150) in the dialog; the 5 by 5 area allows
    // for rounding.
    EXPECT_TRUE(HasColour(shot, QRect(10 + 120 + (end.x - 120) / 2 - 2, 10 + 120 + (end.y - 120) / 2 - 2, 5, 5),
                          qRgb(0, 0, 0)));
    // The window goes while the dialog object and its dial member still exist.
    dialog.DestroyWindow();
}

}  // namespace operation_dialog_screenshots_test
