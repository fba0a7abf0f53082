// New datasets prepared for a SOP class, as dciodvfy and pydicom judge them.
#include <gtest/gtest.h>

#include <string>

#include "dicom_adapters/person_names.h"
#include "dicom_test_support.h"

namespace {

constexpr const char* kComputedRadiography = "1.2.840.10008.5.1.4.1.1.1";

// Writes the dataset into the test's folder and returns the report of dciodvfy. A failed write
// gives the text "not written" instead, which contains no "CRImage", so the caller's search for
// that word fails and shows the cause.
std::string Verify(const qm::test::TempFolder& folder, const Ko::Dicom::Dataset& dataset, const char* name)
{
    const std::string path = (folder / name).string();
    if (!qm::test::WriteDataset(dataset, path))
        return "not written";
    return qm::test::Capture("dciodvfy " + path);
}

TEST(CreateDatasetForClass, TheClassFillsTheDatasetUpToTheLevel)
{
    QM_REQUIRE_PEER(qm::test::HaveCommand("dciodvfy"), "dicom3tools");
    QM_REQUIRE_PEER(qm::test::HavePydicom(), "python3-pydicom");
    qm::test::TempFolder folder;

    // The two calls differ in the level alone, so each difference checked below comes from it.
    const Ko::Dicom::Dataset required = CreateDatasetForClass(kComputedRadiography, 1);
    const Ko::Dicom::Dataset withEmpty = CreateDatasetForClass(kComputedRadiography, 2);
    ASSERT_TRUE(!!required);
    ASSERT_TRUE(!!withEmpty);
    // Type 2 attributes come at level 2 only; both are CR images to dciodvfy.
    EXPECT_FALSE(required.Contains(0x00100010));
    EXPECT_TRUE(withEmpty.Contains(0x00100010));
    const std::string requiredReport = Verify(folder, required, "required.dcm");
    const std::string withEmptyReport = Verify(folder, withEmpty, "empty.dcm");
    for (const std::string* report : {&requiredReport, &withEmptyReport})
        EXPECT_NE(report->find("CRImage"), std::string::npos) << *report;
    // This check also proves the wording the tool uses for an absent Type 2 attribute. Without it,
    // the search for the same words in the other report could pass merely because the wording had
    // changed.
    EXPECT_NE(requiredReport.find("Missing attribute Type 2 Required Element=<PatientName>"), std::string::npos)
        << requiredReport;
    EXPECT_EQ(withEmptyReport.find("Missing attribute Type 2 Required"), std::string::npos) << withEmptyReport;

    int status = 0;
    const std::string read = qm::test::Capture(
        qm::test::Python() + " -c \"import pydicom,sys; d=pydicom.dcmread(sys.argv[1]); "
                             "print(d.SOPClassUID, 'PatientName' in d, d.PatientName == '')\" " +
            (folder / "empty.dcm").string(),
        &status);
    EXPECT_EQ(status, 0) << read;
    // Python's print puts one space between its values and a newline at the end, so the comparison
    // covers the whole output, and a warning in the captured text would fail it.
    EXPECT_EQ(read, std::string(kComputedRadiography) + " True True\n");
}

TEST(CreateDatasetForClass, UnknownClassesStillGiveAnEmptyDataset)
{
    // The last UID is the Verification SOP class, which is a valid class but describes no stored
    // object, so it is treated like an unknown one.
    for (const char* uid : {"1.2.3.4", "", static_cast<const char*>(nullptr), "1.2.840.10008.1.1"}) {
        const Ko::Dicom::Dataset dataset = CreateDatasetForClass(uid, 2);
        ASSERT_TRUE(!!dataset) << (uid ? uid : "null");
        EXPECT_EQ(dataset.GetCount(), 0u) << (uid ? uid : "null");
    }
}

}  // namespace
