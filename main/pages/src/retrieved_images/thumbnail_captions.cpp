/*
 * Builds the texts shown for an image: the caption under a thumbnail and the longer tool tip. Both
 * collect lines through AddLine, which drops empty ones, so a missing DICOM value leaves no gap or
 * bare label. The caption's caller decides whether patient details appear, while the tool tip asks
 * ListHoldsSeveralPatients. Patient IDs pass through the ID masker before they are put into a
 * text.
 */
#include "pages/thumbnail_captions.h"

#include <cstdlib>

#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/modality_tables.h"
#include "pages/image_information_texts.h"
#include "pages/image_standing.h"
#include "utility/id_masker.h"
#include "utility/teeth_selection.h"
#include "utility/translator.h"

namespace {

void AddLine(CString& text, const CString& line)
{
    if (line.IsEmpty())
        return;
    // The break goes before a line, not after it, so the text neither starts nor ends with an
    // empty line.
    if (!text.IsEmpty())
        text += "\n";
    text += line;
}

// The value is tested before formatting, since a label without a value would no longer be empty
// and AddLine would keep it. The format must hold exactly one %s.
void AddFormatted(CString& text, const char* format, const CString& value)
{
    if (value.IsEmpty())
        return;
    CString line;
    line.Format(OSPTranslateFormat(format).GetString(), value.GetString());
    AddLine(text, line);
}

}  // namespace

BOOL ListHoldsSeveralPatients(const CKoDicomImageWrapperList* list)
{
    if (!list)
        return FALSE;
    // The first non-empty value of each key; an empty value matches anything.
    CString id, name;
    DATE birth = 0;
    for (INT_PTR i = 0; i < list->GetCount(); ++i) {
        const CKoDicomImageWrapper* wrapper = list->GetAt(i);
        if (!wrapper || wrapper->GetCount() == 0)
            continue;
        const CString otherId = GetDicomString(*wrapper, 0x00100020);
        const CString otherName = GetDicomString(*wrapper, 0x00100010);
        const DATE otherBirth = GetDicomDateTime(*wrapper, 0x00100030, 0x00100032);
        // One differing key is enough, and a key is compared when both sides have a value. The
        // reference can come from several images: if the first has just ID P1 and the second just
        // name X, a third with P1 and name Y differs by name. IDs ignore letter case, names do
        // not.
        if ((!id.IsEmpty() && !otherId.IsEmpty() && id.CompareNoCase(otherId) != 0) ||
            (!name.IsEmpty() && !otherName.IsEmpty() && name.Compare(otherName) != 0) ||
            (birth != 0 && otherBirth != 0 && birth != otherBirth))
            return TRUE;
        if (id.IsEmpty())
            id = otherId;
        if (name.IsEmpty())
            name = otherName;
        if (birth == 0)
            birth = otherBirth;
    }
    return FALSE;
}

CString FormatThumbnailCaption(CKoDicomImageWrapper* wrapper, BOOL withPatient, tagOSPTeethSelection* teeth,
                               BOOL* normal)
{
    // The outputs are set before the null check, so a caller gets defined values even without a
    // wrapper.
    if (teeth)
        *teeth = tagOSPTeethSelection{};
    if (normal)
        *normal = TRUE;
    if (!wrapper)
        return CString();
    const Ko::Dicom::Dataset& dataset = *wrapper;
    CString caption;
    if (withPatient) {
        AddLine(caption, GetDicomString(dataset, 0x00100010));
        CString line;
        // Empty parts are left out together with their separator: an ID and a sex without an age
        // are joined by a single slash.
        for (const CString& part : {OSPGetIDMasker().MaskID(GetDicomString(dataset, 0x00100020)),
                                    FormatPatientAge(dataset), GetDicomString(dataset, 0x00100040)}) {
            if (part.IsEmpty())
                continue;
            if (!line.IsEmpty())
                line += " / ";
            line += part;
        }
        AddLine(caption, line);
    }
    if (wrapper->sameTeethSeries) {
        const long number = std::strtol(GetDicomString(dataset, 0x00200013), nullptr, 10);
        // Negative numbers and text that does not start with a number become 0. Number 1 reads
        // "Pre Series Image #1", 2 reads "Post Series Image #2", and 0 takes the "Post" form as
        // well.
        const unsigned long n = number > 0 ? static_cast<unsigned long>(number) : 0;
        CString line;
        line.Format(OSPTranslateFormat(n == 1 ? "Pre Series Image #%lu" : "Post Series Image #%lu").GetString(), n);
        AddLine(caption, line);
    }
    AddLine(caption, FormatImageAnatomyCaption(dataset, teeth));
    const CString taken = FormatImageDate(dataset);
    if (!taken.IsEmpty())
        AddLine(caption, "Taken: " + taken);
    // Ghosted takes precedence, so an image that is both shows one state line. Either state clears
    // normal; being derived, tested below, does not.
    if (IsGhostedImage(dataset)) {
        AddLine(caption, OSPTranslate("Ghosted"));
        if (normal)
            *normal = FALSE;
    } else if (IsRetakenImage(dataset)) {
        AddLine(caption, OSPTranslate("Retaken"));
        if (normal)
            *normal = FALSE;
    }
    if (IsDerivedImage(dataset))
        AddLine(caption, OSPTranslate("Derived Image"));
    return caption;
}

BOOL FormatImageToolTip(const CKoDicomImageWrapperList* list, CKoDicomImageWrapper* wrapper, CString& text)
{
    // Emptied first, so that a FALSE result comes with an empty text and not with that of an
    // earlier image.
    text.Empty();
    if (!list || !wrapper)
        return FALSE;
    const Ko::Dicom::Dataset& dataset = *wrapper;
    if (ListHoldsSeveralPatients(list)) {
        AddFormatted(text, "Patient: %s", GetDicomString(dataset, 0x00100010));
        AddFormatted(text, "Patient ID: %s", OSPGetIDMasker().MaskID(GetDicomString(dataset, 0x00100020)));
        AddFormatted(text, "Patient Age: %s", FormatPatientAge(dataset));
        AddFormatted(text, "Patient Sex: %s", GetDicomString(dataset, 0x00100040));
    }
    AddLine(text, FormatImageAnatomyCaption(dataset, nullptr));
    AddFormatted(text, "Taken: %s", FormatImageDate(dataset));
    const CString modality = GetDicomString(dataset, 0x00080060);
    // Formatted here because the line takes two values, the description and the code, where
    // AddFormatted takes one.
    if (!modality.IsEmpty()) {
        CString line;
        line.Format(OSPTranslateFormat("Modality: %s (%s)").GetString(), GetModalityDescription(modality).GetString(),
                    modality.GetString());
        AddLine(text, line);
    }
    static const struct {
        const char* format;
        uint32_t tag;
    } kLines[] = {{"Study Description: %s", 0x00081030},  {"Instance Number: %s", 0x00200013},
                  {"Acquisition Number: %s", 0x00200012}, {"Manufacturer: %s", 0x00080070},
                  {"Manufacturer Model: %s", 0x00081090}, {"Institution Name: %s", 0x00080080}};
    // The table's order is the order on screen. A new entry needs a format with one %s.
    for (const auto& line : kLines)
        AddFormatted(text, line.format, GetDicomString(dataset, line.tag));
    if (IsGhostedImage(dataset))
        text += "\n\n" + OSPTranslate("Ghosted");
    else if (IsRetakenImage(dataset))
        text += "\n\n" + OSPTranslate("Retaken");
    return TRUE;
}
