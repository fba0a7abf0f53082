#include "dicom_adapters/encapsulated_documents.h"

#include <algorithm>
#include <cstdlib>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/person_names.h"
#include "utility/file_operations.h"
#include "utility/last_error.h"
#include "utility/paths.h"
#include "utility/translator.h"

namespace {

constexpr uint32_t kMediaClassUid = 0x00020002, kSopClassUid = 0x00080016;
constexpr uint32_t kDocumentTitle = 0x00420010, kDocument = 0x00420011, kDocumentLength = 0x00420015;

struct DocumentKind {
    const char* classUid;
    const char* defaultName;
    const char* extension;
    const char* wrongClass;
};

constexpr DocumentKind kPdf = {"1.2.840.10008.5.1.4.1.1.104.1", "PDFDocument.PDF", "PDF",
                               "The specified dataset was not an encapsulated PDF"};
constexpr DocumentKind kStl = {"1.2.840.10008.5.1.4.1.1.104.3", "STLImage.STL", "STL",
                               "The specified dataset was not an encapsulated STL"};

bool IsOfKind(const Ko::Dicom::Dataset& dataset, const DocumentKind& kind)
{
    CString classUid = GetDicomString(dataset, kMediaClassUid);
    if (classUid.IsEmpty())
        classUid = GetDicomString(dataset, kSopClassUid);
    return classUid.CompareNoCase(kind.classUid) == 0;
}

BOOL Extract(const Ko::Dicom::Dataset& dataset, const char* path, const DocumentKind& kind)
{
    if (!dataset || !path || !*path)
        return FALSE;
    if (!IsOfKind(dataset, kind)) {
        OSPLastError = OSPTranslate(kind.wrongClass);
        return FALSE;
    }
    UINT length = 0;
    const std::unique_ptr<BYTE[]> bytes = GetDicomBytesCopy(dataset, kDocument, length);
    if (!bytes || length == 0)
        return FALSE;
    // The value is padded to an even length; the recorded length is the document's own.
    const CString recorded = GetDicomString(dataset, kDocumentLength);
    if (!recorded.IsEmpty()) {
        const unsigned long long own = std::strtoull(recorded.GetString(), nullptr, 10);
        if (own > 0 && own <= length)
            length = static_cast<UINT>(own);
    }
    return OSPWriteWholeFile(path, bytes.get(), length);
}

// The title as one plain file name; empty when nothing usable is left.
CString PlainFileName(const CString& title)
{
    const int slash = std::max(title.ReverseFind('/'), title.ReverseFind('\\'));
    CString name = title.Mid(slash + 1);
    CString kept;
    for (int i = 0; i < name.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x20 && c != 0x7F)
            kept += static_cast<char>(c);
    }
    kept = RemoveInvalidFileNameCharacters(kept);
    kept.Trim();
    // Only dots (".", "..") name no file.
    if (kept.SpanIncluding(".") == kept)
        return CString();
    return kept;
}

CString NameFor(const Ko::Dicom::Dataset& dataset, const DocumentKind& kind)
{
    const CString name = PlainFileName(GetDicomString(dataset, kDocumentTitle, TRUE));
    if (!name.IsEmpty() && OSPHasExtension(name, kind.extension) && name.GetLength() > 1 + static_cast<int>(strlen(kind.extension)))
        return name;
    return kind.defaultName;
}

}  // namespace

BOOL ExtractEncapsulatedPdf(const Ko::Dicom::Dataset& dataset, const char* path) { return Extract(dataset, path, kPdf); }

BOOL ExtractEncapsulatedStl(const Ko::Dicom::Dataset& dataset, const char* path) { return Extract(dataset, path, kStl); }

CString GetEncapsulatedDocumentFileName(const Ko::Dicom::Dataset& dataset)
{
    if (!dataset)
        return CString();
    if (IsOfKind(dataset, kPdf))
        return NameFor(dataset, kPdf);
    if (IsOfKind(dataset, kStl))
        return NameFor(dataset, kStl);
    return CString();
}
