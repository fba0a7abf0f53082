/*
 * Writes datasets, image properties and network associations to a text log as indented blocks.
 * Each public block prints a title, then its details one step further in, with a short marker line
 * in place of null input. Datasets go from LogDataset to LogDatasetElements to LogElement, which
 * calls LogDatasetElements again for sequence items until an indent limit stops it. Associations
 * go down through their request and response data to the single presentation contexts. The methods
 * test IsOpen before reading anything, so calls on a closed log cost little and write nothing.
 */
#include "dicom_adapters/dicom_logging.h"

#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_type.h"
#include "utility/folders_names.h"
#include "utility/translator.h"

namespace {

using Ko::Dicom::Dataset;
using Ko::Dicom::Element;
using Ko::Dicom::ValueKind;

constexpr int kStep = 5;
// Bounds the recursion as well as the layout. Elements of a dataset logged at indent 0 start at 5
// and each sequence level adds 10, so levels at 5, 15, 25, 35 and 45 are printed and the one at 55
// is cut off.
constexpr int kDeepestIndent = 50;
// VR codes with the first letter in the low byte, to compare directly with GetVR: UI is 0x4955 and
// SQ is 0x5153.
constexpr uint16_t kUi = 'U' | ('I' << 8), kSq = 'S' | ('Q' << 8);

CString YesNo(BOOL value) { return OSPTranslate(value ? "Yes" : "No"); }

// Gives the value part of an element line. Kinds without plain text become placeholders, UIDs are
// shown with their names, and the rest is joined by GetElementText.
CString ValueText(const Element& element)
{
    switch (element.GetValueKind()) {
    case ValueKind::Fragments: return "<Image>";
    case ValueKind::Bytes: return "<Data Blob>";
    case ValueKind::None: return "<Null>";
    case ValueKind::Sequence: {
        CString text;
        text.Format("<%lu Item Sequence>", static_cast<unsigned long>(element.GetCount()));
        return text;
    }
    default: break;
    }
    if (element.GetVR() != kUi)
        return GetElementText(element, TRUE, "; ");
    CString text;
    for (UINT i = 0; i < element.GetCount(); ++i) {
        const CString uid = qm::dicom::ToCString(element.GetString(i));
        // The test is on the index and not on the text so far, so an empty first value still
        // leaves its separator and the positions of the values stay readable.
        if (i)
            text += "; ";
        text += FormatDicomClass(uid, "%n (%u)");
    }
    return text;
}

// The format must hold exactly one %s, since the value is passed as a plain string pointer.
CString Field(const char* format, const CString& value)
{
    CString text;
    text.Format(format, value.GetString());
    return text;
}

// A string out of the library; a failed read is the empty text.
template <class Getter>
CString Read(Getter getter)
{
    Ko::String text;
    if (FAILED(getter(text.ReleaseAndGetAddressOf())))
        return CString();
    return qm::dicom::ToCString(text);
}

// Always prints both name and UID. An unregistered UID therefore appears as the unknown-class text
// followed by the UID, where FormatDicomClass would give the bare UID.
CString SyntaxText(const CString& uid)
{
    CString text;
    text.Format("%s (%s)", GetDicomClassName(uid).GetString(), uid.GetString());
    return text;
}

}  // namespace

CKoDicomLogging::~CKoDicomLogging() = default;

void CKoDicomLogging::Line(int indent, const CString& text) { LogTextIndented(indent, text); }

// Mixes values worked out by the dataset helpers, such as frames, dimensions and compression, with
// raw attributes read by tag at the end. A null dataset gives the title and one marker line.
void CKoDicomLogging::LogImageInfo(int indent, const char* title, const Dataset& dataset)
{
    if (!IsOpen())
        return;
    Line(indent, title ? title : "");
    const int in = indent + kStep;
    if (!dataset) {
        Line(in, "NULL DS");
        return;
    }
    CString text;
    text.Format("Frames: %ld", static_cast<long>(GetDatasetFrameCount(dataset)));
    Line(in, text);
    const auto [width, height] = GetDatasetImageSizePair(dataset);
    text.Format("Dimensions: %ld x %ld", static_cast<long>(width), static_cast<long>(height));
    Line(in, text);
    // Zeroed first so that the line prints defined numbers even if no spacing is written back.
    long dpiX = 0, dpiY = 0;
    GetPixelSpacing(dataset, dpiX, dpiY);
    text.Format("Resolution: %ld x %ld", dpiX, dpiY);
    Line(in, text);
    Line(in, Field("Stamp?: %s", YesNo(IsStampOrThumbnail(dataset))));
    Line(in, Field("Photometric: %s", GetDatasetPixelFormatName(dataset)));
    Line(in, Field("Compression: %s", GetCompressionKindName(GetDatasetCompressionKind(dataset))));
    text.Format("Bits Per Pixel: %ld", static_cast<long>(GetDatasetBitsPerPixel(dataset)));
    Line(in, text);
    Line(in, Field("Samples Per Pixel: %s", GetDicomString(dataset, 0x00280002)));
    Line(in, Field("Bits Allocated: %s", GetDicomString(dataset, 0x00280100)));
    Line(in, Field("Bits Stored: %s", GetDicomString(dataset, 0x00280101)));
    Line(in, Field("High Bit: %s", GetDicomString(dataset, 0x00280102)));
}

// With full unset only the title is written, which suits a log that just records that a dataset
// passed by. A null dataset is reported in both cases.
void CKoDicomLogging::LogDataset(int indent, const char* title, const Dataset& dataset, BOOL full)
{
    if (!IsOpen())
        return;
    Line(indent, title ? title : "");
    if (!dataset)
        Line(indent + kStep, "NULL DS");
    else if (full)
        LogDatasetElements(indent + kStep, dataset, TRUE);
}

// Each dataset becomes a numbered block one step in. Its elements then start at indent + 10
// instead of indent + 5, so from indent 0 the limit leaves four levels (10, 20, 30, 40) and not
// five.
void CKoDicomLogging::LogDatasetList(int indent, const char* title, const std::vector<Dataset>& datasets, BOOL full)
{
    if (!IsOpen())
        return;
    Line(indent, title ? title : "");
    if (datasets.empty()) {
        Line(indent + kStep, "No datasets");
        return;
    }
    for (size_t i = 0; i < datasets.size(); ++i) {
        CString heading;
        heading.Format("Dataset #%lu", static_cast<unsigned long>(i + 1));
        LogDataset(indent + kStep, heading, datasets[i], full);
    }
}

// The indent test is what ends the recursion for deeply nested data. The heading of a sequence
// item is written by LogElement before this check, so at the limit the heading appears without its
// elements.
void CKoDicomLogging::LogDatasetElements(int indent, const Dataset& dataset, BOOL recurse)
{
    if (!IsOpen() || !dataset || indent >= kDeepestIndent)
        return;
    for (UINT i = 0; i < dataset.GetCount(); ++i)
        LogElement(indent, dataset.GetAt(i), recurse);
}

// Writes one line for the element and, if asked, its sequence items. The line layout matches that
// of FormatElementDump; keep the two in step if their output is to be compared.
void CKoDicomLogging::LogElement(int indent, const Element& element, BOOL recurse)
{
    if (!IsOpen() || !element)
        return;
    CString text;
    text.Format("%s   Type(%s) VR(%s) Value(%s)", FormatTagWithName(element.GetTag()).GetString(),
                GetElementTypeName(static_cast<long>(element.GetValueKind())).GetString(),
                GetVrNameAndDescription(element.GetVR()).GetString(), ValueText(element).GetString());
    Line(indent, text);
    // The VR decides about descending, not the value kind that ValueText looks at.
    if (!recurse || element.GetVR() != kSq)
        return;
    for (UINT i = 0; i < element.GetCount(); ++i) {
        const Dataset item = element.GetItem(i);
        CString heading;
        heading.Format("Sequence Item #%lu (%lu Elements)", static_cast<unsigned long>(i + 1),
                       static_cast<unsigned long>(item.GetCount()));
        Line(indent + kStep, heading);
        // Two steps in, because the item heading already takes the first one.
        LogDatasetElements(indent + 2 * kStep, item, TRUE);
    }
}

// Prints the request and the response as two blocks of the same shape. Each is read on its own, so
// a failure of one does not hide the other.
void CKoDicomLogging::LogAssociation(int indent, const char* title, const Ko::Dicom::Association& association)
{
    if (!IsOpen())
        return;
    Line(indent, title ? title : "");
    if (!association) {
        Line(indent + kStep, "NULL Association");
        return;
    }
    Ko::Dicom::AssociationData request, response;
    // A failed read leaves the handle empty, which the block shows as such.
    association->GetRequest(request.ReleaseAndGetAddressOf());
    association->GetResponse(response.ReleaseAndGetAddressOf());
    LogAssociationData(indent + kStep, "Request", request);
    LogAssociationData(indent + kStep, "Response", response);
}

void CKoDicomLogging::LogAssociationData(int indent, const char* title, const Ko::Dicom::AssociationData& data)
{
    if (!IsOpen())
        return;
    Line(indent, title ? title : "");
    const int in = indent + kStep;
    if (!data) {
        Line(in, "NULL Association Data");
        return;
    }
    // A borrowed pointer for the lambdas below. They run at once inside Read, while the caller's
    // handle still keeps the object alive.
    Ko::Dicom::IAssociationData* d = data.Get();
    Line(in, GetAssociationPduTypeName(d->GetPduType()));
    Line(in, Field("Called AE: %s", Read([d](KoString** out) { return d->GetCalledAeTitle(out); })));
    Line(in, Field("Calling AE: %s", Read([d](KoString** out) { return d->GetCallingAeTitle(out); })));
    Line(in, Field("Application Context: %s", Read([d](KoString** out) { return d->GetApplicationContextName(out); })));
    UINT length = 0;
    // Reset after a failure, since the call may have touched the variable. A 0 in the log can thus
    // mean a failed read as well as a reported 0.
    if (FAILED(d->GetMaximumLength(&length)))
        length = 0;
    CString text;
    text.Format("Maximum Length: %lu", static_cast<unsigned long>(length));
    Line(in, text);
    Line(in, Field("Implementation UID: %s", Read([d](KoString** out) { return d->GetImplementationClassUid(out); })));
    Line(in, Field("Implementation Version: %s",
                   Read([d](KoString** out) { return d->GetImplementationVersionName(out); })));
    const UINT count = d->GetPresentationContextCount();
    for (UINT i = 0; i < count; ++i) {
        Ko::Dicom::PresentationContext context;
        // A context that cannot be read is left out without a line, so gaps in the logged IDs may
        // come from here.
        if (SUCCEEDED(d->GetPresentationContext(i, context.ReleaseAndGetAddressOf())) && !!context)
            LogPresentationContext(indent + 2 * kStep, context);
    }
}

// Heads the block with the context ID and abstract syntax, then lists item type, transfer syntaxes
// and roles one step in.
void CKoDicomLogging::LogPresentationContext(int indent, const Ko::Dicom::PresentationContext& context)
{
    if (!IsOpen() || !context)
        return;
    Ko::Dicom::IPresentationContext* c = context.Get();
    CString text = SyntaxText(Read([c](KoString** out) { return c->GetAbstractSyntax(out); }));
    // Only an answer carries a result; a proposal's result field means nothing.
    if (c->GetItemType() == Ko::Dicom::PresentationContextAccept) {
        CString withResult;
        // The result goes in front of the syntax. For context 5 with result 3 the heading reads,
        // untranslated, PC 5: Abstract syntax not supported - name (uid).
        withResult.Format("%s - %s", GetPresentationContextResultName(c->GetResult()).GetString(), text.GetString());
        text = withResult;
    }
    CString line;
    line.Format("PC %lu: %s", static_cast<unsigned long>(c->GetId()), text.GetString());
    Line(indent, line);
    const int in = indent + kStep;
    Line(in, Field("Type: %s", GetPresentationContextItemTypeName(c->GetItemType())));
    for (UINT i = 0; i < c->GetTransferSyntaxCount(); ++i)
        Line(in, Field("Transfer Syntax: %s", SyntaxText(Read([c, i](KoString** out) {
                                                return c->GetTransferSyntax(i, out);
                                            }))));
    // Keeps two cases apart: "No role selected" means that the context has no role entry, while
    // "None" below means that there is one but neither flag is set or it could not be read.
    if (!c->HasRoles()) {
        Line(in, "No role selected");
        return;
    }
    BYTE scu = 0, scp = 0;
    CString roles;
    if (c->GetRoles(&scu, &scp) == S_OK) {
        if (scu)
            roles = "User Support";
        // The separator is added only after a first role: both flags give "User Support / Provider
        // Support", the second alone gives "Provider Support".
        if (scp)
            roles += roles.IsEmpty() ? "Provider Support" : " / Provider Support";
    }
    Line(in, Field("Role Select: %s", roles.IsEmpty() ? CString("None") : roles));
}

// Dumps one dataset to a log of its own in the temp folder. The log object lives only for this
// call, and LogDataset checks by itself whether it was opened.
void WriteDatasetLogFile(const Dataset& dataset, const char* name, int count)
{
    CKoDicomLogging log;
    // Null and empty names both need a replacement here, as the prefix becomes part of the file
    // name. The title further down may stay empty.
    const char* prefix = name && *name ? name : "DICOM";
    OSPStartLog(&log, OSPGetTempFolder(), prefix, "LOG", TRUE, count, TRUE, TRUE, TRUE);
    log.LogDataset(name ? name : "", dataset, TRUE);
}
