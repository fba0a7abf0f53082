// The dataset operations, applied to a fixture and saved by the shared
// library, as dcmdump and pydicom read the file back.
#include <gtest/gtest.h>

#include <string>

#include "dicom_adapters/dataset_emptiness.h"
#include "dicom_adapters/derived_instances.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/uid_generation.h"
#include "dicom_test_support.h"

namespace {

using Ko::Dicom::Dataset;

// Runs the operations one after another on a single dataset, so each works on what the previous
// one left, and judges the result from the written file through two independent readers.
TEST(WrittenOperations, PruningCopyingAndDerivingAsPeersSeeThem)
{
    QM_REQUIRE_PEER(qm::test::HaveCommand("dump2dcm") && qm::test::HaveCommand("dcmdump"), "dcmtk");
    QM_REQUIRE_PEER(qm::test::HavePydicom(), "python3-pydicom");
    qm::test::TempFolder folder;
    const Dataset d = qm::test::DatasetFromDump(folder, "values.dump");
    ASSERT_TRUE(!!d);
    // Must precede MakeDerivedInstance: the script below expects the new SOP Instance UID to start
    // with this root.
    SetOrganisationUidRoot("1.2.826.0.1.3680043.9.7433");

    // Empty values to prune, program elements to strip, an item to keep.
    d.GetOrCreate(0x00100040).SetString(0, "");
    SetImageCalibrationScale(d, 0.5);
    Dataset emptyItem;
    emptyItem.GetOrCreate(0x00080100).SetString(0, "");
    d.GetOrCreate(0x00400260).SetItem(0, emptyItem);
    // The program element sits inside a sequence item, so stripping has to descend into sequences.
    // The code meaning beside it must survive, and with it the item.
    const BYTE labels[] = {1, 2};
    Dataset labelled;
    labelled.GetOrCreate(0xC0000007).SetBytes(labels, 2);
    labelled.GetOrCreate(0x00080104).SetString(0, "kept");
    d.GetElement(0x00082218).SetItem(1, labelled);

    // Pruning comes before the copy. It removes the empty (0010,0040), which the defaults then
    // fill with "O", while (0010,0010) still has a value and so keeps the fixture's names instead
    // of "Not^Copied".
    RemoveEmptyElements(d);
    RemoveProgramGroupElements(d);
    Dataset defaults;
    SetDicomString(defaults, 0x00100040, "O", TRUE);
    SetDicomString(defaults, 0x00100010, "Not^Copied", TRUE);
    CopyDicomElements(defaults, d, TRUE, TRUE);
    ASSERT_TRUE(MakeDerivedInstance(d, FALSE, ""));

    const std::string path = (folder / "operated.dcm").string();
    ASSERT_TRUE(qm::test::WriteDataset(d, path));
    // +L prints long values in full; shortened ones would not match the expected text.
    const std::string dump = qm::test::Capture("dcmdump +L " + path);
    // After C++ escaping, the name and the image type each hold two backslashes in a row, that is,
    // an empty value between others. Pruning drops empty elements, not empty values within a
    // filled one.
    for (const char* expected : {"(0010,0040) CS [O]", "(0010,0010) PN [Doe^Jane\\\\Roe^Richard]",
                                 "(0008,0008) CS [DERIVED\\PRIMARY\\\\LEFT]", "(0008,2112) SQ",
                                 "(0008,1155) UI [1.2.826.0.1.3680043.2.1143.7]"})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
    EXPECT_FALSE(d.Contains(0x00400260));  // its only item held nothing (a nested one stays)
    for (const char* absent : {"(c000,0006)", "(c000,0007)"})
        EXPECT_EQ(dump.find(absent), std::string::npos) << absent << "\n" << dump;

    // One line of output covers the new UID, the single source image with its class, and both
    // anatomic region items, the second still carrying "kept".
    const std::string script =
        "import pydicom,sys; d=pydicom.dcmread(sys.argv[1]); "
        "print(d.SOPInstanceUID.startswith('1.2.826.0.1.3680043.9.7433.'), len(d.SourceImageSequence), "
        "d.SourceImageSequence[0].ReferencedSOPClassUID, len(d.AnatomicRegionSequence), "
        "d.AnatomicRegionSequence[1].CodeMeaning, d.ImagerPixelSpacing)";
    EXPECT_EQ(qm::test::Capture(qm::test::Python() + " -c \"" + script + "\" " + path),
              "True 1 1.2.840.10008.5.1.4.1.1.1 2 kept [0.125, 0.25]\n");
}

}  // namespace
