/*
 * Translates between the program's compression kinds and DICOM transfer syntax UIDs, and
 * re-encodes a dataset from one syntax to another. Kinds and UIDs meet in one table, which the
 * lookups read in both directions. The ChangeImage functions all end in ChangeImageEncoding, which
 * does nothing when the syntax already matches and leaves a readable message in OSPLastError when
 * the change is refused.
 */
#include "dicom_adapters/image_compression.h"

#include <strings.h>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/pixel_holders.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

constexpr uint32_t kTransferSyntaxTag = 0x00020010;

// The position in this table is the numeric value of the CompressionKind, so the order must follow
// the enum: the UID ending in 4.70 at index 2 is read back as kind 2. The lookups below use a
// fixed bound of 8, which has to change with the table.
constexpr const char* kKindSyntaxes[] = {
    "1.2.840.10008.1.2.1",    "1.2.840.10008.1.2.5",    "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.50",
    "1.2.840.10008.1.2.4.80", "1.2.840.10008.1.2.4.81", "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.91",
};

// JPEG-LS is absent: new pixel data is never written under it directly.
constexpr const char* kEncodableSyntaxes[] = {
    "1.2.840.10008.1.2.1",    "1.2.840.10008.1.2",      "1.2.840.10008.1.2.1.99", "1.2.840.10008.1.2.4.50",
    "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.91", "1.2.840.10008.1.2.5",
};

// A null on either side is unequal, even to another null.
bool SameUid(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

}  // namespace

CompressionKind GetTransferSyntaxCompressionKind(const char* uid)
{
    for (int32_t kind = 0; kind < 8; ++kind)
        if (SameUid(uid, kKindSyntaxes[kind]))
            return static_cast<CompressionKind>(kind);
    return CompressionNone;
}

// A kind outside 0 to 7, such as -1, yields explicit VR little endian instead of null, so callers
// can use the result directly.
const char* GetCompressionKindTransferSyntax(int32_t kind)
{
    return kind >= 0 && kind < 8 ? kKindSyntaxes[kind] : kExplicitVrLittleEndianUid;
}

// Gives the syntax in which new pixel data can be created. JPEG-LS and unknown UIDs fall back to
// explicit VR little endian; a caller that wants JPEG-LS compares the result with its request and
// re-encodes afterwards.
const char* GetEncodableTransferSyntax(const char* uid)
{
    for (const char* encodable : kEncodableSyntaxes)
        if (SameUid(uid, encodable))
            return encodable;
    return kExplicitVrLittleEndianUid;
}

CompressionKind GetDatasetCompressionKind(const Ko::Dicom::Dataset& dataset)
{
    if (!dataset)
        return CompressionNone;
    return GetTransferSyntaxCompressionKind(GetDicomString(dataset, kTransferSyntaxTag));
}

// A null uid is compared as an empty string, so it matches a dataset that records no transfer
// syntax.
BOOL DatasetHasTransferSyntax(const Ko::Dicom::Dataset& dataset, const char* uid)
{
    if (!dataset)
        return FALSE;
    const CString present = GetDicomString(dataset, kTransferSyntaxTag);
    return SameUid(present, uid ? uid : "");
}

BOOL DatasetHasCompressionKind(const Ko::Dicom::Dataset& dataset, int32_t kind)
{
    return DatasetHasTransferSyntax(dataset, GetCompressionKindTransferSyntax(kind));
}

BOOL ChangeImageEncoding(const Ko::Dicom::Dataset& dataset, const char* uid)
{
    if (!dataset)
        return FALSE;
    CString current = GetDicomString(dataset, kTransferSyntaxTag);
    if (current.IsEmpty())
        current = "Unspecified";
    const char* target = uid ? uid : "";
    if (SameUid(current, target))
        return TRUE;
    if (SetDatasetTransferSyntax(dataset, target))
        return TRUE;
    // The library's error text is fetched before the formatting calls, so that they cannot replace
    // it. The casts below are needed because Format takes variable arguments and must be given
    // plain character pointers.
    const CString reason = GetKoLastErrorMessage();
    OSPLastError.Format(OSPTranslate("The encoding of the image could not be changed from %s to %s.  %s"),
                        static_cast<const char*>(FormatDicomClass(current, "%n (%u)")),
                        static_cast<const char*>(FormatDicomClass(target, "%n (%u)")),
                        static_cast<const char*>(reason));
    return FALSE;
}

BOOL ChangeImageEncodingToExplicit(const Ko::Dicom::Dataset& dataset)
{
    return ChangeImageEncoding(dataset, kExplicitVrLittleEndianUid);
}

BOOL ChangeImageCompression(const Ko::Dicom::Dataset& dataset, int32_t kind)
{
    return ChangeImageEncoding(dataset, GetCompressionKindTransferSyntax(kind));
}
