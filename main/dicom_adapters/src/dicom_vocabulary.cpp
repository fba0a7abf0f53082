/*
 * Turns DICOM and application codes into display text and builds one-line summaries of datasets
 * and elements. Small constant tables hold the names; the lookup functions search or index them
 * and fall back to a text with the raw number, so an unfamiliar code still shows up. Tag and UID
 * names come from the Ko dictionary instead. The formatting functions at the end combine these
 * lookups with the dataset helpers, and the summaries add their parts through AppendPart, which
 * leaves out empty values. Much of the text passes through OSPTranslate, but dictionary names, VR
 * letters and some fallbacks do not.
 */
#include "dicom_adapters/dicom_vocabulary.h"

#include "Ko/DicomDictionary.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_type.h"
#include "utility/translator.h"

namespace {

struct NamedCode {
    // Signed because the job states include negative codes.
    long code;
    const char* name;
};

struct VrText {
    // Two letters and the terminator, so the array can be used directly as a string.
    char letters[3];
    const char* description;
};

// The 31 VRs named; SH shares ST's description and SS keeps its blank.
constexpr VrText kVrTexts[] = {
    {"AE", "Application Entity Name"}, {"AS", "Age String"}, {"AT", "Attribute Tag"}, {"CS", "Code String"},
    {"DA", "Date"}, {"DS", "Decimal String"}, {"DT", "Date/Time"}, {"FD", "Double"}, {"FL", "Float"},
    {"IS", "Integer String"}, {"LO", "Long String"}, {"LT", "Long Text"}, {"OB", "Byte Array"},
    {"OD", "Double Array"}, {"OF", "Float Array"}, {"OL", "Long Array"}, {"OW", "Word Array"},
    {"PN", "Person Name"}, {"SH", "Short Text"}, {"SL", "Signed Long"}, {"SQ", "Sequence"},
    {"SS", "Signed Short "}, {"ST", "Short Text"}, {"TM", "Time"}, {"UC", "Unlimited Characters"},
    {"UI", "UID"}, {"UL", "Unsigned Long"}, {"UN", "Unknown (Byte Array)"}, {"UR", "URI"},
    {"US", "Unsigned Short"}, {"UT", "Unlimited Text"},
};

// The Grayscale entries are repeated as codes in IsGrayscalePixelFormat; a new one has to be added
// in both places.
constexpr NamedCode kPixelFormats[] = {
    {0x11008, "Grayscale(8)"}, {0x11010, "Grayscale(16)"}, {0x11120, "Grayscale(32f)"},
    {0x11140, "Grayscale(64f)"}, {0x33008, "BGR"}, {0x33010, "BGR(48)"}, {0x34008, "BGRA(32)"},
    {0x34010, "BGRA(64)"}, {0x133008, "RGB"}, {0x133010, "RGB(48)"}, {0x133120, "RGB(96f)"},
    {0x133140, "RGB(192f)"}, {0x134008, "RGBA(32)"}, {0x134010, "RGBA(64)"}, {0x134120, "RGBA(128f)"},
};

// Indexed by the numeric value of ValueKind, so the order is fixed. GetElementTypeName carries the
// count of 8 as a literal, which must follow if the table grows.
constexpr const char* kElementTypes[] = {"Null", "String", "Int", "UInt", "Real", "Sequence", "Blob", "Image"};
// Indexed by compression kind. The bound of 8 is a literal in GetCompressionKindName.
constexpr const char* kCompressionKinds[] = {"None",          "RLE",          "Lossless JPEG", "Lossy JPEG",
                                             "LS Lossless JPEG", "LS Lossy JPEG", "Lossless J2K", "Lossy J2K"};
// Indexed by result code. The empty entries at 0 and 2 keep the later texts at their positions and
// mark codes that have no message.
constexpr const char* kTransferResults[] = {
    "",
    "Success.",
    "",
    "Server could not be reached.",
    "Duplicate instance.",
    "Missing mandatory tags.",
    "Rejected by the server.",
    "Invalid DICOM file.",
    "File does not exist.",
    "Abstract was rejected by the server.",
    "Storage commitment check failed.",
    "User cancelled the operation.",
};

// Packs each entry's letters with the first in the low byte, so AE is compared as 0x4541. The
// whole number must match; extra high bits make the lookup fail.
const VrText* FindVr(long vr)
{
    for (const VrText& entry : kVrTexts)
        if (vr == (entry.letters[0] | (entry.letters[1] << 8)))
            return &entry;
    return nullptr;
}

// Returns null for an unlisted code and leaves the fallback text to the caller.
const char* FindName(const NamedCode* table, size_t count, long code)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].code == code)
            return table[i].name;
    return nullptr;
}

CString Translated(const char* text) { return OSPTranslate(text); }

// The format is translated before use, so each translation has to keep the one %ld that the
// argument matches.
CString TranslatedFormat(const char* format, long value)
{
    CString text;
    text.Format(OSPTranslate(format), value);
    return text;
}

CString UnknownNumber(unsigned long value)
{
    CString text;
    text.Format("Unknown %lu", value);
    return text;
}

// Adds a labelled value, or nothing at all if the value is empty, so no bare label or double
// separator appears. With ", " as separator, a name A, an empty ID and the modality CT give "Name:
// A, Modality: CT".
void AppendPart(CString& text, const char* separator, const char* format, const CString& value)
{
    if (value.IsEmpty())
        return;
    CString part;
    part.Format(OSPTranslate(format), static_cast<const char*>(value));
    if (!text.IsEmpty())
        text += separator ? separator : "";
    text += part;
}

CString FormatNumber(long value)
{
    CString text;
    text.Format("%ld", value);
    return text;
}

CString FormatPair(long a, long b)
{
    CString text;
    text.Format("%ld x %ld", a, b);
    return text;
}

}  // namespace

CString GetElementTypeName(long code)
{
    if (code >= 0 && code < 8)
        return Translated(kElementTypes[code]);
    return TranslatedFormat("Unknown Element Type (%ld)", code);
}

// Zero is handled apart from unlisted codes. The two letters are a standard code and so are
// returned untranslated.
CString GetVrName(long vr)
{
    if (vr == 0)
        return Translated("Invalid");
    if (const VrText* entry = FindVr(vr))
        return CString(entry->letters);
    return TranslatedFormat("Unknown VR (%ld)", vr);
}

CString GetVrDescription(long vr)
{
    if (vr == 0)
        return Translated("Invalid VR");
    if (const VrText* entry = FindVr(vr))
        return Translated(entry->description);
    return TranslatedFormat("Unknown VR (%ld)", vr);
}

// Gives for example "SQ - Sequence". Both halves have their own fallback, so 0 reads "Invalid -
// Invalid VR".
CString GetVrNameAndDescription(long vr)
{
    CString text;
    text.Format("%s - %s", static_cast<const char*>(GetVrName(vr)), static_cast<const char*>(GetVrDescription(vr)));
    return text;
}

CString GetPixelFormatName(unsigned long code)
{
    if (code == 0)
        return Translated("Unknown");
    if (const char* name = FindName(kPixelFormats, std::size(kPixelFormats), static_cast<long>(code)))
        return Translated(name);
    return UnknownNumber(code);
}

// Lists the same four codes that the name table labels Grayscale; any other code, including 0, is
// not grayscale.
BOOL IsGrayscalePixelFormat(unsigned long code)
{
    return code == 0x11008 || code == 0x11010 || code == 0x11120 || code == 0x11140;
}

CString GetJobStateName(long state)
{
    static constexpr NamedCode kStates[] = {{0, "Not Started"}, {100, "In Progress"}, {200, "OK"},
                                            {-200, "Cancelled"}, {-500, "Aborted"},   {500, "Failed"}};
    if (const char* name = FindName(kStates, std::size(kStates), state))
        return Translated(name);
    return UnknownNumber(static_cast<unsigned long>(state));
}

CString GetAssociationPduTypeName(unsigned long type)
{
    static constexpr const char* kTypes[] = {"Request", "Accept", "Reject"};
    // Types count from 1 and the table from 0, so type 2 reads entry 1, "Accept".
    if (type >= 1 && type <= 3)
        return Translated(kTypes[type - 1]);
    CString text;
    text.Format(OSPTranslate("Unknown %lu"), type);
    return text;
}

CString GetPresentationContextResultName(unsigned long result)
{
    static constexpr const char* kResults[] = {"Acceptance", "User rejection", "No reason",
                                               "Abstract syntax not supported", "Transfer syntaxes not supported"};
    if (result < 5)
        return Translated(kResults[result]);
    CString text;
    // The cast makes the argument match %u in the format.
    text.Format(OSPTranslate("Unknown reason (%u)"), static_cast<unsigned>(result));
    return text;
}

CString GetPresentationContextItemTypeName(unsigned long type)
{
    // These are the item types that the DICOM upper layer protocol gives to a proposed and an
    // answered presentation context.
    if (type == 0x20)
        return Translated("Request");
    if (type == 0x21)
        return Translated("Response");
    CString text;
    text.Format(OSPTranslate("Unknown 0x%lX"), type);
    return text;
}

// Joins the names of all set flags in table order: 0x5 gives Data Storage and Worklist. Unlisted
// bits show only when no listed one is set, and then as the whole value in hex; 0 gives "Unknown
// (0)".
CString GetServiceTypeNames(unsigned long flags, const char* separator)
{
    static constexpr NamedCode kServices[] = {
        {0x1, "Data Storage"}, {0x2, "Data Retrieval"}, {0x4, "Worklist"}, {0x8, "Printer"}};
    CString text;
    bool any = false;
    for (const NamedCode& service : kServices) {
        if (!(flags & static_cast<unsigned long>(service.code)))
            continue;
        // Tracks whether a name was added, so the separator stands only between names.
        if (any)
            text += separator ? separator : "";
        text += OSPTranslate(service.name);
        any = true;
    }
    if (!any)
        text.Format(OSPTranslate("Unknown (%lX)"), flags);
    return text;
}

CString GetEncryptionModeName(unsigned long mode)
{
    static constexpr const char* kModes[] = {"None", "General SSL", "TLS"};
    if (mode < 3)
        return CString(kModes[mode]);
    return UnknownNumber(mode);
}

CString GetCompressionKindName(unsigned long kind)
{
    if (kind < 8)
        return CString(kCompressionKinds[kind]);
    return UnknownNumber(kind);
}

// Combines the standard message with a detail text, two spaces apart. Either may be missing: an
// unlisted code with a detail gives the detail alone, and without one the result is empty.
CString GetTransferResultText(long code, const char* detail)
{
    CString text;
    // The range test has to come first, as it protects the table access that checks for a blank
    // entry.
    if (code >= 0 && code < static_cast<long>(std::size(kTransferResults)) && *kTransferResults[code])
        text = OSPTranslate(kTransferResults[code]);
    if (detail && *detail) {
        if (!text.IsEmpty())
            text += "  ";
        text += detail;
    }
    return text;
}

// Prints group and element as four hex digits each: 0x00280010 with ':' gives 0028:0010.
CString FormatTag(uint32_t tag, char separator)
{
    CString text;
    text.Format("%04X%c%04X", static_cast<unsigned>(tag >> 16), separator, static_cast<unsigned>(tag & 0xFFFF));
    return text;
}

// Returns the dictionary keyword, or the tag in brackets such as (0028,0010) when the lookup fails
// or has no keyword pointer. An empty keyword is passed on as it is.
CString LookupTagKeyword(uint32_t tag)
{
    Ko::Dicom::TagInfo info{};
    if (SUCCEEDED(Ko_LookupDicomTag(tag, nullptr, &info)) && info.keyword)
        return CString(info.keyword);
    CString text;
    text.Format("(%04X,%04X)", static_cast<unsigned>(tag >> 16), static_cast<unsigned>(tag & 0xFFFF));
    return text;
}

CString GetTagKeyword(uint32_t tag)
{
    CString keyword = LookupTagKeyword(tag);
    // A failed lookup already comes back as a bracketed number, so this covers only a dictionary
    // entry whose keyword is empty.
    if (keyword.IsEmpty())
        keyword.Format(OSPTranslate("Unknown Tag (%08lX)"), static_cast<unsigned long>(tag));
    return keyword;
}

CString FormatTagWithName(uint32_t tag)
{
    CString text;
    // For the patient name this gives "(0010:0010) - " followed by the keyword.
    text.Format("(%s) - %s", static_cast<const char*>(FormatTag(tag, ':')),
                static_cast<const char*>(GetTagKeyword(tag)));
    return text;
}

CString GetDicomClassName(const char* uid)
{
    Ko::Dicom::UidInfo info{};
    // A null UID is looked up as an empty string, and the text below treats it the same way.
    Ko::detail::TextArgument text(uid ? uid : "");
    if (Ko_LookupDicomUid(text.string, &info) == S_OK && info.name)
        return CString(info.name);
    CString unknown;
    // FormatDicomClass recognises a failed lookup by the words "Unknown Class" in this text, so
    // rewording it would break that test.
    unknown.Format("<Unknown Class '%s'", uid ? uid : "");
    return unknown;
}

// Fills a template with the name and UID of a class: %n is the name, %N the name in capitals, and
// %u or %U the UID. "%n (%u)" gives the name followed by the UID in brackets. If the name is
// unknown the template is ignored and the bare UID returned.
CString FormatDicomClass(const char* uid, const char* templateText)
{
    const CString name = GetDicomClassName(uid);
    // The capitals serve twice: for the search below, which then ignores case, and for %N.
    CString upper = name;
    upper.MakeUpper();
    if (name.IsEmpty() || upper.Find("UNKNOWN CLASS") >= 0)
        return CString(uid ? uid : "");
    CString text = templateText ? templateText : "";
    text.Replace("%n", name);
    text.Replace("%N", upper);
    text.Replace("%u", uid);
    text.Replace("%U", uid);
    return text;
}

// Formats the UID values of an element, or only the first if allValues is unset. A null element
// and one without values both give empty text.
CString GetElementUidText(const Ko::Dicom::Element& element, BOOL allValues, const char* separator,
                          const char* templateText)
{
    CString text;
    if (!element)
        return text;
    const UINT count = allValues ? element.GetCount() : (element.GetCount() > 0 ? 1 : 0);
    for (UINT i = 0; i < count; ++i) {
        const CString value = FormatDicomClass(qm::dicom::ToCString(element.GetString(i)), templateText);
        // The separator depends on the text so far, so empty values at the start leave no trace.
        // The loop in FormatElementDump goes by index and keeps their separators.
        if (!text.IsEmpty())
            text += separator ? separator : "";
        text += value;
    }
    return text;
}

// The order of the calls is the order of the output. Attributes that are absent or empty drop out
// through AppendPart, so a sparse dataset gives a short line and a null one an empty text.
CString FormatPatientStudySummary(const Ko::Dicom::Dataset& dataset, const char* separator)
{
    CString text;
    if (!dataset)
        return text;
    AppendPart(text, separator, "Name: %s", GetDicomString(dataset, 0x00100010));
    AppendPart(text, separator, "ID: %s", GetDicomString(dataset, 0x00100020));
    AppendPart(text, separator, "Modality: %s", GetDicomString(dataset, 0x00080060));
    AppendPart(text, separator, "Date: %s", FormatImageDateTime(dataset, ""));
    AppendPart(text, separator, "Description: %s", GetDicomString(dataset, 0x00081030, TRUE, "; "));
    return text;
}

// Numbers formatted here are never empty, so frames, dimensions, bits per pixel and resolution
// always appear, even as 0. The attributes read by tag drop out when they have no text.
CString FormatImageSummary(const Ko::Dicom::Dataset& dataset, const char* separator)
{
    CString text;
    if (!dataset)
        return text;
    AppendPart(text, separator, "UID: %s", GetDicomString(dataset, 0x00080016));
    AppendPart(text, separator, "Frames: %s", FormatNumber(static_cast<long>(GetDatasetFrameCount(dataset))));
    const auto size = GetDatasetImageSizePair(dataset);
    AppendPart(text, separator, "Dimensions: %s",
               FormatPair(static_cast<long>(size.first), static_cast<long>(size.second)));
    // Added by hand because the text has no value to insert. It appears only for a stamp or
    // thumbnail; there is no matching "No".
    if (IsStampOrThumbnail(dataset)) {
        if (!text.IsEmpty())
            text += separator ? separator : "";
        text += OSPTranslate("Stamp Image: Yes");
    }
    AppendPart(text, separator, "Photometric: %s", GetDatasetPixelFormatName(dataset));
    AppendPart(text, separator, "Bits Per Pixel: %s", FormatNumber(static_cast<long>(GetDatasetBitsPerPixel(dataset))));
    long dpiX = 0;
    long dpiY = 0;
    GetPixelSpacing(dataset, dpiX, dpiY);
    AppendPart(text, separator, "Resolution: %s", FormatPair(dpiX, dpiY));
    AppendPart(text, separator, "Compression: %s", GetCompressionKindName(GetDatasetCompressionKind(dataset)));
    AppendPart(text, separator, "Samples Per Pixel: %s", GetDicomString(dataset, 0x00280002));
    AppendPart(text, separator, "Bits Allocated: %s", GetDicomString(dataset, 0x00280100));
    AppendPart(text, separator, "Bits Stored: %s", GetDicomString(dataset, 0x00280101));
    AppendPart(text, separator, "High Bit: %s", GetDicomString(dataset, 0x00280102));
    return text;
}

// Describes one element on a single line in the layout that LogElement writes, but as a returned
// string and without following sequence items.
CString FormatElementDump(const Ko::Dicom::Element& element)
{
    if (!element)
        return CString("<NULL Element>");
    const long kind = static_cast<long>(element.GetValueKind());
    CString value;
    // The cases are ValueKind numbers and line up with the positions in kElementTypes: 0 Null, 5
    // Sequence, 6 Blob, 7 Image.
    switch (kind) {
    case 7: value = "<Image>"; break;
    case 6: value = "<Data Blob>"; break;
    case 0: value = "<Null>"; break;
    case 5: value.Format("<%lu Item Sequence>", static_cast<unsigned long>(element.GetCount())); break;
    default:
        for (UINT i = 0; i < element.GetCount(); ++i) {
            const CString one = qm::dicom::ToCString(element.GetString(i));
            if (i > 0)
                value += "; ";
            // Only UID values are looked up and shown with their class name; other values are
            // printed as read.
            value += element.GetVR() == qm::dicom::VrCode("UI") ? FormatDicomClass(one, "%n (%u)") : one;
        }
        break;
    }
    CString text;
    text.Format("%s   Type(%s) VR(%s) Value(%s)", static_cast<const char*>(FormatTagWithName(element.GetTag())),
                static_cast<const char*>(GetElementTypeName(kind)),
                static_cast<const char*>(GetVrNameAndDescription(element.GetVR())), static_cast<const char*>(value));
    return text;
}

// Tells a null dataset from a null element: the first is reported here, the second by
// FormatElementDump.
CString FormatDatasetElementDump(const Ko::Dicom::Dataset& dataset, uint32_t tag)
{
    if (!dataset)
        return CString("<NULL Dataset>");
    return FormatElementDump(dataset.GetElement(tag));
}
