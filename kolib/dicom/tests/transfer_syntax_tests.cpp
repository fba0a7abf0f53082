// The transfer-syntax table and its lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Ko/DicomDictionary.h"
#include "Ko/Error.h"
#include "kocore/strings.h"
#include "kodicom/dictionary.h"
#include "kodicom/transfer_syntax.h"

namespace transfer_syntax_tests {

using ko::dicom::find_transfer_syntax;

// Checks that a UID text leads to the right transfer-syntax record, through the internal lookup
// and through the exported function. Each TxCase row gives a UID and its expected traits in field
// order, and the parameterized Lookup test runs once per row. The remaining tests often compare
// addresses instead of contents, because a lookup returns a pointer to the table's own record: the
// same syntax reached by text, by iteration or by a named accessor has to be one object.
struct TxCase {
    const char* uid;
    uint32_t explicitVr;
    uint32_t compression;
    uint32_t bigEndian;
    uint32_t deflated;
    uint32_t codec;
    int32_t encoderMode;
};

class TransferSyntaxTraits : public ::testing::TestWithParam<TxCase> {};

TEST_P(TransferSyntaxTraits, Lookup)
{
    const TxCase& c = GetParam();
    const ko::dicom::transfer_syntax* tx = find_transfer_syntax(c.uid);
    ASSERT_NE(tx, nullptr) << c.uid;
    EXPECT_STREQ(tx->uid, c.uid);
    EXPECT_EQ(tx->explicitVr, c.explicitVr);
    EXPECT_EQ(tx->is_explicit_vr(), c.explicitVr == 1);
    EXPECT_EQ(tx->compression, c.compression);
    // Encapsulation follows from compression alone. The deflated syntax has compression 0 and so
    // counts as native, although its data set is compressed as a whole.
    EXPECT_EQ(tx->is_encapsulated(), c.compression != 0);
    EXPECT_EQ(tx->bigEndian, c.bigEndian);
    EXPECT_EQ(tx->deflated, c.deflated);
    EXPECT_EQ(tx->codec, c.codec);
    EXPECT_EQ(tx->encoder.mode, c.encoderMode);

    // The test owns this string and frees it at the end. The checks in between are EXPECT, not
    // ASSERT, so a failure does not return early and leak it.
    KoString* text = Vu::NewString(std::string_view(c.uid));
    Ko::Dicom::TxInfo info{};
    EXPECT_EQ(Ko_LookupDicomTx(text, &info), S_OK);
    EXPECT_EQ(info.explicitVr, static_cast<int32_t>(c.explicitVr));
    EXPECT_EQ(info.compression, static_cast<int32_t>(c.compression));
    Ko_FreeString(text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TransferSyntaxTraits,
    ::testing::Values(TxCase{"1.2.840.10008.1.2", 0, 0, 0, 0, 6, 1}, TxCase{"1.2.840.10008.1.2.1", 1, 0, 0, 0, 6, 1},
                      TxCase{"1.2.840.10008.1.2.1.99", 1, 0, 0, 1, 6, 1},
                      TxCase{"1.2.840.10008.1.2.2", 1, 0, 1, 0, 6, 1},
                      TxCase{"1.2.840.10008.1.2.4.50", 1, 1, 0, 0, 1, 0},
                      TxCase{"1.2.840.10008.1.2.4.55", 1, 1, 0, 0, 1, 2},
                      TxCase{"1.2.840.10008.1.2.4.57", 1, 1, 0, 0, 1, 3},
                      TxCase{"1.2.840.10008.1.2.4.64", 1, 1, 0, 0, 1, 0},
                      TxCase{"1.2.840.10008.1.2.4.66", 1, 1, 0, 0, 1, 3},
                      TxCase{"1.2.840.10008.1.2.4.70", 1, 1, 0, 0, 1, 3},
                      TxCase{"1.2.840.10008.1.2.4.80", 1, 2, 0, 0, 5, 0},
                      TxCase{"1.2.840.10008.1.2.4.81", 1, 2, 0, 0, 5, 1},
                      TxCase{"1.2.840.10008.1.2.4.90", 1, 3, 0, 0, 4, -1},
                      TxCase{"1.2.840.10008.1.2.4.93", 1, 3, 0, 0, 4, -1},
                      TxCase{"1.2.840.10008.1.2.4.94", 1, 5, 0, 0, 0, -1},
                      TxCase{"1.2.840.10008.1.2.4.100", 1, 6, 0, 0, 0, -1},
                      TxCase{"1.2.840.10008.1.2.4.106", 1, 7, 0, 0, 0, -1},
                      TxCase{"1.2.840.10008.1.2.4.108", 1, 8, 0, 0, 0, -1},
                      TxCase{"1.2.840.10008.1.2.5", 1, 4, 0, 0, 6, 2}));

TEST(TransferSyntax, CodecSettings)
{
    const auto* lossless = find_transfer_syntax("1.2.840.10008.1.2.4.70");
    EXPECT_EQ(lossless->encoder.predictor, 1);
    const auto* nearLossless = find_transfer_syntax("1.2.840.10008.1.2.4.81");
    EXPECT_EQ(nearLossless->encoder.allowedError, 3);
    EXPECT_EQ(find_transfer_syntax("1.2.840.10008.1.2")->decoder.mode, 1);
    EXPECT_EQ(find_transfer_syntax("1.2.840.10008.1.2.5")->decoder.mode, 2);
    // Encoder and decoder modes are separate settings: this syntax has encoder mode 0 in the table
    // above but decoder mode -1.
    EXPECT_EQ(find_transfer_syntax("1.2.840.10008.1.2.4.50")->decoder.mode, -1);
}

TEST(TransferSyntax, TableCoversTheRegistry)
{
    // Every transfer syntax of the UID dictionary but the MIME, XML and Papyrus forms.
    EXPECT_EQ(ko::dicom::transfer_syntaxes().size(), 40u);
    for (const auto& tx : ko::dicom::transfer_syntaxes()) {
        // Comparing addresses also catches a duplicate UID, since two rows with the same text
        // cannot both be the one that is found.
        EXPECT_EQ(find_transfer_syntax(tx.uid), &tx);
        const ko::dicom::uid_entry* entry = ko::dicom::lookup_uid(tx.uid);
        ASSERT_NE(entry, nullptr) << tx.uid;
        EXPECT_EQ(entry->kind, 0x80u);
    }
}

TEST(TransferSyntax, UnknownTexts)
{
    // These are near misses for a parser that works on digits. The colon follows '9' in ASCII, so
    // read as a digit it is worth ten, and "4:" would give 4 * 10 + 10 = 50, the ending of JPEG
    // baseline. The seventeen nines do not fit in 32 bits. Others stop early, end in a dot, carry
    // a trailing letter or have another root.
    for (const char* text : {"1.2.840.10008.1.20", "1.2.840.10008.1.2.6.1", "1.2.840.10008.1", "1.2.840.10008.1.",
                             "1.2.840.10008.1.2.4.4:", "1.2.840.10008.1.2.4.50x", "1.2.840.10008.1.3",
                             "1.2.840.10008.1.2.99999999999999999", "", "2.16.840.1.2"})
        EXPECT_EQ(find_transfer_syntax(text), nullptr) << text;
    EXPECT_EQ(find_transfer_syntax(nullptr, 0), nullptr);
    // A NUL pad is part of the text: the reader strips it first.
    EXPECT_EQ(find_transfer_syntax(std::string_view("1.2.840.10008.1.2.1\0", 20)), nullptr);
    EXPECT_EQ(find_transfer_syntax(std::string_view("1.2.840.10008.1.2.1\0", 19)),
              &ko::dicom::explicit_vr_little_endian());
}

TEST(TransferSyntax, DotsAreNotSignificant)
{
    // A match therefore does not prove that the text equals the record's uid; code that needs the
    // exact spelling has to compare it or take uid from the record.
    EXPECT_EQ(find_transfer_syntax("1.2.840.10008.1.2.4.5.0"), &ko::dicom::jpeg_baseline());
}

TEST(TransferSyntax, SharedRecords)
{
    EXPECT_STREQ(ko::dicom::implicit_vr_little_endian().uid, "1.2.840.10008.1.2");
    EXPECT_STREQ(ko::dicom::explicit_vr_little_endian().uid, "1.2.840.10008.1.2.1");
    EXPECT_STREQ(ko::dicom::jpeg_baseline().uid, "1.2.840.10008.1.2.4.50");
    EXPECT_STREQ(ko::dicom::jpeg_ls_lossless().uid, "1.2.840.10008.1.2.4.80");
    EXPECT_STREQ(ko::dicom::jpeg_2000_lossless().uid, "1.2.840.10008.1.2.4.90");
    EXPECT_STREQ(ko::dicom::rle_lossless().uid, "1.2.840.10008.1.2.5");
}

TEST(TransferSyntax, ExportFailures)
{
    Ko::Dicom::TxInfo info{};
    EXPECT_EQ(Ko_LookupDicomTx(nullptr, &info), E_INVALIDARG);
    KoString* papyrus = Vu::NewString(std::string_view("1.2.840.10008.1.20"));
    EXPECT_EQ(Ko_LookupDicomTx(papyrus, &info), E_INVALIDARG);
    // The error object is made after the failing call and picks up what that call recorded, so no
    // other call should come between them.
    Ko::Error error;
    EXPECT_EQ(error->GetCode(), E_INVALIDARG);
    EXPECT_EQ(Ko_LookupDicomTx(papyrus, nullptr), E_INVALIDARG);
    Ko_FreeString(papyrus);
}

}  // namespace transfer_syntax_tests
