// The eleven operation entry points with their parameter dialogs, run
// modally on grey and colour pictures and driven from inside the run: the
// controls and their defaults, one change of a parameter, the countdown's
// two ticks and the preview, which must equal the operation on the part of
// the picture that the zoomed and scrolled source pane shows.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QComboBox>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "imaging/convolution.h"
#include "imaging/kernel.h"
#include "imaging_ui/mask_parameter_dialogs.h"
#include "imaging/noise_filters.h"
#include "imaging_ui/operation_dialogs.h"
#include "imaging/point_tone.h"
#include "imaging_ui/tone_parameter_dialogs.h"
#include "operation_dialog_support.h"
#include "platform/ui/combo_box.h"
#include "utility/last_error.h"

namespace parameter_dialogs_test {

using namespace oip_dialog_test;

using Entry = COIPImage* (*)(CWnd*, COIPImage*, BYTE, int, int, int, int);

// The histogram's entry point takes one more argument than the others, so this wrapper passes null
// for it. That gives it the Entry signature, and it can stand in the same table.
COIPImage* RunHistogram(CWnd* parent, COIPImage* image, BYTE take, int a, int b, int c, int d)
{
    return OIPRunHistogramDialog(parent, image, take, a, b, c, d, nullptr);
}

CString SliderLabel(const COCTRLPSliderValueEntry& slider)
{
    return slider.labelText;
}

// A slider's two limits and its position, compared as plain integers. An empty Range is all zeros
// and is passed where no slider is expected.
struct Range {
    int low, high, position;
};

// The argument -999 lies outside the ranges expected in this file (-100 to 100, 0 to 500, 0 to
// 255). Should GetPosition hand it back instead of a real position, the comparison fails and does
// not pass by chance.
Range SliderRange(COCTRLPSliderValueEntry& slider)
{
    return {slider.minimum, slider.maximum, slider.GetPosition(-999)};
}

// What one row checks of its parameter dialog's controls, how it changes
// one parameter, and what the preview must then equal.
struct Row {
    // Shown in the failure trace together with "grey" or "colour", since all rows run inside one
    // test.
    const char* name;
    // Called with the fixture picture and no parent window. It returns once the driving code has
    // closed the dialog.
    Entry entry;
    const char* title;
    // Set for an operation that refuses 24-bit pictures; the test then skips the colour run of
    // this row.
    bool greyOnly;
    // Runs before anything is touched, so it sees the values the dialog opens with. The flag is
    // true for the 24-bit picture.
    std::function<void(COIPImageOperationParameterDialogBASE*, bool colour)> checkDefaults;
    // Changes one parameter the way a user would, which must start the countdown. Null marks the
    // histogram row: the test takes its other branch there and returns before the countdown is
    // looked at.
    std::function<void(COIPImageOperationParameterDialogBASE*)> change;
    // Gets the part of the picture the source pane shows and returns a new image, which the test
    // owns and deletes. It is also null for the brightness/contrast and gamma rows; for those the
    // test computes the picture itself from the dialog's type.
    std::function<COIPImage*(const COIPImage* visible)> expected;  // null: no preview at all
};

// Gives null when the dialog is not one of the mask dialogs, which CheckMask turns into a test
// failure.
COIPMaskParameterDialog* Mask(COIPImageOperationParameterDialogBASE* d)
{
    return dynamic_cast<COIPMaskParameterDialog*>(d);
}

// Shared by the seven rows whose dialog has a mask size list. The range is compared only where a
// factor slider exists, so rows without one pass an empty Range.
void CheckMask(COIPImageOperationParameterDialogBASE* d, bool editable, bool factor, Range range)
{
    COIPMaskParameterDialog* mask = Mask(d);
    ASSERT_NE(mask, nullptr);
    CComboBox* box = mask->maskControl.GetMaskSizeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCount(), 10);
    EXPECT_EQ(TextOf(*box), CString("3x3"));
    // Whether sizes may be typed is read from the Qt combo box under the control, not from the
    // dialog's own answer in TakesTypedSizes.
    EXPECT_EQ(qobject_cast<QComboBox*>(box->GetWidget())->isEditable(), editable);
    EXPECT_EQ(mask->GetMaskSize(), CSize(3, 3));
    CSliderCtrl* slider = mask->maskControl.GetFactorSlider();
    // A dialog without a factor hands out a null slider, so the pointer itself tells whether the
    // slider is there.
    EXPECT_EQ(slider != nullptr, factor);
    if (slider) {
        EXPECT_EQ(slider->GetRangeMin(), range.low);
        EXPECT_EQ(slider->GetRangeMax(), range.high);
        EXPECT_EQ(slider->GetPos(), range.position);
    }
}

// A user's choice of 5x5: typed where sizes may be typed, picked otherwise.
void ChooseFiveByFive(COIPImageOperationParameterDialogBASE* d)
{
    // Works for both kinds of mask dialog, so the rows can share it. The factor slider is left
    // alone, which is why the expected pictures use its default value.
    COIPMaskParameterDialog* mask = Mask(d);
    CComboBox* box = mask->maskControl.GetMaskSizeBox();
    if (mask->TakesTypedSizes()) {
        TypeIntoCombo(box, "5x5");
    } else {
        // Selecting an item from code sends no change notification, so the message a user's choice
        // would cause has to follow by hand. Without it the dialog would not learn of the new
        // size. Item 1 has to be 5x5, as the check at the end demands.
        box->SetCurSel(1);
        // What the list sends its parent when the user picks an item.
        mask->maskControl.SendMessage(WM_COMMAND, MAKELONG(box->GetDlgCtrlID(), CBN_SELCHANGE),
                                      reinterpret_cast<LPARAM>(box->GetSafeHwnd()));
    }
    // Read back through the dialog, so it holds for the typed and the picked way alike.
    EXPECT_EQ(mask->GetMaskSize(), CSize(5, 5));
}

// Turns a kernel recipe and an operation into a Row's expected function. OIPConvolve,
// OIPLaplaceEdge, OIPMedian and OIPDespeckle share the signature of run, so one helper serves them
// all; unsharp mask and levels take other arguments and have lambdas of their own.
template <class Build>
std::function<COIPImage*(const COIPImage*)> WithKernel(Build build,
                                                       COIPImage* (*run)(const COIPImage*, const COIPKernel*,
                                                                         OSPPositionCallback))
{
    // Both are captured by value because the returned function is called long after WithKernel has
    // returned. The kernel is built afresh on the stack at each call and needs to last just until
    // run returns.
    return [build, run](const COIPImage* visible) {
        COIPKernel kernel;
        build(kernel);
        return run(visible, &kernel, nullptr);
    };
}

// The table behind the big test. The order of the rows does not matter, as each run opens a dialog
// of its own on a fresh picture. A new operation needs a row here, and if its expected function is
// null while change is set, also a case in the test.
std::vector<Row> Rows()
{
    std::vector<Row> rows;
    // The factor slider opens at 50 and is not moved, so the expected kernel is the 5 x 5 one with
    // factor 50.
    rows.push_back({"sharpen", OIPRunSharpenDialog, "Sharpen", false,
                    [](auto* d, bool) { CheckMask(d, true, true, {1, 100, 50}); }, ChooseFiveByFive,
                    WithKernel([](COIPKernel& k) { k.SetSharpen(5, 5, 50); }, OIPConvolve)});
    rows.push_back({"smooth", OIPRunSmoothDialog, "Smooth", false,
                    [](auto* d, bool) { CheckMask(d, true, true, {1, 100, 50}); }, ChooseFiveByFive,
                    WithKernel([](COIPKernel& k) { k.SetSmooth(5, 5, 50); }, OIPConvolve)});
    // The slider's whole number goes to the kernel unscaled: position 3 becomes 3.0. The operation
    // is OIPLaplaceEdge and not the plain convolution used for sharpen and smooth.
    rows.push_back({"laplace", OIPRunLaplaceDialog, "Laplace Edge Enhancement", false,
                    [](auto* d, bool) { CheckMask(d, true, true, {1, 100, 3}); }, ChooseFiveByFive,
                    WithKernel([](COIPKernel& k) { k.SetLaplace(5, 5, 3.0); }, OIPLaplaceEdge)});
    // No factor slider and no typing here, so the 5x5 is picked from the list. The kernel handed
    // to the operation is an identity of that size.
    rows.push_back({"median", OIPRunMedianDialog, "Median Noise Removal", false,
                    [](auto* d, bool) { CheckMask(d, false, false, {}); }, ChooseFiveByFive,
                    WithKernel([](COIPKernel& k) { k.SetIdentity(5, 5); }, OIPMedian)});
    rows.push_back({"despeckle", OIPRunDespeckleDialog, "Despeckle Noise Removal", false,
                    [](auto* d, bool) { CheckMask(d, false, false, {}); }, ChooseFiveByFive,
                    WithKernel([](COIPKernel& k) { k.SetIdentity(5, 5); }, OIPDespeckle)});
    // The drag below works in whole pixels, so the values it reaches are not known beforehand. The
    // expected picture is therefore left null and built later from the slider positions.
    rows.push_back({"brightness/contrast", OIPRunBrightnessContrastDialog, "Brightness / Contrast", false,
                    [](auto* base, bool) {
                        auto* d = dynamic_cast<COIPImageOperationParameterDialog_BRIGHTNESSCONTRAST*>(base);
                        ASSERT_NE(d, nullptr);
                        EXPECT_EQ(SliderLabel(d->brightnessSlider), CString("Brightness"));
                        // The trailing blanks belong to the label and are compared too.
                        EXPECT_EQ(SliderLabel(d->contrastSlider), CString("Contrast   "));
                        // The loop runs over pointers so that the dialog's own sliders are read.
                        for (auto* s : {&d->brightnessSlider, &d->contrastSlider}) {
                            const Range r = SliderRange(*s);
                            EXPECT_EQ(r.low, -100);
                            EXPECT_EQ(r.high, 100);
                            EXPECT_EQ(r.position, 0);
                        }
                        EXPECT_EQ(d->curve.m_brightness, 0);
                        EXPECT_EQ(d->curve.m_contrast, 0);
                        EXPECT_FALSE(d->curve.m_labelsShown);
                    },
                    [](auto* base) {
                        // A drag on the pad to brightness -20, contrast 35.
                        auto* d = dynamic_cast<COIPImageOperationParameterDialog_BRIGHTNESSCONTRAST*>(base);
                        // The drag starts in the middle of the pad. The pad itself translates the
                        // wanted contrast into x and the brightness into y, so the test depends on
                        // no pixel size. MAKELONG puts x into the low word and y into the high
                        // word, as mouse messages carry them.
                        COCTRLPBCAdjustControl& pad = d->curve;
                        const CRect p = pad.GetPadRect();
                        const LPARAM from = MAKELONG(p.CenterPoint().x, p.CenterPoint().y);
                        const LPARAM to = MAKELONG(pad.XOfContrast(35), pad.YOfBrightness(-20));
                        pad.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, from);
                        // The move carries MK_LBUTTON because the button is still held; the
                        // release that follows carries 0, at the same point.
                        pad.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, to);
                        pad.SendMessage(WM_LBUTTONUP, 0, to);
                        Deliver();
                        // A value turned into a pixel and back may come out one off, hence the
                        // tolerance of 1.
                        EXPECT_NEAR(d->brightnessSlider.GetPosition(0), -20, 1);
                        EXPECT_NEAR(d->contrastSlider.GetPosition(0), 35, 1);
                        // Whatever value the pad settled on, the slider must hold exactly the same
                        // one; no tolerance here.
                        EXPECT_EQ(d->brightnessSlider.GetPosition(0), pad.m_brightness);
                        EXPECT_EQ(d->contrastSlider.GetPosition(0), pad.m_contrast);
                    },
                    nullptr});
    // One dialog with two faces. A grey picture gets a single slider labelled Gamma, which is the
    // red slider under another label; a colour picture shows three.
    rows.push_back({"gamma", OIPRunGammaDialog, "Gamma Correction", false,
                    [](auto* base, bool colour) {
                        auto* d = dynamic_cast<COIPImageOperationParameterDialog_GAMMA*>(base);
                        ASSERT_NE(d, nullptr);
                        EXPECT_EQ(d->singleChannel, colour ? 0 : 1);
                        EXPECT_EQ(SliderLabel(d->redSlider), CString(colour ? "Red    " : "Gamma"));
                        EXPECT_EQ(d->greenSlider.IsWindowVisible(), colour);
                        EXPECT_EQ(d->blueSlider.IsWindowVisible(), colour);
                        if (colour) {
                            EXPECT_EQ(SliderLabel(d->greenSlider), CString("Green"));
                            EXPECT_EQ(SliderLabel(d->blueSlider), CString("Blue  "));
                        }
                        // The green and blue sliders are checked for grey pictures as well: they
                        // are hidden there, yet they exist and have the same range.
                        for (auto* s : {&d->redSlider, &d->greenSlider, &d->blueSlider}) {
                            const Range r = SliderRange(*s);
                            EXPECT_EQ(r.low, 0);
                            // Positions are hundredths of the gamma value: 100 stands for 1.0, the
                            // default, and the change below sets 150 for 1.5.
                            EXPECT_EQ(r.high, 500);
                            EXPECT_EQ(r.position, 100);
                        }
                        EXPECT_EQ(d->curve.redGamma, 1.0);
                    },
                    [](auto* base) {
                        auto* d = dynamic_cast<COIPImageOperationParameterDialog_GAMMA*>(base);
                        d->redSlider.SetPosition(150);
                        Deliver();
                        EXPECT_DOUBLE_EQ(d->curve.redGamma, 1.5);
                        // With a single channel the red slider drives the other curves too, so
                        // blue becomes 1.5. On a colour picture blue keeps its 1.0. The expected
                        // preview in the test follows the same split.
                        EXPECT_DOUBLE_EQ(d->curve.blueGamma, d->singleChannel ? 1.5 : 1.0);
                    },
                    nullptr});
    // Grey pictures only, because the entry point refuses colour ones; a test further down checks
    // the refusal.
    rows.push_back({"level adjustment", OIPRunLevelAdjustmentDialog, "Level Adjustment", true,
                    [](auto* base, bool) {
                        auto* d = dynamic_cast<COIPImageOperationParameterDialog_LEVELADJUSTEMENT*>(base);
                        ASSERT_NE(d, nullptr);
                        EXPECT_EQ(SliderLabel(d->minimumSlider), CString("Min Level"));
                        EXPECT_EQ(SliderLabel(d->levelSlider), CString("Level   "));
                        EXPECT_EQ(SliderLabel(d->maximumSlider), CString("Max Level"));
                        // Defaults in the order in which the loop visits the sliders: minimum,
                        // level, maximum. The two orders must stay in step.
                        const int positions[] = {0, 128, 255};
                        int i = 0;
                        for (auto* s : {&d->minimumSlider, &d->levelSlider, &d->maximumSlider}) {
                            const Range r = SliderRange(*s);
                            EXPECT_EQ(r.low, 0);
                            EXPECT_EQ(r.high, 255);
                            EXPECT_EQ(r.position, positions[i++]);
                        }
                        EXPECT_EQ(d->inputHistogram.level, 128);
                        EXPECT_EQ(d->inputHistogram.maximum, 255);
                    },
                    [](auto* base) {
                        auto* d = dynamic_cast<COIPImageOperationParameterDialog_LEVELADJUSTEMENT*>(base);
                        // 40 is below the level of 128, so the slider keeps it. A value above the
                        // level would be pulled back, and the expected picture, which is computed
                        // with 40, 128 and 255, would no longer match.
                        d->minimumSlider.SetPosition(40);
                        Deliver();
                        EXPECT_EQ(d->inputHistogram.minimum, 40);
                    },
                    [](const COIPImage* visible) { return OIPLevels(visible, 40, 128, 255, nullptr); }});
    // Sizes may be typed, but there is no factor: the Gaussian kernel is built from its size
    // alone.
    rows.push_back({"gaussian blur", OIPRunGaussianBlurDialog, "Gaussian Blur", false,
                    [](auto* d, bool) { CheckMask(d, true, false, {}); }, ChooseFiveByFive,
                    WithKernel([](COIPKernel& k) { k.SetGaussian(5, 5); }, OIPConvolve)});
    // The slider counts in hundredths: its default of 100 is the 1.0 passed to the operation. The
    // mask is again the chosen 5 x 5.
    rows.push_back({"unsharp mask", OIPRunUnsharpMaskDialog, "Gaussian Edge Enhancement", false,
                    [](auto* d, bool) { CheckMask(d, true, true, {1, 200, 100}); }, ChooseFiveByFive,
                    [](const COIPImage* visible) { return OIPUnsharpMask(visible, 1.0, 5, 5, nullptr); }});
    // The one row with nothing to change and nothing to preview. Its null change selects the
    // histogram branch of the test.
    rows.push_back({"histogram", RunHistogram, "Histogram Display", false,
                    [](auto* base, bool) {
                        auto* d = dynamic_cast<COIPImageOperationParameterDialog_DISPLAYHISTOGRAM*>(base);
                        ASSERT_NE(d, nullptr);
                        EXPECT_EQ(d->histogram.histogram.GetCount(), 256u);
                        // A COLORREF holds blue in its highest colour byte, so this is red 128,
                        // green 128, blue 255.
                        EXPECT_EQ(d->histogram.plotBackground, COLORREF(0xFF8080));
                    },
                    nullptr, nullptr});
    // The expected previews of the two tone rows read the dialog's own
    // sliders, so they are filled in by the test.
    return rows;
}

class ParameterDialogsTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is made.
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

// For each row and bit depth the dialog is opened, checked, changed, ticked twice and cancelled.
// RunWith takes the call that blocks in the modal run and the code that drives the dialog
// meanwhile, so the second lambda finishes before the entry point returns.
TEST_F(ParameterDialogsTest, EveryEntryPointShowsItsControlsAndPreviewsTheVisiblePartAfterTwoTicks)
{
    for (const Row& row : Rows()) {
        for (DWORD bits : {8u, 24u}) {
            if (row.greyOnly && bits == 24)
                continue;
            SCOPED_TRACE(std::string(row.name) + (bits == 8 ? " grey" : " colour"));
            auto image = Fixture(bits);
            // A row without a change is the display-only dialog.
            const bool histogram = row.change == nullptr;
            COIPImage* result = RunWith(
                [&] { return row.entry(nullptr, image.get(), 0, 0, -1, 0, -1); },
                [&](COIPImageOperationDialog& dialog) {
                    EXPECT_EQ(TextOf(dialog), CString(row.title));
                    COIPImageOperationParameterDialogBASE* parameters = dialog.GetParameterDialog();
                    ASSERT_NE(parameters, nullptr);
                    row.checkDefaults(parameters, bits == 24);
                    COIPImageViewerControl& source = dialog.GetSourcePane();
                    if (histogram) {
                        // The bits are asked one at a time so that a failure names the bit that is
                        // off.
                        for (int bit = 0; bit < 32; ++bit)
                            EXPECT_TRUE(source.IsToolbarButtonEnabled(1u << bit, 0)) << bit;
                        EXPECT_TRUE(source.IsToolbarButtonEnabled(0, 0x80000000u));
                        // There is no operation to preview or to accept, so these two are hidden
                        // and the cancel button reads Close.
                        EXPECT_FALSE(dialog.GetPreviewPane().IsWindowVisible());
                        EXPECT_FALSE(dialog.GetOkButton().IsWindowVisible());
                        EXPECT_EQ(TextOf(dialog.GetCancelButton()), CString("Close"));
                        PressButton(dialog, IDCANCEL);
                        // Leaves just the driving lambda. The button press has already ended the
                        // modal run, and the result is still checked below.
                        return;
                    }
                    // 0x607 is bits 0, 1, 2, 9 and 10. The next line asks for the remaining bits
                    // of the first mask together with the whole second mask and expects a refusal.
                    EXPECT_TRUE(source.IsToolbarButtonEnabled(0x607, 0));
                    EXPECT_FALSE(source.IsToolbarButtonEnabled(~0x607u, 0xFFFFFFFFu));

                    // Zoomed in and scrolled: the visible part is a crop away from the origin.
                    source.SetZoom(3.0, FALSE);
                    source.ScrollBy(37, 23);
                    Deliver();
                    // The copy is taken before the parameter changes and is the input for the
                    // expected picture. Zoom and scroll position must not move after this, or the
                    // preview would be made from another crop.
                    std::unique_ptr<COIPImage> visible(source.GetVisibleImage());
                    ASSERT_NE(visible, nullptr);
                    // Makes sure that the pane really crops in both directions. If the whole
                    // picture were visible, a preview of the full image would pass unnoticed.
                    EXPECT_LT(visible->GetWidth(), image->GetWidth());
                    EXPECT_LT(visible->GetHeight(), image->GetHeight());

                    row.change(parameters);
                    Deliver();
                    EXPECT_EQ(TextOf(dialog.GetPreviewTitle()), CString("Operation Preview"));
                    // A change sets the count to 2. The title mentions no seconds until the first
                    // tick.
                    EXPECT_EQ(dialog.GetCountdown(), 2);
                    // Empty, unless a slow start let the first countdown run out.
                    const COIPImage* shownBefore = dialog.GetPreviewPane().GetDisplayImage();
                    // The first tick brings the count to one second: it changes the title and
                    // leaves the preview alone.
                    Tick(dialog);
                    EXPECT_EQ(TextOf(dialog.GetPreviewTitle()),
                              CString("Operation Preview (Auto-Updates in 1 second)"));
                    // Compares the pointers: the pane must still hold the very same image, or none
                    // as before.
                    EXPECT_EQ(dialog.GetPreviewPane().GetDisplayImage(), shownBefore);
                    // The second tick computes the preview, restores the plain title and stops the
                    // timer, so nothing more is updated until the next change.
                    Tick(dialog);
                    EXPECT_EQ(TextOf(dialog.GetPreviewTitle()), CString("Operation Preview"));
                    EXPECT_FALSE(dialog.GetPreviewTimer().IsRunning());

                    // Stays null if neither the row nor one of the two casts below supplies a
                    // picture, and the assertion after them reports that.
                    std::unique_ptr<COIPImage> expected;
                    if (row.expected) {
                        expected.reset(row.expected(visible.get()));
                    } else {
                        // The tone rows: the operation with the parameters the change set.
                        COIPImageOperationParameterDialogBASE* d = parameters;
                        // Reads the positions the drag actually reached, which may differ by one
                        // from -20 and 35.
                        if (auto* bc = dynamic_cast<COIPImageOperationParameterDialog_BRIGHTNESSCONTRAST*>(d))
                            expected.reset(OIPBrightnessContrast(visible.get(), bc->brightnessSlider.GetPosition(0),
                                                                 bc->contrastSlider.GetPosition(0),
                                                                 static_cast<COLORREF>(-1), nullptr));
                        else if (dynamic_cast<COIPImageOperationParameterDialog_GAMMA*>(d))
                            expected.reset(OIPGamma(visible.get(), 1.5, bits == 8 ? 1.5 : 1.0, bits == 8 ? 1.5 : 1.0,
                                                    static_cast<COLORREF>(-1), nullptr));
                    }
                    ASSERT_NE(expected, nullptr);
                    // Compares with an independent run of the operation on the same crop, so a
                    // preview of the wrong part or with stale parameters is noticed.
                    EXPECT_TRUE(SameBytes(dialog.GetPreviewPane().GetDisplayImage(), expected.get()));
                    PressButton(dialog, IDCANCEL);
                });
            // The dialogs are all left with IDCANCEL, so no row may return a picture.
            EXPECT_EQ(result, nullptr);
        }
    }
}

TEST_F(ParameterDialogsTest, LevelAdjustmentRefusesColourImagesWithoutShowingAnything)
{
    for (DWORD bits : {24u}) {
        auto image = Fixture(bits, 40, 30);
        // Emptied first so that a message left by an earlier test cannot satisfy the check at the
        // end.
        OSPLastError = "";
        bool shown = false;
        // A probe for a dialog that should not appear. If a modal run started, its event loop
        // would fire this timer and find the dialog. If the call is refused, no loop runs and the
        // timer waits for processEvents below.
        QTimer::singleShot(0, [&] { shown = RunningDialog() != nullptr; });
        EXPECT_EQ(OIPRunLevelAdjustmentDialog(nullptr, image.get(), 0, 0, -1, 0, -1), nullptr);
        // Lets the timer fire now, while the local variable it writes through a reference still
        // exists.
        QCoreApplication::processEvents();
        EXPECT_FALSE(shown);
        EXPECT_EQ(OSPLastError, CString("Level Adjustment can only be performed on grayscale images."));
    }
}

// A grey picture: every pixel 200 but a band of 0 in its first rows.
std::unique_ptr<COIPImage> MostlyTwoHundred()
{
    // 100 pixels by 50 rows. Ten rows of 0 make 1,000 pixels and forty rows of 200 make 4,000, the
    // counts the histogram tests rely on.
    auto image = Fixture(8, 100, 50);
    // At 8 bits a row holds one byte per pixel, so 100 bytes fill its width exactly.
    for (DWORD row = 0; row < 50; ++row)
        std::memset(image->GetBufferRow(row), row < 10 ? 0 : 200, 100);
    return image;
}

TEST_F(ParameterDialogsTest, HoveringBin200OfTheHistogramShowsItsIndexAndCountInTheStatusLine)
{
    auto image = MostlyTwoHundred();
    RunWith([&] { return OIPRunHistogramDialog(nullptr, image.get(), 0, 0, -1, 0, -1, nullptr); },
            [&](COIPImageOperationDialog& dialog) {
                auto* d = dynamic_cast<COIPImageOperationParameterDialog_DISPLAYHISTOGRAM*>(dialog.GetParameterDialog());
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->histogram.histogram.GetRed(200), 4000);
                EXPECT_EQ(d->histogram.histogram.GetRed(0), 1000);
                // The layout is brought up to date first, because the bin positions and plotRect
                // are read from it next.
                d->histogram.EnsureLayout();
                // One pixel in from the bin's start. The assertion after it confirms that this x
                // leads back to bin 200, so a failing status text cannot be blamed on the
                // position.
                const int x = d->histogram.XOfBin(200) + 1;
                ASSERT_EQ(d->histogram.BinAtX(x), 200);
                d->histogram.SendMessage(WM_MOUSEMOVE, 0, MAKELONG(x, d->histogram.plotRect.CenterPoint().y));
                Deliver();
                // The index appears in decimal and as four hexadecimal digits (200 is 0xC8), the
                // count with a thousands separator.
                EXPECT_EQ(TextOf(dialog.GetStatusLine()), CString("Index 200 (0x00C8) = 4,000 pixels"));
                // OK is hidden and its command does nothing to the caller: the result stays empty.
                PressButton(dialog, IDCANCEL);
            });
}

TEST_F(ParameterDialogsTest, ThePadAndTheSlidersFollowEachOther)
{
    auto image = Fixture(8, 60, 40);
    RunWith([&] { return OIPRunBrightnessContrastDialog(nullptr, image.get(), 0, 0, -1, 0, -1); },
            [&](COIPImageOperationDialog& dialog) {
                auto* d =
                    dynamic_cast<COIPImageOperationParameterDialog_BRIGHTNESSCONTRAST*>(dialog.GetParameterDialog());
                ASSERT_NE(d, nullptr);
                // First direction: the pad is set and the sliders must follow, which also starts
                // the countdown.
                d->curve.SetValues(-20, 35, TRUE);
                Deliver();
                // 99 is neither of the expected values, so a position merely handed back from the
                // argument would fail.
                EXPECT_EQ(d->brightnessSlider.GetPosition(99), -20);
                EXPECT_EQ(d->contrastSlider.GetPosition(99), 35);
                EXPECT_EQ(dialog.GetCountdown(), 2);
                // The other direction. Both sliders move before the events are delivered, and the
                // pad must end up with both new values, not just the last one.
                d->brightnessSlider.SetPosition(60);
                d->contrastSlider.SetPosition(-75);
                Deliver();
                EXPECT_EQ(d->curve.m_brightness, 60);
                EXPECT_EQ(d->curve.m_contrast, -75);
                PressButton(dialog, IDCANCEL);
            });
}

TEST_F(ParameterDialogsTest, LevelSlidersKeepTheirOrderAndAMarkerDragMovesItsSliderAndTheOutput)
{
    auto image = MostlyTwoHundred();
    RunWith([&] { return OIPRunLevelAdjustmentDialog(nullptr, image.get(), 0, 0, -1, 0, -1); },
            [&](COIPImageOperationDialog& dialog) {
                auto* d = dynamic_cast<COIPImageOperationParameterDialog_LEVELADJUSTEMENT*>(dialog.GetParameterDialog());
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->inputHistogram.histogram.GetRed(200), 4000);
                EXPECT_EQ(d->outputHistogram.histogram.GetRed(200), 4000);  // the identity levels

                // The minimum may not pass the level: 200 is asked for, but the slider stops at
                // the level's 128, and the histogram's marker agrees with it.
                d->minimumSlider.SetPosition(200);
                Deliver();
                EXPECT_EQ(d->minimumSlider.GetPosition(-1), 128);
                EXPECT_EQ(d->inputHistogram.minimum, 128);
                // Back to 0, so that the next check concerns the maximum alone. Its 50 is below
                // the level and is raised to 128.
                d->minimumSlider.SetPosition(0);
                d->maximumSlider.SetPosition(50);
                Deliver();
                EXPECT_EQ(d->maximumSlider.GetPosition(-1), 128);
                // Restores the full range, since the mapping computed after the drag assumes a
                // minimum of 0 and a maximum of 255.
                d->maximumSlider.SetPosition(255);
                Deliver();

                // Drag the level marker from 128 to about 60.
                COIPHistogramLevelControl& input = d->inputHistogram;
                input.EnsureLayout();
                const int y = input.markerStripRect.CenterPoint().y;
                const int from = input.MarkerX(128);
                const int to = input.MarkerX(60);
                input.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(from, y));
                input.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(to, y));
                input.SendMessage(WM_LBUTTONUP, 0, MAKELONG(to, y));
                Deliver();
                const int level = d->levelSlider.GetPosition(-1);
                // The marker moves in whole pixels, so the level is compared with the value at the
                // release point and not with 60 itself.
                EXPECT_EQ(level, input.ValueAtX(to));
                EXPECT_EQ(input.level, level);
                EXPECT_EQ(dialog.GetCountdown(), 2);
                // Works out where grey 200 goes with the level the drag reached. All 4,000 pixels
                // of that grey must move to this one bin of the output histogram.
                const unsigned mapped = OIPLevelsValue(200, 0, static_cast<unsigned>(level), 255);
                // If 200 mapped to itself, the two checks below would ask for 4,000 and for 0 in
                // the same bin.
                EXPECT_NE(mapped, 200u);
                EXPECT_EQ(d->outputHistogram.histogram.GetRed(mapped), 4000);
                EXPECT_EQ(d->outputHistogram.histogram.GetRed(200), 0);
                // Grey 0 sits at the minimum and stays there, so its 1,000 pixels do not move.
                EXPECT_EQ(d->outputHistogram.histogram.GetRed(0), 1000);
                PressButton(dialog, IDCANCEL);
            });
}

TEST_F(ParameterDialogsTest, TypedSizesGiveTheirKernelAndTextFallsBackToThreeByThree)
{
    // The size as the dialog reads it and the side of the kernel that is really used are kept
    // apart because they can differ: 4x4 is read as 4 x 4 but gives the 5 x 5 kernel. Text without
    // a usable size, a zero or a negative side gives 3 x 3.
    const struct {
        const char* typed;
        CSize read;
        uint32_t kernel;
    } cases[] = {{"9x9", CSize(9, 9), 9}, {"4x4", CSize(4, 4), 5}, {"text", CSize(3, 3), 3},
                 {"0x0", CSize(3, 3), 3}, {"-7x5", CSize(3, 3), 3}};
    auto image = Fixture(8, 90, 70);
    RunWith([&] { return OIPRunSharpenDialog(nullptr, image.get(), 0, 0, -1, 0, -1); },
            [&](COIPImageOperationDialog& dialog) {
                auto* d = dynamic_cast<COIPMaskParameterDialog*>(dialog.GetParameterDialog());
                ASSERT_NE(d, nullptr);
                // The cases share one dialog, so "text" arrives right after 4x4. It must give 3 x
                // 3 and not keep the size before it.
                for (const auto& c : cases) {
                    SCOPED_TRACE(c.typed);
                    TypeIntoCombo(d->maskControl.GetMaskSizeBox(), c.typed);
                    Deliver();
                    EXPECT_EQ(d->GetMaskSize(), c.read);
                    // Asks the dialog for its preview directly, on the whole picture, so neither
                    // the countdown nor the source pane plays a part. The caller owns the returned
                    // image.
                    std::unique_ptr<COIPImage> previewed(d->Preview(image.get(), nullptr));
                    COIPKernel kernel;
                    // 50 is the factor slider's default, which this test does not move.
                    kernel.SetSharpen(c.kernel, c.kernel, 50);
                    std::unique_ptr<COIPImage> expected(OIPConvolve(image.get(), &kernel, nullptr));
                    EXPECT_TRUE(SameBytes(previewed.get(), expected.get()));
                }
                PressButton(dialog, IDCANCEL);
            });
}

}  // namespace parameter_dialogs_test
