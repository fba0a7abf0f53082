// The calibration tool in the stand-in viewer of a pydicom image: a line
// drawn by clicks, the distance typed into "Calibrate Measurements", the
// factor stored in (C000,0006) as pydicom reads it, and the lengths that
// follow, also after the file is saved and opened again.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <string>

#include "Ko/DicomDataset.h"
#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "annotations/calibrate_measurements_dlg.h"
#include "annotations/label_measurement.h"
#include "blob_support.h"
#include "dialog_driving.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/image_type.h"
#include "imaging_ui/current_tool.h"
#include "label_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"

namespace {

using annotations_test::SystemPython;
using namespace annotations_test::driving;

// The two texts the dialog puts in a message box. The cases below compare them letter for letter:
// the first answers a text with nothing in it, the second a text that holds something but no
// finite number above 0.
constexpr const char* kNoDistance = "You must supply the actual measurement!";
constexpr const char* kNotAbove0 = "You must supply the actual measurement!\nThis measurement must be greater than 0.0!";

// The page stand-in: the factor goes into the image's dataset, then to the labels.
class CalibratedWindow : public annotations_test::LabelWindow {
public:
    // Keeps only a reference, so the dataset must outlive the window. The tests declare the
    // dataset first, which destroys it last.
    explicit CalibratedWindow(Ko::Dicom::Dataset& dataset) : m_dataset(dataset) {}
    // Both places are needed. The dataset carries the factor into a saved file, while the manager
    // holds the one the open window's labels use. The tests read each of them back separately.
    void ApplyCalibrationFactor(double factor) override
    {
        SetImageCalibrationScale(m_dataset, factor);
        Manager().SetCalibration(factor);
    }

private:
    Ko::Dicom::Dataset& m_dataset;
};

TEST(CalibrationDistance, TypedTextsAsTheDialogReadsThem)
{
    // `valid` is the return value and `empty` the flag that tells a blank text from a bad number.
    // `value` is compared exactly, so the numbers chosen must be exact doubles.
    struct Case {
        const char* text;
        BOOL valid;
        BOOL empty;
        double value;
    };
    // Leading blanks are skipped and trailing letters ignored, so "  12abc " gives 12 and
    // "0.5e1mm" gives 5. "0x10" stops after its 0 and is refused instead of giving 16, and "inf"
    // and "nan" count as text without a number. A refused text can still set the value: "-3" gives
    // -3 and "1e999" overflows to HUGE_VAL.
    const Case cases[] = {
        {"20", TRUE, FALSE, 20},     {"  12abc ", TRUE, FALSE, 12}, {"0.5e1mm", TRUE, FALSE, 5},
        {"abc", FALSE, FALSE, 0},    {"", FALSE, TRUE, 0},          {" \t ", FALSE, TRUE, 0},
        {"0", FALSE, FALSE, 0},      {"-3", FALSE, FALSE, -3},      {"inf", FALSE, FALSE, 0},
        {"nan", FALSE, FALSE, 0},    {"0x10", FALSE, FALSE, 0},     {"1e999", FALSE, FALSE, HUGE_VAL},
        {".25", TRUE, FALSE, 0.25},
    };
    for (const Case& c : cases) {
        // Starts at -1, a value no case expects, so an expected 0 shows that the function really
        // wrote its result.
        double value = -1;
        BOOL empty = FALSE;
        EXPECT_EQ(ParseActualDistance(c.text, value, empty), c.valid) << c.text;
        EXPECT_EQ(empty, c.empty) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

class Calibration : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
    // The message hook and the current tool are shared by the whole process, so they are put back
    // here, which also happens when an assertion has left the test early.
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        oipCurrentTool.SetTool(kLabelToolSelect);
    }

    // Writes a grey image of 600 by 300 pixels with 0.1 mm per pixel, which is why a line of 254
    // pixels reads 25.400 mm. A failure is reported with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::string MakeImage(const std::string& name)
    {
        const std::string file = (folder / name).string();
        EXPECT_EQ(qm::test::RunCommand({SystemPython(), std::string(QM_TEST_DATA_DIR) + "/make_image.py", file,
                                        "grey", "600", "300", "0.1", "0.1"})
                      .exitCode,
                  0);
        return file;
    }

    // Draws a line with the calibration tool; the dialog gets the typed texts
    // one after the other (OK after each) and is cancelled when still open.
    std::string Calibrate(CalibratedWindow& window, CPoint from, CPoint to, const std::vector<std::string>& typed,
                          std::vector<std::string>& boxes)
    {
        // Stays empty when no dialog opens, so the caller's comparison with the reported length
        // fails too.
        std::string reported;
        qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
            EXPECT_EQ(request.caption, "Calibrate Measurement");
            boxes.push_back(request.text);
            return IDOK;
        });
        bool opened = false;
        // Has to be set before the clicks: the dialog is modal and runs inside the double click
        // that ends the line. An ASSERT in here leaves only this handler, not the test.
        qm::test::WhenModal([&](QWidget* widget) {
            CWnd* dialog = DialogOf(widget);
            ASSERT_NE(dialog, nullptr);
            opened = true;
            reported = qobject_cast<QLabel*>(Control(dialog, CCalibrateMeasurementsDlg::kReported))->text().toStdString();
            // One picture per test object, taken at its first calibration and before anything is
            // typed.
            if (!pictured) {
                pictured = true;
                EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(
                    dialog, std::string(QM_SCREENSHOT_DIR) + "/calibrate-measurements.png"));
            }
            for (const std::string& text : typed) {
                TypeInto(Control(dialog, CCalibrateMeasurementsDlg::kActual), text);
                // The box count before OK is the test for refusal. If it has not grown after the
                // click, the text was accepted and the dialog must not be touched again.
                const size_t before = boxes.size();
                ClickWidget(Control(dialog, IDOK));
                // Only a refused text shows a box, and only then the dialog stays.
                if (boxes.size() == before)
                    return;
            }
            // Reached only when each text was refused. Without it the modal loop, and so the
            // double click below, would not return.
            ClickWidget(Control(dialog, IDCANCEL));
        });
        oipCurrentTool.SetTool(kLabelToolCalibration);
        // The click sets the first end and the double click sets the second and finishes the line.
        // Equal points give a line of zero length.
        qm::test::Click(window, from);
        qm::test::DoubleClick(window, to);
        EXPECT_TRUE(opened);
        // The hook refers to the caller's `boxes`, so it must not stay set after this call.
        qm::platform::ui::SetMessageBoxHook(nullptr);
        // The ruler is never kept, and the measuring tool is on.
        EXPECT_EQ(window.Manager().GetCount(), 0);
        EXPECT_EQ(window.Manager().GetConstructing(), nullptr);
        // Expected after a cancelled dialog as well, since the case in which each text is refused
        // also comes through here.
        EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolMeasurement);
        return reported;
    }

    // Takes the base window, so it also serves the reopened file, whose window has no way to apply
    // a factor. At least one label must exist afterwards, as the first one is read; the tests call
    // it with an empty list.
    CString Measure(annotations_test::LabelWindow& window, CPoint from, CPoint to)
    {
        oipCurrentTool.SetTool(kLabelToolMeasurement);
        qm::test::Click(window, from);
        qm::test::DoubleClick(window, to);
        auto* label = dynamic_cast<CLabelMeasurement*>(window.Manager().Labels().front());
        return label != nullptr ? label->FormatTotal(label->GetTotalLength(false)) : CString("none");
    }

    qm::test::TempFolder folder;
    bool pictured = false;
};

TEST_F(Calibration, TypedDistanceIsStoredInTheDatasetAndLaterLinesShowIt)
{
    QM_REQUIRE_PEER(annotations_test::HavePythonModules("numpy, pydicom"), "python3-pydicom and python3-numpy");
    const std::string source = MakeImage("cal.dcm");
    // The braces matter: with parentheses this line would declare a function and not a dataset.
    Ko::Dicom::Dataset dataset{Ko::Path(source)};
    ASSERT_TRUE(!!dataset);
    CalibratedWindow window(dataset);
    ASSERT_TRUE(window.Make(600, 300));
    window.SetImage(GetDatasetImage(dataset, FALSE, 0));
    ASSERT_TRUE(LoadImageLabels(dataset, window.Manager()));
    std::vector<std::string> boxes;
    // 254 pixels at 0.1 mm are 25.4 mm. Typing 20 stores 20 / 25.4, about 0.7874, and the next
    // line of the same length then reads 25.4 * 0.7874 = 20.00 mm.
    EXPECT_EQ(Calibrate(window, {20, 50}, {274, 50}, {"20"}, boxes), "25.400  mm");
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(HasImageCalibrationScale(dataset));
    EXPECT_DOUBLE_EQ(GetImageCalibrationScale(dataset), 20 / 25.4);
    EXPECT_EQ(Measure(window, {20, 100}, {274, 100}), CString("20.00 mm"));

    const std::string saved = (folder / "calibrated.dcm").string();
    ASSERT_EQ(Ko_WriteDicomFile(dataset.Get(), Ko::Path(saved).Get()), S_OK);
    // An independent reader checks the stored element. pydicom may return it as a float or as raw
    // bytes, depending on whether it knows the element's type, so raw bytes are unpacked as a
    // little-endian double. `repr` prints enough digits to tell neighbouring doubles apart.
    const auto read = qm::test::RunCommand(
        {SystemPython(), "-c",
         "import pydicom, struct, sys, warnings; warnings.simplefilter('ignore');"
         "v = pydicom.dcmread(sys.argv[1])[0xC0000006].value;"
         "print('FD', repr(v if isinstance(v, float) else struct.unpack('<d', bytes(v))[0]))",
         saved});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_NE(read.output.find("FD 0.7874015748031497"), std::string::npos) << read.output;

    Ko::Dicom::Dataset reopened{Ko::Path(saved)};
    ASSERT_TRUE(!!reopened);
    // A plain window that never saw the dialog, so the factor can only come from the saved file
    // through LoadImageLabels.
    annotations_test::LabelWindow again;
    ASSERT_TRUE(again.Make(600, 300));
    again.SetImage(GetDatasetImage(reopened, FALSE, 0));
    ASSERT_TRUE(LoadImageLabels(reopened, again.Manager()));
    EXPECT_EQ(Measure(again, {20, 100}, {274, 100}), CString("20.00 mm"));
    // The label drawn before is still calibrated after the manager's labels reload.
    EXPECT_EQ(again.Manager().GetCount(), 1);
}

TEST_F(Calibration, RefusedTextsKeepTheDialogOpenAndZeroLengthGivesOne)
{
    QM_REQUIRE_PEER(annotations_test::HavePythonModules("numpy, pydicom"), "python3-pydicom and python3-numpy");
    struct Case {
        CPoint from, to;
        double zoom;
        std::vector<std::string> typed;
        std::vector<std::string> boxes;
        const char* reported;
        double factor;  // 0: no factor stored
    };
    // The texts are typed in order until one is accepted. With "" and "7" the first brings up one
    // box and the second stores 7 / 25.4. The row with five refused texts ends in a cancel and
    // expects no stored factor.
    const Case cases[] = {
        // 1000 pixels at 254 dpi, drawn at half zoom: 100 mm calibrated to 50.
        {{10, 50}, {510, 50}, 0.5, {"50"}, {}, "100.000  mm", 0.5},
        {{20, 50}, {274, 50}, 1.0, {"12abc"}, {}, "25.400  mm", 12 / 25.4},
        {{20, 50}, {274, 50}, 1.0, {"abc", "", "inf", "0", "-4"}, {kNotAbove0, kNoDistance, kNotAbove0, kNotAbove0, kNotAbove0},
         "25.400  mm", 0},
        {{20, 50}, {274, 50}, 1.0, {"", "7"}, {kNoDistance}, "25.400  mm", 7 / 25.4},
        // A zero-length line reports 0: the factor is 1.0 whatever is typed.
        {{80, 80}, {80, 80}, 1.0, {"33"}, {}, "0.000  mm", 1.0},
    };
    for (const Case& c : cases) {
        // The same name is written anew for each case, so no factor is carried over from the case
        // before.
        const std::string source = MakeImage("case.dcm");
        Ko::Dicom::Dataset dataset{Ko::Path(source)};
        ASSERT_TRUE(!!dataset);
        CalibratedWindow window(dataset);
        ASSERT_TRUE(window.Make(600, 300));
        // Set before the line is drawn, because the mouse points are window pixels and the length
        // is counted in image pixels.
        window.m_zoom = c.zoom;
        window.SetImage(GetDatasetImage(dataset, FALSE, 0));
        std::vector<std::string> boxes;
        EXPECT_EQ(Calibrate(window, c.from, c.to, c.typed, boxes), c.reported) << c.typed.front();
        EXPECT_EQ(boxes, c.boxes) << c.typed.front();
        // The 0 is an exact marker and never computed. Such a case must leave the dataset without
        // the element and the manager at its neutral 1.0. The zero-length case differs: there 1.0
        // is really stored.
        if (c.factor == 0) {
            EXPECT_FALSE(HasImageCalibrationScale(dataset)) << c.typed.front();
            EXPECT_EQ(window.Manager().GetCalibration(), 1.0);
        } else {
            ASSERT_TRUE(HasImageCalibrationScale(dataset)) << c.typed.front();
            EXPECT_DOUBLE_EQ(GetImageCalibrationScale(dataset), c.factor) << c.typed.front();
            EXPECT_DOUBLE_EQ(window.Manager().GetCalibration(), c.factor) << c.typed.front();
        }
    }
}

}  // namespace
