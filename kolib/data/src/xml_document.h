// Vu::Xml: navigation objects over one parsed pugixml document. Every object
// shares the document, so elements and attributes stay valid after the
// caller has released the document object.
#pragma once

#include <memory>
#include <string_view>

#include <pugixml.hpp>

#include "Ko/Xml.h"
#include "kocore/object.h"

namespace Vu::Xml {

using SharedTree = std::shared_ptr<const pugi::xml_document>;

class Document final : public Ko::Object<Document, Ko::Xml::IDocument> {
public:
    // By this identifier Ko_WriteXml recognises the library's own documents.
    static constexpr GUID ClassId = {0xBA89CADF, 0xC1C9, 0x42B4, {0xBC, 0x97, 0x1E, 0x43, 0x1A, 0xB0, 0x3D, 0x13}};

    // Parses the bytes; raises std::runtime_error with the parser's
    // description and offset for text that is not well-formed, bad_alloc when
    // memory runs out. Null (E_OUTOFMEMORY recorded) when the object cannot
    // be made.
    static Document* Parse(std::string_view text);

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    UINT GetType() override;
    HRESULT GetRoot(Ko::Xml::IElement** out) override;

    const pugi::xml_document& Tree() const noexcept { return *m_tree; }

private:
    explicit Document(SharedTree tree) noexcept : m_tree(std::move(tree)) {}

    SharedTree m_tree;
};

class Element final : public Ko::Object<Element, Ko::Xml::IElement> {
public:
    Element(SharedTree tree, pugi::xml_node node) noexcept : m_tree(std::move(tree)), m_node(node) {}

    UINT GetType() override { return static_cast<UINT>(m_node.type()); }
    HRESULT GetFirstAttribute(Ko::Xml::IAttribute** out) override;
    HRESULT GetLastAttribute(Ko::Xml::IAttribute** out) override;
    HRESULT FindAttribute(KoString* name, Ko::Xml::IAttribute** out) override;
    HRESULT GetFirstChild(Ko::Xml::IElement** out) override;
    HRESULT GetLastChild(Ko::Xml::IElement** out) override;

private:
    HRESULT HandOut(pugi::xml_attribute attribute, Ko::Xml::IAttribute** out);
    HRESULT HandOut(pugi::xml_node node, Ko::Xml::IElement** out);

    SharedTree m_tree;
    pugi::xml_node m_node;
};

class Attribute final : public Ko::Object<Attribute, Ko::Xml::IAttribute> {
public:
    Attribute(SharedTree tree, pugi::xml_attribute attribute) noexcept
        : m_tree(std::move(tree)), m_attribute(attribute)
    {
    }

    HRESULT GetName(KoString** out) override;
    HRESULT GetValue(KoString** out) override;

private:
    SharedTree m_tree;
    pugi::xml_attribute m_attribute;
};

// The document's text as pugixml saves it: declaration (unless the document
// holds one), one node a line, tab indentation, UTF-8.
std::string Write(const Document& document);

}  // namespace Vu::Xml
