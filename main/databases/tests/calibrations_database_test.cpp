/*
 * Checks that a stored correction factor is found for a device and an image size, and that it
 * reaches the resolution of images and the spacing of datasets. Calibration makes the records and
 * DeviceDataset the datasets that name the device, while the fixture opens a new database for each
 * test. A lookup that finds no usable factor gives 1.0, and CalibrateImageCopy and
 * CalibrateDatasetCopy then hand back their input when no copy is asked for. One test has pydicom
 * read a written file, as an independent check of the spacing.
 */
#include "databases/calibrations_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/record_text.h"
#include "dicom_adapters/dicom_values.h"
#include "imaging/image.h"
#include "platform/ui/message_box.h"

namespace {

// A temporary's address for the length of the call it is passed to.
template <typename T>
const T* Address(const T& value)
{
    // The const reference is what allows this, as & cannot be applied to a temporary directly. A
    // pointer kept beyond the full expression would dangle.
    return &value;
}

using qm::test::DatabaseFolder;
using qm::test::RunCommand;

// Sizes are given shorter side first, whichever way an image is turned. A factor divides the
// resolution, as 300 / 2.0 = 150 in the tests below.
_KRMCalibrationRecord Calibration(const char* manufacturer, const char* model, uint32_t sizeSmall,
                                  uint32_t sizeLarge, uint32_t resolutionSmall, uint32_t resolutionLarge,
                                  double factor)
{
    _KRMCalibrationRecord record{};
    KRMSetFieldText(record.manufacturer, manufacturer);
    KRMSetFieldText(record.model, model);
    record.sizeSmall = sizeSmall;
    record.sizeLarge = sizeLarge;
    record.resolutionSmall = resolutionSmall;
    record.resolutionLarge = resolutionLarge;
    record.factor = factor;
    return record;
}

// A null model leaves the model element out altogether, which is how the fallback to the
// manufacturer is reached. No pixel spacing is set, and the pydicom test relies on that.
Ko::Dicom::Dataset DeviceDataset(const char* manufacturer, const char* model)
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080018, "1.2.826.0.1.3680043.2.1125.77.1", TRUE);
    SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.1", TRUE);
    SetDicomString(dataset, 0x00080070, manufacturer, TRUE);
    if (model != nullptr)
        SetDicomString(dataset, 0x00081090, model, TRUE);
    return dataset;
}

class CalibrationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theConfiguration.m_databaseAccessScheme = 0;
        // Answers a message box with IDOK at once, so that none waits for a click during a test.
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
        ASSERT_TRUE(database.OpenPath(folder.File(CKRMDatabaseCalibrations::kFileName).c_str()));
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        theConfiguration.m_databaseAccessScheme = 1;
    }
    DatabaseFolder folder;
    CKRMDatabaseCalibrations database;
};

TEST_F(CalibrationsTest, Lookups)
{
    EXPECT_EQ(database.GetScale("Acme", "X1", 1000, 1500, 300, 300), 1.0) << "empty";
    ASSERT_TRUE(database.AddCalibration(Address(Calibration("Acme", "X1", 1000, 1500, 0, 0, 1.25))));
    ASSERT_TRUE(database.AddCalibration(Address(Calibration("Acme", "X2", 1000, 1500, 150, 300, 0.5))));
    struct Case {
        const char* manufacturer;
        const char* model;
        uint32_t sizeSmall, sizeLarge, resolutionSmall, resolutionLarge;
        double scale;
    };
    // X2 is stored with 150 x 300, and both numbers must match: 301 in place of 300 falls back to
    // 1.0.
    const Case cases[] = {
        {"Acme", "X1", 1000, 1500, 300, 300, 1.25},  // 0 x 0 matches every resolution
        {"ACME", "x1", 1000, 1500, 72, 600, 1.25},   // letter case does not count
        {"Acme", "X1", 1000, 1501, 300, 300, 1.0},   // another size
        {"Acme", "X2", 1000, 1500, 150, 300, 0.5},
        {"Acme", "X2", 1000, 1500, 150, 301, 1.0},
        {"Other", "X1", 1000, 1500, 300, 300, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(database.GetScale(c.manufacturer, c.model, c.sizeSmall, c.sizeLarge, c.resolutionSmall,
                                    c.resolutionLarge),
                  c.scale)
            << c.manufacturer << " " << c.model << " " << c.sizeLarge << " " << c.resolutionLarge;

    // Adding again replaces only the factor.
    ASSERT_TRUE(database.AddCalibration(Address(Calibration("acme", "x1", 1000, 1500, 0, 0, 2.0))));
    // The key matched without regard to case, so the count stays at 2 and the record keeps its
    // first spelling, "Acme".
    EXPECT_EQ(database.GetRecordCount(), 2);
    _KRMCalibrationInMemoryRecord found;
    const LONG number = database.FindCalibration("Acme", "X1", 1000, 1500, 96, 96, &found);
    ASSERT_NE(number, -1);
    EXPECT_EQ(found.record.factor, 2.0);
    EXPECT_STREQ(KRMFieldText(found.record.manufacturer), "Acme");
    // A record number alone does not suffice: the key passed must also be that of the stored
    // record. The not-found number, -1, is refused as well.
    EXPECT_FALSE(database.UpdateCalibration(number, Address(Calibration("Other", "X1", 1000, 1500, 0, 0, 3.0))));
    EXPECT_FALSE(database.UpdateCalibration(-1, Address(Calibration("Acme", "X1", 1000, 1500, 0, 0, 3.0))));

    // Nothing to store, yet no failure.
    EXPECT_TRUE(database.AddCalibration(Address(Calibration("", "X1", 1000, 1500, 0, 0, 3.0))));
    EXPECT_TRUE(database.AddCalibration(Address(Calibration("Acme", "X1", 0, 1500, 0, 0, 3.0))));
    EXPECT_FALSE(database.AddCalibration(nullptr));
    EXPECT_EQ(database.GetRecordCount(), 2);

    // A closed database answers like an empty one, with the neutral 1.0.
    database.Close();
    EXPECT_EQ(database.GetScale("Acme", "X1", 1000, 1500, 300, 300), 1.0) << "closed";
}

TEST_F(CalibrationsTest, TheKeyOfADatasetFallsBackToTheManufacturer)
{
    _KRMCalibrationRecord record;
    // The pattern shows that the key function clears the record: the factor must come back as 0.0,
    // not as leftover bytes.
    std::memset(&record, 0xAB, sizeof(record));
    ASSERT_TRUE(FindCalibrationKey(DeviceDataset("Acme", nullptr), &record));
    EXPECT_STREQ(KRMFieldText(record.model), "Acme");
    EXPECT_EQ(record.factor, 0.0);
    ASSERT_TRUE(FindCalibrationKey(DeviceDataset("Acme", "X1"), &record));
    EXPECT_STREQ(KRMFieldText(record.model), "X1");
    EXPECT_FALSE(FindCalibrationKey(Ko::Dicom::Dataset(), &record));
    EXPECT_FALSE(FindCalibrationKey(DeviceDataset("Acme", "X1"), nullptr));
}

TEST_F(CalibrationsTest, CalibratedCopiesOfTurnedImages)
{
    ASSERT_TRUE(database.AddCalibration(Address(Calibration("Acme", "X1", 1000, 1500, 300, 300, 2.0))));
    const Ko::Dicom::Dataset dataset = DeviceDataset("Acme", "X1");
    // One record serves both orientations, because the sides are matched by length: 1500 x 1000 is
    // also looked up as 1000 by 1500.
    for (const auto& [width, height] : {std::pair<DWORD, DWORD>{1000, 1500}, {1500, 1000}}) {
        COIPImage image;
        ASSERT_TRUE(image.Create(width, height, 300, 300, 24));
        std::unique_ptr<COIPImage> copy(CalibrateImageCopy(database, &image, dataset, FALSE));
        ASSERT_NE(copy.get(), nullptr);
        ASSERT_NE(copy.get(), &image);
        LONG x = 0, y = 0;
        copy->GetResolution(&x, &y);
        EXPECT_EQ(x, 150);
        EXPECT_EQ(y, 150);
    }
    // No calibration: the image itself, or a copy when asked.
    COIPImage other;
    ASSERT_TRUE(other.Create(800, 600, 300, 300, 24));
    // A raw comparison, because the result is the stack object itself and a unique_ptr would
    // delete it. The copy asked for next does belong to the caller.
    EXPECT_EQ(CalibrateImageCopy(database, &other, dataset, FALSE), &other);
    std::unique_ptr<COIPImage> clone(CalibrateImageCopy(database, &other, dataset, TRUE));
    ASSERT_NE(clone.get(), &other);
    LONG x = 0, y = 0;
    clone->GetResolution(&x, &y);
    EXPECT_EQ(x, 300);
    // Without an image there is nothing to copy, so even TRUE gives null.
    EXPECT_EQ(CalibrateImageCopy(database, nullptr, dataset, TRUE), nullptr);
}

TEST_F(CalibrationsTest, PydicomReadsTheCalibratedSpacing)
{
    QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0, "pydicom");
    ASSERT_TRUE(database.AddCalibration(Address(Calibration("Acme", "X1", 1000, 1500, 300, 300, 2.0))));
    const Ko::Dicom::Dataset dataset = DeviceDataset("Acme", "X1");
    COIPImage image;
    ASSERT_TRUE(image.Create(1000, 1500, 300, 300, 24));
    const Ko::Dicom::Dataset calibrated = CalibrateDatasetCopy(database, dataset, &image, FALSE);
    ASSERT_TRUE(!!calibrated);
    EXPECT_FALSE(calibrated == dataset.Get()) << "a clone, not the original";
    EXPECT_EQ(dataset.GetElement(0x00280030).Get(), nullptr) << "the original keeps no spacing";
    const std::string path = folder.File("calibrated.dcm");
    ASSERT_EQ(Ko_WriteDicomFile(calibrated.Get(), Ko::Path(path.c_str()).Get()), 0);
    int status = -1;
    const std::string read = RunCommand(
        "/usr/bin/python3 -c \"import pydicom,sys; d=pydicom.dcmread(sys.argv[1], force=True); "
        "print(' '.join('%.6f' % float(v) for v in list(d.PixelSpacing) + list(d.ImagerPixelSpacing)))\" " + path +
            " 2>&1",
        &status);
    EXPECT_EQ(status, 0) << read;
    // An inch is 25.4 mm and 300 / 2.0 gives 150 dots per inch, so the spacing is 25.4 / 150 =
    // 0.169333; the 8 characters keep six decimals, like the %.6f above. It appears four times, as
    // the row and column value of both attributes.
    const std::string expected = std::to_string(25.4 / 150).substr(0, 8);
    EXPECT_EQ(read, expected + " " + expected + " " + expected + " " + expected + "\n");
}

TEST_F(CalibrationsTest, AFactorThatIsNotAFiniteNumberAboveZeroCountsAsNone)
{
    // NaN is neither above nor below zero, so a check for factor <= 0 alone would miss it, and
    // -0.0 compares equal to 0. The 1e-300 is the exception, handled apart in the loop.
    const double unusable[] = {-2.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), 1e-300, -0.0};
    const Ko::Dicom::Dataset dataset = DeviceDataset("Acme", "X1");
    for (double factor : unusable) {
        // Closed first, then both files are deleted, so that each factor goes into a new record
        // and does not replace the one before.
        database.Close();
        std::remove(folder.File(CKRMDatabaseCalibrations::kFileName).c_str());
        std::remove((folder.File(CKRMDatabaseCalibrations::kFileName) + "Dbyte").c_str());
        ASSERT_TRUE(database.OpenPath(folder.File(CKRMDatabaseCalibrations::kFileName).c_str()));
        // As a shared file written elsewhere would hold it.
        ASSERT_TRUE(database.AddCalibration(Address(Calibration("Acme", "X1", 1000, 1500, 0, 0, factor))));
        const double scale = database.GetScale("Acme", "X1", 1000, 1500, 300, 300);
        if (factor == 1e-300) {
            // Usable, but the resolution it gives is limited to what a
            // resolution can hold.
            EXPECT_EQ(scale, 1e-300);
            COIPImage image;
            ASSERT_TRUE(image.Create(1000, 1500, 300, 300, 24));
            std::unique_ptr<COIPImage> copy(CalibrateImageCopy(database, &image, dataset, FALSE));
            LONG x = 0, y = 0;
            copy->GetResolution(&x, &y);
            // 300 / 1e-300 is 3e302, far beyond a 32-bit integer, so the result stops at
            // 2147483647.
            EXPECT_EQ(x, std::numeric_limits<int32_t>::max());
            continue;
        }
        EXPECT_EQ(scale, 1.0) << factor;
        COIPImage image;
        ASSERT_TRUE(image.Create(1000, 1500, 300, 300, 24));
        EXPECT_EQ(CalibrateImageCopy(database, &image, dataset, FALSE), &image) << factor;
        // The same dataset must come back, not a clone; the pydicom test uses this comparison to
        // tell the two apart.
        const Ko::Dicom::Dataset same = CalibrateDatasetCopy(database, dataset, &image, FALSE);
        EXPECT_TRUE(same == dataset.Get()) << factor;
    }
}

}  // namespace
