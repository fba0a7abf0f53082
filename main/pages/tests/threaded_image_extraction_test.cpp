// The parallel decoding of a wrapper list against pydicom's reading of the
// same files (decoded by DCMTK's tools), the worker count, and the cases in
// which nothing is decoded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "configuration/program_configuration.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging/image.h"
#include "pages/retrieved_images_settings.h"
#include "pages/threaded_image_extraction.h"
#include "page_test_files.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace {

using qm::pages::GetRetrievedImagesSettings;

// The table separates three outcomes: a whole number that can be read is held to 1..64, unreadable
// text gives 1, and an unset variable falls back to the hardware count. "12x" expects 1 and not
// 12, so a numeric prefix is not enough, and the twenty-digit value expects 1 where 100000 expects
// 64.
TEST(ThreadedExtraction, WorkerCountFollowsTheProcessorVariable)
{
    qm::test::SavedEnvironment saved({"NUMBER_OF_PROCESSORS"});
    // The standard lets hardware_concurrency return 0 when the count is unknown, which is why the
    // unset row expects at least 1.
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"8", 8}, {"1", 1}, {"0", 1}, {"not a number", 1}, {"", 1}, {"-4", 1}, {"12x", 1}, {"64", 64},
        // Clamped: the variable is outside input, and each worker is a thread.
        {"100000", 64}, {"99999999999999999999", 1},
        {nullptr, hardware < 1 ? 1 : (hardware > 64 ? 64 : hardware)},
    };
    for (const Case& c : cases) {
        // A null value stands for an absent variable, which differs from the empty string: ""
        // expects 1, absent expects the bounded hardware count.
        if (c.value)
            setenv("NUMBER_OF_PROCESSORS", c.value, 1);
        else
            unsetenv("NUMBER_OF_PROCESSORS");
        EXPECT_EQ(GetExtractionWorkerCount(), c.expected) << (c.value ? c.value : "unset");
    }
}

// Gives each test its own folder of generated images and a fixed worker setting. The configuration
// is global, so TearDown has to put back what the tests change.
class ThreadedExtractionFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
        ASSERT_TRUE(qm::test::MakePageFiles("extraction", folder.path().string()));
        // Eight workers on every machine, so the 18-image list below outnumbers them whatever the
        // hardware.
        setenv("NUMBER_OF_PROCESSORS", "8", 1);
        savedCt = theConfiguration.m_ctImageOption;
        savedPrevent = theConfiguration.m_preventCtProcessing;
    }
    void TearDown() override
    {
        theConfiguration.m_ctImageOption = savedCt;
        theConfiguration.m_preventCtProcessing = savedPrevent;
        // Set to 1 and not to a saved value; the last row of WhatIsLeftUndecoded leaves it at 0.
        theConfiguration.m_multiThreadedDicomProcessing = 1;
    }
    std::string File(const char* name) const { return (folder.path() / name).string(); }

    // Built with the fixture, before SetUp overwrites the variable.
    qm::test::SavedEnvironment saved{"NUMBER_OF_PROCESSORS"};
    qm::test::TempFolder folder{"qm-extraction"};
    // GoogleTest runs TearDown even when SetUp stops early, so these initial values are what it
    // writes back if the saving lines were not reached.
    int32_t savedCt = 0;
    int32_t savedPrevent = 1;
};

TEST_F(ThreadedExtractionFiles, EveryFrameEqualsTheReferenceDecoding)
{
    const char* files[] = {"jpeg_lossless.dcm", "jpeg_ls.dcm", "jpeg_2000.dcm"};
    CKoDicomImageWrapperList list;
    // More images than workers, so workers are reused.
    for (int copy = 0; copy < 6; ++copy)
        for (const char* file : files)
            ASSERT_NE(list.AddFromFile(File(file).c_str()), nullptr) << file;
    ExtractImagesThreaded(&list, FALSE);
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        // Relies on the list keeping the order of adding: image 7 is files[1], the second file of
        // the third round.
        const char* file = files[i % 3];
        SCOPED_TRACE(file);
        CKoDicomImageWrapper reference;
        ASSERT_TRUE(reference.LoadFromFile((File(file) + ".plain.dcm").c_str()));
        // Without a decoded reference, two empty images would compare as equal.
        ASSERT_GT(reference.LoadImages(nullptr), 0u);
        // Must stop the test on a mismatch, because the loop below uses the reference's count to
        // index the list's frames.
        ASSERT_EQ(list[i]->GetFrameCount(), reference.GetFrameCount());
        for (INT_PTR f = 0; f < reference.GetFrameCount(); ++f)
            EXPECT_TRUE(qm::test::SamePixels(list[i]->GetFrameImage(f), reference.GetFrameImage(f))) << "frame " << f;
    }
}

TEST_F(ThreadedExtractionFiles, ReloadKeepsFrameIdentitiesAndSelections)
{
    CKoDicomImageWrapperList list;
    for (int copy = 0; copy < 4; ++copy)
        ASSERT_NE(list.AddFromFile(File("jpeg_ls.dcm").c_str()), nullptr);
    ExtractImagesThreaded(&list, FALSE);
    std::vector<uint64_t> ids;
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        // Guards the use of frame 1, the middle one of three, here and after the reload.
        ASSERT_EQ(list[i]->GetFrameCount(), 3);
        ids.push_back(list[i]->GetFrameId(1));
        list[i]->SelectFrame(1, true, TRUE);
    }
    // The second pass runs with TRUE over images that already have frames; identity and selection
    // set before it must still be found afterwards.
    ExtractImagesThreaded(&list, TRUE);
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        EXPECT_EQ(list[i]->GetFrameId(1), ids[static_cast<size_t>(i)]);
        EXPECT_TRUE(list[i]->GetFrame(1)->selected);
    }
}

// Only the second row leaves the CT alone while decoding the rest: it needs both display option 1
// and prevention on. Prevention with option 0, or option 3 without prevention, still decodes it.
// With multi-threading off neither image is decoded.
TEST_F(ThreadedExtractionFiles, WhatIsLeftUndecoded)
{
    struct Case {
        const char* name;
        BOOL multiThreaded;
        int32_t ctDisplay;
        int32_t preventCt;
        bool ctDecoded;
        bool othersDecoded;
    } cases[] = {
        {"CT shown as images, extraction prevented", TRUE, 0, 1, true, true},
        {"CT volumes in a viewer, extraction prevented", TRUE, 1, 1, false, true},
        {"CT volumes in a viewer, extraction allowed", TRUE, 3, 0, true, true},
        {"multi-threading off", FALSE, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theConfiguration.m_multiThreadedDicomProcessing = c.multiThreaded ? 1 : 0;
        theConfiguration.m_ctImageOption = c.ctDisplay;
        theConfiguration.m_preventCtProcessing = c.preventCt;
        // A fresh list for each row, so a frame count above 0 can only come from this row's call.
        CKoDicomImageWrapperList list;
        ASSERT_NE(list.AddFromFile(File("ct.dcm").c_str()), nullptr);
        ASSERT_NE(list.AddFromFile(File("jpeg_lossless.dcm").c_str()), nullptr);
        ExtractImagesThreaded(&list, FALSE);
        EXPECT_EQ(list[0]->GetFrameCount() > 0, c.ctDecoded);
        EXPECT_EQ(list[1]->GetFrameCount() > 0, c.othersDecoded);
    }
    // A null list has no result to check; the call just has to return.
    ExtractImagesThreaded(nullptr, FALSE);
}

}  // namespace
