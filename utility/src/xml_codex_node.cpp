/*
 * Holds the XML node tree together: it builds, searches, frees and writes nodes. A node owns its
 * children and attributes through raw pointers and deletes them when they are removed or when it
 * is cleared or destroyed. New elements and attributes come from the owner document, so a node
 * without one cannot create them. Write and WriteToString wrap their destination in a
 * COXMLCodexOutput and pass it to WriteTo, which the node classes override to produce their own
 * markup.
 */
#include "utility/xml_codex_node.h"

#include <iterator>

#include "utility/buffered_file.h"
#include "utility/xml_codex_document.h"
#include "utility/xml_codex_entities.h"

namespace xml = qm::utility::xml;

CString COXMLCodexNodeTypeName(int32_t type)
{
    // The type value is the index, so the order here must follow the type constants.
    static const char* const names[] = {
        "NULL",    "Element",      "Attribute", "Text",           "CDATASection", "EntityReference",
        "Entity",  "ProcessingInstruction",     "Comment",        "Document",     "DocumentType",
        "Notation",
    };
    if (type >= 0 && type < static_cast<int32_t>(std::size(names)))
        return names[type];
    CString text;
    // The cast makes negative types print as large unsigned numbers: -1 gives 4294967295.
    text.Format("Unknown Node Type %lu", static_cast<unsigned long>(static_cast<uint32_t>(type)));
    return text;
}

bool COXMLCodexOutput::IsUsable() const
{
    return m_text || (m_file && m_file->IsOpenForWriting());
}

bool COXMLCodexOutput::Put(const char* text)
{
    // A string target takes precedence over a file; with neither, the call fails.
    if (m_text) {
        *m_text += text;
        return true;
    }
    return m_file && m_file->WriteText(text);
}

bool COXMLCodexOutput::PutIndent(int indent)
{
    // No indentation counts as success, so callers can chain this with Put.
    return indent <= 0 || Put(CString(' ', indent));
}

// Only records the parent. The node joins the parent's list, and so its ownership, when the caller
// adds it there.
COXMLCodexNode::COXMLCodexNode(int32_t type, COXMLCodexDocument* ownerDocument, COXMLCodexNode* parent)
    : m_type(type), m_ownerDocument(ownerDocument), m_parent(parent)
{
}

COXMLCodexNode::~COXMLCodexNode()
{
    // Not virtual dispatch: the derived parts are gone, and only the base's
    // lists need freeing.
    COXMLCodexNode::Clear();
}

// Empties the node but does not take it out of its parent's list. With the owner document gone,
// AddElement and AddAttribute return null from then on.
void COXMLCodexNode::Clear()
{
    m_type = XMLCodexNull;
    m_name.Empty();
    m_value.Empty();
    m_ownerDocument = nullptr;
    m_parent = nullptr;
    RemoveAllChildren();
    while (!m_attributes.IsEmpty()) {
        COXMLCodexAttribute* attribute = m_attributes[0];
        m_attributes.RemoveAt(0);
        delete attribute;
    }
}

// Compares the stored type, not the C++ class, so a COXMLCodexElement stops being an element once
// Clear has reset m_type.
BOOL COXMLCodexNode::IsNodeType(int32_t type) const { return m_type == type; }
BOOL COXMLCodexNode::IsElement() const { return IsNodeType(XMLCodexElement); }
BOOL COXMLCodexNode::IsAttribute() const { return IsNodeType(XMLCodexAttribute); }
BOOL COXMLCodexNode::IsText() const { return IsNodeType(XMLCodexText); }
BOOL COXMLCodexNode::IsCDATASection() const { return IsNodeType(XMLCodexCDATASection); }
BOOL COXMLCodexNode::IsEntityReference() const { return IsNodeType(XMLCodexEntityReference); }
BOOL COXMLCodexNode::IsEntity() const { return IsNodeType(XMLCodexEntity); }
BOOL COXMLCodexNode::IsProcessingInstruction() const { return IsNodeType(XMLCodexProcessingInstruction); }
BOOL COXMLCodexNode::IsComment() const { return IsNodeType(XMLCodexComment); }
BOOL COXMLCodexNode::IsDocument() const { return IsNodeType(XMLCodexDocument); }
BOOL COXMLCodexNode::IsDocumentType() const { return IsNodeType(XMLCodexDocumentType); }
BOOL COXMLCodexNode::IsNotation() const { return IsNodeType(XMLCodexNotation); }
BOOL COXMLCodexNode::IsMixed() const { return IsNodeType(XMLCodexMixed); }

COXMLCodexAttribute* COXMLCodexNode::AddAttribute(const char* name, const char* value)
{
    if (!m_ownerDocument || !name || !*name)
        return nullptr;
    // Duplicates are judged by the cleaned name, so "a b" and "a_b" collide. The comparison is
    // case-sensitive, unlike FindAttribute, which returns the first of "ID" and "id" for either
    // spelling.
    const CString safeName = xml::MakeName(name);
    for (const COXMLCodexAttribute* existing : m_attributes) {
        if (existing->GetName() == safeName)
            return nullptr;
    }
    COXMLCodexAttribute* attribute = m_ownerDocument->CreateAttribute(this);
    if (!attribute)
        return nullptr;
    attribute->StoreName(safeName);
    attribute->SetValue(value);
    m_attributes.Add(attribute);
    return attribute;
}

COXMLCodexElement* COXMLCodexNode::AddElement(const char* name, const char* value)
{
    return InsertElement(m_children.GetSize(), name, value);
}

// Out-of-range positions are clamped, not refused: a negative index inserts at the front, and one
// past the end appends.
COXMLCodexElement* COXMLCodexNode::InsertElement(INT_PTR index, const char* name, const char* value)
{
    if (!m_ownerDocument || !name || !*name)
        return nullptr;
    COXMLCodexElement* element = m_ownerDocument->CreateElement(this);
    if (!element)
        return nullptr;
    element->SetName(name);
    element->SetValue(value);
    if (index < 0)
        index = 0;
    if (index >= m_children.GetSize())
        m_children.Add(element);
    else
        m_children.InsertAt(index, element);
    return element;
}

COXMLCodexAttribute* COXMLCodexNode::FindAttribute(const char* name) const
{
    for (COXMLCodexAttribute* attribute : m_attributes) {
        // A null name is searched for as an empty one.
        if (attribute->GetName().CompareNoCase(name ? name : "") == 0)
            return attribute;
    }
    return nullptr;
}

CString COXMLCodexNode::GetAttributeValue(const char* name) const
{
    const COXMLCodexAttribute* attribute = FindAttribute(name);
    // A missing attribute and one with an empty value look the same to the caller; FindAttribute
    // tells them apart.
    return attribute ? attribute->GetValue() : CString();
}

BOOL COXMLCodexNode::HasOnlyTextChildren() const
{
    // No children at all counts as FALSE, not as trivially true.
    if (m_children.IsEmpty())
        return FALSE;
    for (const COXMLCodexNode* child : m_children) {
        if (!child->IsText())
            return FALSE;
    }
    return TRUE;
}

// Matches the stored name exactly, including case, and does not clean the argument: a child added
// as "a b" is removed by "a_b".
void COXMLCodexNode::RemoveChildrenNamed(const char* name)
{
    const CString wanted(name);
    for (INT_PTR i = 0; i < m_children.GetSize();) {
        COXMLCodexNode* child = m_children[i];
        if (child->GetName() == wanted) {
            // The next child moves into this slot, so the index stays where it is.
            m_children.RemoveAt(i);
            delete child;
        } else {
            ++i;
        }
    }
}

void COXMLCodexNode::RemoveAllChildren()
{
    // Each child leaves the list before it is deleted, so the list never holds a dangling pointer.
    while (!m_children.IsEmpty()) {
        COXMLCodexNode* child = m_children[0];
        m_children.RemoveAt(0);
        delete child;
    }
}

// Looks by address among direct children only. A match is deleted, leaving the caller's pointer
// invalid; a node that is not found is left alone.
void COXMLCodexNode::RemoveChild(COXMLCodexNode* node)
{
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i) {
        if (m_children[i] == node) {
            m_children.RemoveAt(i);
            delete node;
            return;
        }
    }
}

COXMLCodexNode* COXMLCodexNode::GetChild(INT_PTR index) const
{
    if (index < 0 || index >= m_children.GetSize())
        return nullptr;
    return m_children[index];
}

// Searches direct children of any type, whereas FindElement also descends.
COXMLCodexNode* COXMLCodexNode::FindChild(const char* name) const
{
    for (COXMLCodexNode* child : m_children) {
        if (child->GetName().CompareNoCase(name ? name : "") == 0)
            return child;
    }
    return nullptr;
}

INT_PTR COXMLCodexNode::GetChildCount() const
{
    return m_children.GetSize();
}

// Joins the node's own value and its direct text children with spaces: value "a" with text
// children "b" and "c" gives "a b c". Text inside child elements is not included.
CString COXMLCodexNode::GetText() const
{
    CString text = m_value;
    for (const COXMLCodexNode* child : m_children) {
        if (!child->IsText())
            continue;
        if (!text.IsEmpty())
            text += ' ';
        text += child->GetValue();
    }
    return text;
}

void COXMLCodexNode::SetName(const char* name)
{
    m_name = xml::MakeName(name);
}

BOOL COXMLCodexNode::Write(COSPBufferedFile* file, int indent)
{
    COXMLCodexOutput output(file);
    // Refuses an unusable file before any markup is produced.
    if (!output.IsUsable())
        return FALSE;
    return WriteTo(output, indent);
}

BOOL COXMLCodexNode::WriteToString(CString& text, int indent)
{
    COXMLCodexOutput output(&text);
    return WriteTo(output, indent);
}

BOOL COXMLCodexNode::WriteTo(COXMLCodexOutput&, int)
{
    // The base class has no XML form, so a type without its own WriteTo reports failure.
    return FALSE;
}

COXMLCodexAttribute* COXMLCodexNode::GetAttribute(INT_PTR index) const
{
    if (index < 0 || index >= m_attributes.GetSize())
        return nullptr;
    return m_attributes[index];
}

// Takes ownership: the node must be heap-allocated and in no other node's list, or it would be
// deleted twice. Its parent and owner document are not changed. Null and the node itself are not
// added, yet the argument is still returned.
COXMLCodexNode* COXMLCodexNode::AppendChild(COXMLCodexNode* node)
{
    if (node && node != this)
        m_children.Add(node);
    return node;
}

COXMLCodexElement* COXMLCodexElement::GetChildElement(INT_PTR n) const
{
    if (n < 0)
        return nullptr;
    for (COXMLCodexNode* child : m_children) {
        // n counts down only on elements, so with children text, A, B the index 1 gives B.
        if (child->IsElement() && n-- == 0)
            return static_cast<COXMLCodexElement*>(child);
    }
    return nullptr;
}

INT_PTR COXMLCodexElement::GetChildElementCount() const
{
    INT_PTR count = 0;
    for (const COXMLCodexNode* child : m_children)
        count += child->IsElement() ? 1 : 0;
    return count;
}

CString COXMLCodexElement::GetElementText(const char* name) const
{
    // The cast is needed because FindElement is non-const, as it can return this object; nothing
    // is modified through it.
    const COXMLCodexElement* found = const_cast<COXMLCodexElement*>(this)->FindElement(name);
    return found ? found->GetText() : CString();
}

// Searches depth first, starting with this element itself, so a match nested in the first child
// wins over a second child of the same name.
COXMLCodexElement* COXMLCodexElement::FindElement(const char* name)
{
    if (m_name.CompareNoCase(name ? name : "") == 0)
        return this;
    for (COXMLCodexNode* child : m_children) {
        if (!child->IsElement())
            continue;
        if (COXMLCodexElement* found = static_cast<COXMLCodexElement*>(child)->FindElement(name))
            return found;
    }
    return nullptr;
}

void COXMLCodexMixed::SetStrings(const CStringArray& strings)
{
    // The old list is emptied first, so the argument must not be this object's own list.
    m_strings.RemoveAll();
    for (const CString& text : strings)
        m_strings.Add(text);
}
