// Image wrappers over real files: lazy frames whose identifiers survive
// re-decoding, a frame that cannot be decoded, saves that DCMTK and pydicom
// read back with the source pixels, and a print page made from an image.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/uid_generation.h"
#include "pixel_test_support.h"
#include "utility/last_error.h"

namespace {

using qm::test::Capture;

// The progress callback is a bare function with no context argument, so its count lives in a
// global. Each measured load must zero it first. The comma expression raises the count and still
// returns 0.
int g_progressCalls = 0;
int32_t CountProgress(double) { return ++g_progressCalls, 0; }

// The folder belongs to the fixture object and gtest makes a new object for each test, so a test
// may write or damage files without touching another test's copies.
class WrapperFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HavePydicom() && qm::test::HaveCommand("dcmcrle"), "python3-pydicom and dcmtk");
        int status = 0;
        Capture(qm::test::Python() + " " + qm::test::DataFile("make_pixel_fixtures.py") + " " + Dir(), &status);
        // A fatal failure in SetUp keeps the test body from running, so no test works on fixture
        // files that were only partly made.
        ASSERT_EQ(status, 0);
    }
    std::string Dir() const { return m_folder.path().string(); }
    std::string Path(const char* name) const { return Dir() + "/" + name; }
    // Callers that judge by exit code pass status, as corrupt and pixels-equal do; the show call
    // leaves it null and reads the returned text.
    std::string Helper(const std::string& arguments, int* status = nullptr) const
    {
        return Capture(qm::test::Python() + " " + qm::test::DataFile("wrapper_files.py") + " " + arguments, status);
    }

    qm::test::TempFolder m_folder;
};

TEST_F(WrapperFiles, FramesAreDecodedLazilyAndKeepTheirIdentifiersThroughReloads)
{
    CKoDicomImageWrapper wrapper;
    ASSERT_TRUE(wrapper.LoadFromFile(Path("grey8.dcm").c_str())) << OSPLastError.GetString();
    EXPECT_EQ(wrapper.fileName, CString(Path("grey8.dcm").c_str()));
    // Loading the file decodes nothing: there are no frame objects until LoadImages is called.
    EXPECT_EQ(wrapper.GetFrameCount(), 0);
    g_progressCalls = 0;
    ASSERT_EQ(wrapper.LoadImages(CountProgress), 3u);
    EXPECT_EQ(g_progressCalls, 3);
    // Already decoded: no decoding and no progress, even after a change.
    ASSERT_TRUE(AppendFrameToDataset(wrapper, wrapper, 0, FALSE));
    g_progressCalls = 0;
    // The answer stays 3 although a frame has just been appended to the dataset, because it counts
    // the frame objects already held.
    EXPECT_EQ(wrapper.LoadImages(CountProgress), 3u);
    EXPECT_EQ(g_progressCalls, 0);
    // The frame count changed under the frames: refused, frames untouched.
    CKoDicomImageWrapperIObject* const before = wrapper.GetFrame(0);
    // A refusal returns 0, yet the old frame objects stay usable, so a caller must not read 0 as
    // "no frames left".
    EXPECT_EQ(wrapper.ReloadImages(nullptr, TRUE), 0u);
    EXPECT_STREQ(OSPLastError, "Image data changed in the target file.");
    EXPECT_EQ(wrapper.GetFrame(0), before);

    // The first wrapper's frames no longer agree with its dataset, so the reloads that should
    // succeed need a second wrapper.
    CKoDicomImageWrapper fresh;
    ASSERT_TRUE(fresh.LoadFromFile(Path("grey8.dcm").c_str()));
    ASSERT_EQ(fresh.LoadImages(nullptr), 3u);
    const uint64_t ids[3] = {fresh.GetFrameId(0), fresh.GetFrameId(1), fresh.GetFrameId(2)};
    // A set drops duplicates, so a size of 3 proves that the three identifiers differ.
    EXPECT_EQ(std::set<uint64_t>(ids, ids + 3).size(), 3u);
    for (INT_PTR i = 0; i < wrapper.GetFrameCount(); ++i)
        EXPECT_FALSE(fresh.HasFrameId(wrapper.GetFrameId(i))) << "two wrappers of one file share an identifier";
    // The middle frame is selected so that a selection that is lost, shifted by one or spread to
    // all frames shows up in the loop below.
    fresh.SelectFrame(1, true, TRUE);

    // In place: the same frame objects with new images.
    CKoDicomImageWrapperIObject* const frame1 = fresh.GetFrame(1);
    // Kept only as an address to compare. It must not be read after the reload, which puts another
    // image in the frame.
    const COIPImage* const oldImage = frame1->image;
    ASSERT_EQ(fresh.ReloadImages(nullptr, TRUE), 3u);
    EXPECT_EQ(fresh.GetFrame(1), frame1);
    EXPECT_NE(fresh.GetFrameImage(1), oldImage);
    // Not in place: new frame objects under the old identifiers and selections.
    ASSERT_EQ(fresh.ReloadImages(nullptr, FALSE), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fresh.GetFrameId(i), ids[i]);
        EXPECT_EQ(fresh.GetFrame(i)->frameIndex, i);
        EXPECT_EQ(fresh.GetFrame(i)->selected, i == 1);
    }
    // The lookup must lead to the new object: a caller that keeps an identifier instead of a
    // pointer survives this kind of reload.
    EXPECT_EQ(fresh.FindFrameById(ids[2]), fresh.GetFrame(2));
    EXPECT_EQ(fresh.GetFirstSelectedFrameId(), ids[1]);
    // The thumbnail is made once.
    COIPImage* const thumbnail = fresh.GetFrameThumbnail(0);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(fresh.GetFrameThumbnail(0), thumbnail);
    // Index 3 is one past the last frame and gives null.
    EXPECT_EQ(fresh.GetFrameThumbnail(3), nullptr);
}

TEST_F(WrapperFiles, AFrameThatCannotBeDecodedIsSkippedAndTheOthersKeepTheirIndex)
{
    int status = 0;
    // RLE stores each frame in a fragment of its own, so one frame can be damaged while its
    // neighbours still decode.
    Capture("dcmcrle " + Path("grey8.dcm") + " " + Path("rle.dcm"), &status);
    ASSERT_EQ(status, 0);
    Helper("corrupt " + Path("rle.dcm") + " " + Path("bad.dcm") + " 1", &status);
    ASSERT_EQ(status, 0);
    CKoDicomImageWrapper wrapper;
    ASSERT_TRUE(wrapper.LoadFromFile(Path("bad.dcm").c_str()));
    // The result counts the frames that were decoded, not those in the dataset: 3 frames less the
    // damaged one gives 2.
    ASSERT_EQ(wrapper.LoadImages(nullptr), 2u);
    EXPECT_EQ(wrapper.GetFrame(0)->frameIndex, 0);
    // Position and frameIndex part ways here: position 1 holds dataset frame 2. Code that goes
    // back to the dataset must use frameIndex.
    EXPECT_EQ(wrapper.GetFrame(1)->frameIndex, 2);
}

TEST_F(WrapperFiles, LoadAndSaveFailuresLeaveTheirMessages)
{
    CKoDicomImageWrapper wrapper;
    EXPECT_FALSE(wrapper.LoadFromFile(Path("missing.dcm").c_str()));
    // Find returning 0 means the message begins with this text; what follows it is left open.
    EXPECT_TRUE(CString(OSPLastError).Find("The file could not be loaded.  ") == 0) << OSPLastError.GetString();
    // After a failed load the wrapper holds no dataset, and the next two calls must cope with that
    // by returning 0 and false.
    EXPECT_EQ(wrapper.Get(), nullptr);
    EXPECT_EQ(wrapper.LoadImages(nullptr), 0u);
    EXPECT_FALSE(wrapper.SaveAs(Path("x.dcm").c_str()));

    ASSERT_TRUE(wrapper.LoadFromFile(Path("grey8.dcm").c_str()));
    // The path treats a regular file as a folder, so the save fails whatever rights the test runs
    // with.
    EXPECT_FALSE(wrapper.SaveAs((Dir() + "/grey8.dcm/inside").c_str()));
    EXPECT_TRUE(CString(OSPLastError).Find("The file could not be saved.  ") == 0) << OSPLastError.GetString();
    // The dataset is still loaded, so the missing name alone makes Save refuse.
    wrapper.fileName.Empty();
    EXPECT_FALSE(wrapper.Save());
    EXPECT_STREQ(OSPLastError, "The image wrapper did not contain an existing image filename");
}

TEST_F(WrapperFiles, SavesReadInDcmtkAndPydicomWithTheSourcePixels)
{
    struct Case {
        const char* source;
        int kind;  // -1: SaveAs
        // dcmdump prints a known UID as an equals sign and its name, hence the leading sign in the
        // expected texts.
        const char* transferSyntax;
    };
    // Only lossless kinds can stand here, because the pixels are compared with the source for
    // equality.
    const Case cases[] = {
        {"grey8.dcm", -1, "=LittleEndianExplicit"},
        {"grey8.dcm", CompressionRle, "=RLELossless"},
        {"rgb.dcm", CompressionRle, "=RLELossless"},
        {"grey12.dcm", CompressionLosslessJpeg, "=JPEGLossless"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " kind " + std::to_string(c.kind));
        CKoDicomImageWrapper wrapper;
        ASSERT_TRUE(wrapper.LoadFromFile(Path(c.source).c_str()));
        // All four cases write to this one name, so from the second case on the save must replace
        // an existing file.
        const std::string saved = Path("saved.dcm");
        ASSERT_TRUE(c.kind < 0 ? wrapper.SaveAs(saved.c_str()) : wrapper.SaveAsWithCompression(saved.c_str(), c.kind))
            << OSPLastError.GetString();
        // Saving under another name does not move the wrapper to that file: fileName still names
        // the source.
        EXPECT_EQ(wrapper.fileName, CString(Path(c.source).c_str()));
        int status = 0;
        const std::string dump = Capture("dcmdump -M +P 0002,0010 " + saved, &status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(dump.find(c.transferSyntax), std::string::npos) << dump;
        Helper("pixels-equal " + Path(c.source) + " " + saved, &status);
        EXPECT_EQ(status, 0) << "pixels differ from the source";
    }
}

TEST_F(WrapperFiles, APrintPageFromAnImageCarriesTheMetaIdentityAndPixels)
{
    // The root must be set before GenerateUid and the save, since the expected class and instance
    // UIDs below are built on it.
    SetOrganisationUidRoot("1.2.826.0.1.3680043.2.1143");
    qm::test::MarkerImage marker = qm::test::MakeMarkerImage(8);
    const CString study = GenerateUid();
    const CString series = study + ".1";
    tagKoDicomImageFromImage record;
    // The marker gives up ownership, because the page's frame goes on to hold this very image, as
    // the pointer check below shows. The marker's expected values remain usable.
    record.image = marker.image.release();
    record.sopClassUid = "1.2.840.10008.5.1.4.1.1.1";
    record.studyInstanceUid = study;
    record.seriesInstanceUid = series;
    record.compressionKind = CompressionLosslessJpeg;
    CKoDicomImageWrapper page;
    page.CreateFromImage(record);
    ASSERT_NE(page.Get(), nullptr);
    // The frame is there at once, with no call to LoadImages.
    ASSERT_EQ(page.GetFrameCount(), 1);
    EXPECT_EQ(page.GetFrameImage(0), record.image);
    EXPECT_FALSE(page.Save());
    EXPECT_STREQ(OSPLastError, "The image wrapper did not contain an existing image filename");
    const std::string file = Path("page.dcm");
    ASSERT_TRUE(page.SaveAs(file.c_str())) << OSPLastError.GetString();

    const std::string shown = Helper("show " + file);
    // A closing line break pins the end of a value: without it, the class UID ending in 1.1.1
    // would also match one ending in 1.1.1.1. The instance UID has a generated tail, so only its
    // root and the following dot are checked.
    const std::string expected[] = {
        "SourceApplicationEntityTitle=ORVANE-2",
        "ImplementationClassUID=1.2.826.0.1.3680043.2.1143\n",
        "ImplementationVersionName=ORVANE-2",
        "TransferSyntaxUID=1.2.840.10008.1.2.4.70",
        "SOPClassUID=1.2.840.10008.5.1.4.1.1.1\n",
        std::string("StudyInstanceUID=") + study.GetString() + "\n",
        std::string("SeriesInstanceUID=") + series.GetString() + "\n",
        "SOPInstanceUID=1.2.826.0.1.3680043.2.1143.",
        "Rows=5",
        "Columns=7",
    };
    for (const std::string& line : expected)
        EXPECT_NE(shown.find(line), std::string::npos) << line << " not in\n" << shown;
    // Builds one line of comma-separated values in the order of marker.expected. The line break
    // added in the search also rules out surplus values at the end.
    std::string pixels = "pixels=";
    for (size_t i = 0; i < marker.expected.size(); ++i)
        pixels += (i ? "," : "") + std::to_string(marker.expected[i]);
    EXPECT_NE(shown.find(pixels + "\n"), std::string::npos) << shown;
}

TEST(ImageWrapper, TheInstanceUidTextIsARootUpTo29CharactersAndTheUidBeyond)
{
    SetOrganisationUidRoot("1.2.826.0.1.3680043.2.1143");
    const std::string root29 = "1.2.826.0.1.3680043.2.1143.99";
    const std::string uid30 = "1.2.826.0.1.3680043.2.1143.999";
    // Guards the literal itself: the test means something only if this text sits exactly on the
    // limit and the other is one character over it.
    ASSERT_EQ(root29.size(), 29u);
    for (const std::string& text : {root29, uid30}) {
        CKoDicomImageWrapper wrapper;
        tagKoDicomImageFromImage record;
        record.image = qm::test::MakeMarkerImage(24).image.release();
        record.sopClassUid = "1.2.840.10008.5.1.4.1.1.7";
        record.sopInstanceUidOrRoot = text.c_str();
        wrapper.CreateFromImage(record);
        const CString uid = GetDicomString(wrapper, 0x00080018);
        if (text.size() > 29) {
            EXPECT_EQ(uid, CString(text.c_str()));
        } else {
            EXPECT_EQ(uid.Find((text + ".").c_str()), 0) << uid.GetString();
            // The root's 29 characters and the dot make 30, so a longer result proves that
            // something was generated after the dot.
            EXPECT_GT(uid.GetLength(), 30);
        }
    }
    // A record with no image leaves the wrapper empty, with neither dataset nor frame.
    CKoDicomImageWrapper empty;
    tagKoDicomImageFromImage none;
    empty.CreateFromImage(none);
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_EQ(empty.GetFrameCount(), 0);
}

TEST(ImageWrapper, AttachSharesTheDatasetAndResetClearsEverything)
{
    Ko::Dicom::Dataset dataset;
    CKoDicomImageWrapper wrapper;
    EXPECT_EQ(wrapper.Get(), nullptr);
    wrapper.AttachWithFileName(dataset, "/images/a.dcm");
    // Everything is set away from its cleared state first, so the checks after Reset cannot pass
    // by default.
    wrapper.selected = wrapper.modified = wrapper.retrieved = wrapper.sameTeethSeries = true;
    wrapper.marks = 5;
    wrapper.sourceName = "<Local Database>";
    // Written through the wrapper and read through the first handle: both must refer to one
    // dataset, not to copies.
    SetDicomString(wrapper, 0x00080018, "1.2.3", TRUE);
    EXPECT_EQ(GetDicomString(dataset, 0x00080018), CString("1.2.3"));
    EXPECT_TRUE(wrapper.MatchesSopInstanceUid("1.2.3"));
    wrapper.Attach(wrapper);  // its own handle: keeps the dataset
    EXPECT_EQ(wrapper.Get(), dataset.Get());
    // Attach without a name also drops the name given earlier, so the dataset is no longer tied to
    // that file.
    EXPECT_TRUE(wrapper.fileName.IsEmpty());
    wrapper.Reset();
    EXPECT_EQ(wrapper.Get(), nullptr);
    EXPECT_FALSE(wrapper.selected || wrapper.modified || wrapper.retrieved || wrapper.sameTeethSeries);
    EXPECT_EQ(wrapper.marks, 0u);
    EXPECT_TRUE(wrapper.sourceName.IsEmpty());
    // The same UID matched before Reset; with no dataset the answer is a plain false.
    EXPECT_FALSE(wrapper.MatchesSopInstanceUid("1.2.3"));
}

}  // namespace
