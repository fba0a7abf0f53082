// XML documents: read-only navigation over a parsed document (node types,
// first and last children and attributes, attributes by name) and writing a
// document back as UTF-8 text. Node types: 0 null, 1 document, 2 element,
// 3 character data, 4 CDATA section, 5 comment, 6 processing instruction,
// 7 declaration, 8 document type declaration. An operation that finds
// nothing returns 1 (S_FALSE) and leaves its output untouched.
#pragma once

#include "Ko/Buffer.h"
#include "Ko/Error.h"
#include "Ko/String.h"
#include "Ko/Unknown.h"

namespace Ko::Xml {

enum NodeType : UINT {
    NodeTypeNull = 0,
    NodeTypeDocument = 1,
    NodeTypeElement = 2,
    NodeTypeCharacterData = 3,
    NodeTypeCdata = 4,
    NodeTypeComment = 5,
    NodeTypeProcessingInstruction = 6,
    NodeTypeDeclaration = 7,
    NodeTypeDocumentType = 8,
};

struct IAttribute : IUnknown {
    static constexpr GUID IID = {0x9F43BAED, 0xCBC1, 0x47A0, {0x88, 0xF7, 0x89, 0xCA, 0x6F, 0xBA, 0x61, 0xF7}};
    using BaseInterface = IUnknown;

    // Empty when the attribute has none.
    virtual HRESULT GetName(KoString** out) = 0;
    // Entities already replaced; empty when it has none.
    virtual HRESULT GetValue(KoString** out) = 0;

protected:
    ~IAttribute() = default;
};

// What documents and elements share.
struct INode : IUnknown {
    // 0 when the object has no node.
    virtual UINT GetType() = 0;

protected:
    ~INode() = default;
};

struct IElement : INode {
    static constexpr GUID IID = {0xE5840B27, 0x946C, 0x41EE, {0xB7, 0x74, 0x20, 0xC7, 0x0E, 0x9F, 0xEB, 0xF0}};
    using BaseInterface = IUnknown;

    virtual HRESULT GetFirstAttribute(IAttribute** out) = 0;
    virtual HRESULT GetLastAttribute(IAttribute** out) = 0;
    // The first attribute of that name without regard to case (a null name
    // counts as empty).
    virtual HRESULT FindAttribute(KoString* name, IAttribute** out) = 0;
    // Children of any type.
    virtual HRESULT GetFirstChild(IElement** out) = 0;
    virtual HRESULT GetLastChild(IElement** out) = 0;

protected:
    ~IElement() = default;
};

struct IDocument : INode {
    static constexpr GUID IID = {0x1B1F8943, 0x0285, 0x40B0, {0xB1, 0xD7, 0x38, 0x99, 0x03, 0x91, 0x2A, 0x99}};
    using BaseInterface = IUnknown;

    // The document node itself (type 1), whose children are the top-level
    // nodes; 1 for an empty document object.
    virtual HRESULT GetRoot(IElement** out) = 0;

protected:
    ~IDocument() = default;
};

}  // namespace Ko::Xml

// Parses the text (empty when null) with automatic encoding detection. Text
// that is not well-formed fails (E_FAIL) with the parser's description and
// the byte offset of the fault in the recorded error.
KO_API HRESULT Ko_ReadXml(KoString* text, Ko::Xml::IDocument** out);
// The document as UTF-8 text, indented by tabs, in a new buffer; only a
// document this library made is taken (E_NOINTERFACE otherwise).
KO_API HRESULT Ko_WriteXml(Ko::Xml::IDocument* document, Ko::IBuffer** out);
