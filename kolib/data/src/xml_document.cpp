/*
 * Parses XML text into a pugixml tree and lets callers walk it through small reference-counted
 * objects. Document starts the walk, Element leads to child nodes and attributes, and Attribute
 * yields text. The pugixml handles they hold are bare pointers into the tree, so each object also
 * carries a shared owner of it, passed on whenever a new one is made. A missing node or attribute
 * is S_FALSE, not an error, and leaves the out pointer unwritten.
 */
#include "xml_document.h"

#include <strings.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "kocore/error.h"
#include "kocore/strings.h"

namespace Vu::Xml {
namespace {

HRESULT HandOutText(const char* text, KoString** out)
{
    return Ko_CreateString(text, static_cast<UINT>(std::strlen(text)), out);
}

// Collects what pugixml saves. The saver may deliver its output in several pieces, so each is
// appended, and the target string must outlive the writer.
class StringWriter final : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& text) : m_text(text) {}
    void write(const void* data, size_t size) override { m_text.append(static_cast<const char*>(data), size); }

private:
    std::string& m_text;
};

}  // namespace

Document* Document::Parse(std::string_view text)
{
    // load_buffer works on its own copy of the bytes, so the caller's text may go away after
    // parsing. The tree becomes const when the Document takes it over.
    auto tree = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result =
        tree->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    // Tested before the general error check, which would otherwise report exhausted memory as a
    // parse error.
    if (result.status == pugi::status_out_of_memory)
        throw std::bad_alloc();
    // A text without a document element (empty, or only white space and
    // comments) is an empty document; anything else the parser stopped at
    // is an error, never a partial tree.
    if (!result && result.status != pugi::status_no_document_element)
        throw std::runtime_error(std::string("XML parse error: ") + result.description() + " at offset " +
                                 std::to_string(result.offset));
    return new Document(std::move(tree));
}

// For ClassId the pointer handed out is the Document itself, not an interface, with a reference
// that the caller must release. Other identifiers take the normal lookup.
HRESULT Document::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = this;
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

UINT Document::GetType()
{
    return m_tree ? static_cast<UINT>(m_tree->type()) : 0;
}

// The root is the document node, not the top element: for "<a/>", the root's first child is a.
HRESULT Document::GetRoot(Ko::Xml::IElement** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (!m_tree)
        return S_FALSE;
    *out = new Element(m_tree, *m_tree);
    return S_OK;
}

// Both overloads gather the out check and the S_FALSE answer, so the navigation methods can pass
// on whatever handle pugixml returns, including an empty one.
HRESULT Element::HandOut(pugi::xml_attribute attribute, Ko::Xml::IAttribute** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (!attribute)
        return S_FALSE;
    *out = new Attribute(m_tree, attribute);
    return S_OK;
}

HRESULT Element::HandOut(pugi::xml_node node, Ko::Xml::IElement** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (!node)
        return S_FALSE;
    *out = new Element(m_tree, node);
    return S_OK;
}

HRESULT Element::GetFirstAttribute(Ko::Xml::IAttribute** out)
{
    return HandOut(m_node.first_attribute(), out);
}

HRESULT Element::GetLastAttribute(Ko::Xml::IAttribute** out)
{
    return HandOut(m_node.last_attribute(), out);
}

// Ignores case and takes the first match in document order: with Id="1" ID="2", the name "id"
// finds Id.
HRESULT Element::FindAttribute(KoString* name, Ko::Xml::IAttribute** out)
{
    // Up to the name's first NUL, as a C text.
    const std::string wanted(StringView(name).substr(0, StringView(name).find('\0')));
    for (pugi::xml_attribute attribute : m_node.attributes())
        if (::strcasecmp(attribute.name(), wanted.c_str()) == 0)
            return HandOut(attribute, out);
    // An empty attribute is passed on so that a failed search still gets the out check and then
    // S_FALSE.
    return HandOut(pugi::xml_attribute(), out);
}

// Children are nodes of whatever kind the parser kept: in "<a>hi</a>" the first child of a is a
// text node, which GetType tells apart from an element.
HRESULT Element::GetFirstChild(Ko::Xml::IElement** out)
{
    return HandOut(m_node.first_child(), out);
}

HRESULT Element::GetLastChild(Ko::Xml::IElement** out)
{
    return HandOut(m_node.last_child(), out);
}

HRESULT Attribute::GetName(KoString** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return HandOutText(m_attribute.name(), out);
}

HRESULT Attribute::GetValue(KoString** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return HandOutText(m_attribute.value(), out);
}

// Saves the tree as parsed, not the source text: the default parse options drop comments, so they
// do not reappear here.
std::string Write(const Document& document)
{
    std::string text;
    StringWriter writer(text);
    document.Tree().save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return text;
}

}  // namespace Vu::Xml
