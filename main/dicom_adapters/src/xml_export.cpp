/*
 * Turns a DICOM dataset into XML, one "Attribute" element for each exported data element, with its
 * text as content and tag, VR and keyword as optional XML attributes. ExportDicomToXml sets up the
 * document and its root, has WriteDicomElementsToXml fill it, and saves it. Sequences are not
 * descended into at once: their items wait on a stack together with the node they belong under.
 */
#include "dicom_adapters/xml_export.h"

#include <vector>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "utility/xml_codex_document.h"

namespace {

using Ko::Dicom::Dataset;
using Ko::Dicom::ValueKind;

// Elements of the other kinds, such as raw bytes and fragments, are left out entirely, without
// even an empty node.
bool IsExported(ValueKind kind)
{
    return kind != ValueKind::None && kind != ValueKind::Bytes && kind != ValueKind::Fragments;
}

}  // namespace

BOOL WriteDicomElementsToXml(const Dataset& dataset, COXMLCodexElement* parent, unsigned flags)
{
    if (!dataset)
        return FALSE;
    // Having nowhere to write counts as success, unlike a null dataset.
    if (!parent)
        return TRUE;
    // Nested sequences are walked with a stack of their own, so a deeply
    // nested dataset from outside cannot exhaust the thread's stack.
    struct Pending {
        Dataset dataset;
        COXMLCodexElement* parent;
    };
    std::vector<Pending> pending{{dataset, parent}};
    while (!pending.empty()) {
        // Taken as a copy because the entry is removed at once and the vector grows again below.
        const Pending work = pending.back();
        pending.pop_back();
        std::vector<Pending> items;
        for (UINT i = 0; i < work.dataset.GetCount(); ++i) {
            const Ko::Dicom::Element element = work.dataset.GetAt(i);
            const ValueKind kind = element.GetValueKind();
            if (!IsExported(kind))
                continue;
            const bool sequence = kind == ValueKind::Sequence;
            const CString text = sequence ? CString() : GetElementText(element, TRUE, "; ");
            COXMLCodexElement* node = work.parent->AddElement("Attribute", text);
            // Without a node there is no parent for nested items, so a sequence is skipped with
            // its whole content.
            if (!node)
                continue;
            const uint32_t tag = element.GetTag();
            if (flags & kXmlExportTag) {
                CString tagText;
                tagText.Format("%08lX", static_cast<unsigned long>(tag));
                node->AddAttribute("Tag", tagText);
            }
            if (flags & kXmlExportVr)
                node->AddAttribute("VR", GetVrName(element.GetVR()));
            if (flags & kXmlExportKeyword)
                node->AddAttribute("Keyword", GetTagKeyword(tag));
            if (sequence)
                for (UINT item = 0; item < element.GetCount(); ++item) {
                    // Items get no node of their own: the elements of all items follow one another
                    // under the sequence's node, so only the order of processing keeps them in
                    // sequence.
                    const Dataset itemDataset = element.GetItem(item);
                    if (!!itemDataset)
                        items.push_back({itemDataset, node});
                }
        }
        // Items are written in order: the stack takes them last first.
        pending.insert(pending.end(), items.rbegin(), items.rend());
    }
    return TRUE;
}

BOOL ExportDicomToXml(const Dataset& dataset, const char* filePath, unsigned flags)
{
    if (!dataset || !filePath)
        return FALSE;
    COXMLCodexDocument document;
    document.Initialize("DICOM", "1.0", "UTF-8", "yes");
    document.AddComment("Generated with Orvane DICOM to XML converter");
    document.AddProcessingInstruction("DICOMToXMLFormat", "2.0");
    COXMLCodexElement* root = document.CreateRootElement("DICOM", nullptr);
    if (!root)
        return FALSE;
    // Dataset and root are both known to be set here, so this returns TRUE and the outcome rests
    // with Save.
    WriteDicomElementsToXml(dataset, root, flags);
    return document.Save(filePath);
}
