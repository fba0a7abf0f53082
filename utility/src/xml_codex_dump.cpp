// The diagnostic listing of XML codex documents and nodes.
#include "utility/buffered_file.h"
#include "utility/string_functions_replace.h"
#include "utility/xml_codex_document.h"
#include "utility/xml_codex_node.h"

namespace {

constexpr int kDumpFileBufferSize = 51200;

void Line(COSPBufferedFile* file, int indent, const CString& text)
{
    file->WriteFormatted("%*s%s\n", indent, "", static_cast<const char*>(text));
}

CString Rule(char character, int count)
{
    return CString(character, count);
}

template <class List>
void DumpList(COSPBufferedFile* file, int indent, const char* heading, const List& items)
{
    CString text;
    text.Format("%s = %lu", heading, static_cast<unsigned long>(items.GetSize()));
    Line(file, indent, text);
    if (items.IsEmpty())
        Line(file, indent + 3, "<None>");
    for (auto* item : items)
        item->Dump(file, indent + 3);
}

}  // namespace

void COXMLCodexNode::Dump(COSPBufferedFile* file, int indent)
{
    if (!file || !file->IsOpenForWriting())
        return;
    Line(file, indent, "Type = " + COXMLCodexNodeTypeName(m_type));
    Line(file, indent, "Name = " + m_name);
    Line(file, indent, "Value = '" + OSPWhitespaceToSpaces(m_value) + "'");

    file->WriteFormatted("\n");
    Line(file, indent, Rule('=', 36));
    CString text;
    text.Format("Attributes = %lu", static_cast<unsigned long>(m_attributes.GetSize()));
    Line(file, indent, text);
    Line(file, indent, Rule('=', 36));
    if (m_attributes.IsEmpty())
        Line(file, indent + 3, "<None>");
    for (INT_PTR i = 0; i < m_attributes.GetSize(); ++i) {
        text.Format("Attribute %lu of %lu", static_cast<unsigned long>(i + 1),
                    static_cast<unsigned long>(m_attributes.GetSize()));
        file->WriteFormatted("\n");
        Line(file, indent + 3, text);
        Line(file, indent + 3, Rule('-', 36));
        m_attributes[i]->Dump(file, indent + 3);
    }

    file->WriteFormatted("\n");
    Line(file, indent, Rule('=', 36));
    text.Format("Child Nodes = %lu", static_cast<unsigned long>(m_children.GetSize()));
    Line(file, indent, text);
    Line(file, indent, Rule('=', 36));
    if (m_children.IsEmpty())
        Line(file, indent + 3, "<None>");
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i) {
        text.Format("Node %lu of %lu", static_cast<unsigned long>(i + 1),
                    static_cast<unsigned long>(m_children.GetSize()));
        file->WriteFormatted("\n");
        Line(file, indent, text);
        Line(file, indent + 3, Rule('-', 36));
        m_children[i]->Dump(file, indent + 3);
    }
}

void COXMLCodexDocumentType::Dump(COSPBufferedFile* file, int indent)
{
    if (!file || !file->IsOpenForWriting())
        return;
    Line(file, indent, "TypeName = '" + m_name + "'");
    Line(file, indent, "PubID = '" + m_publicId + "'");
    Line(file, indent, "SysID = '" + m_systemId + "'");
    Line(file, indent, "Version = '" + m_version + "'");
    Line(file, indent, "Encoding = '" + m_encoding + "'");
    Line(file, indent, "Standalone = '" + m_standalone + "'");
    DumpList(file, indent, "Comments", m_comments);
    DumpList(file, indent, "Processing Instructions", m_processingInstructions);
    // Entities and notations are never added; only their counts are listed.
    CString text;
    text.Format("Entities = %lu", static_cast<unsigned long>(m_entities.GetSize()));
    Line(file, indent, text);
    if (m_entities.IsEmpty())
        Line(file, indent + 3, "<None>");
    text.Format("Notations = %lu", static_cast<unsigned long>(m_notations.GetSize()));
    Line(file, indent, text);
    if (m_notations.IsEmpty())
        Line(file, indent + 3, "<None>");
}

void COXMLCodexDocument::Dump(const char* path, int indent)
{
    COSPBufferedFile file(kDumpFileBufferSize);
    if (!path || !file.OpenWriteText(path, _SH_DENYNO, TRUE))
        return;
    Line(&file, indent, "XML Document:");
    m_documentType.Dump(&file, indent + 3);

    const CString section = "\n\n" + Rule('=', 51) + "\n";
    file.WriteText(section);
    DumpList(&file, indent, "Document Comments", m_comments);
    file.WriteText(section);
    DumpList(&file, indent, "Document Processing Instructions", m_processingInstructions);
    file.WriteText(section);
    Line(&file, indent, "Document Element:");
    if (m_rootElement)
        m_rootElement->Dump(&file, indent + 3);
    else
        Line(&file, indent + 6, "<None>");
    file.Close();
}
