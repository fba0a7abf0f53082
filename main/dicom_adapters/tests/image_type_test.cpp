/*
 * Checks how the image type element and the program's own markers are read, written and removed.
 * Most cases work on datasets in memory: a helper builds one from a text of image type values, a
 * reader or setter runs on it, and the result is read back as one string. The setters change the
 * dataset in place, so several steps in a test build on what earlier ones left behind. The last
 * test writes a file and lets dcmdump show the stored elements, independent of the readers here.
 */
#include "dicom_adapters/image_type.h"

#include <gtest/gtest.h>

#include "dicom_adapters/dicom_values.h"
#include "dicom_test_support.h"

namespace {

using Ko::Dicom::Dataset;

// An empty text leaves the element out altogether. The texts hold no semicolon, so the list call
// sees a single piece, whose backslashes are DICOM's own delimiter between values.
Dataset WithImageType(const char* values)
{
    Dataset d;
    if (*values)
        SetDicomStringList(d, 0x00080008, values, TRUE, ";");
    return d;
}

// Joining with a bar keeps empty values visible: an empty third value shows as two bars in a row.
CString ImageTypeText(const Dataset& d) { return GetDicomString(d, 0x00080008, TRUE, "|"); }

TEST(ImageType, ParsingAndTests)
{
    const Dataset derived = WithImageType("DERIVED\\SECONDARY\\AXIAL\\GHOSTED");
    EXPECT_TRUE(IsImageDerived(derived));
    EXPECT_TRUE(IsImageGhosted(derived));
    EXPECT_FALSE(IsImageRetaken(derived));
    EXPECT_TRUE(HasPrimaryOrSecondaryImageType(derived));
    EXPECT_TRUE(ImageTypeMatches(derived, "derived", "secondary", "axial", "ghosted"));

    const Dataset ghosted = WithImageType("ghosted");
    CString v1, v2, v3;
    CStringArray extra;
    // A lone marker does not take the place of the first value: it lands in the extra terms, in
    // upper case, and the first two values stay empty.
    EXPECT_TRUE(ParseImageType(ghosted, v1, v2, v3, extra));
    EXPECT_STREQ(v1, "");
    EXPECT_STREQ(v2, "");
    ASSERT_EQ(extra.GetSize(), 1);
    EXPECT_STREQ(extra[0], "GHOSTED");
    EXPECT_FALSE(HasPrimaryOrSecondaryImageType(ghosted));

    // The two values are found by their meaning and not by their position.
    const Dataset swapped = WithImageType("PRIMARY\\ORIGINAL");
    EXPECT_TRUE(IsImageOriginal(swapped));
    EXPECT_TRUE(IsImagePrimary(swapped));
    EXPECT_FALSE(ParseImageType(Dataset(), v1, v2, v3, extra));
    EXPECT_FALSE(IsImageGhosted(Dataset(nullptr)));
}

TEST(ImageType, Setters)
{
    struct Case {
        const char* before;
        std::function<BOOL(const Dataset&)> set;
        const char* after;
    };
    // The marker belongs in the fourth place, so a missing third value is filled with an empty
    // one. Only one marker fits: GHOSTED replaces RETAKEN, and an empty term clears it but keeps
    // the empty places. Unusable input such as "processed" falls back to DERIVED and PRIMARY.
    const Case cases[] = {
        {"ORIGINAL\\PRIMARY", SetImageGhosted, "ORIGINAL|PRIMARY||GHOSTED"},
        {"ORIGINAL\\PRIMARY\\\\RETAKEN", SetImageGhosted, "ORIGINAL|PRIMARY||GHOSTED"},
        {"ORIGINAL\\PRIMARY\\\\GHOSTED", [](const Dataset& d) { return SetImageTypeTerm(d, ""); },
         "ORIGINAL|PRIMARY||"},
        {"ORIGINAL\\PRIMARY", SetImageDerived, "DERIVED|PRIMARY"},
        {"", [](const Dataset& d) { return SetImageType(d, "processed", "", nullptr, nullptr); }, "DERIVED|PRIMARY"},
        {"ORIGINAL\\SECONDARY\\AXIAL", SetImageRetaken, "ORIGINAL|SECONDARY|AXIAL|RETAKEN"},
    };
    for (const Case& c : cases) {
        const Dataset d = WithImageType(c.before);
        EXPECT_TRUE(c.set(d)) << c.before;
        EXPECT_STREQ(ImageTypeText(d), c.after) << c.before;
    }
}

TEST(ImageType, RetakeReasonsAndProgramElements)
{
    Dataset d;
    SetDicomString(d, 0x00204000, "Scan 1", TRUE);
    EXPECT_TRUE(SetRetakenReason(d, "", FALSE));
    // An existing comment is kept and the remark is appended after a semicolon. An empty reason
    // becomes a placeholder, without the quotes that a given reason gets.
    EXPECT_STREQ(GetDicomString(d, 0x00204000, TRUE, "|"), "Scan 1; Retaken for: <Unknown Reason>");
    Dataset separate;
    EXPECT_TRUE(SetRetakenReason(separate, "blurred", TRUE));
    EXPECT_STREQ(GetDicomString(separate, 0x00204000), "Retaken for: 'blurred'");

    // A calibration stored as DS becomes an FD.
    d.GetOrCreate(0xC0000006, qm::dicom::VrCode("DS")).SetString(0, "0.5");
    EXPECT_TRUE(SetImageCalibrationScale(d, 0.125));
    EXPECT_EQ(d.GetElement(0xC0000006).GetVR(), qm::dicom::VrCode("FD"));
    EXPECT_DOUBLE_EQ(GetImageCalibrationScale(d), 0.125);
    EXPECT_TRUE(HasImageCalibrationScale(d));

    const BYTE labels[] = {9, 8, 7};
    EXPECT_TRUE(SetImageLabelData(d, labels, 3));
    UINT length = 0;
    const auto copy = GetImageLabelData(d, length);
    ASSERT_EQ(length, 3u);
    EXPECT_EQ(copy[2], 7);
    // A length of zero removes the element instead of storing an empty one.
    EXPECT_TRUE(SetImageLabelData(d, labels, 0));
    EXPECT_FALSE(HasImageLabelData(d));

    EXPECT_FALSE(IsStampOrThumbnail(d));
    EXPECT_TRUE(SetStampOrThumbnail(d, 1));
    EXPECT_TRUE(IsStampOrThumbnail(d));
    EXPECT_EQ(d.GetElement(0xC000000E).GetVR(), qm::dicom::VrCode("SL"));

    // Program elements go at every depth; the sequences stay.
    Dataset item;
    // The nested item holds one program element and one ordinary code, so the test can tell
    // removal of the group from removal of the whole item.
    item.GetOrCreate(0xC0000007).SetBytes(labels, 3);
    item.GetOrCreate(0x00080100).SetString(0, "T-11170");
    d.GetOrCreate(0x00082218).SetItem(0, item);
    RemoveProgramGroupElements(d);
    EXPECT_FALSE(d.Contains(0xC0000006));
    EXPECT_FALSE(d.Contains(0xC000000E));
    ASSERT_TRUE(d.Contains(0x00082218));
    EXPECT_FALSE(d.GetElement(0x00082218).GetItem(0).Contains(0xC0000007));
    EXPECT_TRUE(d.GetElement(0x00082218).GetItem(0).Contains(0x00080100));
}

TEST(ImageType, WrittenMarkersAsDcmdumpShowsThem)
{
    QM_REQUIRE_PEER(qm::test::HaveCommand("dcmdump"), "dcmtk (dcmdump)");
    qm::test::TempFolder folder;
    Dataset d = WithImageType("ORIGINAL\\PRIMARY");
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.1", TRUE);
    SetDicomString(d, 0x00080018, "1.2.826.0.1.3680043.2.1143.5", TRUE);
    ASSERT_TRUE(SetImageGhosted(d));
    ASSERT_TRUE(SetRetakenReason(d, "motion", TRUE));
    ASSERT_TRUE(SetImageCalibrationScale(d, 0.25));
    const std::string path = (folder / "markers.dcm").string();
    ASSERT_TRUE(qm::test::WriteDataset(d, path));
    // +L makes dcmdump print long values in full, so the searched texts are not cut off.
    const std::string dump = qm::test::Capture("dcmdump +L " + path);
    for (const char* line : {"(0008,0008) CS [ORIGINAL\\PRIMARY\\\\GHOSTED]", "(0020,4000) LT [Retaken for: 'motion']",
                             "(c000,0006) FD 0.25"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

}  // namespace
