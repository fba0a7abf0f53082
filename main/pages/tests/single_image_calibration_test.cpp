// The single-image page's calibration over a real calibrations database in
// a scratch folder and images of known size and resolution: where the scale
// comes from, what is written back into (C000,0006), and the two calibration
// commands with their question and the calibrations dialog clicked through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/record_text.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "imaging/image.h"
#include "pages/single_image_calibration.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialogs.h"

namespace qm::test {
namespace {

using qm::pages::SingleImageCalibration;

// Works in both directions: MakeImageDataset leaves the element out for it, and ElementOf returns
// it when the element is absent. One comparison can then check presence and value together,
// provided no real factor in a test equals it.
constexpr double kNoElement = -12345.0;  // the table's mark for "no (C000,0006)"

// Manufacturer and model must stay equal to those in StoreFactor, or the stored factor would
// belong to other equipment.
Ko::Dicom::Dataset MakeImageDataset(double element)
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080018, "1.2.3.9.1", TRUE);
    SetDicomString(dataset, 0x00080070, "Acme", TRUE);
    SetDicomString(dataset, 0x00081090, "X1", TRUE);
    // NaN compares unequal to everything, so the NaN case does get its element written.
    if (element != kNoElement)
        SetImageCalibrationScale(dataset, element);
    return dataset;
}

// The resolutions go in as 150 and 96 and must come out of the record as 96 and 150, while 200 and
// 300 are already in order. The check is an EXPECT because a fatal assertion cannot be used in a
// function that returns a value.
std::unique_ptr<COIPImage> MakeImage()
{
    auto image = std::make_unique<COIPImage>();
    // Portrait with different resolutions: the record orders both pairs.
    EXPECT_TRUE(image->Create(200, 300, 150, 96, 8));
    return image;
}

// Each test works on a calibrations database in its own scratch folder, with message boxes
// answered from a list. The table tests also call TearDown and SetUp themselves between cases, so
// the two must remain repeatable as a pair.
class SingleImageCalibrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before any widget, such as the calibrations dialog, can
        // be created.
        qm::platform::ui::EnsureApplication();
        // Must be read before the change below. A second SetUp without a TearDown in between would
        // save the altered settings as the original ones.
        m_saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_calibrationNeedsPermission = 0; });
        ASSERT_TRUE(database.OpenPath((folder / CKRMDatabaseCalibrations::kFileName).c_str()));
        // With no answer prepared the reply is IDNO, so an unexpected question is declined and
        // still leaves its trace in asked.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            asked.push_back(request.caption + ": " + request.text);
            if (answers.empty())
                return IDNO;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    // Closing the database here is what lets the table tests delete its file before the next
    // SetUp. The folder itself stays until the fixture is destroyed.
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        database.Close();
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = m_saved; });
    }
    // Stores a factor under the same equipment, sizes and resolutions that the two Make helpers
    // produce, each pair with the smaller value first. The ASSERT leaves only this helper, so the
    // calling test would carry on after a failure.
    void StoreFactor(double factor)
    {
        _KRMCalibrationRecord record{};
        KRMSetFieldText(record.manufacturer, "Acme");
        KRMSetFieldText(record.model, "X1");
        record.sizeSmall = 200;
        record.sizeLarge = 300;
        record.resolutionSmall = 96;
        record.resolutionLarge = 150;
        record.factor = factor;
        ASSERT_TRUE(database.AddCalibration(&record));
    }
    static double ElementOf(const Ko::Dicom::Dataset& dataset)
    {
        return HasImageCalibrationScale(dataset) ? GetImageCalibrationScale(dataset) : kNoElement;
    }

    TempFolder folder{"qm-pages-calibration"};
    CKRMDatabaseCalibrations database;
    // SetUp does not empty this list or answers, so both carry over from one table case to the
    // next unless the test resets them.
    std::vector<std::string> asked;
    std::deque<int> answers;

private:
    CProgramConfigurationFields m_saved;
};

// Each row gives the image's element, the database factor and the ignore flag, then the expected
// outcome. A usable 2.5 wins over 1.7 and nothing is written. A negative element with no database
// entry falls back to 1.0, and that 1.0 replaces the bad value. With neither source the scale is
// also 1.0, but no element is created, so changed stays FALSE.
TEST_F(SingleImageCalibrationTest, TheScaleComesFromAUsableImageFactorElseFromTheDatabase)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double element;   // kNoElement: none
        double database;  // 0: no database entry
        BOOL ignoreImage;
        double scale;
        BOOL fromImage;
        double elementAfter;
        BOOL changed;
    } cases[] = {
        {"own factor", 2.5, 1.7, FALSE, 2.5, TRUE, 2.5, FALSE},
        {"own factor ignored", 2.5, 1.7, TRUE, 1.7, FALSE, 1.7, TRUE},
        {"zero element", 0.0, 1.7, FALSE, 1.7, FALSE, 1.7, TRUE},
        {"NaN element", nan, 1.7, FALSE, 1.7, FALSE, 1.7, TRUE},
        {"infinite element", inf, 0, FALSE, 1.0, FALSE, 1.0, TRUE},
        {"negative element", -3.0, 0, FALSE, 1.0, FALSE, 1.0, TRUE},
        {"database only", kNoElement, 1.7, FALSE, 1.7, FALSE, 1.7, TRUE},
        {"nothing anywhere", kNoElement, 0, FALSE, 1.0, FALSE, kNoElement, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once for the whole test, so each case closes the database,
        // deletes its file and opens an empty one. Without this, a factor stored for one row would
        // still be found in the next.
        TearDown();
        std::filesystem::remove(folder / CKRMDatabaseCalibrations::kFileName);
        SetUp();
        if (c.database != 0)
            StoreFactor(c.database);
        const Ko::Dicom::Dataset dataset = MakeImageDataset(c.element);
        const std::unique_ptr<COIPImage> image = MakeImage();
        SingleImageCalibration calibration;
        // The dataset is const, yet its element can differ after this call. The constness covers
        // the object held here, not the elements reached through it, so ElementOf below reads the
        // updated value.
        EXPECT_EQ(qm::pages::UpdateImageCalibration(calibration, dataset, image.get(), c.ignoreImage, database),
                  c.changed);
        EXPECT_DOUBLE_EQ(calibration.GetScale(), c.scale);
        EXPECT_EQ(calibration.scaleFromImage, c.fromImage);
        EXPECT_DOUBLE_EQ(ElementOf(dataset), c.elementAfter);
        EXPECT_STREQ(calibration.record.manufacturer, "Acme");
        // The sizes and resolutions are checked in every row, because the record must describe the
        // image even when the scale came from the image itself.
        EXPECT_EQ(calibration.record.sizeSmall, 200u);
        EXPECT_EQ(calibration.record.sizeLarge, 300u);
        EXPECT_EQ(calibration.record.resolutionSmall, 96u);
        EXPECT_EQ(calibration.record.resolutionLarge, 150u);
    }
}

// Both halves have a factor within reach that must not be used: 2.5 in the dataset when there is
// no image, and 1.7 in the database when the dataset names no equipment.
TEST_F(SingleImageCalibrationTest, WithoutImageOrEquipmentTheRecordIsEmptyAndUncalibrated)
{
    StoreFactor(1.7);
    const std::unique_ptr<COIPImage> image = MakeImage();
    SingleImageCalibration calibration;
    // Stale values are planted first, so the checks below prove that the update resets the record
    // and the flag and does not merely leave defaults alone.
    calibration.record.factor = 3.0;
    calibration.scaleFromImage = TRUE;
    EXPECT_FALSE(qm::pages::UpdateImageCalibration(calibration, MakeImageDataset(2.5), nullptr, FALSE, database));
    EXPECT_DOUBLE_EQ(calibration.GetScale(), 1.0);
    EXPECT_FALSE(calibration.scaleFromImage);
    EXPECT_EQ(calibration.record.sizeLarge, 0u);
    EXPECT_TRUE(calibration.IsUncalibrated());
    // An empty dataset has no manufacturer or model, so the stored 1.7 cannot be matched and the
    // scale stays 1.0.
    EXPECT_FALSE(qm::pages::UpdateImageCalibration(calibration, Ko::Dicom::Dataset(), image.get(), FALSE, database));
    EXPECT_DOUBLE_EQ(calibration.GetScale(), 1.0);
}

// Follows one factor through the calibration, the image element and the database, then applies it
// again, and finally applies a different one.
TEST_F(SingleImageCalibrationTest, ALabelsFactorGoesIntoTheImageAndTheDatabase)
{
    const Ko::Dicom::Dataset dataset = MakeImageDataset(kNoElement);
    const std::unique_ptr<COIPImage> image = MakeImage();
    SingleImageCalibration calibration;
    qm::pages::UpdateImageCalibration(calibration, dataset, image.get(), FALSE, database);
    ASSERT_TRUE(calibration.IsUncalibrated());

    // The update before this supplies the equipment, sizes and resolutions in the calibration's
    // record, and the factor is then stored under them.
    EXPECT_TRUE(qm::pages::ApplyImageCalibrationFactor(calibration, dataset, 0.8125, database));
    EXPECT_DOUBLE_EQ(calibration.GetScale(), 0.8125);
    EXPECT_DOUBLE_EQ(ElementOf(dataset), 0.8125);
    // MakeImageDataset sets neither date nor time, so a non-empty value can only come from
    // applying the factor.
    EXPECT_FALSE(GetDicomString(dataset, 0x00080023).IsEmpty()) << "Content Date";
    EXPECT_FALSE(GetDicomString(dataset, 0x00080033).IsEmpty()) << "Content Time";
    EXPECT_DOUBLE_EQ(database.GetScale("Acme", "X1", 200, 300, 96, 150), 0.8125);
    EXPECT_FALSE(qm::pages::ApplyImageCalibrationFactor(calibration, dataset, 0.8125, database))
        << "the same factor changes nothing";
    // A second factor replaces the first record instead of adding one.
    EXPECT_TRUE(qm::pages::ApplyImageCalibrationFactor(calibration, dataset, 0.9, database));
    EXPECT_EQ(database.GetRecordCount(), 1);
    EXPECT_DOUBLE_EQ(database.GetScale("Acme", "X1", 200, 300, 96, 150), 0.9);
}

// The image always starts with its own 2.5. After IDYES the element becomes the database's 1.25,
// or disappears altogether when there is no entry, in which case the scale of 1.0 is not written
// into the image.
TEST_F(SingleImageCalibrationTest, RemovingAsksAndPutsBackTheDatabasesFactor)
{
    struct Case {
        const char* name;
        double database;
        int answer;
        BOOL result;
        BOOL changed;
        double elementAfter;
        double scale;
    } cases[] = {
        {"declined", 1.25, IDNO, FALSE, FALSE, 2.5, 2.5},
        {"database factor written back", 1.25, IDYES, TRUE, TRUE, 1.25, 1.25},
        {"no database entry", 0, IDYES, TRUE, TRUE, kNoElement, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        std::filesystem::remove(folder / CKRMDatabaseCalibrations::kFileName);
        SetUp();
        if (c.database != 0)
            StoreFactor(c.database);
        const Ko::Dicom::Dataset dataset = MakeImageDataset(2.5);
        const std::unique_ptr<COIPImage> image = MakeImage();
        SingleImageCalibration calibration;
        qm::pages::UpdateImageCalibration(calibration, dataset, image.get(), FALSE, database);
        // Questions recorded in the previous case would otherwise break the count of one below.
        asked.clear();
        answers = {c.answer};
        BOOL changed = FALSE;
        EXPECT_EQ(qm::pages::RemoveImageCalibration(calibration, dataset, image.get(), database, changed), c.result);
        EXPECT_EQ(changed, c.changed);
        // Fatal on purpose, because the next check indexes asked[0].
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "Remove Calibration Factor: The image currently has a calibration of 2.500000 associated "
                            "with it.  Did you want to remove the current image calibration?");
        EXPECT_DOUBLE_EQ(ElementOf(dataset), c.elementAfter);
        EXPECT_DOUBLE_EQ(calibration.GetScale(), c.scale);
    }
}

// Sends a left press and release at a point in the widget's own coordinates. On release the set of
// held buttons is empty, as Qt describes the state after the event. sendEvent returns only once
// the event is handled, so a button's action has run when this returns.
void ClickWidget(QWidget* widget, QPoint point)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(point), QPointF(widget->mapToGlobal(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// Searches all descendants and compares the whole label, so a changed caption gives nullptr.
// Callers must check for that before clicking.
QPushButton* ButtonOf(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The stored 1.25 is first copied into the image by the update. Deleting the database entry
// therefore does not uncalibrate the image, whose own element now supplies the factor.
TEST_F(SingleImageCalibrationTest, ManagementDeletesAnEntryAndTheImageFollows)
{
    StoreFactor(1.25);
    const Ko::Dicom::Dataset dataset = MakeImageDataset(kNoElement);
    const std::unique_ptr<COIPImage> image = MakeImage();
    SingleImageCalibration calibration;
    qm::pages::UpdateImageCalibration(calibration, dataset, image.get(), FALSE, database);
    ASSERT_DOUBLE_EQ(ElementOf(dataset), 1.25);
    answers = {IDYES};
    bool clicked = false;
    // Has to be registered before ManageCalibrationFactors, which does not return until its dialog
    // is closed. A failed ASSERT leaves only this callback, so clicked remains false and is
    // checked after the call.
    WhenModal([&](QWidget* dialog) {
        auto* tree = dialog->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        // Tree items are not widgets, and visualItemRect is given in viewport coordinates, so the
        // click goes to the viewport. It selects the entry that the delete button acts on.
        ClickWidget(tree->viewport(), tree->visualItemRect(tree->topLevelItem(0)).center());
        QPushButton* remove = ButtonOf(dialog, "Delete Selected Calibration");
        QPushButton* close = ButtonOf(dialog, "Close");
        ASSERT_NE(remove, nullptr);
        ASSERT_NE(close, nullptr);
        // The deletion question is answered with the prepared IDYES during this click, so the
        // entry is already gone when Close is pressed.
        ClickWidget(remove, remove->rect().center());
        ClickWidget(close, close->rect().center());
        clicked = true;
    });
    BOOL changed = FALSE;
    EXPECT_TRUE(qm::pages::ManageCalibrationFactors(nullptr, calibration, dataset, image.get(), database, changed));
    EXPECT_TRUE(clicked);
    EXPECT_EQ(asked.size(), 1u) << "the dialog's own deletion question";
    EXPECT_EQ(database.GetRecordCount(), 0);
    // The image still holds the deleted factor as its own calibration.
    EXPECT_DOUBLE_EQ(calibration.GetScale(), 1.25);
    // The first update took 1.25 from the database, so this flag was FALSE then. It is TRUE now
    // because the same number is read from the image, and since the element keeps its value,
    // changed stays FALSE.
    EXPECT_TRUE(calibration.scaleFromImage);
    EXPECT_FALSE(changed);
}

}  // namespace
}  // namespace qm::test
