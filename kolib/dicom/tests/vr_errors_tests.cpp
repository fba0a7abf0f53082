// VR traits and the DICOM error codes.
#include <gtest/gtest.h>

#include <string>

#include "Ko/Error.h"
#include "kocore/error.h"
#include "kodicom/errors.h"
#include "kodicom/vr.h"

namespace vr_errors_tests {

using ko::dicom::vr_code;

// Checks the traits looked up from a two-letter VR, and the path of a DICOM error number from its
// message through a thrown exception to the recorded error. The VR tests turn letters into a
// 16-bit code with vr_code, and that code is the key for length class, maximum length and,
// together with the tag, storage kind. The error tests rely on one shared category object, which
// gives a number its text and marks it as a DICOM error.
TEST(Vr, LengthClass)
{
    for (const char* name : {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"})
        EXPECT_EQ(ko::dicom::vr_length_class(vr_code(name[0], name[1])), 4) << name;
    for (const char* name : {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FD", "FL", "IS", "LO", "LT", "PN", "SH",
                             "SL", "SS", "ST", "TM", "UI", "UL", "US"})
        EXPECT_EQ(ko::dicom::vr_length_class(vr_code(name[0], name[1])), 2) << name;
    // A code of zero, meaning no VR at all, gets the short class, while letters that form no known
    // VR get 0. Callers can tell the two apart.
    EXPECT_EQ(ko::dicom::vr_length_class(0), 2);
    for (const char* name : {"XX", "ob", "QQ", "O\0"})
        EXPECT_EQ(ko::dicom::vr_length_class(vr_code(name[0], name[1])), 0) << name;
    // The first letter goes into the low byte: 'O' is 0x4F and 'B' is 0x42, giving 0x424F. That is
    // what a little-endian 16-bit read of the two letters in a file yields.
    EXPECT_EQ(vr_code('O', 'B'), 0x424F);
}

TEST(Vr, MaxLength)
{
    struct Case {
        const char* vr;
        int32_t bytes;
    };
    // The value -1 stands both for a VR without a limit here, such as UT, and for the unknown ZZ,
    // so it cannot be used to detect a bad VR.
    for (const Case& c : {Case{"AE", 16}, Case{"AS", 4}, Case{"CS", 16}, Case{"DA", 8}, Case{"DS", 16},
                          Case{"DT", 26}, Case{"IS", 12}, Case{"LO", 64}, Case{"LT", 10240}, Case{"PN", 1024},
                          Case{"SH", 16}, Case{"ST", 1024}, Case{"TM", 14}, Case{"UI", 64}, Case{"UT", -1},
                          Case{"UC", -1}, Case{"UR", -1}, Case{"OB", -1}, Case{"ZZ", -1}})
        EXPECT_EQ(ko::dicom::vr_max_length(vr_code(c.vr[0], c.vr[1])), c.bytes) << c.vr;
}

TEST(Vr, StorageKind)
{
    using ko::dicom::value_type;
    struct Case {
        uint32_t tag;
        const char* vr;
        value_type type;
    };
    // The tag matters as well as the VR: OW is fragments at (7FE0,0010) but uint16 at (6000,3000).
    // (0028,7FE0) has 7FE0 as its element number, not its group, and must not be taken for pixel
    // data. DS stays text although it holds numbers.
    for (const Case& c : {Case{0x00100010, "PN", value_type::text}, Case{0x00091001, "UN", value_type::uint8},
                          Case{0x00280010, "US", value_type::uint16}, Case{0x00281050, "DS", value_type::text},
                          Case{0x00200032, "DS", value_type::text}, Case{0x00189219, "SS", value_type::int16},
                          Case{0x00000000, "UL", value_type::uint32}, Case{0x00209165, "AT", value_type::uint32},
                          Case{0x00186020, "SL", value_type::int32}, Case{0x00720082, "SV", value_type::int64},
                          Case{0x00720083, "UV", value_type::uint64}, Case{0x00189087, "FD", value_type::float64},
                          Case{0x00460018, "FL", value_type::float32}, Case{0x00081140, "SQ", value_type::items},
                          Case{0x7FE00010, "OW", value_type::fragments}, Case{0x7FE00008, "OF", value_type::fragments},
                          Case{0x7FE00009, "OD", value_type::fragments}, Case{0x00287FE0, "UR", value_type::text},
                          Case{0x60003000, "OW", value_type::uint16}, Case{0x00660023, "OL", value_type::uint32},
                          Case{0x00000000, "XX", value_type::none}})
        EXPECT_EQ(ko::dicom::value_storage_kind(c.tag, vr_code(c.vr[0], c.vr[1])), c.type) << c.vr;
    // No VR gives int8, unlike the unknown letters XX above, which give none.
    EXPECT_EQ(ko::dicom::value_storage_kind(0x00100010, 0), value_type::int8);
}

TEST(DicomErrors, Messages)
{
    const std::error_category& category = ko::dicom::dicom_category();
    EXPECT_STREQ(category.name(), "dicom");
    EXPECT_EQ(category.message(1), "Invalid preamble");
    EXPECT_EQ(category.message(3), "Invalid VR");
    EXPECT_EQ(category.message(16), "Invalid message encoding");
    EXPECT_EQ(category.message(20), "Type mismatch");
    EXPECT_EQ(category.message(23), "Invalid image format");
    EXPECT_EQ(category.message(24), "Unexpected error");
    EXPECT_EQ(category.message(0), "Unexpected error");
    EXPECT_EQ(std::error_code(ko::dicom::errc::invalid_image).message(), "Invalid image");
}

TEST(DicomErrors, ThrownAndRecorded)
{
    try {
        ko::dicom::throw_error(ko::dicom::errc::unknown_transfer_syntax);
        FAIL() << "no exception";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), 10);
        // Standard error categories are equal only when they are the same object, so
        // dicom_category has to return one instance.
        EXPECT_EQ(&error.code().category(), &ko::dicom::dicom_category());
        EXPECT_STREQ(error.what(), "Unknown transfer syntax");
    }
    // The lambda has no return statement, which is valid only because throw_error does not come
    // back. The HRESULT is just E_FAIL; the number 22 survives in the recorded error.
    const HRESULT result = Vu::Guarded([]() -> HRESULT { ko::dicom::throw_error(22); });
    EXPECT_EQ(result, E_FAIL);
    Ko::Error error;
    ASSERT_NE(error.Get(), nullptr);
    EXPECT_EQ(error->GetCode(), 22);
    EXPECT_EQ(error->GetCategory(), Ko::ErrorCategoryDicom);
}

}  // namespace vr_errors_tests
