/*
 * Turns a printer's DICOM reply into a message for the user: what was refused, with which status,
 * which settings were involved and what the printer remarked. DescribePrintRefusal takes the SOP
 * class from the reply, uses it to pick the matching dataset out of the job that was sent, and
 * reads the sent values from there. An empty result means that there is no refusal to describe. A
 * dataset that cannot be found is passed on as a null one, which is tested before its elements are
 * read.
 */
#include "print_refusal.h"

#include <vector>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/dimse_status_text.h"
#include "utility/translator.h"

namespace {

constexpr uint32_t kAffectedClass = 0x00000002;
constexpr uint32_t kStatus = 0x00000900;
constexpr uint32_t kOffendingElement = 0x00000901;
constexpr uint32_t kErrorComment = 0x00000902;
constexpr uint32_t kAttributeList = 0x00001005;
constexpr uint32_t kFilmBoxes = 0x20000500;
constexpr uint32_t kImageBoxes = 0x20100510;

constexpr const char* kFilmSessionClass = "1.2.840.10008.5.1.1.1";
constexpr const char* kFilmBoxClass = "1.2.840.10008.5.1.1.2";
constexpr const char* kGrayscaleImageBoxClass = "1.2.840.10008.5.1.1.4";
constexpr const char* kColorImageBoxClass = "1.2.840.10008.5.1.1.4.1";

Ko::Dicom::Dataset FirstItem(const Ko::Dicom::Dataset& dataset, uint32_t sequence)
{
    // Accepting a null dataset lets calls be nested: if the job has no film box, the search for
    // its image box simply gives null too.
    if (!dataset)
        return Ko::Dicom::Dataset(nullptr);
    const Ko::Dicom::Element element = dataset.GetElement(sequence);
    return !!element ? element.GetItem(0) : Ko::Dicom::Dataset(nullptr);
}

// The part of the print request the refused class stands for.
Ko::Dicom::Dataset SentObject(const CString& sopClass, const Ko::Dicom::Dataset& job)
{
    if (sopClass == kFilmSessionClass)
        return job;
    if (sopClass == kFilmBoxClass)
        return FirstItem(job, kFilmBoxes);
    // Image boxes sit inside a film box, hence two steps. The values come from the first image box
    // of the first film box.
    if (sopClass == kGrayscaleImageBoxClass || sopClass == kColorImageBoxClass)
        return FirstItem(FirstItem(job, kFilmBoxes), kImageBoxes);
    return Ko::Dicom::Dataset(nullptr);
}

CString TagName(uint32_t tag)
{
    CString keyword = GetTagKeyword(tag);
    CString text;
    // The tag is split into its two 16-bit halves: 0x20000500 is written as (2000,0500). Without a
    // keyword the text would begin with a blank, which TrimLeft removes.
    text.Format("%s (%04X,%04X)", keyword.GetString(), tag >> 16, tag & 0xFFFF);
    return text.TrimLeft();
}

// "Name (gggg,eeee) 'value'" with the value sent, when it was sent.
CString NamedSetting(uint32_t tag, const Ko::Dicom::Dataset& sent)
{
    CString text = TagName(tag);
    if (!!sent) {
        const Ko::Dicom::Element element = sent.GetElement(tag);
        if (!!element && element.GetValueKind() != Ko::Dicom::ValueKind::Sequence)
            text += " '" + GetDicomString(sent, tag, TRUE, "\\") + "'";
    }
    return text;
}

std::vector<uint32_t> NamedTags(const Ko::Dicom::Dataset& reply)
{
    std::vector<uint32_t> tags;
    // Offending elements come before the attribute list, and a tag present in both appears twice.
    // The caller must pass a reply that is not null.
    for (const uint32_t list : {kOffendingElement, kAttributeList}) {
        const Ko::Dicom::Element element = reply.GetElement(list);
        for (UINT i = 0; !!element && i < element.GetCount(); ++i) {
            uint64_t tag = 0;
            if (element.TryGetUInt64(i, tag))
                tags.push_back(static_cast<uint32_t>(tag));
        }
    }
    return tags;
}

CString Joined(const std::vector<CString>& parts)
{
    CString text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? ", " : "") + parts[i];
    return text;
}

}  // namespace

CString DescribePrintRefusal(const Ko::Dicom::Dataset& reply, const Ko::Dicom::Dataset& job)
{
    if (!reply)
        return CString();
    int64_t status = 0;
    const Ko::Dicom::Element element = reply.GetElement(kStatus);
    // A status that is missing or unreadable is treated like 0, the DIMSE code for success.
    if (!element || !element.TryGetInt64(0, status) || status == 0)
        return CString();
    const CString sopClass = GetDicomString(reply, kAffectedClass);
    CString object = sopClass.IsEmpty() ? CString(OSPTranslate("print request")) : GetDicomClassName(sopClass);
    // The suffix has ten characters including its leading blank, so "Basic Film Box SOP Class"
    // becomes "Basic Film Box" and fits into the sentence.
    if (object.Right(10) == " SOP Class")
        object = object.Left(object.GetLength() - 10);
    const Ko::Dicom::Dataset sent = SentObject(sopClass, job);
    CString text;
    text.Format(OSPTranslate("The printer refused the %s with the status %04X (%s)."), object.GetString(),
                static_cast<unsigned>(status & 0xFFFF),
                qm::dicom::ToCString(DimseStatusText(static_cast<uint32_t>(status & 0xFFFF))).GetString());
    std::vector<CString> named;
    for (const uint32_t tag : NamedTags(reply))
        named.push_back(NamedSetting(tag, sent));
    if (!named.empty()) {
        // Tags named by the printer take precedence. Only without them are the sent settings
        // listed, so the user has something to compare with the printer's log; if the sent object
        // is unknown as well, this part is left out.
        text += "  " + OSPTranslate("It named") + " " + Joined(named) + ".";
    } else if (!!sent) {
        std::vector<CString> settings;
        for (UINT i = 0; i < sent.GetCount(); ++i) {
            const Ko::Dicom::Element setting = sent.GetAt(i);
            // Sequences are nested objects without a plain value to show, so they are left out of
            // the list.
            if (!!setting && setting.GetValueKind() != Ko::Dicom::ValueKind::Sequence)
                settings.push_back(NamedSetting(setting.GetTag(), sent));
        }
        if (!settings.empty()) {
            CString sentWith;
            sentWith.Format(OSPTranslate("It named no attribute; the %s was sent with %s (the printer's own log names "
                                         "the one it refused)."),
                            object.GetString(), Joined(settings).GetString());
            text += "  " + sentWith;
        }
    }
    const CString comment = GetDicomString(reply, kErrorComment);
    if (!comment.IsEmpty())
        text += "  " + OSPTranslate("The printer said:") + " " + comment;
    text += "  " + OSPTranslate("Change the setting under Setup Printer and print again.");
    return text;
}
