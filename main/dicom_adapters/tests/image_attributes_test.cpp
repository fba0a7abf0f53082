// The image attributes record against a python3 struct writer of its layout
// fed with pydicom's values, and the coding tables as one table of cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_attributes.h"
#include "pixel_test_support.h"

namespace {

using Ko::Dicom::Dataset;

TEST(ImageAttributes, EqualsTheStructWriterByteForByte)
{
    // The pydicom peer must be there before the script runs, since the script makes both the DICOM
    // file and the expected bytes.
    QM_REQUIRE_PEER(qm::test::HavePydicom(), "python3-pydicom");
    qm::test::TempFolder folder;
    const std::string fixture = (folder / "attributes.dcm").string();
    const std::string expected = (folder / "expected.bin").string();
    int status = 0;
    const std::string log = qm::test::Capture(
        qm::test::Python() + " " + qm::test::DataFile("make_attributes_fixture.py") + " " + fixture + " " + expected,
        &status);
    ASSERT_EQ(status, 0) << log;
    const Dataset d{Ko::Path(fixture.c_str())};
    ASSERT_TRUE(!!d);
    tagImageAttributes record;
    ASSERT_TRUE(FillImageAttributes(d, record));
    const qm::test::Samples want = qm::test::ReadBytes(expected);
    // The size check must be fatal: the loop indexes record.bytes by the size of the expected
    // data, and the last comparison reads up to byte 24992.
    ASSERT_EQ(want.size(), tagImageAttributes::kSize);
    for (size_t i = 0; i < want.size(); ++i)
        if (record.bytes[i] != want[i]) {
            // Stopping at the first difference keeps the log readable, since one field of the
            // wrong width shifts all that follow it.
            ADD_FAILURE() << "first difference at offset " << i << ": " << int(record.bytes[i]) << " instead of "
                          << int(want[i]);
            break;
        }
    // The plug-in part is the tail of the record: 24924 + 68 = 24992, the full size.
    EXPECT_EQ(std::memcmp(record.GetPlugInPart(), want.data() + 24924, 68), 0);
}

TEST(ImageAttributes, EmptyAndNullDatasets)
{
    tagImageAttributes record;
    // The marker byte serves twice. A null dataset has to fail without touching it, and the
    // successful fill that follows has to clear it, which the zero loop from byte 4 checks.
    record.bytes[100] = 7;
    EXPECT_FALSE(FillImageAttributes(Dataset(nullptr), record));
    EXPECT_EQ(record.bytes[100], 7);
    ASSERT_TRUE(FillImageAttributes(Dataset(), record));
    EXPECT_EQ(record.GetSizeWord(), 24992u);
    // The size word is little-endian: 24992 is 0x61A0, stored as A0 61 00 00.
    const uint8_t sizeWord[4] = {0xA0, 0x61, 0, 0};
    EXPECT_EQ(std::memcmp(record.bytes.data(), sizeWord, 4), 0);
    // The teeth record's own size word is the only other non-zero field.
    for (size_t i = 4; i < tagImageAttributes::kSize; ++i) {
        if (i != 24924) {
            EXPECT_EQ(record.bytes[i], 0) << i;
        }
    }
    EXPECT_EQ(record.bytes[24924], 40);

    const Dataset human;
    // The same record is filled again, so nothing may remain from the earlier fill. With the
    // species "human" the 72 bytes from 604 to 675 have to stay zero.
    SetDicomString(human, 0x00102201, "human", TRUE);
    SetDicomString(human, 0x00180060, "70", TRUE);
    SetDicomString(human, 0x00181150, "0.5", TRUE);
    ASSERT_TRUE(FillImageAttributes(human, record));
    for (size_t i = 604; i < 676; ++i)
        EXPECT_EQ(record.bytes[i], 0) << i;
    double kvp = 0;
    // Offset 24908 is not a multiple of 8, so the double is copied out instead of being read
    // through a cast pointer.
    std::memcpy(&kvp, record.bytes.data() + 24908, 8);
    EXPECT_EQ(kvp, 70.0);
    // An exposure time of "0.5" leaves a zero here; it is not rounded up to 1.
    EXPECT_EQ(record.bytes[24904], 0);
}

TEST(ImageAttributes, CodingTables)
{
    struct Row {
        const char* what;
        int32_t got;
        int32_t expected;
    };
    // Orientation flags add up: R is 4, L is 8, A is 16 and P is 32, so "AR" gives 16 + 4 = 20 and
    // "PL" 32 + 8 = 40. Other letters add nothing, as in "RF" = 4. Orientation letters count in
    // upper case only, while the region, laterality, body part and view rows also accept lower
    // case. Unknown codes give 0.
    const Row rows[] = {
        {"region first", GetAnatomicRegionNumber("T-D4000"), 1},
        {"region jaw", GetAnatomicRegionNumber("t-d1213"), 42},
        {"region last", GetAnatomicRegionNumber("T-11167"), 96},
        {"region head", GetAnatomicRegionNumber("T-11100"), 76},
        {"region unknown", GetAnatomicRegionNumber("T-D1217"), 0},
        {"orientation AR", GetOrientationFlags("AR"), 20},
        {"orientation PR", GetOrientationFlags("PR"), 36},
        {"orientation AL", GetOrientationFlags("AL"), 24},
        {"orientation PL", GetOrientationFlags("PL"), 40},
        {"orientation LR", GetOrientationFlags("LR"), 12},
        {"orientation L", GetOrientationFlags("L"), 8},
        {"orientation R", GetOrientationFlags("RF"), 4},
        {"orientation A", GetOrientationFlags("A"), 16},
        {"orientation P", GetOrientationFlags("HP"), 32},
        {"orientation H", GetOrientationFlags("H"), 0},
        {"orientation lower case", GetOrientationFlags("ar"), 0},
        {"laterality b", GetLateralityNumber("b"), 3},
        {"laterality U", GetLateralityNumber("U"), 4},
        {"laterality X", GetLateralityNumber("X"), 0},
        {"body part skull", GetBodyPartNumber("Skull"), 1},
        {"body part arm", GetBodyPartNumber("ARM"), 25},
        {"body part jaw", GetBodyPartNumber("jaw"), 3},
        {"body part other", GetBodyPartNumber("TOOTH"), 0},
        {"view AP", GetViewNumber("ap"), 1},
        {"view LLO", GetViewNumber("LLO"), 8},
        {"view other", GetViewNumber("LATERAL"), 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.got, row.expected) << row.what;
}

}  // namespace
