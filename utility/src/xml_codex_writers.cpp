// How each node class writes itself as XML.
#include <string_view>

#include "platform/afx.h"
#include "utility/string_functions_classify.h"
#include "utility/xml_codex_entities.h"
#include "utility/xml_codex_node.h"

namespace xml = qm::utility::xml;

namespace {

std::string_view View(const CString& text)
{
    return std::string_view(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// Comment text cannot hold "--" nor end in "-".
CString GuardComment(const CString& text)
{
    CString guarded = xml::MakeLiteralText(View(text));
    while (guarded.Find("--") >= 0)
        guarded.Replace("--", "- -");
    if (!guarded.IsEmpty() && guarded[guarded.GetLength() - 1] == '-')
        guarded += ' ';
    return guarded;
}

// A target must be a name without a colon (namespaces forbid them there), and
// "xml" in any case is reserved for the declaration.
CString SafeTarget(const CString& target)
{
    CString name = xml::MakeName(target);
    name.Replace(':', '_');
    if (name[0] != '_' && !qm::utility::ascii::IsAlpha(name[0]))
        name.Insert(0, '_');
    if (name.CompareNoCase("xml") == 0)
        name.Insert(0, '_');
    return name;
}

}  // namespace

BOOL COXMLCodexAttribute::WriteTo(COXMLCodexOutput& output, int)
{
    CString text;
    text.Format(" %s=\"%s\"", static_cast<const char*>(m_name),
                static_cast<const char*>(xml::EncodeContent(View(m_value), true)));
    return output.Put(text) ? TRUE : FALSE;
}

BOOL COXMLCodexText::WriteTo(COXMLCodexOutput& output, int)
{
    return output.Put(xml::EncodeContent(View(m_value), false)) ? TRUE : FALSE;
}

BOOL COXMLCodexComment::WriteTo(COXMLCodexOutput& output, int indent)
{
    CString text;
    text.Format("<!--%s-->\n", static_cast<const char*>(GuardComment(m_value)));
    return output.PutIndent(indent) && output.Put(text) ? TRUE : FALSE;
}

BOOL COXMLCodexCDATASection::WriteTo(COXMLCodexOutput& output, int indent)
{
    // CDATA is literal: "]]>" is split over two sections, and a carriage
    // return (which a parser would make a line feed) goes between sections
    // as a reference.
    CString content = xml::MakeLiteralText(View(m_value));
    content.Replace("]]>", "]]]]><![CDATA[>");
    content.Replace("\r", "]]>&#13;<![CDATA[");
    CString text;
    text.Format("<![CDATA[%s]]>", static_cast<const char*>(content));
    return output.PutIndent(indent) && output.Put(text) ? TRUE : FALSE;
}

BOOL COXMLCodexProcessingInstruction::WriteTo(COXMLCodexOutput& output, int indent)
{
    CString text;
    text.Format("<?%s %s?>\n", static_cast<const char*>(SafeTarget(m_name)),
                static_cast<const char*>(xml::EncodeContent(View(m_value), false)));
    return output.PutIndent(indent) && output.Put(text) ? TRUE : FALSE;
}

BOOL COXMLCodexElement::WriteTo(COXMLCodexOutput& output, int indent)
{
    // A cleared element has no name left to write.
    if (m_name.IsEmpty())
        return FALSE;
    CString start;
    start.Format("<%s", static_cast<const char*>(m_name));
    if (!output.PutIndent(indent) || !output.Put(start))
        return FALSE;
    for (COXMLCodexAttribute* attribute : m_attributes)
        attribute->WriteTo(output, 0);
    if (m_value.IsEmpty() && m_children.IsEmpty())
        return output.Put("/>\n") ? TRUE : FALSE;
    output.Put(">");
    const bool inline_ = m_children.IsEmpty() || (m_children.GetSize() == 1 && m_children[0]->IsText());
    if (!inline_)
        output.Put("\n");
    for (COXMLCodexNode* child : m_children)
        child->WriteTo(output, indent + 3);
    if (!m_value.IsEmpty())
        output.Put(xml::EncodeContent(View(m_value), false));
    if (!inline_)
        output.PutIndent(indent);
    CString end;
    end.Format("</%s>\n", static_cast<const char*>(m_name));
    return output.Put(end) ? TRUE : FALSE;
}
