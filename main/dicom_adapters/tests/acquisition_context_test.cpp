// The acquisition context leaves a copy at every depth, and nothing else goes.
#include "dicom_adapters/acquisition_context.h"

#include <gtest/gtest.h>

#include "dicom_adapters/dicom_values.h"
#include "dicom_test_support.h"

namespace {

TEST(AcquisitionContext, RemovedAtEveryDepthOthersKept)
{
    qm::test::TempFolder folder("qm-acq-context");
    const Ko::Dicom::Dataset dataset = qm::test::DatasetFromDump(folder, "acquisition_context.dump");
    ASSERT_TRUE(!!dataset);
    // Without the sequence in the input, its absence afterwards would prove nothing.
    ASSERT_TRUE(dataset.Contains(0x00400555));
    RemoveAcquisitionContext(dataset);
    const std::string path = (folder / "out.dcm").string();
    ASSERT_TRUE(qm::test::WriteDataset(dataset, path));
    const std::string dump = qm::test::Capture("dcmdump " + path);
    // The dump lists nested elements as well, so one search of its text covers every depth.
    EXPECT_EQ(dump.find("(0040,0555)"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("(0040,0556)"), std::string::npos) << dump;
    // These two values have to survive. They also show that the dump has content, since an empty
    // one would pass both searches above.
    EXPECT_NE(dump.find("SPS1"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Context^Kept"), std::string::npos) << dump;
    RemoveAcquisitionContext(Ko::Dicom::Dataset(nullptr));  // nothing to do, no crash
}

}  // namespace
