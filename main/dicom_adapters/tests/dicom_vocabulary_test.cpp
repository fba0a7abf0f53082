// The words for the library's and the program's numbers, as one table, and
// the texts of tags, classes, elements and images.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/pixel_holders.h"

namespace {

using Ko::Dicom::Dataset;

// One row of the table: a label for the failure message, the call to make and the text it must
// return.
struct TextCase {
    const char* call;
    // A lambda rather than a ready text, so that the call runs in the loop, where a mismatch is
    // reported under its label.
    std::function<CString()> make;
    const char* expected;
};

TEST(DicomVocabulary, TableOfTexts)
{
    // Numbers without a word must come back inside the text, so a log still shows them. A VR code
    // holds its two letters with the first in the low byte: 0x4144 is D (0x44) then A (0x41), and
    // 0x5653, the letters SV, is reported as decimal 22099. Service types are bits: 5 is 1 + 4 and
    // names two services, while 0x10 matches none and is given in hex. A detail text with percent
    // signs must come through unchanged, and an unknown class gives its bare UID whatever the
    // pattern.
    const TextCase cases[] = {
        {"type 0", [] { return GetElementTypeName(0); }, "Null"},
        {"type 7", [] { return GetElementTypeName(7); }, "Image"},
        {"type 9", [] { return GetElementTypeName(9); }, "Unknown Element Type (9)"},
        {"vr DA", [] { return GetVrName(0x4144); }, "DA"},
        {"vr 0", [] { return GetVrName(0); }, "Invalid"},
        {"vr SV", [] { return GetVrName(0x5653); }, "Unknown VR (22099)"},
        {"vr SV description", [] { return GetVrDescription(0x5653); }, "Unknown VR (22099)"},
        {"vr 0 description", [] { return GetVrDescription(0); }, "Invalid VR"},
        {"vr SH", [] { return GetVrDescription(0x4853); }, "Short Text"},
        {"vr ST", [] { return GetVrDescription(0x5453); }, "Short Text"},
        {"vr SS", [] { return GetVrDescription(0x5353); }, "Signed Short "},
        {"vr UN", [] { return GetVrNameAndDescription(0x4E55); }, "UN - Unknown (Byte Array)"},
        {"vr SQ", [] { return GetVrNameAndDescription(0x5153); }, "SQ - Sequence"},
        {"format 0", [] { return GetPixelFormatName(0); }, "Unknown"},
        {"format grey 16", [] { return GetPixelFormatName(0x11010); }, "Grayscale(16)"},
        {"format RGBA float", [] { return GetPixelFormatName(0x134120); }, "RGBA(128f)"},
        {"format indexed", [] { return GetPixelFormatName(0x21008); }, "Unknown 135176"},
        {"job -200", [] { return GetJobStateName(-200); }, "Cancelled"},
        {"job 200", [] { return GetJobStateName(200); }, "OK"},
        {"job 7", [] { return GetJobStateName(7); }, "Unknown 7"},
        {"pdu 3", [] { return GetAssociationPduTypeName(3); }, "Reject"},
        {"pdu 4", [] { return GetAssociationPduTypeName(4); }, "Unknown 4"},
        {"context 4", [] { return GetPresentationContextResultName(4); }, "Transfer syntaxes not supported"},
        {"context 9", [] { return GetPresentationContextResultName(9); }, "Unknown reason (9)"},
        {"item 0x21", [] { return GetPresentationContextItemTypeName(0x21); }, "Response"},
        {"item 0x30", [] { return GetPresentationContextItemTypeName(0x30); }, "Unknown 0x30"},
        {"services 5", [] { return GetServiceTypeNames(0x5, ", "); }, "Data Storage, Worklist"},
        {"services 15", [] { return GetServiceTypeNames(0xF, "/"); }, "Data Storage/Data Retrieval/Worklist/Printer"},
        {"services 0x10", [] { return GetServiceTypeNames(0x10, ", "); }, "Unknown (10)"},
        {"encryption 2", [] { return GetEncryptionModeName(2); }, "TLS"},
        {"encryption 3", [] { return GetEncryptionModeName(3); }, "Unknown 3"},
        {"compression 4", [] { return GetCompressionKindName(4); }, "LS Lossless JPEG"},
        {"compression 7", [] { return GetCompressionKindName(7); }, "Lossy J2K"},
        {"compression 8", [] { return GetCompressionKindName(8); }, "Unknown 8"},
        {"transfer 1", [] { return GetTransferResultText(1, ""); }, "Success."},
        {"transfer 1 detail", [] { return GetTransferResultText(1, "Timeout"); }, "Success.  Timeout"},
        {"transfer 0 detail", [] { return GetTransferResultText(0, "Timeout"); }, "Timeout"},
        {"transfer 11", [] { return GetTransferResultText(11, nullptr); }, "User cancelled the operation."},
        {"transfer 12", [] { return GetTransferResultText(12, ""); }, ""},
        {"transfer percent", [] { return GetTransferResultText(6, "50% %s"); }, "Rejected by the server.  50% %s"},
        {"tag", [] { return FormatTag(0x00080018, ','); }, "0008,0018"},
        {"tag with name", [] { return FormatTagWithName(0x00080018); }, "(0008:0018) - SOPInstanceUID"},
        {"unknown tag", [] { return FormatTagWithName(0x00090010); }, "(0009:0010) - (0009,0010)"},
        {"program tag", [] { return LookupTagKeyword(0xC000000F); }, "KRM_ImageOperation"},
        {"class", [] { return FormatDicomClass("1.2.840.10008.1.2.1", "%n (%u)"); },
         "Explicit VR Little Endian (1.2.840.10008.1.2.1)"},
        {"class upper", [] { return FormatDicomClass("1.2.840.10008.1.2.1", "%N|%U"); },
         "EXPLICIT VR LITTLE ENDIAN|1.2.840.10008.1.2.1"},
        {"unknown class", [] { return FormatDicomClass("1.2.3.4", "%n (%u)"); }, "1.2.3.4"},
        {"unknown class name", [] { return GetDicomClassName("1.2.3.4"); }, "<Unknown Class '1.2.3.4'"},
        {"null dataset dump", [] { return FormatDatasetElementDump(Dataset(nullptr), 0x00100010); }, "<NULL Dataset>"},
        {"absent element dump", [] { return FormatDatasetElementDump(Dataset(), 0x00100010); }, "<NULL Element>"},
    };
    // The whole text is compared, including case, punctuation and trailing blanks, so a change of
    // wording in a helper needs the same change in its row.
    for (const TextCase& c : cases)
        EXPECT_EQ(c.make(), c.expected) << c.call;
    for (const unsigned long grey : {0x11008ul, 0x11010ul, 0x11120ul, 0x11140ul})
        EXPECT_TRUE(IsGrayscalePixelFormat(grey));
    // A colour format must be refused, so a test that accepted everything would fail here.
    EXPECT_FALSE(IsGrayscalePixelFormat(0x133008));
}

TEST(DicomVocabulary, ElementDumps)
{
    // Default construction gives a real, empty dataset, unlike Dataset(nullptr). The handle being
    // const doesn't stop the setters from adding elements.
    const Dataset d;
    // The backslash separates three values on the way in; the dump below joins them with a
    // semicolon and a blank.
    SetDicomStringList(d, 0x00080008, "ORIGINAL\\PRIMARY\\AXIAL", TRUE, "\\");
    SetDicomString(d, 0x00020010, "1.2.840.10008.1.2.1", TRUE);
    d.GetOrCreate(0x00082218).SetItem(0, Dataset());
    // GetOrCreate returns the sequence made in the line above, so this adds a second item to it,
    // and the dump counts two.
    d.GetOrCreate(0x00082218).SetItem(1, Dataset());
    EXPECT_EQ(FormatDatasetElementDump(d, 0x00080008),
              "(0008:0008) - ImageType   Type(String) VR(CS - Code String) Value(ORIGINAL; PRIMARY; AXIAL)");
    // A UID with a known name is shown as that name with the UID in brackets, not as the bare
    // value.
    EXPECT_EQ(FormatDatasetElementDump(d, 0x00020010),
              "(0002:0010) - TransferSyntaxUID   Type(String) VR(UI - UID) Value(Explicit VR Little Endian "
              "(1.2.840.10008.1.2.1))");
    // A sequence is summed up by its number of items; their contents are not listed.
    EXPECT_EQ(FormatDatasetElementDump(d, 0x00082218),
              "(0008:2218) - AnatomicRegionSequence   Type(Sequence) VR(SQ - Sequence) Value(<2 Item Sequence>)");
}

TEST(DicomVocabulary, ImageSummary)
{
    const Dataset d;
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(d, 0x00100010, "Doe^Jane", TRUE);
    SetDicomString(d, 0x00100020, "ID-7", TRUE);
    SetDicomString(d, 0x00080060, "IO", TRUE);
    SetDicomStringList(d, 0x00081030, "Bitewing\\Left", TRUE, "\\");
    // Three columns by two rows at one byte a pixel make exactly the 6 bytes passed on, with no
    // padding between rows.
    const uint8_t grey[6] = {1, 2, 3, 4, 5, 6};
    // The UID is the RLE Lossless transfer syntax, which is why the summary says RLE although the
    // pixels were given raw. The call is asserted because the size, depth and compression in the
    // summary depend on it.
    ASSERT_TRUE(SetDatasetBitmap(d, CreateBitmapFromPixels(3, 2, Ko::Gray8, 72, 72, grey, 6), "1.2.840.10008.1.2.5",
                                 FALSE));
    // The bitmap was made at 72 dpi; the summary must show the 100 x 200 set here afterwards.
    SetPixelSpacingFromDpi(d, 100, 200);
    // Gives the summary its Stamp Image part, which is absent for the empty dataset at the end.
    SetStampOrThumbnail(d, 1);
    EXPECT_EQ(FormatImageSummary(d, " | "),
              "UID: 1.2.840.10008.5.1.4.1.1.7 | Frames: 1 | Dimensions: 3 x 2 | Stamp Image: Yes | "
              "Photometric: Grayscale(8) | Bits Per Pixel: 8 | Resolution: 100 x 200 | Compression: RLE | "
              "Samples Per Pixel: 1 | Bits Allocated: 8 | Bits Stored: 8 | High Bit: 7");
    // The caller's separator stands between the fields only; the two values of the description are
    // still joined with a semicolon.
    EXPECT_EQ(FormatPatientStudySummary(d, ", "), "Name: Doe^Jane, ID: ID-7, Modality: IO, Description: Bitewing; Left");
    // A null handle gives no text at all, whereas an empty dataset gives a summary.
    EXPECT_EQ(FormatImageSummary(Dataset(nullptr), ", "), "");
    // Without elements the size and depth read as 0 and the resolution falls back to 150 x 150.
    // The UID, the stamp and the details from Samples Per Pixel on are left out rather than shown
    // empty.
    EXPECT_EQ(FormatImageSummary(Dataset(), ", "),
              "Frames: 0, Dimensions: 0 x 0, Photometric: None, Bits Per Pixel: 0, Resolution: 150 x 150, "
              "Compression: None");
}

}  // namespace
